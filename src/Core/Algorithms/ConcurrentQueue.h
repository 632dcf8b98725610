#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <queue>

namespace Vantrel::Core::Algorithms {

/// A bounded priority queue between any number of threads. Once closed it accepts nothing more, but still hands out
/// what it holds.
template <class T, class Container = std::priority_queue<T>>
class ConcurrentQueue {
public:
    explicit ConcurrentQueue(std::size_t limit) : m_limit(limit) {}

    /// Waits while the queue is full; false if it is closed.
    bool push(T entry)
    {
        std::unique_lock lock(m_mutex);
        m_notFull.wait(lock, [this] { return m_closed || !full(); });
        return pushIfAccepted(entry);
    }

    /// False if the queue is full or closed.
    bool tryPush(T entry)
    {
        const std::lock_guard lock(m_mutex);
        return pushIfAccepted(entry);
    }

    /// Waits while the queue is empty and open; false when it is empty and closed.
    bool tryPop(T& entry)
    {
        return tryPop([&entry](const T& top) { entry = top; }, [] { return false; });
    }

    /// The same for a consumer that keeps its own state under the queue's lock, with which both functions are called.
    /// Takes nothing once `dismissed` holds; whoever makes it hold calls `wakeConsumers`.
    template <class Take, class Dismissed>
    bool tryPop(const Take& take, const Dismissed& dismissed)
    {
        std::unique_lock lock(m_mutex);
        m_notEmpty.wait(lock, [&] { return m_closed || !m_container.empty() || dismissed(); });
        if (m_container.empty() || dismissed())
            return false;
        take(m_container.top());
        m_container.pop();
        m_notFull.notify_one();
        return true;
    }

    /// Calls `function` with the number of entries, under the queue's lock.
    template <class Function>
    auto locked(const Function& function) const
    {
        const std::lock_guard lock(m_mutex);
        return function(m_container.size());
    }

    void wakeConsumers() { m_notEmpty.notify_all(); }

    void raiseLimit(std::size_t limit)
    {
        const std::lock_guard lock(m_mutex);
        if (limit > m_limit) {
            m_limit = limit;
            m_notFull.notify_all();
        }
    }

    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_notFull.notify_all();
        m_notEmpty.notify_all();
    }

private:
    bool full() const { return m_container.size() >= m_limit; }

    bool pushIfAccepted(T& entry)
    {
        if (m_closed || full())
            return false;
        m_container.push(std::move(entry));
        m_notEmpty.notify_one();
        return true;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_notFull;
    std::condition_variable m_notEmpty;
    Container m_container;
    std::size_t m_limit;
    bool m_closed = false;
};

} // namespace Vantrel::Core::Algorithms
