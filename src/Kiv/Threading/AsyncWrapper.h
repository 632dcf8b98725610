#pragma once

#include <functional>
#include <future>
#include <type_traits>
#include <utility>

namespace Kiv::Threading {

/// A task that runs on a thread of its own from construction on. Destroying the wrapper before its result was taken
/// runs the given action (to make the task stop early, say) and then waits for the task.
template <class Result>
class AsyncWrapper {
public:
    AsyncWrapper() = default;

    /// Not for another wrapper, which the move constructor takes.
    template <class Task, class = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<Task>, AsyncWrapper>>>
    explicit AsyncWrapper(Task&& task, std::function<void()> onDestroy = {})
        : m_future(std::async(std::launch::async, std::forward<Task>(task))), m_onDestroy(std::move(onDestroy))
    {
    }

    AsyncWrapper(AsyncWrapper&&) noexcept = default;
    AsyncWrapper& operator=(AsyncWrapper&& other) noexcept
    {
        finish();
        m_future = std::move(other.m_future);
        m_onDestroy = std::move(other.m_onDestroy);
        return *this;
    }

    ~AsyncWrapper() { finish(); }

    bool valid() const { return m_future.valid(); }

    /// Waits for the task; gives its result or throws what it threw. Only once.
    Result get() { return m_future.get(); }

private:
    void finish() noexcept
    {
        if (!m_future.valid())
            return;
        if (m_onDestroy)
            m_onDestroy();
        m_future.wait();
    }

    std::future<Result> m_future;
    std::function<void()> m_onDestroy;
};

} // namespace Kiv::Threading
