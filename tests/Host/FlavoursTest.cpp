/*
 * Generated clips go through a HostJob, and the file it writes is read back with ffprobe,
 * MediaInfo or a further HostJob and held against the source or a fixed expectation. A
 * LogRecording has to stand between the making of the job and its run, since the tests learn which
 * writer was chosen from a line logged during the run. The FlavourRewrap test takes its rows from
 * a table and sets no template, so coding, pictures and sound must come through as they were. The
 * FlavourTranscode tests set a video template on the target before the run; where a refusal is
 * expected they call run() directly and examine the exception.
 */
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/RecordingAppender.h"
#include "tests/Support/TempDirectory.h"

#include <gmock/gmock.h>
#include <log4cplus/logger.h>

#include <algorithm>
#include <functional>

// Each coding that has a writer of its own, rewrapped and transcoded through the public interface: the writer chosen,
// the checkers' verdict, the pictures and sound against the source, and the descriptor as others read it.

namespace {

using namespace TestSupport;
using testing::Contains;
using testing::Each;
using testing::HasSubstr;

/// Sees the library's log for as long as it lives.
class LogRecording {
public:
    LogRecording() { log4cplus::Logger::getRoot().addAppender(m_appender); }
    // The root logger holds a reference of its own to the appender, so without this removal the
    // recorder would stay attached and go on collecting through later tests.
    ~LogRecording() { log4cplus::Logger::getRoot().removeAppender(m_appender); }

    // Compares whole messages, not parts of them: a caller has to give the full text, and a
    // message that merely contains it counts for nothing.
    std::size_t count(const std::string& text) const { return std::ranges::count(m_recorder->messages(), text); }

    // Relies on the recording covering a single job: the first matching line is returned, so the
    // topology of a second job in the same recording would go unseen.
    std::string topology() const
    {
        for (const std::string& message : m_recorder->messages()) {
            if (message.starts_with("Topology: "))
                return message;
        }
        return "";
    }

private:
    // Declared ahead of m_appender because members are initialised in this order and m_appender is
    // built from this pointer. The shared pointer owns the recorder; this raw one only gives
    // access to messages() and must not be deleted.
    RecordingAppender* m_recorder = new RecordingAppender;
    log4cplus::SharedAppenderPtr m_appender{m_recorder};
};

/// What the library says of a file's picture track and container, as far as a rewrap keeps them.
std::vector<std::string> describedEssence(const std::string& path, const std::string& leftOut)
{
    HostJob job(path);
    const std::string xml = job.describe();
    std::vector<std::string> values;
    for (const char* name : {"Duration", "FrameCounter", "PictureEssenceEncoding", "FrameLayout", "ImageWidth",
                             "ImageHeight", "ColorSubsampling", "BitDepth", "QuantizationBits"}) {
        // leftOut is a std::string, so this compares text and not addresses. Given
        // ColorSubsampling, as for the JPEG 2000 row, eight of the nine values remain, and the
        // caller leaves the same one out on both sides.
        if (name != leftOut)
            values.push_back(name + (": " + elementText(xml, name)));
    }
    return values;
}

// One entry for each packet of the chosen stream, in the order ffprobe prints them and still as
// text, which is why callers compare with strings and not numbers. The stream is an ffprobe
// specifier, such as v for the pictures.
std::vector<std::string> packetSizes(const std::string& path, const std::string& stream)
{
    std::vector<std::string> sizes;
    std::istringstream lines(outputOf("ffprobe -v error -select_streams " + stream +
                                      " -show_entries packet=size -of csv=p=0 " + shellQuoted(path)));
    for (std::string line; std::getline(lines, line);)
        sizes.push_back(line);
    return sizes;
}

struct FlavourCase {
    const char* name;
    // A function and not a path, so that the clip is made when the test runs and not while the
    // table is being registered.
    std::function<std::string()> source;
    const char* writer; ///< Its class, as the topology names it.
    const char* mediaInfoQuery;
    const char* mediaInfo;        ///< Of the descriptors, as MediaInfo reads them.
    const char* pictureSize = ""; ///< Of every picture, if the coding fixes it.
    /// GStreamer's demultiplexer knows only the frame wrapping of the first edition of ST 422.
    bool playableByGStreamer = true;
    /// A property that the source's descriptor states wrongly; the new one follows the bitstream.
    const char* wrongInSource = "";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FlavourCase. PrintToStringParamName builds the test names from what it prints; the default
// printing of a struct as bytes would not give a valid name.
void PrintTo(const FlavourCase& flavourCase, std::ostream* stream)
{
    *stream << flavourCase.name;
}

class FlavourRewrap : public testing::TestWithParam<FlavourCase> {};

TEST_P(FlavourRewrap, KeepsPicturesSoundAndDescriptionUnderItsCodingsWriter)
{
    const TempDirectory folder;
    const std::string source = GetParam().source();
    const std::string written = folder.file("rewrapped.mxf");
    HostJob job(source, written);
    // Has to exist before complete(), because the topology is logged during the run and a recorder
    // attached later would miss it.
    const LogRecording log;
    job.complete();

    // The closing "E)" follows the class name in the topology line and makes the match exact:
    // MXFTargetProcessorAVC is also the start of MXFTargetProcessorAVCLongGOP, and without the
    // ending the AVC-Intra row would accept the long-GOP writer.
    EXPECT_THAT(log.topology(), HasSubstr(std::string(GetParam().writer) + "E)"));
    if (GetParam().playableByGStreamer)
        expectPlayableMxf(written);
    else
        expectDecodableMxf(written);
    EXPECT_EQ(pictureChecksums(written), pictureChecksums(source));
    EXPECT_EQ(soundChannels(written), soundChannels(source));
    // The property that the source states wrongly is left out of both lists, not just the
    // source's, or their lengths would differ and the comparison would fail.
    EXPECT_EQ(describedEssence(written, GetParam().wrongInSource), describedEssence(source, GetParam().wrongInSource));
    EXPECT_EQ(mediaInfo(written, GetParam().mediaInfoQuery), GetParam().mediaInfo);
    // Tests the first character of the text, so rows that keep the default, such as AVCLongGOP and
    // XDCAMHD422, skip the check: their coding fixes no size.
    if (*GetParam().pictureSize) {
        EXPECT_THAT(packetSizes(written, "v"), Each(std::string(GetParam().pictureSize)));
    }
}

using enum ClipCoding;

// The codec labels are those of the coding's picture-coding label; the long-GOP ones are the long-GOP labels of the
// profile whatever the stream's own label said.
INSTANTIATE_TEST_SUITE_P(
    Flavours, FlavourRewrap,
    testing::Values(
        FlavourCase{"AVCIntra100WithEightMonoTracks",
                    [] { return op1aClip({.coding = AVCIntra100, .frames = 6, .soundTracks = 8, .bits = 24}); },
                    "MXFTargetProcessorAVC", "Video;%Format_Profile%|%Format_Commercial_IfAny%|%CodecID%",
                    "High 4:2:2 Intra@L4.1|AVC-Intra 100|0D01030102106001-0401020201323104", "568832"},
        FlavourCase{"AVCLongGOP", [] { return op1aClip({.coding = AVCLongGOP, .frames = 30, .soundTracks = 2}); },
                    "MXFTargetProcessorAVCLongGOP", "Video;%Format%|%Format_Profile%|%Format_Settings_Wrapping%",
                    "AVC|High@L1.3|Frame"},
        FlavourCase{"XDCAMHD422", [] { return op1aClip({.coding = MPEG2HD422, .frames = 24, .soundTracks = 4}); },
                    "MXFTargetProcessorXDCAM", "Video;%Format%|%Format_Version%|%CodecID%",
                    "MPEG Video|Version 2|0D01030102046001-0401020201040300"},
        FlavourCase{"D10WithFourMonoTracks", [] { return op1aClip({.coding = D10, .frames = 5, .channels = 4}); },
                    "MXFTargetProcessorIMX", "General;%Format_Commercial_IfAny%|%Audio_Format_List%", "IMX 30|PCM",
                    "150000"},
        FlavourCase{"DV50WithEightMonoTracks", [] { return op1aClip({.coding = DV50, .frames = 5, .soundTracks = 8}); },
                    "MXFTargetProcessorDV", "Video;%Format%|%ChromaSubsampling%|%Format_Settings_Wrapping%",
                    "DV|4:2:2|Frame", "288000"},
        FlavourCase{"JPEG2000", [] { return gstreamerClip(GStreamerClip::JPEG2000WithPCM, 4); },
                    "MXFTargetProcessorJ2K", "Video;%Format%|%ChromaSubsampling%|%CodecID%",
                    "JPEG 2000|4:2:0|0D010301020C0600-0401020203010100", "", false, "ColorSubsampling"}),
    testing::PrintToStringParamName());

// Recodes one MPEG-2 clip under three labels. Two of them lead to the same long-GOP writer, so it
// is the MediaInfo profile that tells these apart.
TEST(FlavourTranscode, CodesAVCForItsWritersWithTheDescriptorsOfTheLabel)
{
    const std::string source = op1aClip({.coding = MPEG2HD422, .frames = 4, .soundTracks = 2});
    const struct {
        const char* label;
        const char* writer;
        const char* mediaInfo;
        std::size_t pictureSize; ///< Of every picture, if the class fixes it.
    } cases[] = {
        {"AVC-Intra 100 - 1080i/25", "MXFTargetProcessorAVC", "AVC-Intra 100|High 4:2:2 Intra@L4.1|MBAFF", 568'832},
        {"AVC-LongG G12 - 1080i/25", "MXFTargetProcessorAVCLongGOP", "|High@L4|MBAFF", 0},
        {"H.264 800kbps - 1080i/25", "MXFTargetProcessorAVCLongGOP", "|Constrained Baseline@L2.1|Progressive", 0},
    };
    for (const auto& transcode : cases) {
        SCOPED_TRACE(transcode.label);
        const TempDirectory folder;
        HostJob job(source, folder.file("coded.mxf"));
        job.target().videoTemplate(wide(transcode.label).c_str());
        job.target().audioTemplate(L"PCM");
        const LogRecording log;
        job.complete();

        const std::string written = job.writtenFiles().at(0);
        EXPECT_THAT(log.topology(), HasSubstr(std::string(transcode.writer) + "E)"));
        expectPlayableMxf(written);
        EXPECT_EQ(mediaInfo(written, "Video;%Format_Commercial_IfAny%|%Format_Profile%|%ScanType%"),
                  transcode.mediaInfo);
        // A size of 0 marks a label that fixes none, as in both cases of the long-GOP writer.
        if (transcode.pictureSize != 0) {
            EXPECT_THAT(packetSizes(written, "v"), Each(std::to_string(transcode.pictureSize)));
        }
        EXPECT_EQ(soundChannels(written), soundChannels(source));
    }
}

TEST(FlavourTranscode, GivesARDZDFHDFAVCIntraItsBitRatesAndRefusesTooFewChannels)
{
    const std::string presets =
        presetsDocument("<ContainerConstraints><ContainerConstraintTemplate><TemplateName>ARD/ZDF HDF</TemplateName>"
                        "</ContainerConstraintTemplate></ContainerConstraints>");
    const TempDirectory folder;
    for (const int tracks : {8, 4}) {
        SCOPED_TRACE(tracks);
        const std::string source = op1aClip({.coding = MPEG2HD422, .frames = 3, .soundTracks = tracks, .bits = 24});
        HostJob job(source, folder.file("hdf.mxf"));
        job.target().videoTemplate(L"AVC-Intra 100 - 1080i/25");
        job.target().audioTemplate(L"PCM");
        job.target().presetsAndOverrides(presets.c_str());
        // run() and not complete(), since the exception itself is what is examined. The pass ends
        // here because the checks below are for a job that succeeded.
        if (tracks == 4) {
            // The target's refusal, which names no input.
            EXPECT_THROW_LEADING_MESSAGE(job.run(), Vantrel::Exceptions::InvalidFormat,
                                         L"Incorrect number of audio channels provided for ARD_ZDF_HDF specification "
                                         L"compliance.");
            continue;
        }
        job.complete();
        expectPlayableMxf(folder.file("hdf.mxf"));
        // A second job opens the written file as its source, so the bit rates come from the file
        // and not from what the first job was asked for.
        HostJob reading(folder.file("hdf.mxf"));
        const std::string xml = reading.describe();
        // The AVC sub-descriptor's two bit rates, which HDF fixes for 1080-line interlaced pictures.
        EXPECT_EQ(elementText(xml, "VideoBitRate") + " " + elementText(xml, "MaxBitRate"), "110592000 110592000");
        EXPECT_EQ(mediaInfo(folder.file("hdf.mxf"), "General;%Format_Settings%"), "Closed / Complete");
    }
}

// D-10 sound passes a multiplexer of its own, not the analyser where DV meets the sample-size rule.
TEST(FlavourTranscode, RefusesSoundOfOtherThan16BitsUnderARDZDFSDFOnD10AsOnDV)
{
    const std::string presets =
        presetsDocument("<ContainerConstraints><ContainerConstraintTemplate><TemplateName>ARD/ZDF SDF</TemplateName>"
                        "</ContainerConstraintTemplate></ContainerConstraints>");
    const TempDirectory folder;
    for (const char* label : {"IMX 50 - 576i/25", "DV-based 50 - 576i/25"}) {
        SCOPED_TRACE(label);
        for (const int bits : {24, 16}) {
            const std::string written = folder.file(std::to_string(bits) + ".mxf");
            HostJob job(op1aClip({.coding = DV25, .frames = 3, .soundTracks = 8, .bits = bits}), written);
            job.target().videoTemplate(wide(label).c_str());
            job.target().audioTemplate(L"PCM");
            job.target().presetsAndOverrides(presets.c_str());
            if (bits == 24) {
                EXPECT_THROW_LEADING_MESSAGE(job.run(), Vantrel::Exceptions::InvalidFormat,
                                             L"The ARD_ZDF_SDF specification requires 16 bit audio.");
                continue;
            }
            job.complete();
            expectPlayableMxf(written);
            // The query gives the depth and a bar for each sound track, run together, so the
            // number of tracks is left open: one track reads 16| and two read 16|16|. MatchesRegex
            // has to match the whole text, so a single 24| among them fails.
            EXPECT_THAT(mediaInfo(written, "Audio;%BitDepth%|"), testing::MatchesRegex("(16\\|)+"));
        }
    }
}

// Four tracks go in and the preset keeps two. Channels 0 and 1 of the result are compared with the
// same ones of the source, so a swap or a choice of later tracks would show.
TEST(FlavourTranscode, KeepsTheFirstTracksThatThePresetAsksForInTheD10SoundElement)
{
    const std::string source = op1aClip({.coding = DV25, .frames = 4, .soundTracks = 4});
    const TempDirectory folder;
    HostJob job(source, folder.file("two.mxf"));
    job.target().videoTemplate(L"IMX 50 - 576i/25");
    job.target().audioTemplate(L"PCM");
    job.target().presetsAndOverrides(presetsDocument(channelStructure(2, 1)).c_str());
    job.complete();

    const std::vector<std::string> before = soundChannels(source);
    EXPECT_EQ(soundChannels(folder.file("two.mxf")).at(0), before.at(0));
    EXPECT_EQ(soundChannels(folder.file("two.mxf")).at(1), before.at(1));
    // One sound track for two channels: D-10 carries its channels together in a single sound
    // element, unlike the separate tracks of the source.
    EXPECT_EQ(mediaInfo(folder.file("two.mxf"), "General;%Format_Commercial_IfAny%|%AudioCount%"), "IMX 50|1");
}

// Five frames go in at each rate. At 50 the last is dropped to leave an even four, while at 25 the
// odd five stay, so the rule depends on the rate.
TEST(FlavourTranscode, KeepsSonyXAVCIntra4KAtFiftyFramesAnEvenNumberOfThem)
{
    const struct {
        const char* rate;
        std::size_t pictures;
        // The same 1260032 bytes at both rates: times 8 bits this is 504012800 bits a second at 50
        // frames and 252006400 at 25.
        const char* pictureSize; ///< Of class 300, whose bit rate follows the frame rate.
    } cases[] = {{"50", 4, "1260032"}, {"25", 5, "1260032"}};
    for (const auto& [rate, pictures, pictureSize] : cases) {
        SCOPED_TRACE(rate);
        const TempDirectory folder;
        HostJob job(op1aClip({.coding = ProRes,
                              .frames = 5,
                              .rate = rate,
                              .soundTracks = 2,
                              .bits = 24,
                              .options = "-s 1920x1080 -aspect 16:9"}),
                    folder.file("xavc.mxf"));
        job.target().videoTemplate(wide(std::string("XAVC-Intra 300-CBG - UHDTV1/") + rate).c_str());
        job.target().audioTemplate(L"PCM");
        job.target().presetsAndOverrides(
            presetsDocument("<ContainerConstraints><ContainerConstraintTemplate><TemplateName>Sony XAVC</TemplateName>"
                            "</ContainerConstraintTemplate></ContainerConstraints>")
                .c_str());
        const LogRecording log;
        job.complete();

        const std::string written = folder.file("xavc.mxf");
        EXPECT_THAT(log.topology(), HasSubstr("MXFTargetProcessorAVCE)"));
        expectPlayableMxf(written);
        const std::vector<std::string> sizes = packetSizes(written, "v");
        // Counted separately because Each also holds for an empty list.
        EXPECT_EQ(sizes.size(), pictures);
        EXPECT_THAT(sizes, Each(std::string(pictureSize)));
        EXPECT_EQ(probe(written, "stream=width,height,display_aspect_ratio", "-select_streams v"), "3840 2160 16:9");
        // Five source frames less those kept: 5 - 4 = 1 message at 50, and 5 - 5 = 0 at 25, where
        // the message has to be absent.
        EXPECT_EQ(log.count("Discarding the last edit unit in order to comply with the Sony XAVC specification."),
                  5 - pictures);
    }
}

TEST(FlavourTranscode, GivesSonyXAVCIntra4KWithoutAnAspectRatioThatOfItsRaster)
{
    // Both rasters are 2160 lines high: 3840 wide makes 16/9, and 4096 wide reduces to 256/135,
    // about 1.896.
    const struct {
        const char* raster;
        const char* aspectRatio; ///< As MediaInfo gives it.
        const char* ratio;       ///< As the library writes it.
    } cases[] = {{"UHDTV1", "16:9", "16/9"}, {"4k", "1.896", "256/135"}};
    // setsar=0 leaves the sample aspect ratio unknown, which is what 0 means to FFmpeg, so the
    // library has to supply a ratio of its own.
    const std::string source =
        op1aClip({.coding = ProRes, .frames = 2, .soundTracks = 2, .bits = 24, .options = "-s 1920x1080 -vf setsar=0"});
    for (const auto& [raster, aspectRatio, ratio] : cases) {
        SCOPED_TRACE(raster);
        const TempDirectory folder;
        HostJob job(source, folder.file("xavc.mxf"));
        job.target().videoTemplate(wide(std::string("XAVC-Intra 300-CBG - ") + raster + "/25").c_str());
        job.target().audioTemplate(L"PCM");
        job.target().presetsAndOverrides(
            presetsDocument("<ContainerConstraints><ContainerConstraintTemplate><TemplateName>Sony XAVC</TemplateName>"
                            "</ContainerConstraintTemplate></ContainerConstraints>")
                .c_str());
        const LogRecording log;
        job.complete();

        const std::string written = folder.file("xavc.mxf");
        expectPlayableMxf(written);
        EXPECT_EQ(mediaInfo(written, "Video;%DisplayAspectRatio/String%"), aspectRatio);
        EXPECT_EQ(log.count(std::string("Source media has unknown aspect ratio. Allowed value ") + ratio +
                            " for XAVC 4K Intra Profile is set."),
                  1u)
            << "once a job";
    }
}

TEST(FlavourTranscode, RefusesSonyXAVCIntra4KWithAnAspectRatioThatItsRasterDoesNotAllow)
{
    const TempDirectory folder;
    HostJob job(op1aClip({.coding = ProRes, .frames = 2, .soundTracks = 0, .options = "-s 1920x1080 -aspect 4:3"}),
                folder.file("xavc.mxf"));
    job.target().videoTemplate(L"XAVC-Intra 300-CBG - UHDTV1/25");
    job.target().presetsAndOverrides(
        presetsDocument("<ContainerConstraints><ContainerConstraintTemplate><TemplateName>Sony XAVC</TemplateName>"
                        "</ContainerConstraintTemplate></ContainerConstraints>")
            .c_str());
    EXPECT_THROW_MESSAGE(job.run(), Vantrel::Exceptions::InvalidValue,
                         L"Sony XAVC allows only 16/9 aspect ratio for XAVC 4K Intra Profile UHDTV1 resolution. "
                         L"Actual value: 4/3.");
}

} // namespace
