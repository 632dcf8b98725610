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
/// From its creation it keeps every event, until the first appender is plugged and receives them.
/// `Vantrel::initialize` creates it and `Vantrel::uninitialize` destroys it; neither step takes a lock.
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
