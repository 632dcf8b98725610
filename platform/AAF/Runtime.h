#pragma once

#include <log4cplus/appender.h>

namespace Moravel14::Zuvo::Generic {

/// The log4cplus logger to which this layer writes.
inline constexpr char loggerName[] = "Moravel";

/// Starts the compound-file library. May be called any number of times, and is never undone.
bool InitAAFTK();

/// These may be called before `InitAAFTK`. None closes an appender.
void addLogAppender(const log4cplus::SharedAppenderPtr& appender);
void removeLogAppender(const log4cplus::SharedAppenderPtr& appender);
void clearLogAppenders();

} // namespace Moravel14::Zuvo::Generic
