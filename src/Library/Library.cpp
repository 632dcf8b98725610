#include <Vantrel/Library.h>

#include "Kiv/Assert.h"
#include "Library/LibraryInstance.h"
#include "Library/LibraryLog.h"
#include "platform/MXF/DataIO/MemoryBlockFactory.h"

#include <Vantrel/KivInitializer.h>

#include <log4cplus/helpers/pointer.h>

#include <atomic>

namespace Vantrel {
namespace {

using Utilities::KivInitializer;
using Utilities::Logger;

/// Whether the host is between `initialize` and `uninitialize`, even if the start-up failed.
class VantrelInstance {
public:
    bool isInitialized() const { return m_initialized; }
    void setInitialized(bool initialized) { m_initialized = initialized; }

private:
    std::atomic<bool> m_initialized{false};
} g_vantrelInstance;

} // namespace

bool libraryIsInitialized()
{
    return g_vantrelInstance.isInitialized();
}

void initialize(IUzoUnknown* hostObject)
{
    g_vantrelInstance.setInitialized(true);
    Logger::getInstance();
    KivInitializer::getInstance().initialize(hostObject);
    Utilities::discardStartUpLog();
}

void initializeWithLogger(const log4cplus::SharedAppenderPtr& appender, IUzoUnknown* hostObject)
{
    // Without an appender, the start-up cache would grow for as long as the library runs.
    if (!appender)
        return initialize(hostObject);

    g_vantrelInstance.setInitialized(true);
    Logger::getInstance().plugAppender(appender);
    KivInitializer::getInstance().initialize(hostObject);
}

void setInstanceName(const wchar_t* instanceName)
{
    if (!g_vantrelInstance.isInitialized())
        KIV_THROW(OperationNotAllowed, L"Vantrel instance has to be initialized before setting InstanceName. Call "
                                       L"Vantrel::initialize first.");
    if (instanceName == nullptr)
        KIV_THROW(OperationNotAllowed, L"Correct instance name should be provided. Give setInstanceName a text, not a "
                                       L"null pointer.");
    KivInitializer::getInstance().setInstanceName(instanceName);
}

void uninitialize()
{
    g_vantrelInstance.setInitialized(false);
    KivInitializer::destroyInstance();
    Logger::destroyInstance();
    // The blocks that jobs have given back are kept for the next job, up to some hundreds of megabytes; a host that
    // shuts the library down wants them back.
    MXF::SDK::DataIO::Memory::MemoryBlockFactory::destroy();
}

} // namespace Vantrel
