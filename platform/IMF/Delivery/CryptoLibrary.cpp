#include "platform/IMF/Delivery/CryptoLibrary.h"

#include "platform/IMF/Exceptions.h"
#include "platform/MXF/Types/Platform.h"

#include <dlfcn.h>

#include <string>

namespace IMF::SDK::Delivery {
namespace {

constexpr const char* soname = VANTREL_CRYPTO_SONAME;

[[noreturn]] void fail(const std::string& problem)
{
    throw Exceptions::IMFSDKException(MXF::SDK::Platform::stringToWstring(problem));
}

/// Opened for good: the library frees its state in a handler of its own at the process's exit.
CryptoFunctions load()
{
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        fail(std::string("The hashes of the package need ") + soname +
             ", which cannot be opened: " + (reason ? reason : "no reason given") + '.');
    }
    CryptoFunctions functions;
#define VANTREL_CRYPTO_RESOLVE(name)                                                                                   \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(handle, #name));                                 \
    if (!functions.name)                                                                                               \
        fail(std::string(soname) + " lacks " #name ".");
    VANTREL_CRYPTO_FUNCTIONS(VANTREL_CRYPTO_RESOLVE)
#undef VANTREL_CRYPTO_RESOLVE
    return functions;
}

} // namespace

const CryptoFunctions& crypto()
{
    static const CryptoFunctions functions = load();
    return functions;
}

} // namespace IMF::SDK::Delivery
