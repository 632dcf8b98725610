#include "platform/Machine/LibraryFolder.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <system_error>

namespace Machine {
namespace {

/// The loader's name for the object that holds this code, as it was opened.
std::filesystem::path fileOfThisCode()
{
    // The address of a function that others may call could be that of a jump table in another object, so a private
    // one is asked for.
    static const char anchor = 0;
    Dl_info info{};
    link_map* object = nullptr;
    if (!dladdr1(&anchor, &info, reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) || !object || !object->l_name)
        return {};
    // The loader has no name for the program itself, and the one that started it may be relative too.
    std::error_code failure;
    return object->l_name[0] ? std::filesystem::path(object->l_name)
                             : std::filesystem::read_symlink("/proc/self/exe", failure);
}

std::string absoluteFolderOfThisCode()
{
    const std::filesystem::path file = fileOfThisCode();
    if (file.empty())
        return {};
    // The modules lie beside the file itself, which a host may have linked to from a folder of its own.
    std::error_code failure;
    const std::filesystem::path resolved = std::filesystem::canonical(file, failure);
    if (!failure)
        return resolved.parent_path().string();
    const std::filesystem::path absolute = std::filesystem::absolute(file, failure);
    return failure ? std::string() : absolute.lexically_normal().parent_path().string();
}

// Taken while the working folder is still the one that the loader looked in.
[[maybe_unused]] const std::string& takenAtLoad = libraryFolder();

} // namespace

const std::string& libraryFolder()
{
    static const std::string folder = absoluteFolderOfThisCode();
    return folder;
}

} // namespace Machine
