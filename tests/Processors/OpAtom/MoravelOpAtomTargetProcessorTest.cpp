/*
 * Runs the OpAtom target processor on short generated OP1a clips and checks the atoms, the AAF,
 * the events and the exceptions that come out of normal runs, an abort and failures. `load()`
 * turns a clip into track descriptions and one list of units per track, `create()` builds the
 * processor on them and connects event logs and sources, and `nextIteration()` or `runToEnd()`
 * moves the units. So `load()` comes before `create()`, and so does whatever a test changes in
 * `asset` or `info`. A test that needs a breaking or gapped input registers another source after
 * `create()`. Where an AAF must be announced just once, several tests destroy the processor before
 * counting, so that its destructor is covered too.
 */
#include "Processors/OpAtom/MoravelOpAtomTargetProcessor.h"
#include "Handlers/AssetInfoHandler.h"
#include "Jobs/MediaSessionGeneric.h"
#include "Model/AssetInfo.h"
#include "platform/AAF/Helper.h"
#include "platform/AAF/Mobs/MobIF.h"
#include "tests/Support/ElementUnits.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/FaultyDisk.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/Op1aTarget.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>
#include <Vantrel/FileWritingPolicy.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using Processor = Processors::OpAtom::MoravelOpAtomTargetProcessor;

/// A source that fails at one of its reads, as a broken input does.
class FailingSource final : public DataIO::ElementUnitSource {
public:
    // `failingRead` counts from zero: with 6, six reads are passed on and the seventh throws.
    FailingSource(const Units& units, std::size_t failingRead) : m_units(units), m_failingRead(failingRead) {}

    std::optional<DataIO::ElementUnit> read() override
    {
        // The counter moves on even when the read throws, so the failure comes once, and the
        // failing read takes no unit from the list.
        if (m_reads++ == m_failingRead)
            throw Exceptions::IOError(L"The source broke.", __FILE__, __LINE__);
        return m_units.read();
    }
    // The planned failure does not show here: the source reports its end just as the list does.
    bool endOfStream() const override { return m_units.endOfStream(); }

private:
    ListSource m_units;
    std::size_t m_reads = 0;
    const std::size_t m_failingRead;
};

/// What the events hand out.
struct EventLog {
    void onAAF(const void* sender, const Kiv::DataIO::BufferHolder& aaf)
    {
        // The address is kept for comparison only and is never dereferenced, so it may outlive the
        // processor.
        senders.push_back(sender);
        // The bytes are copied out of the holder, so a test can still read them after the
        // processor is gone.
        aafs.emplace_back(reinterpret_cast<const char*>(aaf.ptr()), aaf.size());
    }

    // Both lists grow together: the same index in each belongs to the same event.
    std::vector<const void*> senders;
    std::vector<std::string> aafs;
};

/// How long each essence track of the AAF's master mob plays.
std::vector<std::int64_t> masterTrackLengths(const std::string& aafPath)
{
    namespace Moravel = Moravel14::Zuvo::Generic;
    const std::optional<Moravel::Helper> helper = Moravel::CreateHelper(wide(aafPath));
    // A fatal assertion needs a function that returns void, so a failure is only recorded here and
    // the null cases are handled by hand below.
    EXPECT_TRUE(helper.has_value());
    const std::unique_ptr<Moravel::ContainerIF> clip = helper ? helper->OpenContainer(wide(aafPath)) : nullptr;
    std::vector<std::int64_t> lengths;
    // An unreadable AAF, or one without exactly one master mob, gives an empty list, which no
    // expected list of lengths equals.
    if (!clip || clip->GetMasterMobIDs().size() != 1)
        return lengths;
    const Moravel::MobIF& master = *clip->GetMob(clip->GetMasterMobIDs().front());
    for (const Moravel::SlotID slot : master.GetSlotIDs()) {
        const Moravel::TrackKind kind = master.GetSlotDataKind(slot);
        // Skipping these slots leaves one entry per essence track: a clip of one picture and two
        // sound tracks gives three lengths.
        if (kind == Moravel::TrackKind::Timecode || kind == Moravel::TrackKind::Other)
            continue;
        std::int64_t length = 0;
        // A track may consist of several segments, so its length is their sum; a track without
        // segments counts as 0.
        for (const Moravel::MediaSegment& segment : master.GetSegments(slot))
            length += segment.length;
        lengths.push_back(length);
    }
    return lengths;
}

/// An OP1a clip rewrapped into the master clip "Clip01" by the processor alone, each track fed from a list.
class OpAtomRewrap : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        asset.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        asset.metaFilePath(wide(clipFolder()).c_str());
        // Atoms and AAF share one folder by default; a test that wants them apart replaces this
        // path before `create()`.
        asset.pushBackMediaFilePath(wide(clipFolder()).c_str());
        asset.setUserProductInfo(testProduct());
    }

    // Appends to `units` without clearing it, so it is meant to be called once per test.
    void load(const Clip& clip)
    {
        source = op1aClip(clip);
        info = describeOp1a(source);
        for (const EssenceTrackInfo_ptr& track : info->m_tracks) {
            // Cleared so that no track has units to drop before its start. A test that wants a
            // pre-charge sets it after `load()`.
            track->m_framePreCharge = 0;
            units.push_back({});
            // The list just added is the last one, so its index is also the stream's index: this
            // relies on the tracks of `info` being in the order of the file's streams.
            for (const std::string& packet : streamPackets(source, static_cast<int>(units.size() - 1)))
                units.back().emplace_back(packet.begin(), packet.end());
        }
    }

    std::string clipFolder() const { return folder.file("Clip01"); }
    std::string aafPath() const { return clipFolder() + "/Clip01.aaf"; }

    // Looks at the clip's folder itself and not into "Creating", so atoms still being written are
    // not found. The order is the directory's, which is unspecified: tests must not rely on it.
    std::vector<std::string> atomFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(clipFolder())) {
            if (entry.path().extension() == ".mxf")
                files.push_back(entry.path().string());
        }
        return files;
    }

    Processor& create()
    {
        // The processor is built with a reference to the session, so a test that calls `create()`
        // again resets the old processor first.
        session = std::make_unique<Utilities::MediaSessionGeneric>(job);
        processor = std::make_unique<Processor>(*session, L"Target", info, asset);
        // The logs are connected after construction, so an event raised by the constructor itself
        // would not be recorded.
        processor->initializedEvent().registerObserver(
            Core::Delegate<Kiv::DataIO::BufferHolder>::create<&EventLog::onAAF>(&initialized));
        processor->aafWrittenEvent().registerObserver(
            Core::Delegate<Kiv::DataIO::BufferHolder>::create<&EventLog::onAAF>(&written));
        for (std::size_t track = 0; track < units.size(); ++track) {
            // Gives a list only to a track that has no source yet. Tests swap a source by
            // registering another one for the same track afterwards.
            if (!processor->inputTrackSource(track))
                processor->registerInputTrackSource(track, std::make_shared<ListSource>(units[track]));
        }
        return *processor;
    }

    /// The number of iterations it took.
    int runToEnd(int limit = 1000)
    {
        // Starts at 1 because the last call, which returns false, counts too: three calls that
        // return true and one that returns false give 4. A processor that never finishes is left
        // after `limit` calls without a failure being recorded, and an exception passes through to
        // the test.
        int iterations = 1;
        while (processor->nextIteration() && iterations < limit)
            ++iterations;
        return iterations;
    }

    // Declared first and so destroyed last of these members, after the processor that writes into
    // it.
    TempDirectory folder;
    std::string source;
    AssetInfo_ptr info;
    // Indexed by track, as `info->m_tracks` is.
    std::vector<Units> units;
    FileBasedAsset asset;
    JobDefinition job;
    // Declared before the processor, so that it is destroyed after it.
    std::unique_ptr<MediaSessionInternal> session;
    std::unique_ptr<Processor> processor;
    EventLog initialized;
    EventLog written;
};

TEST_F(OpAtomRewrap, AbortedHalfWayFinishesItsFilesAndAnnouncesTheAAFOnce)
{
    load({.coding = ClipCoding::VC3, .frames = 8, .soundTracks = 2});
    create();
    EXPECT_TRUE(processor->nextIteration()) << "the files are created";
    // A default-constructed iterator marks the end, so this counts the entries: one atom for the
    // picture and one for each of the two sound tracks.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(clipFolder() + "/Creating"), {}), 3);
    EXPECT_FALSE(std::filesystem::exists(aafPath()));
    // Each call must report that work remains, so the abort surely meets an unfinished clip.
    for (int iteration = 0; iteration < 4; ++iteration)
        ASSERT_TRUE(processor->nextIteration());
    EXPECT_TRUE(processor->attemptToAbort());
    EXPECT_FALSE(processor->nextIteration());
    // Taken before the reset, after which the pointer would be null.
    const void* const owner = processor.get();
    processor.reset();

    ASSERT_EQ(written.aafs.size(), 1u);
    EXPECT_EQ(written.senders.front(), owner);
    // What the event handed out must be the file's content byte for byte.
    EXPECT_EQ(readFile(aafPath()), written.aafs.front());
    EXPECT_TRUE(initialized.aafs.empty()) << "only for targets that are read while they grow";
    // The picture's first unit went alone, so the sound tracks have one unit less, and all end with them.
    EXPECT_EQ(masterTrackLengths(aafPath()), std::vector<std::int64_t>(3, 3));
    for (const std::string& file : atomFiles()) {
        SCOPED_TRACE(file);
        expectDecodableMxf(file);
        EXPECT_EQ(mediaInfo(file, "General;%Format_Settings%"), "Closed / Complete");
    }
    EXPECT_FALSE(std::filesystem::exists(clipFolder() + "/Creating")) << "the files were made in it";
}

TEST_F(OpAtomRewrap, ASourceThatBreaksReachesTheCallerAfterTheAAFIsWritten)
{
    load({.coding = ClipCoding::VC3, .frames = 10, .soundTracks = 2});
    create();
    // The picture comes first, so the last track is a sound track.
    const std::size_t soundTrack = info->m_tracks.size() - 1;
    // Six of the ten sound units are delivered before the seventh read throws, so the tracks stand
    // at different lengths when the processor closes.
    processor->registerInputTrackSource(soundTrack, std::make_shared<FailingSource>(units[soundTrack], 6));
    EXPECT_THROW_MESSAGE(runToEnd(), Exceptions::IOError, L"The source broke.");
    // The failure is thrown once; the next call just reports that nothing is left to do.
    EXPECT_FALSE(processor->nextIteration()) << "closed";
    processor.reset();

    ASSERT_EQ(written.aafs.size(), 1u) << "neither the failure nor the destruction writes it again";
    EXPECT_EQ(readFile(aafPath()), written.aafs.front());
    const std::vector<std::int64_t> lengths = masterTrackLengths(aafPath());
    ASSERT_EQ(lengths.size(), 3u);
    // The exact length is left open: it must be above zero and the same for all three tracks.
    EXPECT_GT(lengths[0], 0);
    EXPECT_EQ(lengths, std::vector<std::int64_t>(3, lengths[0])) << "trimmed to one duration";
    for (const std::string& file : atomFiles())
        expectDecodableMxf(file);
}

TEST_F(OpAtomRewrap, ServesItsAAFToAnotherThreadWhileItWritesAndClosesAfterAFailure)
{
    load({.coding = ClipCoding::VC3, .frames = 6, .soundTracks = 2});
    create();
    const std::size_t soundTrack = info->m_tracks.size() - 1;
    processor->registerInputTrackSource(soundTrack, std::make_shared<FailingSource>(units[soundTrack], 4));

    // Atomic because this thread clears it while the other one reads it.
    std::atomic<bool> writing = true;
    int served = 0;
    std::thread notifier([&] {
        constexpr unsigned char compoundFile[] = {0xD0, 0xCF, 0x11, 0xE0};
        // Goes on after the writing has ended until one AAF was served, so the test cannot pass
        // without having checked any.
        while (writing || served == 0) {
            const Kiv::DataIO::BufferHolder aaf = processor->serializeAAF();
            // An empty buffer is a permitted answer while there is no AAF to give; the loop asks
            // again.
            if (aaf.empty())
                continue;
            EXPECT_TRUE(std::equal(std::begin(compoundFile), std::end(compoundFile), aaf.ptr()));
            ++served;
        }
    });
    // The exception has to be caught here: leaving the test with the thread still joinable would
    // terminate the program.
    EXPECT_THROW(runToEnd(), Exceptions::IOError);
    // Cleared before the join, which would otherwise wait forever for the loop to end.
    writing = false;
    notifier.join();
    EXPECT_EQ(written.aafs.size(), 1u);
}

TEST_F(OpAtomRewrap, ReadWhileWriteHandsOutTheGrowingAAFOnceAndClosesOnceWhenTheDrainFails)
{
    load({.coding = ClipCoding::VC3, .frames = 10, .soundTracks = 1});
    const auto policy = Core::makeShared<FileWritingPolicy>();
    policy->setOptimizeForReadWhileWrite(true);
    policy->setMaximumDuration({1, 5}); // Five frames; the rest is drained.
    // The policy reaches the processor through the asset, so it is set before `create()`.
    asset.setFileWritingPolicy(policy);
    create();
    const std::size_t soundTrack = info->m_tracks.size() - 1;
    // Read 7, counted from zero, lies beyond the five units that the target takes, so the source
    // breaks during the drain and not while the atoms are being filled.
    processor->registerInputTrackSource(soundTrack, std::make_shared<FailingSource>(units[soundTrack], 7));

    EXPECT_THROW_MESSAGE(runToEnd(), Exceptions::IOError, L"The source broke.");
    processor.reset();

    ASSERT_EQ(initialized.aafs.size(), 1u);
    const std::string& growing = initialized.aafs.front();
    // Opened from memory: the growing AAF is checked as the event delivered it, not as the file
    // ended up.
    const std::unique_ptr<Moravel14::Zuvo::Generic::ContainerIF> clip =
        Moravel14::Zuvo::Generic::CreateHelper(Moravel14::Zuvo::Generic::ContainerIF::TYPE_AAF)
            .OpenContainer(std::span(reinterpret_cast<const std::uint8_t*>(growing.data()), growing.size()));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetMasterMobIDs().size(), 1u);
    // One file mob for the picture and one for the sound.
    EXPECT_EQ(clip->GetFileMobIDs().size(), 2u);
    ASSERT_EQ(written.aafs.size(), 1u) << "the failing drain does not close the target again";
    EXPECT_EQ(readFile(aafPath()), written.aafs.front());
    EXPECT_FALSE(std::filesystem::exists(clipFolder() + "/Creating")) << "written in place";
    // Five frames at 25 per second are 0.2 seconds, for picture and sound alike.
    for (const std::string& file : atomFiles())
        EXPECT_EQ(probe(file, "format=duration"), "0.200000") << file << " holds as much as the target may";
}

TEST_F(OpAtomRewrap, TellsTheHostWhereItsFilesAreFirstInTheirSubfolderThenInTheirPlace)
{
    struct Host : Processors::IMediaAssetCallback {
        void mediaAssetChanged(const FileBasedAsset& asset) override
        {
            // The AAF's path goes first, so media file `index` is found at `index + 1`; with two
            // atoms each entry holds three paths.
            std::vector<std::string> paths = {narrow(asset.metaFilePath())};
            for (std::size_t index = 0; index < asset.mediaFilePathsCount(); ++index)
                paths.push_back(narrow(asset.mediaFilePath(index)));
            assets.push_back(paths);
        }
        std::vector<std::vector<std::string>> assets;
    } host;
    load({.coding = ClipCoding::VC3, .frames = 2, .soundTracks = 1});
    const ScopedFeature uniform(Utilities::Features::UNIFORM_MEDIA_LOCATORS);
    // Set before the first iteration, which creates the files and so has the first places to tell.
    create().setMediaAssetCallback(&host);
    runToEnd();

    ASSERT_EQ(host.assets.size(), 2u);
    const std::string clip = "file://" + clipFolder();
    for (const std::vector<std::string>& paths : host.assets) {
        ASSERT_EQ(paths.size(), 3u);
        EXPECT_EQ(paths[0], clip + "/Clip01.aaf");
    }
    // `rfind` with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(host.assets[0][1].rfind(clip + "/Creating/", 0), 0u) << host.assets[0][1];
    EXPECT_EQ(host.assets[1][1].rfind(clip + "/clip_V01.", 0), 0u) << host.assets[1][1];
    // Media file 1 of the asset is entry 2 of the callback's list, because the AAF stands in front
    // there.
    const auto& resulting = dynamic_cast<const FileBasedAsset&>(*processor->resultingAsset());
    EXPECT_EQ(narrow(resulting.mediaFilePath(1)), host.assets[1][2]) << "the final places";
}

// Whatever name appears in the clip's folder is what a job killed at that moment leaves there: the AAF is to have its
// own name only, once it is whole, and no hidden file beside it that nothing would ever remove.
TEST_F(OpAtomRewrap, GivesTheAAFNoNameButItsOwnOnceWhole)
{
    load({.coding = ClipCoding::VC3, .frames = 2, .soundTracks = 1});
    create();
    // Non-blocking, so that the read loop below ends when the queue is empty instead of waiting
    // for another event.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // A watch needs an existing folder, hence `create()` first. It does not reach into subfolders,
    // and `IN_MOVED_TO` adds the names that arrive by a rename.
    ASSERT_GE(inotify_add_watch(watch, clipFolder().c_str(), IN_CREATE | IN_MOVED_TO), 0);
    runToEnd();
    ASSERT_TRUE(std::filesystem::exists(aafPath()));

    std::set<std::string> named;
    // Aligned because the bytes are read in place as `inotify_event` structures.
    alignas(inotify_event) char events[64 * 1024];
    for (ssize_t length; (length = ::read(watch, events, sizeof events)) > 0;) {
        for (const char* at = events; at < events + length;) {
            const auto& event = *reinterpret_cast<const inotify_event*>(at);
            named.insert(event.name);
            // Events vary in size: `len` is the room that the name takes, padding included.
            at += sizeof(inotify_event) + event.len;
        }
    }
    ::close(watch);
    std::set<std::string> left{"Creating"}; // The atoms' folder while they are written, which a next job knows.
    for (const auto& entry : std::filesystem::directory_iterator(clipFolder()))
        left.insert(entry.path().filename().string());
    // A name that was created and then renamed or removed is in `named` but not in `left`, and is
    // reported here.
    for (const std::string& name : named)
        EXPECT_TRUE(left.contains(name)) << name << " appeared in the clip's folder, and went";
    EXPECT_TRUE(named.contains("Clip01.aaf"));
}

TEST_F(OpAtomRewrap, TakesOnlyMonoSoundPresetsThatKeepEveryTrack)
{
    load({.coding = ClipCoding::VC3, .frames = 2, .soundTracks = 2});
    // Builds a constraint set that holds nothing but the wanted number of tracks and of channels
    // in each.
    const auto structure = [](std::uint32_t tracks, std::uint32_t channels) {
        auto constraint = std::make_shared<PresetsAndOverrides::TargetAudioChannelStructure>();
        constraint->m_numberOfAudioTracks = tracks;
        constraint->m_channelsPerAudioTrack = channels;
        return PresetsAndOverrides::ContainerConstraints{constraint};
    };
    Processor& target = create();
    EXPECT_NO_THROW(target.setConstraints(structure(2, 1)));
    EXPECT_THROW_MESSAGE(target.setConstraints(structure(2, 2)), Exceptions::OperationNotAllowed,
                         L"is not supported by 'Target' processor.");
    EXPECT_THROW_MESSAGE(target.setConstraints(structure(4, 1)), Exceptions::OperationNotAllowed,
                         L"MoravelOpAtomTargetProcessor does not support dropping audio tracks with the "
                         L"TargetAudioChannelStructure preset.");
    // 65 tracks differ from the clip's two just as four do, but are answered with the message
    // about the limit.
    EXPECT_THROW_MESSAGE(target.setConstraints(structure(65, 1)), Exceptions::OperationNotAllowed,
                         L"Audio presets exceeds maximum number of channels allowed.");
}

TEST_F(OpAtomRewrap, RefusesAFolderThatHoldsTheClipsAAFAndCreatesNothing)
{
    load({.coding = ClipCoding::VC3, .frames = 2, .soundTracks = 1});
    std::filesystem::create_directories(clipFolder());
    writeFile(aafPath(), "an earlier clip");
    // The atoms are sent to a folder that does not exist yet, so its absence afterwards shows that
    // the refusal came before anything was created.
    asset.clearMediaFilePaths();
    asset.pushBackMediaFilePath(wide(folder.file("media")).c_str());

    EXPECT_THROW_MESSAGE(create(), Exceptions::IOError,
                         L"The target's folder holds the AAF file '" + wide(aafPath()) +
                             L"' already, which a job never replaces: give the clip a folder of its own.");
    EXPECT_EQ(readFile(aafPath()), "an earlier clip");
    EXPECT_FALSE(std::filesystem::exists(folder.file("media")));
}

TEST_F(OpAtomRewrap, WritesItsClipIntoAFolderThatCannotBeListedForTheTemporaryFilesOfAKilledJob)
{
    // Removing what a killed job left is housekeeping, which must not fail a job that can write its clip. A listing
    // that failed past its first name escaped as the standard library's error, which named no folder.
    load({.coding = ClipCoding::VC3, .frames = 2, .soundTracks = 1});
    for (const std::uint64_t listed : {0, 3}) {
        SCOPED_TRACE(listed);
        // The AAF of the first round would make `create()` refuse the folder in the second.
        std::filesystem::remove_all(clipFolder());
        std::filesystem::create_directories(clipFolder());
        writeFile(clipFolder() + "/notes.txt", "the user's");
        const LogCapture log(LogCapture::Level::Warn);
        {
            // The faulty disk lasts for this block only: `create()` meets the failing listing, and
            // the clip is then written without it.
            FaultyDisk disk(folder.path());
            disk.failListingAfter(listed);
            create();
            // Without this check the test would also pass if the folder were never listed.
            EXPECT_GT(disk.failures(), 0);
        }
        runToEnd();
        // Reset before the next round, in which `create()` replaces the session.
        processor.reset();
        EXPECT_EQ(masterTrackLengths(aafPath()), (std::vector<std::int64_t>{2, 2}));
        EXPECT_EQ(readFile(clipFolder() + "/notes.txt"), "the user's");
        EXPECT_TRUE(log.contains(LogCapture::Level::Warn,
                                 L"Cannot list the folder '" + wide(clipFolder()) + L"/': Input/output error."));
    }
}

TEST_F(OpAtomRewrap, NamesWhatItCreatedWhenItCannotOpenItsFiles)
{
    load({.coding = ClipCoding::VC3, .frames = 2, .soundTracks = 1});
    create();
    // Before the first iteration there is no result to name.
    EXPECT_EQ(processor->resultingAsset(), nullptr);
    // The atom files cannot be created where a file stands in for their folder.
    writeFile(clipFolder() + "/Creating", "not a folder");

    EXPECT_ANY_THROW(processor->nextIteration());
    const IMediaAsset_ptr resulting = processor->resultingAsset();
    // After the failed opening there is a result: it names the AAF's intended path, though no such
    // file exists, and no media files, since none could be created.
    ASSERT_NE(resulting, nullptr);
    const auto& asset = dynamic_cast<const FileBasedAsset&>(*resulting);
    EXPECT_EQ(narrow(asset.metaFilePath()), aafPath());
    EXPECT_EQ(asset.mediaFilePathsCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(aafPath()));
}

TEST_F(OpAtomRewrap, AlignsSoundToThePictureOnceWhenTheFirstAttemptEndsAtAnEmptyUnit)
{
    load({.coding = ClipCoding::AVCLongGOP, .frames = 12, .soundTracks = 1});
    const std::size_t pictureTrack = 0;
    ASSERT_EQ(info->m_tracks[pictureTrack]->m_trackType, TrackInfo::ASSETINFO_TRACKTYPE_PICTURE);
    // Two units of picture and three of sound lie before the start: the sound loses one.
    info->m_tracks[pictureTrack]->m_framePreCharge = MXF::SDK::Templates::Rational<long long>(2, 25);
    // Both values are set after `load()`, which zeroes them, and before `create()`, which hands
    // `info` to the processor.
    info->m_tracks[1]->m_framePreCharge = MXF::SDK::Templates::Rational<long long>(3, 25);
    create();
    auto picture = std::make_shared<ListSource>();
    picture->push(unitOf(units[pictureTrack][0]));
    // The empty unit interrupts the first attempt to align the tracks. The attempt that follows
    // must not drop the sound's surplus unit a second time.
    picture->push(unitOf({}));
    for (std::size_t index = 1; index < units[pictureTrack].size(); ++index)
        picture->push(unitOf(units[pictureTrack][index]));
    // A list filled by `push()` is told explicitly that nothing more will come.
    picture->setEnded(true);
    processor->registerInputTrackSource(pictureTrack, picture);
    runToEnd();
    processor.reset();

    std::string soundFile;
    for (const std::string& file : atomFiles()) {
        // The sound atom is recognised by its content, so the test does not depend on how the
        // atoms are named.
        if (probe(file, "stream=codec_type", "-select_streams a") == "audio")
            soundFile = file;
    }
    ASSERT_FALSE(soundFile.empty());
    const std::string all = soundChannels(source).at(0);
    // One frame of one decoded channel: 1920 samples of four bytes, 7680 bytes.
    const std::size_t unitBytes = 1920 * 4;
    // Of twelve frames of sound the last eleven must remain, byte for byte; dropping none or two
    // would fail alike.
    EXPECT_EQ(soundChannels(soundFile).at(0), all.substr(unitBytes)) << "exactly one unit dropped";
}

} // namespace
