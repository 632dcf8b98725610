#include "Utilities/CurlLibrary.h"

#include "Kiv/Assert.h"
#include "platform/Machine/SharedLibrary.h"

namespace Vantrel::Utilities {
namespace {

constexpr char soname[] = VANTREL_CURL_SONAME;

Exceptions::IOError failure(const std::wstring& problem)
{
    return Exceptions::IOError(problem.c_str(), __FILE__, __LINE__);
}

CurlFunctions load()
{
    void* handle = Machine::openLibrary(soname, [](const std::string& reason) {
        return failure(KIV_TEXT(L"The network library " << soname << L" cannot be opened: " << reason << L"."));
    });
    const auto lacking = [](const char* name) { return failure(KIV_TEXT(soname << L" lacks " << name << L".")); };

    CurlFunctions functions;
#define VANTREL_CURL_RESOLVE(name) Machine::resolveFunction(handle, "curl_" #name, functions.name, lacking);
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
