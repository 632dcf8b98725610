#include "platform/Components/JovixHost.h"

#include "platform/Components/ComponentFactory.h"

#include <mutex>
#include <string_view>

namespace {

constexpr std::string_view supportedMajorVersion = "2.";

struct Session {
    UzoPtr<IVoskLogging> logging;
    UzoPtr<IUzoComponentFactory> factory;
};

std::mutex g_sessionMutex;

/// Never destroyed: at process exit the host's objects, to which it may refer, can already be gone.
Session& session()
{
    static Session& instance = *new Session;
    return instance;
}

bool start(UzoPtr<IUzoComponentFactory> hostFactory, const UzoPtr<IVoskLogging>& logging, bool verbose,
           const char* version)
{
    if (!version || !std::string_view(version).starts_with(supportedMajorVersion))
        return false;
    {
        const std::lock_guard lock(g_sessionMutex);
        if (!session().factory)
            session().factory = Jovix::Uzo::createComponentFactory(std::move(hostFactory));
        session().logging = logging;
    }
    if (verbose && logging)
        logging->logWrite(UzoDebugLevel_Info, L"JovixHost", __FILE__, __LINE__, L"Session started.");
    return true;
}

} // namespace

UzoResult Jovix::Uzo::CPIUzoUnknown::Factory::Acquire(IUzoComponentFactory** factory)
{
    if (!factory)
        return UzoResult_InvalidArgument;
    const std::lock_guard lock(g_sessionMutex);
    *factory = UzoPtr<IUzoComponentFactory>(session().factory).detach();
    return *factory ? UzoResult_OK : UzoResult_NotFound;
}

bool CJovixHost::StartSession(const Jovix::Uzo::CPIUzoUnknown& hostObject, bool verbose, const char* version)
{
    const auto hostFactory = uzoQuery<IUzoComponentFactory>(hostObject.inArg());
    return hostFactory && start(hostFactory, uzoQuery<IVoskLogging>(hostObject.inArg()), verbose, version);
}

bool CJovixHost::StartSession(const UzoHostConfig& config, bool verbose, const char* version)
{
    if (!start(nullptr, config.logging, verbose, version))
        return false;
    if (config.afterInit)
        config.afterInit();
    return true;
}

void CJovixHost::EndSession()
{
    // Released after the mutex: a singleton may ask for the factory while it is destroyed.
    Session ended;
    const std::lock_guard lock(g_sessionMutex);
    std::swap(ended, session());
}

UzoPtr<IVoskLogging> CJovixHost::Logging()
{
    const std::lock_guard lock(g_sessionMutex);
    return session().logging;
}
