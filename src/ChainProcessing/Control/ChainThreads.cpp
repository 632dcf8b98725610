#include "ChainProcessing/Control/ChainThreads.h"

#include "ChainProcessing/ChainHelper.h"
#include "ChainProcessing/LayerObjects.h"
#include "Handlers/EssenceTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Model/EssenceTrackInfo.h"
#include "Processors/PullTargetProcessor.h"

#include <algorithm>
#include <ranges>

namespace Vantrel::ChainProcessing {

using namespace Processors;

namespace {

/// A processor that refuses must not keep the others from being stopped.
void askToStop(LayerThread& thread, bool afterFailure = false)
{
    thread.abortRequested = true;
    thread.stoppedAtWork = thread.stoppedAtWork || thread.threadHolder->active();
    try {
        Processors::ProcessorControl& control = thread.threadHolder->processorControl();
        if (afterFailure)
            control.attemptToAbortAfterFailure();
        else
            control.attemptToAbort();
    } catch (...) {
        Kiv::Exceptions::warnAboutCurrentException(L"Failed to abort " + thread.threadHolder->getThreadName() + L": ");
    }
}

void abortAdapters(const ThreadingLayer& layer)
{
    if (!layer.pushPullAdapters)
        return;
    VANTREL_LOG_WARN(L"Aborting layer push pull adapters...");
    layer.pushPullAdapters->abortPushPullAdapters();
}

/// The units of a long-GOP cut's pre-charge that the target's input of the track begins with, ahead of the first that
/// it plays. Tracks counted in samples rather than frames have none that counts here.
std::uint64_t preChargeOf(const PullInput& input, std::size_t track)
{
    constexpr Rational32 highestFrameRate = 300;
    const EssenceTrackInfo_const_ptr info = input.trackInfo(track);
    if (!info || info->m_editRate <= 0 || info->m_editRate > highestFrameRate)
        return 0;
    return static_cast<std::uint64_t>(EssenceTrackInfoHandler::framePreChargeInFrames(*info));
}

} // namespace

ChainThreads::ChainThreads(Utilities::Thread::IEventListener& listener, MultiThreadedProgress& progress,
                           const ChainSources& sources, std::function<void()> onAbort)
    : m_listener(listener), m_progress(progress), m_sources(sources), m_onAbort(std::move(onAbort))
{
}

ChainThreads::~ChainThreads()
{
    finish();
    VANTREL_LOG_DEBUG(L"Finalizing MultithreadChainController destructor. Clearing m_threadingLayers.");
    while (!m_layers.empty())
        m_layers.pop_back();
    VANTREL_LOG_DEBUG(L"Finalizing MultithreadChainController destructor. m_threadingLayers cleared.");
}

void ChainThreads::createProcessorThreadsForLayer(const LayerObjects& layer)
{
    ThreadingLayer record;
    for (const Processor_ptr& processor : layer.processors()) {
        if (ChainHelper::isTarget(*processor))
            KIV_ENFORCE(layer.processorCount() == 1, OperationNotAllowed, L"Only one target processor is allowed.");
        if (!ChainHelper::isPassive(*processor))
            record.threads.push_back({createThreadHolder(processor)});
    }

    const std::lock_guard lock(m_abortMutex);
    if (!layer.adapters().empty())
        collectAdapters(layer, record);
    m_layers.push_back(std::move(record));
    applyMemoryProfile();
    if (m_cancelledBeforeRun && m_layers.size() == 1)
        stopSourcesThatEndBetweenEditUnits();
}

std::unique_ptr<ProcessorThreadHolder> ChainThreads::createThreadHolder(const Processor_ptr& processor) const
{
    if (const auto target = std::dynamic_pointer_cast<PullTargetProcessor>(processor))
        return std::make_unique<TargetProcessorThreadHolder>(m_listener, target, m_progress);
    return std::make_unique<ProcessorThreadHolder>(m_listener, std::static_pointer_cast<ActiveProcessor>(processor));
}

void ChainThreads::collectAdapters(const LayerObjects& layer, ThreadingLayer& record) const
{
    using Utilities::PerformanceLoggerImpl;

    record.pushPullAdapters = std::make_shared<DataIO::PushPullAdapterManipulator>();
    for (const DataIO::PushPullAdapter_ptr& adapter : layer.adapters())
        record.pushPullAdapters->add(adapter);

    if (PerformanceLoggerImpl::getInstance().isActive()) {
        record.perfMonitor = std::make_unique<DataIO::PushPullAdapterPerfMonitor>(
            m_layers.size(), record.pushPullAdapters, PerformanceLoggerImpl::PPALevel);
    }
}

bool ChainThreads::assignPreloads(const LayerObjects& layer)
{
    bool requested = false;
    for (const Processor_ptr& processor : layer.processors()) {
        const PreloadControl* preload = processor->preloadControl();
        if (!preload)
            continue;
        requested = true;
        for (const ProcessorControl* driver : ChainHelper::extractUpstreamControls(*processor))
            threadHolderOf(*driver).addPreloadControl(*preload);
    }
    return requested;
}

bool ChainThreads::isPreloading() const
{
    // A thread may have ended before it was given a preload, which it will then never complete.
    const std::vector<ProcessorThreadHolder*> holders = threadHolders();
    return std::any_of(holders.begin(), holders.end(),
                       [](const auto* holder) { return holder->hasPreloadControls() && holder->active(); });
}

bool ChainThreads::isActive() const
{
    return std::any_of(m_layers.begin(), m_layers.end(), [](const ThreadingLayer& layer) { return layer.isActive(); });
}

std::exception_ptr ChainThreads::failure() const
{
    // Looked for first: a thread that fails while it is being looked for may be one that the abort has stopped.
    std::exception_ptr found = firstFailure();
    return m_abortRequested ? m_failureBeforeAbort : found;
}

std::exception_ptr ChainThreads::firstFailure() const
{
    for (const ProcessorThreadHolder* holder : threadHolders()) {
        if (std::exception_ptr error = holder->getError())
            return error;
    }
    return nullptr;
}

const ActiveProcessor* ChainThreads::processorThatFailed(const std::exception_ptr& failure) const
{
    if (!failure)
        return nullptr;
    for (const ProcessorThreadHolder* holder : threadHolders()) {
        if (holder->getError() == failure)
            return &holder->processor();
    }
    return nullptr;
}

void ChainThreads::finish() noexcept
{
    {
        const std::lock_guard lock(m_abortMutex);
        m_finished = true;
        if (isActive()) {
            for (ProcessorThreadHolder* holder : threadHolders())
                holder->abort();
            releaseAllProcessors();
        }
    }
    for (ThreadingLayer& layer : m_layers) {
        for (const LayerThread& thread : layer.threads)
            thread.threadHolder->join();
        layer.perfMonitor.reset();
    }
}

bool ChainThreads::runProcessorThreads(bool restart)
{
    // Outside the lock: a thread that is joined may still be reporting its end to a supervisor that wants the lock.
    if (restart) {
        for (ProcessorThreadHolder* holder : threadHolders())
            holder->reset();
    }

    const std::lock_guard lock(m_abortMutex);
    if (isStopping())
        return false;
    for (ProcessorThreadHolder* holder : threadHolders())
        holder->run();
    return true;
}

bool ChainThreads::startRun()
{
    const std::lock_guard lock(m_abortMutex);
    m_running = true;
    if (m_cancelledBeforeRun && !isAborted() && !m_layers.empty()) {
        askSourceLayerToStop();
        // What the set-up read may be much more than its preloads needed.
        endTargetInputsTogether();
    }
    return runProcessorThreads(false);
}

bool ChainThreads::pauseProcessorThreads()
{
    const std::lock_guard lock(m_abortMutex);
    if (isStopping())
        return false;
    for (const auto& layer : std::views::reverse(m_layers)) {
        for (const LayerThread& thread : layer.threads)
            thread.threadHolder->pause();
    }
    return true;
}

void ChainThreads::waitForPausedState(const ActiveProcessor& processor) const
{
    if (ProcessorThreadHolder& holder = threadHolderOf(processor.processorControl()); holder.active())
        holder.waitForPause();
}

void ChainThreads::setMemoryProfileMode(MemoryProfileMode mode)
{
    const std::lock_guard lock(m_abortMutex);
    m_memoryProfileMode = mode;
    applyMemoryProfile();
}

void ChainThreads::applyMemoryProfile()
{
    // Sound and data keep their bounds in bytes beside pictures, which a decoder or an encoder may hold more of in
    // flight than the profile counts. Where no pictures flow, as into Wave, nothing but the profile would keep the
    // reader from filling those bytes, so they are counted too. A layer that brings pictures lifts that again.
    const bool countingAll = std::ranges::none_of(m_layers, [](const ThreadingLayer& layer) {
        return layer.pushPullAdapters && layer.pushPullAdapters->carriesPictures();
    });
    for (const ThreadingLayer& layer : m_layers) {
        if (layer.pushPullAdapters)
            layer.pushPullAdapters->setMemoryProfileMode(m_memoryProfileMode, countingAll);
    }
}

std::vector<ProcessorThreadHolder*> ChainThreads::threadHolders() const
{
    const std::lock_guard lock(m_abortMutex);
    std::vector<ProcessorThreadHolder*> holders;
    for (const ThreadingLayer& layer : m_layers) {
        for (const LayerThread& thread : layer.threads)
            holders.push_back(thread.threadHolder.get());
    }
    return holders;
}

ProcessorThreadHolder& ChainThreads::threadHolderOf(const ProcessorControl& control) const
{
    for (ProcessorThreadHolder* holder : threadHolders()) {
        if (&holder->processorControl() == &control)
            return *holder;
    }
    KIV_THROW(NotFound, L"Processor control '" << control.objectName() << L"' has no thread in this chain.");
}

void ChainThreads::abort()
{
    VANTREL_LOG_WARN(L"Vantrel received instruction to Abort from interface method. Attempting SoftAbort...");
    const std::lock_guard lock(m_abortMutex);
    noteStop();
    if (!m_abortRequested) {
        m_failureBeforeAbort = firstFailure();
        m_abortRequested = true;
    }
    softAbort(std::nullopt);
    releaseAllProcessors();
}

void ChainThreads::cancel()
{
    constexpr const wchar_t* received = L"Vantrel received instruction to Cancel from interface method";

    const std::lock_guard lock(m_abortMutex);
    if (isAborted() || m_cancelledBeforeRun || m_targetInputsEnded) {
        VANTREL_LOG_WARN(received << L" while already executing abort. Leaving without action...");
    } else if (!m_running) {
        // Stopping a chain that is still being set up would leave its target unwritten, an OP1a file of no bytes, and
        // a source aborted now would starve the preloads that the set-up waits for. So the set-up goes on with what
        // the source reads until it can stop between edit units, or until the run begins, and the other layers
        // finish that.
        VANTREL_LOG_WARN(received << L" while the chain is being set up. The source layer stops between edit units, "
                                     L"and the other layers finish what it read.");
        m_cancelledBeforeRun = true;
        stopSourcesThatEndBetweenEditUnits();
    } else if (targetHasTakenAllThereIs()) {
        // The cancel would drop nothing, though the source may not have returned yet: the run ends as the end of its
        // input made it end, complete.
        VANTREL_LOG_WARN(received << L", but the target has taken every unit already. Leaving without action...");
    } else if (!m_layers.empty() && m_layers.front().isActive()) {
        VANTREL_LOG_WARN(received << L". Stopping the source layer between edit units, and ending the target's "
                                     L"inputs...");
        m_onAbort();
        raiseAbortLevel(ABORT_STALLED_LAYER_THREADS);
        askSourceLayerToStop();
        endTargetInputsTogether();
    } else {
        // Everything has been read, but what waits in the queues may take long to code. Stopping the other layers
        // now would leave the target unfinished, an OP1a file without its footer, so the target ends as above.
        VANTREL_LOG_WARN(received << L", but the source layer has already finished. Ending the target's inputs...");
        endTargetInputsTogether();
    }
}

std::vector<DataIO::PushPullAdapter_ptr> ChainThreads::targetInputs() const
{
    PullTargetProcessor* target = m_layers.empty() ? nullptr : m_layers.back().targetProcessor();
    if (!target)
        return {};
    PullInput& input = target->pullInput();
    std::vector<DataIO::PushPullAdapter_ptr> inputs;
    for (std::size_t track = 0; track < input.trackCount(); ++track) {
        auto adapter = std::dynamic_pointer_cast<DataIO::PushPullAdapter>(input.inputTrackSource(track));
        if (!adapter)
            return {};
        inputs.push_back(std::move(adapter));
    }
    return inputs;
}

/// Whether every input of the target has ended and holds no more units to play than the input that the target has
/// read most of, each after its own pre-charge, so that ending the inputs together would keep all that they give.
bool ChainThreads::targetHasTakenAllThereIs() const
{
    const std::vector<DataIO::PushPullAdapter_ptr> inputs = targetInputs();
    if (inputs.empty() ||
        !std::ranges::all_of(inputs, [](const DataIO::PushPullAdapter_ptr& adapter) { return adapter->hasEnded(); }))
        return false;
    const PullInput& input = m_layers.back().targetProcessor()->pullInput();
    const auto toPlay = [&](std::size_t track, std::uint64_t units) {
        return units - std::min(units, preChargeOf(input, track));
    };
    std::uint64_t mostRead = 0;
    for (std::size_t track = 0; track < inputs.size(); ++track)
        mostRead = std::max(mostRead, toPlay(track, inputs[track]->unitsRead()));
    for (std::size_t track = 0; track < inputs.size(); ++track) {
        if (toPlay(track, inputs[track]->unitsInAll()) > mostRead)
            return false;
    }
    return true;
}

void ChainThreads::endTargetInputsTogether()
{
    // What is queued for the codecs and the target could take seconds to code and write, and a cancel keeps only
    // what has been read so far. So each of the target's inputs ends once it holds as many units to play as the one
    // that has the most of them read, after its own pre-charge, and the tracks of the target agree. A lagging input
    // gets its last units from the queues and codecs before it as usual; once the target has written them, the
    // layers before it are stopped as deserted.
    const std::vector<DataIO::PushPullAdapter_ptr> inputs = targetInputs();
    if (inputs.empty())
        return;
    const PullInput& input = m_layers.back().targetProcessor()->pullInput();
    // A target that took nothing yet still gets its first unit to play: a clip or file of no essence, or of a cut's
    // pre-charge alone, is one that readers refuse, and the unit is there or on its way.
    std::uint64_t played = 1;
    for (std::size_t track = 0; track < inputs.size(); ++track) {
        inputs[track]->hold();
        const std::uint64_t read = inputs[track]->unitsRead();
        played = std::max(played, read - std::min(read, preChargeOf(input, track)));
    }
    VANTREL_LOG_INFO(L"Ending the target's inputs after " << played << L" units each to play.");
    for (std::size_t track = 0; track < inputs.size(); ++track)
        inputs[track]->endAfter(played + preChargeOf(input, track));
    m_targetInputsEnded = true;
}

bool ChainThreads::hasCancelEndedTheTarget() const
{
    return m_targetInputsEnded && !m_layers.empty() && m_layers.back().targetProcessor() && !m_layers.back().isActive();
}

bool ChainThreads::isTargetLayerActive() const
{
    return !m_layers.empty() && m_layers.back().targetProcessor() && m_layers.back().isActive();
}

bool ChainThreads::mayTheCancelHaveDroppedNothing() const
{
    using End = DataIO::PushPullAdapter::End;
    const std::lock_guard lock(m_abortMutex);
    const std::vector<DataIO::PushPullAdapter_ptr> inputs = targetInputs();
    if (inputs.empty() || m_wholeAtStop || hasACutDroppedAUnitBeforeTheTarget())
        return false;
    bool open = false;
    for (const DataIO::PushPullAdapter_ptr& adapter : inputs) {
        const End end = adapter->end();
        if (end == End::CUT_SHORT || end == End::ABORTED)
            return false;
        open = open || end == End::OPEN;
    }
    // A source that the cancel stopped says once it has ended whether that cost it any essence; where it writes to
    // the target itself, it ends at once. Where codecs lie between them, they may take long to code what the source
    // last read, and only once it has read all there is are they worth waiting for: what they give is then either
    // the end of their output or a unit that the cut drops.
    const bool sourcesActive = m_layers.front().isActive();
    if (sourcesActive)
        return m_sourcesAskedToStop && (!open || m_layers.size() == 2);
    return open && (!m_sourcesAskedToStop || m_sources.deliveredAllPromised());
}

void ChainThreads::stopTheRestAfterCancel()
{
    const std::lock_guard lock(m_abortMutex);
    if (m_abortLevel == ABORT_HARD)
        return;
    VANTREL_LOG_INFO(L"The target has finished after the cancel. Stopping the layers before it.");
    if (!m_abortRequested) {
        m_failureBeforeAbort = firstFailure();
        m_abortRequested = true;
    }
    hardAbort();
}

void ChainThreads::askSourceLayerToStop()
{
    m_sourcesAskedToStop = true;
    // A source that stopped inside an edit unit would leave some of the target's inputs short of the count at which
    // they all end. The threads count as not yet asked to stop: an abort after the cancel still stops them at once.
    for (const LayerThread& thread : m_layers.front().threads) {
        ProcessorThreadHolder& holder = *thread.threadHolder;
        try {
            holder.processorControl().attemptToStopBetweenEditUnits();
        } catch (...) {
            Kiv::Exceptions::warnAboutCurrentException(L"Failed to stop " + holder.getThreadName() + L": ");
        }
    }
}

void ChainThreads::stopSourcesThatEndBetweenEditUnits()
{
    // The set-up waits for what the first units make, and an encoder that looks ahead, as x264 does for long GOPs,
    // gives its first picture only once it has been given some forty more or its input ends. A source that ends its
    // media between edit units, after the first to play, lets the set-up end with what it has read by then.
    if (m_layers.empty())
        return;
    for (const LayerThread& thread : m_layers.front().threads) {
        ProcessorThreadHolder& holder = *thread.threadHolder;
        try {
            if (holder.processorControl().stopsBetweenEditUnits())
                holder.processorControl().attemptToStopBetweenEditUnits();
        } catch (...) {
            Kiv::Exceptions::warnAboutCurrentException(L"Failed to stop " + holder.getThreadName() + L": ");
        }
    }
}

void ChainThreads::noteSourceCompletionSignalled()
{
    const std::lock_guard lock(m_abortMutex);
    if (!isAborted())
        raiseAbortLevel(ABORT_SOURCE_COMPLETION_SIGNALLED);
}

void ChainThreads::softAbort(std::optional<std::size_t> stalledLayer)
{
    const std::lock_guard lock(m_abortMutex);
    noteStop();
    VANTREL_LOG_WARN(L"Vantrel executing softAbort ... stalledLayerIndex = "
                     << (stalledLayer ? std::to_wstring(*stalledLayer) : L"-1"));
    m_onAbort();

    switch (m_abortLevel) {
    case ABORT_NONE:
    case ABORT_SOURCE_COMPLETION_SIGNALLED: firstSoftAbort(stalledLayer); break;
    case ABORT_STALLED_LAYER_THREADS: abortAdaptersOfStalledLayer(stalledLayer); break;
    case ABORT_STALLED_LAYER_ADAPTERS:
        VANTREL_LOG_WARN(L"softAbort attempt to abort all active processors.");
        attemptToAbortAllThreadProcessors();
        break;
    case ABORT_ALL_THREADS:
        VANTREL_LOG_WARN(L"softAbort attempt to abort all push pull adapters.");
        abortAllPushPullAdapters();
        break;
    case ABORT_ALL_ADAPTERS:
        VANTREL_LOG_WARN(L"Last softAbort attempt. Performing hardAbort ...");
        hardAbort();
        break;
    case ABORT_HARD:
        if (!std::exchange(m_deadlockReported, true)) {
            VANTREL_LOG_WARN(L"Beyond hardAbort attempt. No more abort attempts will be executed, the process appears "
                             L"to be deadlocked. This message will only be written once.");
        }
        break;
    }
}

void ChainThreads::hardAbort()
{
    const std::lock_guard lock(m_abortMutex);
    noteStop();
    VANTREL_LOG_WARN(L"Vantrel executing hardAbort...");
    m_onAbort();
    raiseAbortLevel(ABORT_HARD);

    for (ThreadingLayer& layer : m_layers) {
        VANTREL_LOG_WARN(L"Sending abort signal to layer processors...");
        for (LayerThread& thread : layer.threads)
            askToStop(thread);
        VANTREL_LOG_WARN(L"Aborting layer threads...");
        for (const LayerThread& thread : layer.threads)
            thread.threadHolder->abort();
        abortAdapters(layer);
    }
}

void ChainThreads::noteStop()
{
    if (!m_wholeAtStop)
        m_wholeAtStop = !isTargetLayerActive() && targetTookAll();
}

bool ChainThreads::targetTookAll() const
{
    using End = DataIO::PushPullAdapter::End;
    const std::vector<DataIO::PushPullAdapter_ptr> inputs = targetInputs();
    const bool inputsWhole =
        !inputs.empty() && std::ranges::all_of(inputs, [](const DataIO::PushPullAdapter_ptr& adapter) {
            const End end = adapter->end();
            return end == End::BY_ITS_WRITER || end == End::CUT_WHOLE;
        });
    // Sources given up on as they waited for growth count as they do without a stop.
    return inputsWhole && !hasACutDroppedAUnitBeforeTheTarget() &&
           (!m_sourcesAskedToStop || m_sources.deliveredAllPromised()) && m_sources.finishedWhole();
}

bool ChainThreads::hasACutDroppedAUnitBeforeTheTarget() const
{
    // A codec that has taken all that the cut of its output keeps ends its own input there, and drops what waits in
    // it: a whole target then no longer shows that the cancel cost nothing.
    return std::ranges::any_of(m_layers, [](const ThreadingLayer& layer) {
        return layer.pushPullAdapters &&
               std::ranges::any_of(layer.pushPullAdapters->adapters(), [](const DataIO::PushPullAdapter_ptr& adapter) {
                   return adapter->end() == DataIO::PushPullAdapter::End::CUT_SHORT;
               });
    });
}

bool ChainThreads::stopLeftTheTargetWhole() const
{
    const std::lock_guard lock(m_abortMutex);
    const PullTargetProcessor* target = m_layers.empty() ? nullptr : m_layers.back().targetProcessor();
    if (target && target->hasCommittedItsWork())
        return true;
    return m_wholeAtStop.value_or(!isTargetLayerActive() && targetTookAll()) ||
           stallStoppedOnlySourcesThatHadDeliveredAll();
}

bool ChainThreads::stallStoppedOnlySourcesThatHadDeliveredAll() const
{
    using End = DataIO::PushPullAdapter::End;
    // A cancel or the host's abort may have stopped a layer that still had units to give, and so may the later steps
    // of the stall's abort where they found a processor at work or a queue that its writer had not ended.
    if (!m_stallStoppedOnlySources || m_abortRequested || m_targetInputsEnded || m_cancelledBeforeRun ||
        isTargetLayerActive() || targetInputs().empty())
        return false;
    for (std::size_t index = 0; index < m_layers.size(); ++index) {
        const ThreadingLayer& layer = m_layers[index];
        if (index > 0 && std::ranges::any_of(layer.threads, &LayerThread::stoppedAtWork))
            return false;
        const auto endedByItsWriter = [](const DataIO::PushPullAdapter_ptr& adapter) {
            return adapter->end() == End::BY_ITS_WRITER;
        };
        if (layer.pushPullAdapters && !std::ranges::all_of(layer.pushPullAdapters->adapters(), endedByItsWriter))
            return false;
    }
    return m_sources.deliveredAllPromised();
}

void ChainThreads::abortAfterFailure()
{
    const std::lock_guard lock(m_abortMutex);
    // The target first: a source that is stopped may end its outputs as the media's end, and a target that met that
    // end before it heard of the failure would finish its files as a whole output.
    for (ThreadingLayer& layer : m_layers | std::views::reverse) {
        for (LayerThread& thread : layer.threads)
            askToStop(thread, true);
    }
    hardAbort();
}

void ChainThreads::raiseAbortLevel(AbortLevel level)
{
    m_abortLevel = level;

    // Nothing will resume them any more.
    for (ProcessorThreadHolder* holder : threadHolders()) {
        if (holder->pausingOrPaused())
            holder->abort();
    }
}

void ChainThreads::firstSoftAbort(std::optional<std::size_t> stalledLayer)
{
    VANTREL_LOG_WARN(L"First softAbort attempt.");
    if (!stalledLayer) {
        VANTREL_LOG_WARN(
            L"No specific layer was detected as stalling, aborting all thread processors from all layers.");
        attemptToAbortAllThreadProcessors();
    } else if (m_layers[*stalledLayer].threads.empty()) {
        VANTREL_LOG_WARN(L"Specified layer detected as stalling has no thread running, aborting all thread processors "
                         L"from all layers.");
        attemptToAbortAllThreadProcessors();
    } else {
        VANTREL_LOG_WARN(L"Trying to abort stalled layer threads.");
        m_stallStoppedOnlySources = *stalledLayer == 0;
        raiseAbortLevel(ABORT_STALLED_LAYER_THREADS);
        for (LayerThread& thread : m_layers[*stalledLayer].threads)
            askToStop(thread);
    }
}

void ChainThreads::abortAdaptersOfStalledLayer(std::optional<std::size_t> stalledLayer)
{
    if (!stalledLayer) {
        VANTREL_LOG_WARN(L"softAbort attempt to abort push pull adapters of all layers.");
        abortAllPushPullAdapters();
        return;
    }
    VANTREL_LOG_WARN(L"softAbort attempt to abort push pull adapter of stalled layer.");
    raiseAbortLevel(ABORT_STALLED_LAYER_ADAPTERS);
    if (const auto& adapters = m_layers[*stalledLayer].pushPullAdapters)
        adapters->abortPushPullAdapters();
}

void ChainThreads::attemptToAbortAllThreadProcessors()
{
    raiseAbortLevel(ABORT_ALL_THREADS);
    for (ThreadingLayer& layer : m_layers) {
        for (LayerThread& thread : layer.threads) {
            VANTREL_LOG_WARN(L"Try to abort layer threads.");
            askToStop(thread);
        }
    }
}

void ChainThreads::abortAllPushPullAdapters()
{
    raiseAbortLevel(ABORT_ALL_ADAPTERS);
    for (const ThreadingLayer& layer : m_layers)
        abortAdapters(layer);
}

void ChainThreads::releaseAllProcessors()
{
    // The processors first, so that none takes the end of an aborted adapter for the end of the media.
    for (ThreadingLayer& layer : m_layers) {
        for (LayerThread& thread : layer.threads) {
            if (!thread.abortRequested)
                askToStop(thread);
        }
    }
    for (const ThreadingLayer& layer : m_layers) {
        if (layer.pushPullAdapters)
            layer.pushPullAdapters->abortPushPullAdapters();
    }
}

} // namespace Vantrel::ChainProcessing
