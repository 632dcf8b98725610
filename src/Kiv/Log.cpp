#include "Kiv/Log.h"

namespace Kiv::Log {

namespace {

std::atomic<void (*)(const Record&)> g_write{nullptr};
std::atomic<bool (*)(Level)> g_accepts{nullptr};

} // namespace

Sink setSink(const Sink& sink)
{
    return {g_write.exchange(sink.write), Detail::g_threshold.exchange(sink.threshold),
            g_accepts.exchange(sink.accepts)};
}

bool Detail::sinkAccepts(Level level)
{
    const auto accepts = g_accepts.load();
    return !accepts || accepts(level);
}

void write(const Record& record) noexcept
{
    try {
        if (const auto writeToSink = g_write.load())
            writeToSink(record);
    } catch (...) {
        // There is nowhere left to report that the log failed.
    }
}

} // namespace Kiv::Log
