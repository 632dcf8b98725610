#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Notifications/NotificationChannelFactory.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <set>
#include <sstream>

namespace {

using namespace TestSupport;

struct OpAtomCase {
    std::string name;
    Clip clip;
    /// GStreamer's demultiplexer (1.22) cannot cut up a clip of frames of varying size.
    bool picturesOfOneSize = true;
};

void PrintTo(const OpAtomCase& opAtomCase, std::ostream* stream)
{
    *stream << opAtomCase.name;
}

std::string showName(const testing::TestParamInfo<OpAtomCase>& info)
{
    return info.param.name;
}

/// A job that writes the master clip "Clip01" into the folder.
struct OpAtomJob {
    OpAtomJob(const std::string& source, const TempDirectory& folder)
        : clipFolder(folder.file("Clip01")), job(source, clipFolder)
    {
        job.target().assetKind(Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        job.target().metaFilePath(wide(clipFolder).c_str());
    }

    std::vector<std::string> atomFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(clipFolder)) {
            if (entry.path().extension() == ".mxf")
                files.push_back(entry.path().string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string clipFolder;
    HostJob job;
};

/// The atom files of a clip by kind: the picture file, then the sound files in the order of their channels.
struct ClipFiles {
    std::string picture;
    std::vector<std::string> sound;
};

/// The kinds of the streams that ffmpeg finds in a file, but those of the clip's other files, which it shows as data.
std::vector<std::string> essenceStreams(const std::string& file)
{
    std::vector<std::string> kinds;
    std::istringstream streams(probe(file, "stream=codec_type"));
    for (std::string kind; streams >> kind;) {
        if (kind != "data")
            kinds.push_back(kind);
    }
    return kinds;
}

ClipFiles sortByKind(const std::vector<std::string>& files, const std::vector<std::string>& writtenOrder)
{
    ClipFiles clip;
    for (const std::string& file : writtenOrder) {
        EXPECT_NE(std::find(files.begin(), files.end(), file), files.end()) << file << " is listed but not there";
        const std::vector<std::string> kinds = essenceStreams(file);
        EXPECT_EQ(kinds.size(), 1u) << file;
        if (kinds == std::vector<std::string>{"video"})
            clip.picture = file;
        else
            clip.sound.push_back(file);
    }
    return clip;
}

/// Rewraps the clip, described by its AAF, into an OP1a file.
std::string rewrapToOp1a(const std::string& aaf, const std::vector<std::string>& atomFiles, const TempDirectory& folder)
{
    const std::string rewrapped = folder.file("back.mxf");
    HostJob job("", rewrapped);
    Vantrel::FileBasedAsset& input = job.job.setupFileBasedInput();
    input.assetKind(Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    input.metaFilePath(wide(aaf).c_str());
    for (const std::string& file : atomFiles)
        input.pushBackMediaFilePath(wide(file).c_str());
    job.complete();
    return rewrapped;
}

class OpAtomTarget : public testing::TestWithParam<OpAtomCase> {};

TEST_P(OpAtomTarget, WritesOneAtomFileForEachTrackAndTheAAFThatTiesThem)
{
    const TempDirectory folder;
    const Clip& clip = GetParam().clip;
    const std::string source = op1aClip(clip);
    OpAtomJob opAtom(source, folder);
    opAtom.job.complete();

    EXPECT_TRUE(std::filesystem::is_regular_file(opAtom.clipFolder + "/Clip01.aaf"));
    EXPECT_EQ(mediaInfo(opAtom.clipFolder + "/Clip01.aaf", "General;%Format%"), "AAF");
    EXPECT_FALSE(std::filesystem::exists(opAtom.clipFolder + "/Creating")) << "the files were made in it";

    const std::vector<std::string> files = opAtom.atomFiles();
    // As many as the source describes, which ffmpeg decodes whether or not they are filled.
    const std::vector<std::string> sourceChannels = soundChannels(source);
    const std::size_t channels = sourceChannels.size();
    ASSERT_EQ(files.size(), 1 + channels);
    const ClipFiles written = sortByKind(files, opAtom.job.writtenFiles());
    ASSERT_FALSE(written.picture.empty());
    ASSERT_EQ(written.sound.size(), channels);

    std::set<std::string> materialPackages;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        if (file == written.picture && !GetParam().picturesOfOneSize)
            expectDecodableMxf(file);
        else
            expectPlayableMxf(file);
        EXPECT_EQ(mediaInfo(file, "General;%Format_Profile%"), "OP-Atom");
        EXPECT_EQ(probe(file, "format_tags=timecode"), "10:00:00:00");
        materialPackages.insert(probe(file, "format_tags=material_package_umid"));
    }
    EXPECT_EQ(materialPackages.size(), 1u) << "one clip";

    EXPECT_EQ(pictureChecksums(written.picture), pictureChecksums(source));
    EXPECT_EQ(mediaInfo(written.picture, "Video;%Width% %Height% %ScanType%"),
              mediaInfo(source, "Video;%Width% %Height% %ScanType%"))
        << "the raster that the essence shows";
    for (std::size_t channel = 0; channel < channels; ++channel)
        EXPECT_EQ(soundChannels(written.sound[channel]), std::vector{sourceChannels.at(channel)}) << channel;

    const std::string back = rewrapToOp1a(opAtom.clipFolder + "/Clip01.aaf", files, folder);
    EXPECT_EQ(pictureChecksums(back), pictureChecksums(source)) << "back to OP1a";
    const std::vector<std::string> backChannels = soundChannels(back);
    ASSERT_GE(backChannels.size(), sourceChannels.size());
    for (std::size_t channel = 0; channel < sourceChannels.size(); ++channel)
        EXPECT_TRUE(backChannels[channel] == sourceChannels[channel])
            << "channel " << channel << " back in OP1a: " << backChannels[channel].size() << " bytes for "
            << sourceChannels[channel].size();
    // OP1a sound comes in pairs: a lone mono track gets a silent partner of its length.
    for (std::size_t channel = sourceChannels.size(); channel < backChannels.size(); ++channel) {
        EXPECT_EQ(backChannels[channel].size(), backChannels[0].size()) << "channel " << channel;
        EXPECT_EQ(backChannels[channel].find_first_not_of('\0'), std::string::npos) << "channel " << channel;
    }
    EXPECT_EQ(probe(back, "format_tags=timecode"), "10:00:00:00");
    EXPECT_EQ(probe(back, "format=duration"), probe(source, "format=duration"));
}

using enum ClipCoding;

INSTANTIATE_TEST_SUITE_P(
    FfmpegClips, OpAtomTarget,
    testing::Values(OpAtomCase{"VC3WithStereo24Bit", {.coding = VC3, .frames = 50, .channels = 2, .bits = 24}},
                    OpAtomCase{"DVWithTwoMonoTracks", {.coding = DV25, .soundTracks = 2}},
                    OpAtomCase{"XDCAMHD50", {.coding = MPEG2HD422, .frames = 24, .soundTracks = 2}, false},
                    OpAtomCase{"AVCIntra100", {.coding = AVCIntra100, .frames = 4}},
                    OpAtomCase{"AVCLongGOP", {.coding = AVCLongGOP, .frames = 24}, false},
                    OpAtomCase{"D10", {.coding = D10, .soundTracks = 0}},
                    // Elements that mark two of the four channels described as valid.
                    OpAtomCase{"D10StereoDescribedAsFour",
                               {.coding = D10, .frames = 4, .channels = 2, .options = "-d10_channelcount 4"}}),
    showName);

TEST(OpAtomTargetOfACut, StartsAClipThatPassesMidnightOnTheNextDay)
{
    // Its atoms and its AAF name the time of day, and the clip reads back from it.
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = VC3, .frames = 10, .timecode = "23:59:59:20"});
    OpAtomJob opAtom(source, folder);
    opAtom.job.cut({8, 25}, {2, 25});
    opAtom.job.complete();

    const std::vector<std::string> files = opAtom.atomFiles();
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& file : files)
        EXPECT_EQ(probe(file, "format_tags=timecode"), "00:00:00:03") << file;
    const std::string back = rewrapToOp1a(opAtom.clipFolder + "/Clip01.aaf", files, folder);
    EXPECT_EQ(probe(back, "format_tags=timecode"), "00:00:00:03");
    const std::vector<std::string> pictures = pictureChecksums(source);
    EXPECT_EQ(pictureChecksums(back), std::vector(pictures.begin() + 8, pictures.begin() + 10));
}

/// A clip counts the frames of its sound, which readers take for the samples that those frames reach into. Cut from a
/// second frame, as the first two are, sound at 30000/1001 or 60000/1001 holds fewer: its frames hold 1601.6 or 800.8
/// samples on average, and the source's samples of the cut end a fraction of a sample before the end of its last
/// frame. The atom holds them, and then silence up to that sample; ffprobe, which rounds the frames to the nearest
/// sample, finds none of them missing. Cut from a fifth frame, the source's samples of the cut are a sample more than
/// the frames of the clip's own sequence hold. A Wave target of the atom holds all that it holds, and an OP1a target as
/// many frames.
TEST(OpAtomTargetOfSound, HoldsEverySampleThatItsFramesDeclare)
{
    const struct {
        const char* rate;
        Vantrel::Core::Rational frame;
        long long start, frames;  ///< Of the cut.
        std::size_t first, count; ///< The source's samples of the cut.
        std::size_t held;
    } cuts[] = {
        {"30000/1001", {1001, 30000}, 1, 27, 1602, 43243, 43244},
        {"60000/1001", {1001, 60000}, 1, 22, 801, 17617, 17618},
        {"30000/1001", {1001, 30000}, 4, 7, 6406, 11212, 11212},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(testing::Message() << cut.rate << " from frame " << cut.start);
        const TempDirectory folder;
        const std::string atom = opAtomSoundClip({.frames = 30, .rate = cut.rate});
        OpAtomJob opAtom("", folder);
        Vantrel::FileBasedAsset& input = opAtom.job.job.setupFileBasedInput();
        input.assetKind(Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        input.pushBackMediaFilePath(wide(atom).c_str());
        opAtom.job.cut({cut.start * cut.frame.numerator(), cut.frame.denominator()},
                       {cut.frames * cut.frame.numerator(), cut.frame.denominator()});
        opAtom.job.complete();

        const std::vector<std::string> files = opAtom.atomFiles();
        ASSERT_EQ(files.size(), 1u);
        const std::string held = soundChannels(files[0]).at(0);
        ASSERT_EQ(held.size(), 4 * cut.held) << "as ffmpeg decodes it, in 32-bit samples";
        EXPECT_LE(std::stoull(probe(files[0], "stream=duration_ts")), cut.held) << "declared";
        EXPECT_TRUE(held.substr(0, 4 * cut.count) == soundChannels(atom).at(0).substr(4 * cut.first, 4 * cut.count));
        EXPECT_EQ(held.find_first_not_of('\0', 4 * cut.count), std::string::npos) << "silence after them";

        HostJob wave("", folder.file("a%d.wav"));
        Vantrel::FileBasedAsset& clip = wave.job.setupFileBasedInput();
        clip.assetKind(Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        clip.pushBackMediaFilePath(wide(files[0]).c_str());
        wave.target().assetKind(Vantrel::AssetKind::WAVE_MEDIA_ASSET);
        wave.complete();
        EXPECT_TRUE(soundChannels(folder.file("a0.wav")).at(0) == held);

        // Frame-wrapped in the sequence from its first frame, the sound ends as the clip's frames do.
        HostJob rewrap("", folder.file("rewrapped.mxf"));
        Vantrel::FileBasedAsset& again = rewrap.job.setupFileBasedInput();
        again.assetKind(Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        again.pushBackMediaFilePath(wide(files[0]).c_str());
        rewrap.complete();
        EXPECT_EQ(probe(folder.file("rewrapped.mxf"), "stream=nb_read_packets", "-count_packets -select_streams a:0"),
                  std::to_string(cut.frames));
    }
}

TEST(OpAtomTargetNotification, HandsTheHostTheFinalAAFAndLeavesAHeadFrameBesideIt)
{
    struct Host : Vantrel::Notifications::INotification {
        void onNotification(const Vantrel::DataIO::QVBufferHolder& aaf) override
        {
            aafs.emplace_back(reinterpret_cast<const char*>(aaf.ptr()), aaf.size());
        }
        std::vector<std::string> aafs;
    } host;
    const TempDirectory folder;
    OpAtomJob opAtom(op1aClip({.coding = VC3, .frames = 4}), folder);
    opAtom.job.job.registerNotificationChannel(
        Vantrel::Notifications::NotificationChannelFactory::getInstance().createNativeChannel(host));
    opAtom.job.complete();

    ASSERT_EQ(host.aafs.size(), 1u);
    EXPECT_TRUE(host.aafs.front() == readFile(opAtom.clipFolder + "/Clip01.aaf"));
    EXPECT_EQ(probe(opAtom.clipFolder + "/Clip01.jpg", "stream=codec_name"), "mjpeg");
}

TEST(OpAtomTargetFolder, RefusesToWriteIntoAnExistingClipFolder)
{
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = DV25});
    OpAtomJob first(source, folder);
    first.job.complete();
    const std::string aaf = first.clipFolder + "/Clip01.aaf";
    const std::string before = readFile(aaf);
    const std::vector<std::string> files = first.atomFiles();

    OpAtomJob second(source, folder);
    EXPECT_THROW_MESSAGE(second.job.run(), Vantrel::Exceptions::IOError,
                         L"' already, which a job never replaces: give the clip a folder of its own.");
    EXPECT_EQ(readFile(aaf), before);
    EXPECT_EQ(second.atomFiles(), files);
}

} // namespace
