#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Vantrel::Utilities {

/// Times the I/O call around which it lives, and writes one line about it to the Read or the Write performance log.
class IOOperationScopedPerfLogger {
public:
    enum OperationName { Read, ReadSeek, Skip, Write, WriteSeek };

    IOOperationScopedPerfLogger(OperationName operation, std::wstring streamName, std::uint64_t startOffset,
                                std::uint64_t endOffset, std::int64_t requested);
    IOOperationScopedPerfLogger(const IOOperationScopedPerfLogger&) = delete;
    IOOperationScopedPerfLogger& operator=(const IOOperationScopedPerfLogger&) = delete;
    ~IOOperationScopedPerfLogger();

    void setReturnedIOVal(std::int64_t value) { m_returned = value; }

    /// Local time as "12:03:07.000005".
    static std::wstring timeOfDay(std::chrono::system_clock::time_point time);

private:
    void writeLine() const;

    const OperationName m_operation;
    const std::wstring m_streamName;
    const std::chrono::system_clock::time_point m_startTime = std::chrono::system_clock::now();
    const std::uint64_t m_startOffset;
    const std::uint64_t m_endOffset;
    const std::int64_t m_requested;
    std::int64_t m_returned = 0;
};

} // namespace Vantrel::Utilities
