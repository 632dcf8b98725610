#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Vantrel::ChainProcessing {

/// Holds back the threads that call a player before the thread that executes it has come far enough, or has given up.
class StartGate {
public:
    /// The calling thread is the one that will open the gate.
    void claim()
    {
        const std::lock_guard lock(m_mutex);
        m_opener = std::this_thread::get_id();
    }

    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }

    /// Blocks until the gate is open. False, at once, in a callback of the host on the thread that has yet to open it.
    bool pass() const
    {
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open || m_opener == std::this_thread::get_id(); });
        return m_open;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_opened;
    std::thread::id m_opener;
    bool m_open = false;
};

} // namespace Vantrel::ChainProcessing
