#include "platform/Codecs/Picture/ImageLibraries.h"

#include "platform/Codecs/Engine/Transform.h"

#include <dlfcn.h>

#include <string>

namespace codecs {
namespace {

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

#define VANTREL_IMAGE_LIBRARY_RESOLVE(name) resolve(handle, soname, #name, functions.name);

OpenJpegFunctions loadOpenJpeg()
{
    constexpr const char* soname = VANTREL_OPENJPEG_SONAME;
    void* handle = open(soname);
    OpenJpegFunctions functions;
    VANTREL_OPENJPEG_FUNCTIONS(VANTREL_IMAGE_LIBRARY_RESOLVE)
    return functions;
}

TurboJpegFunctions loadTurboJpeg()
{
    constexpr const char* soname = VANTREL_TURBOJPEG_SONAME;
    void* handle = open(soname);
    TurboJpegFunctions functions;
    VANTREL_TURBOJPEG_FUNCTIONS(VANTREL_IMAGE_LIBRARY_RESOLVE)
    return functions;
}

#undef VANTREL_IMAGE_LIBRARY_RESOLVE

} // namespace

const OpenJpegFunctions& openJpeg()
{
    static const OpenJpegFunctions functions = loadOpenJpeg();
    return functions;
}

const TurboJpegFunctions& turboJpeg()
{
    static const TurboJpegFunctions functions = loadTurboJpeg();
    return functions;
}

} // namespace codecs
