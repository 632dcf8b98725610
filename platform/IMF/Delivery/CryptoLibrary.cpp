/*
 * Loads libcrypto at run time and fills a table of function pointers from it. `crypto` triggers
 * `load` once, and problems in opening or resolving are turned into exceptions by `failure`.
 */
#include "platform/IMF/Delivery/CryptoLibrary.h"

#include "platform/IMF/Exceptions.h"
#include "platform/MXF/Types/Platform.h"
#include "platform/Machine/SharedLibrary.h"

#include <string>

namespace IMF::SDK::Delivery {
namespace {

constexpr const char* soname = VANTREL_CRYPTO_SONAME;

Exceptions::IMFSDKException failure(const std::string& problem)
{
    return Exceptions::IMFSDKException(MXF::SDK::Platform::stringToWstring(problem));
}

/// Opened for good: the library frees its state in a handler of its own at the process's exit.
CryptoFunctions load()
{
    void* handle = Machine::openLibrary(soname, [](const std::string& reason) {
        return failure(std::string("The hashes of the package need ") + soname + ", which cannot be opened: " + reason +
                       '.');
    });
    const auto lacking = [](const char* name) { return failure(std::string(soname) + " lacks " + name + '.'); };
    CryptoFunctions functions;
// Expands once per name in `VANTREL_CRYPTO_FUNCTIONS`, the list that also declares the members, so
// a function added there is resolved here too.
#define VANTREL_CRYPTO_RESOLVE(name) Machine::resolveFunction(handle, #name, functions.name, lacking);
    VANTREL_CRYPTO_FUNCTIONS(VANTREL_CRYPTO_RESOLVE)
#undef VANTREL_CRYPTO_RESOLVE
    return functions;
}

} // namespace

const CryptoFunctions& crypto()
{
    // If `load` throws, the static stays uninitialized, which is why the next call runs it again.
    static const CryptoFunctions functions = load();
    return functions;
}

} // namespace IMF::SDK::Delivery
