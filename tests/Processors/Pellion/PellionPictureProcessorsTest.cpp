/*
 * Runs the Pellion picture decoder and encoder on generated clips and measures the results with
 * ffmpeg and ffprobe. Decoding makes a clip, reads back its picture track and packets, and chooses
 * an uncompressed target; ProcessorHarness pushes the units through a decoder, and reencode passes
 * the resulting pictures on to an encoder. Decoded pictures are compared with ffmpeg's by
 * signal-to-noise ratio, encoded streams by the number of frames ffprobe reads. Further tests
 * cover refused input, thread limits and the factories, whose offers depend on the KX toggles that
 * the fixture switches off.
 */
#include "DataFormats/QPDataFormatManager.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Model/PictureTrackInfo.h"
#include "Processors/Pellion/ZuvoQPDecoder.h"
#include "Processors/Pellion/ZuvoQPEncoder.h"
#include "platform/MXF/Types/FrameLayout.h"
#include "platform/Machine/Cpus.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/Op1aTarget.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/TempDirectory.h"
#include "tests/Support/Threads.h"

#include <Vantrel/EncodingFormatInterpreter.h>
#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gmock/gmock.h>

#include <cmath>
#include <stdexcept>

namespace Vantrel::Processors {
namespace {

using namespace Exceptions;
using namespace TestSupport;
using Handler = PictureTrackInfoHandler;
using testing::Contains;
using testing::IsEmpty;
namespace Features = Utilities::Features;

/// The picture track of a clip, as a source with no pre-charge.
PictureTrackInfo_ptr trackOfClip(const std::string& path)
{
    const AssetInfo_ptr asset = describeOp1a(path);
    // The clone lets the pre-charge be cleared without changing the track that belongs to the
    // asset.
    const PictureTrackInfo_ptr track = AssetInfoHandler::pictureTrack(*asset, 0)->clone();
    track->m_framePreCharge = 0;
    return track;
}

// Needs no clip: the track is worked out from the format's label. The tests use it as a source for
// decoders and as a target for encoders.
PictureTrackInfo_ptr trackOfLabel(const wchar_t* label)
{
    const PictureTrackInfo_ptr track = ChainProcessing::EncodingFormatInterpreter::computeTargetPictureTrackInfo(label);
    track->m_framePreCharge = 0;
    return track;
}

Units unitsOf(const std::vector<std::string>& packets)
{
    Units units;
    for (const std::string& packet : packets)
        units.emplace_back(packet.begin(), packet.end());
    return units;
}

/// Bytewise, of 8-bit samples.
double psnr(const Bytes& a, const Bytes& b)
{
    // Pictures of different sizes score 0, which fails the limit of 35 used below, and the loop
    // never reads past the shorter one.
    if (a.size() != b.size())
        return 0;
    double squares = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        squares += (a[i] - b[i]) * (a[i] - b[i]);
    // Identical pictures would divide by zero, so they score a fixed 100. As a measure of the
    // limit, a mean squared error of 20 gives 10 * log10(65025 / 20), about 35.1, and just passes.
    return squares == 0 ? 100 : 10 * std::log10(255.0 * 255.0 * a.size() / squares);
}

/// ffmpeg's pictures of a clip in UYVY, one after the other.
Units ffmpegPictures(const std::string& path, std::size_t pictureSize)
{
    const std::string all =
        outputOf("ffmpeg -v error -i " + shellQuoted(path) + " -map 0:v -f rawvideo -pix_fmt uyvy422 -");
    Units pictures;
    // Bytes at the end that do not fill a whole picture are dropped. At two bytes a pixel, a 720 x
    // 576 picture takes 829,440 bytes; a wrong pictureSize would cut the output in the wrong
    // places.
    for (std::size_t offset = 0; offset + pictureSize <= all.size(); offset += pictureSize)
        pictures.emplace_back(all.begin() + offset, all.begin() + offset + pictureSize);
    return pictures;
}

/// A source clip, its units and the first uncompressed format that Pellion decodes it to.
struct Decoding {
    explicit Decoding(ClipCoding coding, int frames = 24)
    {
        Clip clip;
        clip.coding = coding;
        clip.frames = frames;
        // Without sound tracks only the picture stream is asked for, and it is stream 0 that is
        // read below.
        clip.soundTracks = 0;
        path = op1aClip(clip);
        source = trackOfClip(path);
        units = unitsOf(streamPackets(path, 0));
        // Woven fields, as ffmpeg gives them, where there is a choice.
        for (const PictureTrackInfo_ptr& offered :
             QPDataFormatManager::instance().queryDecodeTargetCapabilities(*source)) {
            // The first offer is taken, and every offer with mixed fields replaces the choice so
            // far. If there are several of those, the last one wins.
            if (!target || offered->m_frameLayout == MXF::SDK::Metadata::Structural::FRAME_LAYOUT_MIXED_FIELDS)
                target = offered;
        }
        // An exception, because GoogleTest's ASSERT macros return from the function and cannot be
        // used in a constructor.
        if (!target)
            throw std::runtime_error("Pellion does not decode the clip");
    }

    // Each call gives a new decoder without history, but all of them share the source and target
    // tracks of this object.
    std::unique_ptr<ZuvoQPDecoder> decoder(const wchar_t* name = L"V1") const
    {
        return std::make_unique<ZuvoQPDecoder>(emptySession(), name, source, target);
    }

    std::string path;
    PictureTrackInfo_ptr source;
    PictureTrackInfo_ptr target;
    Units units;
};

class PellionPictureProcessors : public LibraryTest {
protected:
    // These three hold for the whole test. Where a test needs one switched on, it nests another
    // ScopedFeature in an inner block, which ends before these members do.
    ScopedFeature dv{Features::KX_DV, false};
    ScopedFeature mpeg2{Features::KX_MPEG2, false};
    ScopedFeature avcIntra{Features::KX_AVC_RP2027, false};
};

TEST_F(PellionPictureProcessors, DecodeEveryPictureInOrderAsFfmpegDoes)
{
    for (const ClipCoding coding : {ClipCoding::D10, ClipCoding::MPEG2HD422}) {
        const Decoding decoding(coding);
        const auto decoder = decoding.decoder();
        const Units pictures = ProcessorHarness(*decoder).process(decoding.units);
        // ffmpeg's output is cut by the buffer size of the decoder's target, so both sides have to
        // agree on the raster for the counts to match.
        const Units expected = ffmpegPictures(decoding.path, Handler::uncompressedBufferSize(*decoding.target));
        ASSERT_EQ(pictures.size(), expected.size());
        for (std::size_t i = 0; i < pictures.size(); ++i)
            EXPECT_GT(psnr(pictures[i], expected[i]), 35) << "picture " << i;

        const auto& output = dynamic_cast<const PictureTrackInfo&>(*decoder->trackInfo());
        EXPECT_EQ(output.m_boundedEditUnitSize, 0u);
        EXPECT_EQ(output.m_framePreCharge, 0);
        // The name given to the constructor becomes a prefix of the object name, joined by an
        // underscore.
        EXPECT_STREQ(decoder->objectName(), L"V1_ZuvoQPDecoder");
    }
}

TEST_F(PellionPictureProcessors, AfterARefreshTheDecoderGivesNoPictureOfBefore)
{
    const Decoding decoding(ClipCoding::MPEG2HD422, 13);
    const Units expected = ffmpegPictures(decoding.path, Handler::uncompressedBufferSize(*decoding.target));
    const auto decoder = decoding.decoder();
    ProcessorHarness harness(*decoder);
    harness.feed(Units(decoding.units.begin(), decoding.units.begin() + 5)).drain();
    // Fewer pictures out than units in means that the decoder still holds some back. Without that,
    // the refresh would have nothing to discard and the test would prove nothing.
    ASSERT_LT(harness.output().units().size(), 5u);
    harness.refresh(decoding.source);
    // The clip starts again from its first unit, so the output must match a fresh decode. A
    // picture left from before would raise the count or shift the comparison.
    harness.feed(decoding.units).run();

    const Units pictures = harness.output().units();
    ASSERT_EQ(pictures.size(), expected.size());
    for (std::size_t i = 0; i < pictures.size(); ++i)
        EXPECT_GT(psnr(pictures[i], expected[i]), 35) << "picture " << i;
}

TEST_F(PellionPictureProcessors, DecodersUseTheCpusThatTheyMayRunOnUpToTheirLimit)
{
    const Decoding decoding(ClipCoding::D10, 2);
    const auto expectThreads = [&](std::uint32_t cpus) {
        // A limit of 0 means none is set; 16 threads and the usable CPUs still cap it. With 8 CPUs
        // the limits 0, 1 and 100 give 8, 1 and 8 threads; with 32 they give 16, 1 and 16.
        for (const auto& [limit, threads] :
             {std::pair{0u, std::min(16u, cpus)}, {1u, 1u}, {100u, std::min(16u, cpus)}}) {
            const auto decoder = decoding.decoder();
            decoder->setMaxThreadsCount(limit);
            const LogCapture log;
            EXPECT_EQ(ProcessorHarness(*decoder).process(decoding.units).size(), 2u);
            EXPECT_TRUE(log.contains(L"Setting decoder to use " + std::to_wstring(threads) + L" threads."))
                << limit << " on " << cpus << " CPUs";
            // The getter returns the limit as it was set, not the number of threads that came of
            // it.
            EXPECT_EQ(decoder->maxThreadsCount(), limit);
        }
    };
    expectThreads(Machine::usableCpuCount());
    // Held to fewer CPUs than the machine has, as by taskset or a container's cpuset. The count is taken when the
    // first unit comes, on the thread that pushes it.
    runOnCpus(2, expectThreads);

    const auto decoder = decoding.decoder();
    decoder->setNumWorkers(1);
    EXPECT_EQ(decoder->numWorkers(), 1u);
    EXPECT_THROW_MESSAGE(decoder->setNumWorkers(2), NotImplemented,
                         L"Pellion processors can only have 1 worker internally.");
}

TEST_F(PellionPictureProcessors, DecodersRefuseWhatTheyCannotDecode)
{
    const Decoding decoding(ClipCoding::D10, 2);
    PictureTrackInfo_ptr wider = decoding.target->clone();
    // The decoder does not scale, so a target 2 pixels wider than the source has no mapping.
    // Adding two rather than one keeps an even width even.
    wider->m_storedWidth += 2;
    EXPECT_THROW_MESSAGE(ZuvoQPDecoder(emptySession(), L"", decoding.source, wider), OperationNotAllowed,
                         L"Could not create valid decode mapping.");
    EXPECT_THROW_MESSAGE(ZuvoQPDecoder(emptySession(), L"", nullptr, decoding.target), InvalidValue,
                         L"Empty input picture track info handler is not expected.");
    EXPECT_THROW_MESSAGE(ZuvoQPDecoder(emptySession(), L"", decoding.source, nullptr), InvalidFormat,
                         L"Invalid desired output picture track info handler.");

    Units damaged = decoding.units;
    // The first unit stays whole and the second is cut to a third, so the decoder is set up
    // normally and the error has to come out of process.
    damaged[1].resize(damaged[1].size() / 3);
    const auto decoder = decoding.decoder();
    EXPECT_THROW_MESSAGE(ProcessorHarness(*decoder).process(damaged), IOError,
                         L"Error in IChannel::Execute decoder operation: ");
}

TEST_F(PellionPictureProcessors, FactoriesLeaveToKestrixWhatTheTogglesGiveIt)
{
    const ZuvoQPDecoderFactory decoders;
    const ZuvoQPEncoderFactory encoders;
    const PictureTrackInfo_ptr avcIntra = trackOfLabel(L"AVC-Intra 100 - 1080i/25");
    // The offers are first shown to exist with the toggles off; only then does an empty list
    // inside the block prove that the toggle removed them.
    EXPECT_FALSE(decoders.targetCapabilities(*avcIntra, nullptr).empty());
    EXPECT_FALSE(encoders.sourceCapabilities(*avcIntra).empty());
    {
        const ScopedFeature kestrix(Features::KX_AVC_RP2027);
        EXPECT_THAT(decoders.targetCapabilities(*avcIntra, nullptr), IsEmpty());
        EXPECT_THAT(encoders.sourceCapabilities(*trackOfLabel(L"XAVC-Intra 100 - 1080p/25")), IsEmpty());
    }
    const PictureTrackInfo_ptr xdcam = trackOfLabel(L"XDCAM-HD 50 - 1080i/25");
    EXPECT_FALSE(decoders.targetCapabilities(*xdcam, nullptr).empty());
    {
        const ScopedFeature kestrix(Features::KX_MPEG2);
        EXPECT_THAT(decoders.targetCapabilities(*xdcam, nullptr), IsEmpty());
        EXPECT_THAT(encoders.sourceCapabilities(*xdcam), IsEmpty());
    }
    // The toggles are off again here, so these formats are missing because neither factory handles
    // them.
    for (const wchar_t* label : {L"QvxHD HQX - 1080i/25", L"XAVC-Long 50 - 1080i/25", L"ProRes 422-HQ - 1080i/25"}) {
        EXPECT_THAT(decoders.targetCapabilities(*trackOfLabel(label), nullptr), IsEmpty()) << label;
        EXPECT_THAT(encoders.sourceCapabilities(*trackOfLabel(label)), IsEmpty()) << label;
    }
    // front() needs a non-empty list, which the check before the KX_MPEG2 block has shown for this
    // same source.
    const PictureTrackInfo_ptr uncompressed = decoders.targetCapabilities(*xdcam, nullptr).front();
    EXPECT_THAT(decoders.targetCapabilities(*uncompressed, nullptr), IsEmpty());
    EXPECT_THAT(encoders.sourceCapabilities(*uncompressed), IsEmpty());
    // Each factory answers in one direction only: decoders list targets for a compressed source,
    // encoders list sources for a compressed target. The opposite question gets an empty list.
    EXPECT_THAT(decoders.sourceCapabilities(*xdcam), IsEmpty());
    EXPECT_THAT(encoders.targetCapabilities(*uncompressed, xdcam.get()), IsEmpty());
}

/// Decodes a clip and encodes its pictures again with the label.
Units reencode(const Decoding& decoding, const wchar_t* label, const PictureTrackInfo_ptr& target)
{
    const auto decoder = decoding.decoder();
    const Units pictures = ProcessorHarness(*decoder).process(decoding.units);
    // The decoder's target is the encoder's source, so the pictures go from one to the other
    // without conversion.
    ZuvoQPEncoder encoder(emptySession(), decoding.target, target);
    EXPECT_STREQ(encoder.objectName(), L"ZuvoQPEncoder") << label;
    return ProcessorHarness(encoder).process(pictures);
}

TEST_F(PellionPictureProcessors, EncodeIntraAndLongGOPStreamsThatFfmpegDecodesWhole)
{
    const TempDirectory folder;
    const struct {
        ClipCoding coding;
        const wchar_t* label;
        int frames;
    } cases[] = {
        {ClipCoding::D10, L"IMX 50 - 576i/25", 5},
        {ClipCoding::DV50, L"DV-based 50 - 576i/25", 5},
        {ClipCoding::MPEG2HD422, L"XDCAM-HD 50 - 1080i/25", 26},
        {ClipCoding::AVCIntra100, L"AVC-Intra 100 - 1080p/25", 3},
    };
    for (const auto& [coding, label, frames] : cases) {
        const Decoding decoding(coding, frames);
        const PictureTrackInfo_ptr target = trackOfLabel(label);
        // Checked ahead of the encoder, whose constructor throws when there is no mapping; this
        // way the failure names the label.
        ASSERT_TRUE(QPDataFormatManager::instance().createEncodeMapping(*decoding.target, *target)) << label;
        const Units units = reencode(decoding, label, target);
        EXPECT_EQ(units.size(), static_cast<std::size_t>(frames)) << label;
        const std::string stream = folder.file("stream");
        const Bytes bytes = joined(units);
        // The units are written back to back without a container, so ffprobe has to recognise the
        // coding from the stream itself.
        writeFile(stream, std::string(bytes.begin(), bytes.end()));
        // With -count_frames ffprobe decodes the stream and counts what it gets, instead of
        // trusting a header. The output options leave the bare number and a line break, hence the
        // "\n" in the expected text.
        EXPECT_EQ(outputOf("ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of default=nw=1:nk=1 " +
                           stream),
                  std::to_string(frames) + "\n")
            << label;
    }
}

TEST_F(PellionPictureProcessors, EncodersTakeOnlyAlignedPicturesOfTheirSize)
{
    const Decoding decoding(ClipCoding::D10, 2);
    const PictureTrackInfo_ptr target = trackOfLabel(L"IMX 50 - 576i/25");
    const std::size_t size = Handler::uncompressedBufferSize(*decoding.target);
    ZuvoQPEncoder encoder(emptySession(), decoding.target, target);
    encoder.setMaxThreadsCount(2);
    EXPECT_EQ(encoder.maxThreadsCount(), 2u);

    EXPECT_THROW_MESSAGE(ProcessorHarness(encoder).process({Bytes(size + 1)}), BadAlloc,
                         L"Input buffer size is too small.");
    // Each refused input gets a harness of its own, while the encoder is the same throughout.
    ProcessorHarness offset(encoder);
    EXPECT_THROW_MESSAGE(offset.feed(unitOf(Bytes(size), {Rational64(1, 25)})).run(), NotImplemented,
                         L"posTableOffset not supported by ZuvoQPEncoder.");
    // The slice has the right length but starts one byte into its allocation. The size check
    // therefore passes, and only the alignment can be the reason for the refusal.
    const DataIO::Slice misaligned = DataIO::Slice::allocate(size + 1).subSlice(1, size);
    ProcessorHarness shifted(encoder);
    EXPECT_THROW_MESSAGE(shifted.feed(DataIO::ElementUnit(misaligned)).run(), BadAlloc, L"Input buffer misaligned.");
    EXPECT_THROW_MESSAGE(ZuvoQPEncoder(emptySession(), decoding.target, nullptr), InvalidValue,
                         L"Empty target picture track info handler is not expected.");
    // The source pictures have 576 lines and this target 1080. The encoder does not scale either,
    // so its constructor finds no mapping.
    EXPECT_THROW_MESSAGE(ZuvoQPEncoder(emptySession(), decoding.target, trackOfLabel(L"XDCAM-HD 50 - 1080i/25")),
                         OperationNotAllowed, L"Could not create valid QPDataFormatMapping.");
}

} // namespace
} // namespace Vantrel::Processors
