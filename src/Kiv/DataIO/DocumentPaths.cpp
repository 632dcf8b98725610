#include "Kiv/DataIO/DocumentPaths.h"

#include "Kiv/Assert.h"
#include "Kiv/Text.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Kiv/Utilities/System.h"
#include "platform/MXF/Types/Platform.h"
#include "platform/Machine/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kiv::DataIO {
namespace {

namespace fs = std::filesystem;
using Utilities::StringHelper;

bool liesIn(const fs::path& file, const fs::path& folder)
{
    const fs::path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

/// Resolving leaves only links that lead nowhere yet; one of them could be pointed outside the folder before the file
/// is opened.
bool holdsDanglingLink(const fs::path& resolved, const fs::path& root)
{
    fs::path walked = root;
    for (const fs::path& part : resolved.lexically_relative(root)) {
        walked /= part;
        std::error_code error;
        const fs::file_type type = fs::symlink_status(walked, error).type();
        if (error || type == fs::file_type::not_found)
            return false;
        if (type == fs::file_type::symlink)
            return true;
    }
    return false;
}

} // namespace

std::shared_ptr<const ConfinedFile> resolveInFolder(const std::wstring& folder, const std::wstring& path,
                                                    const std::wstring& document)
{
    const auto refuse = [&](const wchar_t* reason) {
        // A zero would end the message where it stands.
        std::wstring shown;
        for (const wchar_t character : path)
            shown += character == L'\0' ? std::wstring(L"\\0") : std::wstring(1, character);
        KIV_THROW(OperationNotAllowed,
                  L"The document '" << document << L"' names the path '" << shown << L"', " << reason << L".");
    };
    // The system takes a name to end at a zero, so such a path is checked as one file and opened as another.
    if (path.find(L'\0') != path.npos)
        refuse(L"which holds a zero character");
    // The library takes a backslash for a separator wherever it meets a file's path, so it is one here too: a name
    // checked as a single file would otherwise be opened as folders that climb out.
    std::wstring separated = path;
    std::replace(separated.begin(), separated.end(), L'\\', L'/');
    const fs::path written = MXF::SDK::Platform::pathOf(separated);
    if (written.empty())
        refuse(L"which is empty");
    if (written.has_root_directory() || written.has_root_name())
        refuse(L"which is absolute: a document may only name files in its own folder");

    std::error_code error;
    const fs::path root = fs::canonical(folder.empty() ? fs::path(".") : MXF::SDK::Platform::pathOf(folder), error);
    const UniqueDescriptor rootFolder(error ? -1 : ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Descriptors run out say nothing of the document's paths.
    const auto failForLimit = [&] {
        if (const int refusal = errno; Machine::isOutOfDescriptors(refusal))
            KIV_THROW(IOError, L"Cannot open the file '" << path << L"' that the document '" << document << L"' names: "
                                                         << Utilities::System::errorMessage(refusal) << L".");
    };
    if (!error && rootFolder.get() < 0)
        failForLimit();
    const std::optional<FileIdentity> rootIdentity = FileIdentity::of(rootFolder.get());
    if (!rootIdentity)
        refuse(L"and its folder cannot be resolved");
    const std::wstring outside =
        KIV_TEXT(L"which leads outside the folder '" << StringHelper::utf8ToWString(root.c_str()) << L"'");
    const fs::path resolved = fs::weakly_canonical(root / written, error);
    if (error || !liesIn(resolved, root))
        refuse(outside.c_str());
    if (holdsDanglingLink(resolved, root))
        refuse(L"which leads through a link to nothing");

    // The file is opened as every later reading opens it, so that what is checked is what is read.
    const UniqueDescriptor file(openBeneath(rootFolder.get(), written.native()));
    if (file.get() < 0)
        failForLimit();
    std::optional<FileIdentity> identity;
    if (file.get() >= 0) {
        struct stat status;
        if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
            refuse(L"which is not a regular file");
        identity = FileIdentity{status.st_dev, status.st_ino};
    } else if (errno == EXDEV) {
        // An absolute link, for one, leads back inside only through names outside.
        refuse(outside.c_str());
    } else if (errno == ELOOP) {
        // Where the kernel cannot resolve beneath a folder, no link is followed at all.
        refuse(KIV_TEXT(outside << L", or through a link that is not followed").c_str());
    } else if (const int missing = errno;
               (missing == ENOENT || missing == ENOTDIR) && fs::exists(fs::symlink_status(resolved, error))) {
        // Resolving took the ".." after a name that is not there by the text, which the system never does.
        refuse(L"which climbs out of a folder that does not exist");
    }
    return std::make_shared<const ConfinedFile>(StringHelper::utf8ToWString(resolved.c_str()), root.native(),
                                                *rootIdentity, written.native(), identity);
}

} // namespace Kiv::DataIO
