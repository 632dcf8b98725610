/*
 * Measures an I/O call by the lifetime of an object: construction notes the start, the caller may
 * report the returned value, and destruction writes one tab-separated line to the performance log.
 */
#include "Utilities/IOOperationScopedPerfLogger.h"

#include "Utilities/PerformanceLoggerImpl.h"

#include <ctime>
#include <iomanip>
#include <sstream>

namespace Vantrel::Utilities {
namespace {

struct Operation {
    IOOperationScopedPerfLogger::OperationName operation;
    const wchar_t* writtenName;
    PerformanceLoggerImpl::OperationName log;
};

// Both seeks are written as "Seek"; the log they go to tells them apart.
constexpr Operation operations[] = {
    {IOOperationScopedPerfLogger::Read, L"Read", PerformanceLoggerImpl::Read},
    {IOOperationScopedPerfLogger::ReadSeek, L"Seek", PerformanceLoggerImpl::Read},
    {IOOperationScopedPerfLogger::Skip, L"Skip", PerformanceLoggerImpl::Read},
    {IOOperationScopedPerfLogger::Write, L"Write", PerformanceLoggerImpl::Write},
    {IOOperationScopedPerfLogger::WriteSeek, L"Seek", PerformanceLoggerImpl::Write},
};

} // namespace

IOOperationScopedPerfLogger::IOOperationScopedPerfLogger(OperationName operation, std::wstring streamName,
                                                         std::uint64_t startOffset, std::uint64_t endOffset,
                                                         std::int64_t requested)
    : m_operation(operation), m_streamName(std::move(streamName)), m_startOffset(startOffset), m_endOffset(endOffset),
      m_requested(requested)
{
}

IOOperationScopedPerfLogger::~IOOperationScopedPerfLogger()
{
    // Destructors are `noexcept` by default, so an escaping exception would end the process.
    try {
        writeLine();
    } catch (...) {
        // A lost measurement must not fail the I/O that it measured.
    }
}

std::wstring IOOperationScopedPerfLogger::timeOfDay(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    // `floor` rounds towards the past even before the epoch, so the remainder is never negative:
    // 7.000005 s splits into 7 s and 5 µs, printed as "07.000005".
    const auto wholeSeconds = floor<seconds>(time);
    const std::time_t epochSeconds = system_clock::to_time_t(wholeSeconds);
    std::tm local{};
    localtime_r(&epochSeconds, &local);

    std::wostringstream text;
    // A global locale with digit grouping could otherwise put separators into the microseconds.
    text.imbue(std::locale::classic());
    text << std::put_time(&local, L"%H:%M:%S.") << std::setfill(L'0') << std::setw(6)
         << duration_cast<microseconds>(time - wholeSeconds).count();
    return text.str();
}

void IOOperationScopedPerfLogger::writeLine() const
{
    // Taken before any formatting, so that the cost of building the line is not measured.
    const auto endTime = std::chrono::system_clock::now();
    for (const Operation& row : operations) {
        if (row.operation != m_operation)
            continue;
        // The returned value is the last field, and stays 0 if the caller never set it.
        std::wstring line = row.writtenName;
        for (const std::wstring& field :
             {m_streamName, timeOfDay(m_startTime), timeOfDay(endTime), std::to_wstring(m_startOffset),
              std::to_wstring(m_endOffset), std::to_wstring(m_requested), std::to_wstring(m_returned)})
            line += L'\t' + field;
        PerformanceLoggerImpl::getInstance().writeMsg(line, row.log);
    }
}

} // namespace Vantrel::Utilities
