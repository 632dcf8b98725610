/*
 * Loads the OpenJPEG and TurboJPEG libraries at run time and hands out their functions as tables,
 * each filled on first use.
 */
#include "platform/Codecs/Picture/ImageLibraries.h"

#include "platform/Codecs/Engine/SharedLibrary.h"

namespace codecs {
namespace {

// Expects locals named handle, soname and functions where it is expanded.
#define VANTREL_IMAGE_LIBRARY_RESOLVE(name) resolveFunction(handle, soname, #name, functions.name);

OpenJpegFunctions loadOpenJpeg()
{
    constexpr const char* soname = VANTREL_OPENJPEG_SONAME;
    void* handle = openLibrary(soname);
    OpenJpegFunctions functions;
    VANTREL_OPENJPEG_FUNCTIONS(VANTREL_IMAGE_LIBRARY_RESOLVE)
    return functions;
}

TurboJpegFunctions loadTurboJpeg()
{
    constexpr const char* soname = VANTREL_TURBOJPEG_SONAME;
    void* handle = openLibrary(soname);
    TurboJpegFunctions functions;
    VANTREL_TURBOJPEG_FUNCTIONS(VANTREL_IMAGE_LIBRARY_RESOLVE)
    return functions;
}

#undef VANTREL_IMAGE_LIBRARY_RESOLVE

} // namespace

const OpenJpegFunctions& openJpeg()
{
    // Initialised once, even with several threads calling; if loading throws, the next call tries
    // again.
    static const OpenJpegFunctions functions = loadOpenJpeg();
    return functions;
}

const TurboJpegFunctions& turboJpeg()
{
    static const TurboJpegFunctions functions = loadTurboJpeg();
    return functions;
}

} // namespace codecs
