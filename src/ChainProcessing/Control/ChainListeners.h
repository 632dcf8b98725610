#pragma once

#include "ChainProcessing/Forward.h"
#include "Utilities/Thread/SchedulerThread.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <vector>

namespace Vantrel::ChainProcessing {

/// The listeners of a chain, which it does not own: shows them the processors and runs them when they are due, on a
/// scheduler's thread unless they require the supervising one. All but `abortScheduler` is for the supervising thread.
class ChainListeners {
public:
    /// Before `startScheduler`. Adding a listener again changes nothing.
    void add(IChainListener& listener);
    void remove(IChainListener& listener);

    /// Starts no thread unless a listener needs one. Those that must run on the supervising thread pull `supervisor`,
    /// and so does the thread when a listener fails; `supervisor` must outlive this object.
    void startScheduler(Utilities::Thread::IJobTrigger& supervisor);
    void abortScheduler();
    /// Runs the scheduled listeners that are due once more.
    void joinScheduler(std::chrono::milliseconds timeout);
    /// Null unless a scheduled listener has failed.
    std::exception_ptr schedulerFailure() const;

    /// Keeps the processor alive until `release`.
    void registerChainObject(const Processor_ptr& processor);
    void runDueOnThisThread();
    /// When the next of those that run on the supervising thread will be due, as far as is known now.
    std::chrono::steady_clock::time_point nextDueOnThisThread();

    /// Withdraws all processors from all listeners and forgets both. The processors' threads must have ended.
    void release(std::chrono::milliseconds schedulerTimeout);

private:
    std::vector<Processor_ptr> m_chainObjects;
    std::vector<IChainListener*> m_listeners;

    std::mutex m_schedulerMutex; ///< Between creating the scheduler and aborting it.
    std::unique_ptr<Utilities::Thread::SchedulerThread> m_schedulerThread;
};

} // namespace Vantrel::ChainProcessing
