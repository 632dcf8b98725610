/*
 * Runs codec components inside tests and gathers what comes out of them. A query becomes an
 * operating point, the point an Offer with its provider and uncompressed formats, and the Offer a
 * driver that run() feeds. One factory, shared by the whole process, makes the registered
 * components, while strings serve as the buffers in both directions. run() alternates between
 * taking output and pushing input, flushes at the end, and returns the units together with the
 * error text if the stream failed.
 */
#include "tests/platform/Codecs/Harness.h"

#include "platform/Codecs/Picture/CodedPictureFormat.h"
#include "platform/Codecs/Registration.h"
#include "tests/Support/Command.h"
#include "tests/Support/TempDirectory.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace CodecHarness {
namespace {

using namespace codecs;
using Jovix::Uzo::Implements;
using Jovix::Uzo::makeComponent;

class StringBuffer : public Implements<IKXMemoryBuffer> {
public:
    explicit StringBuffer(std::string bytes = {}) : m_bytes(std::move(bytes)) {}

    const void* ConstPtr() const override { return m_bytes.data(); }
    std::size_t GetBytesUsed() const override { return m_bytes.size(); }
    void* MutablePtr() override { return m_bytes.data(); }
    // Sets the used size at once, so GetBytesUsed() reports the full allocation before anything is
    // written. The second argument has no effect.
    UzoResult Allocate(std::size_t size, std::uint8_t) override { return SetBytesUsed(size); }

    UzoResult SetBytesUsed(std::size_t size) override
    {
        // Growth keeps the earlier bytes and fills the rest with 0xEE, so a byte that a component
        // leaves unwritten does not pass for a zero.
        m_bytes.resize(size, '\xEE');
        return UzoResult_OK;
    }

private:
    std::string m_bytes;
};

class StringBufferProvider : public Implements<IKXBufferProvider> {
public:
    UzoResult QueryBuffer(NIBPtr<IKXMemoryBuffer>& buffer) override
    {
        buffer = makeComponent<StringBuffer>();
        return UzoResult_OK;
    }
};

void require(UzoResult result, const char* what)
{
    if (result != UzoResult_OK)
        throw std::runtime_error(std::string(what) + " failed");
}

NIBPtr<IKXRealmSB> realm()
{
    return create<IKXRealmSB>(UzoCompID_KXHost);
}

// A null point gives an Offer without formats, which converts to false, so a refusal is a result
// that tests can check. A failure in a later step throws instead.
Offer offerOf(const ConstNIBPtr<IKXOperatingPoint>& point, bool encodes)
{
    Offer offer{.encodes = encodes};
    _uzoUID id{};
    if (!point)
        return offer;
    require(point->GetCodecProfile(encodes, offer.given), "GetCodecProfile");
    require(point->GetProviderID(encodes, id), "GetProviderID");
    require(realm()->QueryProviderByID(id, offer.provider), "QueryProviderByID");
    // `given` is the compressed side. For an encoder it is the target, so CheckDst fills in the
    // sources that lead to it; for a decoder it is the source, and CheckSrc fills in the targets.
    require(encodes ? offer.provider->CheckDst(*offer.given, nullptr, offer.formats)
                    : offer.provider->CheckSrc(*offer.given, nullptr, offer.formats),
            "Checking");
    return offer;
}

/// Pops until the stream shows `goal`; false on its failure.
template <class Stream>
bool popUntil(Stream& stream, std::uint64_t goal, Outcome& outcome)
{
    while (true) {
        // Output is awaited along with the goal, because a stream may be unable to reach the goal
        // while its finished units wait to be taken.
        const std::uint64_t status = stream.GetAsyncStatus(240'000, goal | Stream::OutputReady);
        NIBPtr<IKXMemoryBuffer> buffer;
        if ((status & Stream::Error) != 0) {
            outcome.error = stream.GetErrorText();
            return false;
        }
        // Neither bit after the wait means that the time ran out; throwing keeps a stuck stream
        // from blocking the test for good.
        if ((status & (goal | Stream::OutputReady)) == 0)
            throw std::runtime_error("The stream hangs");
        // The goal counts once no output is pending: with both bits set, the output is popped
        // first.
        if ((status & Stream::OutputReady) == 0)
            return true;
        // A pop that does not succeed adds nothing, and the status is asked again. The bytes are
        // copied, so a unit outlives its buffer.
        if (stream.PopFrame(buffer) == UzoResult_OK)
            outcome.units.emplace_back(static_cast<const char*>(buffer->ConstPtr()), buffer->GetBytesUsed());
    }
}

template <class Stream>
Outcome runStream(Stream& stream, const Units& input, std::size_t pieces)
{
    Outcome outcome;
    for (const std::string& unit : input) {
        // The part size is rounded up, so there are at most `pieces` parts, sometimes fewer: 10
        // bytes in 3 pieces give 4, 4 and 2, but 4 bytes in 3 pieces give 2 and 2. An empty unit
        // has no parts and is not pushed at all.
        const Units parts = split(unit, (unit.size() + pieces - 1) / pieces);
        for (const std::string& part : parts) {
            if (!popUntil(stream, Stream::AcceptsInput, outcome))
                return outcome;
            // The last part is known by its address, which works because the loop holds references
            // into `parts`. It alone ends the unit.
            push(stream, part, &part == &parts.back() ? UnitBoundary::Ends : UnitBoundary::Continues);
        }
    }
    stream.Flush();
    // Collects what the stream still held back. The return value is not needed, as a failure
    // leaves its text in the outcome.
    popUntil(stream, Stream::FlushDone, outcome);
    return outcome;
}

} // namespace

IUzoComponentFactory& factory()
{
    // Made and registered on the first call, then kept for the rest of the process.
    static const auto shared = [] {
        auto made = Jovix::Uzo::createComponentFactory();
        registerComponents(*made);
        return made;
    }();
    return *shared;
}

NIBPtr<IKXBufferProvider> bufferProvider()
{
    return makeComponent<StringBufferProvider>();
}

NIBPtr<IKXTransformDriverSB> Offer::driver(std::size_t index, std::uint32_t threads,
                                           NIBPtr<IKXBufferProvider> output) const
{
    // Throws std::out_of_range for an index past the offered formats, and so for any index on an
    // empty Offer.
    const IKXNode* chosen = formats.at(index).inArg();
    KXTransformConfig_ptr config;
    // The source comes before the target, so the two formats swap places with the direction.
    require(provider->BindConfig(parameters.inArg(), encodes ? chosen : given.inArg(), encodes ? given.inArg() : chosen,
                                 config),
            "BindConfig");
    const NIBPtr<IKXNode> allocation = kxnode(node_driver_allocation);
    kxnode_set<std::uint32_t>(allocation, dalc_workers, threads);
    NIBPtr<IKXTransformDriverSB> made;
    require(provider->CreateDriver(config, allocation.inArg(), made), "CreateDriver");
    require(made->InitWithBufferProvider(output ? std::move(output) : bufferProvider()), "InitWithBufferProvider");
    return made;
}

Offer encoderOf(const std::string& preset, const IKXNode& query)
{
    ConstNIBPtr<IKXOperatingPoint> point;
    // The result is not checked here: a point that stays null becomes an empty Offer.
    create<IKXDataFormatManager>(UzoCompID_KXDataFormatManager)->ForgeEncodeOP(preset, query, point);
    return offerOf(point, true);
}

Offer decoderOf(const IKXNode& query)
{
    ConstNIBPtr<IKXOperatingPoint> point;
    create<IKXDataFormatManager>(UzoCompID_KXDataFormatManager)->Identify(query, point);
    return offerOf(point, false);
}

Offer converterOf(const UncompressedPicture& source, ConstNIBPtr<IKXNode> parameters)
{
    std::vector<ConstNIBPtr<IKXTransformProvider>> providers;
    require(realm()->EnumerateProviders(nib_encType_uvideo, nib_encType_uvideo, providers), "EnumerateProviders");
    // `encodes` keeps its default of false, which makes `given` the source when driver() binds the
    // configuration.
    Offer offer{providers.at(0), parameters, describePicture(source)};
    // Not wrapped in require(), so a refused source does not throw; the Offer is false if its list
    // stays empty.
    offer.provider->CheckSrc(*offer.given, parameters.inArg(), offer.formats);
    return offer;
}

NIBPtr<IKXNode> encodeQuery(unsigned width, unsigned height, bool interlaced, rational_t rate)
{
    NIBPtr<IKXNode> query = kxnode();
    kxdict_set<std::uint32_t>(query, "image_width", width);
    kxdict_set<std::uint32_t>(query, "image_height", height);
    kxdict_set<std::uint32_t>(query, "interlaced", interlaced);
    kxdict_set<rational_t>(query, "frame_rate", rate);
    return query;
}

_uzoUID codingLabel(const std::string& item)
{
    // The first eight bytes are fixed and the item fills the rest. A shorter item leaves zeros
    // behind it: seven bytes set positions 8 to 14, and byte 15 stays 0. Bytes beyond the eighth
    // are ignored.
    std::array<char, 16> label{'\x06', '\x0E', '\x2B', '\x34', 4, 1, 1, '\x0D'};
    item.copy(label.data() + 8, 8);
    return std::bit_cast<_uzoUID>(label);
}

NIBPtr<IKXNode> identifyQuery(const std::string& item, const Pixels::BufferFormat& picture)
{
    using Pixels::SampleType;
    const Pixels::OrderTraits& traits = picture.layout.traits();
    const SampleType type = picture.layout.type;
    // Half and float samples, and the 2.14 fixed-point ones, are announced by special depth codes;
    // other types give their number of bits.
    const std::uint8_t depth = type == SampleType::Half                                     ? halfFloatDepth
                               : type == SampleType::Float || type == SampleType::Fixed2_14 ? floatDepth
                                                                                            : picture.layout.depth();
    const std::uint8_t alphaDepth = traits.hasAlpha() ? depth : 0;
    const std::uint8_t firstComponent = traits.model == Pixels::ColorModel::Rgb ? 'R' : 0xD8;
    const bool interlaced = picture.scan != Pixels::Scan::Progressive;

    NIBPtr<IKXNode> query = kxnode();
    query->SetString("ContainerType", "MXF");
    query->SetString("DescriptorType", traits.model == Pixels::ColorModel::Yuv ? "CDCI" : "RGBA");
    kxdict_set<_uzoUID>(query, "PictureEssenceCoding", codingLabel(item));
    // Pairs of a component code and its depth. The alpha pair is present even without alpha, then
    // with depth 0.
    kxdict_set<std::uint8_t>(query, "PixelLayout",
                             std::vector<std::uint8_t>{firstComponent, depth, 'G', depth, 'B', depth, 'A', alphaDepth});
    kxdict_set<std::uint32_t>(query, "ComponentDepth", depth);
    kxdict_set<std::uint32_t>(query, "AlphaSampleDepth", alphaDepth);
    kxdict_set<std::uint32_t>(query, "HorizontalSubsampling", traits.horizontalSubsampling);
    kxdict_set<std::uint32_t>(query, "VerticalSubsampling", traits.verticalSubsampling);
    kxdict_set<std::uint32_t>(query, "StoredWidth", picture.width);
    // The height is rounded up to a multiple of 16 and then halved for interlaced pictures, which
    // are described by field: 1080 lines become 1088 and then 544, with a display height of 540.
    kxdict_set<std::uint32_t>(query, "StoredHeight", (picture.height + 15) / 16 * 16 / (interlaced ? 2 : 1));
    kxdict_set<std::uint32_t>(query, "DisplayHeight", picture.height / (interlaced ? 2 : 1));
    kxdict_set<std::uint8_t>(query, "FrameLayout", interlaced);
    // The value is stored in a byte, so -1 becomes 0xFF.
    kxdict_set<std::uint8_t>(query, "StoredF2Offset", picture.scan == Pixels::Scan::BottomFieldFirst ? -1 : 0);
    return query;
}

Outcome run(IKXTransformDriverSB& driver, const Units& input, std::size_t pieces)
{
    return runStream(driver, input, pieces);
}

Outcome run(IGOPCloser& closer, const Units& input)
{
    return runStream(closer, input, 1);
}

void push(IKXAsyncStream& stream, const std::string& unit, UnitBoundary boundary)
{
    stream.PushFrame(makeComponent<StringBuffer>(unit), boundary);
}

std::string joined(const Units& units)
{
    std::string all;
    for (const std::string& unit : units)
        all += unit;
    return all;
}

// The last unit may be shorter: 5 bytes by 2 give 2, 2 and 1. `unitSize` must not be 0 unless
// `bytes` is empty, or the loop would not advance.
Units split(const std::string& bytes, std::size_t unitSize)
{
    Units units;
    for (std::size_t at = 0; at < bytes.size(); at += unitSize)
        units.push_back(bytes.substr(at, unitSize));
    return units;
}

std::string probe(const std::string& demuxer, const std::string& stream, const std::string& entries)
{
    const TestSupport::TempDirectory folder;
    TestSupport::writeFile(folder.file("in"), stream);
    // The sed call strips the commas that end a line, so that a lone value can be read as a
    // number, and grep drops empty lines.
    return TestSupport::outputOf("ffprobe -v error -threads 1 " + demuxer + " -show_entries " + entries +
                                 " -of csv=p=0 " + TestSupport::shellQuoted(folder.file("in")) +
                                 " | sed 's/,*$//' | grep .");
}

} // namespace CodecHarness
