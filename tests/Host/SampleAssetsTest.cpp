#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/HostSamples.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/RecordingAppender.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/ISampleBasedOutputAsset.h>
#include <Vantrel/ISampleBasedPushInputAsset.h>
#include <Vantrel/ProcessingState.h>

#include <gmock/gmock.h>
#include <log4cplus/logger.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

// Samples that a host takes from a job and gives to one, through the public interface alone.

namespace {

using namespace Vantrel;
using namespace TestSupport;
using DataIO::IQVSink;
using DataIO::IQVSource_ptr;
using DataIO::QVElementUnit;
using Result = ChainProcessing::ChainManager::ConversionResult;

std::string joined(const std::vector<QVElementUnit>& units)
{
    std::string bytes;
    for (const QVElementUnit& unit : units)
        bytes += bytesOf(unit);
    return bytes;
}

/// The checksums of every decoded frame of every stream, without ffmpeg's header.
std::string frameChecksums(const std::string& path)
{
    return outputOf("ffmpeg -v error -i " + shellQuoted(path) +
                    " -map 0 -f framemd5 - | grep -v '^#' | sed 's/.*, //'");
}

/// Intra-coded pictures that all differ, and two mono tracks of PCM.
std::string sourceClip(int frames = 10, int soundTracks = 2, int channels = 1)
{
    return op1aClip({.coding = ClipCoding::DV25, .frames = frames, .soundTracks = soundTracks, .channels = channels});
}

/// A host sink that keeps what it is given.
class CollectingSink final : public IQVSink {
public:
    bool closed() const override { return m_closed; }
    void close() override { m_closed = true; }
    void writeUnit(QVElementUnit elementUnit) override { units.push_back(std::move(elementUnit)); }

    std::vector<QVElementUnit> units;

private:
    std::atomic<bool> m_closed = false;
};

/// A host that gives a sink for every track it is told of.
class PushedHost final : public IMediaAssetDescriptionListener {
public:
    void onMediaAssetDescriptionUpdated(const unsigned char*, std::size_t) override
    {
        for (std::size_t track = 0; track < asset->trackCount(); ++track) {
            auto sink = Core::makeShared<CollectingSink>();
            sinks.push_back(sink);
            asset->setTrackSink(track, sink);
        }
    }

    ISampleBasedPushOutputAsset* asset = nullptr;
    std::vector<Core::SharedPtr<CollectingSink>> sinks;
};

class SampleAssets : public testing::Test {
protected:
    TempDirectory folder;
};

TEST_F(SampleAssets, PullOutputDeliversTheStoredPacketsAndEndsEverySource)
{
    const std::string clip = sourceClip();
    const std::shared_ptr<PullingHost> host = pullAll(clip);

    ASSERT_EQ(host->units.size(), 3u);
    EXPECT_EQ(host->ended, 3);
    const std::vector<std::string> pictures = streamPackets(clip, 0);
    ASSERT_EQ(host->units[0].size(), pictures.size());
    for (std::size_t frame = 0; frame < pictures.size(); ++frame)
        EXPECT_EQ(bytesOf(host->units[0][frame]), pictures[frame]) << "frame " << frame;
    EXPECT_EQ(joined(host->units[1]), streamBytes(clip, 1));
    EXPECT_EQ(joined(host->units[2]), streamBytes(clip, 2));
    EXPECT_THAT(host->description, testing::HasSubstr("MediaAssetDescription"));
}

/// Every other sample of 16 bits, from the first or the second.
std::string channelOf(const std::string& stereo, std::size_t channel)
{
    std::string mono;
    for (std::size_t sample = 2 * channel; sample + 2 <= stereo.size(); sample += 4)
        mono.append(stereo, sample, 2);
    return mono;
}

TEST_F(SampleAssets, AHostsMonoTracksReceiveTheChannelsOfAStereoTrack)
{
    const std::string twoMono = pullAll(sourceClip(10, 2, 1))->description;
    const std::string stereo = sourceClip(10, 1, 2);

    HostJob job(stereo);
    PullingHost host;
    host.asset =
        &job.job.setupSampleBasedPullTarget(reinterpret_cast<const unsigned char*>(twoMono.data()), twoMono.size());
    ASSERT_EQ(host.asset->trackSourceCount(), 3u);
    host.startReading();
    job.complete();
    host.join();

    EXPECT_EQ(host.ended, 3);
    const std::string samples = streamBytes(stereo, 1);
    EXPECT_EQ(joined(host.units[1]), channelOf(samples, 0));
    EXPECT_EQ(joined(host.units[2]), channelOf(samples, 1));
}

TEST_F(SampleAssets, PushOutputDeliversTheSameBytesAndClosesTheSinks)
{
    const std::string clip = sourceClip();
    const std::shared_ptr<PullingHost> pulled = pullAll(clip);

    HostJob job(clip);
    PushedHost host;
    host.asset = &job.job.setupSampleBasedPushTarget(Core::SharedPtr<PushedHost>(&host, false));
    job.complete();

    ASSERT_EQ(host.sinks.size(), 3u);
    for (std::size_t track = 0; track < 3; ++track) {
        EXPECT_TRUE(host.sinks[track]->closed());
        EXPECT_EQ(joined(host.sinks[track]->units), joined(pulled->units[track])) << "track " << track;
    }
}

TEST_F(SampleAssets, MoreSinksThanTracksFailTheJob)
{
    // Without a description, sinks can be mapped at any index before the job runs.
    HostJob job(sourceClip(2, 1));
    ISampleBasedPushOutputAsset& target = job.job.setupSampleBasedPushTarget(IMediaAssetDescriptionListener_ptr());
    for (std::size_t track = 0; track < 3; ++track)
        target.setTrackSink(track, Core::makeShared<CollectingSink>());

    EXPECT_THROW_MESSAGE(job.run(), Exceptions::InvalidElementLength,
                         L"Number of sources (2) doesn't match the number of configured sinks (3).");
}

TEST_F(SampleAssets, ATargetOfSamplesEndsItsProgressAtTheEditUnitsThatItGave)
{
    // The host closes its sinks a while after their last units, so that the target meets the end in a round of its
    // own: that round gives no edit unit, and counts as none.
    const std::shared_ptr<PullingHost> pulled = pullAll(sourceClip(5));
    for (const bool pulls : {true, false}) {
        HostJob job;
        ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
            reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
        PullingHost puller;
        PushedHost pusher;
        if (pulls)
            puller.asset = &job.job.setupSampleBasedPullTarget(Core::SharedPtr<PullingHost>(&puller, false));
        else
            pusher.asset = &job.job.setupSampleBasedPushTarget(Core::SharedPtr<PushedHost>(&pusher, false));
        std::vector<std::thread> writers;
        for (std::size_t track = 0; track < pulled->units.size(); ++track) {
            writers.emplace_back([sink = input.trackSink(track), &units = pulled->units[track]] {
                for (const QVElementUnit& unit : units)
                    sink->writeUnit(unit);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                sink->close();
            });
        }
        job.complete();
        for (std::thread& writer : writers)
            writer.join();
        puller.join();
        EXPECT_EQ(job.manager().currentProgress()->getValue(), 5u) << "pulled: " << pulls;
        ASSERT_FALSE(job.progress.empty());
        EXPECT_EQ(job.progress.back(), 5u) << "pulled: " << pulls;
    }
}

TEST_F(SampleAssets, PushedSamplesBecomeTheSameOp1aFile)
{
    // Intra-coded pictures, and long-GOP pictures, which the writer parses again to index them.
    for (const ClipCoding coding : {ClipCoding::DV25, ClipCoding::MPEG2HD422}) {
        SCOPED_TRACE(static_cast<int>(coding));
        const std::string clip = op1aClip({.coding = coding, .frames = 10, .soundTracks = 2});
        const std::shared_ptr<PullingHost> pulled = pullAll(clip);

        const std::string copy = folder.file("copy.mxf");
        HostJob job("", copy);
        ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
            reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
        ASSERT_EQ(input.trackSinkCount(), 3u);
        EXPECT_THROW_MESSAGE(input.trackSink(3), Exceptions::IndexOutOfBounds, L"There is no track 3 to push");

        std::vector<std::thread> writers = pushAll(input, pulled->units);
        std::wstring failure;
        try {
            EXPECT_EQ(job.run(), HostJob::Result::CONVERSION_COMPLETED);
        } catch (const Exceptions::BaseException& exception) {
            failure = exception.message();
        }
        for (std::thread& writer : writers)
            writer.join();
        ASSERT_EQ(failure, L"");

        expectPlayableMxf(copy);
        const std::string original = frameChecksums(clip);
        EXPECT_EQ(std::ranges::count(original, '\n'), 30);
        EXPECT_EQ(frameChecksums(copy), original);

        const std::shared_ptr<PullingHost> again = pullAll(copy);
        ASSERT_EQ(again->units.size(), 3u);
        ASSERT_EQ(again->units[0].size(), pulled->units[0].size());
        for (std::size_t frame = 0; frame < pulled->units[0].size(); ++frame)
            EXPECT_TRUE(bytesOf(again->units[0][frame]) == bytesOf(pulled->units[0][frame])) << "picture " << frame;
        for (std::size_t track = 1; track < 3; ++track)
            EXPECT_EQ(joined(again->units[track]), joined(pulled->units[track])) << "track " << track;
    }
}

TEST_F(SampleAssets, ACutOfPushedSamplesIsRefusedAsTheSessionIsCreated)
{
    // The samples reach the target as the host gives them: a cut of 3 of 7 units wrote all 7 and completed. A cut that
    // keeps the whole input, from 0 to the end, changes nothing and is taken.
    const std::shared_ptr<PullingHost> pulled = pullAll(sourceClip(7));
    const std::string copy = folder.file("copy.mxf");
    struct Case {
        Core::Rational start, length;
        const wchar_t* named;
    };
    for (const Case& c : {Case{{2, 25}, {3, 25}, L"The cut from 2/25 s for 3/25 s "},
                          Case{{0, 1}, {3, 25}, L"The cut from 0/1 s for 3/25 s "},
                          Case{{2, 25}, {-1, 1}, L"The cut from 2/25 s to the end "}}) {
        HostJob job("", copy);
        job.job.setupSampleBasedPushInput(reinterpret_cast<const unsigned char*>(pulled->description.data()),
                                          pulled->description.size());
        job.cut(c.start, c.length);
        EXPECT_THROW_MESSAGE(job.session(), Exceptions::InvalidValue,
                             std::wstring(c.named) + L"cannot be applied to host samples pushed into the job");
        EXPECT_FALSE(std::filesystem::exists(copy));
    }
    HostJob whole("", copy);
    whole.job.setupSampleBasedPushInput(reinterpret_cast<const unsigned char*>(pulled->description.data()),
                                        pulled->description.size());
    whole.cut({0, 1}, {-1, 1});
    EXPECT_NO_THROW(whole.session());
}

TEST_F(SampleAssets, SamplesThatEndBeforeTheirDescriptionsDurationFailTheJobOnceTheTargetIsFinished)
{
    // Without the check, the target took silence for the sound that the host never gave, and the job completed.
    const std::shared_ptr<PullingHost> pulled = pullAll(sourceClip(5));
    struct Case {
        const char* name;
        std::size_t track;      ///< The track that loses units; every track with `allTracks`.
        std::size_t firstKept;  ///< Units from here on are not pushed...
        std::size_t resumeFrom; ///< ...until this one.
        bool allTracks;
        const wchar_t* loss;
    };
    for (const Case& c : {Case{"a sound unit left out", 2, 2, 3, false, L"has 4 of the 5 edit units (0.2 s)"},
                          Case{"every track ends early", 0, 3, 5, true, L"has 3 of the 5 edit units (0.2 s)"}}) {
        const std::string copy = folder.file(std::string(c.name) + ".mxf");
        HostJob job("", copy);
        ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
            reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
        std::vector<std::thread> writers;
        for (std::size_t track = 0; track < pulled->units.size(); ++track) {
            const bool loses = c.allTracks || track == c.track;
            writers.emplace_back([&, loses, sink = input.trackSink(track), &units = pulled->units[track]] {
                for (std::size_t unit = 0; unit < units.size(); ++unit) {
                    if (!loses || unit < c.firstKept || unit >= c.resumeFrom)
                        sink->writeUnit(units[unit]);
                }
                sink->close();
            });
        }
        EXPECT_THROW_MESSAGE(job.run(), Exceptions::NotEnoughData, c.loss) << c.name;
        for (std::thread& writer : writers)
            writer.join();
        ASSERT_FALSE(job.warnings.empty()) << c.name;
        EXPECT_NE(job.warnings.back().find(c.loss), std::wstring::npos) << c.name;
        expectPlayableMxf(copy);
    }
}

TEST_F(SampleAssets, AHostThatGivesATrackMoreThanItsDescriptionPromisesIsWarned)
{
    // The target keeps its tracks in step: sound past the pictures was left out, and pictures past the sound had
    // silence beside them, while the job completed without a word.
    const std::shared_ptr<PullingHost> pulled = pullAll(sourceClip(5));
    struct Case {
        const char* name;
        std::size_t track; ///< Given each of its units twice over.
        const char* frames;
    };
    for (const Case& c : {Case{"more sound than pictures", 1, "5\n"}, Case{"more pictures than sound", 0, "10\n"}}) {
        const std::string copy = folder.file(std::string(c.name) + ".mxf");
        HostJob job("", copy);
        ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
            reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
        std::vector<std::vector<QVElementUnit>> units = pulled->units;
        units[c.track].insert(units[c.track].end(), pulled->units[c.track].begin(), pulled->units[c.track].end());
        std::vector<std::thread> writers = pushAll(input, units);
        EXPECT_EQ(job.run(), HostJob::Result::CONVERSION_COMPLETED) << c.name;
        for (std::thread& writer : writers)
            writer.join();
        const auto excess = std::ranges::count_if(job.warnings, [](const std::wstring& warning) {
            return warning.find(L"more than the 5 edit units (0.2 s) that the description promises") !=
                   std::wstring::npos;
        });
        EXPECT_EQ(excess, 1) << c.name;
        expectPlayableMxf(copy);
        EXPECT_EQ(outputOf("ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of "
                           "csv=p=0 " +
                           shellQuoted(copy)),
                  c.frames)
            << c.name;
    }
}

TEST_F(SampleAssets, TracksClosedBeforeTheirFirstUnitFailTheJobWithoutAFile)
{
    // The OP1a file is described from its first picture: the job had failed naming a call of the library's own.
    const std::shared_ptr<PullingHost> pulled = pullAll(sourceClip(5));
    const std::string copy = folder.file("nothing.mxf");
    HostJob job("", copy);
    ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
        reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
    for (std::size_t track = 0; track < input.trackSinkCount(); ++track)
        input.trackSink(track)->close();
    EXPECT_THROW_MESSAGE(job.run(), Exceptions::NotEnoughData,
                         L"The input's picture track ended before its first edit unit, from which the OP1a file takes "
                         L"its description: there is nothing to write.");
    EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(SampleAssets, APushedPictureOfNoBytesFailsTheJobNamingItsUnit)
{
    // Long-GOP pictures, which the writer cuts again at their start codes: the sample of no bytes was lost, and the
    // job completed with every picture after it an edit unit early against its sound.
    const std::shared_ptr<PullingHost> pulled =
        pullAll(op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 10, .soundTracks = 1}));
    for (const std::size_t empty : {0u, 4u}) {
        SCOPED_TRACE(empty);
        std::vector<std::vector<QVElementUnit>> units = pulled->units;
        units[0][empty] = QVElementUnit(Core::Vector<DataIO::QVBufferHolder>{}, {});

        HostJob job("", folder.file("copy.mxf"));
        ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
            reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
        std::vector<std::thread> writers = pushAll(input, units);
        std::wstring failure;
        try {
            job.run();
        } catch (const Exceptions::BaseException& exception) {
            failure = exception.message();
        }
        for (std::thread& writer : writers)
            writer.join();
        EXPECT_THAT(failure, testing::HasSubstr(L"edit unit " + std::to_wstring(empty) +
                                                L" of the stream holds no bytes, so the pictures after it would be "
                                                L"read an edit unit early"));
    }
}

/// The description with its picture track said to be 16:9, where ffmpeg's DV frames say 4:3.
std::string saidToBeWidescreen(std::string description)
{
    const auto ratio = [](const char* numerator, const char* denominator) {
        return std::string("<qvmad:DisplayAspectRatio>\n        <qvct:Numerator>") + numerator +
               "</qvct:Numerator>\n        <qvct:Denominator>" + denominator + "</qvct:Denominator>";
    };
    const std::string narrow = ratio("4", "3");
    const std::size_t at = description.find(narrow);
    EXPECT_NE(at, std::string::npos) << description;
    if (at != std::string::npos)
        description.replace(at, narrow.size(), ratio("16", "9"));
    return description;
}

TEST_F(SampleAssets, AFixInTheJobLeavesTheBytesThatTheHostKeepsAsTheyWere)
{
    const std::string clip = sourceClip(3);
    const std::shared_ptr<PullingHost> pulled = pullAll(clip);
    const std::string description = saidToBeWidescreen(pulled->description);
    std::vector<std::string> kept;
    for (const QVElementUnit& unit : pulled->units[0])
        kept.push_back(bytesOf(unit));

    const std::string copy = folder.file("widescreen.mxf");
    HostJob job("", copy);
    ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
        reinterpret_cast<const unsigned char*>(description.data()), description.size());
    std::vector<std::thread> writers = pushAll(input, pulled->units);
    job.complete();
    for (std::thread& writer : writers)
        writer.join();

    EXPECT_EQ(probe(copy, "stream=display_aspect_ratio", "-select_streams v"), "16:9");
    EXPECT_EQ(frameChecksums(copy), frameChecksums(clip));
    for (std::size_t frame = 0; frame < kept.size(); ++frame)
        EXPECT_TRUE(bytesOf(pulled->units[0][frame]) == kept[frame]) << "the host's frame " << frame << " changed";
}

/// Where each unit's bytes lie.
std::vector<const unsigned char*> addressesOf(const std::vector<QVElementUnit>& units)
{
    std::vector<const unsigned char*> addresses;
    for (const QVElementUnit& unit : units) {
        for (const DataIO::QVBufferHolder& buffer : unit.m_buffers)
            addresses.push_back(buffer.ptr());
    }
    return addresses;
}

TEST_F(SampleAssets, SamplesCrossFromHostToHostWithoutACopy)
{
    const std::shared_ptr<PullingHost> pulled = pullAll(sourceClip(5));
    HostJob job;
    ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
        reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
    PushedHost host;
    host.asset = &job.job.setupSampleBasedPushTarget(Core::SharedPtr<PushedHost>(&host, false));

    std::vector<std::thread> writers = pushAll(input, pulled->units);
    job.complete();
    for (std::thread& writer : writers)
        writer.join();

    ASSERT_EQ(host.sinks.size(), 3u);
    for (std::size_t track = 0; track < 3; ++track) {
        EXPECT_EQ(addressesOf(host.sinks[track]->units), addressesOf(pulled->units[track])) << "track " << track;
    }
}

/// A host thread that fills the sound track of a push input, which the chain does not read while it waits for the
/// picture track; it counts the units it has begun to write.
struct BlockedWriter {
    explicit BlockedWriter(ISampleBasedPushInputAsset& input)
        : thread([this, sink = input.trackSink(1)] {
              const DataIO::QVBufferHolder second(48'000 * 2, 0);
              while (!sink->closed()) {
                  ++started;
                  sink->write(second);
              }
          })
    {
    }

    /// Once the queue of 16 MiB is full, the next write waits for room.
    void waitUntilBlocked() const
    {
        while (started <= 16 * 1024 * 1024 / (48'000 * 2) + 1)
            std::this_thread::yield();
    }

    std::atomic<std::size_t> started = 0;
    std::thread thread;
};

TEST_F(SampleAssets, AbortReleasesAHostThreadBlockedInAFullSink)
{
    const std::shared_ptr<PullingHost> pulled = pullAll(sourceClip(2, 1));
    HostJob job("", folder.file("aborted.mxf"));
    ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
        reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());

    BlockedWriter writer(input);
    ChainProcessing::ChainManager& manager = job.manager();
    std::atomic<bool> ran = false;
    // The writer can fill its queue before the run has begun, and until then the manager refuses an abort.
    std::thread aborter([&] {
        writer.waitUntilBlocked();
        while (!ran) {
            try {
                manager.abort();
                return;
            } catch (const Exceptions::OperationNotAllowed&) {
                std::this_thread::yield();
            }
        }
    });
    EXPECT_EQ(job.run(), Result::CONVERSION_ABORTED);
    ran = true;
    aborter.join();
    writer.thread.join();
}

TEST_F(SampleAssets, AFailedJobReleasesAHostThreadBlockedInAFullSink)
{
    const std::shared_ptr<PullingHost> pulled = pullAll(sourceClip(2, 1));
    HostJob job("", folder.file("missing/folder/failed.mxf"));
    ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
        reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());

    BlockedWriter writer(input);
    writer.waitUntilBlocked();
    EXPECT_THROW(job.run(), Exceptions::BaseException);
    writer.thread.join();
}

/// Records the states of a job, and lets a test wait for them.
class StateRecorder final : public IEventNotifier {
public:
    void onProgress(const IProgress&, Core::Int64) override {}
    void onWarning(const IWarning&) override {}
    void onMediaAssetLocationChanged(const FileBasedAsset&) override {}
    void onStateUpdate(const ProcessingState& state) override
    {
        const std::lock_guard lock(m_mutex);
        m_states.push_back(state.getState());
        m_changed.notify_all();
    }

    void waitFor(ProcessingState::StateId state, long times)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return std::ranges::count(m_states, state) >= times; });
    }

    std::vector<ProcessingState::StateId> states()
    {
        const std::lock_guard lock(m_mutex);
        return m_states;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ProcessingState::StateId> m_states;
};

constexpr Core::Int64 hangInterval = 200;

TEST_F(SampleAssets, AnInputThatTheHostStopsFeedingIsAbortedAsStalled)
{
    const std::shared_ptr<PullingHost> pulled = pullAll(sourceClip(4, 1));
    HostJob job("", folder.file("stalled.mxf"));
    ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
        reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
    // Half of the units, and no end.
    for (std::size_t track = 0; track < 2; ++track) {
        for (std::size_t unit = 0; unit < 2; ++unit)
            input.trackSink(track)->writeUnit(pulled->units[track][unit]);
    }

    StateRecorder recorder;
    const ChainManager_ptr manager = IOFactory::getInstance().createChainManager(job.session(), L"Stalled");
    manager->setEventNotifier(&recorder, hangInterval, 10);
    EXPECT_EQ(manager->run(), Result::CONVERSION_ABORTED);

    const std::vector<ProcessingState::StateId> states = recorder.states();
    EXPECT_GE(std::ranges::count(states, ProcessingState::STALLED_IN_READER), 4);
    // The host tells a stall from its own abort by the last state. Where the target took longer than a hang interval
    // to end once the stall had stopped the input, that is a stall of what was still at work.
    ASSERT_FALSE(states.empty());
    EXPECT_THAT(ProcessingState::getStringFromStateId(states.back()), testing::StartsWith(L"STALLED_"));
    EXPECT_TRUE(input.trackSink(0)->closed() && input.trackSink(1)->closed());
}

TEST_F(SampleAssets, AStopOfAnInputThatTheHostLeftOpenIsToldCompleteOnlyWhenTheTargetHasAllThatItPromised)
{
    // The host gives some or all of the units that its description promises and never closes its tracks; the job
    // stalls, or the host cancels it once it has heard of them. Either way the target is finished with what was given.
    // A run that returned ABORTED for a target with every promised unit told the host to throw a whole output away.
    const std::shared_ptr<PullingHost> pulled = pullAll(sourceClip(10));
    enum class Stop { Stall, Cancel };
    for (const AssetKind kind : {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET,
                                 AssetKind::WAVE_MEDIA_ASSET}) {
        for (const Stop stop : {Stop::Stall, Stop::Cancel}) {
            for (const std::size_t pushed : {4u, 10u}) {
                SCOPED_TRACE(testing::Message()
                             << "target kind " << static_cast<int>(kind) << ", "
                             << (stop == Stop::Stall ? "stalled" : "cancelled") << " after " << pushed << " units");
                const TempDirectory folder;
                const std::string path = folder.file(kind == AssetKind::WAVE_MEDIA_ASSET ? "track%d.wav" : "Clip01");
                std::optional<Result> result;
                std::vector<std::string> files;
                {
                    HostJob job("", path);
                    ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
                        reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
                    job.target().assetKind(kind);
                    if (kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
                        job.target().metaFilePath(wide(path).c_str());
                    pushFirst(input, pulled->units, pushed);
                    // Once the stall has stopped the source, the target has four such waits to write its end, which
                    // takes an OP-Atom target on a busy disk more than two.
                    job.hangInterval = stop == Stop::Stall ? 500 : 3000;
                    bool cancelled = false;
                    job.afterProgress = [&] {
                        if (stop == Stop::Cancel && !cancelled && job.progress.back() == pushed) {
                            cancelled = true;
                            std::thread([&manager = job.manager()] { manager.cancel(); }).join();
                        }
                    };
                    try {
                        result = job.run();
                    } catch (const Exceptions::BaseException& failure) {
                        ADD_FAILURE() << "the job failed: " << narrow(failure.message());
                        continue;
                    }
                    // The host hears of every unit as it is written, so its cancel comes before any stall.
                    EXPECT_EQ(stop == Stop::Cancel, cancelled);
                    const auto stalled = static_cast<int>(ProcessingState::STALLED_IN_READER);
                    if (stop == Stop::Stall)
                        EXPECT_THAT(job.states, testing::Contains(stalled));
                    else
                        EXPECT_THAT(job.states, testing::Not(testing::Contains(stalled)));
                    files = job.writtenFiles();
                }
                EXPECT_EQ(*result, pushed == 10 ? Result::CONVERSION_COMPLETED : Result::CONVERSION_ABORTED);
                // One OP1a file, an atom a track, or a Wave file a sound track, each with every unit that was pushed.
                EXPECT_EQ(files.size(), kind == AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET ? 1u
                                        : kind == AssetKind::WAVE_MEDIA_ASSET          ? 2u
                                                                                       : 3u);
                for (const std::string& file : files) {
                    std::istringstream durations(probe(file, "stream=duration"));
                    std::size_t streams = 0;
                    for (double seconds = 0; durations >> seconds; ++streams)
                        EXPECT_DOUBLE_EQ(seconds, pushed / 25.0) << file;
                    EXPECT_GE(streams, 1u) << file;
                    if (kind != AssetKind::WAVE_MEDIA_ASSET)
                        expectDecodableMxf(file);
                }
            }
        }
    }
}

/// A host sink that keeps what it is given and, where it is slow, whose first close returns only once the job has
/// told the host of two more states, as a target's last write to a slow disk takes hang intervals. A close from
/// another thread meanwhile, as the target's abort makes, leaves the end to that first one.
class SlowToCloseSink final : public IQVSink {
public:
    explicit SlowToCloseSink(bool slow) : m_slow(slow) {}

    bool closed() const override { return m_closed; }
    void close() override
    {
        if (m_slow && m_closing.exchange(true))
            return;
        if (m_slow) {
            std::unique_lock lock(m_mutex);
            const std::size_t seen = m_states;
            m_changed.wait(lock, [&] { return m_states >= seen + 2; });
        }
        m_closed = true;
    }
    void writeUnit(QVElementUnit elementUnit) override { units.push_back(std::move(elementUnit)); }

    /// On the job's supervising thread.
    void stateReported()
    {
        const std::lock_guard lock(m_mutex);
        ++m_states;
        m_changed.notify_all();
    }

    std::vector<QVElementUnit> units;

private:
    const bool m_slow;
    std::atomic<bool> m_closing = false;
    std::atomic<bool> m_closed = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_states = 0;
};

TEST_F(SampleAssets, ATargetThatTakesLongToEndOnceAStallHasStoppedAWholeInputLeavesTheRunComplete)
{
    // The host gives all that its description promises and leaves its tracks open; the stall stops the input, and the
    // target then takes two hang intervals to end. That is a stall of the target, which has its own waits before it
    // is stopped: the stall's later steps came at the next interval, as if it were still the input's, stopped the
    // target at work, and told the host to throw a whole output away.
    const std::shared_ptr<PullingHost> pulled = pullAll(sourceClip(4, 1));
    HostJob job;
    ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
        reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
    struct SlowHost final : IMediaAssetDescriptionListener {
        void onMediaAssetDescriptionUpdated(const unsigned char*, std::size_t) override
        {
            for (std::size_t track = 0; track < asset->trackCount(); ++track) {
                sinks.push_back(Core::makeShared<SlowToCloseSink>(track == 0));
                asset->setTrackSink(track, sinks.back());
            }
        }
        ISampleBasedPushOutputAsset* asset = nullptr;
        std::vector<Core::SharedPtr<SlowToCloseSink>> sinks;
    } host;
    host.asset = &job.job.setupSampleBasedPushTarget(Core::SharedPtr<SlowHost>(&host, false));
    pushFirst(input, pulled->units, 4);
    job.hangInterval = 500;
    job.afterState = [&] {
        for (const Core::SharedPtr<SlowToCloseSink>& sink : host.sinks)
            sink->stateReported();
    };

    EXPECT_EQ(job.run(), Result::CONVERSION_COMPLETED);
    EXPECT_THAT(job.states, testing::Contains(static_cast<int>(ProcessingState::STALLED_IN_READER)));
    ASSERT_EQ(host.sinks.size(), 2u);
    for (std::size_t track = 0; track < 2; ++track) {
        EXPECT_TRUE(host.sinks[track]->closed()) << track;
        EXPECT_EQ(joined(host.sinks[track]->units), joined(pulled->units[track])) << track;
    }
}

TEST_F(SampleAssets, AHostHearsOfThePushedUnitsAsTheyAreWrittenNotAtTheHangInterval)
{
    // The host pushes three units and waits to hear of them before it gives the rest. The chain writes them within
    // the progress interval and then waits for more: that progress was held back until the hang interval, where the
    // host heard of it together with a stall.
    const std::shared_ptr<PullingHost> pulled = pullAll(sourceClip(6, 1));
    HostJob job("", folder.file("heard.mxf"));
    ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
        reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
    job.hangInterval = 5'000;
    std::mutex mutex;
    std::condition_variable changed;
    bool heard = false;
    bool ended = false;
    job.afterProgress = [&] {
        if (job.progress.back() < 3)
            return;
        const std::lock_guard lock(mutex);
        heard = true;
        changed.notify_all();
    };
    pushFirst(input, pulled->units, 3);
    std::thread host([&] {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return heard || ended; });
        }
        for (std::thread& writer : pushAll(input, pulled->units, 3))
            writer.join();
    });
    const Result result = job.run();
    {
        const std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    }
    host.join();
    EXPECT_EQ(result, Result::CONVERSION_COMPLETED);
    EXPECT_TRUE(heard);
    EXPECT_THAT(job.states, testing::Not(testing::Contains(static_cast<int>(ProcessingState::STALLED_IN_READER))));
    EXPECT_EQ(job.progress.back(), 6u);
}

TEST_F(SampleAssets, AnOutputThatTheHostDoesNotReadWaitsForIt)
{
    HostJob job(sourceClip(20, 1));
    StateRecorder recorder;
    struct LateReader final : IMediaAssetDescriptionListener {
        void onMediaAssetDescriptionUpdated(const unsigned char*, std::size_t) override
        {
            for (std::size_t track = 0; track < asset->trackCount(); ++track) {
                readers.emplace_back([this, source = asset->trackSource(track)] {
                    recorder->waitFor(ProcessingState::WAITING_IN_WRITER, 3);
                    while (source->readUnit())
                        ++units;
                });
            }
        }
        ISampleBasedPullOutputAsset* asset = nullptr;
        StateRecorder* recorder = nullptr;
        std::vector<std::thread> readers;
        std::atomic<int> units = 0;
    } host;
    host.recorder = &recorder;
    host.asset = &job.job.setupSampleBasedPullTarget(Core::SharedPtr<LateReader>(&host, false));

    const ChainManager_ptr manager = IOFactory::getInstance().createChainManager(job.session(), L"Unread");
    manager->setEventNotifier(&recorder, hangInterval, 10);
    const Recorder log;
    log4cplus::Logger::getRoot().addAppender(log.shared);
    EXPECT_EQ(manager->run(), Result::CONVERSION_COMPLETED);
    log4cplus::Logger::getRoot().removeAppender(log.shared);
    // The stall report shows how full the host's queues are.
    EXPECT_TRUE(std::ranges::any_of(log->messages(), [](const std::string& message) {
        return message.starts_with("Push-pull adapters filling level for SampleBasedPullOutputAsset:");
    }));
    for (std::thread& reader : host.readers)
        reader.join();

    EXPECT_EQ(host.units, 40);
    const std::vector<ProcessingState::StateId> states = recorder.states();
    const auto firstWait = std::ranges::find(states, ProcessingState::WAITING_IN_WRITER);
    EXPECT_NE(std::find(firstWait, states.end(), ProcessingState::PROCESSING), states.end())
        << "processing again once the host reads";
}

} // namespace
