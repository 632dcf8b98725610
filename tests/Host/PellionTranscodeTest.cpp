/*
 * Transcodes pictures and sound through the QP codecs and checks the files with ffprobe and
 * ffmpeg. The picture fixture switches three KX features off, and each log recording then proves
 * which factory made the codec, since a good picture alone would not tell. Quality is judged by
 * the worst picture against the source, and sound by the tones, onsets and lengths of its
 * channels. A test without the fixture checks the choice that is made with the features left as
 * they are.
 */
#include "tests/Support/Command.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/RecordingAppender.h"
#include "tests/Support/SoundChecks.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Features.h>
#include <Vantrel/Logger.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <sstream>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using testing::Contains;
using testing::Not;

/// Records the library's log while it lives.
class LogRecording {
public:
    // The recorder is a member, so it exists before this body plugs it in and is still there when
    // the destructor's body removes it.
    LogRecording() { Utilities::Logger::getInstance().plugAppender(m_recorder.shared); }
    ~LogRecording() { Utilities::Logger::getInstance().removeAppender(m_recorder.shared); }

    std::vector<std::string> messages() const { return m_recorder->messages(); }

private:
    Recorder m_recorder;
};

/// The lowest PSNR of the pictures of one file against those of another from `firstReference` on.
double lowestPSNR(const std::string& path, const std::string& reference, int firstReference = 0)
{
    // The reference is trimmed and its timestamps restarted at zero, because psnr pairs pictures
    // by time: with `firstReference` 5, picture 0 of the file meets picture 5 of the reference.
    // The comparison ends with the shorter input, and its statistics go to standard output, a line
    // for each pair.
    std::istringstream lines(outputOf("ffmpeg -v error -i " + shellQuoted(path) + " -i " + shellQuoted(reference) +
                                      " -lavfi '[1:v]trim=start_frame=" + std::to_string(firstReference) +
                                      ",setpts=PTS-STARTPTS[later];[0:v][later]psnr=shortest=1:stats_file=-' "
                                      "-f null -"));
    // Above any value expected of a lossy picture. Identical pictures give "inf", which leaves it
    // as it is, and so does output without a single pair, so callers check the number of frames as
    // well.
    double lowest = 1000;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("psnr_avg:");
        // Skips the 9 characters of "psnr_avg:"; stod stops at the space after the number.
        if (at != std::string::npos)
            lowest = std::min(lowest, std::stod(line.substr(at + 9)));
    }
    return lowest;
}

/// The codecs that Kestrix takes by default are left to Pellion.
class PellionTranscode : public LibraryTest {
protected:
    // GoogleTest builds a new fixture for each test, so these are set before the test's body
    // creates its job.
    ScopedFeature dv{Utilities::Features::KX_DV, false};
    ScopedFeature mpeg2{Utilities::Features::KX_MPEG2, false};
    ScopedFeature avcIntra{Utilities::Features::KX_AVC_RP2027, false};
    TempDirectory folder;
};

TEST_F(PellionTranscode, EncodesAndDecodesEveryPictureOfTheIntraAndLongGOPFamilies)
{
    const struct {
        ClipCoding coding;
        const wchar_t* label;
        // Ends in a space because the expected line is put together from it: with field order tt
        // it reads "mpeg2video tt 26".
        const char* codec;
    } cases[] = {
        {ClipCoding::DV50, L"DV-based 50 - 576i/25", "dvvideo "},
        {ClipCoding::D10, L"IMX 50 - 576i/25", "mpeg2video "},
        {ClipCoding::MPEG2HD422, L"XDCAM-HD 50 - 1080i/25", "mpeg2video "},
        // The writer has no AVC yet, so AVC-Intra is only decoded here; a filter of Kestrix takes it to 8 bits.
        {ClipCoding::AVCIntra100, L"XDCAM-HD 50 - 1080p/25", "mpeg2video "},
    };
    for (const auto& [coding, label, codec] : cases) {
        SCOPED_TRACE(narrow(label));
        Clip clip;
        clip.coding = coding;
        clip.frames = 26;
        const std::string source = op1aClip(clip);
        const std::string output = folder.file("out.mxf");
        // New for each case, so a message from an earlier case cannot satisfy the checks, and
        // declared before the job, so it hears the job from its construction on.
        const LogRecording log;
        HostJob job(source, output);
        job.target().videoTemplate(label);
        job.target().audioTemplate(L"PCM");
        job.complete();
        EXPECT_THAT(log.messages(), Contains("ZuvoQPDecoderFactory created ZuvoQPDecoder."));
        EXPECT_THAT(log.messages(), Contains("ZuvoQPEncoderFactory created ZuvoQPEncoder."));
        const std::string pictures = "stream=codec_name,field_order,nb_read_frames";
        EXPECT_EQ(probe(output, pictures, "-count_frames -select_streams v"),
                  codec + probe(source, "stream=field_order", "-select_streams v") + " 26");
        // The threshold holds for the worst picture, so a single damaged one fails the case where
        // a mean could hide it.
        EXPECT_GT(lowestPSNR(output, source), 35);
    }
}

TEST_F(PellionTranscode, CutsALongGOPSourceInsideAGOPToTheFrame)
{
    Clip clip;
    clip.coding = ClipCoding::MPEG2HD422;
    clip.frames = 26;
    const std::string source = op1aClip(clip);
    const std::string output = folder.file("cut.mxf");
    HostJob job(source, output);
    job.target().videoTemplate(L"XDCAM-HD 50 - 1080i/25");
    job.target().audioTemplate(L"PCM");
    // Start and length in seconds: frames 5 to 14 of the source.
    job.cut({5, 25}, {10, 25});
    job.complete();
    EXPECT_EQ(probe(output, "stream=nb_read_frames", "-count_frames -select_streams v"), "10");
    // The two limits belong together. The cut matches the source from frame 5 and must clearly
    // miss it from frame 4, which shows that neighbouring pictures differ enough for a cut one
    // frame off to be noticed.
    EXPECT_GT(lowestPSNR(output, source, 5), 35);
    EXPECT_LT(lowestPSNR(output, source, 4), 30);
    // 10 frames at 25 per second last 0.4 s, which is 19200 samples at 48 kHz.
    EXPECT_EQ(probe(output, "stream=duration_ts", "-select_streams a:0"), "19200");
}

// Deliberately not on the fixture, whose members would switch the features off.
TEST(PellionTranscodeByDefault, LeavesPicturesToKestrix)
{
    for (const auto& [coding, label] :
         {std::pair{ClipCoding::DV50, L"DV-based 50 - 576i/25"}, std::pair{ClipCoding::D10, L"IMX 50 - 576i/25"}}) {
        Clip clip;
        clip.coding = coding;
        clip.frames = 3;
        const TempDirectory folder;
        const LogRecording log;
        HostJob job(op1aClip(clip), folder.file("out.mxf"));
        job.target().videoTemplate(label);
        job.complete();
        EXPECT_THAT(log.messages(), Contains("ZuvoKXDecoderFactory created ZuvoKXDecoder.")) << narrow(label);
        EXPECT_THAT(log.messages(), Not(Contains("ZuvoQPEncoderFactory created ZuvoQPEncoder."))) << narrow(label);
    }
}

using PellionSound = LibraryTest;

TEST_F(PellionSound, EncodesEachChannelToLayerIIAndDecodesItBackInSync)
{
    for (const int samplingRate : {48'000, 44'100}) {
        for (const int channels : {1, 2}) {
            SCOPED_TRACE(std::to_string(samplingRate) + " Hz, " + std::to_string(channels) + " channels");
            const TempDirectory folder;
            const std::string source = soundOnlyClip(samplingRate, channels);
            const std::string encoded = folder.file("layer2.mxf");
            const std::string decoded = folder.file("pcm.mxf");
            std::vector<int> expectedTones;
            // Each channel carries a tone of its own, 307 and then 408, so swapped or mixed
            // channels show up.
            for (int channel = 0; channel < channels; ++channel)
                expectedTones.push_back(307 + 101 * channel);
            {
                // The block ends the job and its recording before the encoded file is read, and
                // the decoding below starts with an empty log.
                const LogRecording log;
                HostJob job(source, encoded);
                job.target().audioTemplate(L"MPEG-1 Layer II");
                job.complete();
                EXPECT_THAT(log.messages(), Contains("ZuvoQPAudioEncoderFactory created ZuvoQPAudioEncoder."));
            }
            // Asks for the last sound stream, a:1 for two channels. That it exists and has one
            // channel shows that each channel became a track of its own.
            EXPECT_EQ(probe(encoded, "stream=codec_name,sample_rate,channels",
                            "-select_streams a:" + std::to_string(channels - 1)),
                      "mp2 " + std::to_string(samplingRate) + " 1");
            const SoundSummary original = soundSummary(source, samplingRate, channels);
            // Stops here if the source itself is not as expected, since everything after is
            // measured against it.
            ASSERT_EQ(original.tones, expectedTones);
            EXPECT_EQ(soundSummary(encoded, samplingRate, channels).tones, expectedTones);

            {
                const LogRecording log;
                HostJob job(encoded, decoded);
                job.target().audioTemplate(L"PCM");
                job.complete();
                EXPECT_THAT(log.messages(), Contains("ZuvoQPAudioDecoderFactory created ZuvoQPAudioDecoder."));
            }
            const SoundSummary result = soundSummary(decoded, samplingRate, channels);
            EXPECT_EQ(result.tones, expectedTones);
            for (int channel = 0; channel < channels; ++channel) {
                // Layer II delays by its filter banks, 481 samples, and ends on a whole frame and edit unit.
                const std::size_t delay = result.onsets[channel] - original.onsets[channel];
                // The difference is unsigned: an onset earlier than the original's wraps to a huge
                // number and fails the upper bound.
                EXPECT_TRUE(delay >= 470 && delay <= 495) << delay;
                const std::size_t added = result.lengths[channel] - original.lengths[channel];
                // The first condition rules out a shorter result, for which `added` would wrap.
                // The allowance is one frame of 1152 samples and a tenth of a second: fewer than
                // 5952 samples at 48000 Hz, 5562 at 44100 Hz.
                EXPECT_TRUE(result.lengths[channel] >= original.lengths[channel] && added < 1152u + samplingRate / 10)
                    << result.lengths[channel];
            }
        }
    }
}

} // namespace
