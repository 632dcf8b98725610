/*
 * Collects log records in one list for the whole process and answers questions from copies of it.
 * A `LogCapture` holds no lines itself: it empties the list, installs `record` as the sink, and
 * puts the previous sink back at its end. Each access to the list takes the mutex, since several
 * threads may log at once.
 */
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace TestSupport {

namespace {

std::mutex g_mutex;
std::vector<Kiv::Log::Record> g_records;

void record(const Kiv::Log::Record& line)
{
    const std::lock_guard lock(g_mutex);
    g_records.push_back(line);
}

// No level means all records. The messages are copied under the lock, so the caller can search
// them while logging goes on.
std::vector<std::wstring> recordedLines(std::optional<Kiv::Log::Level> level)
{
    const std::lock_guard lock(g_mutex);
    std::vector<std::wstring> lines;
    for (const Kiv::Log::Record& line : g_records) {
        if (!level || line.level == *level)
            lines.push_back(line.message);
    }
    return lines;
}

bool anyHolds(const std::vector<std::wstring>& lines, const std::wstring& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.find(text) != line.npos; });
}

} // namespace

LogCapture::LogCapture(Level threshold)
{
    // Emptying comes before the sink is set, as the other order could drop the first new lines.
    clear();
    m_previous = Kiv::Log::setSink({record, threshold});
}

LogCapture::~LogCapture()
{
    Kiv::Log::setSink(m_previous);
}

std::vector<std::wstring> LogCapture::lines() const
{
    return recordedLines(std::nullopt);
}

std::vector<std::wstring> LogCapture::lines(Level level) const
{
    return recordedLines(level);
}

bool LogCapture::contains(const std::wstring& text) const
{
    return anyHolds(lines(), text);
}

bool LogCapture::contains(Level level, const std::wstring& text) const
{
    return anyHolds(lines(level), text);
}

void LogCapture::clear()
{
    const std::lock_guard lock(g_mutex);
    g_records.clear();
}

} // namespace TestSupport
