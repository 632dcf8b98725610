#include "platform/Machine/SharedLibrary.h"

#include "platform/Machine/SystemError.h"

#include <cerrno>
#include <system_error>

#include <dlfcn.h>

namespace Machine {

void* openForGood(const char* file) noexcept
{
    return dlopen(file, RTLD_LAZY | RTLD_LOCAL);
}

bool isLoaded(const char* file) noexcept
{
    void* const handle = dlopen(file, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

void* findSymbol(void* handle, const char* name) noexcept
{
    return dlsym(handle, name);
}

std::string loaderFailure()
{
    const char* reason = dlerror();
    std::string text = reason ? reason : "no reason given";
    // The loader ends its reason with the system's text, and leaves errno as its own clean-up left it.
    for (const int error : {EMFILE, ENFILE}) {
        if (text.ends_with(": " + std::generic_category().message(error)))
            return text + ' ' + limitMet(error);
    }
    return text;
}

} // namespace Machine
