#pragma once

#include "ChainProcessing/Control/ChainSources.h"
#include "ChainProcessing/Control/ThreadingLayer.h"

#include <Vantrel/MemoryProfileMode.h>

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace Vantrel::ChainProcessing {

/// The threads and adapters of a chain: starts, pauses, aborts and joins them.
///
/// Processors are never killed. An abort asks them to stop and frees them from their adapters, one step further with
/// each call; once it has begun, no thread starts, pauses or stays paused.
///
/// Any thread may call, except where it says "supervisor": that is the thread that builds and runs the chain.
class ChainThreads {
public:
    /// `onAbort` is called at every abort step, and must not block. `sources` are those of the chain, which tell
    /// whether a cancel that stopped them cost any essence.
    ChainThreads(Utilities::Thread::IEventListener& listener, MultiThreadedProgress& progress,
                 const ChainSources& sources, std::function<void()> onAbort);
    ~ChainThreads();

    // Supervisor only.

    /// Creates the layer's threads without starting them.
    void createProcessorThreadsForLayer(const LayerObjects& layer);
    /// Hands the layer's preloads to the threads that drive them. False when it has none.
    bool assignPreloads(const LayerObjects& layer);
    bool isPreloading() const;

    const ThreadingLayers& layers() const { return m_layers; }
    bool isActive() const;
    /// That of the first thread, from the source on, that has failed; null when none has. After an abort from the host
    /// only a failure from before it counts: a processor that the abort stops may fail for that reason alone.
    std::exception_ptr failure() const;
    /// The processor whose thread failed with `failure`; null for a failure of no thread.
    const Processors::ActiveProcessor* processorThatFailed(const std::exception_ptr& failure) const;

    /// Ends the threads that are left and waits for them. Not from within a handler of the event listener.
    void finish() noexcept;

    // Running.

    /// Starts or resumes every thread, with `restart` also those that have ended. False after an abort or `finish`.
    bool runProcessorThreads(bool restart);
    /// As `runProcessorThreads` without restart, once the chain is set up; first stops the source if a cancel came
    /// during the set-up.
    bool startRun();
    /// Only requests the pauses. False after an abort or `finish`.
    bool pauseProcessorThreads();
    /// Blocks until the processor's thread is paused or has ended.
    void waitForPausedState(const Processors::ActiveProcessor& processor) const;

    void setMemoryProfileMode(MemoryProfileMode mode);

    // Stopping.

    bool isAborted() const { return m_abortLevel != ABORT_NONE; }
    /// Aborted by more than declaring the sources complete. A chain whose sources were declared complete is still set
    /// up and run, so that they deliver what there is and can say what their media lacked.
    bool isHalted() const { return m_abortLevel > ABORT_SOURCE_COMPLETION_SIGNALLED; }
    /// Aborted, cancelled while the chain was being set up, which lets the chain run on to the end of its target, or
    /// cancelled later, which ends the target's inputs where it stands.
    bool wasStopped() const { return isAborted() || m_cancelledBeforeRun || m_targetInputsEnded; }
    /// Stopped by nothing but declaring the sources complete.
    bool wasOnlyToldSourcesAreComplete() const
    {
        return m_abortLevel == ABORT_SOURCE_COMPLETION_SIGNALLED && !m_cancelledBeforeRun && !m_targetInputsEnded;
    }

    /// Stops all processors, and leaves none waiting on an adapter.
    void abort();
    /// Stops the source between edit units, and ends each input of the target once it has as many units as the one
    /// that the target has read most of; once the target has written them and finished, the rest is stopped. During
    /// the set-up the chain is still built, and `startRun` does the same before any thread runs on.
    void cancel();
    /// Whether a cancel has ended the target's inputs and the target has finished, while layers before it still run.
    bool hasCancelEndedTheTarget() const;
    /// After that: whether the layers before the target may yet show that the cancel dropped nothing, so that they
    /// should be left to end by themselves for a little while.
    bool mayTheCancelHaveDroppedNothing() const;
    /// Stops those layers at once: what they still code has nowhere to go. Only failures from before count.
    void stopTheRestAfterCancel();
    /// The mildest abort: the sources have been told to end with what they have.
    void noteSourceCompletionSignalled();
    /// The next step of: the stalled layer's threads, its adapters, all threads, all adapters, `hardAbort`.
    void softAbort(std::optional<std::size_t> stalledLayer);
    /// Everything at once, and no processor gets another iteration.
    void hardAbort();
    /// `hardAbort` for a job that has failed: every processor hears of the failure before its queues are aborted, so
    /// that none takes the end of its input for the end of the media and keeps what it finishes as an output.
    void abortAfterFailure();

    /// Once the threads have ended, after a stop: whether the target had finished with all that its inputs give
    /// before any stop reached it, so that the stop changed nothing: an abort that came once the target had finished,
    /// a cancel that dropped no unit and cost the sources none of the essence that they promise, or a stall that
    /// stopped nothing but sources that had delivered all they promise, after which the chain ran to its end.
    bool stopLeftTheTargetWhole() const;

private:
    enum AbortLevel {
        ABORT_NONE,
        ABORT_SOURCE_COMPLETION_SIGNALLED,
        ABORT_STALLED_LAYER_THREADS,
        ABORT_STALLED_LAYER_ADAPTERS,
        ABORT_ALL_THREADS,
        ABORT_ALL_ADAPTERS,
        ABORT_HARD,
    };

    std::unique_ptr<ProcessorThreadHolder> createThreadHolder(const Processor_ptr& processor) const;
    void collectAdapters(const LayerObjects& layer, ThreadingLayer& record) const;
    /// Needs the mutex.
    void applyMemoryProfile();
    std::vector<ProcessorThreadHolder*> threadHolders() const;
    ProcessorThreadHolder& threadHolderOf(const Processors::ProcessorControl& control) const;

    // These need the mutex.
    bool isStopping() const { return isHalted() || m_finished; }
    void raiseAbortLevel(AbortLevel level);
    void firstSoftAbort(std::optional<std::size_t> stalledLayer);
    void abortAdaptersOfStalledLayer(std::optional<std::size_t> stalledLayer);
    void attemptToAbortAllThreadProcessors();
    void abortAllPushPullAdapters();
    void releaseAllProcessors();
    void askSourceLayerToStop();
    /// During the set-up: those of the source layer that can do so without starving the preloads.
    void stopSourcesThatEndBetweenEditUnits();
    /// Each after as many units as the target has read of the input it has read most of, and at least one, so that
    /// a target that has taken nothing yet still holds some essence (unless its input ends first).
    void endTargetInputsTogether();
    std::vector<DataIO::PushPullAdapter_ptr> targetInputs() const;
    bool targetHasTakenAllThereIs() const;
    bool isTargetLayerActive() const;
    /// Whether the target has ended with every input ended by its writer, and no source that the cancel stopped lost
    /// essence by it.
    bool targetTookAll() const;
    /// Whether a queue of any layer was cut short, as the input of a codec is once it has all that a cut keeps.
    bool hasACutDroppedAUnitBeforeTheTarget() const;
    /// At the first abort step: what the abort finds of the target, which stands whatever comes after.
    void noteStop();
    /// Whether the first step of a stall's abort, which stops the stalled layer alone, stopped only the sources, and
    /// the rest of the chain then ended of itself, every queue ended by its writer and no processor after the sources
    /// stopped at work, and the sources had delivered all that they promise: as a host that stops feeding a job
    /// without ending its tracks leaves it.
    bool stallStoppedOnlySourcesThatHadDeliveredAll() const;

    Utilities::Thread::IEventListener& m_listener;
    MultiThreadedProgress& m_progress;
    const ChainSources& m_sources;
    const std::function<void()> m_onAbort;

    /// That of the first thread that has failed, whenever it failed.
    std::exception_ptr firstFailure() const;

    /// Guards all that follows, but the supervisor, which alone adds layers, reads them without it. Its holder never
    /// waits for the event listener. It is recursive because a processor that is asked to stop may call the host.
    mutable std::recursive_mutex m_abortMutex;
    ThreadingLayers m_layers;
    MemoryProfileMode m_memoryProfileMode = MEMORY_PROFILE_DEFAULT;
    std::atomic<AbortLevel> m_abortLevel = ABORT_NONE; ///< Only rises.
    bool m_deadlockReported = false;
    bool m_finished = false;
    bool m_running = false; ///< The chain is set up and its run has begun.
    std::atomic<bool> m_cancelledBeforeRun = false;
    std::atomic<bool> m_targetInputsEnded = false;
    bool m_sourcesAskedToStop = false; ///< By a cancel, between edit units.
    /// Whether the target was whole when the first abort step came; unset until one comes.
    std::optional<bool> m_wholeAtStop;
    /// The first abort step was a stall's, and asked only the source layer to stop.
    bool m_stallStoppedOnlySources = false;
    std::exception_ptr m_failureBeforeAbort; ///< Set before `m_abortRequested`, and never after it.
    std::atomic<bool> m_abortRequested = false;
};

} // namespace Vantrel::ChainProcessing
