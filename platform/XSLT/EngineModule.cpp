#include "platform/XSLT/Engine.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace XSLT {
namespace {

std::string besideThisCode(const char* name)
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&startEngine), &info) || !info.dli_fname)
        return {};
    const std::string object = info.dli_fname;
    const std::string::size_type slash = object.rfind('/');
    return slash == std::string::npos ? std::string() : object.substr(0, slash + 1) + name;
}

std::string reason()
{
    const char* text = dlerror();
    return text ? text : "no reason given";
}

/// Where the library is installed, the module lies beside it. Programs that link the library's code themselves,
/// as the tests do, find the module along their search path.
StartEngine openModule()
{
    static std::mutex mutex;
    static StartEngine start = nullptr;
    const std::lock_guard lock(mutex);
    if (start)
        return start;

    void* handle = nullptr;
    if (const std::string beside = besideThisCode(VANTREL_XSLT_MODULE); !beside.empty())
        handle = dlopen(beside.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        handle = dlopen(VANTREL_XSLT_MODULE, RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error("The stylesheet engine " VANTREL_XSLT_MODULE " cannot be opened: " + reason() + '.');
    start = reinterpret_cast<StartEngine>(dlsym(handle, startEngineName));
    if (!start)
        throw std::runtime_error(VANTREL_XSLT_MODULE " lacks " + std::string(startEngineName) + '.');
    return start;
}

} // namespace

std::unique_ptr<Engine> startEngine()
{
    std::unique_ptr<Engine> engine(openModule()());
    if (!engine)
        throw std::runtime_error("The stylesheet engine cannot start.");
    return engine;
}

} // namespace XSLT
