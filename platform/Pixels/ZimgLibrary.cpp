#include "platform/Pixels/ZimgLibrary.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace Pixels {
namespace {

constexpr const char* soname = VANTREL_ZIMG_SONAME;

ZimgFunctions load()
{
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        throw std::runtime_error(std::string("Picture conversion needs ") + soname +
                                 ", which cannot be opened: " + (reason ? reason : "no reason given") + '.');
    }
    ZimgFunctions functions;
#define VANTREL_ZIMG_RESOLVE(name)                                                                                     \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(handle, #name));                                 \
    if (!functions.name)                                                                                               \
        throw std::runtime_error(std::string(soname) + " lacks " #name ".");
    VANTREL_ZIMG_FUNCTIONS(VANTREL_ZIMG_RESOLVE)
#undef VANTREL_ZIMG_RESOLVE
    return functions;
}

} // namespace

const ZimgFunctions& zimg()
{
    static const ZimgFunctions functions = load();
    return functions;
}

} // namespace Pixels
