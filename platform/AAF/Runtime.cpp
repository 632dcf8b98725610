#include "platform/AAF/Runtime.h"

#include <gsf/gsf.h>
#include <log4cplus/logger.h>

namespace Moravel14::Zuvo::Generic {

namespace {

/// The compound-file library would otherwise tell the host's standard error about every damaged file.
void logLibraryMessage(const char*, GLogLevelFlags, const char* message, void*) noexcept
try {
    log4cplus::Logger::getInstance(loggerName).log(log4cplus::WARN_LOG_LEVEL, message);
} catch (...) {
    // Nothing may unwind through the library, and the failure is reported by an exception anyway.
}

} // namespace

bool InitAAFTK()
{
    static const bool available = [] {
        gsf_init();
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL), logLibraryMessage,
                              nullptr);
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
