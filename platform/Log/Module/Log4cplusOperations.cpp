/*
 * Carries out the module's interfaces with log4cplus itself. The exported entry point gives one
 * operations object, which hands out loggers by name, each made once and kept, and appenders that
 * the caller owns. Lines pass through the logger wrappers, which first ask a flag shared by the
 * whole module whether log4cplus still runs. Events cached during start-up are held in memory
 * until they are replayed into another appender.
 */
#include "platform/Log/Log4cplus.h"

#include <log4cplus/fileappender.h>
#include <log4cplus/helpers/property.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>
#include <log4cplus/spi/loggingevent.h>
#include <log4cplus/thread/syncprims-pub-impl.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace LogModule {
namespace {

using log4cplus::spi::InternalLoggingEvent;

/// Keeps log4cplus running for as long as the process that opened the module; once it shuts down, as the process
/// exits, the loggers go quiet.
struct Runtime {
    log4cplus::Initializer initializer;
    // Atomic, as threads that log read it while the exiting thread clears it.
    std::atomic<bool> running{true};

    // The body of a destructor runs before the members are destroyed, so the flag is down before
    // `initializer` lets log4cplus shut down.
    ~Runtime() { running = false; }
} g_runtime;

class KeptAppender final : public Appender {
public:
    // Takes over a newly made appender: the shared pointer counts the references and deletes it
    // with the last.
    explicit KeptAppender(log4cplus::Appender* appender) : m_shared(appender) {}

    const log4cplus::SharedAppenderPtr& shared() const override { return m_shared; }

private:
    const log4cplus::SharedAppenderPtr m_shared;
};

/// Start-up logs a hundred events or so, which a deque keeps without copying them again as it grows.
class LogCacheAppender final : public log4cplus::Appender {
public:
    explicit LogCacheAppender(const std::string& name) { setName(name); }
    // log4cplus wants this call in the destructor of the derived class, as it may call the virtual
    // `close`, which the base destructor could no longer reach here.
    ~LogCacheAppender() override { destructorImpl(); }

    // Does not mark the appender closed, so `doAppend` goes on accepting events after a shutdown
    // or reconfiguration has closed the appenders.
    void close() override {}

    std::deque<InternalLoggingEvent> takeEvents()
    {
        // `doAppend` holds this same mutex while it calls `append`, which therefore takes no lock
        // of its own. The exchange leaves an empty deque, so no event is handed out twice.
        const log4cplus::thread::MutexGuard guard(access_mutex);
        return std::exchange(m_events, {});
    }

private:
    void append(const InternalLoggingEvent& event) override
    {
        // An event looks up its thread when first asked, which must not be left to the thread that replays it.
        event.gatherThreadSpecificData();
        m_events.push_back(event);
    }

    std::deque<InternalLoggingEvent> m_events;
};

class Cache final : public EventCache {
public:
    explicit Cache(const std::string& name) : m_appender(new LogCacheAppender(name)), m_name(name) {}

    const log4cplus::SharedAppenderPtr& shared() const override { return m_shared; }
    const std::string& name() const override { return m_name; }

    void replayInto(const log4cplus::SharedAppenderPtr& appender) override
    {
        // The events are taken out first, so the cache's lock is free while the other appender
        // works. An event that arrives meanwhile goes into the new deque and waits for the next
        // replay.
        for (const InternalLoggingEvent& event : m_appender->takeEvents())
            appender->doAppend(event);
    }

private:
    // Must stay declared before `m_shared`, which is initialised from it and owns the appender;
    // this pointer only gives access to `takeEvents`.
    LogCacheAppender* m_appender;
    const log4cplus::SharedAppenderPtr m_shared{m_appender};
    const std::string m_name;
};

/// Keeps its file open until it is destroyed, even when a host shuts down or reconfigures log4cplus.
class PerformanceLoggingAppender final : public log4cplus::FileAppender {
public:
    explicit PerformanceLoggingAppender(const log4cplus::helpers::Properties& properties)
        : FileAppender(properties, std::ios_base::app)
    {
    }

    void close() override {}
};

/// The bare message, flushed so that the log is complete if the process dies.
class EmptyLayout final : public log4cplus::Layout {
public:
    void formatAndAppend(log4cplus::tostream& output, const InternalLoggingEvent& event) override
    {
        output << event.getMessage() << std::endl;
    }
};

// Compares the dynamic type exactly, so an appender of any other class counts as a reader. A
// logger without appenders has none.
bool hasReader(log4cplus::Logger& logger)
{
    const log4cplus::SharedAppenderPtrList appenders = logger.getAllAppenders();
    return std::any_of(appenders.begin(), appenders.end(),
                       [](const auto& appender) { return typeid(*appender) != typeid(log4cplus::NullAppender); });
}

class Named final : public NamedLogger {
public:
    explicit Named(const std::string& name) : m_logger(log4cplus::Logger::getInstance(name)) {}

    log4cplus::Logger& logger() override { return m_logger; }

    // Asks this logger and the root, not loggers between them. An additive logger without
    // appenders of its own reaches a file appender on the root, but not if the root holds just a
    // null appender.
    bool reaches(int level) override
    {
        return g_runtime.running && m_logger.isEnabledFor(level) &&
               (hasReader(m_logger) || (m_logger.getAdditivity() && hasReader(m_root)));
    }

    void write(int level, const std::string& message, const char* file, int line, const char* function) override
    {
        // `forcedLog` does not check the level, so it is checked here.
        if (g_runtime.running && m_logger.isEnabledFor(level))
            m_logger.forcedLog(level, message, file, line, function);
    }

    void writeAs(const std::string& source, int level, const std::string& message, const char* file, int line) override
    {
        // The event carries `source` as its logger name, which layouts print, while the level and
        // appenders are those of this logger; `log` checks the level itself.
        if (g_runtime.running)
            m_logger.log(InternalLoggingEvent(source, level, message, file, line));
    }

    void attach(const log4cplus::SharedAppenderPtr& appender) override { m_logger.addAppender(appender); }
    void detach(const log4cplus::SharedAppenderPtr& appender) override { m_logger.removeAppender(appender); }

    bool holdsAppenderNamed(const std::string& name) override { return bool(m_logger.getAppender(name)); }

    void closeAndDetachAll(NamedLogger& sharer) override
    {
        // Closing comes first, while the logger still lists its appenders. The loop then runs over
        // a copy of that list, which keeps each appender alive while `sharer` lets go of it, and
        // closes those not yet marked closed.
        m_logger.closeNestedAppenders();
        for (const log4cplus::SharedAppenderPtr& appender : m_logger.getAllAppenders()) {
            if (!appender->isClosed())
                appender->close();
            sharer.detach(appender);
        }
        m_logger.removeAllAppenders();
    }

    void closeAppenders() override { m_logger.closeNestedAppenders(); }
    void detachAll() override { m_logger.removeAllAppenders(); }

    void writeOnlyToFile(const std::string& file) override
    {
        m_logger.removeAllAppenders();
        // Lines at 20000 and above pass; a debug line, at 10000, is dropped.
        m_logger.setLogLevel(log4cplus::INFO_LOG_LEVEL);

        log4cplus::helpers::Properties properties;
        // `EmptyLayout` already flushes after each line, so the appender need not do it again.
        properties.setProperty("ImmediateFlush", "false");
        properties.setProperty("Append", "true");
        properties.setProperty("BufferSize", "65536");
        properties.setProperty("File", file);
        const log4cplus::SharedAppenderPtr appender(new PerformanceLoggingAppender(properties));
        // Set before the appender is attached, so that a line logged by another thread meanwhile
        // cannot go out in the default layout.
        appender->setLayout(std::make_unique<EmptyLayout>());
        m_logger.addAppender(appender);
    }

private:
    log4cplus::Logger m_logger;
    log4cplus::Logger m_root = log4cplus::Logger::getRoot();
};

class Log4cplusOperations final : public Operations {
public:
    NamedLogger& logger(const std::string& name) const override
    {
        // Covers the search and the insertion, so that two threads asking for the same new name
        // get the same logger. The reference stays valid after the lock is released, as entries
        // are not removed.
        const std::lock_guard lock(m_mutex);
        auto found = m_loggers.find(name);
        if (found == m_loggers.end())
            found = m_loggers.emplace(name, new Named(name)).first;
        return *found->second;
    }

    std::unique_ptr<EventCache> eventCache(const std::string& name) const override
    {
        return std::make_unique<Cache>(name);
    }

    std::unique_ptr<Appender> nullAppender() const override
    {
        return std::make_unique<KeptAppender>(new log4cplus::NullAppender);
    }

private:
    // Kept until the process ends, as a host may log while it exits.
    std::mutex& m_mutex = *new std::mutex;
    std::map<std::string, Named*>& m_loggers = *new std::map<std::string, Named*>;
};

} // namespace
} // namespace LogModule

// `extern "C"` keeps the plain name and gives the constant external linkage. The name must match
// the text of `operationsVersionName`, as that of the function below must match
// `openOperationsName`.
extern "C" __attribute__((visibility("default"))) const char vantrelLogModuleVersion[] = VANTREL_MODULE_VERSION;

extern "C" __attribute__((visibility("default"))) const LogModule::Operations* vantrelLogOperations() noexcept
{
    // Built on the first call, even if several threads make it at once. It has nothing to destroy,
    // so the pointer stays usable while the process exits.
    static const LogModule::Log4cplusOperations operations;
    return &operations;
}
