#pragma once

#include "DataIO/PushPullAdapterManipulator.h"
#include "Utilities/PerformanceLoggerImpl.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace Vantrel::DataIO {

/// Writes the fill level of each adapter of a group to a performance log: once a second, on a thread of its own, and
/// a last time when it is destroyed. Throws `OSError` where the system refuses the thread.
class PushPullAdapterPerfMonitor {
public:
    using OperationName = Utilities::PerformanceLoggerImpl::OperationName;

    /// `tag` starts every line. The manipulator may be null.
    PushPullAdapterPerfMonitor(std::uint64_t tag, std::shared_ptr<PushPullAdapterManipulator> manipulator,
                               OperationName operationName);
    ~PushPullAdapterPerfMonitor();

    /// False ends the sampling, for good, after the present pause.
    void setActiveStatus(bool active);

private:
    void monitorThread();
    void sample() const;

    const std::uint64_t m_tag;
    const std::shared_ptr<PushPullAdapterManipulator> m_manipulator;
    const OperationName m_operationName;

    std::mutex m_mutex;
    std::condition_variable m_wakeUp;
    bool m_active = true;
    std::thread m_thread;
};

} // namespace Vantrel::DataIO
