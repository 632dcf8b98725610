#include "ChainProcessing/Control/ProcessingStage.h"

#include "Utilities/Thread/Timeout.h"

namespace Vantrel::ChainProcessing {

const wchar_t* ProcessingStage::nameOf(Value value)
{
    static constexpr const wchar_t* names[] = {L"NOT_STARTED", L"PRELOADING", L"PRELOADING_COMPLETE",
                                               L"RUNNING",     L"PAUSED",     L"FINISHED"};
    return static_cast<std::size_t>(value) < std::size(names) ? names[value] : L"UNDEFINED ProcessingStage";
}

ProcessingStage::Value ProcessingStage::get() const
{
    const std::lock_guard lock(m_mutex);
    return m_value;
}

void ProcessingStage::set(Value value)
{
    const std::lock_guard lock(m_mutex);
    if (m_value != FINISHED)
        m_value = value;
    m_changed.notify_all();
}

ProcessingStage::Value ProcessingStage::waitForStart(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_value != PRELOADING; });
    m_changed.wait_for(lock, Utilities::Thread::waitable(timeout), [this] { return m_value != PRELOADING_COMPLETE; });
    return m_value;
}

} // namespace Vantrel::ChainProcessing
