#pragma once

#include <memory>
#include <string>

namespace Vantrel::Utilities {

/// Writes the performance logs that `PerformanceLogger` switches on. Any thread may call.
/// Writers ask `isActive` before they compose a message or set up a measurement.
class PerformanceLoggerImpl {
public:
    /// One bit for each log.
    enum OperationName : unsigned {
        None = 0,
        Read = 1,
        Write = 2,
        PPALevel = 4,           ///< Fill levels of a chain's push/pull adapters.
        KXLevel = 8,            ///< Buffer allocations for the codec framework.
        TargetSampleLevel = 16, ///< Fill levels of a sample-based pull output.
        All = 31,
    };

    static PerformanceLoggerImpl& getInstance();

    bool isActive() const;
    void setActive(bool active);
    void setOwnerName(const std::wstring& ownerName);

    /// Writes one line to each log whose bit is set in `operations`.
    void writeMsg(const std::wstring& message, unsigned operations);

private:
    PerformanceLoggerImpl();
    ~PerformanceLoggerImpl();

    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Utilities
