/*
 * Writes performance messages to one log file for each kind of operation. The public
 * `PerformanceLogger` forwards to the single `PerformanceLoggerImpl`, whose `Impl` holds the
 * switch, the owner's name and the loggers. A message reaches a file only when logging is active
 * and a non-empty owner name has been set, for that is what opens the files. The bits passed to
 * `writeMsg` select the logs.
 */
#include "Utilities/PerformanceLoggerImpl.h"

#include "Kiv/DataIO/FileIO.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Utilities/OpenLog4cplus.h"
#include "platform/MXF/Types/Platform.h"

#include <Vantrel/PerformanceLogger.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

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

/// Ends with a separator, or is empty for the working directory.
std::wstring getLoggingPath()
{
    // The first variable that is set and not empty wins; the later ones are then not tried, even
    // if creating the folder fails.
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

LogModule::NamedLogger* openLog(const LogModule::Operations& module, const std::string& name,
                                const std::string& filePrefix)
{
    LogModule::NamedLogger& logger = module.logger("QuelmarPerformanceLogger" + name);
    logger.writeOnlyToFile(filePrefix + name + ".log");
    return &logger;
}

} // namespace

class PerformanceLoggerImpl::Impl {
public:
    // Atomic because it is read and set without `m_mutex`, which guards only the name and the
    // loggers.
    std::atomic<bool> active{false};

    /// The name is taken only once its files are open, so that a host told of a failure may try it again.
    void setOwnerName(const std::wstring& ownerName)
    {
        // Held while the files are opened, so that `loggerOf` in another thread waits and does not
        // see a half-filled map.
        const std::lock_guard lock(m_mutex);
        if (ownerName == m_ownerName)
            return;
        // An empty name opens nothing and leaves loggers already opened in place.
        if (!ownerName.empty())
            openFiles(ownerName);
        m_ownerName = ownerName;
    }

    // Null until a name has opened the logs. The caller uses the pointer after the lock is
    // released, which works because the loggers are not destroyed before the process ends.
    LogModule::NamedLogger* loggerOf(OperationName bit)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_loggers.find(bit);
        return found == m_loggers.end() ? nullptr : found->second;
    }

private:
    void openFiles(const std::wstring& ownerName)
    {
        // The name is part of a file name, and must not lead out of the log folder.
        std::wstring owner = ownerName;
        std::replace(owner.begin(), owner.end(), L'/', L'_');

        const std::string filePrefix = StringHelper::toUTF8Lossy(getLoggingPath() + L"Perf_" + owner + L"_");
        // The logs write through log4cplus's file appenders, so a host that has not loaded log4cplus has it loaded
        // here.
        const LogModule::Operations& module = openLog4cplus(L"the performance logs");
        for (const Log& log : logs)
            m_loggers.emplace(log.bit, openLog(module, log.name, filePrefix));
    }

    std::mutex m_mutex;
    std::wstring m_ownerName;
    /// The module keeps the loggers until the process ends.
    std::map<OperationName, LogModule::NamedLogger*> m_loggers;
};

PerformanceLoggerImpl::PerformanceLoggerImpl() : m_impl(std::make_unique<Impl>()) {}

// Defined here, where `Impl` is complete, as destroying the owned `Impl` needs its full type.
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
    // Leaves before the text is converted, so a call while logging is off costs little more than
    // one atomic read.
    if (!isActive())
        return;
    const std::string line = StringHelper::toUTF8Lossy(message);
    for (const Log& log : logs) {
        // One message can go to several logs: `Read | Write` writes the same line to both.
        if (!(operations & log.bit))
            continue;
        if (LogModule::NamedLogger* const logger = m_impl->loggerOf(log.bit))
            logger->write(LogModule::infoLevel, line, __FILE__, __LINE__, __func__);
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
    // A `std::wstring` cannot be built from a null pointer, so null counts as the empty name.
    PerformanceLoggerImpl::getInstance().setOwnerName(ownerName ? ownerName : L"");
}

} // namespace Vantrel::Utilities
