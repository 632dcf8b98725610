/*
 * Runs compositions saved as AAF files through the edit-list reader and checks what comes out: one
 * description of the whole sequence, the edit list of its clips, and the sources behind those
 * clips. The path is the same in most tests: build a composition, save it, make a job for its
 * path, open a session, let an extractor describe that session, then read the results from the
 * session's container. The order matters, because the extraction is what puts the edit list in the
 * container that the later checks read. Sources and their sessions are then tried alone, across
 * threads and against a limit on open files, and the remaining tests cover rates, lengths and
 * refusals with their messages. Two master clips are written once and shared, so a test that moves
 * or alters media works on clips or copies of its own.
 */
#include "AAF/AAFAssetInfoExtractor.h"
#include "EditList/EditClip.h"
#include "EditList/EditClipSource.h"
#include "EditList/EditListAssetInfoExtractor.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditListInfoIterator.h"
#include "EditList/EditListMediaSession.h"
#include "EditList/EditTrack.h"
#include "EditList/TimelineSection.h"
#include "Library/IOFactoryInternal.h"
#include "Model/AssetInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "PresetsAndOverrides/DocumentParser.h"
#include "Utilities/WarningQueue.h"
#include "platform/AAF/Descriptors/Descriptors.h"
#include "platform/AAF/Descriptors/Providers.h"
#include "platform/AAF/Helper.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "tests/OpAtom/AtomClip.h"
#include "tests/Support/CompositionAAF.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/FileBasedAsset.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace Moravel = Moravel14::Zuvo::Generic;
using EditList::EditListMediaSession;
using Level = LogCapture::Level;
using Rational64 = MXF::SDK::Templates::Rational<long long>;

// Compositions address a master clip by slot number, while edit lists count tracks from zero: slot
// 1 of the shared clips comes back as source track index 0 and slot 2 as index 1.
constexpr Moravel::SlotID pictureSlot = 1, soundSlot = 2;
// 48000 samples a second over 25 frames a second gives 1920. It holds for 25/1 alone; at
// 30000/1001 a frame lasts 1601.6 samples, so the tests at that rate write their sample counts
// out.
constexpr std::int64_t samplesPerFrame = 1920;

// Widens byte by byte without decoding, so it is right for ASCII text only. The paths and names
// passed here must stay within that.
std::wstring wide(const std::string& text)
{
    return {text.begin(), text.end()};
}

/// Two OP-Atom master clips of 25 frames at 25/1, each a picture and a mono sound track, which every test plays.
class SimpleSequence : public LibraryTest {
protected:
    // The clips are written at the first call and then kept for the whole run, so every test sees
    // the same mob IDs and files and none may change them. The folder is declared before the clips
    // and so is destroyed after them. The index must be 0 or 1, as nothing checks it.
    static const AtomClip& clip(int which)
    {
        static const TempDirectory folder;
        static const AtomClip clips[] = {writeAtomClip(folder, 25, 1), writeAtomClip(folder, 25, 1)};
        return clips[which];
    }

    /// A filler of 10 frames, then frames 5 to 24 of the first clip and all of the second, on a picture track and a
    /// sound track that counts samples.
    static Moravel::Composition twoClipEdit(const Moravel::MobID& a = clip(0).masterMob,
                                            const Moravel::MobID& b = clip(1).masterMob)
    {
        // Both tracks last 55 frames: 10 + 20 + 25 at 25/1 is 11/5 seconds, and 19200 + 38400 +
        // 48000 = 105600 samples at 48000 is 11/5 as well. Several tests compare with that
        // duration, so a change of any length here must be carried to them.
        Moravel::Composition edit{.name = L"Edit"};
        edit.tracks.push_back({Moravel::TrackKind::Picture,
                               25,
                               {Moravel::MediaSegment::filler(10), playedClip(a, pictureSlot, 5, 20),
                                playedClip(b, pictureSlot, 0, 25)}});
        // The same cuts as on the picture track, in samples: frame 5 of the first clip is sample
        // 9600. Each cut is a whole multiple of 1920, since a sound cut inside a frame is refused.
        edit.tracks.push_back({Moravel::TrackKind::Sound,
                               48000,
                               {Moravel::MediaSegment::filler(10 * samplesPerFrame),
                                playedClip(a, soundSlot, 5 * samplesPerFrame, 20 * samplesPerFrame),
                                playedClip(b, soundSlot, 0, 25 * samplesPerFrame)}});
        // 3600 * 25 = 90000 frames, one hour at 25 frames a second, so a start timecode that was
        // really read cannot be mistaken for a default of zero.
        edit.timecode = Moravel::TimeCode(25, false, 3600 * 25);
        return edit;
    }

    // Both shared clips go into the AAF whatever the edit plays. The path is the same at each
    // call, so a test that needs two compositions on disk at once must name its files itself.
    std::string save(const Moravel::Composition& edit) const
    {
        const std::string path = m_folder.file("edit.aaf");
        saveCompositionAAF(path, {clip(0).filelist.get(), clip(1).filelist.get()}, edit);
        return path;
    }

    // The composition travels as the meta file, and the optional locator map as a media file path.
    // An empty map name adds no media path at all, which is how a job without a map looks. There
    // is no target either; the test of the mezzanine adds one to the job itself.
    static JobDefinition sequenceJob(const std::string& aafPath, const std::string& locatorMap = "")
    {
        JobDefinition job;
        FileBasedAsset& input = job.setupFileBasedInput();
        input.assetKind(AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET);
        input.metaFilePath(wide(aafPath).c_str());
        if (!locatorMap.empty())
            input.pushBackMediaFilePath(wide(locatorMap).c_str());
        return job;
    }

    // Goes through the factory, as a host would, so the asset kind of the job chooses the session
    // class. The tests that need the concrete class construct it directly instead.
    static MediaSessionInternal_ptr open(const JobDefinition& job)
    {
        return IOFactoryInternal::getInstance().createMediaSession(job);
    }

    // The cast is to a reference, so a session of another class throws std::bad_cast here rather
    // than giving a null to check. The container belongs to the session, which must outlive the
    // returned reference.
    static EditList::EditListReadingObjectsContainer& containerOf(const MediaSessionInternal& session)
    {
        return dynamic_cast<const EditListMediaSession&>(session).getContainer();
    }

    // GoogleTest makes a new fixture object for each test, so files written here are never met by
    // another test, unlike the shared clips.
    TempDirectory m_folder;
};

TEST_F(SimpleSequence, DescribesTheCompositionAsOneAssetWithItsTimelineSections)
{
    const MediaSessionInternal_ptr session = open(sequenceJob(save(twoClipEdit())));
    EditList::EditListAssetInfoExtractor extractor;
    // Besides returning the description, this call fills the session's container, from which the
    // checks on the edit list below read.
    const AssetInfo_ptr asset = extractor.extract(*session, false);

    EXPECT_EQ(asset->m_containerKind, AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET);
    EXPECT_EQ(asset->m_duration, Rational64(11, 5));
    EXPECT_EQ(asset->m_startTimecode.toFrameCounter(), 3600 * 25);
    EXPECT_EQ(asset->m_startTimecode.frameRate(), 25);
    ASSERT_EQ(asset->m_tracks.size(), 2u);
    EXPECT_EQ(asset->m_tracks[0]->m_trackID, 1u);
    EXPECT_EQ(asset->m_tracks[1]->m_trackID, 2u);
    const SourceInfo& source = asset->m_sourceInfo;
    EXPECT_EQ(source.m_physicalSourceDescriptor, SourceInfo::ImportDescriptor);
    ASSERT_NE(source.m_physicalSourceTimecodeTrack, nullptr);
    EXPECT_EQ(source.m_physicalSourceTimecodeTrack->m_trackID, 1u);
    EXPECT_EQ(source.m_physicalSourceTimecodeTrack->m_editRate, MXF::SDK::Templates::Rational<int>(25));
    EXPECT_EQ(source.m_physicalSourceTimecodeTrack->m_timecode.toFrameCounter(), 3600 * 25);

    // Without a target the container keeps the list but gets no mezzanine.
    const EditList::EditListReadingObjectsContainer& container = containerOf(*session);
    EXPECT_EQ(container.mezzanineFormat(), nullptr);
    const EditList::EditListInfo_ptr editList = container.editListInfo();
    ASSERT_NE(editList, nullptr);
    ASSERT_EQ(editList->tracksCount(), 2u);
    // In seconds: 10/25 = 2/5 of filler, 20/25 = 4/5 of the first clip, 25/25 = 1 of the second.
    // The first clip enters at frame 5, so its source starts at 5/25 = 1/5. One table serves both
    // tracks because samples and frames must come to the same times.
    const Rational64 lengths[] = {{2, 5}, {4, 5}, {1, 1}};
    const Rational64 starts[] = {{0, 1}, {1, 5}, {0, 1}};
    for (std::size_t trackIndex = 0; trackIndex < 2; ++trackIndex) {
        const EditList::EditTrack_const_ptr track = editList->track(trackIndex);
        ASSERT_EQ(track->clipsCount(), 3u);
        EXPECT_TRUE(track->clip(0)->isFiller());
        for (std::size_t index = 0; index < 3; ++index) {
            EXPECT_EQ(track->clip(index)->length(), lengths[index]) << trackIndex << "/" << index;
            EXPECT_EQ(track->clip(index)->sourceStartTime(), starts[index]) << trackIndex << "/" << index;
        }
        // Clip 1 plays slot 1 on the picture track and slot 2 on the sound track, which are source
        // tracks 0 and 1, so the expected index equals the index of the track being checked.
        EXPECT_EQ(track->clip(1)->sourceTrackIndex(), trackIndex);
        // Clips of one master clip share one source, which reaches its files.
        EXPECT_NE(dynamic_cast<const EditList::EditClipSource*>(track->clip(1)->source().get()), nullptr);
        // Pointers are compared, not contents: picture and sound of one master clip must share a
        // single source object, while the clip after it has another. The sharing is what lets the
        // media be opened once for both.
        EXPECT_EQ(track->clip(1)->source(), editList->track(0)->clip(1)->source());
        EXPECT_NE(track->clip(1)->source(), track->clip(2)->source());
    }

    std::vector<Rational64> sectionStarts;
    EditList::EditListInfoIterator sections(editList);
    // The iterator ends with a null section. The starts add up the lengths: 0, then 2/5, then 2/5
    // + 4/5 = 6/5, then 6/5 + 1 = 11/5. The fourth section thus starts at the end of the
    // composition, so three clips give four sections.
    while (const EditList::TimelineSection_ptr section = sections.nextSection())
        sectionStarts.push_back(section->startPosition());
    EXPECT_EQ(sectionStarts, (std::vector<Rational64>{{0, 1}, {2, 5}, {6, 5}, {11, 5}}));
}

TEST_F(SimpleSequence, ClipSourcesFindMovedMediaThroughTheLocatorMap)
{
    // This test moves the media away, so it writes its own clips. Moving the files of the shared
    // ones would leave every later test without media.
    const TempDirectory written, moved;
    const AtomClip clips[] = {writeAtomClip(written, 25, 1), writeAtomClip(written, 25, 1)};
    const std::string aafPath = m_folder.file("moved.aaf");
    saveCompositionAAF(aafPath, {clips[0].filelist.get(), clips[1].filelist.get()},
                       twoClipEdit(clips[0].masterMob, clips[1].masterMob));

    // The map names each file package's new place, as the composition's AAF describes the package.
    EditList::NetworkLocatorMap locations;
    const auto aaf = Moravel::CreateHelper(Moravel::ContainerIF::TYPE_AAF).OpenContainer(wide(aafPath));
    ASSERT_NE(aaf, nullptr);
    for (const AtomClip& clip : clips) {
        AAF::AAFAssetInfoExtractor extractor;
        // The AAF holds two master clips, and the extractor describes the one it is told to, hence
        // one extractor with its own mob ID for each clip.
        extractor.setMasterMobID(clip.masterMob);
        const AssetInfo_ptr described = extractor.extract(*aaf, false);
        for (const EssenceTrackInfo_ptr& track : described->m_tracks) {
            const std::string from(track->m_mediaFile.begin(), track->m_mediaFile.end());
            const std::string to = moved.file(std::filesystem::path(from).filename());

            // The AAF is already saved and its locators are not rewritten, so from here on they
            // name files that are gone. Only the map leads to the media.
            std::filesystem::rename(from, to);
            locations.emplace(track->m_packageUID, wide(to));
        }
    }
    // Two clips with a picture and a sound file each. A smaller count would mean that two tracks
    // reported the same package, since emplace keeps the first entry for a key.
    ASSERT_EQ(locations.size(), 4u);
    const std::string mapPath = m_folder.file("locations.xml");
    const Kiv::DataIO::BufferHolder map = EditList::serializeToXML(locations);
    // The serialised map is a buffer with a length, not a terminated string, so the size must be
    // passed along.
    writeFile(mapPath, std::string(reinterpret_cast<const char*>(map.ptr()), map.size()));

    // Segments 1 and 2 are the two master clips; segment 0 is the filler, which plays no media.
    // The session must have been described before, or there is no edit list to ask.
    const auto clipSources = [](const MediaSessionInternal& session) {
        const EditList::EditListInfo_ptr editList = containerOf(session).editListInfo();
        return std::vector{editList->track(0)->clip(1)->source(), editList->track(0)->clip(2)->source()};
    };
    {
        const MediaSessionInternal_ptr session = open(sequenceJob(aafPath, mapPath));
        EditList::EditListAssetInfoExtractor extractor;
        extractor.extract(*session, false);
        // Capturing starts after the composition is described, so the locator messages found below
        // come from the sources' own extraction.
        const LogCapture log;
        for (const EditList::IEditSource_ptr& source : clipSources(*session)) {
            const AssetInfo_const_ptr asset = source->extract();
            // The comparison is of pointers, so a second call must return the very same object,
            // not an equal one.
            EXPECT_EQ(source->extract(), asset) << "computed once";
            EXPECT_EQ(asset->m_containerKind, AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
            ASSERT_EQ(asset->m_tracks.size(), 2u);
            for (const EssenceTrackInfo_ptr& track : asset->m_tracks) {
                EXPECT_EQ(track->m_mediaFile, locations.at(track->m_packageUID));
                EXPECT_TRUE(log.contains(Level::Info, L"SimpleSequence Network Locator map provided. Retrieved '" +
                                                          track->m_mediaFile + L"' URL for package with ID: '" +
                                                          track->m_packageUID.toString() + L"'."));
            }
        }
    }

    // Describing the composition still succeeds without the map, although the media has moved:
    // this edit opens on a filler, and the missing file is met only when the clip's source is
    // asked.
    const MediaSessionInternal_ptr unmapped = open(sequenceJob(aafPath));
    EditList::EditListAssetInfoExtractor extractor;
    extractor.extract(*unmapped, false);
    EXPECT_THROW(clipSources(*unmapped).front()->extract(), Exceptions::BaseException);
}

/// A source that the composition's AAF describes, as the reader makes it.
class DescribedSource final : public EditList::IEditSource {
public:
    // The session manager tells sources apart by this ID, so two sources that should not share a
    // session need different ones. The default serves a test with a single source.
    explicit DescribedSource(AssetInfo_ptr asset, const wchar_t* id = L"0a0b") : m_asset(std::move(asset)), m_id(id) {}
    // Hands out the stored pointer without copying, so a test can tell by comparing pointers
    // whether a clip source passed the description on or made its own.
    AssetInfo_const_ptr extract() const override { return m_asset; }
    const EditList::EditSourceID& id() const override { return m_id; }

private:
    AssetInfo_ptr m_asset;
    EditList::EditSourceID m_id;
};

/// Asks every source for a picture modifier with its own AFD, or for nothing.
class AFDRule final : public EditList::IEditSourceOverrideRule {
public:
    explicit AFDRule(std::optional<std::uint8_t> afd) : m_afd(afd) {}

    // A rule without a value returns empty overrides, which must add nothing to the merged result.
    // The source is not looked at, so one rule answers alike for each of them.
    PresetsAndOverrides::SourceOverrides createSourceOverrides(const EditList::IEditSource&) const override
    {
        PresetsAndOverrides::SourceOverrides overrides;
        if (m_afd) {
            auto modifier = std::make_shared<PresetsAndOverrides::PictureTrackInfoModifier>();
            modifier->m_activeFormatDescriptor = m_afd;
            overrides.m_trackParameters.m_trackInfoModifiers.push_back(modifier);
        }
        return overrides;
    }

private:
    std::optional<std::uint8_t> m_afd;
};

TEST_F(SimpleSequence, AClipSourceOpensItsMediaWithTheOverridesOfAllRules)
{
    // The AAF named here is never written. The session is wanted for its source session manager
    // alone, and nothing in this test asks it to read the composition.
    const auto session = std::make_shared<EditListMediaSession>(sequenceJob(m_folder.file("unused.aaf")));
    EditList::EditListSessionManager& manager = session->getContainer().sourceSessionManager();
    // Each query is paired with a return, which tells the manager that the session is no longer in
    // use. The input asset is copied before that, so the caller does not depend on the session
    // staying open.
    const auto inputOf = [&](const EditList::IEditSource& source) {
        const MediaSessionInternal_ptr opened = manager.querySourceSession(source.id());
        FileBasedAsset input = dynamic_cast<const FileBasedAsset&>(*opened->jobDefinition().inputAsset());
        manager.returnSourceSession(opened.get());
        return input;
    };

    // The description as an AAF gives it, without what only the files tell.
    const auto aaf = Moravel::CreateHelper(Moravel::ContainerIF::TYPE_AAF).OpenContainer(wide(save(twoClipEdit())));
    ASSERT_NE(aaf, nullptr);
    AAF::AAFAssetInfoExtractor extractor;
    extractor.setMasterMobID(clip(0).masterMob);
    const AssetInfo_ptr described = extractor.extract(*aaf, false);
    // The precondition of the test: the AAF alone leaves the edit unit size at 0. If it were
    // already known here, a description completed from the files would prove nothing.
    ASSERT_EQ(described->m_tracks[0]->m_boundedEditUnitSize, 0u);
    // Three rules in order: a modifier with 9, nothing, a modifier with 10. Two modifiers must
    // arrive, in that order, so the rules are merged and not replaced by the last one.
    const EditList::EditClipSource source(
        *session, std::make_shared<DescribedSource>(described),
        {std::make_shared<AFDRule>(9), std::make_shared<AFDRule>(std::nullopt), std::make_shared<AFDRule>(10)});
    const LogCapture log;
    const AssetInfo_const_ptr asset = source.extract();
    EXPECT_EQ(source.extract(), asset);
    EXPECT_NE(asset, described) << "a copy, completed from the files";
    ASSERT_EQ(asset->m_tracks.size(), 2u);

    // The session that described the files is handed out again.
    const FileBasedAsset input = inputOf(source);
    // The source was extracted twice and its session queried once more, yet just one creation may
    // be logged. Each comparison adds 0 or 1 to the count.
    std::size_t created = 0;
    for (const std::wstring& line : log.lines(Level::Info))
        created += line.starts_with(L"Creating duplicating source session with ID = '0a0b'.");
    EXPECT_EQ(created, 1u);
    EXPECT_EQ(input.assetKind(), AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    ASSERT_EQ(input.mediaFilePathsCount(), 2u);
    // Media paths follow the order of the tracks, so index 1 is the file of the sound track.
    EXPECT_EQ(std::wstring(input.mediaFilePath(1)), wide(clip(0).tracks[1].path));
    // The overrides reach the session as a serialised document in the job, so they are parsed back
    // to see what the opened media was really given.
    const auto overrides = PresetsAndOverrides::DocumentParser::loadOverridesFromBuffer(input.presetsAndOverrides());
    ASSERT_NE(overrides, nullptr);
    const auto& modifiers = overrides->m_trackParameters.m_trackInfoModifiers;
    ASSERT_EQ(modifiers.size(), 2u);
    for (std::size_t index = 0; index < 2; ++index) {
        const auto* picture =
            dynamic_cast<const PresetsAndOverrides::PictureTrackInfoModifier*>(modifiers[index].get());
        ASSERT_NE(picture, nullptr);
        // Gives 9 for index 0 and 10 for index 1, the values of the first and third rule.
        EXPECT_EQ(picture->m_activeFormatDescriptor, 9 + index);
    }

    // The new ID matters: under '0a0b' the manager could hand back the session that was opened
    // with overrides, and the check for none would look at the wrong job.
    const EditList::EditClipSource plain(*session, std::make_shared<DescribedSource>(described, L"0c"),
                                         {std::make_shared<AFDRule>(std::nullopt)});
    plain.extract();
    const FileBasedAsset plainInput = inputOf(plain);
    // The pointer is borrowed from plainInput, which must stay alive while it is read. A null and
    // an empty text both count as having no overrides.
    const char* const none = plainInput.presetsAndOverrides();
    EXPECT_TRUE(none == nullptr || *none == 0);
}

TEST_F(SimpleSequence, ClipsOnSeveralThreadsShareOneDescriptionOfTheirSource)
{
    const MediaSessionInternal_ptr session = open(sequenceJob(save(twoClipEdit())));
    // The composition is described before any thread starts, so the threads share a finished edit
    // list and compete only in the sources' extraction.
    EditList::EditListAssetInfoExtractor().extract(*session, false);
    const EditList::EditListInfo_ptr editList = containerOf(*session).editListInfo();
    const LogCapture log;
    // Sized in advance so that it never reallocates. Each thread writes its own element, which
    // needs no lock, and the elements are read only after every thread has been joined.
    std::vector<AssetInfo_const_ptr> described(4);
    std::vector<std::thread> readers;
    for (std::size_t index = 0; index < described.size(); ++index) {
        // The picture and the sound clip of the second master clip, twice each.
        const EditList::IEditSource_ptr source = editList->track(index % 2)->clip(2)->source();
        // The source and the index are captured by value because both change or end with the
        // loop's iteration; only the result vector, which outlives the threads, is captured by
        // reference. The threads just store, and the comparisons are left to the main thread.
        readers.emplace_back([&described, source, index] { described[index] = source->extract(); });
    }
    for (std::thread& reader : readers)
        reader.join();
    for (const AssetInfo_const_ptr& asset : described)
        EXPECT_EQ(asset, described.front());
    // Four null pointers would pass the comparison above, so one of them must be shown to point at
    // something.
    EXPECT_NE(described.front(), nullptr);
    std::size_t created = 0;
    for (const std::wstring& line : log.lines(Level::Info))
        created += line.find(L"Creating duplicating source session") != std::wstring::npos;
    // Four calls from four threads on one source may create a single session. Two would mean that
    // a second caller did not wait for the first one's result.
    EXPECT_EQ(created, 1u);
}

/// The descriptors that the process holds open on files of a folder.
std::size_t openFilesIn(const std::string& folder)
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // The error code keeps an entry that cannot be read as a link from throwing; it is
        // skipped. The descriptor of this very iteration is listed too, but its target lies under
        // /proc and is not counted.
        std::error_code failed;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), failed);
        // The added slash keeps a folder 'a' from matching files of a sibling 'ab'.
        count += !failed && target.string().starts_with(folder + "/");
    }
    return count;
}

TEST_F(SimpleSequence, KeepsAtMostTenSourcesOpenAndClosesThemAll)
{
    const TempDirectory media;
    std::vector<AtomClip> clips;
    // Two frames each, because the first clip is played twice: frame 0 at the start and frame 1 at
    // the end. Twelve clips are two more than the ten that may be open at once.
    for (int index = 0; index < 12; ++index)
        clips.push_back(writeAtomClip(media, 2, 0));
    // One frame of each clip, then the first again.
    Moravel::Composition edit{.name = L"Twelve"};
    edit.tracks.push_back({Moravel::TrackKind::Picture, 25});
    std::vector<const Moravel::Filelist*> filelists;
    for (const AtomClip& clip : clips) {
        edit.tracks[0].segments.push_back(playedClip(clip.masterMob, pictureSlot, 0, 1));
        filelists.push_back(clip.filelist.get());
    }
    // This thirteenth segment gives the first source a use long after its first one, so the
    // manager has a reason to keep that session while the eleven others run out of uses.
    edit.tracks[0].segments.push_back(playedClip(clips[0].masterMob, pictureSlot, 1, 1));
    const std::string aafPath = m_folder.file("twelve.aaf");
    saveCompositionAAF(aafPath, filelists, edit);

    const LogCapture log;
    {
        // The session lives in an inner block so that it is gone before the last check. The media
        // folder is declared outside and is still there to be searched.
        MediaSessionInternal_ptr session = open(sequenceJob(aafPath));
        EditList::EditListAssetInfoExtractor().extract(*session, false);
        const EditList::EditListInfo_ptr editList = containerOf(*session).editListInfo();
        EditList::EditListSessionManager& manager = containerOf(*session).sourceSessionManager();
        ASSERT_EQ(editList->track(0)->clipsCount(), 13u);

        // Each source is described as its section starts.
        for (std::size_t index = 0; index < 12; ++index) {
            // Each section is one frame long, so section n starts at n/25. The manager judges by
            // this position which sources are still to be used, so it is set before each source is
            // asked.
            manager.setCompositionPosition(Rational64(static_cast<long long>(index), 25));
            editList->track(0)->clip(index)->source()->extract();
            EXPECT_LE(openFilesIn(media.path()), 10u) << index;
        }
        // Guards the limit checked in the loop: a count that was always 0 would satisfy 'at most
        // ten' without anything having been opened.
        EXPECT_GT(openFilesIn(media.path()), 0u);

        // At the first source's second use the others are done with.
        manager.setCompositionPosition({12, 25});
        // The ID of a clip's source is made from the 32 bytes of its master mob's ID, so the test
        // can build it without asking the edit list.
        const EditList::EditSourceID first(clips[0].masterMob.buffer(), 32);
        const MediaSessionInternal_ptr again = manager.querySourceSession(first);
        manager.returnSourceSession(again.get());
        // The session was returned just above, and the same object comes back: a source that is
        // still to be played is kept open between uses.
        EXPECT_EQ(manager.querySourceSession(first), again);
        manager.returnSourceSession(again.get());
        EXPECT_FALSE(log.contains(L"Releasing source session with ID = { " + first.to_string()));

        const EditList::EditSourceID last(clips[11].masterMob.buffer(), 32);
        // The last clip's only section started at 11/25 and is over at 12/25, so returning its
        // session releases it instead of keeping it. The message states that position.
        manager.returnSourceSession(manager.querySourceSession(last).get());
        EXPECT_TRUE(log.contains(Level::Info, L"Releasing source session with ID = { " + last.to_string() +
                                                  L" } as it is not going to be used in composition. Current "
                                                  L"CompositionPosition = 12/25."));
    }
    // With the sessions destroyed, no descriptor on the media may be left, including that of the
    // source which was still to be used.
    EXPECT_EQ(openFilesIn(media.path()), 0u);
}

TEST_F(SimpleSequence, AClipSourceRefusesMediaItCannotOpen)
{
    const auto session = std::make_shared<EditListMediaSession>(sequenceJob(m_folder.file("unused.aaf")));
    // Builds a description with two tracks on the same media path, cloned from a real one so that
    // only the kind and the path are out of the ordinary. The clones matter because the original
    // belongs to a clip that all tests share.
    const auto assetOf = [](AssetKind kind, std::wstring mediaFile) {
        auto asset = std::make_shared<AssetInfo>();
        asset->m_containerKind = kind;
        auto track = clip(0).description->m_tracks.front()->clone();
        track->m_mediaFile = std::move(mediaFile);
        asset->m_tracks = {track, track->clone()};
        return asset;
    };
    const auto sourceOf = [&](AssetKind kind, std::wstring mediaFile) {
        return EditList::EditClipSource(*session, std::make_shared<DescribedSource>(assetOf(kind, mediaFile)), {});
    };
    // These kinds are no master clips, and the message is about the kind although the named file
    // does not exist: the refusal does not come from trying to open it.
    for (const AssetKind kind : {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, AssetKind::IMF_MEDIA_ASSET})
        EXPECT_THROW_MESSAGE(sourceOf(kind, L"/a.mxf").extract(), Exceptions::InvalidFormat,
                             L"Invalid input asset type when extracting final asset info in EditClipSource.");

    // Plug-in media is read as its AAF describes it.
    const AssetInfo_ptr linked = assetOf(AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET, L"");
    // The very same pointer comes back, so no copy is made and no file is opened, which is also
    // why the empty media path does no harm here.
    EXPECT_EQ(EditList::EditClipSource(*session, std::make_shared<DescribedSource>(linked), {}).extract(), linked);

    const LogCapture log;
    EXPECT_THROW_MESSAGE(sourceOf(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, L"").extract(), Exceptions::InvalidElement,
                         L"Unable to find media file path in edit clip source essence track and not provided with "
                         L"optional SimpleSequence Network Locator map.");
    // One warning for each of the two tracks: both are looked at before the extraction gives up,
    // not just the first without a path.
    EXPECT_EQ(log.lines(Level::Warn).size(), 2u);
    EXPECT_TRUE(log.contains(Level::Warn, L"Track will not be playable."));
}

TEST_F(SimpleSequence, AClipSourceReadsNoFileButMediaThatALocatorNames)
{
    // A locator names the media on any volume, so it is followed wherever it leads; what it names is read as media
    // of the clip's package or not at all, and a pipe or device is refused without waiting for it.
    const auto session = std::make_shared<EditListMediaSession>(sequenceJob(m_folder.file("unused.aaf")));
    // A pipe that nobody writes to blocks a plain open for reading, so if the kind of file were
    // not checked first the test would hang here instead of failing.
    ASSERT_EQ(::mkfifo(m_folder.file("pipe").c_str(), 0600), 0);
    // Matched by index with the IDs and the expected failures below. The fourth is proper media
    // but of the other clip, so it gets as far as being read and is refused because its package
    // does not match.
    const std::wstring located[] = {L"/etc/shadow", L"/dev/zero", wide(m_folder.file("pipe")),
                                    wide(clip(1).tracks.front().path)};
    // One ID for each case, so that none is served the session or the failure of the case before
    // it.
    const wchar_t* ids[] = {L"01", L"02", L"03", L"04"};
    // Read by a privileged host, a file that is not media is named as such; otherwise its reading is refused.
    const std::wstring special = L"' to read it: it is not a regular file but a pipe, a socket or a device";
    const std::wstring failures[] = {L"'/etc/shadow' ", L"Cannot open '/dev/zero" + special,
                                     L"Cannot open '" + located[2] + special,
                                     L"Couldn't find matching track in PhysicalSourceMob tracks."};
    for (std::size_t index = 0; index < std::size(located); ++index) {
        SCOPED_TRACE(index);
        // Copying the AssetInfo copies pointers to its tracks, not the tracks. The track is
        // therefore cloned below before its path is changed; otherwise the change would reach the
        // shared clip's description and so the other tests.
        auto asset = std::make_shared<AssetInfo>(*clip(0).description);
        asset->m_containerKind = AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET;
        asset->m_tracks = {clip(0).description->m_tracks.front()->clone()};
        asset->m_tracks.front()->m_mediaFile = located[index];
        EditList::EditClipSource source(*session, std::make_shared<DescribedSource>(asset, ids[index]), {});
        EXPECT_THROW_MESSAGE(source.extract(), Exceptions::BaseException, failures[index]);
    }
}

TEST_F(SimpleSequence, TakesTheCompositionsRateAndElseGivesItATimecodeFromZero)
{
    const Moravel::MobID a = clip(0).masterMob;
    Moravel::Composition edit{.name = L"Edit"};
    edit.tracks.push_back(
        {Moravel::TrackKind::Picture,
         {30000, 1001},
         {Moravel::MediaSegment::filler(10), playedClip(a, pictureSlot, 0, 20), Moravel::MediaSegment::filler(5)}});
    // A frame lasts 1601.6 samples: cuts on the nearest sample to a frame boundary are cuts on it.
    edit.tracks.push_back({Moravel::TrackKind::Sound,
                           48000,
                           {Moravel::MediaSegment::filler(16016), playedClip(a, soundSlot, 1602, 32032),
                            Moravel::MediaSegment::filler(8008)}});
    const MediaSessionInternal_ptr session = open(sequenceJob(save(edit)));
    EditList::EditListAssetInfoExtractor().extract(*session, false);

    const EditList::EditListInfo_ptr editList = containerOf(*session).editListInfo();
    // The composition carries no timecode, so one is supplied: from frame 0, without drop-frame,
    // on the base 30 that counts 30000/1001.
    EXPECT_EQ(editList->startTimeCode().frameRate(), 30);
    EXPECT_EQ(editList->startTimeCode().toFrameCounter(), 0);
    EXPECT_FALSE(editList->startTimeCode().dropFrame());
    ASSERT_EQ(editList->tracksCount(), 2u);
    for (std::size_t index = 0; index < 2; ++index) {
        const EditList::EditTrack_const_ptr track = editList->track(index);
        // The sound track reports the rate of the composition too, although it was written at
        // 48000.
        EXPECT_EQ(track->editRate(), MXF::SDK::Templates::Rational<int>(30000, 1001));
        ASSERT_EQ(track->clipsCount(), 3u);
        // 10 frames last 10 * 1001/30000 = 1001/3000 seconds, 20 frames 2002/3000 and 5 frames
        // 1001/6000. The sound track must give exactly these as well, not a sample count over
        // 48000.
        EXPECT_EQ(track->clip(0)->length(), Rational64(1001, 3000));
        EXPECT_EQ(track->clip(1)->length(), Rational64(2002, 3000));
        EXPECT_EQ(track->clip(2)->length(), Rational64(1001, 6000));
    }
    // Sample 1602 would be 1602/48000 seconds. The frame boundary is expected instead, 1 *
    // 1001/30000, so the start was moved onto the frame.
    EXPECT_EQ(editList->track(1)->clip(1)->sourceStartTime(), Rational64(1001, 30000));
}

TEST_F(SimpleSequence, AClipOfOneChannelPlaysThatChannelOfItsTrack)
{
    // A master clip whose sound slot takes the second channel of a stereo file, as it is before its media is written
    // where its locator says.
    Moravel::PhysicalMobDescription tape{
        .mobName = L"TAPE", .tracks = {{Moravel::TrackKind::Sound, 1, 1}, {Moravel::TrackKind::Sound, 2, 2}}};
    Moravel::Filelist clip(Moravel::TimeCode(25, false, 0), L"Stereo", 25, tape);
    // The slot plays 25 units from the tape's first sound track but takes channel 2, so the
    // channel and the source slot differ and neither can pass for the other.
    Moravel::MediaSegment second{.length = 25, .sourceMobID = tape.mobID, .sourceMobSlotID = 1, .channelIDs = {2}};
    second.mediaDescriptor = Moravel::Descriptors::Providers::PCMDescriptorProvider(48000, 16, 2);
    // The locator names a file that this test never writes. The description must come from the AAF
    // alone.
    Moravel::Descriptors::addLocator(*second.mediaDescriptor, wide(m_folder.file("stereo.mxf")));
    // The clip takes the track over and returns a reference to its own one; the owner ID and the
    // segment are set on that, as the argument was only a temporary.
    Moravel::MediaTrack& track = clip.insertTrack(Moravel::MediaTrack({Moravel::TrackKind::Sound, 0}, 25));
    track.setOwnerMobID(Moravel::MobID::createUnique());
    track.AddSegment(second);

    Moravel::Composition edit{.name = L"Edit"};
    // After a filler, so that the clip's media is not opened yet.
    edit.tracks.push_back(
        {Moravel::TrackKind::Sound,
         48000,
         {Moravel::MediaSegment::filler(samplesPerFrame), playedClip(clip.GetID(), 1, 0, 10 * samplesPerFrame)}});
    const std::string path = m_folder.file("stereo.aaf");
    saveCompositionAAF(path, {&clip}, edit);

    const MediaSessionInternal_ptr session = open(sequenceJob(path));
    EditList::EditListAssetInfoExtractor().extract(*session, false);
    const EditList::EditClip_const_ptr played = containerOf(*session).editListInfo()->track(0)->clip(1);
    // The channel number is kept as written, counted from 1, while the source track index counts
    // from 0. The clip's only slot, number 1, is thus index 0 playing channel 2.
    EXPECT_EQ(played->monoChannelIDs(), std::vector<std::uint32_t>{2});
    EXPECT_EQ(played->sourceTrackIndex(), 0u);
    // 10 * 1920 = 19200 samples at 48000 make 2/5 of a second.
    EXPECT_EQ(played->length(), Rational64(2, 5));
}

// A master clip of sound at 30000/1001 holds the samples of its frames to the nearest one, as the sequence of 1602 and
// 1601 does: 74 frames, 118518.4 samples, hold 118518. A clip that ended with it was refused as running past it.
TEST_F(SimpleSequence, AClipMayEndWithTheLastSampleOfItsMasterClipAtNTSCRate)
{
    Moravel::PhysicalMobDescription tape{.mobName = L"TAPE", .tracks = {{Moravel::TrackKind::Sound, 1, 1}}};
    Moravel::Filelist clip(Moravel::TimeCode(30, false, 0), L"Mono", {30000, 1001}, tape);
    Moravel::MediaSegment mono{.length = 118518, .sourceMobID = tape.mobID, .sourceMobSlotID = 1};
    mono.mediaDescriptor = Moravel::Descriptors::Providers::PCMDescriptorProvider(48000, 24, 1);
    Moravel::Descriptors::addLocator(*mono.mediaDescriptor, wide(m_folder.file("mono.mxf")));
    // The slot counts samples while the clip itself runs at 30000/1001, so its length has to be
    // converted to frames: 118518 / 1601.6 is 73.9998, which must count as 74 and would be 73 if
    // it were cut off.
    Moravel::MediaTrack& track = clip.insertTrack(Moravel::MediaTrack({Moravel::TrackKind::Sound, 0}, 48000));
    track.setOwnerMobID(Moravel::MobID::createUnique());
    track.AddSegment(mono);
    // Both clips start at frame 70 of 74. Four frames end at 74, exactly with the media, and are
    // accepted; five would end at 75 and are refused, so the rounding does not let a clip run past
    // its source.
    for (const std::int64_t frames : {4, 5}) {
        SCOPED_TRACE(frames);
        Moravel::Composition edit{.name = L"Edit"};
        // After a filler, so that the clip's media is not opened.
        edit.tracks.push_back({Moravel::TrackKind::Sound,
                               {30000, 1001},
                               {Moravel::MediaSegment::filler(1), playedClip(clip.GetID(), 1, 70, frames)}});
        const std::string path = m_folder.file("mono" + std::to_string(frames) + ".aaf");
        saveCompositionAAF(path, {&clip}, edit);
        EditList::EditListAssetInfoExtractor extractor;
        if (frames == 4)
            EXPECT_NO_THROW(extractor.extract(*open(sequenceJob(path)), false));
        else
            EXPECT_THROW_MESSAGE(extractor.extract(*open(sequenceJob(path)), false), Exceptions::InvalidElement,
                                 L"5 edit units from edit unit 70 of slot '1' of MasterMob 'Mono', which holds only "
                                 L"74 edit units at 30000/1001.");
    }
}

// The lengths tell the compositions apart: 3 frames for the first and 7 for the second. The
// primary mob named in the file is a master clip, which cannot be played as a sequence, so the
// reader has to look for a composition itself and takes the first, giving 3/25.
TEST_F(SimpleSequence, ReadsTheFirstCompositionWhenThePrimaryMobIsAMasterClip)
{
    Moravel::Composition first{.name = L"First"}, second{.name = L"Second"};
    first.tracks.push_back({Moravel::TrackKind::Picture, 25, {playedClip(clip(0).masterMob, pictureSlot, 0, 3)}});
    second.tracks.push_back({Moravel::TrackKind::Picture, 25, {playedClip(clip(1).masterMob, pictureSlot, 0, 7)}});
    const std::string path = m_folder.file("two.aaf");
    saveCompositionAAF(path, {clip(0).filelist.get(), clip(1).filelist.get()}, {first, second}, clip(1).masterMob);

    const MediaSessionInternal_ptr session = open(sequenceJob(path));
    EditList::EditListAssetInfoExtractor().extract(*session, false);
    const EditList::EditListInfo_ptr editList = containerOf(*session).editListInfo();
    ASSERT_EQ(editList->tracksCount(), 1u);
    EXPECT_EQ(editList->track(0)->length(), Rational64(3, 25));
}

TEST_F(SimpleSequence, NamesTheMobThatAMasterSlotPlaysAndTheAAFLacks)
{
    namespace Structural = MXF::SDK::Metadata::Structural;
    const std::string path = save(twoClipEdit());
    const Moravel::MobID missing = Moravel::MobID::createUnique();
    {
        // Opens the saved AAF again to alter one reference in its metadata and writes it back to
        // the same path. The block ends the container's life before the extractor opens the file.
        const auto container = Moravel::CreateHelper(Moravel::ContainerIF::TYPE_AAF).OpenContainer(wide(path));
        ASSERT_NE(container, nullptr);
        const Structural::GenericPackage& master =
            *Structural::findPreface(container->metadata())->contentStorage()->package(clip(0).masterMob.umid());
        // Only the picture slot is pointed at the unknown mob; the sound slot stays whole, so the
        // message must name slot 1.
        for (Structural::TimelineTrack* track : Structural::getAllEssenceTracks(master)) {
            if (track->trackID() == pictureSlot)
                Structural::firstSourceClip(*track)->sourcePackageUID(missing.umid());
        }
        Moravel::saveFile(wide(path), container->serialize());
    }
    EditList::EditListAssetInfoExtractor extractor;
    EXPECT_THROW_MESSAGE(extractor.extract(*open(sequenceJob(path)), false), Exceptions::InvalidElement,
                         L"looking for track with MasterMob SlotID '1'. The slot plays the mob '" +
                             missing.umid().toString() + L"', which the AAF does not hold.");
}

TEST_F(SimpleSequence, RefusesANestedCompositionWhateverTheOrderOfItsMobs)
{
    // The outer edit plays a clip and then the inner edit. Writers store either first, and may name no primary mob.
    Moravel::Composition inner{.name = L"Inner"}, outer{.name = L"Outer"};
    inner.tracks.push_back({Moravel::TrackKind::Picture, 25, {playedClip(clip(0).masterMob, pictureSlot, 0, 10)}});
    outer.tracks.push_back(
        {Moravel::TrackKind::Picture,
         25,
         {playedClip(clip(1).masterMob, pictureSlot, 0, 5), playedClip(inner.mobID, pictureSlot, 0, 10)}});
    // A copy of the outer edit, given a new mob ID so that it is a composition of its own. Its
    // second segment is then made to play 'back', which plays 'loop' in turn, so neither is left
    // as the outermost one.
    Moravel::Composition loop = outer;
    loop.mobID = Moravel::MobID::createUnique();
    // Keeps the ID of the inner edit, so the two must not be saved together. The appended segment
    // lasts 15 frames, the whole length of the loop: 5 of a clip and 10 of this edit.
    Moravel::Composition back = inner;
    back.tracks[0].segments.push_back(playedClip(loop.mobID, pictureSlot, 0, 15));
    loop.tracks[0].segments[1] = playedClip(back.mobID, pictureSlot, 0, 10);

    // The outer edit plays an ordinary clip at index 0 and the inner edit at index 1, so the
    // message must point at the segment itself and not just at the track.
    const std::wstring nested = L"CompositionMob 'Outer' plays the CompositionMob 'Inner' in slot with ID '1' at "
                                L"segment index '1': nested compositions are not supported.";
    const struct {
        const char* name;
        std::vector<Moravel::Composition> mobs;
        // The null ID stands for a file that names no primary mob. With no value the choice is
        // left to the writer, and by the names of the cases it falls on the first mob of the list.
        std::optional<Moravel::MobID> primary;
        std::wstring message;
    } cases[] = {
        {"inner first, no primary mob", {inner, outer}, Moravel::NULL_MOB_ID, nested},
        {"outer first, no primary mob", {outer, inner}, Moravel::NULL_MOB_ID, nested},
        {"the inner one is the primary mob", {inner, outer}, std::nullopt, nested},
        {"the outer one is the primary mob", {outer, inner}, std::nullopt, nested},
        {"each plays the other",
         {back, loop},
         Moravel::NULL_MOB_ID,
         L"Every CompositionMob of the AAF is played by another one: nested compositions are not supported."},
    };
    // The four orders of inner and outer must give one and the same message. Were the inner edit
    // simply taken for the sequence, it would play without complaint and the outer one would be
    // lost.
    for (const auto& [name, mobs, primary, message] : cases) {
        SCOPED_TRACE(name);
        const std::string path = m_folder.file("nested.aaf");
        saveCompositionAAF(path, {clip(0).filelist.get(), clip(1).filelist.get()}, mobs, primary);
        EditList::EditListAssetInfoExtractor extractor;
        EXPECT_THROW_MESSAGE(extractor.extract(*open(sequenceJob(path)), false), Exceptions::NotImplemented, message);
    }
}

TEST_F(SimpleSequence, PlaysNothingForSegmentsOfNoLength)
{
    // A filler of no length at either end and a clip of none between play nothing.
    const Moravel::MobID a = clip(0).masterMob, b = clip(1).masterMob;
    Moravel::Composition edit{.name = L"Edit"};
    edit.tracks.push_back(
        {Moravel::TrackKind::Picture,
         25,
         {Moravel::MediaSegment::filler(0), playedClip(a, pictureSlot, 5, 20), playedClip(b, pictureSlot, 3, 0),
          Moravel::MediaSegment::filler(2), playedClip(b, pictureSlot, 0, 10), Moravel::MediaSegment::filler(0)}});
    const MediaSessionInternal_ptr session = open(sequenceJob(save(edit)));
    EditList::EditListAssetInfoExtractor extractor;
    // Only segments with a length count: 20 + 2 + 10 = 32 frames.
    EXPECT_EQ(extractor.extract(*session, false)->m_duration, Rational64(32, 25));

    const EditList::EditTrack_const_ptr track = containerOf(*session).editListInfo()->track(0);
    // Six segments were written and three of them last 0 frames, so three clips remain.
    ASSERT_EQ(track->clipsCount(), 3u);
    const Rational64 lengths[] = {{20, 25}, {2, 25}, {10, 25}};
    // The dropped clip entered its source at frame 3. That start must not show up here: the filler
    // starts at 0, and so does the later clip from the same master.
    const Rational64 starts[] = {{5, 25}, {0, 1}, {0, 1}};
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(track->clip(index)->length(), lengths[index]) << index;
        EXPECT_EQ(track->clip(index)->sourceStartTime(), starts[index]) << index;
    }
    EXPECT_TRUE(track->clip(1)->isFiller());
    EXPECT_NE(track->clip(0)->source(), track->clip(2)->source());
}

TEST_F(SimpleSequence, RefusesWhatItCannotPlay)
{
    const Moravel::MobID a = clip(0).masterMob;
    const auto pictures = [](std::vector<Moravel::MediaSegment> segments) {
        Moravel::Composition edit{.name = L"Edit"};
        edit.tracks.push_back({Moravel::TrackKind::Picture, 25, std::move(segments)});
        return edit;
    };
    const auto sound = [](std::vector<Moravel::MediaSegment> segments) {
        Moravel::Composition edit{.name = L"Edit"};
        edit.tracks.push_back({Moravel::TrackKind::Sound, 48000, std::move(segments)});
        return edit;
    };
    // An ordinary clip that is merely marked as having an effect, so the refusal can come only
    // from that mark.
    Moravel::MediaSegment effect = playedClip(a, pictureSlot, 0, 5);
    effect.isEffectApplied = true;
    // Each message is a part of what the exception says, which is why some stop in mid-sentence.
    // The sound cases show the frame boundary of 1920 samples: 5 * 1920 + 700 = 10300 and 5 * 1920
    // + 1 = 9601 end inside a frame, and 19533 lies 333 samples after the start of frame 10 at
    // 19200.
    const struct {
        const char* name;
        Moravel::Composition edit;
        std::wstring message;
    } cases[] = {
        // Every clip is checked, the last as well: one of unknown length would never end its section.
        {"segment of unknown length",
         pictures(
             {playedClip(a, pictureSlot, 0, 5), Moravel::MediaSegment::filler(3), playedClip(a, pictureSlot, 5, -1)}),
         L"CompositionMob slot with ID '1' has invalid Segment of length '-1' at index '2'."},
        {"segments of no length alone", pictures({Moravel::MediaSegment::filler(0), playedClip(a, pictureSlot, 5, 0)}),
         L"CompositionMob slot with ID '1' has only segments of no length."},
        {"effect", pictures({playedClip(a, pictureSlot, 0, 5), effect}),
         L"CompositionMob slot with ID '1' has segments that are neither SourceClips nor Fillers: the one at index '1' "
         L"is an OperationGroup."},
        {"empty slot", pictures({}), L"CompositionMob slot with ID '1' does not have any segments."},
        {"slot that the master clip lacks", pictures({playedClip(a, 7, 0, 5)}), L"has no slot 7."},
        // Sound counted in samples must cut where the frames do, in the composition and in the source alike.
        {"sound that starts inside a frame",
         sound({Moravel::MediaSegment::filler(5 * samplesPerFrame + 700),
                playedClip(a, soundSlot, 10 * samplesPerFrame, 10 * samplesPerFrame)}),
         L"CompositionMob slot with ID '1' ends its segment at index '0' at position 10300 of its edit rate 48000/1, "
         L"which lies inside an edit unit of the composition edit rate 25/1."},
        {"sound from inside a frame of its source", sound({playedClip(a, soundSlot, 19533, 5 * samplesPerFrame)}),
         L"CompositionMob slot with ID '1' plays the source of its segment at index '0' from position 19533 of its "
         L"edit rate 48000/1"},
        {"sound that ends inside a frame", sound({playedClip(a, soundSlot, 0, 5 * samplesPerFrame + 1)}),
         L"CompositionMob slot with ID '1' ends its segment at index '0' at position 9601 of its edit rate 48000/1"},
    };
    // The reader knows slots and mobs; the refusal leads with the composition's file, as a host reads many.
    for (const auto& [name, edit, message] : cases) {
        SCOPED_TRACE(name);
        const std::string path = save(edit);
        const MediaSessionInternal_ptr session = open(sequenceJob(path));
        EditList::EditListAssetInfoExtractor extractor;
        EXPECT_THROW_MESSAGE(extractor.extract(*session, false), Exceptions::BaseException, message);
        // The same session is described a second time, now to check the start of the message. A
        // failed attempt must leave it in a state where the next one fails in the same way.
        EXPECT_THROW_MESSAGE(extractor.extract(*session, false), Exceptions::BaseException, L"'" + wide(path) + L"': ");
        // A refused composition leaves no edit list behind, not even one of the tracks that were
        // read before the refusal.
        EXPECT_EQ(containerOf(*session).editListInfo(), nullptr);
    }

    // A clip of spanned media keeps one segment of its file and the filler that was taken out before it.
    Moravel::Filelist spanned = *clip(0).filelist;
    spanned.SetSubATTR(L"", L"_SPANNED_CLIP_FILLER_REMOVED", std::int64_t{1});
    const std::string spannedPath = m_folder.file("spanned.aaf");
    saveCompositionAAF(spannedPath, {&spanned}, pictures({playedClip(a, pictureSlot, 0, 5)}));
    // One extractor serves all the remaining cases, each with a new session, so it must be usable
    // again after it has thrown.
    EditList::EditListAssetInfoExtractor extractor;
    EXPECT_THROW_MESSAGE(extractor.extract(*open(sequenceJob(spannedPath)), false), Exceptions::InvalidElementLength,
                         L"Spanned file shall have 2 segments in the master mob slot.");

    const std::string path = save(twoClipEdit());
    JobDefinition cut = sequenceJob(path);
    cut.setCutInfo(Core::makeShared<InputMediaCut>(Core::Rational(1, 25), Core::Rational(-1, 1)));
    // The whole message is compared here, so neither a second prefix with the file's path nor any
    // trailing text goes unnoticed.
    EXPECT_THROW_WHOLE_MESSAGE(extractor.extract(*open(cut), false), Exceptions::OperationNotAllowed,
                               L"'" + wide(path) +
                                   L"': A composition is played whole, and cannot be cut: give the job no cut, or cut "
                                   L"the file that it writes. Vantrel doesn't support cuts for "
                                   L"SIMPLE_SEQUENCE_AAF_MEDIA_ASSET input asset kind.");
    // The clip's own AAF is a proper file that holds a master clip but no composition.
    EXPECT_THROW_WHOLE_MESSAGE(extractor.extract(*open(sequenceJob(clip(0).aafPath)), false), Exceptions::InvalidFormat,
                               L"'" + wide(clip(0).aafPath) + L"': Could not find a CompositionMob in the given AAF.");
    EXPECT_THROW_MESSAGE(extractor.extract(*open(sequenceJob("")), false), Exceptions::IOError,
                         L"Input MetaFilePath is empty.");
    // The session for this job is of another class, so the extractor must refuse it by type before
    // it looks for an edit list.
    EXPECT_THROW_MESSAGE(extractor.extract(*open(opAtomJob({clip(0).tracks[0].path})), false), Exceptions::InvalidState,
                         L"EditListAssetInfoExtractor must be used with an EditListMediaSession instance.");
}

/// A timecode's base is a byte, so a rate that it cannot count is refused in its own words, not given a base of the
/// rate's lowest eight bits, which a later check would name as the composition's.
TEST_F(SimpleSequence, RefusesARateThatNoTimecodeCounts)
{
    const Moravel::MobID a = clip(0).masterMob;
    const auto edit = [&](Moravel::Rational32 rate, Moravel::TimeCode timecode) {
        Moravel::Composition composition{.name = L"Edit"};
        composition.tracks.push_back({Moravel::TrackKind::Picture, rate, {playedClip(a, pictureSlot, 0, 5)}});
        composition.timecode = timecode;
        return composition;
    };
    // The lowest eight bits would give plausible but wrong bases: 300 becomes 44, 2147483647
    // becomes 255 and 256 becomes 0. In the third case the track runs at 25 and only the
    // timecode's own rate is too fast, so that rate is checked apart from the track's.
    const struct {
        Moravel::Composition edit;
        std::wstring message;
    } cases[] = {
        {edit({300, 1}, {}), L"The CompositionMob plays at the edit rate 300/1, faster than the 255 frames a second "
                             L"that the library's timecodes count."},
        {edit({2147483647, 1}, {}), L"The CompositionMob plays at the edit rate 2147483647/1, faster than the 255"},
        {edit(25, Moravel::TimeCode(25, false, 0, Moravel::Rational32(256))),
         L"The CompositionMob's timecode runs at the edit rate 256/1, faster than the 255"},
    };
    for (const auto& [composition, message] : cases) {
        SCOPED_TRACE(testing::PrintToString(message));
        EXPECT_THROW_MESSAGE(
            EditList::EditListAssetInfoExtractor().extract(*open(sequenceJob(save(composition))), false),
            Exceptions::InvalidValue, message);
    }
    // 255 is the highest value that a byte holds, so it is still accepted. The refusals above
    // therefore begin just past the limit and not at it.
    const AssetInfo_ptr fastest =
        EditList::EditListAssetInfoExtractor().extract(*open(sequenceJob(save(edit({255, 1}, {})))), false);
    EXPECT_EQ(fastest->m_startTimecode.frameRate(), 255);
}

/// As an editor plays a composition whose tracks end apart, it lasts as long as its longest track, and each track
/// that ends before is filled to that end.
TEST_F(SimpleSequence, LastsAsLongAsItsLongestTrack)
{
    // Both directions are tried so that the result cannot depend on which track comes first: the
    // longer one lasts 20 frames each time, and the composition 20/25 of a second.
    for (const auto& [pictures, sounds] : {std::pair{10, 20}, {20, 10}}) {
        SCOPED_TRACE(std::to_string(pictures) + " frames of pictures, " + std::to_string(sounds) + " of sound");
        Moravel::Composition edit{.name = L"Edit"};
        edit.tracks.push_back(
            {Moravel::TrackKind::Picture, 25, {playedClip(clip(0).masterMob, pictureSlot, 0, pictures)}});
        edit.tracks.push_back({Moravel::TrackKind::Sound,
                               48000,
                               {playedClip(clip(0).masterMob, soundSlot, 0, sounds * samplesPerFrame)}});
        const MediaSessionInternal_ptr session = open(sequenceJob(save(edit)));
        const AssetInfo_ptr asset = EditList::EditListAssetInfoExtractor().extract(*session, false);
        EXPECT_EQ(asset->m_duration, Rational64(20, 25));

        // A plain reference to the list that the session's container holds, so the session must
        // stay alive as long as it is used.
        const EditList::EditListInfo& editList = *containerOf(*session).editListInfo();
        ASSERT_EQ(editList.tracksCount(), 2u);
        // The pictures are track 0 and the sound track 1, so the index of the shorter one follows
        // from the comparison. It gets 20 - 10 = 10 frames of filler as a second clip, while the
        // longer track keeps its single one.
        const EditList::EditTrack& shorter = *editList.track(pictures < sounds ? 0 : 1);
        ASSERT_EQ(shorter.clipsCount(), 2u);
        EXPECT_TRUE(shorter.clip(1)->isFiller());
        EXPECT_EQ(shorter.clip(1)->length(), Rational64(10, 25));
        EXPECT_EQ(editList.track(pictures < sounds ? 1 : 0)->clipsCount(), 1u);
    }
}

TEST_F(SimpleSequence, ATargetSetsTheContainersMezzanineUnlessItIsIgnored)
{
    JobDefinition job = sequenceJob(save(twoClipEdit()));
    FileBasedAsset& target = job.setupFileBasedTarget();
    target.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    target.pushBackMediaFilePath(wide(m_folder.file("out.mxf")).c_str());
    target.videoTemplate(L"IMX 50 - 576i/25");
    target.audioTemplate(L"PCM");

    // Two sessions are opened from the same job, since describing one fills its container. The
    // first shows the target being ignored and the second shows it being used, and neither sees
    // the other's result.
    const MediaSessionInternal_ptr ignoring = open(job);
    EditList::EditListAssetInfoExtractor description;
    description.setIgnoreTargetAsset(true);
    EXPECT_NE(description.extract(*ignoring, false), nullptr);
    EXPECT_EQ(containerOf(*ignoring).mezzanineFormat(), nullptr);

    const MediaSessionInternal_ptr session = open(job);
    const AssetInfo_ptr mezzanine = EditList::EditListAssetInfoExtractor().extract(*session, false);
    // With a target, the description returned is the mezzanine itself, the same object that the
    // container holds. Its duration is still that of the composition, 55/25 = 11/5.
    EXPECT_EQ(containerOf(*session).mezzanineFormat(), mezzanine);
    EXPECT_EQ(mezzanine->m_duration, Rational64(11, 5));
    EXPECT_EQ(mezzanine->m_sourceInfo.m_physicalSourceDescriptor, SourceInfo::ImportDescriptor);
}

TEST_F(SimpleSequence, HandsQueuedWarningsToItsNotifierOnlyAfterASuccess)
{
    namespace Warnings = Utilities::WarningHelper;
    // The queue is shared by the whole process, so warnings left by an earlier test are drained
    // first. Otherwise the count of three below would depend on which tests ran before.
    while (Warnings::WarningQueue::getInstance().popWarning()) {
    }
    // Declared before the extractor, which is given its address, so the host is destroyed after
    // it.
    HostJob host;
    EditList::EditListAssetInfoExtractor extractor;
    extractor.setEventNotifier(&host, 1);
    for (const wchar_t* text : {L"first", L"second", L"third"})
        Warnings::pushGenericWarning(text);
    // The failed extraction must neither deliver the warnings nor drop them: the host has received
    // nothing, and the three still wait in the queue for the next call.
    EXPECT_THROW(extractor.extract(*open(sequenceJob(clip(0).aafPath)), false), Exceptions::InvalidFormat);
    EXPECT_TRUE(host.warnings.empty());

    extractor.extract(*open(sequenceJob(save(twoClipEdit()))), false);
    // The three warnings queued before the failure arrive with the first success, in the order in
    // which they were pushed, and the queue is empty afterwards, so none can be delivered twice.
    ASSERT_EQ(host.warnings.size(), 3u);
    EXPECT_NE(host.warnings[0].find(L"first"), std::wstring::npos);
    EXPECT_NE(host.warnings[2].find(L"third"), std::wstring::npos);
    EXPECT_FALSE(Warnings::WarningQueue::getInstance().popWarning());
}

TEST_F(SimpleSequence, AHostDescribesTheCompositionWithAbstractEncodings)
{
    // Goes through the host's own route to the XML description instead of calling the extractor.
    // The sequence as a whole has no encoding to report, although each of its clips has real
    // media, so picture and sound both read 'Abstract'.
    HostJob host;
    host.job = sequenceJob(save(twoClipEdit()));
    const std::string document = host.describe();
    EXPECT_EQ(elementText(document, "ContainerKind"), "Simple Sequence AAF");
    EXPECT_EQ(elementText(document, "PictureEssenceEncoding"), "Abstract");
    EXPECT_EQ(elementText(document, "SoundEssenceEncoding"), "Abstract");
}

} // namespace
