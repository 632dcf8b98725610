/*
 * Tests how a clip made of one-track OpAtom files is turned into an asset description, both when
 * the caller hands in a structure to be filled and when the extractor builds the description
 * itself from an AAF or from the files alone. A test prepares files, names them in a job, opens a
 * session on that job, runs the extractor and compares the resulting tracks, timecodes and source
 * data, or the refusal. The earlier tests share one clip of three atoms that is written once per
 * process, so they vary the order and choice of files and never the files themselves. The later
 * ones make single atoms with ffmpeg and patch their bytes to produce what other writers record.
 * The warning queue is also shared by the whole process and has to be emptied before a test can
 * judge it.
 */
#include "Model/AssetInfo.h"
#include "Model/MCALabelInfo.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Model/SourceInfo.h"
#include "OpAtom/MoravelOpAtomAssetInfoExtractor.h"
#include "OpAtom/MoravelOpAtomMediaSession.h"
#include "Utilities/WarningQueue.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Helper.h"
#include "platform/MXF/Metadata/Structural/Descriptors.h"
#include "platform/MXF/Metadata/Structural/Packages.h"
#include "tests/OpAtom/AtomClip.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"
#include "tests/platform/MXF/Reading/FileInMemory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>
#include <Vantrel/FileBasedAsset.h>

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using Vantrel::OpAtom::MoravelOpAtomAssetInfoExtractor;
using Vantrel::OpAtom::MoravelOpAtomMediaSession;
using namespace std::string_literals;
namespace Moravel = Moravel14::Zuvo::Generic;

// Holds the clip that the tests share and the helpers that derive inputs from it. Everything here
// is static, so gtest's habit of making a new fixture object for each test does not write the clip
// again.
class OpAtomDescription : public LibraryTest {
protected:
    // Gives the one shared clip, written on the first call. Its tracks stand in the order picture,
    // first sound, second sound, and the tests rely on the indexes 0, 1 and 2 meaning these.
    static const AtomClip& clip()
    {
        // Declared before the clip so that it is constructed first and destroyed last: the
        // directory outlives the description whose paths point into it, and lasts through all
        // tests.
        static const TempDirectory folder;
        // Four frames and two sound tracks, which is where the tests get their duration of 4/25
        // seconds and their count of three tracks.
        static const AtomClip written = writeAtomClip(folder, 4, 2);
        return written;
    }

    /// What an AAF tells of the clip: its tracks, by their physical source, without what the files say.
    static AssetInfo_ptr structure()
    {
        // Works on a clone because the description belongs to the shared clip, and the loop below
        // replaces its tracks.
        AssetInfo_ptr asset = clip().description->clone();
        // The index is a 32-bit number on purpose: in the braces below, 100 + index must fit the
        // vector's 32-bit elements without a narrowing conversion, which a std::size_t would not.
        for (std::uint32_t index = 0; index < asset->m_tracks.size(); ++index) {
            // A reference into the vector, so that the assignment at the end of the loop body
            // replaces the asset's own element.
            EssenceTrackInfo_ptr& track = asset->m_tracks[index];
            EssenceTrackInfo_ptr bare;
            if (track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_PICTURE)
                bare = std::make_shared<PictureTrackInfo>();
            else
                bare = std::make_shared<SoundTrackInfo>();
            // Only type, ID, edit rate and the link to the physical source are carried over.
            // Whatever else a test later finds in the track, such as its media file or stored
            // width, must therefore have come from the extraction.
            bare->m_trackType = track->m_trackType;
            bare->m_trackID = track->m_trackID;
            bare->m_editRate = track->m_editRate;
            bare->m_physicalSourceTrackIDs = {100 + index};
            track = bare;

            // The other end of the link: the track at index 1 refers to physical track ID 104 - 3
            // = 101, and that physical track bears number 2. The extractor can thus pair a track
            // with its atom without knowing any file name.
            auto physical = std::make_shared<PhysicalSourceTrackInfo>();
            physical->m_trackID = 100 + index;
            physical->m_trackType = bare->m_trackType;
            physical->m_physicalTrackNumber = index + 1;
            asset->m_sourceInfo.m_physicalSourceTracks.push_back(physical);
        }
        return asset;
    }

    // Picks files of the shared clip in the order asked for. Leaving out an index gives a job that
    // lacks that atom, and shuffling the indexes shows that a result does not hang on the order of
    // the files.
    static std::vector<std::string> paths(std::vector<std::size_t> order = {0, 1, 2})
    {
        std::vector<std::string> chosen;
        for (const std::size_t track : order)
            chosen.push_back(clip().tracks[track].path);
        return chosen;
    }

    // Looks up the ID of the first file mob in one atom. The session must have been opened on a
    // job that contains this track's file, since the atom is found by its path.
    static MXF::SDK::Types::UMID32 fileMobOf(MoravelOpAtomMediaSession& session, std::size_t track)
    {
        const std::string& path = clip().tracks[track].path;
        return session.getContainer()
            .getMediaContainer(std::wstring(path.begin(), path.end()))
            ->GetFileMobIDs()
            .front()
            .umid();
    }
};

TEST_F(OpAtomDescription, TracksOfTheStructureAreDescribedByTheFilesOfTheirPhysicalSource)
{
    // The files come as second sound, picture, first sound, while the checks below expect track
    // order, so pairing them by position would fail.
    const MoravelOpAtomMediaSession session(opAtomJob(paths({2, 0, 1})));
    const AssetInfo_ptr asset = structure();
    MoravelOpAtomAssetInfoExtractor().extract(session, *asset);

    ASSERT_EQ(asset->m_tracks.size(), 3u);
    // Four frames at 25 per second.
    EXPECT_EQ(asset->m_duration, MXF::SDK::Templates::Rational64(4, 25));
    for (std::size_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const EssenceTrackInfo& track = *asset->m_tracks[index];
        const std::string& path = clip().tracks[index].path;
        EXPECT_EQ(track.m_mediaFile, std::wstring(path.begin(), path.end()));
        // The track keeps the ID that the structure gave it, 1 to 3, although its other data now
        // come from the file.
        EXPECT_EQ(track.m_trackID, index + 1);
        EXPECT_EQ(track.m_packageUID, fileMobOf(const_cast<MoravelOpAtomMediaSession&>(session), index));
        // The link to the physical source has to survive as well, as the extractor puts the file's
        // description in the place of the bare track.
        EXPECT_EQ(track.m_physicalSourceTrackIDs, std::vector<std::uint32_t>{std::uint32_t(100 + index)});
    }
    const auto& picture = dynamic_cast<const PictureTrackInfo&>(*asset->m_tracks[0]);
    EXPECT_EQ(picture.m_pictureEssenceEncoding, PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50);
    EXPECT_EQ(picture.m_storedWidth, 720u);
    const auto& sound = dynamic_cast<const SoundTrackInfo&>(*asset->m_tracks[2]);
    EXPECT_EQ(sound.m_audioSamplingRate, 48000);
    EXPECT_EQ(sound.m_quantizationBits, 16u);
}

TEST_F(OpAtomDescription, FilePackageLinksOnlyTheFirstTrackThatNamesIt)
{
    // The second sound atom is left out, so the only file that the third track could wrongly take
    // is the first sound atom, whose package it names.
    MoravelOpAtomMediaSession session(opAtomJob(paths({0, 1})));
    AssetInfo_ptr asset = structure();
    // The second sound track names the first one's package, and no physical source.
    asset->m_tracks[1]->m_packageUID = fileMobOf(session, 1);
    asset->m_tracks[2]->m_packageUID = fileMobOf(session, 1);
    // Without a physical source, the package ID is the third track's only way to a file, so the
    // test isolates the rule that a package already taken by an earlier track is not handed out
    // again.
    asset->m_tracks[2]->m_physicalSourceTrackIDs.clear();

    MoravelOpAtomAssetInfoExtractor extractor;
    // Needed because the third track is meant to stay without a file, which the extractor refuses
    // by default.
    extractor.setAllowUnlinkedTracks(true);
    extractor.extract(session, *asset);
    const std::string& first = clip().tracks[1].path;
    EXPECT_EQ(asset->m_tracks[1]->m_mediaFile, std::wstring(first.begin(), first.end()));
    EXPECT_TRUE(asset->m_tracks[2]->m_mediaFile.empty());
}

TEST_F(OpAtomDescription, TrackThatNoFileFillsIsRefusedUnlessAllowed)
{
    // Leaves out the atom of index 1, which is the track with ID 2 that the message names.
    const MoravelOpAtomMediaSession session(opAtomJob(paths({0, 2})));
    AssetInfo_ptr asset = structure();
    EXPECT_THROW_MESSAGE(MoravelOpAtomAssetInfoExtractor().extract(session, *asset), Exceptions::InvalidFormat,
                         L"The clip's track with ID 2 has no atom among the media files that the job gives");

    // Starts from a fresh structure, so that nothing the refused extraction may already have
    // filled in can influence the second attempt.
    asset = structure();
    MoravelOpAtomAssetInfoExtractor extractor;
    extractor.setAllowUnlinkedTracks(true);
    EXPECT_TRUE(extractor.allowUnlinkedTracks());
    extractor.extract(session, *asset);
    EXPECT_TRUE(asset->m_tracks[1]->m_mediaFile.empty());
    // The gap must not shift the files: the third track still gets its own atom, and the second is
    // not given it instead.
    EXPECT_FALSE(asset->m_tracks[2]->m_mediaFile.empty());
}

TEST_F(OpAtomDescription, PhysicalSourceTimecodeMustAgreeWithTheFilesWhileChecked)
{
    const MoravelOpAtomMediaSession session(opAtomJob(paths()));
    AssetInfo_ptr asset = structure();
    // One frame is the smallest disagreement possible, so this also shows that the comparison has
    // no tolerance.
    asset->m_sourceInfo.m_physicalSourceTimecodeTrack->m_timecode += 1;
    EXPECT_THROW_MESSAGE(MoravelOpAtomAssetInfoExtractor().extract(session, *asset), Exceptions::InvalidElement,
                         L"' is different from OpAtom Physical Source Mob Start TimeCode '");

    // The session opened above is used again, so the feature has to be looked up during the
    // extraction and not when the session is made.
    const ScopedFeature unchecked(Utilities::Features::OPATOM_VALIDATE_PHYSICAL_TIMECODE_IDENTITY, false);
    asset = structure();
    asset->m_sourceInfo.m_physicalSourceTimecodeTrack->m_timecode += 1;
    MoravelOpAtomAssetInfoExtractor().extract(session, *asset);
    EXPECT_FALSE(asset->m_tracks[0]->m_mediaFile.empty());
}

TEST_F(OpAtomDescription, LabelsAndChannelsOfTheStructureStayWhereTheFilesHaveNone)
{
    const MoravelOpAtomMediaSession session(opAtomJob(paths()));
    const AssetInfo_ptr asset = structure();
    auto& labelled = dynamic_cast<SoundTrackInfo&>(*asset->m_tracks[1]);
    labelled.m_channelsCount = 1;
    // One channel entry to match the count of 1; the label below needs the UUID of this entry.
    labelled.m_channelData = {SoundChannelData()};
    TrackMCAData labels;
    const auto left = std::make_shared<MCAAudioChannel>();
    left->m_mcaTagSymbol = L"chL";
    left->m_mcaChannelID = 1;
    // The link ID ties the label to the channel by its UUID. Should the extraction replace the
    // channel data with new entries, the label would point to a channel that no longer exists,
    // which is why both are checked.
    left->m_mcaLinkID = labelled.m_channelData.front().channelUUID;
    labels.audioChannels.push_back(left);
    asset->m_multiChannelAudioInfo = std::make_shared<MultiChannelAudioInfo>();
    asset->m_multiChannelAudioInfo->add(labelled, labels);
    // Copies by value are taken before the extraction because it replaces the track objects;
    // afterwards `labelled` serves for its address only.
    const MultiChannelAudioInfo structureLabels = *asset->m_multiChannelAudioInfo;
    const std::vector<SoundChannelData> structureChannels = labelled.m_channelData;

    MoravelOpAtomAssetInfoExtractor().extract(session, *asset);

    // The tracks are new ones, described by their files, which carry no labels.
    const auto& first = dynamic_cast<const SoundTrackInfo&>(*asset->m_tracks[1]);
    const auto& second = dynamic_cast<const SoundTrackInfo&>(*asset->m_tracks[2]);
    EXPECT_NE(&first, &labelled);
    EXPECT_EQ(first.m_channelData, structureChannels);
    // The second sound track had no channels in the structure either, so those of the first must
    // not spill over to it.
    EXPECT_TRUE(second.m_channelData.empty());
    ASSERT_NE(asset->m_multiChannelAudioInfo, nullptr);
    EXPECT_TRUE(*asset->m_multiChannelAudioInfo == structureLabels);
}

TEST_F(OpAtomDescription, InputOfAnotherKindIsRefused)
{
    JobDefinition job = opAtomJob(paths());
    // Must precede the session, which is made from the job. The files and the structure remain
    // valid, so the asset's kind is the only reason left for a refusal.
    dynamic_cast<FileBasedAsset&>(*job.inputAsset()).assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    const MoravelOpAtomMediaSession session(job);
    AssetInfo_ptr asset = structure();
    EXPECT_THROW_MESSAGE(MoravelOpAtomAssetInfoExtractor().extract(session, *asset), Exceptions::InvalidFormat,
                         L"The media asset is not from OpAtom type");
}

TEST_F(OpAtomDescription, ClipIsTheSameFromItsAAFAndFromItsFilesAlone)
{
    namespace Warnings = Utilities::WarningHelper;
    // The queue is one for the process, and warnings left by earlier tests would make the last
    // check fail. The loop needs no body, as popping in the condition both removes a warning and
    // tells when none is left.
    while (Warnings::WarningQueue::getInstance().popWarning()) {
    }
    // The two jobs list the files in different orders, neither of them that of the tracks, so
    // equal results mean that the order comes from the clip itself.
    const MoravelOpAtomMediaSession withAAF(opAtomJob(paths({1, 2, 0}), std::nullopt, clip().aafPath));
    const MoravelOpAtomMediaSession withoutAAF(opAtomJob(paths({2, 0, 1})));
    const AssetInfo_ptr fromAAF = MoravelOpAtomAssetInfoExtractor().extract(withAAF, false);
    const AssetInfo_ptr fromFiles = MoravelOpAtomAssetInfoExtractor().extract(withoutAAF, false);

    for (const AssetInfo_ptr& asset : {fromAAF, fromFiles}) {
        EXPECT_EQ(asset->m_containerKind, AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        EXPECT_EQ(asset->m_duration, MXF::SDK::Templates::Rational64(4, 25));
        EXPECT_EQ(asset->m_materialID, clip().masterMob.umid());
        // Ten hours at 25 frames per second: 10 * 3600 * 25 = 900000 frames.
        EXPECT_EQ(asset->m_startTimecode.toFrameCounter(), 10 * 3600 * 25);
        ASSERT_EQ(asset->m_tracks.size(), 3u);
        for (std::size_t index = 0; index < 3; ++index) {
            const std::string& path = clip().tracks[index].path;
            EXPECT_EQ(asset->m_tracks[index]->m_mediaFile, std::wstring(path.begin(), path.end())) << index;
            EXPECT_EQ(asset->m_tracks[index]->m_editRate, 25) << index;
        }
        EXPECT_EQ(dynamic_cast<const PictureTrackInfo&>(*asset->m_tracks[0]).m_pictureEssenceEncoding,
                  PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50);
    }
    // Compared with each other and not with a fixed value: what matters is that both ways lead to
    // the same physical source.
    EXPECT_EQ(fromAAF->m_sourceInfo.m_physicalSourceID, fromFiles->m_sourceInfo.m_physicalSourceID);
    // Each atom's master mob plays the other atoms too, whose file mobs it does not hold: nothing is amiss.
    EXPECT_FALSE(Warnings::WarningQueue::getInstance().popWarning());
}

TEST_F(OpAtomDescription, TrackOfTheAAFWithoutItsFileIsRefused)
{
    // The AAF still describes three tracks while the job gives two files. Without the AAF nothing
    // but the atoms would describe the clip; here its own list of tracks exposes the gap.
    const MoravelOpAtomMediaSession session(opAtomJob(paths({0, 2}), std::nullopt, clip().aafPath));
    EXPECT_THROW_MESSAGE(MoravelOpAtomAssetInfoExtractor().extract(session, false), Exceptions::InvalidFormat,
                         L"has no atom among the media files that the job gives");
}

TEST_F(OpAtomDescription, FileOfAnotherWriterIsDescribedWithItsTimecodeAndTape)
{
    const std::string picture = opAtomPictureClip({.coding = ClipCoding::DV50, .frames = 3});
    const MoravelOpAtomMediaSession session(opAtomJob({picture}));
    const AssetInfo_ptr asset = MoravelOpAtomAssetInfoExtractor().extract(session, false);

    ASSERT_EQ(asset->m_tracks.size(), 1u);
    const auto& track = dynamic_cast<const PictureTrackInfo&>(*asset->m_tracks[0]);
    // Interlaced DV stores each field on its own.
    EXPECT_EQ(
        std::to_string(track.m_storedWidth) + "x" + std::to_string(track.m_storedHeight * 2),
        outputOf("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 " + picture)
            .substr(0, 7));
    EXPECT_EQ(asset->m_startTimecode.toFrameCounter(), 10 * 3600 * 25);
    EXPECT_EQ(asset->m_duration, MXF::SDK::Templates::Rational64(3, 25));
    ASSERT_TRUE(asset->m_sourceInfo.m_physicalSourceName.has_value());
    EXPECT_EQ(*asset->m_sourceInfo.m_physicalSourceName, L"Reel 1");
}

/// ffmpeg describes its atoms of RGB codestreams by a CDCI descriptor, of 4:4:4 with the identity coding equations:
/// they are RGB, as in its OP1a files, or a transcode swaps their colours; the descriptor's black and white are then
/// the components' levels.
TEST_F(OpAtomDescription, JPEG2000OfTheIdentityCodingEquationsIsRGB)
{
    // The first element is spelled out as a std::pair so that its type can be deduced; the second
    // can then be a plain brace list.
    for (const auto& [options, model] :
         {std::pair{"-pix_fmt rgb24", COLORMODEL_RGB}, {"-pix_fmt yuv444p", COLORMODEL_YUV}}) {
        SCOPED_TRACE(options);
        const std::string picture =
            opAtomPictureClip({.coding = ClipCoding::JPEG2000, .frames = 1, .options = options});
        const MoravelOpAtomMediaSession session(opAtomJob({picture}));
        const AssetInfo_ptr asset = MoravelOpAtomAssetInfoExtractor().extract(session, false);
        ASSERT_EQ(asset->m_tracks.size(), 1u);
        const auto& track = dynamic_cast<const PictureTrackInfo&>(*asset->m_tracks[0]);
        ASSERT_TRUE(track.m_compressedData);
        EXPECT_EQ(track.m_compressedData->m_colorModel, model);
        // Exactly one of the two sets of levels may be present: RGB pictures carry 0 and 255 and
        // no CDCI data, although the file's descriptor is a CDCI one, and YUV pictures the
        // reverse.
        EXPECT_EQ(track.m_rgbaData, model == COLORMODEL_RGB ? std::optional(RGBAData{0, 255}) : std::nullopt);
        EXPECT_EQ(track.m_cdciData.has_value(), model == COLORMODEL_YUV);
    }
}

/// An atom of ffmpeg's whose tape becomes a set of a writer's own, keyed by a UUID, which also stands where a decoder
/// must skip it: as atoms made from files are, it names no physical source.
std::string atomOfNoPhysicalSource(const TempDirectory& folder)
{
    const std::string picture = opAtomPictureClip({.coding = ClipCoding::DV50, .frames = 3});
    std::string bytes = readFile(picture);
    const TestSupport::FileInMemory parsed(bytes);
    // The explicit length of 16 keeps the final zero byte, at which a constructor from a plain C
    // string would stop.
    const std::string sourcePackageKey("\x06\x0e\x2b\x34\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x37\x00", 16);
    const std::string darkKey("\x80\x53\x08\x00\x36\x21\x08\x04\xb3\xb3\x98\xa5\x1c\x90\x11\xd4", 16);
    int hidden = 0;
    for (const auto* package : parsed.metadata->sets<MXF::SDK::Metadata::Structural::SourcePackage>()) {
        // The physical source is recognised by its tape descriptor; the file's own source package
        // has another descriptor and must stay readable.
        if (!dynamic_cast<const MXF::SDK::Metadata::Structural::TapeDescriptor*>(package->descriptor()))
            continue;
        const auto& uid = package->instanceUID().bytes();
        // The set's first item with its unique ID as value makes a pattern that leads to this
        // package alone, where searching for the set key would also hit the file package.
        const std::string firstItem = "\x3c\x0a\x00\x10"s + std::string(uid.begin(), uid.end());
        // Goes through the whole file because the metadata may be repeated, and a copy left intact
        // could still supply the physical source.
        for (std::size_t at = bytes.find(firstItem); at != std::string::npos; at = bytes.find(firstItem, at + 1)) {
            const std::size_t setStart = bytes.rfind(sourcePackageKey, at);
            EXPECT_LT(at - setStart, 32u) << "the key and length of the set before its first item";
            // Both keys are 16 bytes long, so the set keeps its length and nothing behind it
            // moves. The reader skips the set by its unknown key, and offsets recorded elsewhere
            // in the file still hold.
            bytes.replace(setStart, darkKey.size(), darkKey);
            ++hidden;
        }
    }
    // Guards the helper itself: if nothing were hidden, the tests that use it would run on an
    // ordinary atom with a tape.
    EXPECT_GT(hidden, 0);
    const std::string atom = folder.file("atom.mxf");
    writeFile(atom, bytes);
    return atom;
}

/// Atoms made from files may name no physical source, and then the file is its own import source.
TEST_F(OpAtomDescription, FileThatNamesNoPhysicalSourceIsDescribedAsAnImport)
{
    const TempDirectory folder;
    const std::string atom = atomOfNoPhysicalSource(folder);
    const MoravelOpAtomMediaSession session(opAtomJob({atom}));
    const AssetInfo_ptr asset = MoravelOpAtomAssetInfoExtractor().extract(session, false);
    ASSERT_EQ(asset->m_tracks.size(), 1u);
    EXPECT_EQ(asset->m_startTimecode.toFrameCounter(), 10 * 3600 * 25) << "the material package's timecode";
    const SourceInfo& source = asset->m_sourceInfo;
    EXPECT_EQ(source.m_physicalSourceDescriptor, SourceInfo::ImportDescriptor);
    EXPECT_FALSE(source.m_physicalSourceName.has_value());
    ASSERT_TRUE(source.m_physicalSourceTimecodeTrack);
    EXPECT_EQ(source.m_physicalSourceTimecodeTrack->m_timecode.toFrameCounter(), 10 * 3600 * 25);
    ASSERT_TRUE(source.m_physicalSourceID.has_value());
    // The source gets an ID of its own; sharing the file package's would make the file and its
    // source indistinguishable.
    EXPECT_FALSE(*source.m_physicalSourceID == asset->m_tracks[0]->m_packageUID) << "derived from the file package's";
}

/// Each track of a master clip is read from the instant at which the clip starts in its source: where slots of the
/// master mob have different origins, or where no physical source gives the timecode by which to find that instant
/// and the atom's own master clip starts elsewhere, the clip is refused rather than played from another instant.
TEST_F(OpAtomDescription, MasterClipWhoseTracksCannotStartTogetherIsRefused)
{
    const TempDirectory folder;
    const std::string apart = folder.file("apart.aaf");
    std::filesystem::copy_file(clip().aafPath, apart);
    const std::uint32_t picture = clip().description->m_tracks[0]->m_trackID;
    // Moves only the picture's origin by one edit unit. The expected message names the sound
    // track: the timecode counts as 1 later, which agrees with the picture's 1 but not with the
    // sound's 0.
    setMasterSlotOrigins(apart, clip().masterMob, {{picture, 1}});

    // An AAF that links the atom without its physical source, as some writers make it, and starts its clip a frame
    // into the atom's.
    const std::string atom = atomOfNoPhysicalSource(folder);
    const auto atomContainer = Moravel::CreateHelper(Moravel::ContainerIF::TYPE_MXF).OpenContainer(wide(atom));
    ASSERT_NE(atomContainer, nullptr);
    const std::string linked = folder.file("linked.aaf");
    // Saves the atom's own metadata as the AAF, so both agree in every ID and differ only in the
    // origin that is changed below.
    Moravel::saveFile(wide(linked), atomContainer->serialize());
    const Moravel::MobID master = atomContainer->GetMasterMobIDs().front();
    const MoravelOpAtomMediaSession alone(opAtomJob({atom}));
    // The track ID is taken from an extraction without the AAF, which also shows that the atom
    // alone is accepted and that the refusal below is due to the moved origin.
    const std::uint32_t atomPicture = MoravelOpAtomAssetInfoExtractor().extract(alone, false)->m_tracks[0]->m_trackID;
    setMasterSlotOrigins(linked, master, {{atomPicture, 1}});

    const struct {
        const char* name;
        std::vector<std::string> paths;
        std::string aaf;
        std::wstring message;
    } cases[] = {
        {"slots of different origins", paths(), apart,
         L"The master clip of the AAF starts its track with ID " +
             std::to_wstring(clip().description->m_tracks[1]->m_trackID) + L" 0 edit units later in the atom '" +
             wide(clip().tracks[1].path) +
             L"' than the atom's own master clip does, and its timecode is 1 edit units later than the atom's"},
        {"no physical source",
         {atom},
         linked,
         L"The master clip of the AAF starts its track with ID " + std::to_wstring(atomPicture) +
             L" 1 edit units later in the atom '" + wide(atom) +
             L"' than the atom's own master clip does, and its timecode is 0 edit units later than the atom's: a track "
             L"is found in its atom by the timecode that a physical source gives, so that the clip is refused rather "
             L"than played from another edit unit."},
    };
    for (const auto& [name, files, aaf, message] : cases) {
        SCOPED_TRACE(name);
        const MoravelOpAtomMediaSession session(opAtomJob(files, std::nullopt, aaf));
        // The refusal is NotImplemented and not InvalidFormat, as in the tests of missing atoms:
        // such a clip is well formed but cannot be served from the right instant.
        EXPECT_THROW_MESSAGE(MoravelOpAtomAssetInfoExtractor().extract(session, false), Exceptions::NotImplemented,
                             message);
    }
}

TEST_F(OpAtomDescription, VC3OfPrivateLabelsIsToldByItsBitstream)
{
    const std::string standard = opAtomPictureClip({.coding = ClipCoding::VC3, .frames = 2});
    const TempDirectory folder;
    writeFile(folder.file("private.mxf"), withPrivateVC3Labels(readFile(standard)));

    // Returns the track by value, so it remains usable after the session and asset are gone. The
    // checked at() stands in for ASSERT_EQ, which gtest allows only in functions returning void.
    const auto described = [](const std::string& path) {
        const MoravelOpAtomMediaSession session(opAtomJob({path}));
        const AssetInfo_ptr asset = MoravelOpAtomAssetInfoExtractor().extract(session, false);
        return dynamic_cast<const PictureTrackInfo&>(*asset->m_tracks.at(0));
    };
    const PictureTrackInfo track = described(folder.file("private.mxf"));
    EXPECT_EQ(track.m_pictureEssenceEncoding, described(standard).m_pictureEssenceEncoding);
    // Equality with the standard file alone would also hold if both were told wrongly, so the
    // encoding is pinned down as well.
    EXPECT_EQ(track.m_pictureEssenceEncoding, PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_VC3_1253)
        << "36 Mb/s at 1080p";
}

/// A writer that records no VCID leaves the XDCAM variant to the samples and the bit rate of the MPEG descriptor.
TEST_F(OpAtomDescription, LongGOPFileWithoutVCIDIsToldXDCAMByItsBitRate)
{
    const std::string picture = opAtomPictureClip({.coding = ClipCoding::MPEG2HD422, .frames = 3});
    const MoravelOpAtomMediaSession session(opAtomJob({picture}));
    const AssetInfo_ptr asset = MoravelOpAtomAssetInfoExtractor().extract(session, false);

    ASSERT_EQ(asset->m_tracks.size(), 1u);
    const auto& track = dynamic_cast<const PictureTrackInfo&>(*asset->m_tracks[0]);
    // Confirms the premise: with no VCID recorded, the encoding below can only have been told by
    // other properties.
    EXPECT_EQ(track.m_vcid, 0u);
    EXPECT_EQ(track.m_videoBitRate, 50'000'000u);
    EXPECT_EQ(track.m_pictureEssenceEncoding, PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50);
}

/// Some writers describe an atom's MPEG-2 pictures without their bit rate: the first sequence header tells it, as the
/// same pictures of a descriptor that states it are told XDCAM-HD 50.
TEST_F(OpAtomDescription, LongGOPFileWithoutItsBitRateIsToldXDCAMByItsSequenceHeader)
{
    std::string atom = readFile(opAtomPictureClip({.coding = ClipCoding::MPEG2HD422, .frames = 3}));
    // The primer maps the descriptor's BitRate to a label that names nothing.
    const std::string bitRate = "\x06\x0e\x2b\x34\x01\x01\x01\x05\x04\x01\x06\x02\x01\x0b\x00\x00"s;
    const std::size_t at = atom.find(bitRate);
    ASSERT_NE(at, std::string::npos);
    // Changes one byte of the 16-byte label and keeps its length. The value is still in the
    // descriptor, but its local tag no longer leads to BitRate, so a reader finds the property
    // absent.
    atom[at + 13] = '\x7f';
    const TempDirectory folder;
    writeFile(folder.file("unrated.mxf"), atom);

    const MoravelOpAtomMediaSession session(opAtomJob({folder.file("unrated.mxf")}));
    const AssetInfo_ptr asset = MoravelOpAtomAssetInfoExtractor().extract(session, false);
    ASSERT_EQ(asset->m_tracks.size(), 1u);
    const auto& track = dynamic_cast<const PictureTrackInfo&>(*asset->m_tracks[0]);
    // The same rate as in the test before, now obtained from the pictures, so the encoding must
    // come out the same too.
    EXPECT_EQ(track.m_videoBitRate, 50'000'000u);
    EXPECT_EQ(track.m_pictureEssenceEncoding, PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50);
}

/// The clip of an atom holds all of its samples, which shows which of a contradicting BlockAlign and QuantizationBits
/// the writer meant, and whether the sampling rate is that of the clip.
TEST_F(OpAtomDescription, TakesTheSampleSizeThatTheSoundClipHolds)
{
    // Three frames last 3/25 seconds, which at 48000 Hz are 5760 samples; in 2 bytes each they
    // fill 11520 bytes. The cases below are all judged against this size.
    const std::string atom = readFile(opAtomSoundClip({.frames = 3}));
    // Every copy of the descriptor, in the header and the footer alike.
    const auto patched = [&](std::string bytes, const std::string& item, const std::string& value) {
        std::size_t count = 0;
        for (std::size_t at = bytes.find(item); at != std::string::npos; at = bytes.find(item, at + 1), ++count)
            bytes.replace(at + item.size(), value.size(), value);
        EXPECT_GT(count, 0u);
        return bytes;
    };
    const std::string bits = "\x3d\x01\x00\x04"s;
    const std::string blockAlign = "\x3d\x0a\x00\x02"s;
    const std::string samplingRate = "\x3d\x03\x00\x08"s;
    // Worked against 11520 bytes: samples of 3 bytes would need 17280, so wherever 2 bytes compete
    // with 3, the 2 bytes win. With 5 bytes against 24 bits, 28800 and 17280 both miss. At 32 kHz
    // only 3840 samples or 7680 bytes would be due, and 4-byte samples, though consistent with 32
    // bits, would need 23040.
    const struct {
        const char* name;
        std::string bytes;
        std::wstring refusal; ///< Empty where the track is described with 16 bits in samples of 2 bytes.
    } cases[] = {
        {"the stated file", atom, L""},
        {"24 bits in samples of 2 bytes", patched(atom, bits, "\0\0\0\x18"s), L""},
        {"16 bits in samples of 3 bytes", patched(atom, blockAlign, "\0\x03"s), L""},
        {"24 bits in samples of 5 bytes", patched(patched(atom, bits, "\0\0\0\x18"s), blockAlign, "\0\x05"s),
         L"A sound descriptor states a BlockAlign of 5 bytes, ChannelCount of 1 and QuantizationBits of 24, which "
         L"contradict each other, and its elements of 11520 bytes confirm neither."},
        {"a sampling rate of 32 kHz", patched(atom, samplingRate, "\0\0\x7d\0"s),
         L"A sound element of 11520 bytes does not hold the samples of 5760 edit units at 48000/1 that an "
         L"AudioSamplingRate of 32000/1 Hz"},
        {"32 bits in samples of 4 bytes", patched(patched(atom, bits, "\0\0\0\x20"s), blockAlign, "\0\x04"s),
         L"A sound element of 11520 bytes does not hold the samples of 5760 edit units at 48000/1 that an "
         L"AudioSamplingRate of 48000/1 Hz and a BlockAlign of 4 bytes"},
    };
    for (const auto& [name, bytes, refusal] : cases) {
        SCOPED_TRACE(name);
        // A new directory for each case, so no patched file is left for the next one.
        const TempDirectory folder;
        const std::string path = folder.file("patched.mxf");
        writeFile(path, bytes);
        const MoravelOpAtomMediaSession session(opAtomJob({path}));
        if (!refusal.empty()) {
            EXPECT_THROW_MESSAGE(MoravelOpAtomAssetInfoExtractor().extract(session, false), Exceptions::InvalidFormat,
                                 refusal);
            continue;
        }
        const AssetInfo_ptr asset = MoravelOpAtomAssetInfoExtractor().extract(session, false);
        ASSERT_EQ(asset->m_tracks.size(), 1u);
        const auto& sound = dynamic_cast<const SoundTrackInfo&>(*asset->m_tracks[0]);
        // Holds for all three accepted cases, also where the descriptor states 24 bits: the depth
        // is corrected to the sample size that the clip proves.
        EXPECT_EQ(sound.m_quantizationBits, 16u);
        ASSERT_TRUE(sound.m_waveData);
        EXPECT_EQ(sound.m_waveData->m_blockAlign, 2u);
        // Follows from the corrected sample size: 48000 samples of 2 bytes per second. A stated
        // BlockAlign of 3 would have given 144000.
        EXPECT_EQ(sound.m_waveData->m_avgBytesPerSecond, 96'000u);
    }
}

} // namespace
