#include "Utilities/CurlLibrary.h"

#include "Kiv/Assert.h"

#include <dlfcn.h>

namespace Vantrel::Utilities {
namespace {

constexpr char soname[] = VANTREL_CURL_SONAME;

const char* reason()
{
    const char* text = dlerror();
    return text ? text : "no reason given";
}

CurlFunctions load()
{
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        KIV_THROW(IOError, L"The network library " << soname << L" cannot be opened: " << reason() << L".");

    CurlFunctions functions;
#define VANTREL_CURL_RESOLVE(name)                                                                                     \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(handle, "curl_" #name));                         \
    if (!functions.name)                                                                                               \
        KIV_THROW(IOError, soname << L" lacks curl_" #name L".");
    VANTREL_CURL_FUNCTIONS(VANTREL_CURL_RESOLVE)
#undef VANTREL_CURL_RESOLVE
    return functions;
}

} // namespace

const CurlFunctions& curl()
{
    static const CurlFunctions functions = load();
    return functions;
}

} // namespace Vantrel::Utilities
