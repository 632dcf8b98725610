#include "ChainProcessing/Control/ChainListeners.h"

#include "Notifications/IChainListener.h"
#include "Processors/Processor.h"

#include <algorithm>

namespace Vantrel::ChainProcessing {

namespace {

template <class T>
void appendOnce(std::vector<T>& list, const T& element)
{
    if (std::find(list.begin(), list.end(), element) == list.end())
        list.push_back(element);
}

} // namespace

void ChainListeners::add(IChainListener& listener)
{
    appendOnce(m_listeners, &listener);
}

void ChainListeners::remove(IChainListener& listener)
{
    std::erase(m_listeners, &listener);
    if (listener.requiresMainThread())
        listener.setTrigger(nullptr);
    if (m_schedulerThread)
        m_schedulerThread->unregisterJob(listener);
}

void ChainListeners::startScheduler(Utilities::Thread::IJobTrigger& supervisor)
{
    const std::lock_guard lock(m_schedulerMutex);
    for (IChainListener* listener : m_listeners) {
        if (listener->requiresMainThread()) {
            listener->setTrigger(&supervisor);
            continue;
        }
        // A failure of theirs must reach the supervisor even while the workers' reports let it sleep.
        if (!m_schedulerThread)
            m_schedulerThread =
                std::make_unique<Utilities::Thread::SchedulerThread>(std::chrono::seconds(10), &supervisor);
        m_schedulerThread->registerJob(*listener);
    }
}

void ChainListeners::abortScheduler()
{
    const std::lock_guard lock(m_schedulerMutex);
    if (m_schedulerThread)
        m_schedulerThread->abort();
}

void ChainListeners::joinScheduler(std::chrono::milliseconds timeout)
{
    if (m_schedulerThread)
        m_schedulerThread->join(timeout.count());
}

std::exception_ptr ChainListeners::schedulerFailure() const
{
    return m_schedulerThread ? m_schedulerThread->exception() : nullptr;
}

void ChainListeners::registerChainObject(const Processor_ptr& processor)
{
    appendOnce(m_chainObjects, processor);
    for (IChainListener* listener : m_listeners)
        listener->registerChainObject(*processor);
}

void ChainListeners::runDueOnThisThread()
{
    for (IChainListener* listener : m_listeners) {
        if (listener->requiresMainThread() && listener->timeUntilRun() <= 0)
            listener->run();
    }
}

std::chrono::steady_clock::time_point ChainListeners::nextDueOnThisThread()
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::time_point::max();
    for (IChainListener* listener : m_listeners) {
        if (!listener->requiresMainThread())
            continue;
        const std::int64_t wait = listener->timeUntilRun();
        if (wait == IChainListener::never)
            continue;
        // Not beyond the supervisor's waits, which end within a hundred years.
        next = std::min(next, Clock::now() + std::chrono::milliseconds(std::clamp<std::int64_t>(wait, 0, 1LL << 40)));
    }
    return next;
}

void ChainListeners::release(std::chrono::milliseconds schedulerTimeout)
{
    joinScheduler(schedulerTimeout);

    const std::vector<IChainListener*> listeners = m_listeners;
    for (IChainListener* listener : listeners)
        remove(*listener);
    for (const Processor_ptr& processor : std::exchange(m_chainObjects, {})) {
        for (IChainListener* listener : listeners)
            listener->unregisterChainObject(*processor);
    }
}

} // namespace Vantrel::ChainProcessing
