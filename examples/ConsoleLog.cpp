// The library's log on standard error, for "--verbose". The hosts open this module only then: log4cplus starts a pool
// of four threads as it is loaded, which a job without a log would pay for nothing.

#include <Vantrel/Library.h>

#include <log4cplus/consoleappender.h>

extern "C" __attribute__((visibility("default"))) void exampleInitializeWithConsoleLog()
{
    const log4cplus::SharedAppenderPtr appender(new log4cplus::ConsoleAppender(/*logToStdErr=*/true));
    appender->setThreshold(log4cplus::INFO_LOG_LEVEL);
    Vantrel::initializeWithLogger(appender);
}
