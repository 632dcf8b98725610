/*
 * Opens both libraries and looks up each listed function by name on the first call of `libav`,
 * which hands out the same table from then on.
 */
#include "platform/Codecs/Engine/LibavLibrary.h"

#include "platform/Codecs/Engine/SharedLibrary.h"

namespace codecs {
namespace {

LibavFunctions load()
{
    struct {
        void* handle;
        const char* soname;
    } const avutil{openLibrary(VANTREL_AVUTIL_SONAME), VANTREL_AVUTIL_SONAME},
        avcodec{openLibrary(VANTREL_AVCODEC_SONAME), VANTREL_AVCODEC_SONAME};

    LibavFunctions functions;
// The `library` of a row, `avutil` or `avcodec`, picks the local of that name above.
#define VANTREL_LIBAV_RESOLVE(library, name) resolveFunction(library.handle, library.soname, #name, functions.name);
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
