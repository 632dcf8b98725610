#include "Handlers/AssetInfoHandler.h"
#include "Model/AssetInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "OpAtom/MoravelOpAtomAssetInfoExtractor.h"
#include "OpAtom/MoravelOpAtomEssenceReader.h"
#include "OpAtom/MoravelOpAtomMediaSession.h"
#include "Processors/OpAtom/MoravelOpAtomSourceProcessor.h"
#include "tests/OpAtom/AtomClip.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using Vantrel::OpAtom::MoravelOpAtomAssetInfoExtractor;
using Vantrel::OpAtom::MoravelOpAtomEssenceReader;
using Vantrel::OpAtom::MoravelOpAtomMediaSession;
using Vantrel::Processors::OpAtom::MoravelOpAtomSourceProcessor;
using namespace std::string_literals;

constexpr int clipFrames = 12;

std::vector<std::string> pathsOf(const AtomClip& clip)
{
    std::vector<std::string> paths;
    for (const AtomClip::Track& track : clip.tracks)
        paths.push_back(track.path);
    return paths;
}

std::vector<std::string> asStrings(const Units& units)
{
    std::vector<std::string> strings;
    for (const Bytes& unit : units)
        strings.emplace_back(unit.begin(), unit.end());
    return strings;
}

std::vector<std::string> unitsOf(const AtomClip::Track& track, std::size_t first, std::size_t count)
{
    return {track.units.begin() + first, track.units.begin() + first + count};
}

class OpAtomSource : public LibraryTest {
protected:
    static const AtomClip& clip()
    {
        static const TempDirectory folder;
        static const AtomClip written = writeAtomClip(folder, clipFrames, 2);
        return written;
    }

    /// The session and the processor of a job on the clip's files, described as `description`.
    struct Reading {
        Reading(AssetInfo_const_ptr description, const std::optional<InputMediaCut>& cut = std::nullopt)
            : session(opAtomJob(pathsOf(clip()), cut)), processor(L"Source", session, std::move(description))
        {
        }

        MoravelOpAtomMediaSession session;
        MoravelOpAtomSourceProcessor processor;
    };
};

TEST_F(OpAtomSource, DeliversEveryEditUnitOfEachTrackAsWritten)
{
    Reading reading(clip().description);
    ProcessorHarness harness(reading.processor);
    harness.run();

    ASSERT_EQ(reading.processor.trackCount(), 3u);
    for (std::size_t track = 0; track < 3; ++track) {
        SCOPED_TRACE(track);
        EXPECT_TRUE(harness.output(track).closed());
        EXPECT_EQ(asStrings(harness.output(track).units()), clip().tracks[track].units);
        EXPECT_EQ(reading.processor.trackInfo(track)->m_framePreCharge, Rational64(0));
    }
    // Each iteration moves every track by one edit unit.
    EXPECT_EQ(reading.processor.processedEditUnitsCount(), std::uint64_t(clipFrames));
    EXPECT_TRUE(reading.processor.isSourceComplete());
    EXPECT_EQ(reading.processor.availableDuration(), Rational64(clipFrames, 25));
    std::uintmax_t size = 0;
    for (const std::string& path : pathsOf(clip()))
        size += std::filesystem::file_size(path);
    EXPECT_EQ(reading.processor.availableSourceFileSize(), size);
}

TEST_F(OpAtomSource, CutDeliversItsRangeAndMovesTheStartTimecode)
{
    Reading reading(clip().description, InputMediaCut(Core::Rational(3, 25), Core::Rational(5, 25)));
    ProcessorHarness harness(reading.processor);
    harness.run();

    const AssetInfo& output = *reading.processor.outputAssetInfo();
    EXPECT_EQ(output.m_duration, Rational64(5, 25));
    EXPECT_EQ(output.m_startTimecode.toFrameCounter(), clip().description->m_startTimecode.toFrameCounter() + 3);
    for (std::size_t track = 0; track < 3; ++track)
        EXPECT_EQ(asStrings(harness.output(track).units()), unitsOf(clip().tracks[track], 3, 5)) << track;
}

/// A composition plays the cuts of one clip through one session, each in a processor of its own: the complete files
/// that one processor opened are read by the next through what it left, not opened and parsed again, so that a
/// sequence of many short cuts does not cost a parse of every file for each.
TEST_F(OpAtomSource, CutsOfOneSessionInTurnReadCompleteFilesOpenedOnce)
{
    const TempDirectory folder;
    const AtomClip written = writeAtomClip(folder, clipFrames, 2);
    MoravelOpAtomMediaSession session(opAtomJob(pathsOf(written)));
    const std::pair<int, int> cuts[] = {{3, 5}, {0, 4}, {7, 5}, {3, 5}};
    for (const auto& [first, count] : cuts) {
        SCOPED_TRACE(first);
        session.jobDefinition().setCutInfo(
            Core::makeShared<InputMediaCut>(Core::Rational(first, 25), Core::Rational(count, 25)));
        MoravelOpAtomSourceProcessor processor(L"Source", session, written.description);
        ProcessorHarness harness(processor);
        harness.run();
        for (std::size_t track = 0; track < 3; ++track)
            EXPECT_EQ(asStrings(harness.output(track).units()), unitsOf(written.tracks[track], first, count)) << track;
        // A reader that opened a file again would find nothing there.
        for (const std::string& path : pathsOf(written)) {
            if (std::filesystem::exists(path))
                std::filesystem::rename(path, path + ".moved");
        }
    }
}

/// A complete file that is cut short between two cuts of a session is not read through what the first cut kept of it
/// as though it were whole: the second cut fails, and says so, rather than play what is no longer there.
TEST_F(OpAtomSource, FileCutShortBetweenCutsOfOneSessionFailsTheNextCut)
{
    const TempDirectory folder;
    const AtomClip written = writeAtomClip(folder, clipFrames, 2);
    MoravelOpAtomMediaSession session(opAtomJob(pathsOf(written)));
    const auto play = [&](int first, int count) {
        session.jobDefinition().setCutInfo(
            Core::makeShared<InputMediaCut>(Core::Rational(first, 25), Core::Rational(count, 25)));
        MoravelOpAtomSourceProcessor processor(L"Source", session, written.description);
        ProcessorHarness harness(processor);
        harness.run();
        return asStrings(harness.output(0).units());
    };
    ASSERT_EQ(play(0, 4), unitsOf(written.tracks[0], 0, 4));
    const std::string& picture = written.tracks[0].path;
    std::filesystem::resize_file(picture, std::filesystem::file_size(picture) / 2);
    try {
        const std::vector<std::string> played = play(7, 5);
        ADD_FAILURE() << "the cut was played from a file cut short, " << played.size() << " units, "
                      << (played == unitsOf(written.tracks[0], 7, 5) ? "as they were" : "not as they were");
    } catch (const Exceptions::BaseException& refusal) {
        EXPECT_THAT(
            refusal.message(),
            testing::HasSubstr(L"The essence of '" + std::wstring(picture.begin(), picture.end()) + L"' ends early"));
    }
}

/// Other writers of AAF may give the slots of a master mob an origin, the position 0 of the clip: what lies before it
/// is not played, and the clip's timecode starts there.
TEST_F(OpAtomSource, MasterClipOfAnAAFStartsAtTheOriginOfItsSlots)
{
    constexpr std::int64_t origin = 5;
    const TempDirectory folder;
    const std::string aaf = folder.file("clip.aaf");
    std::filesystem::copy_file(clip().aafPath, aaf);
    std::map<std::uint32_t, std::int64_t> origins;
    for (const EssenceTrackInfo_ptr& track : clip().description->m_tracks)
        origins[track->m_trackID] = origin;
    setMasterSlotOrigins(aaf, clip().masterMob, origins);

    const MoravelOpAtomMediaSession session(opAtomJob(pathsOf(clip()), std::nullopt, aaf));
    const AssetInfo_ptr description = MoravelOpAtomAssetInfoExtractor().extract(session, false);
    EXPECT_EQ(description->m_duration, Rational64(clipFrames - origin, 25));
    EXPECT_EQ(description->m_startTimecode.toFrameCounter(),
              clip().description->m_startTimecode.toFrameCounter() + origin);
    MoravelOpAtomSourceProcessor processor(L"Source", session, description);
    ProcessorHarness harness(processor);
    harness.run();
    ASSERT_EQ(processor.trackCount(), 3u);
    for (std::size_t track = 0; track < 3; ++track)
        EXPECT_EQ(asStrings(harness.output(track).units()), unitsOf(clip().tracks[track], origin, clipFrames - origin))
            << track;
}

TEST_F(OpAtomSource, ClipOfUnknownDurationIsReadToTheEndOfItsFiles)
{
    // A track without a sink settles the roll-out at once, and a track without an end needs none.
    auto description = clip().description->clone();
    description->m_duration = -1;
    Reading reading(description);
    ProcessorHarness harness(reading.processor);
    harness.connectOnly({0, 2}).run();

    EXPECT_EQ(asStrings(harness.output(0).units()), clip().tracks[0].units);
    EXPECT_EQ(asStrings(harness.output(2).units()), clip().tracks[2].units);
}

TEST_F(OpAtomSource, SeekSuppressesIteratingUntilAllowedAndMovesEveryTrack)
{
    Reading reading(clip().description);
    EXPECT_FALSE(reading.processor.seek(Rational64(1, 25)));
    ProcessorHarness harness(reading.processor);
    harness.preload();

    ASSERT_TRUE(reading.processor.seek(Rational64(7, 25)));
    EXPECT_TRUE(reading.processor.nextIteration());
    EXPECT_TRUE(reading.processor.nextIteration());
    EXPECT_THAT(harness.output(0).units(), testing::IsEmpty());

    reading.processor.unsuppressIterating();
    harness.run();
    for (std::size_t track = 0; track < 3; ++track)
        EXPECT_EQ(asStrings(harness.output(track).units()), unitsOf(clip().tracks[track], 7, clipFrames - 7)) << track;

    EXPECT_TRUE(reading.processor.attemptToAbort());
    EXPECT_FALSE(reading.processor.seek(0));
    EXPECT_FALSE(reading.processor.nextIteration());
}

TEST_F(OpAtomSource, TrackWithoutMediaFileGetsNoReaderAndRefusesASink)
{
    auto description = clip().description->clone();
    description->m_tracks[1]->m_mediaFile.clear();
    Reading reading(description);
    ProcessorHarness harness(reading.processor);
    harness.connectOnly({0, 2}).preload();

    EXPECT_EQ(reading.processor.trackInfo(1)->m_framePreCharge, Rational64(0));
    EXPECT_EQ(reading.processor.outputTrackSink(1), nullptr);
    EXPECT_THROW_MESSAGE(reading.processor.registerOutputTrackSink(1, std::make_shared<CollectingSink>()),
                         Exceptions::InvalidState, L"Cannot connect a sink when no file locator is provided");
    EXPECT_THROW_MESSAGE(reading.processor.registerOutputTrackSink(3, nullptr), Exceptions::IndexOutOfBounds,
                         L"Invalid trackIndex passed");
    harness.run();
    EXPECT_EQ(asStrings(harness.output(2).units()), clip().tracks[2].units);
}

/// Collects what it is given, and calls `onWrite` with the number of each unit first.
class WatchedSink final : public DataIO::ElementUnitSink {
public:
    explicit WatchedSink(std::function<void(int)> onWrite) : m_onWrite(std::move(onWrite)) {}

    void write(DataIO::ElementUnit&& unit) override
    {
        m_onWrite(m_written++);
        m_units.write(std::move(unit));
    }
    void close() override { m_units.close(); }
    bool closed() const override { return m_units.closed(); }

    const CollectingSink& units() const { return m_units; }

private:
    const std::function<void(int)> m_onWrite;
    int m_written = 0;
    CollectingSink m_units;
};

TEST_F(OpAtomSource, StoppedBetweenEditUnitsEndsTheOneThatItHasBegun)
{
    // A cancel ends each of the target's tracks at the count of the one that the target has read most of, which every
    // track must reach. A stop that comes while the first track's unit is written still lets the others have theirs.
    Reading reading(clip().description);
    ProcessorHarness harness(reading.processor);
    harness.connectOnly({1, 2}).preload();
    const auto first = std::make_shared<WatchedSink>([&](int unit) {
        if (unit == 2)
            reading.processor.attemptToStopBetweenEditUnits();
    });
    reading.processor.registerOutputTrackSink(0, first);
    harness.run();

    EXPECT_TRUE(asStrings(first->units().units()) == unitsOf(clip().tracks[0], 0, 3));
    for (std::size_t track = 1; track < 3; ++track) {
        EXPECT_TRUE(asStrings(harness.output(track).units()) == unitsOf(clip().tracks[track], 0, 3)) << track;
        EXPECT_TRUE(harness.output(track).closed()) << track;
    }
    EXPECT_TRUE(first->closed());
}

TEST_F(OpAtomSource, FindsTheLargestEditUnitOfTheKindsAskedFor)
{
    for (const auto& [rules, expected] : std::vector<std::pair<Processors::BoundsDetectionRules, Units::size_type>>{
             {{}, 3}, {{{TrackInfo::ASSETINFO_TRACKTYPE_SOUND, true}}, 2}}) {
        Reading reading(clip().description);
        reading.processor.forceDetectBoundedEditUnitSize(rules);
        ProcessorHarness(reading.processor).preload();
        Units::size_type found = 0;
        for (std::size_t track = 0; track < 3; ++track) {
            const std::uint32_t size = reading.processor.trackInfo(track)->m_boundedEditUnitSize;
            if (size != 0) {
                EXPECT_EQ(size, clip().tracks[track].units.front().size()) << track;
                ++found;
            }
        }
        EXPECT_EQ(found, expected);
    }
}

TEST_F(OpAtomSource, BeforeThePreloadItsMediaDoNotGrowAndItsOutputIsRefused)
{
    // The controller asks about growth once the host's wait has passed, which may come before the atoms are open.
    Reading reading(clip().description);
    EXPECT_FALSE(reading.processor.isWaiting(std::chrono::milliseconds(1)));
    EXPECT_TRUE(reading.processor.isSourceComplete());
    EXPECT_EQ(reading.processor.availableDuration(), std::nullopt);
    EXPECT_THROW_MESSAGE(reading.processor.outputAssetInfo(), Exceptions::InvalidState,
                         L"MoravelOpAtomSourceProcessor has not been preloaded yet.");
    EXPECT_THROW_MESSAGE(MoravelOpAtomSourceProcessor(L"Source", reading.session, nullptr), Exceptions::InvalidValue,
                         L"Null source asset info is not expected.");
}

TEST_F(OpAtomSource, AnAtomFileThatCannotBeOpenedFailsAfterItsRetriesSayingWhy)
{
    const TempDirectory folder;
    const std::string text = folder.file("text.mxf");
    writeFile(text, "no atom");
    const std::wstring textPath(text.begin(), text.end());
    const struct {
        std::wstring path;
        std::wstring failure;
    } cases[] = {
        {L"/nonexistent/atom.mxf",
         L" tries. Cannot open '/nonexistent/atom.mxf' to read it: No such file or directory."},
        {textPath, L" tries. The file holds no atom that can be read: its header is missing or damaged, as in a file "
                   L"still being written or one of another kind."},
    };
    for (const auto& [path, failure] : cases) {
        auto description = clip().description->clone();
        description->m_tracks[2]->m_mediaFile = path;
        Reading reading(description);
        try {
            reading.processor.nextIteration();
            ADD_FAILURE() << "the atom was read";
        } catch (const Exceptions::IOError& refusal) {
            // A try a second, so about 11 of them under a machine's load.
            const std::wstring message = refusal.message();
            EXPECT_THAT(message, testing::StartsWith(L"Error opening container&media for file '" + path + L"' in "));
            EXPECT_THAT(message, testing::EndsWith(failure));
        }
    }
}

} // namespace

namespace {

/// A description of single-track files of another writer, which start at 10:00:00:00, as one clip.
AssetInfo_ptr describeFiles(const std::string& picture, const std::string& sound, int frames,
                            PictureTrackInfo::PictureEssenceEncoding encoding =
                                PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_H14_LONG_GOP)
{
    auto asset = std::make_shared<AssetInfo>();
    asset->m_containerKind = AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET;
    asset->m_duration = Rational64(frames, 25);
    asset->m_startTimecode = MXF::SDK::Utils::TimeCode(25, 10 * 3600 * 25, false);
    asset->m_sourceInfo.m_physicalSourceTimecodeTrack = std::make_shared<PhysicalSourceTimecodeTrackInfo>();
    asset->m_sourceInfo.m_physicalSourceTimecodeTrack->m_editRate = 25;
    auto pictureTrack = std::make_shared<PictureTrackInfo>();
    pictureTrack->m_pictureEssenceEncoding = encoding;
    auto soundTrack = std::make_shared<SoundTrackInfo>();
    soundTrack->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
    soundTrack->m_audioSamplingRate = 48000;
    soundTrack->m_channelsCount = 1;
    soundTrack->m_quantizationBits = 16;
    const std::pair<EssenceTrackInfo_ptr, std::string> tracks[] = {{pictureTrack, picture}, {soundTrack, sound}};
    std::uint32_t trackID = 1;
    for (const auto& [track, path] : tracks) {
        track->m_trackType =
            track == pictureTrack ? TrackInfo::ASSETINFO_TRACKTYPE_PICTURE : TrackInfo::ASSETINFO_TRACKTYPE_SOUND;
        track->m_trackID = trackID++;
        track->m_editRate = 25;
        track->m_mediaFile = std::wstring(path.begin(), path.end());
        track->m_physicalSourceTrackIDs = {1};
        asset->m_tracks.push_back(track);
    }
    return asset;
}

TEST_F(OpAtomSource, TrackThatEndsInsideItsPreChargeWaitsForNoOtherAndEndsTheClip)
{
    // The picture's master mob ends where the cut begins, so its pre-charge is never all read. Its file lacks what the
    // clip promises, so the clip ends with it, rather than hold sound that no picture accompanies.
    const std::string picture = opAtomPictureClip({.coding = ClipCoding::MPEG2OpenGOP, .frames = 10});
    const std::string sound = opAtomSoundClip({.coding = ClipCoding::MPEG2OpenGOP, .frames = 20});
    const MoravelOpAtomMediaSession session(
        opAtomJob({picture, sound}, InputMediaCut(Core::Rational(10, 25), Core::Rational(10, 25))));
    MoravelOpAtomSourceProcessor processor(L"Source", session, describeFiles(picture, sound, 20));
    ProcessorHarness harness(processor);
    harness.preload();
    ASSERT_GT(*processor.trackInfo(0)->m_framePreCharge, 0);

    int iterations = 0;
    while (harness.step())
        ASSERT_LT(++iterations, 100) << "the sound track is never read";
    EXPECT_TRUE(harness.output(0).closed());
    EXPECT_THAT(harness.output(0).units(), testing::IsEmpty());
    EXPECT_TRUE(harness.output(1).closed());
    EXPECT_THAT(harness.output(1).units(), testing::IsEmpty());
    EXPECT_THAT(processor.essenceLoss().value_or(L""), testing::HasSubstr(L"ends early: track 1 has 0 of the "));
}

TEST_F(OpAtomSource, LongGOPCutStartsWithItsPreChargeAndEndsWithItsRollout)
{
    const std::string picture = opAtomPictureClip({.coding = ClipCoding::MPEG2OpenGOP, .frames = 24});
    const std::string sound = opAtomSoundClip({.coding = ClipCoding::MPEG2OpenGOP, .frames = 24});
    const MoravelOpAtomMediaSession session(
        opAtomJob({picture, sound}, InputMediaCut(Core::Rational(14, 25), Core::Rational(4, 25))));
    MoravelOpAtomSourceProcessor processor(L"Source", session, describeFiles(picture, sound, 24));
    ProcessorHarness harness(processor);
    harness.run();

    const std::vector<std::string> delivered = asStrings(harness.output(0).units());
    const Rational64 preCharge = *processor.trackInfo(0)->m_framePreCharge * 25;
    ASSERT_EQ(preCharge.denominator(), 1);
    EXPECT_GT(preCharge.numerator(), 0);
    EXPECT_GE(delivered.size(), std::size_t(preCharge.numerator()) + 4);

    // A description of the cut finds the same pre-charge through the session.
    const AssetInfo_ptr described = describeFiles(picture, sound, 24);
    AssetInfoHandler::adjustTemporalProperties(*described, session, false);
    EXPECT_EQ(described->m_tracks[0]->m_framePreCharge, processor.trackInfo(0)->m_framePreCharge);
    EXPECT_EQ(described->m_tracks[1]->m_framePreCharge, Rational64(0));

    // Every track goes on by the picture's roll-out.
    EXPECT_EQ(harness.output(1).units().size(), delivered.size() - std::size_t(preCharge.numerator()));

    const std::vector<std::string> whole = pictureChecksums(picture);
    const TempDirectory folder;
    std::string stream;
    for (const std::string& unit : delivered)
        stream += unit;
    writeFile(folder.file("cut.m2v"), stream);
    const std::vector<std::string> decoded = pictureChecksums(folder.file("cut.m2v"));
    const std::vector<std::string> wanted(whole.begin() + 14, whole.begin() + 18);
    EXPECT_NE(std::search(decoded.begin(), decoded.end(), wanted.begin(), wanted.end()), decoded.end());
}

TEST_F(OpAtomSource, DamagedGrowingFileIsWaitedOnWithoutEndingTheProcess)
{
    // The last picture element of a growing file has a length that cannot be read. Counting its edit units fails
    // each time the file is looked at again and released, until the preload is aborted.
    const TempDirectory folder;
    const TempDirectory damagedFolder;
    AtomClipWriter writer(folder, 4, 1, true);
    for (std::size_t unit = 0; unit < 3; ++unit)
        writer.writeEditUnit(unit);
    std::vector<std::string> paths = writer.paths();
    std::string picture = readFile(paths[0]);
    const std::size_t key = picture.rfind(std::string("\x06\x0e\x2b\x34\x01\x02\x01\x01\x0d\x01\x03\x01", 12));
    ASSERT_NE(key, std::string::npos);
    picture[key + 16] = '\x8f';
    paths[0] = damagedFolder.file("picture.mxf");
    writeFile(paths[0], picture);

    AssetInfo_ptr description = writeAtomClip(folder, 1, 1).description;
    description->m_duration = -1;
    for (std::size_t track = 0; track < paths.size(); ++track)
        description->m_tracks[track]->m_mediaFile = std::wstring(paths[track].begin(), paths[track].end());
    const MoravelOpAtomMediaSession session(opAtomJob(paths));
    auto processor = std::make_unique<MoravelOpAtomSourceProcessor>(L"Source", session, description);
    std::thread preload([&] { EXPECT_FALSE(processor->nextIteration()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(processor->attemptToAbort());
    preload.join();
    processor.reset();
}

TEST_F(OpAtomSource, FollowsGrowingFilesUntilTheyAreCompleteForASecond)
{
    constexpr int frames = 10;
    const TempDirectory folder;
    AtomClipWriter writer(folder, frames, 1, true);
    writer.writeEditUnit(0);

    AssetInfo_ptr description = writeAtomClip(folder, 1, 1).description;
    description->m_duration = -1;
    const std::vector<std::string> paths = writer.paths();
    for (std::size_t track = 0; track < paths.size(); ++track)
        description->m_tracks[track]->m_mediaFile = std::wstring(paths[track].begin(), paths[track].end());
    const MoravelOpAtomMediaSession session(opAtomJob(paths));
    EXPECT_EQ(MoravelOpAtomAssetInfoExtractor().extract(session, false)->m_duration, Rational64(-1));
    MoravelOpAtomSourceProcessor processor(L"Source", session, description);
    ProcessorHarness harness(processor);
    harness.preload();
    EXPECT_FALSE(processor.isSourceComplete());
    // The size that the files had when they were opened is no growth, or a file cut short would cost one more wait.
    EXPECT_FALSE(processor.isWaiting(std::chrono::minutes(1)));

    std::optional<AtomClip> written;
    std::chrono::steady_clock::time_point closed;
    std::thread writing([&] {
        for (int unit = 1; unit < frames; ++unit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            writer.writeEditUnit(unit);
        }
        // The reader counts its grace from the last growth that it sees, which finish() makes: the time before it is
        // the latest that bounds the wait from below on a busy machine.
        closed = std::chrono::steady_clock::now();
        written = writer.finish();
    });
    // The controller asks about growth from threads of its own.
    std::atomic<bool> reading = true;
    std::atomic<bool> grew = false;
    std::thread watching([&] {
        while (reading) {
            grew = processor.isWaiting(std::chrono::milliseconds(500)) || grew;
            EXPECT_GT(processor.availableSourceFileSize(), 0u);
            if (grew) {
                EXPECT_LT(processor.timeSinceLastSeenGrowing(), std::chrono::minutes(1));
            }
            EXPECT_GT(*processor.availableDuration(), 0);
        }
    });
    harness.run();
    const auto ended = std::chrono::steady_clock::now();
    reading = false;
    watching.join();
    writing.join();

    EXPECT_TRUE(grew);
    EXPECT_GE(ended - closed, MoravelOpAtomEssenceReader::completionGracePeriod);
    EXPECT_TRUE(processor.isSourceComplete());
    EXPECT_EQ(processor.availableDuration(), Rational64(frames, 25));
    for (std::size_t track = 0; track < 2; ++track)
        EXPECT_EQ(asStrings(harness.output(track).units()), written->tracks[track].units) << track;
}

TEST_F(OpAtomSource, AVCLongGOPCutBeyondTheAllowedPreChargeIsRefusedUnlessTheCutterSearches)
{
    const std::string picture = opAtomPictureClip({.coding = ClipCoding::AVCLongGOP, .frames = 24});
    const std::string sound = opAtomSoundClip({.coding = ClipCoding::AVCLongGOP, .frames = 24});
    const InputMediaCut cut(Core::Rational(10, 25), Core::Rational(4, 25));
    const auto preload = [&] {
        const MoravelOpAtomMediaSession session(opAtomJob({picture, sound}, cut));
        MoravelOpAtomSourceProcessor processor(
            L"Source", session,
            describeFiles(picture, sound, 24, PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH));
        ProcessorHarness(processor).preload();
        return *processor.trackInfo(0)->m_framePreCharge;
    };

    const ScopedSettings settings("<MaxAllowedCutPrecharge>2</MaxAllowedCutPrecharge>");
    EXPECT_THROW_MESSAGE(
        preload(), Exceptions::OperationNotAllowed,
        L"Computed pre-charge required for the cut point exceeds the maximum allowed configured precharge.");
    const ScopedFeature cutter(Utilities::Features::KX_CUTTER);
    EXPECT_EQ(preload(), Rational64(10, 25));
}

/// A BlockAlign of 3 bytes beside 16-bit mono: the clip holds samples of 2 bytes, and they are cut by that size.
TEST_F(OpAtomSource, SoundWhoseDescriptorStatesAWrongBlockAlignIsCutIntoTheSamplesItHolds)
{
    const std::string atom = opAtomSoundClip({.frames = 10});
    std::string bytes = readFile(atom);
    const std::string blockAlign("\x3d\x0a\x00\x02\x00\x02", 6);
    int copies = 0;
    for (std::size_t at = bytes.find(blockAlign); at != std::string::npos;
         at = bytes.find(blockAlign, at + 1), ++copies)
        bytes[at + 5] = 3;
    ASSERT_GT(copies, 0);
    const TempDirectory folder;
    const std::string patched = folder.file("patched.mxf");
    writeFile(patched, bytes);

    const MoravelOpAtomMediaSession session(opAtomJob({patched}));
    const AssetInfo_ptr description = MoravelOpAtomAssetInfoExtractor().extract(session, false);
    MoravelOpAtomSourceProcessor processor(L"Source", session, description);
    ProcessorHarness harness(processor);
    harness.run();
    const std::vector<std::string> units = asStrings(harness.output(0).units());
    ASSERT_EQ(units.size(), 10u);
    std::string delivered;
    for (const std::string& unit : units) {
        EXPECT_EQ(unit.size(), 1920u * 2);
        delivered += unit;
    }
    EXPECT_TRUE(delivered == streamBytes(atom, 0)) << "as ffmpeg reads the stated file";
}

/// A writer of a growing clip may leave its file package's track at the length that the clip was to reach, and give
/// the descriptor and the material package what it wrote: the clip is read whole, as the material package plays it.
/// Where the descriptor too states the longer length, nothing tells the clip from one whose samples are of another
/// size, and it is refused.
TEST_F(OpAtomSource, SoundClipShorterThanItsFilePackageIsReadAsItsDescriptorStatesIt)
{
    const std::string atom = opAtomSoundClip({.frames = 10});
    const std::string stated = readFile(atom);
    // The sequence and clip of the material package's track, the file package's and the tape's, in that order.
    const std::string duration = "\x02\x02\x00\x08\0\0\0\0\0\0\x4b\x00"s;
    const std::string length = "\x30\x02\x00\x08\0\0\0\0\0\0\x4b\x00"s;
    std::vector<std::size_t> durations;
    for (std::size_t at = stated.find(duration); at != std::string::npos; at = stated.find(duration, at + 1))
        durations.push_back(at);
    ASSERT_EQ(durations.size(), 6u);
    std::string longer = stated;
    for (const std::size_t at : {durations[2], durations[3]})
        longer[at + duration.size() - 2] = '\x96';
    std::string described = longer;
    const std::size_t lengthAt = described.find(length);
    ASSERT_NE(lengthAt, std::string::npos);
    described[lengthAt + length.size() - 2] = '\x96';

    const TempDirectory folder;
    writeFile(folder.file("longer.mxf"), longer);
    writeFile(folder.file("described.mxf"), described);
    {
        const MoravelOpAtomMediaSession session(opAtomJob({folder.file("longer.mxf")}));
        const AssetInfo_ptr description = MoravelOpAtomAssetInfoExtractor().extract(session, false);
        EXPECT_EQ(description->m_duration, Rational64(10, 25));
        MoravelOpAtomSourceProcessor processor(L"Source", session, description);
        ProcessorHarness harness(processor);
        harness.run();
        std::string delivered;
        for (const std::string& unit : asStrings(harness.output(0).units()))
            delivered += unit;
        EXPECT_TRUE(delivered == streamBytes(atom, 0)) << delivered.size() << " bytes";
    }
    const MoravelOpAtomMediaSession session(opAtomJob({folder.file("described.mxf")}));
    EXPECT_THROW_MESSAGE(MoravelOpAtomAssetInfoExtractor().extract(session, false), Exceptions::InvalidFormat,
                         L"A sound element of 38400 bytes does not hold the samples of 38400 edit units at 48000/1");
}

} // namespace
