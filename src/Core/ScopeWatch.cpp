/*
 * Logs the elapsed time when the watch is destroyed, so the measured span ends with the enclosing
 * scope.
 */
#include "Core/ScopeWatch.h"

#include "Kiv/Log.h"

namespace Vantrel::Core {

ScopeWatch::~ScopeWatch()
{
    // Dividing one duration by another gives a plain number, which the log can stream.
    const auto microseconds = (std::chrono::steady_clock::now() - m_start) / std::chrono::microseconds(1);
    if (m_file)
        VANTREL_LOG_INFO(m_file << L", line: " << m_line << L": " << m_message << L" took " << microseconds << L"us.");
    else
        VANTREL_LOG_INFO(m_message << L" took " << microseconds << L"us.");
}

} // namespace Vantrel::Core
