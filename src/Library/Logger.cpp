#include <Vantrel/Logger.h>

#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "platform/AAF/Runtime.h"
#include "platform/IMF/Runtime.h"

#include <log4cplus/initializer.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>
#include <log4cplus/spi/loggingevent.h>
#include <log4cplus/thread/syncprims-pub-impl.h>

#include <algorithm>
#include <deque>
#include <utility>

namespace Vantrel::Utilities {
namespace {

namespace Moravel = Moravel14::Zuvo::Generic;
using Kiv::Utilities::StringHelper;
using log4cplus::spi::InternalLoggingEvent;

constexpr char g_loggerName[] = "Vantrel";
constexpr char g_cacheLogAppenderName[] = "VANTREL_INIT_LOG_CACHE_APPENDER";

/// Keeps log4cplus running for as long as the library is loaded. The sink writes through it rather than through the
/// singleton, so that a line that is logged during shut-down finds a logger.
struct Log4cplusRuntime {
    log4cplus::Initializer initializer;
    log4cplus::Logger root = log4cplus::Logger::getRoot();
    log4cplus::Logger library = log4cplus::Logger::getInstance(g_loggerName);

    ~Log4cplusRuntime() { Kiv::Log::setSink({}); }
} g_log4cplus;

Logger* g_instance = nullptr;

/// Keeps a copy of every event. Start-up logs a hundred or so, which a deque keeps without copying them again as it
/// grows.
class LogCacheAppender final : public log4cplus::Appender {
public:
    LogCacheAppender() { setName(g_cacheLogAppenderName); }
    ~LogCacheAppender() override { destructorImpl(); }

    void close() override {}

    std::deque<InternalLoggingEvent> takeEvents()
    {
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

bool hasReader(log4cplus::Logger& logger)
{
    const log4cplus::SharedAppenderPtrList appenders = logger.getAllAppenders();
    return std::any_of(appenders.begin(), appenders.end(),
                       [](const auto& appender) { return typeid(*appender) != typeid(log4cplus::NullAppender); });
}

/// log4cplus enables DEBUG by default, so a host that takes no log would otherwise pay for composing every line.
bool sinkAccepts(Kiv::Log::Level level)
{
    log4cplus::Logger& logger = g_log4cplus.library;
    return logger.isEnabledFor(static_cast<log4cplus::LogLevel>(level)) &&
           (hasReader(logger) || (logger.getAdditivity() && hasReader(g_log4cplus.root)));
}

void sinkWrite(const Kiv::Log::Record& record)
{
    g_log4cplus.library.forcedLog(static_cast<log4cplus::LogLevel>(record.level),
                                  StringHelper::toUTF8Lossy(record.message), record.file, record.line, record.function);
}

} // namespace

struct Logger::Impl {
    log4cplus::Logger library = g_log4cplus.library;
    log4cplus::Logger imf = log4cplus::Logger::getInstance(StringHelper::toUTF8Lossy(::IMF::SDK::loggerName()));
    Kiv::Log::Sink previousSink;

    void attach(const log4cplus::SharedAppenderPtr& appender)
    {
        library.addAppender(appender);
        Moravel::addLogAppender(appender);
        imf.addAppender(appender);
    }
};

Logger::Logger() : m_impl(std::make_unique<Impl>())
{
    m_impl->attach(log4cplus::SharedAppenderPtr(new LogCacheAppender));
    m_impl->previousSink = Kiv::Log::setSink({sinkWrite, Kiv::Log::Level::Trace, sinkAccepts});
}

Logger::~Logger()
{
    Kiv::Log::setSink(m_impl->previousSink);

    m_impl->library.closeNestedAppenders();
    for (const log4cplus::SharedAppenderPtr& appender : m_impl->library.getAllAppenders()) {
        if (!appender->isClosed())
            appender->close();
        m_impl->imf.removeAppender(appender);
    }
    m_impl->library.removeAllAppenders();

    log4cplus::Logger::getInstance(Moravel::loggerName).closeNestedAppenders();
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

log4cplus::Logger& Logger::getLogger()
{
    return m_impl->library;
}

void Logger::plugAppender(const log4cplus::SharedAppenderPtr& appender)
{
    if (!appender)
        return;
    m_impl->attach(appender);

    const log4cplus::SharedAppenderPtr named = m_impl->library.getAppender(g_cacheLogAppenderName);
    auto* cache = dynamic_cast<LogCacheAppender*>(named.get());
    if (!cache)
        return;
    removeAppender(named);
    for (const InternalLoggingEvent& event : cache->takeEvents())
        appender->doAppend(event);
}

void Logger::removeAppender(const log4cplus::SharedAppenderPtr& appender)
{
    m_impl->library.removeAppender(appender);
    Moravel::removeLogAppender(appender);
    m_impl->imf.removeAppender(appender);
}

} // namespace Vantrel::Utilities
