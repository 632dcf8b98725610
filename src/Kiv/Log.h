#pragma once

#include "Kiv/Text.h"

#include <atomic>
#include <string>

/// Logs a text or a chain of stream insertions, which is evaluated only if the level is enabled.
#define VANTREL_LOG(level, message)                                                                                    \
    do {                                                                                                               \
        if (::Kiv::Log::isEnabled(level)) [[unlikely]]                                                                 \
            ::Kiv::Log::write({level, KIV_TEXT(message), __FILE__, __LINE__, __func__});                               \
    } while (false)

/// Logs the wide string that an expression gives, evaluated only if the level is enabled: for lines that are cheaper
/// built by appending than through a stream.
#define VANTREL_LOG_TEXT(level, text)                                                                                  \
    do {                                                                                                               \
        if (::Kiv::Log::isEnabled(level)) [[unlikely]]                                                                 \
            ::Kiv::Log::write({level, text, __FILE__, __LINE__, __func__});                                            \
    } while (false)

#define VANTREL_LOG_TRACE(message) VANTREL_LOG(::Kiv::Log::Level::Trace, message)
#define VANTREL_LOG_DEBUG(message) VANTREL_LOG(::Kiv::Log::Level::Debug, message)
#define VANTREL_LOG_INFO(message) VANTREL_LOG(::Kiv::Log::Level::Info, message)
#define VANTREL_LOG_WARN(message) VANTREL_LOG(::Kiv::Log::Level::Warn, message)
#define VANTREL_LOG_ERROR(message) VANTREL_LOG(::Kiv::Log::Level::Error, message)
#define VANTREL_LOG_FATAL(message) VANTREL_LOG(::Kiv::Log::Level::Fatal, message)

/// The front of the library's log. It knows no logging framework: lines go to whichever sink is installed, and
/// nowhere before one is. Everything here may be called on any thread.
namespace Kiv::Log {

/// The numbers are those of log4cplus.
enum class Level { Trace = 0, Debug = 10000, Info = 20000, Warn = 30000, Error = 40000, Fatal = 50000, Off = 60000 };

/// One line of the log.
struct Record {
    Level level;
    std::wstring message;
    const char* file;
    int line;
    const char* function;
};

/// Where the lines go. The functions are called on the threads that log, possibly at the same time.
struct Sink {
    void (*write)(const Record&) = nullptr;
    /// Lines below this level are dropped by a single comparison.
    Level threshold = Level::Off;
    /// Optional second test before a line is formatted, for a destination whose level may change at any time.
    bool (*accepts)(Level) = nullptr;
};

/// Installs a sink and returns the one it replaces, which may still be finishing a line on another thread.
Sink setSink(const Sink& sink);

namespace Detail {
inline std::atomic<Level> g_threshold{Level::Off};
bool sinkAccepts(Level level);
} // namespace Detail

inline bool isEnabled(Level level)
{
    return level >= Detail::g_threshold.load(std::memory_order_relaxed) && Detail::sinkAccepts(level);
}

/// Hands a line to the sink, whatever its level. A failure of the sink is dropped: destructors log too.
void write(const Record& record) noexcept;

} // namespace Kiv::Log
