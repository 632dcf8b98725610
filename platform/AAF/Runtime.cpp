#include "platform/AAF/Runtime.h"

#include <gsf/gsf.h>
#include <log4cplus/logger.h>

namespace Moravel14::Zuvo::Generic {

bool InitAAFTK()
{
    static const bool available = [] {
        gsf_init();
        return gsf_infile_msole_get_type() != G_TYPE_INVALID && gsf_outfile_msole_get_type() != G_TYPE_INVALID;
    }();
    return available;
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
