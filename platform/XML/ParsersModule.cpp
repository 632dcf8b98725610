#include "platform/XML/Parsers.h"

#include <xercesc/sax/InputSource.hpp>

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>

namespace ConfinedXML {
namespace {

/// The folder of the object that holds this code: the library, or a program that links the library's code itself.
std::string folderOfThisCode()
{
    Dl_info info{};
    link_map* object = nullptr;
    if (!dladdr1(reinterpret_cast<const void*>(&parsers), &info, reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) ||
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

__attribute__((no_sanitize("vptr"))) void DeleteSource::operator()(xercesc::InputSource* source) const
{
    delete source;
}

/// The module lies beside the library, in the build folder as where it is installed; the build links it into the
/// folder of every program that links the library's code itself.
const Parsers& parsers()
{
    // Nothing here has a destructor, because a host may drop its last hold on the parser while the process exits.
    static std::mutex& mutex = *new std::mutex;
    static const Parsers* opened = nullptr;
    const std::lock_guard lock(mutex);
    if (opened)
        return *opened;

    const std::string path = folderOfThisCode() + VANTREL_XML_MODULE;
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error("The XML parser " + path + " cannot be opened: " + reason() + '.');
    const auto open = reinterpret_cast<OpenParsers>(dlsym(handle, openParsersName));
    if (!open)
        throw std::runtime_error(VANTREL_XML_MODULE " lacks " + std::string(openParsersName) + '.');
    opened = open();
    return *opened;
}

} // namespace ConfinedXML
