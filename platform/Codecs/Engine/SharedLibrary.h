#pragma once

#include "platform/Codecs/Engine/Transform.h"
#include "platform/Machine/SharedLibrary.h"

#include <string>

namespace codecs {

/// Opens a library that the codecs need, for good: it may still log, and its threads run, while the process ends.
inline void* openLibrary(const char* soname)
{
    return Machine::openLibrary(soname, [soname](const std::string& reason) {
        return CodecError(std::string("The codecs need ") + soname + ", which cannot be opened: " + reason + '.');
    });
}

/// Sets `function` to the library's function `name`.
template <class Function>
void resolveFunction(void* handle, const char* soname, const char* name, Function& function)
{
    Machine::resolveFunction(handle, name, function, [soname](const char* lacking) {
        return CodecError(std::string(soname) + " lacks " + lacking + '.');
    });
}

} // namespace codecs
