#pragma once

#include <chrono>

namespace Vantrel::Core {

/// Logs how long it has lived. The texts are borrowed; `file` may be null.
class ScopeWatch {
public:
    ScopeWatch(const char* file, int line, const char* message) : m_file(file), m_line(line), m_message(message) {}
    ~ScopeWatch();
    ScopeWatch(const ScopeWatch&) = delete;
    ScopeWatch& operator=(const ScopeWatch&) = delete;

private:
    const char* const m_file;
    const int m_line;
    const char* const m_message;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace Vantrel::Core
