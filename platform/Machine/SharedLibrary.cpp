#include "platform/Machine/SharedLibrary.h"

#include <dlfcn.h>

namespace Machine {

void* openForGood(const char* file) noexcept
{
    return dlopen(file, RTLD_LAZY | RTLD_LOCAL);
}

void* findSymbol(void* handle, const char* name) noexcept
{
    return dlsym(handle, name);
}

std::string loaderFailure()
{
    const char* reason = dlerror();
    return reason ? reason : "no reason given";
}

} // namespace Machine
