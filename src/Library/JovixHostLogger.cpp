/*
 * Turns the debug bits and wide strings of a host's log call into a log4cplus level and UTF-8
 * text, and hands them to the library's logger under the source's name. Lines that arrive while
 * there is no such logger are dropped.
 */
#include "Library/JovixHostLogger.h"

#include "Kiv/Utilities/StringHelper.h"
#include "Library/LibraryLog.h"

#include <log4cplus/loglevel.h>

namespace Vantrel::Utilities {
namespace {

struct LevelMapping {
    _uzoDebugLevel bits;
    log4cplus::LogLevel level;
};

/// The first row that has one of the bits decides.
constexpr LevelMapping levelMappings[] = {
    {UzoDebugLevel_Error, log4cplus::ERROR_LOG_LEVEL}, {UzoDebugLevel_Warning, log4cplus::WARN_LOG_LEVEL},
    {UzoDebugLevel_Trace, log4cplus::TRACE_LOG_LEVEL}, {UzoDebugLevel_Info, log4cplus::INFO_LOG_LEVEL},
    {UzoDebugLevel_Debug, log4cplus::DEBUG_LOG_LEVEL}, {~_uzoDebugLevel{0}, log4cplus::WARN_LOG_LEVEL},
};

// Error and Debug set together give ERROR, as the Error row comes first. A bit that no named row
// has falls to the last row and gives WARN.
log4cplus::LogLevel logLevelOf(_uzoDebugLevel bits)
{
    for (const LevelMapping& mapping : levelMappings) {
        if (bits & mapping.bits)
            return mapping.level;
    }
    // Zero shares no bit with any row, not even the last.
    return log4cplus::OFF_LOG_LEVEL;
}

// A null source or message becomes empty text.
std::string narrow(const wchar_t* text)
{
    return Kiv::Utilities::StringHelper::toUTF8Lossy(text ? text : L"");
}

} // namespace

JovixHostLogger* JovixHostLogger::create()
{
    return new JovixHostLogger;
}

void JovixHostLogger::logWrite(_uzoDebugLevel level, const wchar_t* source, const char* file, int line,
                               const wchar_t* message)
{
    if (LogModule::NamedLogger* const library = libraryLog())
        library->writeAs(narrow(source), logLevelOf(level), narrow(message), file, line);
}

} // namespace Vantrel::Utilities
