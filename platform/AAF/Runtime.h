#pragma once

#include "platform/Log/Log4cplus.h"

namespace Moravel14::Zuvo::Generic {

/// The log4cplus logger to which this layer writes.
inline constexpr char loggerName[] = "Moravel";

/// Readies the layer, and says whether it can serve. May be called any number of times. The compound-file library
/// is not opened here but by the first compound file that is read or written, which throws if it cannot be.
bool InitAAFTK();

/// These may be called before `InitAAFTK`. None closes an appender.
void addLogAppender(const log4cplus::SharedAppenderPtr& appender);
void removeLogAppender(const log4cplus::SharedAppenderPtr& appender);
void clearLogAppenders();

} // namespace Moravel14::Zuvo::Generic
