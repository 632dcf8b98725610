#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/Probe.h"
#include "tests/Support/SoundChecks.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/ISourceCreationListener.h>
#include <Vantrel/ProcessingState.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace TestSupport;
using testing::Each;
using testing::Eq;

struct RewrapCase {
    std::string name;
    Clip clip;
    std::size_t writtenTracks; ///< Mono sound tracks in the new file, those without a source being silent.
    bool playableByGStreamer = true;
    std::string channelLayout = ""; ///< Of the sound streams, if not mono tracks; D-10 has one element of all.
};

void PrintTo(const RewrapCase& rewrapCase, std::ostream* stream)
{
    *stream << rewrapCase.name;
}

std::string showName(const testing::TestParamInfo<RewrapCase>& info)
{
    return info.param.name;
}

/// What a rewrap must keep: every picture, every sample and the timecode.
void expectSameEssence(const std::string& source, const std::string& rewrapped, std::size_t writtenTracks,
                       const std::string& channelLayout = "")
{
    EXPECT_EQ(pictureChecksums(rewrapped), pictureChecksums(source));
    EXPECT_EQ(probe(rewrapped, "format_tags=timecode"), probe(source, "format_tags=timecode"));

    const std::vector<std::string> before = soundChannels(source);
    const std::vector<std::string> after = soundChannels(rewrapped);
    ASSERT_EQ(after.size(), writtenTracks);
    std::string monoTracks = "1";
    for (std::size_t track = 1; track < writtenTracks; ++track)
        monoTracks += " 1";
    EXPECT_EQ(probe(rewrapped, "stream=channels", "-select_streams a"),
              channelLayout.empty() ? monoTracks : channelLayout);
    for (std::size_t channel = 0; channel < after.size(); ++channel) {
        if (channel < before.size()) {
            EXPECT_EQ(after[channel], before[channel]) << "channel " << channel;
        } else {
            EXPECT_EQ(after[channel].size(), after[0].size()) << "channel " << channel;
            EXPECT_THAT(after[channel], Each(Eq('\0'))) << "channel " << channel;
        }
    }
}

class Rewrap : public testing::TestWithParam<RewrapCase> {};

TEST_P(Rewrap, KeepsEssenceAndTimecodeInAFileThatOthersRead)
{
    const TempDirectory folder;
    const std::string source = op1aClip(GetParam().clip);
    HostJob job(source, folder.file("rewrapped.mxf"));
    job.complete();

    ASSERT_EQ(job.writtenFiles(), std::vector{folder.file("rewrapped.mxf")});
    if (GetParam().playableByGStreamer)
        expectPlayableMxf(folder.file("rewrapped.mxf"));
    else
        expectDecodableMxf(folder.file("rewrapped.mxf"));
    expectSameEssence(source, folder.file("rewrapped.mxf"), GetParam().writtenTracks, GetParam().channelLayout);
    if (GetParam().clip.soundTracks == 0 && GetParam().clip.rate == "25") {
        EXPECT_EQ(soundChannels(folder.file("rewrapped.mxf")).at(0).size(), 4u * 1920 * GetParam().clip.frames)
            << "silence as long as the pictures";
    }
    EXPECT_EQ(mediaInfo(folder.file("rewrapped.mxf"),
                        "General;%Encoded_Application_CompanyName%|%Encoded_Application_Name%|"
                        "%Encoded_Application_Version%"),
              "Test Company|Test Product|2.1.0.17.4")
        << "the host's product";
}

using enum ClipCoding;

INSTANTIATE_TEST_SUITE_P(
    FfmpegClips, Rewrap,
    testing::Values(
        RewrapCase{"XDCAMWithTwoMonoTracks", {.coding = MPEG2HD422, .frames = 12, .soundTracks = 2, .bits = 24}, 2},
        RewrapCase{"XDCAMWithSixChannels", {.coding = MPEG2HD422, .frames = 12, .channels = 6}, 8},
        RewrapCase{"D10WithEightChannels", {.coding = D10, .channels = 8, .bits = 24}, 8, true, "8"},
        RewrapCase{"DVWithStereo", {.coding = DV25, .channels = 2}, 2},
        RewrapCase{"VC3WithThreeMonoTracks", {.coding = VC3, .frames = 4, .soundTracks = 3}, 4},
        RewrapCase{"ProResAtNTSCRateWithMono", {.coding = ProRes, .frames = 12, .rate = "30000/1001"}, 2, false},
        RewrapCase{"DV50WithEightMonoTracks", {.coding = DV50, .soundTracks = 8}, 8},
        RewrapCase{"DVWithoutSound", {.coding = DV25, .soundTracks = 0}, 2}),
    showName);

TEST(RewrapWithPresets, InterleavesTheChannelsAndStartsTheTimecodeWhereTheyAsk)
{
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .soundTracks = 4, .timecode = "00:00:00:00"});
    HostJob job(source, folder.file("stereo.mxf"));
    job.target().presetsAndOverrides(
        presetsDocument("<ContainerParameters><StartOfMedia><qvct:RoundedTimecodeBase>25</qvct:RoundedTimecodeBase>"
                        "<qvct:FrameCounter>900000</qvct:FrameCounter><qvct:DropFrame>false</qvct:DropFrame>"
                        "</StartOfMedia></ContainerParameters>" +
                        channelStructure(2, 2))
            .c_str());
    job.complete();

    const std::string written = folder.file("stereo.mxf");
    expectPlayableMxf(written);
    EXPECT_EQ(probe(written, "stream=channels", "-select_streams a"), "2 2");
    EXPECT_EQ(soundChannels(written), soundChannels(source)) << "each tone in its place";
    EXPECT_EQ(probe(written, "format_tags=timecode"), "10:00:00:00");
}

TEST(RewrapWithACut, StartsATimecodeThatPassesMidnightOnTheNextDay)
{
    // A timecode names a time of day (ST 12-1): a count of frames of a day or more reads as 24:00:00:00 and later.
    const struct {
        std::string rate;
        int frameTicks; ///< A frame's length in seconds is frameTicks / ticksPerSecond.
        int ticksPerSecond;
        std::string timecode;
        int start; ///< In frames.
        std::string expected;
    } cases[] = {{"25", 1, 25, "23:59:59:20", 8, "00:00:00:03"},
                 {"30000/1001", 1001, 30000, "23:59:59;28", 4, "00:00:00;02"}};
    for (const auto& [rate, frameTicks, ticksPerSecond, timecode, start, expected] : cases) {
        SCOPED_TRACE(rate);
        const std::string source =
            op1aClip({.coding = ClipCoding::VC3, .frames = 10, .rate = rate, .timecode = timecode});
        const TempDirectory folder;
        HostJob job(source, folder.file("cut.mxf"));
        job.cut({start * frameTicks, ticksPerSecond}, {2 * frameTicks, ticksPerSecond});
        job.complete();

        const std::string written = job.writtenFiles().at(0);
        EXPECT_EQ(probe(written, "format_tags=timecode"), expected);
        // The material package's, the file package's and the system item's.
        EXPECT_EQ(mediaInfo(written, "Other;%TimeCode_FirstFrame% "), expected + " " + expected + " " + expected + " ");
    }
}

TEST(RewrapWithPresets, FillsOneTrackWithSilentChannelsBesideTheSourcesOwn)
{
    // The channels that the source lacks have no channel status of their own, and are written as channels without.
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .channels = 2});
    HostJob job(source, folder.file("quad.mxf"));
    job.target().presetsAndOverrides(presetsDocument(channelStructure(1, 4)).c_str());
    job.complete();

    const std::string written = folder.file("quad.mxf");
    expectPlayableMxf(written);
    EXPECT_EQ(probe(written, "stream=channels", "-select_streams a"), "4");
    const std::vector<std::string> channels = soundChannels(written);
    ASSERT_EQ(channels.size(), 4u);
    const std::vector<std::string> sourceChannels = soundChannels(source);
    EXPECT_TRUE(channels[0] == sourceChannels.at(0) && channels[1] == sourceChannels.at(1)) << "the source's first";
    for (const std::size_t silent : {2u, 3u}) {
        EXPECT_EQ(channels[silent].size(), channels[0].size());
        EXPECT_EQ(channels[silent].find_first_not_of('\0'), std::string::npos);
    }
}

TEST(RewrapOfGStreamerFile, KeepsItsSoundInMonoTracks)
{
    const TempDirectory folder;
    const std::string source = gstreamerClip(GStreamerClip::PCMOnly, 25);
    HostJob job(source, folder.file("rewrapped.mxf"));
    job.complete();

    expectPlayableMxf(folder.file("rewrapped.mxf"));
    expectSameEssence(source, folder.file("rewrapped.mxf"), 2);
}

TEST(RewrapWithoutAHangInterval, KeepsAllAndReportsNoStall)
{
    // A host that cares for no hang interval may pass 0 or less; the run then looks for stalls once a minute.
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = 50, .channels = 2});
    for (const Vantrel::Core::Int64 unset : {0, -1}) {
        SCOPED_TRACE(unset);
        const TempDirectory folder;
        HostJob job(source, folder.file("rewrapped.mxf"));
        job.hangInterval = unset;
        job.complete();
        EXPECT_THAT(job.states, Each(Eq(Vantrel::ProcessingState::PROCESSING)));
        expectSameEssence(source, folder.file("rewrapped.mxf"), 2);
    }
}

/// Sound alone ends where its samples end, which may be inside an edit unit: neither the source's sound nor the silent
/// track that the target adds beside it may be made up to a whole one.
TEST(RewrapOfSoundAlone, KeepsTheSamplesOfAPartialLastEditUnit)
{
    constexpr std::size_t samples = 49'000; // ten edit units and a fifth at ten a second
    const TempDirectory folder;
    const std::string source = soundOnlyClip(48'000, 1, samples);
    ASSERT_EQ(soundChannels(source).at(0).size(), 4 * samples) << "as ffmpeg decodes it, in 32-bit samples";
    HostJob job(source, folder.file("rewrapped.mxf"));
    job.complete();

    expectPlayableMxf(folder.file("rewrapped.mxf"));
    const std::vector<std::string> written = soundChannels(folder.file("rewrapped.mxf"));
    ASSERT_EQ(written.size(), 2u) << "the source's track and a silent one";
    for (const std::string& channel : written)
        EXPECT_EQ(channel.size() / 4, samples);
    EXPECT_TRUE(written[0] == soundChannels(source)[0]) << "the source's samples, in their place";
    EXPECT_EQ(written[1].find_first_not_of('\0'), std::string::npos);
}

/// Some writers label VC-3 atoms privately: what they hold is VC-3 all the same, and the rewrap says so in standard
/// labels.
TEST(RewrapOfPrivatelyLabelledVC3, KeepsThePicturesAndWritesStandardLabels)
{
    const TempDirectory folder;
    const std::string standard = opAtomPictureClip({.coding = ClipCoding::VC3, .frames = 3});
    writeFile(folder.file("private.mxf"), withPrivateVC3Labels(readFile(standard)));
    HostJob job("", folder.file("rewrapped.mxf"));
    Vantrel::FileBasedAsset& input = job.job.setupFileBasedInput();
    input.assetKind(Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    input.pushBackMediaFilePath(wide(folder.file("private.mxf")).c_str());
    job.complete();

    expectPlayableMxf(folder.file("rewrapped.mxf"));
    EXPECT_TRUE(streamPackets(folder.file("rewrapped.mxf"), 0) == streamPackets(standard, 0));
    const std::string written = readFile(folder.file("rewrapped.mxf"));
    const std::string privateCoding("\x06\x0e\x2b\x34\x04\x01\x01\x01\x0e\x04\x02\x01\x02\x04", 14);
    const std::string privateContainer("\x06\x0e\x2b\x34\x04\x01\x01\x01\x0e\x04\x03\x01\x02\x06", 14);
    EXPECT_EQ(written.find(privateCoding), std::string::npos);
    EXPECT_EQ(written.find(privateContainer), std::string::npos);
    EXPECT_EQ(mediaInfo(folder.file("rewrapped.mxf"), "Video;%Format%"), mediaInfo(standard, "Video;%Format%"));
}

/// Some writers of OP-Atom name the legacy container of AAF in an atom's descriptor, and its mapping only in the
/// preface and the partitions. Read as an OP1a file, such an atom is read by that mapping, whether its frames are
/// wrapped one by one, as ffmpeg wraps them, or as one clip, as the library does.
TEST(RewrapOfAnAtomThatNamesTheLegacyContainer, KeepsItsPicturesWhetherFramesOrAClipAreWrapped)
{
    const TempDirectory folder;
    const std::string dv = opAtomPictureClip({.coding = ClipCoding::DV50, .frames = 3});
    HostJob ours(dv, folder.file("clip"));
    ours.target().assetKind(Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    ours.target().metaFilePath(wide(folder.file("clip")).c_str());
    ours.complete();
    const std::vector<std::string> ourAtoms = ours.writtenFiles();
    const auto ourPicture = std::find_if(ourAtoms.begin(), ourAtoms.end(),
                                         [](const std::string& file) { return file.find("V01") != file.npos; });
    ASSERT_NE(ourPicture, ourAtoms.end());

    const struct {
        const char* name;
        std::string atom;
    } atoms[] = {
        {"DV-based 50 in frames", dv},
        {"AVC-Intra 100 in frames", opAtomPictureClip({.coding = ClipCoding::AVCIntra100, .frames = 3})},
        {"DV-based 50 in a clip", *ourPicture},
    };
    for (const auto& [name, atom] : atoms) {
        SCOPED_TRACE(name);
        const std::string legacy = folder.file(std::string(name) + ".mxf");
        writeFile(legacy, withLegacyDescriptorContainer(readFile(atom)));
        HostJob job(legacy, folder.file(std::string(name) + " rewrapped.mxf"));
        job.complete();
        EXPECT_EQ(streamPackets(folder.file(std::string(name) + " rewrapped.mxf"), 0), streamPackets(atom, 0));
    }
}

/// Takes the tracks of the source that it names.
struct TracksByID final : Vantrel::ISourceCreationListener {
    explicit TracksByID(std::vector<Vantrel::Core::UInt32> trackIDs) : trackIDs(std::move(trackIDs)) {}
    void onSourceCreated(Vantrel::ITrackSelector& selector) override
    {
        for (const Vantrel::Core::UInt32 trackID : trackIDs)
            selector.selectTrackByID(trackID);
    }
    const std::vector<Vantrel::Core::UInt32> trackIDs;
};

/// Pictures of the generic uncompressed mapping are described, but not read: a job that takes them is refused
/// naming them, before it writes anything, and a job that leaves them out, as a Wave target does or a host that
/// selects the sound, keeps every sample of the file.
TEST(InputWithPicturesThatAreNotRead, FeedsTheJobsThatLeaveThemOutAndRefusesTheOthersNamingThem)
{
    using enum Vantrel::AssetKind;
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = ClipCoding::ProRes, .frames = 5, .soundTracks = 2});
    const std::string input = folder.file("uncompressed.mxf");
    writeFile(input, withGenericUncompressedContainer(readFile(source)));

    const std::string xml = HostJob(input).describe();
    EXPECT_EQ(elementText(xml, "PictureEssenceEncoding"), "Uncompressed");
    EXPECT_EQ(elementText(xml, "ColorSubsampling"), "4:2:2");
    EXPECT_EQ(elementText(xml, "BitDepth"), "10");

    // ffmpeg numbers the picture track 2 and the sound tracks 3 and 4.
    const std::vector<Vantrel::Core::UInt32> sound = {3, 4};
    const struct {
        const char* name;
        Vantrel::AssetKind kind;
        const char* target;
        std::vector<Vantrel::Core::UInt32> selected;
        bool refused;
    } jobs[] = {
        {"OP1a", SINGLE_ITEM_MXF_MEDIA_ASSET, "all.mxf", {}, true},
        {"OP-Atom", ZUVO_MASTER_CLIP_MEDIA_ASSET, "All01", {}, true},
        {"OP1a of the picture alone", SINGLE_ITEM_MXF_MEDIA_ASSET, "picture.mxf", {2}, true},
        {"Wave", WAVE_MEDIA_ASSET, "all_%d.wav", {}, false},
        {"OP1a of the sound", SINGLE_ITEM_MXF_MEDIA_ASSET, "sound.mxf", sound, false},
        {"OP-Atom of the sound", ZUVO_MASTER_CLIP_MEDIA_ASSET, "Sound01", sound, false},
    };
    for (const auto& [name, kind, target, selected, refused] : jobs) {
        SCOPED_TRACE(name);
        HostJob job(input, folder.file(target));
        job.target().assetKind(kind);
        if (kind == ZUVO_MASTER_CLIP_MEDIA_ASSET)
            job.target().metaFilePath(wide(folder.file(target)).c_str());
        if (!selected.empty())
            job.input().setSourceCreationListener(Vantrel::Core::makeShared<TracksByID>(selected));
        if (refused) {
            EXPECT_THROW_MESSAGE(job.run(), Vantrel::Exceptions::NotImplemented,
                                 L"Track 2 holds uncompressed pictures in a layout that no pixel format names, as the "
                                 L"generic uncompressed mapping (SMPTE ST 384) stores them, which are not read");
            EXPECT_FALSE(std::filesystem::exists(folder.file(target)));
            continue;
        }
        job.complete();
        std::vector<std::string> channels;
        for (const std::string& written : job.writtenFiles()) {
            const std::vector<std::string> of = soundChannels(written);
            channels.insert(channels.end(), of.begin(), of.end());
        }
        EXPECT_EQ(channels, soundChannels(source));
    }
}

/// ffmpeg rounds the stored height of JPEG 2000 up to whole macroblocks (1088 lines for 1080) and describes no
/// codestream: the codestreams, or in an atom the displayed lines, give the picture's lines. By default ffmpeg's
/// encoders give each picture as a file of the JP2 format, whose boxes wrap the codestream: such pictures are not read,
/// which a job that takes them says, and the file's sound is still read.
TEST(RewrapOfFfmpegsJPEG2000, ReadsCodestreamsOfRoundedUpLinesAndSaysThatJP2FilesAreNotRead)
{
    const TempDirectory folder;
    const Clip hd{.coding = ClipCoding::JPEG2000, .frames = 2, .soundTracks = 0, .size = "1920x1080"};
    const std::string codestreams = op1aClip(hd);
    const std::string xml = HostJob(codestreams).describe();
    EXPECT_EQ(elementText(xml, "PictureEssenceEncoding"), "J2K HD");
    EXPECT_EQ(elementText(xml, "ImageHeight"), "1080");
    HostJob atoms(codestreams, folder.file("Clip01"));
    atoms.target().assetKind(Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    atoms.target().metaFilePath(wide(folder.file("Clip01")).c_str());
    atoms.complete();
    ASSERT_EQ(atoms.writtenFiles().size(), 1u);
    EXPECT_EQ(streamPackets(atoms.writtenFiles()[0], 0), streamPackets(codestreams, 0));

    // An atom of ffmpeg's is described from its descriptor alone.
    const std::string atom = opAtomPictureClip(hd);
    HostJob fromAtom("", folder.file("from atom.mxf"));
    Vantrel::FileBasedAsset& input = fromAtom.job.setupFileBasedInput();
    input.assetKind(Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    input.pushBackMediaFilePath(wide(atom).c_str());
    fromAtom.complete();
    EXPECT_EQ(streamPackets(folder.file("from atom.mxf"), 0), streamPackets(atom, 0));

    Clip jp2 = hd;
    jp2.soundTracks = 1;
    jp2.options = "-format jp2";
    const std::string files = op1aClip(jp2);
    EXPECT_EQ(elementText(HostJob(files).describe(), "ImageHeight"), "1080");
    HostJob rewrap(files, folder.file("rewrapped.mxf"));
    EXPECT_THROW_MESSAGE(rewrap.run(), Vantrel::Exceptions::BaseException,
                         L"a frame is a JP2 file, whose boxes wrap its codestream, where the mapping carries bare "
                         L"codestreams: such pictures are not read.");
    HostJob wave(files, folder.file("sound_%d.wav"));
    wave.target().assetKind(Vantrel::AssetKind::WAVE_MEDIA_ASSET);
    wave.complete();
    EXPECT_EQ(soundChannels(wave.writtenFiles().at(0)), soundChannels(files));
}

} // namespace
