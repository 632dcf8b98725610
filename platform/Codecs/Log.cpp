#include "platform/Codecs/Log.h"

#include <atomic>

namespace codecs {
namespace {

std::atomic<LogSink> g_sink{nullptr};

} // namespace

void setLogSink(LogSink sink)
{
    g_sink = sink;
}

void log(LogLevel level, std::string_view line) noexcept
{
    try {
        if (const LogSink sink = g_sink.load())
            sink(level, line);
    } catch (...) {
        // The callers are worker threads and C callbacks, and a line that is lost harms nothing.
    }
}

} // namespace codecs
