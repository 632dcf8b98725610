/*
 * Writes the sound of generated clips to Wave files, reads it back and compares it with the sound
 * of the clip, then has Wave files described as an input. The target tests build a WaveJob on a
 * clip and a name pattern, add a cut, presets or a track selection, and only then run it. The
 * samples of both sides are compared through soundChannels, as 32-bit values whatever the depth of
 * the file, while ffprobe, Python and sizeFieldAt judge the headers. The input tests set up a
 * HostJob themselves, since there the Wave files are the source.
 */
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using testing::Each;
using testing::Eq;

/// A job from an OP1a file to Wave files named by the pattern.
class WaveJob {
public:
    // The pattern is a printf-like name: its integer conversion receives the number of the file,
    // counted from 0.
    WaveJob(const std::string& source, const std::string& pattern) : m_job(source, pattern)
    {
        m_job.target().assetKind(AssetKind::WAVE_MEDIA_ASSET);
    }
    // Gives access to the wrapped job, which this object keeps owning, so that a test can still
    // set its target, input and cut before complete() or run().
    HostJob* operator->() { return &m_job; }

private:
    HostJob m_job;
};

std::string ffmpegWave(const std::string& tones, int rate, int samples, const std::string& codec)
{
    // The filter must be quoted, or the shell would take the "|" between channels for a pipeline.
    // aevalsrc has no end of its own here, so atrim sets the length. "$OUT" stays outside the
    // quoted part for the shell to expand.
    return cachedFixture("tone.wav", "ffmpeg -v error -y -f lavfi -i " +
                                         shellQuoted("aevalsrc=" + tones + ":s=" + std::to_string(rate) +
                                                     ",atrim=end_sample=" + std::to_string(samples)) +
                                         " -c:a " + codec + " \"$OUT\"");
}

/// What Python's reader of Wave files takes from the header: frames, channels and bytes a sample.
std::string waveHeaderAsRead(const std::string& path)
{
    // The frame count follows from the size of the data chunk, so a wrong size field shows up here
    // even when the samples are right. The script stands in single quotes and must hold none
    // itself. print ends the line, so expected values end in a newline.
    return outputOf("python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); "
                    "print(w.getnframes(), w.getnchannels(), w.getsampwidth())' " +
                    shellQuoted(path));
}

// Reads the four bytes from `offset` on as a little-endian number; at() throws if the file is too
// short for them.
std::uint32_t sizeFieldAt(const std::string& bytes, std::size_t offset)
{
    std::uint32_t size = 0;
    // Runs from the highest byte down to the lowest: the bytes 10 27 00 00 (hex) give 0, 0, 0x27
    // and at last 0x2710, which is 10000. The cast to an unsigned byte keeps one above 0x7F from
    // being extended with its sign.
    for (std::size_t index = 4; index-- > 0;)
        size = size << 8 | static_cast<std::uint8_t>(bytes.at(offset + index));
    return size;
}

TEST(WaveTarget, GetsAMonoFileForEachChannelHoldingExactlyTheCutsSamples)
{
    const TempDirectory folder;
    const std::string source =
        op1aClip({.coding = ClipCoding::ProRes, .frames = 12, .rate = "30000/1001", .channels = 2, .bits = 24});
    WaveJob job(source, folder.file("out_%d.wav"));
    // 3 frames at 30000/1001 last 4804.8 samples, so the files hold 4805.
    job->cut({0, 1}, {3003, 30000});
    job->complete();

    EXPECT_EQ(job->writtenFiles(), (std::vector{folder.file("out_0.wav"), folder.file("out_1.wav")}));
    const std::vector<std::string> channels = soundChannels(source);
    for (int index = 0; index < 2; ++index) {
        const std::string file = folder.file("out_" + std::to_string(index) + ".wav");
        // ffprobe prints fields in its own order, not in the order asked for, so the rate comes
        // before the channel count.
        EXPECT_EQ(probe(file, "stream=channels,sample_rate,bits_per_sample"), "48000 1 24");
        const std::vector<std::string> written = soundChannels(file);
        ASSERT_EQ(written.size(), 1u);
        // soundChannels gives four bytes a sample, though the file itself stores three.
        EXPECT_EQ(written[0].size(), 4u * 4805) << file;
        // The cut starts at 0, so the file must equal the beginning of its channel in the longer
        // source. This also ties file number to channel number.
        EXPECT_EQ(written[0], channels[index].substr(0, written[0].size())) << file;
        // The header tells the true sizes, and the odd data chunk has its pad byte.
        EXPECT_EQ(waveHeaderAsRead(file), "4805 1 3\n") << file;
        // 3 * 4805 is 14415 bytes of samples, an odd number; with the pad byte and the 44 bytes of
        // header the file has 14460.
        EXPECT_EQ(std::filesystem::file_size(file), 44u + 3 * 4805 + 1) << file;
    }
}

/// What was written into a pipe, which a job writes as a whole into its buffer when it is small enough.
class Pipe {
public:
    // Must be constructed before the job opens the path: a writer that opens a FIFO waits until
    // there is a reader. The failures are reported by EXPECT, as gtest's ASSERT cannot return from
    // a constructor.
    explicit Pipe(std::string path) : m_path(std::move(path))
    {
        EXPECT_EQ(::mkfifo(m_path.c_str(), 0600), 0);
        // Without O_NONBLOCK this open would itself wait for a writer, which comes only later in
        // the same test.
        m_reader = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(m_reader, 0);
    }
    ~Pipe() { ::close(m_reader); }

    const std::string& path() const { return m_path; }

    // Empties the pipe, so a second call would not give the same bytes again. It is meant for
    // after the job: the loop ends when read returns 0, with no writer left, or -1, with nothing
    // to read yet.
    std::string written() const
    {
        std::string bytes;
        char buffer[4096];
        for (ssize_t count; (count = ::read(m_reader, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, count);
        return bytes;
    }

private:
    const std::string m_path;
    int m_reader = -1;
};

TEST(WaveTarget, StreamsIntoAPipeWithSizesThatReachToItsEnd)
{
    const TempDirectory folder;
    // Five frames are 5 * 1920 samples of two bytes, 19200 bytes and a header. That has to fit the
    // pipe's buffer, as nothing reads from the pipe until the job is complete.
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = 5});
    const Pipe pipe(folder.file("pipe.wav"));
    WaveJob streamed(source, pipe.path());
    streamed->complete();
    WaveJob stored(source, folder.file("stored.wav"));
    stored->complete();

    const std::string got = pipe.written();
    const std::string file = readFile(folder.file("stored.wav"));
    ASSERT_EQ(got.size(), file.size());
    // The sizes stand before the samples, and a pipe cannot be rewound to fill them in afterwards,
    // so both fields hold the largest value.
    EXPECT_EQ(sizeFieldAt(got, 4), 0xFFFFFFFF);
    EXPECT_EQ(sizeFieldAt(got, 40), 0xFFFFFFFF);
    // A RIFF size leaves out the 8 bytes up to its own end, and the data size leaves out the whole
    // header: 19236 and 19200 for this file of 19244 bytes.
    EXPECT_EQ(sizeFieldAt(file, 4), file.size() - 8);
    EXPECT_EQ(sizeFieldAt(file, 40), file.size() - 44);
    EXPECT_EQ(got.substr(44), file.substr(44));
    EXPECT_EQ(waveHeaderAsRead(folder.file("stored.wav")), std::to_string(5 * 1920) + " 1 2\n");
}

TEST(WaveTarget, KeepsThePresetsTracksAndFillsTheirLastChannelsWithSilence)
{
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .soundTracks = 1, .channels = 3});
    WaveJob job(source, folder.file("pair%02d.wav"));
    // Three source channels go into two tracks of two, so the fourth place has no source.
    job->target().presetsAndOverrides(presetsDocument(channelStructure(2, 2)).c_str());
    job->complete();

    ASSERT_EQ(job->writtenFiles(), (std::vector{folder.file("pair00.wav"), folder.file("pair01.wav")}));
    const std::vector<std::string> before = soundChannels(source);
    const std::vector<std::string> first = soundChannels(folder.file("pair00.wav"));
    const std::vector<std::string> second = soundChannels(folder.file("pair01.wav"));
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first[0], before[0]);
    EXPECT_EQ(first[1], before[1]);
    EXPECT_EQ(second[0], before[2]);
    // Needed beside the next check, since Each also holds for an empty channel.
    EXPECT_EQ(second[1].size(), before[2].size());
    EXPECT_THAT(second[1], Each(Eq('\0')));
}

TEST(WaveTarget, TakesTheQuantizationOfThePresetsFromAnAES3Source)
{
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = ClipCoding::D10, .channels = 4, .bits = 24});
    WaveJob job(source, folder.file("q%d.wav"));
    job->target().presetsAndOverrides(
        presetsDocument("<TrackParameters><SoundTrackInfoModifier><QuantizationBits>16</QuantizationBits>"
                        "</SoundTrackInfoModifier></TrackParameters>")
            .c_str());
    job->complete();

    const std::vector<std::string> before = soundChannels(source);
    ASSERT_EQ(job->writtenFiles().size(), 4u);
    for (std::size_t index = 0; index < 4; ++index) {
        const std::string file = folder.file("q" + std::to_string(index) + ".wav");
        EXPECT_EQ(probe(file, "stream=channels,bits_per_sample"), "1 16");
        const std::string after = soundChannels(file).at(0);
        // The loop below reads both channels at the same offsets, so unequal lengths must end the
        // test here.
        ASSERT_EQ(after.size(), before[index].size()) << file;
        std::int64_t worst = 0;
        for (std::size_t offset = 0; offset < after.size(); offset += 4) {
            std::int32_t written = 0;
            std::int32_t exact = 0;
            std::memcpy(&written, after.data() + offset, 4);
            std::memcpy(&exact, before[index].data() + offset, 4);
            // The subtraction is done in 64 bits, as the difference of two 32-bit samples can
            // overflow 32.
            worst = std::max<std::int64_t>(worst, std::abs(std::int64_t{written} - exact));
        }
        // One 16-bit step is 65536 in 32-bit samples. Dropping the lower 16 bits changes a sample
        // by at most 65535 and rounding by at most 32768, so either passes.
        EXPECT_LE(worst, 1 << 16) << "more than one 16-bit step in " << file;
    }
}

TEST(WaveTarget, RefusesNamesThatAreNotOneIntegerPerTrackBeforeWritingAnything)
{
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .channels = 2});
    // In turn: no number for two channels, a conversion that is no integer, two conversions, one
    // that prints nothing, a width that would take an argument of its own, and a width of 1000
    // digits.
    for (const std::string pattern :
         {"out.wav", "out_%s.wav", "out_%d_%d.wav", "out_%n.wav", "out_%*d.wav", "out_%01000d.wav"}) {
        // A folder for each pattern, so that the check for emptiness concerns that pattern alone.
        const TempDirectory folder;
        WaveJob job(source, folder.file(pattern));
        EXPECT_THROW(job->run(), Exceptions::InvalidValue) << pattern;
        EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << pattern;
    }
}

TEST(WaveTarget, RefusesAnInputWithoutSoundSayingSoBeforeWritingAnything)
{
    const TempDirectory folder;
    const std::string pictures = op1aClip({.coding = ClipCoding::DV25, .soundTracks = 0});
    // The pattern is one that other tests write with, which leaves the lack of sound as the reason
    // to refuse.
    WaveJob job(pictures, folder.file("out_%d.wav"));
    EXPECT_THROW_WHOLE_MESSAGE(job->run(), Exceptions::OperationNotAllowed,
                               L"A Wave target holds sound only, and the job reads no sound track of its input '" +
                                   wide(pictures) + L"'.");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(WaveTarget, TakesAPlainNameForOneTrackAndAPercentSign)
{
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = ClipCoding::DV25});
    // A name without a number is accepted here because the clip gives a single file; with two
    // channels such a name is refused. "%%" stands for one percent sign, as in printf.
    WaveJob job(source, folder.file("100%%.wav"));
    job->complete();
    EXPECT_EQ(job->writtenFiles(), std::vector{folder.file("100%.wav")});
}

/// Takes one track of the source, by its ID.
struct TrackByID final : ISourceCreationListener {
    // In the initialiser the outer name is the member and the inner one the parameter.
    explicit TrackByID(Core::UInt32 trackID) : trackID(trackID) {}
    void onSourceCreated(ITrackSelector& selector) override { selector.selectTrackByID(trackID); }
    const Core::UInt32 trackID;
};

TEST(WaveTarget, HoldsOnlyTheTrackThatTheHostSelects)
{
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .soundTracks = 4});
    // ffmpeg numbers the picture 2 and the sound tracks from 3.
    WaveJob job(source, folder.file("selected_%d.wav"));
    job->input().setSourceCreationListener(Core::makeShared<TrackByID>(5));
    job->complete();

    ASSERT_EQ(job->writtenFiles(), std::vector{folder.file("selected_0.wav")});
    // The sound tracks have the IDs 3 to 6, so ID 5 is the third, at index 2. The file is still
    // number 0: numbers count the files written, not the tracks of the source.
    EXPECT_EQ(soundChannels(folder.file("selected_0.wav")), std::vector{soundChannels(source).at(2)});

    WaveJob unknown(source, folder.file("none_%d.wav"));
    // An ID that the source lacks makes selectTrackByID throw inside the listener, and the
    // exception reaches the caller of run().
    unknown->input().setSourceCreationListener(Core::makeShared<TrackByID>(99));
    EXPECT_THROW_MESSAGE(unknown->run(), Exceptions::NotFound,
                         L"in ITrackSelector::selectTrackByID has not been found.");
}

TEST(WaveInput, IsDescribedFromTheHeadersOfOursAndFfmpegsFiles)
{
    const TempDirectory folder;
    WaveJob written(op1aClip({.coding = ClipCoding::DV25}), folder.file("ours_%d.wav"));
    // Has to finish first, as ours_0.wav is one of the inputs described below.
    written->complete();

    HostJob job;
    FileBasedAsset& input = job.job.setupFileBasedInput();
    input.assetKind(AssetKind::WAVE_MEDIA_ASSET);
    // A stereo 16-bit file with a LIST chunk, a mono 24-bit one in the extensible format, and one of ours.
    for (const std::string& path :
         {ffmpegWave("sin(2*PI*307*t)|sin(2*PI*408*t)", 48000, 48000, "pcm_s16le"),
          ffmpegWave("sin(2*PI*307*t)", 44100, 66150, "pcm_s24le"), folder.file("ours_0.wav")})
        input.pushBackMediaFilePath(wide(path).c_str());
    const std::string xml = job.describe();

    EXPECT_EQ(elementText(xml, "ContainerKind"), "Wave audio");
    // The first file's length in samples, one second at 48000.
    EXPECT_EQ(elementText(xml, "Duration"), "48000");
    // xmllint gives the values in document order, not in the order of the conditions: track ID,
    // bytes a sample frame, wrapping, channels, bits. The stereo 16-bit file has 2 * 2 = 4 bytes a
    // frame, the mono 24-bit one 3 and ours 2.
    EXPECT_EQ(
        outputOf("printf %s " + shellQuoted(xml) +
                 " | xmllint --xpath \"//*[local-name()='SoundTrack']/*[local-name()='TrackID' or "
                 "local-name()='BoundedEditUnitSize' or local-name()='ChannelCount' or "
                 "local-name()='QuantizationBits' or local-name()='SoundEssenceWrapping']/text()\" - | tr '\\n' ' '"),
        "1 4 Wave ST 382 2 16 2 3 Wave ST 382 1 24 3 2 Wave ST 382 1 16 ");
}

TEST(WaveInput, OfOneAndAHalfSecondsOfMonoAt44100)
{
    HostJob job;
    FileBasedAsset& input = job.job.setupFileBasedInput();
    input.assetKind(AssetKind::WAVE_MEDIA_ASSET);
    input.pushBackMediaFilePath(wide(ffmpegWave("sin(2*PI*307*t)", 44100, 66150, "pcm_s16le")).c_str());
    const std::string xml = job.describe();
    // The duration counts samples, and the rate is the file's own: 66150 / 44100 is 1.5 seconds,
    // which is no whole number of seconds.
    EXPECT_EQ(elementText(xml, "Duration"), "66150");
    EXPECT_EQ(elementText(xml, "Numerator"), "44100");
}

TEST(WaveInput, CannotFeedAChain)
{
    const TempDirectory folder;
    HostJob job("", folder.file("out.mxf"));
    FileBasedAsset& input = job.job.setupFileBasedInput();
    input.assetKind(AssetKind::WAVE_MEDIA_ASSET);
    input.pushBackMediaFilePath(wide(ffmpegWave("sin(2*PI*307*t)", 48000, 4800, "pcm_s16le")).c_str());
    // Asking for the manager is already refused, without running the job, whereas describe() takes
    // an input of the same kind in the tests above.
    EXPECT_THROW_MESSAGE(job.manager(), Exceptions::NotImplemented,
                         L"of the kind WAVE_MEDIA_ASSET: a Wave input is only described, by a MetadataExtractor.");
}

} // namespace
