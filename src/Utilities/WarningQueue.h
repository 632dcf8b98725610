#pragma once

#include <Vantrel/IWarning.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <source_location>
#include <string>

namespace Vantrel {
class IEventNotifier;
}

namespace Vantrel::Utilities::WarningHelper {

/// Carries warnings from code that has no path to the host to the code that has, oldest first. One for the process;
/// any thread may call. When it is full, new warnings are dropped.
class WarningQueue {
public:
    static constexpr std::size_t capacity = 100;

    static WarningQueue& getInstance();

    /// Stores a clone.
    void pushWarning(const IWarning& warning);

    /// Empty when there is none.
    Core::SharedPtr<IWarning> popWarning();

    /// Whether any warning is queued, without waiting for the queue's lock.
    static bool hasWarnings() noexcept;

private:
    WarningQueue() = default;

    std::mutex m_mutex;
    std::deque<Core::SharedPtr<IWarning>> m_warnings;
    std::atomic<std::size_t> m_count = 0; ///< The size of `m_warnings`.
    bool m_reportOverflow = true;
};

/// Identifies a warning by the source position that raises it.
class SimpleFileLineWarningUID final : public IWarningUID {
public:
    SimpleFileLineWarningUID(const char* fileName, Core::UInt64 line);

    Core::UInt64 getNumber() const override { return m_number; }

private:
    Core::UInt64 m_number;
};

/// Queues an unspecified `GenericIdWarning` with that text and the UID of the calling line.
void pushGenericWarning(const std::wstring& detailedInfo, std::source_location site = std::source_location::current());

/// Empties the queue into the notifier; without one, leaves it as it is.
void passAccumulatedWarnings(IEventNotifier* notifier);

} // namespace Vantrel::Utilities::WarningHelper
