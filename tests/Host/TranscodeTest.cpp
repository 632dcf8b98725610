#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/FfmpegNames.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/RecordingAppender.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Features.h>

#include <gmock/gmock.h>
#include <log4cplus/logger.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>

// Transcodes through the public interface, checked by ffmpeg against the source: every frame there, in order, in the
// right field order and close to the source picture, and the sound untouched beside it.

namespace {

using namespace TestSupport;
using testing::Contains;
using testing::Each;
using testing::Ge;

struct Transcode {
    const char* name;
    ClipCoding source;
    const char* label;
    const char* codec;      ///< As ffprobe names it.
    const char* fieldOrder; ///< As ffprobe states it; "progressive" or "tt".
    double minimumPsnr;     ///< Of the worst picture, in dB.
};

std::ostream& operator<<(std::ostream& stream, const Transcode& transcode)
{
    return stream << transcode.name;
}

/// The PSNR of each picture of `path` against the picture of `reference` that has its place from `firstReference` on,
/// scaled to its raster.
std::vector<double> picturePsnrs(const std::string& path, const std::string& reference, int firstReference = 0)
{
    const TempDirectory folder;
    const std::string stats = folder.file("psnr.txt");
    outputOf("ffmpeg -v error -i " + shellQuoted(path) + " -i " + shellQuoted(reference) +
             " -lavfi \"[0:v]setsar=1[coded];[1:v]trim=start_frame=" + std::to_string(firstReference) +
             ",setpts=PTS-STARTPTS[later];[later][coded]scale2ref=flags=bicubic[source][scaled];"
             "[scaled][source]psnr=shortest=1:stats_file=" +
             stats + "\" -f null -");
    std::vector<double> psnrs;
    const std::string text = readFile(stats);
    const std::regex average("psnr_avg:([0-9.]+|inf)");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), average); match != std::sregex_iterator(); ++match)
        psnrs.push_back((*match)[1] == "inf" ? 1000.0 : std::stod((*match)[1]));
    return psnrs;
}

/// Transcodes the picture of `source` with the label, and the sound as PCM, and checks what ffmpeg finds against
/// `reference`, which has the same pictures and sound as the source.
void expectTranscode(const std::string& source, const Transcode& transcode, std::size_t frames,
                     std::string reference = "")
{
    if (reference.empty())
        reference = source;
    const TempDirectory folder;
    HostJob job(source, folder.file("out.mxf"));
    job.target().videoTemplate(wide(transcode.label).c_str());
    job.target().audioTemplate(L"PCM");
    job.complete();
    const std::string written = job.writtenFiles().at(0);

    EXPECT_EQ(probe(written, "stream=codec_name", "-select_streams v"), transcode.codec);
    EXPECT_EQ(probe(written, "stream=field_order", "-select_streams v"), transcode.fieldOrder);
    const std::vector<double> psnrs = picturePsnrs(written, reference);
    EXPECT_EQ(psnrs.size(), frames);
    EXPECT_THAT(psnrs, Each(Ge(transcode.minimumPsnr)));
    EXPECT_EQ(soundChannels(written), soundChannels(reference));
}

class Transcoding : public testing::TestWithParam<Transcode> {};

TEST_P(Transcoding, KeepsEveryFrameInOrderAndTheSoundBesideIt)
{
    constexpr int frames = 6;
    expectTranscode(op1aClip({.coding = GetParam().source, .frames = frames, .channels = 2}), GetParam(), frames);
}

TEST(Transcoding, TakesJPEG2000AndUncompressedSources)
{
    const std::string jpeg2000 = gstreamerClip(GStreamerClip::JPEG2000WithPCM, 4);
    expectTranscode(jpeg2000, {"", {}, "ProRes 422-HQ", "prores", "progressive", 40}, 4);

    const std::string coded = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 4, .channels = 2});
    const TempDirectory folder;
    HostJob job(coded, folder.file("uncompressed.mxf"));
    job.target().videoTemplate(L"QvxUncompressed");
    job.complete();
    // ffmpeg does not read Qvx uncompressed, but it decodes the MPEG-2 pictures that it holds.
    expectTranscode(job.writtenFiles().at(0), {"", {}, "ProRes 422-HQ - 1080i/25", "prores", "tt", 50}, 4, coded);
}

using enum ClipCoding;

// A picture that lands on its neighbour's place loses some 15 dB, so each bound lies well above that. DV has the other
// field order at 625 lines, and DV-based 100 a narrower raster, which ffmpeg scales back for the comparison.
INSTANTIATE_TEST_SUITE_P(
    Interlaced, Transcoding,
    testing::Values(Transcode{"MPEG2ToXDCAMHD50", MPEG2HD422, "XDCAM-HD 50 - 1080i/25", "mpeg2video", "tt", 40},
                    Transcode{"MPEG2ToVC3", MPEG2HD422, "QvxHD HQ - 1080i/25", "dnxhd", "tt", 40},
                    Transcode{"MPEG2ToProRes", MPEG2HD422, "ProRes 422-HQ - 1080i/25", "prores", "tt", 40},
                    Transcode{"MPEG2ToDV100", MPEG2HD422, "DV-based 100 - 1080i/25", "dvvideo", "tt", 35},
                    Transcode{"MPEG2ToAVCIntra100", MPEG2HD422, "AVC-Intra 100 - 1080i/25", "h264", "tt", 40},
                    Transcode{"MPEG2ToAVCLongGOP", MPEG2HD422, "AVC-LongG G12 - 1080i/25", "h264", "tt", 35},
                    Transcode{"D10ToIMX50", D10, "IMX 50 - 576i/25", "mpeg2video", "tt", 40},
                    Transcode{"DV50ToIECDV", DV50, "IEC-DV - 576i/25", "dvvideo", "bb", 35},
                    Transcode{"DV25ToDV25", DV25, "DV-based 25 - 576i/25", "dvvideo", "bb", 30},
                    // The first field of each frame, as a frame of half the height.
                    Transcode{"MPEG2ToH264HQ", MPEG2HD422, "H.264 HQ", "h264", "progressive", 35}),
    testing::PrintToStringParamName());

// AVC-Intra 100 and ProRes are 10-bit sources.
INSTANTIATE_TEST_SUITE_P(
    Progressive, Transcoding,
    testing::Values(Transcode{"AVCIntraToVC3HQX", AVCIntra100, "QvxHR HQX", "dnxhd", "progressive", 40},
                    Transcode{"AVCIntraToXDCAMHD50", AVCIntra100, "XDCAM-HD 50 - 1080p/25", "mpeg2video", "progressive",
                              40},
                    Transcode{"VC3ToQvxHD", VC3, "QvxHD HQ - 1080p/25", "dnxhd", "progressive", 40},
                    Transcode{"VC3ToAVCIntra50At720p", VC3, "AVC-Intra 50 - 720p/25", "h264", "progressive", 40},
                    Transcode{"ProResToVC3", ProRes, "QvxHR HQ", "dnxhd", "progressive", 40},
                    Transcode{"LongGOPAVCToVC3", AVCLongGOP, "QvxHR SQ", "dnxhd", "progressive", 40}),
    testing::PrintToStringParamName());

// Only the H.264 proxies make an interlaced source progressive, and LB, SQ and HQ only without a raster; every other
// label refuses, before the job writes a byte.
TEST(Transcoding, RefusesToMakeAnInterlacedSourceProgressiveBeforeAnythingIsWritten)
{
    const std::string source = op1aClip({.coding = MPEG2HD422, .frames = 2, .soundTracks = 0});
    const wchar_t* const noChain = L"Could not resolve transcode processing chain from '";
    const struct {
        const char* label;
        const wchar_t* refusal;
    } cases[] = {
        {"AVC-Intra 50 - 720p/25", noChain},
        {"XDCAM-HD 50 - 1080p/25", noChain},
        {"H.264 LB - 1080p/25", noChain},
        // A class of progressive rasters alone has none that follows 1080i.
        {"QvxHR HQ", L"Transcode to QvxHR HQ from 1080i/25 raster is not supported."},
    };
    for (const auto& [label, refusal] : cases) {
        SCOPED_TRACE(label);
        const TempDirectory folder;
        HostJob job(source, folder.file("out.mxf"));
        job.target().videoTemplate(wide(label).c_str());
        EXPECT_THROW_MESSAGE(job.run(), Vantrel::Exceptions::InvalidFormat, refusal);
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

// QvxHR 444 codes RGB, and a raster of no television standard tells no matrix to convert YUV pictures by: a source
// that names no colours of its own is refused with that reason, before the job writes a byte, and is coded once the
// input's overrides name them.
TEST(Transcoding, ToRGBNeedsTheColoursOfASourceOfNoTelevisionRaster)
{
    const std::string source = op1aClip({.coding = ProRes,
                                         .frames = 2,
                                         .soundTracks = 0,
                                         .options = "-profile:v 4 -pix_fmt yuv444p10le",
                                         .size = "1000x500"});
    const TempDirectory folder;
    {
        HostJob job(source, folder.file("refused.mxf"));
        job.target().videoTemplate(L"QvxHR 444");
        EXPECT_THROW_MESSAGE(job.run(), Vantrel::Exceptions::InvalidFormat,
                             L"'. The source names no colour primaries or coding equations, and its raster is of no "
                             L"television standard: no matrix converts its YUV samples to RGB. The input's overrides "
                             L"can name them (ColorPrimaries, CodingEquations).");
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
    HostJob job(source, folder.file("coded.mxf"));
    job.target().videoTemplate(L"QvxHR 444");
    job.input().presetsAndOverrides(presetsDocument("<TrackParameters><PictureTrackInfoModifier>"
                                                    "<CodingEquations>06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00"
                                                    "</CodingEquations>"
                                                    "<ColorPrimaries>06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00"
                                                    "</ColorPrimaries>"
                                                    "</PictureTrackInfoModifier></TrackParameters>",
                                                    "SourceOverrides")
                                        .c_str());
    job.complete();
    expectPlayableMxf(folder.file("coded.mxf"));
    EXPECT_EQ(probe(folder.file("coded.mxf"), "stream=codec_name,pix_fmt,height", "-select_streams v"),
              Ffmpeg::vc3 + " 500 gbrp10le");
}

// A picture coding that the target cannot wrap is refused before the target is opened: a file already at its path is
// left as it was, and a folder of atoms stays empty.
TEST(Transcoding, RefusesAPictureCodingThatTheTargetCannotWrapBeforeTouchingIt)
{
    const std::string source = op1aClip({.coding = VC3, .frames = 2, .soundTracks = 0});
    {
        const TempDirectory folder;
        const std::string kept = folder.file("out.mxf");
        writeFile(kept, "an earlier master");
        HostJob job(source, kept);
        job.target().videoTemplate(L"ACES");
        EXPECT_THROW_MESSAGE(job.run(), Vantrel::Exceptions::NotImplemented,
                             L"No analyzer implemented for this picture essence family: ACES Monoscopic Uncompressed.");
        ASSERT_TRUE(std::filesystem::exists(kept));
        EXPECT_EQ(readFile(kept), "an earlier master");
    }
    {
        const TempDirectory folder;
        const std::string clip = folder.file("Clip01");
        HostJob job(source, clip);
        job.target().assetKind(Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        job.target().metaFilePath(wide(clip).c_str());
        job.target().videoTemplate(L"ProRes 422-HQ");
        EXPECT_THROW_MESSAGE(job.run(), Vantrel::Exceptions::InvalidFormat,
                             L"Cannot create descriptor for media with essence encoding: ProRes 422 HQ.");
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

/// MPEG-2 of main profile at main level (ffmpeg's default), which has no encoding of the library's, and of the 4:2:2
/// profile at main level that is not D-10 are described, but have no decoder, and OP1a files do not take them: a job
/// that must decode or wrap them says so, naming the coding, and nothing is written.
TEST(Transcoding, SaysThatPicturesOfACodingThatNoDecoderReadsAreNotRead)
{
    const std::wstring mainLevel =
        L"MPEG-2 of main profile at main level (the label 06.0e.2b.34.04.01.01.03.04.01.02.02.01.01.11.00)";
    const struct {
        Clip clip;
        std::wstring transcoded;
        std::wstring rewrapped;
        std::wstring headFrame;
    } cases[] = {
        {{.coding = MPEG2HD422, .frames = 2, .soundTracks = 0, .size = "720x576"},
         L" No decoder reads the source's pictures, whose coding is not read.",
         L"No analyzer implemented for provided MPEG2 bitstream (MPEG-2 4:2:2 Profile Main Level Long-GOP): OP1a files "
         L"take MPEG-2 as D-10, XDCAM and long GOP of high level only.",
         L"The clip's head frame cannot be made, as no decoder reads its pictures, whose coding is not read: 'MPEG-2 "
         L"4:2:2 Profile Main Level Long-GOP, 25/1, 720x"},
        {{.coding = MPEG2OpenGOP, .frames = 2, .soundTracks = 0},
         L" No decoder reads the source's pictures, whose coding is not read. They are " + mainLevel + L".",
         L"No analyzer implemented for this picture essence family: Unknown. The input's pictures are " + mainLevel +
             L", a coding that the library does not read: OP1a files take MPEG-2 as D-10, XDCAM and long GOP of high "
             L"level only.",
         L"'. They are " + mainLevel + L"."},
    };
    for (const auto& [clip, transcoded, rewrapped, headFrame] : cases) {
        const std::string source = op1aClip(clip);
        const TempDirectory folder;
        HostJob transcode(source, folder.file("coded.mxf"));
        transcode.target().videoTemplate(L"IMX 50");
        EXPECT_THROW_MESSAGE(transcode.run(), Vantrel::Exceptions::InvalidFormat, transcoded);

        HostJob rewrap(source, folder.file("rewrapped.mxf"));
        EXPECT_THROW_MESSAGE(rewrap.run(), Vantrel::Exceptions::NotImplemented, rewrapped);

        const std::string clipFolder = folder.file("Clip01");
        HostJob atoms(source, clipFolder);
        atoms.target().assetKind(Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        atoms.target().metaFilePath(wide(clipFolder).c_str());
        EXPECT_THROW_MESSAGE(atoms.run(), Vantrel::Exceptions::InvalidFormat, headFrame);
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

/// The 16-bit samples of 32-bit ones, as `soundChannels` gives them.
std::vector<double> samplesOf(const std::string& channel)
{
    std::vector<double> samples;
    for (std::size_t at = 0; at + 4 <= channel.size(); at += 4) {
        std::int32_t value = 0;
        std::memcpy(&value, channel.data() + at, 4);
        samples.push_back(value / 65536.0);
    }
    return samples;
}

/// How alike two signals are sample by sample, over the first half of `source`, from 1 down.
double similarity(const std::vector<double>& decoded, const std::vector<double>& source)
{
    double product = 0, decodedEnergy = 0, sourceEnergy = 0;
    for (std::size_t i = 0; i < source.size() / 2; ++i) {
        product += decoded[i] * source[i];
        decodedEnergy += decoded[i] * decoded[i];
        sourceEnergy += source[i] * source[i];
    }
    return product / std::sqrt(decodedEnergy * sourceEnergy + 1e-9);
}

// The labels and the check of what is written read one table of rates; VC-3 has its interlaced compression IDs at the
// two television rates alone.
TEST(Transcoding, CodesQvxHDAtEveryRateThatItsLabelsName)
{
    const struct {
        const char* raster;
        const char* size;
        std::vector<std::pair<const char*, const char*>> rates; ///< As labels and as ffprobe name them.
    } rasters[] = {
        {"1080i", "1920x1080", {{"25", "25/1"}, {"29.97", "30000/1001"}}},
        {"1080p",
         "1920x1080",
         {{"23.98", "24000/1001"},
          {"24", "24/1"},
          {"25", "25/1"},
          {"29.97", "30000/1001"},
          {"30", "30/1"},
          {"47.95", "48000/1001"},
          {"48", "48/1"},
          {"50", "50/1"},
          {"59.94", "60000/1001"},
          {"60", "60/1"}}},
        {"720p", "1280x720", {{"23.98", "24000/1001"}, {"29.97", "30000/1001"}, {"48", "48/1"}, {"60", "60/1"}}},
    };
    for (const auto& [raster, size, rates] : rasters) {
        const bool interlaced = std::string(raster) == "1080i";
        for (const auto& [rate, fraction] : rates) {
            const std::string label = std::string("QvxHD HQ - ") + raster + "/" + rate;
            SCOPED_TRACE(label);
            const std::string source =
                op1aClip({.coding = ProRes,
                          .frames = 2,
                          .rate = fraction,
                          .soundTracks = 0,
                          .options = std::string("-s ") + size + (interlaced ? " -flags +ildct+ilme -top 1" : "")});
            const TempDirectory folder;
            HostJob job(source, folder.file("out.mxf"));
            job.target().videoTemplate(wide(label).c_str());
            job.complete();

            const std::string written = job.writtenFiles().at(0);
            expectPlayableMxf(written);
            EXPECT_EQ(probe(written, "stream=codec_name,field_order,r_frame_rate", "-select_streams v"),
                      std::string("dnxhd ") + (interlaced ? "tt " : "progressive ") + fraction);
            EXPECT_EQ(mediaInfo(written, "Video;%Format%|%FrameRate_Num%/%FrameRate_Den%|%ScanType%"),
                      std::string("VC-3|") + fraction + (interlaced ? "|Interlaced" : "|Progressive"));
        }
    }

    const TempDirectory folder;
    for (const char* rate : {"30", "47.95", "48", "60"}) {
        const std::string label = std::string("QvxHD HQ - 1080i/") + rate;
        HostJob job(op1aClip({.coding = MPEG2HD422, .frames = 2, .soundTracks = 0}), folder.file("out.mxf"));
        job.target().videoTemplate(wide(label).c_str());
        EXPECT_THROW_MESSAGE(
            job.run(), Vantrel::Exceptions::InvalidFormat,
            wide("Transcode to QvxHD HQ from 1080i/" + std::string(rate) + " raster is not supported."));
    }
}

TEST(SoundTranscoding, CodesAACAndBackWithTheChannelsInOrderAndTheLengthOfThePictures)
{
    constexpr int frames = 25;
    const std::string source = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = frames, .channels = 2});
    const TempDirectory folder;
    HostJob encoding(source, folder.file("aac.mxf"));
    encoding.target().audioTemplate(L"MPEG-4 AAC LC - 48000/16@256kbps");
    encoding.complete();
    const std::string aac = encoding.writtenFiles().at(0);
    writeFile(folder.file("first.aac"), streamBytes(aac, 1));
    EXPECT_EQ(readFile(folder.file("first.aac")).substr(0, 2), "\xFF\xF1");
    EXPECT_EQ(probe(folder.file("first.aac"), "stream=codec_name,profile"), "aac LC");

    // A rewrap keeps the mark of the encoder's priming, by which the decoded sound is not delayed.
    HostJob rewrap(aac, folder.file("rewrapped.mxf"));
    rewrap.complete();
    const std::vector<std::string> original = soundChannels(source);
    for (const std::string& coded : {aac, rewrap.writtenFiles().at(0)}) {
        HostJob decoding(coded, folder.file("pcm.mxf"));
        decoding.target().audioTemplate(L"PCM");
        decoding.complete();
        const std::vector<std::string> decoded = soundChannels(decoding.writtenFiles().at(0));
        ASSERT_EQ(decoded.size(), original.size());
        for (std::size_t channel = 0; channel < decoded.size(); ++channel) {
            EXPECT_EQ(decoded[channel].size(), std::size_t{frames} * 1920 * 4);
            const std::vector<double> samples = samplesOf(decoded[channel]);
            EXPECT_GT(similarity(samples, samplesOf(original[channel])), 0.99) << coded << channel;
            EXPECT_LT(similarity(samples, samplesOf(original[1 - channel])), 0.5) << coded << channel;
        }
    }
}

TEST(SoundTranscoding, KeepsAACInSyncWhenItIsCutWithinACodedFrame)
{
    constexpr int frames = 25;
    constexpr int start = 7;
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = frames, .channels = 2});
    const TempDirectory folder;
    HostJob encoding(source, folder.file("aac.mxf"));
    encoding.target().audioTemplate(L"MPEG-4 AAC LC - 48000/16@256kbps");
    encoding.complete();

    HostJob decoding(encoding.writtenFiles().at(0), folder.file("pcm.mxf"));
    decoding.target().audioTemplate(L"PCM");
    decoding.cut({start, 25}, {frames - start, 25});
    decoding.complete();
    const std::vector<std::string> decoded = soundChannels(decoding.writtenFiles().at(0));
    const std::vector<std::string> original = soundChannels(source);
    ASSERT_EQ(decoded.size(), original.size());
    // The first frame decoded lacks the half that overlaps the frame before it.
    constexpr std::size_t settled = 2048 * 4;
    for (std::size_t channel = 0; channel < decoded.size(); ++channel) {
        EXPECT_EQ(decoded[channel].size(), std::size_t{frames - start} * 1920 * 4);
        const std::vector<double> samples = samplesOf(decoded[channel].substr(settled));
        EXPECT_GT(similarity(samples, samplesOf(original[channel].substr(start * 1920 * 4 + settled))), 0.99);
    }
}

TEST(Transcoding, DamagedPicturesFailTheJobWithTheDecodersReason)
{
    const std::string source = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 6});
    const TempDirectory folder;
    std::string damaged = readFile(source);
    // Inside the pictures, well away from the header and the footer.
    std::fill_n(damaged.begin() + damaged.size() / 2, 4000, '\x5A');
    writeFile(folder.file("damaged.mxf"), damaged);

    // And a picture whose start code is gone, which the decoder refuses before it decodes: the message names it.
    std::string startless = readFile(source);
    const std::size_t fourth = startless.find(streamPackets(source, 0)[3]);
    const std::size_t start = startless.find(std::string("\0\0\1\0", 4), fourth);
    ASSERT_LT(start, fourth + 64);
    startless[start + 2] = '\x5A';
    writeFile(folder.file("startless.mxf"), startless);

    const struct {
        std::string input;
        std::string reason;
    } cases[] = {
        {"damaged.mxf", "The picture decoder failed. Edit unit "},
        {"startless.mxf",
         "The picture decoder failed. Edit unit 3 of the codec's input: An edit unit holds no picture."},
    };
    for (const auto& c : cases) {
        HostJob job(folder.file(c.input), folder.file("out.mxf"));
        job.target().videoTemplate(L"ProRes 422-HQ - 1080i/25");
        try {
            job.run();
            ADD_FAILURE() << "The job completed: " << c.input;
        } catch (const Vantrel::Exceptions::CodecError& failure) {
            EXPECT_THAT(narrow(failure.message()), testing::HasSubstr(c.reason));
            EXPECT_THAT(narrow(failure.message()), testing::Not(testing::HasSubstr("KX")));
        }
    }
}

/// Sees the library's log for as long as it lives.
class LogRecording {
public:
    LogRecording() { log4cplus::Logger::getRoot().addAppender(m_recorder.shared); }
    ~LogRecording() { log4cplus::Logger::getRoot().removeAppender(m_recorder.shared); }

    std::vector<std::string> messages() const { return m_recorder->messages(); }

private:
    Recorder m_recorder;
};

// More pictures than the AVC-Intra normaliser queues before its output is connected, but fewer than the threads of
// the encoder may hold, all came out of the encoder in the last iteration.
TEST(Cutting, CodesAVCIntraOfEveryLength)
{
    const std::string source = op1aClip({.coding = DV25, .frames = 30, .soundTracks = 1});
    for (const int length : {16, 20, 26}) {
        SCOPED_TRACE(length);
        const TempDirectory folder;
        HostJob job(source, folder.file("out.mxf"));
        job.target().videoTemplate(L"AVC-Intra 100 - 1080i/25");
        job.target().audioTemplate(L"PCM");
        job.cut({0, 1}, {length, 25});
        job.complete();

        const std::string written = job.writtenFiles().at(0);
        EXPECT_EQ(probe(written, "stream=codec_name,profile,nb_read_frames", "-count_frames -select_streams v"),
                  "h264 High 4:2:2 Intra " + std::to_string(length));
        const std::vector<double> psnrs = picturePsnrs(written, source);
        EXPECT_EQ(psnrs.size(), std::size_t(length));
        EXPECT_THAT(psnrs, Each(Ge(30)));
    }
}

TEST(Cutting, ClosesTheGOPOfALongGOPSourceBeforeItIsDecoded)
{
    const ScopedFeature cutter(Vantrel::Utilities::Features::KX_CUTTER);
    const std::string source = op1aClip({.coding = AVCLongGOP, .frames = 24, .soundTracks = 0});
    const TempDirectory folder;
    HostJob job(source, folder.file("out.mxf"));
    job.target().videoTemplate(L"ProRes 422-HQ");
    constexpr int start = 7;
    constexpr int length = 10;
    job.cut({start, 25}, {length, 25});
    const LogRecording log;
    job.complete();

    EXPECT_THAT(log.messages(), Contains("ZuvoKXGOPCloser is initialized."));
    const std::vector<double> psnrs = picturePsnrs(job.writtenFiles().at(0), source, start);
    EXPECT_EQ(psnrs.size(), std::size_t{length});
    EXPECT_THAT(psnrs, Each(Ge(40)));
}

} // namespace

namespace {

TEST(Cutting, KeepsTheLastBPictureOfALongGOPSourceCutShort)
{
    // ffmpeg indexes these B pictures without temporal offsets, and reads the file back in coded order; the test
    // pattern itself is the reference.
    const std::string pattern = "testsrc2=s=320x240:r=25,trim=end_frame=24";
    const std::string source = op1aClip({.coding = AVCLongGOP,
                                         .frames = 24,
                                         .soundTracks = 0,
                                         .options = "-bf 2 -b_strategy 0 -x264-params b-pyramid=0"});
    const std::string reference =
        cachedFixture("pattern.nut", "ffmpeg -v error -y -f lavfi -i " + pattern + " -c:v ffv1 \"$OUT\"");
    const TempDirectory folder;
    // Each range ends on a B picture stored after the anchor that follows it, or just before one.
    for (const auto& [start, length] : {std::pair{0, 11}, std::pair{3, 8}, std::pair{12, 11}, std::pair{0, 10}}) {
        HostJob job(source, folder.file("out.mxf"));
        job.target().videoTemplate(L"ProRes 422-HQ");
        job.cut({start, 25}, {length, 25});
        job.complete();
        const std::vector<double> psnrs = picturePsnrs(job.writtenFiles().at(0), reference, start);
        EXPECT_EQ(psnrs.size(), std::size_t(length)) << start << "+" << length;
        EXPECT_THAT(psnrs, Each(Ge(38))) << start << "+" << length;
    }
}

} // namespace
