#pragma once

#include "ChainProcessing/Control/ChainListeners.h"
#include "ChainProcessing/Control/ProcessingStage.h"
#include "ChainProcessing/Control/StallHandler.h"
#include "Utilities/Thread/MultiThreadEventListener.h"

#include <atomic>

namespace Vantrel::ChainProcessing {

/// What the thread that runs a chain does while the processors work: it sleeps until one of them reports or all have
/// been silent for too long, then informs the host, and aborts the chain if something has gone wrong.
///
/// The processors' reports wait while it is awake, so a slow callback of the host slows the chain down.
class ChainSupervisor {
public:
    /// The members of the controller, which outlive the supervisor.
    struct Chain {
        Utilities::Thread::MultiThreadEventListener& events;
        const ProcessingStage& stage;
        const ChainSources& sources;
        ChainThreads& threads;
        ChainListeners& listeners;
        HostReporter& reporter;
    };

    explicit ChainSupervisor(const Chain& chain);

    /// Blocks until no thread has a preload left, or the chain is aborted. Throws the chain's failure.
    void superviseLayerPreload(std::chrono::milliseconds hangDetectionInterval);
    /// Blocks until all threads have ended. Throws the first failure of a thread, a listener or the host's notifier.
    void superviseRun(std::chrono::milliseconds hangDetectionInterval);
    /// Once the threads have ended, where a stall ended the set-up: a source that had read what there was of a file
    /// that stopped short has lost that essence, as where the stall comes in the run, and the job fails for it.
    void rethrowLossOfAStalledSetUp();

    /// While it is set, a chain that has run out of work stays idle, unless it is aborted. Any thread may call.
    void setPreventRunFromFinishing(bool prevent);
    bool preventRunFromFinishing() const { return m_preventRunFromFinishing; }

private:
    enum class Handler { Event, Hang, WakeUp };

    void waitUntil(const std::function<bool()>& finished, std::chrono::milliseconds hangDetectionInterval);
    bool checkPreloadStageCompleted();
    bool eventHandler();
    void hangHandler(std::chrono::milliseconds silence);

    using Clock = std::chrono::steady_clock;

    void reportActivity();
    /// Lets the workers' reports of progress pass without waking this thread until the host is due to hear of some.
    void quietenReports();
    bool staysAlive() const { return m_preventRunFromFinishing && !m_chain.threads.isAborted(); }
    bool ignoreCurrentHangState() const { return staysAlive() && !m_chain.threads.isActive(); }
    bool isChainProcessingFinished();
    void abortBecauseOfDesertedLayer(std::size_t layer);

    template <class Action>
    void guarded(Handler handler, const Action& action);
    static void logCurrentException(Handler handler);
    void storeFailure(const std::exception_ptr& failure);
    void storeThreadFailure();
    void storeEssenceLoss();
    void rethrowFailure() const;

    const Chain m_chain;
    StallHandler m_stallHandler;
    std::atomic<bool> m_preventRunFromFinishing = false;
    bool m_chainSetUp = false;
    std::exception_ptr m_exception; ///< The first failure. Later ones are mostly the results of the abort.
};

} // namespace Vantrel::ChainProcessing
