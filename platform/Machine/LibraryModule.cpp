/*
 * Turns a module's file name into the address of its entry point, in three steps whose order
 * matters: the module is opened, its version text is compared, and only then is the entry point
 * looked up.
 */
#include "platform/Machine/LibraryModule.h"

#include "platform/Machine/LibraryFolder.h"
#include "platform/Machine/SharedLibrary.h"

#include <cstring>
#include <stdexcept>

namespace Machine {

void* openLibraryModule(const std::string& what, const char* file, const char* versionName, const char* entry)
{
    const std::string& folder = Machine::libraryFolder();
    // Without a folder the bare name is handed over, which has no slash, so that the loader looks
    // for it in its own search path.
    const std::string path = folder.empty() ? std::string(file) : folder + '/' + file;
    void* handle = Machine::openLibrary(path.c_str(), [&](const std::string& reason) {
        return std::runtime_error(what + ' ' + path + " cannot be opened: " + reason + '.');
    });
    const auto* version = static_cast<const char*>(Machine::findSymbol(handle, versionName));
    // A module that exports no such text gives null here and is refused just like one whose text
    // differs.
    if (!version || std::strcmp(version, moduleVersion) != 0) {
        const std::string found = version ? std::string("of version ") + version : "of no version";
        throw std::runtime_error(std::string(file) + " is " + found + ", the library of version " + moduleVersion +
                                 '.');
    }
    void* function = nullptr;
    Machine::resolveFunction(handle, entry, function, [&](const char* lacking) {
        return std::runtime_error(std::string(file) + " lacks " + lacking + '.');
    });
    return function;
}

} // namespace Machine
