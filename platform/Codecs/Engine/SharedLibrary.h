#pragma once

#include "platform/Codecs/Engine/Transform.h"

#include <dlfcn.h>

#include <string>

namespace codecs {

/// Opens a library that the codecs need, for good: it may still log, and its threads run, while the process ends.
inline void* openLibrary(const char* soname)
{
    if (void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL))
        return handle;
    const char* reason = dlerror();
    throw CodecError(std::string("The codecs need ") + soname +
                     ", which cannot be opened: " + (reason ? reason : "no reason given") + '.');
}

/// Sets `function` to the library's function `name`.
template <class Function>
void resolveFunction(void* handle, const char* soname, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function)
        throw CodecError(std::string(soname) + " lacks " + name + '.');
}

} // namespace codecs
