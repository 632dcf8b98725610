#include "platform/Codecs/Engine/LibavLibrary.h"

#include "platform/Codecs/Engine/Transform.h"

#include <dlfcn.h>

#include <string>

namespace codecs {
namespace {

/// A library opened for good: libav may still log, and its threads run, while the process ends.
void* open(const char* soname)
{
    if (void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL))
        return handle;
    const char* reason = dlerror();
    throw CodecError(std::string("The codecs need ") + soname +
                     ", which cannot be opened: " + (reason ? reason : "no reason given") + '.');
}

template <class Function>
void resolve(void* handle, const char* soname, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function)
        throw CodecError(std::string(soname) + " lacks " + name + '.');
}

LibavFunctions load()
{
    struct {
        void* handle;
        const char* soname;
    } const avutil{open(VANTREL_AVUTIL_SONAME), VANTREL_AVUTIL_SONAME},
        avcodec{open(VANTREL_AVCODEC_SONAME), VANTREL_AVCODEC_SONAME};

    LibavFunctions functions;
#define VANTREL_LIBAV_RESOLVE(library, name) resolve(library.handle, library.soname, #name, functions.name);
    VANTREL_LIBAV_FUNCTIONS(VANTREL_LIBAV_RESOLVE)
#undef VANTREL_LIBAV_RESOLVE
    return functions;
}

} // namespace

const LibavFunctions& libav()
{
    static const LibavFunctions functions = load();
    return functions;
}

} // namespace codecs
