#include "platform/AAF/Runtime.h"

#include <log4cplus/logger.h>

namespace Moravel14::Zuvo::Generic {

bool InitAAFTK()
{
    // The compound-file library opens with the first compound file (Storage/CompoundFileLibrary.h says why), and
    // the rest of the layer needs no start.
    return true;
}

void addLogAppender(const log4cplus::SharedAppenderPtr& appender)
{
    log4cplus::Logger::getInstance(loggerName).addAppender(appender);
}

void removeLogAppender(const log4cplus::SharedAppenderPtr& appender)
{
    log4cplus::Logger::getInstance(loggerName).removeAppender(appender);
}

void clearLogAppenders()
{
    log4cplus::Logger::getInstance(loggerName).removeAllAppenders();
}

} // namespace Moravel14::Zuvo::Generic
