#include "platform/XML/LibraryModule.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace ConfinedXML {
namespace {

/// The folder of the object that holds this code, with its final slash.
std::string folderOfThisCode()
{
    Dl_info info{};
    link_map* object = nullptr;
    if (!dladdr1(reinterpret_cast<const void*>(&openLibraryModule), &info, reinterpret_cast<void**>(&object),
                 RTLD_DL_LINKMAP) ||
        !object || !object->l_name)
        return {};
    // The loader has no name for the program itself, and the one that it was started by may be relative to a folder
    // that the process has left since.
    std::error_code failure;
    const std::string path =
        object->l_name[0] ? object->l_name : std::filesystem::read_symlink("/proc/self/exe", failure).string();
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string reason()
{
    const char* text = dlerror();
    return text ? text : "no reason given";
}

} // namespace

void* openLibraryModule(const std::string& what, const char* file, const char* versionName, const char* entry)
{
    const std::string path = folderOfThisCode() + file;
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(what + ' ' + path + " cannot be opened: " + reason() + '.');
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
