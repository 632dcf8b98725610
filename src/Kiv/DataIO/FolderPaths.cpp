// The folders that a target makes, by the paths that lead to them.

#include "Kiv/DataIO/FileIO.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"

#include <filesystem>

namespace Kiv::DataIO::FileIO {
namespace {

namespace fs = std::filesystem;

fs::path native(const std::wstring& path)
{
    return Utilities::StringHelper::wcstringToUTF8(path.c_str());
}

std::wstring wide(const fs::path& path)
{
    return Utilities::StringHelper::utf8ToWString(path.c_str());
}

bool isThere(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::none || status.type() == fs::file_type::unknown)
        KIV_THROW(IOError, L"Cannot look up '" << wide(path) << L"': "
                                               << Utilities::StringHelper::utf8ToWString(error.message().c_str())
                                               << L".");
    return status.type() != fs::file_type::not_found;
}

} // namespace

std::wstring reachablePath(const std::wstring& path)
{
    if (path.empty())
        return path;
    const fs::path given = native(path);
    // The part that is there is left to the system, which goes back from a link's target; the rest is taken from the
    // text, as nothing is there to go through.
    fs::path existing;
    fs::path missing;
    for (const fs::path& name : given) {
        if (missing.empty() && isThere(existing / name))
            existing /= name;
        else
            missing /= name;
    }
    missing = missing.lexically_normal();
    const fs::path reached = missing.empty() || missing == "." ? existing : existing / missing;
    // The plain form of the path where it leads to the same place, as where no link is gone back from.
    const fs::path plain = given.lexically_normal();
    std::error_code plainError;
    std::error_code reachedError;
    const bool isSamePlace = fs::weakly_canonical(plain, plainError) == fs::weakly_canonical(reached, reachedError) &&
                             !plainError && !reachedError;
    return wide(isSamePlace ? plain : reached);
}

std::wstring folderName(const std::wstring& path)
{
    fs::path folder = native(path);
    while (!folder.empty() && (!folder.has_filename() || folder.filename() == ".") && folder != folder.parent_path())
        folder = folder.parent_path();
    if (folder.empty() || folder.filename() == "..") {
        std::error_code error;
        folder = fs::weakly_canonical(native(path), error);
        while (!folder.has_filename() && folder != folder.parent_path())
            folder = folder.parent_path();
    }
    return wide(folder.filename());
}

} // namespace Kiv::DataIO::FileIO
