/*
 * Queues clones of warnings and later hands them to a notifier in the order they came. Pushing and
 * popping share one mutex, and the count is kept beside the list so that `hasWarnings` can read it
 * without locking. Generic warnings take their identifier from a hash of the calling source
 * position.
 */
#include "Utilities/WarningQueue.h"

#include "Kiv/Log.h"

#include <Vantrel/GenericIdWarning.h>
#include <Vantrel/IEventNotifier.h>

#include <utility>

namespace Vantrel::Utilities::WarningHelper {

WarningQueue& WarningQueue::getInstance()
{
    static WarningQueue queue;
    return queue;
}

void WarningQueue::pushWarning(const IWarning& warning)
{
    const std::lock_guard lock(m_mutex);
    if (m_warnings.size() < capacity) {
        m_warnings.push_back(warning.clone());
        m_count = m_warnings.size();
        // A stored warning re-arms the message, so a full queue is logged once and not again until
        // a pop has made room.
        m_reportOverflow = true;
    } else if (std::exchange(m_reportOverflow, false)) {
        VANTREL_LOG_INFO(L"WarningQueue is full with warnings so some of next warnings could be skipped.");
    }
}

Core::SharedPtr<IWarning> WarningQueue::popWarning()
{
    const std::lock_guard lock(m_mutex);
    if (m_warnings.empty())
        return {};
    Core::SharedPtr<IWarning> oldest = m_warnings.front();
    m_warnings.pop_front();
    m_count = m_warnings.size();
    return oldest;
}

bool WarningQueue::hasWarnings() noexcept
{
    return getInstance().m_count.load(std::memory_order_relaxed) != 0;
}

SimpleFileLineWarningUID::SimpleFileLineWarningUID(const char* fileName, Core::UInt64 line) : m_number(line)
{
    constexpr Core::UInt64 hashFactor = 101;
    for (const char byte : std::string_view(fileName))
        m_number = m_number * hashFactor + static_cast<Core::UInt64>(static_cast<signed char>(byte));
}

void pushGenericWarning(const std::wstring& detailedInfo, std::source_location site)
{
    const Core::SharedPtr<IWarningUID> uid(new SimpleFileLineWarningUID(site.file_name(), site.line()));
    WarningQueue::getInstance().pushWarning(
        GenericIdWarning(GenericIdWarning::UNSPECIFIED_WARNING, detailedInfo.c_str(), uid));
}

void passAccumulatedWarnings(IEventNotifier* notifier)
{
    if (!notifier)
        return;
    // The lock is released before the notifier runs, so `onWarning` may itself push a warning.
    while (const Core::SharedPtr<IWarning> warning = WarningQueue::getInstance().popWarning())
        notifier->onWarning(*warning);
}

} // namespace Vantrel::Utilities::WarningHelper
