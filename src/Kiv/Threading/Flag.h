#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace Kiv::Threading {

/// A signal to stop that is set once and never cleared. Threads that may be blocked hear of it through a `Listener`.
class Flag {
public:
    /// Has its callback called exactly once when the flag is set: by the setting thread or, if the flag is already
    /// set, by this constructor. The flag is locked during the call, so the callback must not set it or add or remove
    /// its listeners. Listeners are scoped: those of one thread end in the reverse order of their creation.
    class Listener {
    public:
        Listener(const Flag& flag, std::function<void()> onSet);
        ~Listener();
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;

        /// Calls the callbacks of this thread's listeners, from the oldest to this one.
        void callOnSetForAllUpToThis() const;

    private:
        const Flag* m_flag = nullptr; ///< Null when the listener came too late to be registered.
        const std::thread::id m_thread = std::this_thread::get_id();
        const Listener* m_previous = nullptr;
        std::function<void()> m_onSet;
    };

    void set();
    bool isSet() const { return m_isSet; }

private:
    std::atomic<bool> m_isSet = false;
    mutable std::unordered_map<std::thread::id, const Listener*> m_newestListeners;
    mutable std::mutex m_mutex;
};

} // namespace Kiv::Threading
