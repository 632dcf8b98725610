#include "Utilities/PerformanceLoggerImpl.h"

#include "Kiv/DataIO/FileIO.h"
#include "Kiv/Utilities/StringHelper.h"
#include "platform/MXF/Types/Platform.h"

#include <Vantrel/PerformanceLogger.h>

#include <log4cplus/fileappender.h>
#include <log4cplus/helpers/property.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/spi/loggingevent.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>

namespace Vantrel::Utilities {
namespace {

using Kiv::Utilities::StringHelper;

struct Log {
    PerformanceLoggerImpl::OperationName bit;
    const char* name;
};

constexpr Log logs[] = {
    {PerformanceLoggerImpl::Read, "Read"},
    {PerformanceLoggerImpl::Write, "Write"},
    {PerformanceLoggerImpl::PPALevel, "PPALevel"},
    {PerformanceLoggerImpl::KXLevel, "KXLevel"},
    {PerformanceLoggerImpl::TargetSampleLevel, "TargetSampleLevel"},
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
    void formatAndAppend(log4cplus::tostream& output, const log4cplus::spi::InternalLoggingEvent& event) override
    {
        output << event.getMessage() << std::endl;
    }
};

/// Ends with a separator, or is empty for the working directory.
std::wstring getLoggingPath()
{
    for (const char* variable : {"ProgramData", "AppData", "Temp"}) {
        std::wstring folder;
        if (MXF::SDK::Platform::getenv(variable, folder) && !folder.empty()) {
            folder += L"/Zuvo/Kiv";
            Kiv::DataIO::FileIO::create_directories(folder);
            return folder + L"/";
        }
    }
    return {};
}

log4cplus::Logger openLog(const std::string& name, const std::string& filePrefix)
{
    log4cplus::Logger logger = log4cplus::Logger::getInstance("QuelmarPerformanceLogger" + name);
    logger.removeAllAppenders();
    logger.setLogLevel(log4cplus::INFO_LOG_LEVEL);

    log4cplus::helpers::Properties properties;
    properties.setProperty("ImmediateFlush", "false");
    properties.setProperty("Append", "true");
    properties.setProperty("BufferSize", "65536");
    properties.setProperty("File", filePrefix + name + ".log");

    const log4cplus::SharedAppenderPtr appender(new PerformanceLoggingAppender(properties));
    appender->setLayout(std::make_unique<EmptyLayout>());
    logger.addAppender(appender);
    return logger;
}

} // namespace

class PerformanceLoggerImpl::Impl {
public:
    std::atomic<bool> active{false};

    void setOwnerName(const std::wstring& ownerName)
    {
        const std::lock_guard lock(m_mutex);
        if (ownerName == m_ownerName)
            return;
        m_ownerName = ownerName;
        setup();
    }

    std::optional<log4cplus::Logger> loggerOf(OperationName bit)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_loggers.find(bit);
        return found == m_loggers.end() ? std::nullopt : std::optional(found->second);
    }

private:
    void setup()
    {
        if (m_ownerName.empty())
            return;
        // The name is part of a file name, and must not lead out of the log folder.
        std::wstring owner = m_ownerName;
        std::replace(owner.begin(), owner.end(), L'/', L'_');

        const std::string filePrefix = StringHelper::toUTF8Lossy(getLoggingPath() + L"Perf_" + owner + L"_");
        for (const Log& log : logs)
            m_loggers.emplace(log.bit, openLog(log.name, filePrefix));
    }

    std::mutex m_mutex;
    std::wstring m_ownerName;
    std::map<OperationName, log4cplus::Logger> m_loggers;
};

PerformanceLoggerImpl::PerformanceLoggerImpl() : m_impl(std::make_unique<Impl>()) {}

PerformanceLoggerImpl::~PerformanceLoggerImpl() = default;

PerformanceLoggerImpl& PerformanceLoggerImpl::getInstance()
{
    static PerformanceLoggerImpl instance;
    return instance;
}

bool PerformanceLoggerImpl::isActive() const
{
    return m_impl->active;
}

void PerformanceLoggerImpl::setActive(bool active)
{
    m_impl->active = active;
}

void PerformanceLoggerImpl::setOwnerName(const std::wstring& ownerName)
{
    m_impl->setOwnerName(ownerName);
}

void PerformanceLoggerImpl::writeMsg(const std::wstring& message, unsigned operations)
{
    if (!isActive())
        return;
    const std::string line = StringHelper::toUTF8Lossy(message);
    for (const Log& log : logs) {
        if (!(operations & log.bit))
            continue;
        if (const auto logger = m_impl->loggerOf(log.bit))
            logger->log(log4cplus::INFO_LOG_LEVEL, line);
    }
}

PerformanceLogger& PerformanceLogger::getInstance()
{
    static PerformanceLogger instance;
    return instance;
}

bool PerformanceLogger::isActive() const
{
    return PerformanceLoggerImpl::getInstance().isActive();
}

void PerformanceLogger::setActive(bool active)
{
    PerformanceLoggerImpl::getInstance().setActive(active);
}

void PerformanceLogger::setOwnerName(const wchar_t* ownerName)
{
    PerformanceLoggerImpl::getInstance().setOwnerName(ownerName ? ownerName : L"");
}

} // namespace Vantrel::Utilities
