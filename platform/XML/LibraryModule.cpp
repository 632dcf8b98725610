/*
 * Opens a companion module of the library, checks that its version text equals the library's own,
 * and returns the address of its entry function. Any failure is thrown as std::runtime_error.
 */
#include "platform/XML/LibraryModule.h"

#include "platform/Machine/LibraryFolder.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>

namespace ConfinedXML {
namespace {

std::string reason()
{
    // Reading the error also clears it, so it is fetched once and kept.
    const char* text = dlerror();
    return text ? text : "no reason given";
}

} // namespace

void* openLibraryModule(const std::string& what, const char* file, const char* versionName, const char* entry)
{
    const std::string& folder = Machine::libraryFolder();
    // Without a known folder the bare name goes to the dynamic linker's own search.
    const std::string path = folder.empty() ? std::string(file) : folder + '/' + file;
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(what + ' ' + path + " cannot be opened: " + reason() + '.');
    // The version is compared before the entry is looked up, so a function from a mismatched
    // module is not handed out.
    const auto* version = static_cast<const char*>(dlsym(handle, versionName));
    if (!version || std::strcmp(version, moduleVersion) != 0) {
        const std::string found = version ? std::string("of version ") + version : "of no version";
        throw std::runtime_error(std::string(file) + " is " + found + ", the library of version " + moduleVersion +
                                 '.');
    }
    void* function = dlsym(handle, entry);
    if (!function)
        throw std::runtime_error(std::string(file) + " lacks " + entry + '.');
    return function;
}

} // namespace ConfinedXML
