#include <Vantrel/Logger.h>

#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Library/LibraryLog.h"
#include "Utilities/OpenLog4cplus.h"
#include "platform/AAF/Runtime.h"
#include "platform/IMF/Runtime.h"

#include <log4cplus/helpers/pointer.h>

#include <atomic>
#include <mutex>
#include <utility>

namespace Vantrel::Utilities {
namespace {

namespace Moravel = Moravel14::Zuvo::Generic;
using Kiv::Utilities::StringHelper;

constexpr char g_loggerName[] = "Vantrel";
constexpr char g_cacheLogAppenderName[] = "VANTREL_INIT_LOG_CACHE_APPENDER";

Logger* g_instance = nullptr;

/// The library's logger once log4cplus is there. The sink writes through it rather than through the singleton, so
/// that a line that is logged during shut-down finds a logger.
std::atomic<LogModule::NamedLogger*> g_library{nullptr};

/// log4cplus enables DEBUG by default, so a host that takes no log would otherwise pay for composing every line.
bool sinkAccepts(Kiv::Log::Level level)
{
    LogModule::NamedLogger* const library = g_library.load(std::memory_order_acquire);
    return library && library->reaches(static_cast<int>(level));
}

void sinkWrite(const Kiv::Log::Record& record)
{
    if (LogModule::NamedLogger* const library = g_library.load(std::memory_order_acquire))
        library->write(static_cast<int>(record.level), StringHelper::toUTF8Lossy(record.message), record.file,
                       record.line, record.function);
}

constexpr wchar_t g_purpose[] = L"the library's log";

} // namespace

struct Logger::Impl {
    /// Hosts may plug appenders and ask for the logger on several threads at once, and the first of these calls may
    /// be the one that ties the log to log4cplus; this guards what follows.
    std::mutex mutex;
    LogModule::NamedLogger* library = nullptr;
    LogModule::NamedLogger* imf = nullptr;
    std::unique_ptr<LogModule::EventCache> cache;
    Kiv::Log::Sink previousSink;

    /// Ties the log to log4cplus. Where that happens as the logger is created, the start-up to come is kept until
    /// the first appender is plugged, which start-up itself does at its end where the host gave none. Where
    /// log4cplus arrived later, start-up has passed and its lines are gone: a cache then would keep every line for
    /// as long as the host reads the log through log4cplus alone and plugs nothing.
    void open(const LogModule::Operations& log, bool keepStartUp)
    {
        if (library)
            return;
        library = &log.logger(g_loggerName);
        imf = &log.logger(StringHelper::toUTF8Lossy(::IMF::SDK::loggerName()));
        g_library.store(library, std::memory_order_release);
        if (keepStartUp) {
            cache = log.eventCache(g_cacheLogAppenderName);
            attach(cache->shared());
        }
        previousSink = Kiv::Log::setSink({sinkWrite, Kiv::Log::Level::Trace, sinkAccepts});
    }

    void attach(const log4cplus::SharedAppenderPtr& appender)
    {
        library->attach(appender);
        Moravel::addLogAppender(appender);
        imf->attach(appender);
    }

    void detach(const log4cplus::SharedAppenderPtr& appender)
    {
        library->detach(appender);
        Moravel::removeLogAppender(appender);
        imf->detach(appender);
    }

    /// Attaches the appender and gives the cache where it was still attached, for its events to be replayed into the
    /// appender outside the lock: the host's appender runs code of the host's.
    std::unique_ptr<LogModule::EventCache> plug(const log4cplus::SharedAppenderPtr& appender)
    {
        attach(appender);
        std::unique_ptr<LogModule::EventCache> earlier = std::move(cache);
        if (!earlier || !library->holdsAppenderNamed(earlier->name()))
            return nullptr;
        detach(earlier->shared());
        return earlier;
    }
};

Logger::Logger() : m_impl(std::make_unique<Impl>())
{
    // Without log4cplus in the process no host has an appender for the library yet; one that loads log4cplus later
    // ties the library's log to it by plugging an appender or asking for the logger.
    if (const LogModule::Operations* log = openLog4cplusWhereLoaded(g_purpose))
        m_impl->open(*log, true);
}

Logger::~Logger()
{
    if (!m_impl->library)
        return;
    Kiv::Log::setSink(std::exchange(m_impl->previousSink, {}));
    m_impl->library->closeAndDetachAll(*m_impl->imf);
    m_impl->cache.reset();
    m_impl->library = nullptr;

    if (const LogModule::Operations* log = LogModule::opened())
        log->logger(Moravel::loggerName).closeAppenders();
    Moravel::clearLogAppenders();
}

Logger& Logger::getInstance()
{
    if (!g_instance)
        g_instance = new Logger;
    return *g_instance;
}

void Logger::destroyInstance()
{
    delete std::exchange(g_instance, nullptr);
}

// A caller that has an appender has loaded log4cplus, so the module starts nothing; one that asks for the logger may
// not have, as a host that loads log4cplus only for a log, and the module then loads it once its pool has room.
log4cplus::Logger& Logger::getLogger()
{
    const LogModule::Operations& log = openLog4cplus(g_purpose);
    const std::lock_guard lock(m_impl->mutex);
    m_impl->open(log, false);
    return m_impl->library->logger();
}

void Logger::plugAppender(const log4cplus::SharedAppenderPtr& appender)
{
    if (!appender)
        return;
    const LogModule::Operations& log = openLog4cplus(g_purpose);
    std::unique_lock lock(m_impl->mutex);
    m_impl->open(log, false);
    const std::unique_ptr<LogModule::EventCache> earlier = m_impl->plug(appender);
    lock.unlock();
    if (earlier)
        earlier->replayInto(appender);
}

void Logger::removeAppender(const log4cplus::SharedAppenderPtr& appender)
{
    const std::lock_guard lock(m_impl->mutex);
    if (m_impl->library)
        m_impl->detach(appender);
}

LogModule::NamedLogger* libraryLog() noexcept
{
    return g_library.load(std::memory_order_acquire);
}

void discardStartUpLog()
{
    const LogModule::Operations* log = LogModule::opened();
    Logger& logger = Logger::getInstance();
    if (!log)
        return;
    const std::unique_ptr<LogModule::Appender> dropping = log->nullAppender();
    logger.plugAppender(dropping->shared());
}

} // namespace Vantrel::Utilities
