#pragma once

#include "Kiv/Log.h"

#include <string>
#include <vector>

namespace TestSupport {

/// Collects the library's log lines, from all threads, for as long as it lives. One at a time.
class LogCapture {
public:
    using Level = Kiv::Log::Level;

    explicit LogCapture(Level threshold = Level::Trace);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::wstring> lines() const;
    std::vector<std::wstring> lines(Level level) const;
    /// Whether some line holds the text.
    bool contains(const std::wstring& text) const;
    bool contains(Level level, const std::wstring& text) const;
    void clear();

private:
    Kiv::Log::Sink m_previous;
};

} // namespace TestSupport
