/*
 * Runs one picture fixer over units cut from the input, and aborts when a fixer of AVC gives a
 * different result for units with recorded start codes than for the same units without. The first
 * two bytes choose a row of the fixer table and the aspect ratio, and the rest becomes the units.
 * Each run builds its own track, processor and harness, feeds in the units, and turns the output
 * or the failure into one text. Comparing two runs is thus comparing two strings. Failures that
 * the library reports are ordinary results, while other exceptions leave the target.
 */
#include "fuzz/Support/FuzzInput.h"

#include "Model/PictureTrackInfo.h"
#include "Processors/Fixers/AVC/AVCIntraNormalizerProcessor.h"
#include "Processors/Fixers/AVC/AVCLongGOPNormalizerProcessor.h"
#include "Processors/Fixers/AspectRatio/AspectRatioFixerDVProcessor.h"
#include "Processors/Fixers/AspectRatio/AspectRatioFixerMPEG2Processor.h"
#include "Processors/Fixers/MPEG2/D10TrimmingProcessor.h"
#include "Processors/Fixers/MPEG2/MPEGBFrameReferenceFixerProcessor.h"
#include "Processors/Fixers/MPEG2/MPEGBitRateSequenceHeaderFixProcessor.h"
#include "Processors/Fixers/MPEG2/MPEGFrameSequenceHeaderFixProcessor.h"
#include "platform/MXF/DataIO/SyncWordFinder.h"
#include "platform/MXF/Types/Exceptions.h"
#include "tests/Support/ProcessorHarness.h"

#include <Vantrel/Exceptions.h>

#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>

using namespace Vantrel;
using namespace Vantrel::Processors;
using TestSupport::emptySession;
using Encoding = PictureTrackInfo::PictureEssenceEncoding;

namespace {

// One row of the table: the encoding and rate go into the track description, and the function
// builds a new processor from that track for each run.
struct Fixer {
    Encoding encoding;
    Rational32 editRate;
    std::function<std::unique_ptr<Processor>(const PictureTrackInfo_const_ptr&)> make;
};

// Serves the fixers whose constructors take their own arguments, if any, before the track. The
// arguments are captured by value, as the returned function is kept in the table long after this
// call.
template <class Processor, class... Arguments>
auto make(Arguments... arguments)
{
    // The template parameter hides the base class of the same name here, so the base is written
    // with its namespaces.
    return [=](const PictureTrackInfo_const_ptr& track) -> std::unique_ptr<Vantrel::Processors::Processor> {
        if constexpr (sizeof...(Arguments) == 0)
            return std::make_unique<Processor>(emptySession(), L"fixer", UpstreamControls{}, track);
        else
            return std::make_unique<Processor>(emptySession(), L"fixer", UpstreamControls{}, arguments..., track);
    };
}

// This constructor takes the track before the mode and has further settings after it, an order
// that `make` cannot give.
auto avcIntra(AVCIntraNormalizerMode mode)
{
    return [=](const PictureTrackInfo_const_ptr& track) -> std::unique_ptr<Processor> {
        return std::make_unique<AVCIntraNormalizerProcessor>(emptySession(), L"fixer", UpstreamControls{}, track, mode,
                                                             AVCIntraBufferHandlingMode::BUFFER_HANDLING_COPY,
                                                             /*xavcOnHeaderMismatch=*/false, /*countSlices=*/true);
    };
}

using enum PictureTrackInfo::PictureEssenceEncoding;
using Mode = AspectRatioFixerProcessor::OperationMode;

// The first byte of an input chooses the fixer, each with an encoding that it serves.
const Fixer fixers[] = {
    {ASSETINFO_PICTUREESSENCEENCODING_D10_50, Core::RATE_25, make<D10TrimmingProcessor>()},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Core::RATE_25, make<MPEGBFrameReferenceFixerProcessor>()},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Core::RATE_25, make<MPEGBitRateSequenceHeaderFixProcessor>()},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35, Core::RATE_2398,
     make<OpAtom::MPEGFrameSequenceHeaderFixProcessor>()},
    {ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25, Core::RATE_25,
     make<AspectRatioFixerDVProcessor>(Mode::OPERATION_MODE_COPY)},
    {ASSETINFO_PICTUREESSENCEENCODING_D10_50, Core::RATE_25,
     make<AspectRatioFixerIMXProcessor>(Mode::OPERATION_MODE_IN_PLACE)},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Core::RATE_25,
     make<AspectRatioFixerXDCAMProcessor>(Mode::OPERATION_MODE_COPY)},
    {ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH, Core::RATE_25, make<AVCLongGOPNormalizerProcessor>()},
    {ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100, Core::RATE_25,
     avcIntra(AVCIntraNormalizerMode::NORMALIZER_MODE_HEADERS_ON_ALL_EDIT_UNITS)},
    {ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED, Core::RATE_25,
     avcIntra(AVCIntraNormalizerMode::NORMALIZER_MODE_STRIP_HEADERS)},
};

PictureTrackInfo_ptr trackFor(const Fixer& fixer, bool sixteenByNine)
{
    auto track = std::make_shared<PictureTrackInfo>();
    track->m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_PICTURE;
    track->m_pictureEssenceEncoding = fixer.encoding;
    track->m_editRate = fixer.editRate;
    track->m_displayAspectRatio = sixteenByNine ? Core::RATIO_16_9 : Core::RATIO_4_3;
    return track;
}

/// The units follow the two leading bytes, each after its size in two bytes, big-endian; FFFF, or a size past the end,
/// takes the rest.
TestSupport::Units unitsOf(const std::uint8_t* data, std::size_t size)
{
    // For example, 00 02 AA BB 00 09 CC gives AA BB and then CC, as the size 9 is cut to the one
    // byte left. A size of 0000 gives an empty unit, and the loop still ends because the size
    // itself uses up two bytes. A single last byte has no size and is a unit by itself.
    TestSupport::Units units;
    while (size > 0) {
        std::size_t length = size;
        if (size >= 2) {
            const std::size_t given = std::size_t{data[0]} << 8 | data[1];
            length = given == 0xFFFF ? size - 2 : std::min(given, size - 2);
            data += 2;
            size -= 2;
        }
        units.emplace_back(data, data + length);
        data += length;
        size -= length;
    }
    return units;
}

/// The fixers of AVC find the NAL units of a unit from its block's record of start codes, where the reader made one.
bool findsStartCodes(Encoding encoding)
{
    return encoding == ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH ||
           encoding == ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100 ||
           encoding == ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED;
}

/// The units that the fixer gives, and how it ended: each unit recorded as the reader records a picture, or not.
std::wstring outcome(const Fixer& fixer, bool sixteenByNine, const TestSupport::Units& units, bool recorded)
{
    std::wstring trace;
    try {
        const std::unique_ptr<Processor> processor = fixer.make(trackFor(fixer, sixteenByNine));
        // The harness refers to the processor, so it is declared after it and destroyed first.
        TestSupport::ProcessorHarness harness(*processor);
        for (const TestSupport::Bytes& bytes : units) {
            // The record is made on the unit's own buffer, and before the unit is moved into the
            // harness.
            DataIO::ElementUnit unit = TestSupport::unitOf(bytes);
            if (recorded)
                MXF::SDK::DataIO::SyncWordFinder::recordPrefixes(unit.contiguousBuffer());
            harness.feed(std::move(unit));
        }
        harness.run();
        // The size before each unit keeps its borders in the trace: "ab" and "c" give 2:ab1:c,
        // while "a" and "bc" give 1:a2:bc. Each byte becomes one wide character, with no decoding.
        for (const TestSupport::Bytes& unit : harness.output().units())
            trace += std::to_wstring(unit.size()) + L":" + std::wstring(unit.begin(), unit.end());
    } catch (...) {
        if (!Fuzz::isLibraryFailure(std::current_exception()))
            throw;
        // Throwing again recovers the failure's type, whose message joins the trace. Two runs that
        // fail must therefore fail with the same words to count as equal.
        try {
            throw;
        } catch (const Exceptions::BaseException& failure) {
            trace += std::wstring(L"failed: ") + failure.message();
        } catch (const MXF::SDK::Templates::WideTextException& failure) {
            trace += L"failed: " + std::wstring(failure.what());
        }
    }
    return trace;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Both leading bytes are read below. An input of just these two is still run, with no units.
    if (size < 2)
        return 0;
    Fuzz::startLibrary();
    // The remainder picks the row, so with ten rows a first byte of 12 picks the row at index 2.
    // Moving rows changes what stored inputs test.
    const Fixer& fixer = fixers[data[0] % std::size(fixers)];
    const bool sixteenByNine = data[1] & 1;
    const TestSupport::Units units = unitsOf(data + 2, size - 2);
    // This run is made for every fixer, as it also finds crashes and foreign exceptions where
    // nothing is compared.
    const std::wstring plain = outcome(fixer, sixteenByNine, units, false);
    // What a fixer of AVC makes of units whose start codes the reader recorded is what it makes of the bytes.
    if (findsStartCodes(fixer.encoding) && outcome(fixer, sixteenByNine, units, true) != plain)
        std::abort();
    return 0;
}
