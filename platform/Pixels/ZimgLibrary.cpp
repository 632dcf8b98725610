/*
 * Loads the zimg shared library at run time and fills a table of function pointers that callers
 * share.
 */
#include "platform/Pixels/ZimgLibrary.h"

#include "platform/Machine/SharedLibrary.h"

#include <stdexcept>
#include <string>

namespace Pixels {
namespace {

constexpr const char* soname = VANTREL_ZIMG_SONAME;

ZimgFunctions load()
{
    void* handle = Machine::openLibrary(soname, [](const std::string& reason) {
        return std::runtime_error(std::string("Picture conversion needs ") + soname +
                                  ", which cannot be opened: " + reason + '.');
    });
    const auto lacking = [](const char* name) {
        return std::runtime_error(std::string(soname) + " lacks " + name + '.');
    };
    ZimgFunctions functions;
// The one name serves as the symbol to look up and as the member to fill, so the two cannot drift
// apart.
#define VANTREL_ZIMG_RESOLVE(name) Machine::resolveFunction(handle, #name, functions.name, lacking);
    VANTREL_ZIMG_FUNCTIONS(VANTREL_ZIMG_RESOLVE)
#undef VANTREL_ZIMG_RESOLVE
    return functions;
}

} // namespace

const ZimgFunctions& zimg()
{
    // An exception from load leaves the static uninitialised, which is what lets a later call try
    // again.
    static const ZimgFunctions functions = load();
    return functions;
}

} // namespace Pixels
