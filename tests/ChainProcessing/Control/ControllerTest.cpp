#include "ChainProcessing/ChainBuilder.h"
#include "ChainProcessing/Control/MultithreadChainController.h"
#include "ChainProcessing/LayerObjects.h"
#include "ChainProcessing/Topology/TopologyInfo.h"
#include "Core/VantrelObjectHelper.h"
#include "DataIO/PushPullAdapter.h"
#include "Kiv/Assert.h"
#include "Notifications/IChainListener.h"
#include "Processors/BaseEncoder.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TestProcessors.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/IEventNotifier.h>
#include <Vantrel/ProcessingState.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The controller with a source and a target in two layers, joined by an adapter. Nothing here waits for a time: a
// test that hangs shows that a stop was not noticed.

namespace {

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::ChainProcessing;
using namespace Vantrel::Processors;
using Result = ChainManager::ConversionResult;
using std::chrono::milliseconds;

constexpr std::size_t length = 6;

AssetInfo_ptr monoAsset()
{
    auto asset = std::make_shared<AssetInfo>();
    asset->m_tracks.push_back(sampleSoundTrack(1, 1));
    return asset;
}

/// Once `stopAt` units have been pushed, fails or waits until it is asked to stop.
class Source final : public TestSourceProcessor {
public:
    /// One that grows waits until its source is declared complete; one that breaks fails once it is stopped, as a
    /// processor does whose input ends before its first unit. One that holds its end has pushed every unit and waits
    /// to be stopped before it ends its output.
    enum Mode { ENDS, FAILS, BLOCKS, GROWS, BREAKS, HOLDS_ITS_END };

    Source(Mode mode, std::size_t stopAt)
        : TestSourceProcessor(*monoAsset(), {numberedUnits(length)}), m_mode(mode), m_stopAt(stopAt)
    {
    }

    bool nextIteration() override
    {
        if (m_mode == ENDS || m_position < m_stopAt)
            return TestSourceProcessor::nextIteration();
        if (m_mode == FAILS)
            KIV_THROW(InvalidValue, L"The source cannot read unit " << m_position);

        std::unique_lock lock(m_mutex);
        m_blocked = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_stopped; });
        if (m_mode == BREAKS)
            KIV_THROW(InvalidFormat, L"The source lost its input");
        pushOutput().outputTrackSink(0)->close();
        return false;
    }

    /// As a file's reader knows it, however it was stopped.
    bool deliveredAllPromised() const override { return m_position == length; }

    bool attemptToAbort() override
    {
        stop();
        return TestSourceProcessor::attemptToAbort();
    }

    bool isSourceComplete() const override
    {
        const std::lock_guard lock(m_mutex);
        return m_mode != GROWS || m_stopped;
    }
    void signalSourceCompletion() override { stop(); }

    /// A source that runs inner chains hands this on to them.
    void setHangDetectionInterval(milliseconds interval) override { hangDetectionInterval = interval; }
    std::optional<milliseconds> hangDetectionInterval;
    /// And the memory profile, which bounds the queues of those chains.
    void setMemoryProfileMode(MemoryProfileMode mode) override { memoryProfile = mode; }
    std::optional<MemoryProfileMode> memoryProfile;

    void waitUntilBlocked()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_blocked; });
    }

private:
    void stop()
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

    const Mode m_mode;
    const std::size_t m_stopAt;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_blocked = false;
    bool m_stopped = false;
};

/// Takes nothing until it is let go.
class HeldTarget final : public TestTargetProcessor {
public:
    HeldTarget() : TestTargetProcessor(monoAsset()->m_tracks) {}

    bool nextIteration() override
    {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_released; });
        }
        return TestTargetProcessor::nextIteration();
    }

    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

/// Takes every unit, and then waits to be let go before it ends; with `letGoByAStop`, as a target still finishing
/// its files is, by being asked to stop.
class TargetHeldAtItsEnd final : public TestTargetProcessor {
public:
    explicit TargetHeldAtItsEnd(bool letGoByAStop = false)
        : TestTargetProcessor(monoAsset()->m_tracks), m_letGoByAStop(letGoByAStop)
    {
    }

    bool nextIteration() override
    {
        if (TestTargetProcessor::nextIteration())
            return true;
        std::unique_lock lock(m_mutex);
        m_hasAll = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        return false;
    }

    void waitUntilItHasAll()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_hasAll; });
    }

    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    bool attemptToAbort() override
    {
        if (m_letGoByAStop)
            release();
        return TestTargetProcessor::attemptToAbort();
    }

private:
    const bool m_letGoByAStop;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_hasAll = false;
    bool m_released = false;
};

/// Takes units as they come, and says when it has taken a given number.
class CountingTarget final : public TestTargetProcessor {
public:
    explicit CountingTarget(std::size_t count) : TestTargetProcessor(monoAsset()->m_tracks), m_count(count) {}

    bool nextIteration() override
    {
        if (processedEditUnitsCount() == m_count) {
            const std::lock_guard lock(m_mutex);
            m_hasThem = true;
            m_changed.notify_all();
        }
        return TestTargetProcessor::nextIteration();
    }

    void waitUntilItHasThem()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_hasThem; });
    }

private:
    const std::size_t m_count;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_hasThem = false;
};

/// Source in the first layer, target in the second; `duringSecondLayer` runs while the second is being built.
class TwoLayers final : public ChainBuilder, public VantrelObjectHelper {
public:
    /// With `adapterInSourceLayer`, the source is preloaded in its own layer, which then holds the adapter behind it,
    /// as a source that needs no preload has in a job; otherwise the target's layer holds it.
    TwoLayers(std::shared_ptr<Source> source, std::function<void()> duringSecondLayer = {},
              std::shared_ptr<TestTargetProcessor> target = nullptr, bool adapterInSourceLayer = false)
        : VantrelObjectHelper(L"TwoLayers"), source(std::move(source)),
          target(target ? std::move(target) : std::make_shared<TestTargetProcessor>(monoAsset()->m_tracks)),
          m_duringSecondLayer(std::move(duringSecondLayer)), m_adapterInSourceLayer(adapterInSourceLayer)
    {
    }

    void setup(const MediaSessionInternal&, AssetInfo_const_ptr) override {}
    void setScrubbingMode(bool) override {}
    bool scrubbingMode() const override { return false; }
    const Topology::TopologyInfo& topologyInfo() const override { return m_topology; }

    bool buildNextLayer(LayerObjects& layer) override
    {
        switch (layersBuilt++) {
        case 0:
            layer.registerProcessor(source);
            if (m_adapterInSourceLayer) {
                source->preload();
                m_adapter = layer.connectUpstreamProcessorToPpa(*source, 0);
            }
            return true;
        case 1: {
            if (m_duringSecondLayer)
                m_duringSecondLayer();
            layer.registerProcessor(target);
            if (!m_adapter)
                m_adapter = layer.connectUpstreamProcessorToPpa(*source, 0);
            layer.connectPpaToDownstreamProcessor(m_adapter, *target, 0);
            return true;
        }
        default: return false;
        }
    }

    const std::shared_ptr<Source> source;
    const std::shared_ptr<TestTargetProcessor> target;
    int layersBuilt = 0;

private:
    const std::function<void()> m_duringSecondLayer;
    const bool m_adapterInSourceLayer;
    DataIO::PushPullAdapter_ptr m_adapter;
    Topology::TopologyInfo m_topology;
};

/// A source of several tracks in the first layer, and a target of all of them in the second, one queue a track.
class TracksToOneTarget final : public ChainBuilder, public VantrelObjectHelper {
public:
    explicit TracksToOneTarget(const AssetInfo& asset, std::size_t units)
        : VantrelObjectHelper(L"TracksToOneTarget"),
          source(std::make_shared<TestSourceProcessor>(
              asset, std::vector<Units>(asset.m_tracks.size(), numberedUnits(units)))),
          target(std::make_shared<TestTargetProcessor>(essenceTracks(asset))), m_tracks(asset.m_tracks.size())
    {
    }

    void setup(const MediaSessionInternal&, AssetInfo_const_ptr) override {}
    void setScrubbingMode(bool) override {}
    bool scrubbingMode() const override { return false; }
    const Topology::TopologyInfo& topologyInfo() const override { return m_topology; }

    bool buildNextLayer(LayerObjects& layer) override
    {
        switch (layersBuilt++) {
        case 0: layer.registerProcessor(source); return true;
        case 1:
            layer.registerProcessor(target);
            for (std::size_t track = 0; track < m_tracks; ++track) {
                adapters.push_back(layer.connectUpstreamProcessorToPpa(*source, track));
                layer.connectPpaToDownstreamProcessor(adapters.back(), *target, track);
            }
            return true;
        default: return false;
        }
    }

    const std::shared_ptr<TestSourceProcessor> source;
    const std::shared_ptr<TestTargetProcessor> target;
    std::vector<DataIO::PushPullAdapter_ptr> adapters;
    int layersBuilt = 0;

private:
    static std::vector<EssenceTrackInfo_ptr> essenceTracks(const AssetInfo& asset)
    {
        std::vector<EssenceTrackInfo_ptr> tracks;
        for (const auto& track : asset.m_tracks)
            tracks.push_back(std::dynamic_pointer_cast<EssenceTrackInfo>(track));
        return tracks;
    }
    const std::size_t m_tracks;
    Topology::TopologyInfo m_topology;
};

/// An encoder that keeps every unit until its input ends, as one that looks ahead does, and waits after the first
/// until it is let go.
class HeldEncoder final : public BaseEncoder, public VantrelObjectHelper {
public:
    HeldEncoder() : BaseEncoder(emptySession(), sampleSoundTrack(1, 1)), VantrelObjectHelper(L"HeldEncoder") {}

    EssenceTrackInfo_const_ptr trackInfo() const override { return pullInput().trackInfo(0); }
    void setMaxThreadsCount(std::uint32_t) override {}
    std::uint32_t maxThreadsCount() const override { return 1; }
    void setNumWorkers(std::uint32_t) override {}
    std::uint32_t numWorkers() const override { return 1; }

    void waitUntilItHasOne()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_held.empty(); });
    }

    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    void encode(DataIO::ElementUnit&& unit) override
    {
        std::unique_lock lock(m_mutex);
        m_held.push_back(std::move(unit));
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
    }

    bool flush() override
    {
        if (!m_held.empty()) {
            writeSingleCompressedFrame(std::move(m_held.front()));
            m_held.pop_front();
        }
        return !m_held.empty();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<DataIO::ElementUnit> m_held;
    bool m_released = false;
};

/// Source, encoder and target, each in a layer of its own.
class ThreeLayers final : public ChainBuilder, public VantrelObjectHelper {
public:
    ThreeLayers()
        : VantrelObjectHelper(L"ThreeLayers"), source(std::make_shared<Source>(Source::HOLDS_ITS_END, length)),
          encoder(std::make_shared<HeldEncoder>()), target(std::make_shared<TestTargetProcessor>(monoAsset()->m_tracks))
    {
    }

    void setup(const MediaSessionInternal&, AssetInfo_const_ptr) override {}
    void setScrubbingMode(bool) override {}
    bool scrubbingMode() const override { return false; }
    const Topology::TopologyInfo& topologyInfo() const override { return m_topology; }

    bool buildNextLayer(LayerObjects& layer) override
    {
        switch (layersBuilt++) {
        case 0: layer.registerProcessor(source); return true;
        case 1:
            layer.registerProcessor(encoder);
            encoderInput = layer.connectUpstreamProcessorToPpa(*source, 0);
            layer.connectPpaToDownstreamProcessor(encoderInput, *encoder, 0);
            return true;
        case 2:
            layer.registerProcessor(target);
            layer.connectPpaToDownstreamProcessor(layer.connectUpstreamProcessorToPpa(*encoder, 0), *target, 0);
            return true;
        default: return false;
        }
    }

    const std::shared_ptr<Source> source;
    const std::shared_ptr<HeldEncoder> encoder;
    const std::shared_ptr<TestTargetProcessor> target;
    DataIO::PushPullAdapter_ptr encoderInput;
    int layersBuilt = 0;

private:
    Topology::TopologyInfo m_topology;
};

/// What the host hears, on the supervising thread.
struct Recorder final : IEventNotifier {
    void onProgress(const IProgress& progress, Core::Int64 duration) override
    {
        progresses.push_back(progress.getCurrentPos()->getValue());
        EXPECT_EQ(duration, Core::Int64(length));
    }
    void onWarning(const IWarning&) override {}
    void onStateUpdate(const ProcessingState& state) override { states.push_back(state.getState()); }
    void onMediaAssetLocationChanged(const FileBasedAsset& asset) override
    {
        locations.emplace_back(asset.metaFilePath());
    }

    std::vector<Core::UInt64> progresses;
    std::vector<ProcessingState::StateId> states;
    std::vector<std::wstring> locations;
};

FileBasedAsset locatedAt(const wchar_t* path)
{
    FileBasedAsset asset;
    asset.metaFilePath(path);
    return asset;
}

class Controller : public LibraryTest {
protected:
    void start(Source::Mode mode, std::size_t stopAt = length, milliseconds hangInterval = std::chrono::hours(1),
               std::function<void()> duringSecondLayer = {}, IEventNotifier* notifier = nullptr,
               std::shared_ptr<TestTargetProcessor> target = nullptr)
    {
        builder.emplace(std::make_shared<Source>(mode, stopAt), std::move(duringSecondLayer), std::move(target),
                        adapterInSourceLayer);
        controller.emplace(L"Controller", *builder, emptySession());
        controller->setEventNotifier(notifier, hangInterval, std::chrono::hours(1), length);
        controller->setupChain();
    }

    /// With the source blocked, from another thread.
    Result runAndStop(void (MultithreadChainController::*stop)())
    {
        std::thread host([&] {
            builder->source->waitUntilBlocked();
            (*controller.*stop)();
        });
        const Result result = controller->run();
        host.join();
        return result;
    }

    Units received() { return builder->target->received().units(); }

    std::optional<TwoLayers> builder;
    std::optional<MultithreadChainController> controller;
    bool adapterInSourceLayer = false; ///< For the chains that `start` builds.
};

TEST_F(Controller, RunsTheChainToItsEndAndCollectsTheResultingAsset)
{
    start(Source::ENDS);
    EXPECT_EQ(controller->result().outputMediaAssetCount(), 1u);
    EXPECT_EQ(controller->run(), ChainManager::CONVERSION_COMPLETED);
    EXPECT_EQ(received(), numberedUnits(length));
    EXPECT_TRUE(builder->target->received().closed());
    EXPECT_EQ(controller->currentProgress()->getValue(), length);
    EXPECT_TRUE(controller->isFinished());
    EXPECT_THROW_MESSAGE(controller->pause(), Exceptions::InvalidState, L"State is: FINISHED");
}

TEST_F(Controller, GivesItsSourcesItsHangDetectionIntervalInMilliseconds)
{
    // One that is not positive is the default minute.
    for (const auto& [given, taken] :
         {std::pair{milliseconds(90'000), milliseconds(90'000)}, std::pair{milliseconds(0), milliseconds(60'000)},
          std::pair{milliseconds(-1), milliseconds(60'000)}}) {
        start(Source::ENDS, length, given);
        EXPECT_EQ(builder->source->hangDetectionInterval, taken) << given.count();
    }
}

TEST_F(Controller, GivesItsSourcesTheMemoryProfileAsTheyJoinAndWhenTheHostChangesIt)
{
    builder.emplace(std::make_shared<Source>(Source::ENDS, length), std::function<void()>{}, nullptr, false);
    controller.emplace(L"Controller", *builder, emptySession());
    controller->setMemoryProfileMode(MEMORY_PROFILE_MINIMAL);
    controller->setEventNotifier(nullptr, std::chrono::hours(1), std::chrono::hours(1), length);
    controller->setupChain();
    EXPECT_EQ(builder->source->memoryProfile, MEMORY_PROFILE_MINIMAL);
    controller->setMemoryProfileMode(MEMORY_PROFILE_REDUCED);
    EXPECT_EQ(builder->source->memoryProfile, MEMORY_PROFILE_REDUCED);
    EXPECT_EQ(controller->run(), ChainManager::CONVERSION_COMPLETED);
}

TEST_F(Controller, CountsTheUnitsOfSoundInTheSmallerProfilesOnlyWhereNoPicturesFlow)
{
    // Beside pictures, sound keeps its bound in bytes: a decoder or an encoder may hold more pictures in flight than
    // the profile counts, and the sound beside them must go on. Alone, as into Wave, it is counted as pictures are.
    AssetInfo soundAlone;
    soundAlone.m_tracks = {sampleSoundTrack(1, 2), sampleSoundTrack(2, 2)};
    AssetInfo besidePictures;
    besidePictures.m_tracks = {samplePictureTrack(1), sampleSoundTrack(2, 2)};
    const struct {
        const AssetInfo& asset;
        MemoryProfileMode profile;
        std::vector<std::uint64_t> limits;
    } cases[] = {
        {soundAlone, MEMORY_PROFILE_MINIMAL, {8, 8}},      {soundAlone, MEMORY_PROFILE_REDUCED, {12, 12}},
        {soundAlone, MEMORY_PROFILE_DEFAULT, {0, 0}},      {besidePictures, MEMORY_PROFILE_MINIMAL, {8, 0}},
        {besidePictures, MEMORY_PROFILE_REDUCED, {12, 0}},
    };
    const auto limitsOf = [](const TracksToOneTarget& chain) {
        std::vector<std::uint64_t> limits;
        for (const DataIO::PushPullAdapter_ptr& adapter : chain.adapters)
            limits.push_back(adapter->elementUnitLimit());
        return limits;
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << (&row.asset == &soundAlone ? "sound alone" : "beside pictures")
                                        << ", profile " << row.profile);
        TracksToOneTarget chain(row.asset, 20);
        MultithreadChainController controller(L"Controller", chain, emptySession());
        controller.setMemoryProfileMode(row.profile);
        controller.setEventNotifier(nullptr, std::chrono::hours(1), std::chrono::hours(1), 20);
        controller.setupChain();
        EXPECT_EQ(limitsOf(chain), row.limits);
        // And as the host changes the profile while the job runs.
        controller.setMemoryProfileMode(MEMORY_PROFILE_DEFAULT);
        EXPECT_EQ(limitsOf(chain), std::vector<std::uint64_t>(2, 0));
        controller.setMemoryProfileMode(row.profile);
        EXPECT_EQ(limitsOf(chain), row.limits);
        EXPECT_EQ(controller.run(), ChainManager::CONVERSION_COMPLETED);
        for (std::size_t track = 0; track < 2; ++track)
            EXPECT_EQ(chain.target->received(track).units(), numberedUnits(20)) << track;
    }
}

TEST_F(Controller, FailsWithTheExceptionOfTheProcessorThatFailed)
{
    start(Source::FAILS, 2);
    EXPECT_THROW_MESSAGE(controller->run(), Exceptions::InvalidValue, L"The source cannot read unit 2");
    EXPECT_TRUE(controller->isFinished());
}

TEST_F(Controller, RefusesToRunAChainThatWasAbortedBeforeRun)
{
    const LogCapture log;
    start(Source::ENDS);
    controller->abort();
    EXPECT_EQ(controller->run(), ChainManager::CONVERSION_ABORTED);
    EXPECT_TRUE(log.contains(L"returning from run method as is was previously aborted."));
    EXPECT_TRUE(received().empty());
}

TEST_F(Controller, AnAbortFromTheHostDuringSetupBuildsNoFurtherLayer)
{
    std::optional<MultithreadChainController>& chain = controller;
    start(Source::ENDS, length, std::chrono::hours(1), [&] { std::thread([&] { chain->abort(); }).join(); });
    EXPECT_EQ(builder->layersBuilt, 2);
    EXPECT_EQ(controller->result().outputMediaAssetCount(), 0u);
    EXPECT_EQ(controller->run(), ChainManager::CONVERSION_ABORTED);
}

TEST_F(Controller, ACancelFromTheHostDuringSetupStillBuildsTheTargetAndEndsIt)
{
    // The source is stopped before it has run, but the target is built and ends properly, with nothing in it.
    std::optional<MultithreadChainController>& chain = controller;
    start(Source::ENDS, length, std::chrono::hours(1), [&] { std::thread([&] { chain->cancel(); }).join(); });
    EXPECT_EQ(builder->layersBuilt, 3);
    EXPECT_EQ(controller->result().outputMediaAssetCount(), 1u);
    EXPECT_EQ(controller->run(), ChainManager::CONVERSION_ABORTED);
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(builder->target->received().closed());
}

TEST_F(Controller, AbortAndCancelFromTheHostEndARunAtOnce)
{
    start(Source::BLOCKS, 3);
    EXPECT_EQ(runAndStop(&MultithreadChainController::abort), ChainManager::CONVERSION_ABORTED);

    // What fails because the abort stopped it does not turn the abort into a failure.
    start(Source::BREAKS, 3);
    EXPECT_EQ(runAndStop(&MultithreadChainController::abort), ChainManager::CONVERSION_ABORTED);

    // A cancel stops the source and ends the target's input where the target stands: what it has taken is kept, in
    // order, what still waits in the queue is dropped, and the target ends properly.
    start(Source::BLOCKS, 3);
    EXPECT_EQ(runAndStop(&MultithreadChainController::cancel), ChainManager::CONVERSION_ABORTED);
    const Units pushed = numberedUnits(3);
    const Units got = received();
    ASSERT_LE(got.size(), pushed.size());
    EXPECT_EQ(got, Units(pushed.begin(), pushed.begin() + static_cast<std::ptrdiff_t>(got.size())));
    EXPECT_TRUE(builder->target->received().closed());
}

TEST_F(Controller, ACancelBeforeTheTargetHasTakenAUnitStillEndsItAfterTheFirst)
{
    // As a cancel during the set-up does: a target that has taken nothing yet would otherwise end with no essence, a
    // clip that readers refuse, while the units that it needs are already there.
    const auto target = std::make_shared<HeldTarget>();
    start(Source::BLOCKS, 3, std::chrono::hours(1), {}, nullptr, target);
    std::thread host([&] {
        builder->source->waitUntilBlocked();
        controller->cancel();
        target->release();
    });
    EXPECT_EQ(controller->run(), ChainManager::CONVERSION_ABORTED);
    host.join();
    EXPECT_EQ(received(), numberedUnits(1));
    EXPECT_TRUE(builder->target->received().closed());
}

TEST_F(Controller, ACancelAfterTheTargetHasTakenEveryUnitLeavesTheRunComplete)
{
    // The cancel drops nothing, so the run ends as its input's end made it end: the host must not take a whole target
    // for one that its cancel cut short.
    const auto target = std::make_shared<TargetHeldAtItsEnd>();
    start(Source::ENDS, length, std::chrono::hours(1), {}, nullptr, target);
    std::thread host([&] {
        target->waitUntilItHasAll();
        controller->cancel();
        target->release();
    });
    EXPECT_EQ(controller->run(), ChainManager::CONVERSION_COMPLETED);
    host.join();
    EXPECT_EQ(received(), numberedUnits(length));
}

TEST_F(Controller, ACancelThatACodecEndsBeforeAllItsInputIsCodedLeavesTheRunAborted)
{
    // The source has given all of its media, and the cancel ends the target's input after the one unit that the
    // encoder holds; the encoder then takes no more and drops the rest of its queue. The target is whole, but the
    // cancel cost it five units.
    ThreeLayers chain;
    MultithreadChainController controller(L"Controller", chain, emptySession());
    controller.setEventNotifier(nullptr, std::chrono::hours(1), std::chrono::hours(1), length);
    controller.setupChain();
    std::thread host([&] {
        chain.encoder->waitUntilItHasOne();
        chain.source->waitUntilBlocked();
        controller.cancel();
        chain.encoder->release();
    });
    EXPECT_EQ(controller.run(), ChainManager::CONVERSION_ABORTED);
    host.join();
    EXPECT_EQ(chain.target->received().units(), numberedUnits(1));
    EXPECT_EQ(chain.encoderInput->end(), DataIO::PushPullAdapter::End::CUT_SHORT);
}

TEST_F(Controller, AStopThatFindsTheTargetWithAllThereIsLeavesTheRunComplete)
{
    // The host must not take a whole target for one that its stop cut short, nor an edit in place for one that left
    // the master untouched. A cancel that finds the target with every unit that the source has pushed waits for what
    // the source does next: end its output, having delivered all of its media, or not.
    struct Case {
        const char* name;
        Source::Mode mode;
        std::size_t stopAt;
        void (MultithreadChainController::*stop)();
        Result result;
        std::size_t units;
    };
    for (const Case& test : {
             Case{"cancel before the source has ended its output", Source::HOLDS_ITS_END, length,
                  &MultithreadChainController::cancel, ChainManager::CONVERSION_COMPLETED, length},
             Case{"cancel before the source has read the rest", Source::BLOCKS, 3, &MultithreadChainController::cancel,
                  ChainManager::CONVERSION_ABORTED, 3},
             Case{"abort before the source has ended its output", Source::HOLDS_ITS_END, length,
                  &MultithreadChainController::abort, ChainManager::CONVERSION_ABORTED, length},
         }) {
        SCOPED_TRACE(test.name);
        const auto target = std::make_shared<CountingTarget>(test.stopAt);
        start(test.mode, test.stopAt, std::chrono::hours(1), {}, nullptr, target);
        std::thread host([&] {
            target->waitUntilItHasThem();
            builder->source->waitUntilBlocked();
            (*controller.*test.stop)();
        });
        EXPECT_EQ(controller->run(), test.result);
        host.join();
        EXPECT_EQ(received(), numberedUnits(test.units));
        // An abort leaves the target as it stands.
        if (test.stop == &MultithreadChainController::cancel) {
            EXPECT_TRUE(builder->target->received().closed());
        }
    }
}

TEST_F(Controller, AStallThatStopsOnlyASourceThatGaveAllCompletesUnlessItsLaterStepsReachTheTarget)
{
    // The source has pushed every unit that it promises and holds its end, as a host that leaves its tracks open, so
    // the stall is in the source's layer, and its first step stops the source alone. A target that then finishes
    // with every unit is whole. One that is still finishing when the later steps, a wait apart, reach it is stopped
    // at work: its files may lack their end, and the host must not take them for whole.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<TestTargetProcessor>()> target;
        Result result;
    };
    for (const Case& test : {
             Case{"a target that finishes as its input ends",
                  [] { return std::make_shared<TestTargetProcessor>(monoAsset()->m_tracks); },
                  ChainManager::CONVERSION_COMPLETED},
             Case{"a target still finishing at the later steps",
                  [] { return std::make_shared<TargetHeldAtItsEnd>(true); }, ChainManager::CONVERSION_ABORTED},
         }) {
        SCOPED_TRACE(test.name);
        const LogCapture log;
        adapterInSourceLayer = true;
        // Long enough that a busy machine does not hold the source back for four waits before it has pushed all.
        start(Source::HOLDS_ITS_END, length, milliseconds(250), {}, nullptr, test.target());
        EXPECT_EQ(controller->run(), test.result);
        EXPECT_TRUE(log.contains(L"Evaluating processing state: STALLED_IN_READER"));
        EXPECT_TRUE(log.contains(L"stalledLayerIndex = 0"));
        EXPECT_EQ(log.contains(L"softAbort attempt to abort all active processors."),
                  test.result == ChainManager::CONVERSION_ABORTED);
        EXPECT_EQ(received(), numberedUnits(length));
        EXPECT_TRUE(builder->target->received().closed());
    }
}

TEST_F(Controller, EndsAChainThatStallsInItsReader)
{
    // A source that cannot grow is asked to stop once the stall has lasted for three more waits. One that can grow,
    // but has not within the wait, is declared complete at the first stall, and the chain then ends by itself. Either
    // way the material may be incomplete. The chain that ends by itself has a wait long enough for its end: one that
    // took longer than a wait would rightly be reported as stalled again, as on a machine busy enough to hold its
    // threads back for a few milliseconds. So has the one whose source blocks, for its target to take the units pushed
    // before the block: a target held back for three waits with units in its queue is a stall of no layer that can
    // be told, and the whole chain is aborted before the target has them.
    struct Case {
        Source::Mode mode;
        const wchar_t* escalation;
        bool waitsForRepetitions;
        milliseconds wait;
    };
    for (const Case& test : {Case{Source::BLOCKS, L"Trying to abort stalled layer threads.", true, milliseconds(250)},
                             Case{Source::GROWS, L"Stopped source growth detection", false, milliseconds(250)}}) {
        const LogCapture log;
        start(test.mode, 2, test.wait);
        EXPECT_EQ(controller->run(), ChainManager::CONVERSION_ABORTED);
        EXPECT_EQ(log.contains(L"Processing Stalled state. Stalling for 3 times."), test.waitsForRepetitions);
        EXPECT_EQ(log.contains(L"Processing Stalled state. Stalling for 1 times."), test.waitsForRepetitions);
        EXPECT_TRUE(log.contains(test.escalation)) << test.mode;
        EXPECT_EQ(received(), numberedUnits(2));
        EXPECT_TRUE(builder->target->received().closed());
    }
}

TEST_F(Controller, PausesAndResumesOnlyARunningChain)
{
    TwoLayers unused(std::make_shared<Source>(Source::ENDS, length));
    MultithreadChainController idle(L"Idle", unused, emptySession());
    EXPECT_THROW_MESSAGE(idle.pause(), Exceptions::InvalidState,
                         L"In order to pause MultithreadChainController, it must be started first.");
    EXPECT_THROW_MESSAGE(idle.resume(), Exceptions::InvalidState,
                         L"In order to resume MultithreadChainController needs to be in a paused state. State is: "
                         L"NOT_STARTED");

    start(Source::BLOCKS, 3);
    std::thread host([&] {
        builder->source->waitUntilBlocked();
        controller->pause();
        EXPECT_THROW_MESSAGE(controller->pause(), Exceptions::InvalidState, L"running state. State is: PAUSED");
        controller->resume();
        EXPECT_THROW_MESSAGE(controller->resume(), Exceptions::InvalidState, L"paused state. State is: RUNNING");
        controller->abort();
    });
    EXPECT_EQ(controller->run(), ChainManager::CONVERSION_ABORTED);
    host.join();
    EXPECT_THROW_MESSAGE(controller->resume(), Exceptions::InvalidState, L"State is: FINISHED");
}

TEST_F(Controller, TellsTheHostTheFinalProgressAndWhereTheTargetWent)
{
    // Without a notifier the changes are dropped.
    start(Source::ENDS);
    builder->target->mediaAssetCallback()->mediaAssetChanged(locatedAt(L"/media/lost.mxf"));

    Recorder host;
    start(Source::ENDS, length, std::chrono::hours(1), {}, &host);
    for (const wchar_t* path : {L"/media/a.mxf", L"/media/b.mxf", L"/media/c.mxf"})
        builder->target->mediaAssetCallback()->mediaAssetChanged(locatedAt(path));
    EXPECT_EQ(controller->run(), ChainManager::CONVERSION_COMPLETED);

    // The interval of an hour holds back all but the final progress, which is forced.
    EXPECT_EQ(host.progresses, (std::vector<Core::UInt64>{length}));
    EXPECT_EQ(host.states, (std::vector{ProcessingState::PROCESSING}));
    EXPECT_EQ(host.locations, (std::vector<std::wstring>{L"/media/a.mxf", L"/media/b.mxf", L"/media/c.mxf"}));
    EXPECT_EQ(builder->target->mediaAssetCallback(), nullptr);
}

} // namespace

namespace {

/// Tells the waiting test of each new location.
struct LocationWaiter final : IEventNotifier {
    void onProgress(const IProgress&, Core::Int64) override {}
    void onWarning(const IWarning&) override {}
    void onStateUpdate(const ProcessingState& state) override
    {
        const std::lock_guard lock(mutex);
        processing = state.getState() == ProcessingState::PROCESSING;
        changed.notify_all();
    }
    void onMediaAssetLocationChanged(const FileBasedAsset& asset) override
    {
        const std::lock_guard lock(mutex);
        locations.emplace_back(asset.metaFilePath());
        changed.notify_all();
    }

    void waitUntil(const std::function<bool()>& condition)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, condition);
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool processing = false;
    std::vector<std::wstring> locations;
};

TEST_F(Controller, TellsTheHostOfANewLocationWhileTheChainIsQuiet)
{
    // The progress interval of an hour gives the supervisor no reason to look before the end.
    LocationWaiter host;
    start(Source::BLOCKS, 2, std::chrono::hours(1), {}, &host);
    std::thread target([&] {
        builder->source->waitUntilBlocked();
        host.waitUntil([&] { return host.processing; });
        builder->target->mediaAssetCallback()->mediaAssetChanged(locatedAt(L"/media/a.mxf"));
        host.waitUntil([&] { return !host.locations.empty(); });
        controller->abort();
    });
    EXPECT_EQ(controller->run(), ChainManager::CONVERSION_ABORTED);
    target.join();
    EXPECT_EQ(host.locations, std::vector<std::wstring>{L"/media/a.mxf"});
}

/// Tells the waiting test of each state, like the host's notifier on the supervising thread.
struct StateWaiter final : IEventNotifier {
    void onProgress(const IProgress&, Core::Int64) override {}
    void onWarning(const IWarning&) override {}
    void onStateUpdate(const ProcessingState& state) override
    {
        const std::lock_guard lock(mutex);
        states.push_back(state.getState());
        changed.notify_all();
    }
    void onMediaAssetLocationChanged(const FileBasedAsset&) override {}

    /// Until a state other than processing comes, or the time has passed.
    void waitForStall(milliseconds time)
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, time, [this] {
            return std::ranges::any_of(states, [](auto state) { return state != ProcessingState::PROCESSING; });
        });
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ProcessingState::StateId> states;
};

TEST_F(Controller, TakesAHangIntervalThatIsNotPositiveAsAMinute)
{
    // A host that cares for no interval may pass 0. Looking for a stall at every turn would find one in the first
    // pause of any source, and here end the growth of the source at once. A wrong interval shows within the host's
    // wait; a right one passes however long that wait lasts, as nothing then happens for a minute.
    for (const milliseconds unset : {milliseconds(0), milliseconds(-1)}) {
        const LogCapture log;
        StateWaiter host;
        start(Source::GROWS, 2, unset, {}, &host);
        std::thread stopper([&] {
            builder->source->waitUntilBlocked();
            host.waitForStall(milliseconds(200));
            controller->abort();
        });
        EXPECT_EQ(controller->run(), ChainManager::CONVERSION_ABORTED);
        stopper.join();
        EXPECT_EQ(host.states, std::vector{ProcessingState::PROCESSING}) << unset.count();
        EXPECT_FALSE(log.contains(L"Evaluating processing state")) << unset.count();
        EXPECT_FALSE(log.contains(L"Stopped source growth detection")) << unset.count();
        EXPECT_EQ(received(), numberedUnits(2));
    }
}

} // namespace

namespace {

/// Fails on its scheduler's thread once the source has blocked.
struct FailingListener final : IChainListener {
    explicit FailingListener(Source& source) : source(source) {}

    void registerChainObject(VantrelObject&) override {}
    void unregisterChainObject(VantrelObject&) override {}
    bool requiresMainThread() const override { return false; }
    void setTrigger(Utilities::Thread::IJobTrigger*) override {}
    std::int64_t timeUntilRun() override { return 0; }
    void run() override
    {
        source.waitUntilBlocked();
        KIV_THROW(IOError, L"The notification could not be written");
    }
    void abort() override {}

    Source& source;
};

TEST_F(Controller, FailsAtOnceWhenAListenerFails)
{
    // The blocked source reports nothing, and the intervals of an hour give the supervisor no other reason to look.
    builder.emplace(std::make_shared<Source>(Source::BLOCKS, 3));
    controller.emplace(L"Controller", *builder, emptySession());
    controller->setEventNotifier(nullptr, std::chrono::hours(1), std::chrono::hours(1), length);
    FailingListener listener(*builder->source);
    controller->registerChainListener(listener);
    controller->setupChain();
    EXPECT_THROW_MESSAGE(controller->run(), Exceptions::IOError, L"The notification could not be written");
    EXPECT_TRUE(controller->isFinished());
    controller.reset(); // Which withdraws it from the listener.
}

} // namespace
