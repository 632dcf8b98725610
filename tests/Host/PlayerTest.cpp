#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/ISampleBasedOutputAsset.h>
#include <Vantrel/ProcessingState.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

// Scrubbing through a file with a player chain, as a host does it.

namespace {

using namespace Vantrel;
using namespace TestSupport;
using DataIO::QVElementUnit;
using Result = ChainProcessing::ChainManager::ConversionResult;
using IQVSourcePair = std::pair<DataIO::IQVSource_ptr, DataIO::IQVSource_ptr>;

std::string bytesOf(const QVElementUnit& unit)
{
    std::string bytes;
    for (const DataIO::QVBufferHolder& buffer : unit.m_buffers)
        bytes.append(reinterpret_cast<const char*>(buffer.ptr()), buffer.size());
    return bytes;
}

/// Reads every track of a player's pull output. Each seek ends the streams and tells the listener, after which they
/// start again from the new position; the host keeps the first picture of each such run.
class ScrubbingHost final : public IMediaAssetDescriptionListener {
public:
    ~ScrubbingHost() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
        for (std::thread& reader : m_readers)
            reader.join();
    }

    void onMediaAssetDescriptionUpdated(const unsigned char*, std::size_t) override
    {
        const std::lock_guard lock(m_mutex);
        ++m_generation;
        m_changed.notify_all();
        if (!m_readers.empty())
            return;
        for (std::size_t track = 0; track < asset->trackCount(); ++track)
            m_readers.emplace_back([this, source = asset->trackSource(track), track] { read(*source, track); });
    }

    /// The first picture that came after the listener's call number `generation`.
    std::string firstPicture(int generation)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_firstPictures.contains(generation); });
        return m_firstPictures[generation];
    }

    /// Waits until the picture stream of that run has ended.
    void waitForEnd(int generation)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ended.contains(generation); });
    }

    ISampleBasedPullOutputAsset* asset = nullptr;
    bool showFirstPicture = true;

private:
    void read(DataIO::IQVSource& source, std::size_t track)
    {
        for (;;) {
            int generation = 0;
            {
                const std::lock_guard lock(m_mutex);
                if (m_stopped)
                    return;
                generation = m_generation;
            }
            const Core::Optional<QVElementUnit> unit = source.readUnit();
            std::unique_lock lock(m_mutex);
            // A unit read across the listener's call may belong to either run.
            const bool sameRun = generation == m_generation;
            const bool first = unit && sameRun && track == 0 && !m_firstPictures.contains(generation);
            if (!unit && track == 0) {
                m_ended.insert(generation);
                m_changed.notify_all();
            }
            if (first) {
                m_firstPictures[generation] = bytesOf(*unit);
                m_changed.notify_all();
            }
            // A picture is shown until the next seek. A stream that has ended, for a seek or for good, waits for the
            // listener to tell that it starts again.
            if ((first && showFirstPicture) || !unit)
                m_changed.wait(lock, [&] { return m_stopped || m_generation != generation; });
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_generation = 0;
    bool m_stopped = false;
    std::map<int, std::string> m_firstPictures;
    std::set<int> m_ended;
    std::vector<std::thread> m_readers;
};

/// Lets `execute` return when a test leaves early, so that waiting for its end does not hang the test.
struct StopOnExit {
    ~StopOnExit() { player.stopExecution(); }
    ChainProcessing::PlayerChainManager& player;
};

class Player : public testing::Test, public IEventNotifier {
protected:
    Core::Int64 m_hangDetectionInterval = 60'000;

    PlayerChainManager_ptr createPlayer(HostJob& job)
    {
        PlayerChainManager_ptr player = IOFactory::getInstance().createPlayerChainManager(job.session(), L"Player");
        player->setEventNotifier(this, m_hangDetectionInterval, 10);
        player->setMemoryProfileMode(job.memoryProfile);
        return player;
    }

    void onProgress(const IProgress&, Core::Int64) override {}
    void onWarning(const IWarning&) override {}
    void onStateUpdate(const ProcessingState& state) override
    {
        const std::lock_guard lock(m_statesMutex);
        m_states.push_back(state.getState());
        m_intervals.push_back(state.getInterval());
        m_stateCame.notify_all();
        if (m_stateUpdateFails && state.getState() == ProcessingState::STALLED_IN_READER_DURING_SEEK)
            throw std::runtime_error("the host's notifier failed");
    }

    std::size_t reported(ProcessingState::StateId state)
    {
        const std::lock_guard lock(m_statesMutex);
        return std::ranges::count(m_states, state);
    }

    /// The interval of the first such state, unless none came in `time`.
    std::optional<Core::Int64> waitForState(ProcessingState::StateId state, std::chrono::milliseconds time)
    {
        std::unique_lock lock(m_statesMutex);
        if (!m_stateCame.wait_for(lock, time, [&] { return std::ranges::count(m_states, state) > 0; }))
            return std::nullopt;
        return m_intervals[std::ranges::find(m_states, state) - m_states.begin()];
    }

    std::mutex m_statesMutex;
    std::condition_variable m_stateCame;
    std::vector<ProcessingState::StateId> m_states;
    std::vector<Core::Int64> m_intervals;
    std::atomic<bool> m_stateUpdateFails = false;
    void onMediaAssetLocationChanged(const FileBasedAsset&) override {}
};

TEST_F(Player, SeeksForwardAndBackAndStops)
{
    // DV is stored as a compound track, whose picture the chain behind the source takes as a picture track.
    for (const ClipCoding coding : {ClipCoding::ProRes, ClipCoding::DV25}) {
        SCOPED_TRACE(static_cast<int>(coding));
        const std::string clip = op1aClip({.coding = coding, .frames = 150});
        const std::vector<std::string> pictures = streamPackets(clip, 0);
        HostJob job(clip);
        auto host = std::make_shared<ScrubbingHost>();
        host->asset = &job.job.setupSampleBasedPullTarget(Core::SharedPtr<ScrubbingHost>(host.get(), false));
        const PlayerChainManager_ptr player = createPlayer(job);

        std::future<std::int32_t> execution = std::async(std::launch::async, [&] { return player->execute(); });
        const StopOnExit stopOnFailure{*player};
        const auto frameOf = [&](const std::string& picture) {
            return std::ranges::find(pictures, picture) - pictures.begin();
        };
        EXPECT_EQ(frameOf(host->firstPicture(1)), 0);
        ASSERT_TRUE(player->seek({4, 1}));
        EXPECT_EQ(frameOf(host->firstPicture(2)), 100);
        ASSERT_TRUE(player->seek({1, 1}));
        EXPECT_EQ(frameOf(host->firstPicture(3)), 25);

        player->stopExecution();
        EXPECT_EQ(execution.get(), Result::CONVERSION_COMPLETED);
    }
}

TEST_F(Player, SeeksOnceItHasPlayedToTheEnd)
{
    const std::string clip = op1aClip({.coding = ClipCoding::ProRes, .frames = 50});
    const std::vector<std::string> pictures = streamPackets(clip, 0);
    HostJob job(clip);
    auto host = std::make_shared<ScrubbingHost>();
    host->showFirstPicture = false;
    host->asset = &job.job.setupSampleBasedPullTarget(Core::SharedPtr<ScrubbingHost>(host.get(), false));
    const PlayerChainManager_ptr player = createPlayer(job);

    std::future<std::int32_t> execution = std::async(std::launch::async, [&] { return player->execute(); });
    host->waitForEnd(1);
    ASSERT_TRUE(player->seek({1, 1}));
    EXPECT_EQ(std::ranges::find(pictures, host->firstPicture(2)) - pictures.begin(), 25);
    player->stopExecution();
    EXPECT_EQ(execution.get(), Result::CONVERSION_COMPLETED);
}

TEST_F(Player, RefusesAFileTarget)
{
    TempDirectory folder;
    HostJob job(op1aClip({.frames = 2}), folder.file("out.mxf"));
    EXPECT_THROW_MESSAGE(IOFactory::getInstance().createPlayerChainManager(job.session(), L"Player"),
                         Exceptions::NotImplemented,
                         L"Cannot build chain 'Player' in scrubbing mode as target does not support scrubbing.");
}

/// The description of what a job over `path` gives, and nothing of its units.
std::string describedOutput(const std::string& path)
{
    struct DiscardingSink final : DataIO::IQVSink {
        bool closed() const override { return m_closed; }
        void close() override { m_closed = true; }
        void writeUnit(QVElementUnit) override {}
        std::atomic<bool> m_closed = false;
    };
    struct Catcher final : IMediaAssetDescriptionListener {
        void onMediaAssetDescriptionUpdated(const unsigned char* data, std::size_t size) override
        {
            description.assign(reinterpret_cast<const char*>(data), size);
            for (std::size_t track = 0; track < asset->trackCount(); ++track)
                asset->setTrackSink(track, Core::makeShared<DiscardingSink>());
        }
        ISampleBasedPushOutputAsset* asset = nullptr;
        std::string description;
    };

    HostJob job(path);
    Catcher catcher;
    catcher.asset = &job.job.setupSampleBasedPushTarget(Core::SharedPtr<Catcher>(&catcher, false));
    job.complete();
    return catcher.description;
}

TEST_F(Player, RefusesASourceThatCannotSeek)
{
    const std::string description = describedOutput(op1aClip({.coding = ClipCoding::DV25, .frames = 2}));
    HostJob job;
    job.job.setupSampleBasedPushInput(reinterpret_cast<const unsigned char*>(description.data()), description.size());
    job.job.setupSampleBasedPullTarget(IMediaAssetDescriptionListener_ptr{});
    EXPECT_THROW_MESSAGE(IOFactory::getInstance().createPlayerChainManager(job.session(), L"Player"),
                         Exceptions::NotImplemented,
                         L"Cannot build chain 'Player' in scrubbing mode as source does not support seeking.");
}

TEST_F(Player, AFailedChainReleasesAThreadWaitingToSeek)
{
    // The host has taken sources for a picture and a sound track, but the file has only a picture.
    const std::string description = describedOutput(op1aClip({.coding = ClipCoding::DV25, .frames = 2}));
    HostJob job(op1aClip({.coding = ClipCoding::DV25, .frames = 2, .soundTracks = 0}));
    ISampleBasedPullOutputAsset& target = job.job.setupSampleBasedPullTarget(
        reinterpret_cast<const unsigned char*>(description.data()), description.size());
    ASSERT_EQ(target.trackSourceCount(), 2u);
    const IQVSourcePair sources{target.trackSource(0), target.trackSource(1)};
    const PlayerChainManager_ptr player = createPlayer(job);

    std::future<bool> seek = std::async(std::launch::async, [&] { return player->seek({1, 1}); });
    std::future<void> progress = std::async(std::launch::async, [&] { player->currentProgress(); });
    EXPECT_THROW_MESSAGE(player->execute(), Exceptions::InvalidElementLength,
                         L"Number of sources (1) doesn't match the number of configured sinks (2).");
    EXPECT_FALSE(seek.get());
    progress.get();
    player->stopExecution();
    EXPECT_TRUE(sources.first->endOfStream() && sources.second->endOfStream());
}

/// A host whose sinks take nothing until they are closed, so that a seek waits for the chain's target to pause.
class BlockingHost final : public IMediaAssetDescriptionListener {
public:
    struct Sink final : DataIO::IQVSink {
        bool closed() const override
        {
            const std::lock_guard lock(m_mutex);
            return m_closed;
        }
        void close() override
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
            m_changed.notify_all();
        }
        void writeUnit(QVElementUnit) override
        {
            std::unique_lock lock(m_mutex);
            m_writing = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_closed; });
        }
        void waitForWrite()
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_writing; });
        }

        mutable std::mutex m_mutex;
        std::condition_variable m_changed;
        bool m_closed = false;
        bool m_writing = false;
    };

    void onMediaAssetDescriptionUpdated(const unsigned char*, std::size_t) override
    {
        const std::lock_guard lock(m_mutex);
        while (m_sinks.size() < asset->trackCount()) {
            m_sinks.push_back(Core::makeShared<Sink>());
            asset->setTrackSink(m_sinks.size() - 1, m_sinks.back());
        }
        m_described.notify_all();
    }

    /// Until the job has begun to write the first track.
    void waitForWrite()
    {
        Core::SharedPtr<Sink> first;
        {
            std::unique_lock lock(m_mutex);
            m_described.wait(lock, [this] { return !m_sinks.empty(); });
            first = m_sinks.front();
        }
        first->waitForWrite();
    }

    ISampleBasedPushOutputAsset* asset = nullptr;

private:
    std::mutex m_mutex;
    std::condition_variable m_described;
    std::vector<Core::SharedPtr<Sink>> m_sinks;
};

TEST_F(Player, ASeekThatStallsIsAbortedAfterThreeStalledPeriods)
{
    // Neither a local file nor one read over FTP grows, so the stall is the chain's own and cannot be waited out; the
    // latter cannot even be asked about growth. Whether the host's notifier fails does not change that the chain is
    // resumed, and so ended, before the seek returns.
    const std::string clip = op1aClip({.coding = ClipCoding::ProRes, .frames = 50, .soundTracks = 0});
    const FtpServer server;
    writeFile(server.file("clip.mxf"), readFile(clip));
    const std::wstring url = server.url(L"clip.mxf");
    for (const std::string& input : {clip, std::string(url.begin(), url.end())}) {
        for (const bool notifierFails : {false, true}) {
            SCOPED_TRACE(input + (notifierFails ? ", failing notifier" : ""));
            m_hangDetectionInterval = 100;
            m_stateUpdateFails = notifierFails;
            {
                const std::lock_guard lock(m_statesMutex);
                m_states.clear();
                m_intervals.clear();
            }
            HostJob job(input);
            BlockingHost host;
            host.asset = &job.job.setupSampleBasedPushTarget(Core::SharedPtr<BlockingHost>(&host, false));
            const PlayerChainManager_ptr player = createPlayer(job);

            std::future<std::int32_t> execution = std::async(std::launch::async, [&] { return player->execute(); });
            const StopOnExit stopOnFailure{*player};
            host.waitForWrite();

            if (notifierFails)
                EXPECT_THROW_MESSAGE(player->seek({1, 1}), Exceptions::InvalidState, L"the host's notifier failed");
            else
                EXPECT_FALSE(player->seek({1, 1}));
            EXPECT_GE(reported(ProcessingState::STALLED_IN_READER_DURING_SEEK), 3u);
            EXPECT_EQ(reported(ProcessingState::WAITING_IN_READER_DURING_SEEK), 0u);
            EXPECT_EQ(execution.get(), Result::CONVERSION_ABORTED);
        }
    }
}

TEST_F(Player, ASeekWithoutAHangIntervalReportsItsStallAfterAMinute)
{
    // A host that cares for no hang interval may pass 0, which is a minute for a seek as for the run: the seek must
    // neither report its stall at once nor wait without ever reporting it.
    const std::string clip = op1aClip({.coding = ClipCoding::ProRes, .frames = 50, .soundTracks = 0});
    m_hangDetectionInterval = 0;
    HostJob job(clip);
    BlockingHost host;
    host.asset = &job.job.setupSampleBasedPushTarget(Core::SharedPtr<BlockingHost>(&host, false));
    const PlayerChainManager_ptr player = createPlayer(job);

    std::future<std::int32_t> execution = std::async(std::launch::async, [&] { return player->execute(); });
    std::future<bool> seek;
    const StopOnExit stopOnFailure{*player};
    host.waitForWrite();
    seek = std::async(std::launch::async, [&] { return player->seek({1, 1}); });
    const std::optional<Core::Int64> stall =
        waitForState(ProcessingState::STALLED_IN_READER_DURING_SEEK, std::chrono::minutes(2));
    ASSERT_TRUE(stall.has_value());
    EXPECT_GE(*stall, 60'000);
    player->stopExecution();
    seek.get();
    EXPECT_EQ(execution.get(), Result::CONVERSION_COMPLETED);
}

} // namespace
