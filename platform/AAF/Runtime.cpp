#include "platform/AAF/Runtime.h"

namespace Moravel14::Zuvo::Generic {

bool InitAAFTK()
{
    // The compound-file library opens with the first compound file (Storage/CompoundFileLibrary.h says why), and
    // the rest of the layer needs no start.
    return true;
}

// A caller that has an appender has loaded log4cplus, so the module starts nothing.
void addLogAppender(const log4cplus::SharedAppenderPtr& appender)
{
    LogModule::open().logger(loggerName).attach(appender);
}

void removeLogAppender(const log4cplus::SharedAppenderPtr& appender)
{
    if (const LogModule::Operations* log = LogModule::opened())
        log->logger(loggerName).detach(appender);
}

void clearLogAppenders()
{
    if (const LogModule::Operations* log = LogModule::opened())
        log->logger(loggerName).detachAll();
}

} // namespace Moravel14::Zuvo::Generic
