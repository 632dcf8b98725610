/*
 * Runs a thread that wakes once per period, asks the manipulator for its fill levels and writes
 * one tab-separated line for each adapter. The mutex guards the active flag, and the condition
 * variable cuts the pause short when the destructor clears it. The thread uses the other members,
 * so the destructor joins it before they go.
 */
#include "DataIO/PushPullAdapterPerfMonitor.h"

#include "Kiv/Log.h"
#include "Utilities/Thread/RefusedThread.h"

#include <chrono>
#include <ctime>
#include <iomanip>

namespace Vantrel::DataIO {
namespace {

constexpr std::chrono::seconds samplingPeriod{1};

/// Unlike in the other performance logs, the microseconds are a plain number: "09:05:03.42" is 42 of them.
std::wstring localTimeOfDay()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    // Rounding down leaves a remainder of 0 to 999,999 microseconds, which is printed without
    // leading zeros.
    const auto wholeSeconds = floor<seconds>(now);
    const std::time_t epochSeconds = system_clock::to_time_t(wholeSeconds);
    std::tm local{};
    localtime_r(&epochSeconds, &local);
    return KIV_TEXT(std::put_time(&local, L"%H:%M:%S.") << duration_cast<microseconds>(now - wholeSeconds).count());
}

} // namespace

// The thread may run before this constructor returns. That works because m_thread is declared
// last, so the mutex, the flag and the manipulator are initialized before it starts.
PushPullAdapterPerfMonitor::PushPullAdapterPerfMonitor(std::uint64_t tag,
                                                       std::shared_ptr<PushPullAdapterManipulator> manipulator,
                                                       OperationName operationName)
    : m_tag(tag), m_manipulator(std::move(manipulator)), m_operationName(operationName),
      m_thread(Utilities::Thread::startThread(L"the performance log of the queues", [this] { monitorThread(); }))
{
}

PushPullAdapterPerfMonitor::~PushPullAdapterPerfMonitor()
{
    // The flag has to be cleared before the notification, since the woken thread tests it. Without
    // the notification the join could wait for the rest of the period.
    setActiveStatus(false);
    m_wakeUp.notify_all();
    m_thread.join();
}

void PushPullAdapterPerfMonitor::setActiveStatus(bool active)
{
    const std::lock_guard lock(m_mutex);
    m_active = active;
}

void PushPullAdapterPerfMonitor::monitorThread()
{
    try {
        std::unique_lock lock(m_mutex);
        do {
            // The wait releases the mutex, but sampling holds it, so setActiveStatus may block
            // while lines are written. When the flag ends the wait, the body still runs to its
            // end, which gives the last sample.
            m_wakeUp.wait_for(lock, samplingPeriod, [this] { return !m_active; });
            if (m_manipulator)
                sample();
        } while (m_active);
    } catch (...) {
        // An exception that left the thread function would terminate the process. Caught here, it
        // ends the sampling instead.
        VANTREL_LOG_WARN(L"An error occurred while running PushPullAdapterPerfMonitor::MonitorThread ");
    }
}

void PushPullAdapterPerfMonitor::sample() const
{
    // Taken once, so that all lines of a sample carry the same time.
    const std::wstring time = localTimeOfDay();
    for (const PushPullAdapterManipulator::FillLevelById& level : m_manipulator->getPushPullAdapterFillLevel()) {
        Utilities::PerformanceLoggerImpl::getInstance().writeMsg(KIV_TEXT(m_tag << L'\t' << level.id << L'\t' << time
                                                                                << L'\t' << level.accessible << L'\t'
                                                                                << level.unitCount),
                                                                 m_operationName);
    }
}

} // namespace Vantrel::DataIO
