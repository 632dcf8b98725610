#pragma once

#include <string_view>

namespace codecs {

enum class LogLevel { Debug, Info, Warning, Error };

/// Receives one line of UTF-8, on any thread.
using LogSink = void (*)(LogLevel level, std::string_view line);

/// Where this layer and the codec libraries below it write. Without a sink nothing is written anywhere.
void setLogSink(LogSink sink);

void log(LogLevel level, std::string_view line) noexcept;

} // namespace codecs
