#include "ChainProcessing/Control/MultithreadChainController.h"

#include "ChainProcessing/ChainBuilder.h"
#include "ChainProcessing/Control/ChainSupervisor.h"
#include "ChainProcessing/Control/TargetAssetChangedListener.h"
#include "ChainProcessing/LayerObjects.h"
#include "ChainProcessing/Topology/TopologyInfo.h"
#include "Jobs/InputFiles.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Basic/ScopeExit.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Processors/BaseDecoder.h"
#include "Processors/CodecProcessor.h"
#include "Processors/PullTargetProcessor.h"
#include "Processors/SourcePushProcessor.h"

#include <limits>
#include <optional>
#include <set>
#include <vector>

namespace Vantrel::ChainProcessing {

using enum ProcessingStage::Value;
using Kiv::Basic::ScopeExit;
using std::chrono::milliseconds;

namespace {

constexpr milliseconds defaultHangDetectionInterval = std::chrono::minutes(1);
constexpr std::size_t noTrack = std::numeric_limits<std::size_t>::max();

/// The files of the source tracks that feed a track of the processor, or all of its tracks, through the processors
/// before it; an empty name for a track whose source cannot tell. A processor that gives each input track one output
/// track passes that one on, and any other all of them.
void collectFilesFeeding(const Topology::ProcessorInfo& info, std::optional<std::size_t> outputTrack,
                         std::set<std::wstring>& files)
{
    using enum Topology::Direction;
    if (auto* const source = dynamic_cast<const Processors::SourcePushProcessor*>(&info.processor())) {
        std::vector<std::size_t> tracks;
        if (outputTrack) {
            tracks.push_back(*outputTrack);
        } else {
            for (std::size_t track = 0; track < info.trackCount(Downstream); ++track) {
                if (info.connections(Downstream)[track])
                    tracks.push_back(track);
            }
        }
        for (const std::size_t track : tracks)
            files.insert(source->fileOfTrack(track));
        return;
    }
    const std::vector<Topology::ConnectionInfo*>& inputs = info.connections(Upstream);
    const bool oneToOne = outputTrack && inputs.size() == info.trackCount(Downstream) && *outputTrack < inputs.size();
    for (std::size_t slot = 0; slot < inputs.size(); ++slot) {
        if (inputs[slot] && (!oneToOne || slot == *outputTrack)) {
            const Topology::ConnectionInfo::SideInfo& upstream = inputs[slot]->side(Upstream);
            collectFilesFeeding(upstream.processorInfo(), upstream.trackIndex(), files);
        }
    }
}

} // namespace

/// The members go in the reverse order, so the threads have ended before anything that they use.
struct MultithreadChainController::Impl {
    Impl(ChainBuilder& chainBuilder, const MediaSessionInternal& session)
        : m_chainBuilder(chainBuilder), m_session(session), m_reporter(session, m_sources)
    {
        m_listeners.add(m_targetAssetChangedListener);
    }

    void buildLayers();
    void registerProcessors(const LayerObjects& layer);
    void runLayerPreload(const LayerObjects& layer);
    void collectResultingAssets();
    void abandonSetup();
    /// The one file whose units reach the processor whose thread failed with the current exception; empty where the
    /// failure is no thread's, or units of several files, or of none that the source names, reach it.
    std::wstring fileOfTheFailure() const;
    /// Whether a failure in a preload is of the input's units, although the layer that raised it does not say so: one
    /// of a source's thread, which reads them and drives the fixers behind it, or of a decoder's. The target's and the
    /// encoders' refusals are of what they are asked to do.
    bool failedOnTheInputsUnits() const;

    bool hasThreads() const;
    /// After an abort the supervisor must look again, even if no thread reports.
    void stop(void (ChainThreads::*how)());

    ChainBuilder& m_chainBuilder;
    const MediaSessionInternal& m_session;
    std::atomic<milliseconds> m_hangDetectionInterval{defaultHangDetectionInterval};
    ChainResult m_result;

    ProcessingStage m_stage;
    std::mutex m_pauseMutex; ///< Keeps `pause` and `resume` apart.

    /// Keeps what the sources and codecs were told in step with the host's last choice.
    std::mutex m_memoryProfileMutex;
    MemoryProfileMode m_memoryProfileMode = MEMORY_PROFILE_DEFAULT;
    std::vector<std::shared_ptr<Processors::CodecProcessor>> m_codecs; ///< Under that mutex.
    ChainSources m_sources;
    HostReporter m_reporter;
    TargetAssetChangedListener m_targetAssetChangedListener;
    Utilities::Thread::MultiThreadEventListener m_eventListener; ///< Before the listeners' thread, which pulls it.
    ChainListeners m_listeners;
    ChainThreads m_threads{m_eventListener, m_reporter.progress(), m_sources, [this] { m_listeners.abortScheduler(); }};
    ChainSupervisor m_supervisor{{m_eventListener, m_stage, m_sources, m_threads, m_listeners, m_reporter}};
};

void MultithreadChainController::Impl::buildLayers()
{
    while (!m_threads.isHalted()) {
        LayerObjects layer;
        if (!m_chainBuilder.buildNextLayer(layer)) {
            collectResultingAssets();
            return;
        }
        registerProcessors(layer);
        m_threads.createProcessorThreadsForLayer(layer);
        runLayerPreload(layer);
    }
}

void MultithreadChainController::Impl::registerProcessors(const LayerObjects& layer)
{
    for (const Processor_ptr& processor : layer.processors()) {
        if (const auto source = std::dynamic_pointer_cast<Processors::SourcePushProcessor>(processor)) {
            source->setHangDetectionInterval(m_hangDetectionInterval);
            const std::lock_guard lock(m_memoryProfileMutex);
            source->setMemoryProfileMode(m_memoryProfileMode);
            m_sources.add(source);
        }
        if (const auto codec = std::dynamic_pointer_cast<Processors::CodecProcessor>(processor)) {
            const std::lock_guard lock(m_memoryProfileMutex);
            codec->setMemoryProfileMode(m_memoryProfileMode);
            m_codecs.push_back(codec);
        }
        m_listeners.registerChainObject(processor);
    }
}

void MultithreadChainController::Impl::runLayerPreload(const LayerObjects& layer)
{
    // The earlier layers run as well, since they deliver what this one learns from: the units are read, decoded and
    // analysed from here on, and what refuses one names the input that it came from. The other refusals of a preload
    // are the target's, which checks there what it is asked to write.
    try {
        if (!m_threads.assignPreloads(layer) || !m_threads.runProcessorThreads(false))
            return;
        m_supervisor.superviseLayerPreload(m_hangDetectionInterval);
        m_threads.pauseProcessorThreads();
    } catch (...) {
        rethrowNamingTheInput(m_session.jobDefinition(),
                              failedOnTheInputsUnits() ? InputFailures::Any : InputFailures::OfItsBytes,
                              fileOfTheFailure());
    }
}

std::wstring MultithreadChainController::Impl::fileOfTheFailure() const
{
    try {
        const Processors::ActiveProcessor* failed = m_threads.processorThatFailed(std::current_exception());
        if (!failed)
            return {};
        const Topology::ProcessorInfo& info = m_chainBuilder.topologyInfo().processorInfo(*failed);
        std::set<std::wstring> files;
        const auto* const target = dynamic_cast<const Processors::PullTargetProcessor*>(failed);
        const std::size_t track = target ? target->inputTrackOfTheFailure().value_or(noTrack) : noTrack;
        const std::vector<Topology::ConnectionInfo*>& inputs = info.connections(Topology::Upstream);
        if (track < inputs.size() && inputs[track]) {
            const Topology::ConnectionInfo::SideInfo& upstream = inputs[track]->side(Topology::Upstream);
            collectFilesFeeding(upstream.processorInfo(), upstream.trackIndex(), files);
        } else {
            collectFilesFeeding(info, std::nullopt, files);
        }
        return files.size() == 1 ? *files.begin() : std::wstring();
    } catch (...) {
        // A processor that cannot tell its tracks leaves the failure to name the input as a whole.
        return {};
    }
}

bool MultithreadChainController::Impl::failedOnTheInputsUnits() const
{
    const Processors::ActiveProcessor* failed = m_threads.processorThatFailed(std::current_exception());
    return dynamic_cast<const Processors::BaseDecoder*>(failed) ||
           dynamic_cast<const Processors::SourcePushProcessor*>(failed);
}

void MultithreadChainController::Impl::collectResultingAssets()
{
    for (const ThreadingLayer& layer : m_threads.layers()) {
        const Processors::PullTargetProcessor* target = layer.targetProcessor();
        if (const IMediaAsset_ptr asset = target ? target->resultingAsset() : IMediaAsset_ptr())
            m_result.pushBackOutput(asset);
    }
}

void MultithreadChainController::Impl::abandonSetup()
{
    VANTREL_LOG_WARN(L"Exception caught during setupChain; collectResultingAssets and executing hardAbort.");
    m_threads.abortAfterFailure();
    m_threads.finish();
    try {
        collectResultingAssets();
    } catch (...) {
        Kiv::Exceptions::warnAboutCurrentException(L"The target cannot tell what it has written: ");
    }
}

bool MultithreadChainController::Impl::hasThreads() const
{
    return std::ranges::any_of(m_threads.layers(), [](const ThreadingLayer& layer) { return !layer.threads.empty(); });
}

void MultithreadChainController::Impl::stop(void (ChainThreads::*how)())
{
    m_stage.set(FINISHED);
    (m_threads.*how)();
    m_eventListener.interruptWait();
}

MultithreadChainController::MultithreadChainController(const wchar_t* name, ChainBuilder& chainBuilder,
                                                       const MediaSessionInternal& session)
    : VantrelObjectHelper(name), m_impl(std::make_unique<Impl>(chainBuilder, session))
{
}

MultithreadChainController::~MultithreadChainController()
{
    VANTREL_LOG_DEBUG(L"Initiating MultithreadChainController destructor.");
    try {
        cleanup();
    } catch (...) {
        Kiv::Exceptions::warnAboutCurrentException(
            L"Error occurred during MultithreadChainController::Impl destructor: ");
    }
    m_impl.reset();
    VANTREL_LOG_INFO(L"MultithreadChainController::Impl destructor completed.");
}

void MultithreadChainController::cleanup()
{
    m_impl->m_stage.set(FINISHED);
    m_impl->m_threads.finish();

    std::exception_ptr failure;
    try {
        m_impl->m_listeners.runDueOnThisThread();
    } catch (...) {
        failure = std::current_exception();
    }
    m_impl->m_listeners.release(m_impl->m_hangDetectionInterval);
    if (failure)
        std::rethrow_exception(failure);
}

void MultithreadChainController::registerChainListener(IChainListener& listener)
{
    m_impl->m_listeners.add(listener);
}

void MultithreadChainController::unregisterChainListener(IChainListener& listener)
{
    m_impl->m_listeners.remove(listener);
}

void MultithreadChainController::setEventNotifier(IEventNotifier* eventNotifier, milliseconds hangDetectionInterval,
                                                  milliseconds progressNotifyInterval, Core::Int64 sourceDuration)
{
    // A host that cares for no interval may pass 0, with which every turn of the supervisor would find a stall.
    const milliseconds interval =
        hangDetectionInterval > milliseconds::zero() ? hangDetectionInterval : defaultHangDetectionInterval;
    m_impl->m_hangDetectionInterval = interval;
    m_impl->m_reporter.setEventNotifier(eventNotifier, interval, progressNotifyInterval, sourceDuration);
    m_impl->m_targetAssetChangedListener.setEventNotifier(eventNotifier);
}

void MultithreadChainController::setupChain()
{
    m_impl->m_stage.set(PRELOADING);
    try {
        const ScopeExit complete([this] { m_impl->m_stage.set(PRELOADING_COMPLETE); });
        m_impl->m_listeners.startScheduler(m_impl->m_eventListener);
        m_impl->buildLayers();
    } catch (...) {
        m_impl->abandonSetup();
        throw;
    }
}

ChainManager::ConversionResult MultithreadChainController::run()
{
    const ScopeExit finished([this] { m_impl->m_stage.set(FINISHED); });
    const ScopeExit noThreadLeft([this] { m_impl->m_threads.finish(); });

    if (!m_impl->m_threads.startRun()) {
        m_impl->m_threads.finish();
        m_impl->m_supervisor.rethrowLossOfAStalledSetUp();
        VANTREL_LOG_WARN(L"MultithreadChainController returning from run method as is was previously aborted.");
        cleanup();
        return ChainManager::CONVERSION_ABORTED;
    }
    m_impl->m_stage.set(RUNNING);
    try {
        m_impl->m_supervisor.superviseRun(m_impl->m_hangDetectionInterval);
    } catch (...) {
        rethrowNamingTheInput(m_impl->m_session.jobDefinition(), InputFailures::Any, m_impl->fileOfTheFailure());
    }
    // Sources that were made to finish with what was there may still have delivered all that they promise, and a
    // target may have finished with all there is before the stop reached it: an in-place edit is then in place, and
    // a file whole.
    const ChainThreads& threads = m_impl->m_threads;
    const bool completed =
        m_impl->hasThreads() &&
        (!threads.wasStopped() || (threads.wasOnlyToldSourcesAreComplete() && m_impl->m_sources.finishedWhole()) ||
         threads.stopLeftTheTargetWhole());

    m_impl->m_reporter.calculateProgressAndDeliver(true);
    cleanup();
    // A target that was stopped before it had anything to keep names no asset any more.
    if (!completed && m_impl->m_result.outputMediaAssetCount() > 0) {
        m_impl->m_result = ChainResult();
        m_impl->collectResultingAssets();
    }
    return completed ? ChainManager::CONVERSION_COMPLETED : ChainManager::CONVERSION_ABORTED;
}

void MultithreadChainController::abort()
{
    m_impl->stop(&ChainThreads::abort);
}

void MultithreadChainController::cancel()
{
    m_impl->stop(&ChainThreads::cancel);
}

const ChainResult& MultithreadChainController::result() const
{
    return m_impl->m_result;
}

Core::SharedPtr<const ProgressItem> MultithreadChainController::currentProgress() const
{
    return m_impl->m_reporter.currentProgress();
}

void MultithreadChainController::setMemoryProfileMode(MemoryProfileMode mode)
{
    m_impl->m_threads.setMemoryProfileMode(mode);
    // A source that runs chains of its own, as an edit list does for each section, bounds their queues as well.
    const std::lock_guard lock(m_impl->m_memoryProfileMutex);
    m_impl->m_memoryProfileMode = mode;
    for (const Processors::SourcePushProcessor_ptr& source : m_impl->m_sources.processors())
        source->setMemoryProfileMode(mode);
    for (const std::shared_ptr<Processors::CodecProcessor>& codec : m_impl->m_codecs)
        codec->setMemoryProfileMode(mode);
}

void MultithreadChainController::pause()
{
    const std::lock_guard lock(m_impl->m_pauseMutex);
    ProcessingStage::Value stage = m_impl->m_stage.waitForStart(m_impl->m_hangDetectionInterval);
    if (stage == NOT_STARTED)
        KIV_THROW(InvalidState, L"In order to pause MultithreadChainController, it must be started first.");

    if (stage == RUNNING && !m_impl->m_threads.pauseProcessorThreads())
        m_impl->m_stage.set(stage = FINISHED);
    if (stage != RUNNING) {
        KIV_THROW(InvalidState, L"In order to pause MultithreadChainController it needs to be in a running state. "
                                L"State is: "
                                    << ProcessingStage::nameOf(stage));
    }
    m_impl->m_stage.set(PAUSED);
}

void MultithreadChainController::resume()
{
    const std::lock_guard lock(m_impl->m_pauseMutex);
    if (const ProcessingStage::Value stage = m_impl->m_stage.get(); stage != PAUSED) {
        KIV_THROW(InvalidState, L"In order to resume MultithreadChainController needs to be in a paused state. "
                                L"State is: "
                                    << ProcessingStage::nameOf(stage));
    }
    const ScopeExit running([this] { m_impl->m_stage.set(RUNNING); });
    if (!m_impl->m_threads.runProcessorThreads(true))
        m_impl->m_stage.set(FINISHED);
}

void MultithreadChainController::waitForPausedState(const Processors::ActiveProcessor& processor) const
{
    m_impl->m_threads.waitForPausedState(processor);
}

bool MultithreadChainController::isFinished() const
{
    return m_impl->m_stage.get() == FINISHED;
}

void MultithreadChainController::setPreventRunFromFinishing(bool prevent)
{
    m_impl->m_supervisor.setPreventRunFromFinishing(prevent);
}

bool MultithreadChainController::preventRunFromFinishing() const
{
    return m_impl->m_supervisor.preventRunFromFinishing();
}

const ChainSources& MultithreadChainController::sourceProcessors() const
{
    return m_impl->m_sources;
}

milliseconds MultithreadChainController::hangDetectionInterval() const
{
    return m_impl->m_hangDetectionInterval;
}

} // namespace Vantrel::ChainProcessing
