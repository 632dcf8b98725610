#include "fuzz/Support/FuzzInput.h"

#include "platform/MXF/DataIO/BufferSliceSource.h"
#include "platform/MXF/DataIO/SyncWordFinder.h"
#include "platform/MXF/Essence/AVC/AVCEssenceAnalyzer.h"
#include "platform/MXF/Essence/Data/S436MAnalyzers.h"
#include "platform/MXF/Essence/Picture/DVEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/JPEG2000EssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/MPEG2VideoEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/ProResEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/QvxUncompressedEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/VC3EssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/AACEssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/AES3EssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/ESAudioEssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/WaveEssenceAnalyzer.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

using namespace MXF::SDK;
using namespace MXF::SDK::GenericContainer;
using DataIO::SliceSource_ptr;

namespace {

using Maker = std::function<EssenceAnalyzer_ptr(SliceSource_ptr)>;

const Templates::Rational32 pal{25, 1};

template <class Analyzer, class... Arguments>
Maker make(Arguments... arguments)
{
    return [=](SliceSource_ptr source) { return std::make_shared<Analyzer>(source, arguments...); };
}

// The first byte of an input chooses the analyser; scripts/fuzz prefixes each seed stream with its number.
const std::vector<Maker> analysers = {
    make<MPEG::MPEG2Video::MPEG2VideoEssenceAnalyzer>(),
    make<MPEG::MPEG2Video::MPEG2VideoEssenceAnalyzer>(true),
    make<DV::DVEssenceAnalyzer>(),
    make<JPEG2000::JPEG2000EssenceAnalyzer>(pal, JPEG2000::JPEG2000EssenceAnalyzer::WrappingScheme::ProgressiveFrame,
                                            JPEG2000::JPEG2000EssenceAnalyzer::ColorSpace::YCbCr),
    make<MPEG::AVC::AVCEssenceAnalyzer>(),
    make<VC3::VC3EssenceAnalyzer>(pal),
    make<ProRes::ProResEssenceAnalyzer>(10u),
    make<QvxUncompressed::QvxUncompressedEssenceAnalyzer>(pal),
    make<Wave::WaveEssenceAnalyzer>(),
    make<AES3::AES3EssenceAnalyzer>(AES3::AES3EssenceAnalyzer::S356MConstraints::Rate50),
    make<MPEG::ESAudio::ESAudioEssenceAnalyzer>(),
    make<MPEG::AAC::AACEssenceAnalyzer>(),
    make<S436M::ANCPacketsAnalyzer>(pal),
    make<S436M::VBIDataAnalyzer>(pal),
};

// Bounds the work of one input, whose units may be a byte each.
constexpr int unitLimit = 2000;

/// The analysers that cut their units at start codes, and so may take them from a block's record.
bool findsStartCodes(std::size_t analyser)
{
    return analyser == 0 || analyser == 1 || analyser == 4;
}

/// Each unit's size and index entry, and how the analysis ended; `units`, if given, receives the units of an analysis
/// that ended with all of them.
std::string analysis(const Maker& make, SliceSource_ptr source, std::vector<DataIO::Chain>* units = nullptr)
{
    std::string trace;
    try {
        const EssenceAnalyzer_ptr analyzer = make(source);
        if (!analyzer->preload())
            return "not preloaded";
        Metadata::PartitionMetadata metadata;
        analyzer->setMetadata(metadata, nullptr, 2, 1);
        EditUnit unit;
        std::vector<DataIO::Chain> cut;
        for (int count = 0; count < unitLimit && analyzer->nextEditUnit(unit); ++count) {
            trace += std::to_string(unit.chain.size()) + "," + std::to_string(unit.temporalOffset) + "," +
                     std::to_string(unit.keyFrameOffset) + "," + std::to_string(unit.flags) + ";";
            cut.push_back(unit.chain);
            analyzer->updateDescriptor();
        }
        const bool isWhole = analyzer->done();
        analyzer->finalize();
        analyzer->updateDescriptor();
        if (units && isWhole)
            *units = std::move(cut);
    } catch (...) {
        if (!Fuzz::isLibraryFailure(std::current_exception()))
            throw;
        try {
            throw;
        } catch (const std::exception& failure) {
            trace += std::string("failed: ") + failure.what();
        } catch (...) {
            trace += "failed";
        }
    }
    return trace;
}

/// The bytes as windows of one block, cut where the input's length leads, with the block's record of start codes
/// or without it.
SliceSource_ptr inPieces(std::span<const std::uint8_t> bytes, bool recorded)
{
    const DataIO::Slice whole = DataIO::Slice::copyOf(bytes);
    if (recorded)
        DataIO::SyncWordFinder::recordPrefixes(whole);
    auto source = std::make_shared<DataIO::BufferSliceSource>();
    std::minstd_rand random(static_cast<std::uint32_t>(bytes.size()));
    for (std::uint64_t at = 0, size = 0; at < whole.size(); at += size) {
        size = std::min<std::uint64_t>(whole.size() - at, random() % 2 ? 1 + random() % 7 : 1 + random() % 5000);
        source->write(whole.subSlice(at, size));
    }
    source->close();
    return source;
}

/// A source that tells where each of the units begins.
SliceSource_ptr ofUnits(std::vector<DataIO::Chain>& units)
{
    auto source = std::make_shared<DataIO::BufferSliceSource>();
    for (DataIO::Chain& unit : units)
        source->writeUnit(std::move(unit));
    source->close();
    return source;
}

/// The bytes of units, and where each begins in them.
struct CutStream {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> starts;
};

CutStream cutStreamOf(const std::vector<DataIO::Chain>& units)
{
    CutStream stream;
    for (const DataIO::Chain& unit : units) {
        stream.starts.push_back(stream.bytes.size());
        stream.bytes.resize(stream.bytes.size() + unit.size());
        unit.copyTo(0, std::span(stream.bytes).last(unit.size()));
    }
    return stream;
}

/// The units cut from the whole stream, cut otherwise where the input's last bytes lead: two joined, one cut in two,
/// a border moved by a few bytes, or a unit of no bytes put in.
CutStream recut(CutStream stream, std::span<const std::uint8_t> bytes)
{
    const auto from = [&](std::size_t back) { return bytes.size() >= back ? bytes[bytes.size() - back] : 0u; };
    std::vector<std::uint64_t>& starts = stream.starts;
    const std::size_t chosen = from(2) % starts.size();
    const std::uint64_t end = chosen + 1 < starts.size() ? starts[chosen + 1] : stream.bytes.size();
    switch (from(1) % 4) {
    case 0:
        if (chosen + 1 < starts.size())
            starts.erase(starts.begin() + std::ptrdiff_t(chosen) + 1);
        break;
    case 1:
        if (end - starts[chosen] > 1)
            starts.insert(starts.begin() + std::ptrdiff_t(chosen) + 1,
                          starts[chosen] + 1 + (from(3) << 8 | from(4)) % (end - starts[chosen] - 1));
        break;
    case 2:
        if (chosen > 0) {
            const std::int64_t moved = std::int64_t(starts[chosen]) + std::int64_t(from(3) % 17) - 8;
            if (moved > std::int64_t(starts[chosen - 1]) && moved < std::int64_t(end))
                starts[chosen] = std::uint64_t(moved);
        }
        break;
    default: starts.insert(starts.begin() + std::ptrdiff_t(chosen), starts[chosen]);
    }
    return stream;
}

SliceSource_ptr ofCutStream(const CutStream& stream)
{
    auto source = std::make_shared<DataIO::BufferSliceSource>();
    for (std::size_t unit = 0; unit < stream.starts.size(); ++unit) {
        const std::uint64_t end = unit + 1 < stream.starts.size() ? stream.starts[unit + 1] : stream.bytes.size();
        DataIO::Chain chain;
        if (end > stream.starts[unit]) {
            chain.push_back(
                DataIO::Slice::copyOf(std::span(stream.bytes).subspan(stream.starts[unit], end - stream.starts[unit])));
        }
        source->writeUnit(std::move(chain));
    }
    source->close();
    return source;
}

/// Whether the bytes hold nothing but zeros and start codes that end a sequence, which an analyser may give to the
/// unit before the one they begin.
bool onlyZerosAndEnds(std::span<const std::uint8_t> bytes, std::size_t analyser)
{
    const auto endsSequence = [&](std::uint8_t code) {
        return analyser == 4 ? (code & 0x1F) == 10 || (code & 0x1F) == 11 : code == 0xB7;
    };
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == 0)
            continue;
        if (bytes[at] != 1 || at < 2 || bytes[at - 1] != 0 || bytes[at - 2] != 0 || at + 1 == bytes.size() ||
            !endsSequence(bytes[at + 1]))
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chosen = data[0] % analysers.size();
    const Maker& make = analysers[chosen];
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    auto source = std::make_shared<DataIO::BufferSliceSource>();
    source->write(DataIO::Slice::copyOf(bytes));
    source->close();
    std::vector<DataIO::Chain> units;
    const std::string whole = analysis(make, source, &units);
    if (!findsStartCodes(chosen))
        return 0;

    // The units cut from where the reader recorded the start codes are those cut from the bytes, wherever the
    // windows that the finder is given begin and end inside the recorded block.
    if (analysis(make, inPieces(bytes, false)) != analysis(make, inPieces(bytes, true)))
        std::abort();
    // Units that the analyser cut, given back as the units of a stream, are cut again as they are, and none is refused
    // for not opening a picture of its own.
    if (units.empty())
        return 0;
    const CutStream given = recut(cutStreamOf(units), bytes);
    if (analysis(make, ofUnits(units)) != whole)
        std::abort();
    // Units cut otherwise are refused, or cut again where they begin: a unit is neither lost, nor joined to another,
    // nor moved into the place of another. Only zeros and the end of a sequence may go to the unit before.
    std::vector<DataIO::Chain> again;
    analysis(make, ofCutStream(given), &again);
    if (again.empty())
        return 0;
    const CutStream cut = cutStreamOf(again);
    if (cut.starts.size() != given.starts.size() || cut.bytes != given.bytes)
        std::abort();
    for (std::size_t unit = 0; unit < cut.starts.size(); ++unit) {
        const auto [first, last] = std::minmax(cut.starts[unit], given.starts[unit]);
        if (!onlyZerosAndEnds(std::span(given.bytes).subspan(first, last - first), chosen))
            std::abort();
    }
    return 0;
}
