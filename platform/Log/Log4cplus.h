#pragma once

#include <memory>
#include <string>

namespace log4cplus {
class Appender;
class Logger;
namespace helpers {
template <class T>
class SharedObjectPtr;
}
using SharedAppenderPtr = helpers::SharedObjectPtr<Appender>;
} // namespace log4cplus

// What calls log4cplus by name lives in a module of its own, which the library opens only where log4cplus is wanted:
// log4cplus starts a pool of threads as it is loaded and ends the process if the system refuses them, so a library
// that linked it could not even be loaded by a process allowed few threads. A host that gives the library an appender
// or configures its loggers has loaded log4cplus itself, and the module then starts nothing; the performance logs,
// which write through log4cplus's file appenders, load it when a host turns them on. The rest of the library holds
// log4cplus's objects only through the module: it may not copy an appender's shared pointer, whose count is kept by
// functions of log4cplus. Levels are log4cplus's numbers. Any thread may call what the module gives.

namespace LogModule {

inline constexpr int infoLevel = 20000;
inline constexpr int warnLevel = 30000;

/// An appender that the library holds.
class Appender {
public:
    virtual ~Appender() = default;
    virtual const log4cplus::SharedAppenderPtr& shared() const = 0;
};

/// Keeps a copy of every event that it is given, without bound, and stays open until it is destroyed.
class EventCache : public Appender {
public:
    /// The name that it has among the appenders of a logger.
    virtual const std::string& name() const = 0;
    /// Hands every event that it kept, oldest first, to `appender` through its `doAppend`, so that the appender's
    /// threshold and filters apply to them, and forgets them.
    virtual void replayInto(const log4cplus::SharedAppenderPtr& appender) = 0;
};

/// A logger of log4cplus's hierarchy. The module keeps it until the process ends; after log4cplus has shut down,
/// as the process exits, it logs nothing and accepts no line.
class NamedLogger {
public:
    virtual log4cplus::Logger& logger() = 0;

    /// Whether the logger is enabled for the level and has an appender that reads lines (not a null one), of its own
    /// or, where it is additive, of the root.
    virtual bool reaches(int level) = 0;
    /// Logs the line where the logger is enabled for its level.
    virtual void write(int level, const std::string& message, const char* file, int line, const char* function) = 0;
    /// Logs the line under the logger name `source`, where this logger is enabled for its level.
    virtual void writeAs(const std::string& source, int level, const std::string& message, const char* file,
                         int line) = 0;

    virtual void attach(const log4cplus::SharedAppenderPtr& appender) = 0;
    /// Detaches without closing; an appender that it does not hold changes nothing.
    virtual void detach(const log4cplus::SharedAppenderPtr& appender) = 0;
    virtual bool holdsAppenderNamed(const std::string& name) = 0;
    /// Closes its appenders and those of the appenders that they wrap, and detaches them from itself and `sharer`.
    virtual void closeAndDetachAll(NamedLogger& sharer) = 0;
    /// Closes its appenders and those that they wrap.
    virtual void closeAppenders() = 0;
    virtual void detachAll() = 0;

    /// Takes the lines of the information level and above, and writes each, bare, to the end of the file alone,
    /// flushed as it is written, in place of its earlier appenders. The file stays open until the logger lets go
    /// of it, however a host shuts down or reconfigures log4cplus.
    virtual void writeOnlyToFile(const std::string& file) = 0;

protected:
    ~NamedLogger() = default;
};

/// log4cplus's operations that the rest of the library calls.
class Operations {
public:
    virtual NamedLogger& logger(const std::string& name) const = 0;
    virtual std::unique_ptr<EventCache> eventCache(const std::string& name) const = 0;
    /// An appender that drops every event.
    virtual std::unique_ptr<Appender> nullAppender() const = 0;

protected:
    ~Operations() = default;
};

/// The module where it is open, or null; this never opens it.
const Operations* opened() noexcept;

/// The module where log4cplus is in the process, opening it on the first such call; null where log4cplus is not.
/// Throws `std::runtime_error` when the module cannot be opened; a later call tries again.
const Operations* openedWhereLoaded();

/// The module, opened on the first call, which loads log4cplus where the process has not. Before it loads log4cplus
/// it starts as many threads as log4cplus's pool takes, and throws the `std::system_error` of the first that the
/// system refuses, rather than have log4cplus end the process. Throws `std::runtime_error` when the module cannot be
/// opened; a later call tries again.
const Operations& open();

/// The module's entry point and the text of its version (`Machine::openLibraryModule`).
using OpenOperations = const Operations* (*)();
inline constexpr char openOperationsName[] = "vantrelLogOperations";
inline constexpr char operationsVersionName[] = "vantrelLogModuleVersion";

} // namespace LogModule
