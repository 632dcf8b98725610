#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>

#include <memory>

// Declared here so that only a host that logs needs the headers of log4cplus.
namespace log4cplus {
class Appender;
class Logger;
namespace helpers {
template <class T>
class SharedObjectPtr;
}
using SharedAppenderPtr = helpers::SharedObjectPtr<Appender>;
} // namespace log4cplus

namespace Vantrel::Utilities {

/// Connects the library's log to the log4cplus logger "Vantrel", in UTF-8. Levels and layouts are the host's to set.
///
/// Where the process has log4cplus as it is created, it keeps every event from then until the first appender is
/// plugged, which receives them (`Vantrel::initialize` plugs one that drops them at its end); otherwise it ties the
/// log to log4cplus when the host first plugs an appender or asks for the logger, and keeps no event: each goes to
/// the appenders of its moment. Those calls throw `IOError` where the library's logging module cannot be opened.
/// `getLogger` loads log4cplus where the process has not, and throws `OSError` where the system refuses a thread of
/// the pool that log4cplus starts as it is loaded, which would otherwise end the process.
/// `Vantrel::initialize` creates it and `Vantrel::uninitialize` destroys it; neither step takes a lock. In between,
/// any thread may plug and remove appenders and ask for the logger.
class VANTREL_API Logger : public Core::PublicAllocation {
public:
    static Logger& getInstance();

    /// Closes and detaches the appenders.
    static void destroyInstance();

    log4cplus::Logger& getLogger();

    /// Attaches the appender to the library's logger and to those of its AAF and IMF layers.
    void plugAppender(const log4cplus::SharedAppenderPtr& appender);

    /// Detaches the appender from all three without closing it.
    void removeAppender(const log4cplus::SharedAppenderPtr& appender);

private:
    Logger();
    ~Logger();

    struct Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Utilities
