// The operations of FileIO on names in the file system.

#include "Kiv/DataIO/FileIO.h"

#include "Kiv/Assert.h"
#include "Kiv/DataIO/FileHandler.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Kiv/Utilities/System.h"

#include <boost/filesystem/operations.hpp>

#include <sys/vfs.h>

namespace Kiv::DataIO::FileIO {

namespace fs = boost::filesystem;
using boost::system::error_code;

namespace {

/// Boost would convert a wide path by the process's locale, which in most hosts knows only ASCII.
fs::path native(const std::wstring& path)
{
    return Utilities::StringHelper::wcstringToUTF8(path.c_str());
}

std::wstring inQuotes(const std::wstring& path)
{
    return L'"' + path + L'"';
}

// Callers build the failure text before this is called, on success too. That cannot disturb the
// reason, because the error_code already carries it, unlike errno.
void throwIfFailed(const error_code& error, const std::wstring& failure)
{
    if (error)
        KIV_THROW(IOError, failure << L": " << error.message() << L".");
}

[[noreturn]] void failLookUp(const fs::path& path, const error_code& error)
{
    KIV_THROW(IOError, L"Cannot look up '" << Utilities::StringHelper::utf8ToWString(path.c_str()) << L"': "
                                           << error.message() << L".");
}

/// What is at the path; a path that the system cannot look up, as one too long for it, fails naming it and why.
fs::file_status statusOf(const fs::path& path)
{
    error_code error;
    const fs::file_status status = fs::status(path, error);
    // The type is tested and not the error, because Boost also sets the error for a path that is
    // simply not there. Throwing on that would keep exists() from ever answering false.
    if (status.type() == fs::status_error)
        failLookUp(path, error);
    return status;
}

/// The path itself or its nearest ancestor that exists; empty when there is none.
fs::path nearestExisting(fs::path path)
{
    // With only /mnt there, /mnt/a/b is tried, then /mnt/a, then /mnt, which is returned. A
    // relative path with no existing part ends as the empty path, which stops the loop.
    while (!path.empty() && statusOf(path).type() == fs::file_not_found)
        path = path.parent_path();
    return path;
}

} // namespace

// The status is that of a link's target, so a link that leads nowhere counts as not there.
bool exists(const std::wstring& path)
{
    return !path.empty() && fs::exists(statusOf(native(path)));
}

bool is_directory(const std::wstring& path)
{
    return !path.empty() && fs::is_directory(statusOf(native(path)));
}

bool is_regular_file(const std::wstring& path)
{
    return !path.empty() && fs::is_regular_file(statusOf(native(path)));
}

bool create_directory(const std::wstring& path)
{
    if (path.empty())
        return false;
    error_code error;
    const bool created = fs::create_directory(native(path), error);
    if (error)
        KIV_THROW(IOError, L"Cannot make the folder " << inQuotes(path) << L": " << error.message() << L".");
    return created;
}

// A link is removed itself and its target stays. A folder that still has entries makes Boost throw
// its own filesystem_error, not IOError.
bool remove(const std::wstring& path)
{
    return !path.empty() && fs::remove(native(path));
}

void copy(const std::wstring& from, const std::wstring& to)
{
    if (from.empty() || to.empty())
        return;
    const fs::path source = native(from);
    // Links must be tested first: is_directory looks through them, so a link to a folder would
    // otherwise come out as a new folder.
    if (fs::is_symlink(source))
        fs::copy_symlink(source, native(to));
    else if (fs::is_directory(source))
        fs::create_directory(native(to), source);
    else
        fs::copy_file(source, native(to));
}

void permissions(const std::wstring& path, unsigned permissionBits)
{
    // The number is taken as POSIX mode bits, so octal 0640 lets the owner read and write and the
    // group read. It replaces the whole mode unless it carries Boost's flags for adding or
    // removing bits.
    if (!path.empty())
        fs::permissions(native(path), static_cast<fs::perms>(permissionBits));
}

bool is_empty(const std::wstring& path)
{
    if (path.empty())
        return false;
    error_code error;
    const bool isEmpty = fs::is_empty(native(path), error);
    throwIfFailed(error, L"Folder or file " + inQuotes(path) + L" is not accessible");
    return isEmpty;
}

bool create_directories(const std::wstring& path)
{
    if (path.empty())
        return false;
    // Boost answers for the last component alone, which after a trailing slash is one that always exists.
    error_code error;
    // Has to be asked before the folders are made. Its error goes unread, since create_directories
    // reports into the same variable.
    const bool existed = fs::is_directory(native(path), error);
    fs::create_directories(native(path), error);
    throwIfFailed(error, L"Couldn't create " + inQuotes(path) + L" directory");
    return !existed;
}

std::uint64_t remove_all(const std::wstring& path)
{
    if (path.empty())
        return 0;
    error_code error;
    // A failure part of the way through throws, so the count is lost while the entries already
    // removed stay removed.
    const std::uint64_t removed = fs::remove_all(native(path), error);
    throwIfFailed(error, L"Couldn't remove " + inQuotes(path));
    return removed;
}

bool equivalent(const std::wstring& first, const std::wstring& second)
{
    error_code error;
    // The error is taken only to keep Boost from throwing where a path is missing; the answer is
    // then false.
    return !first.empty() && !second.empty() && fs::equivalent(native(first), native(second), error);
}

void copy_file(const std::wstring& from, const std::wstring& to, bool overwrite)
{
    if (from.empty() || to.empty())
        return;
    // A file that is its own target must not be opened for overwriting, which empties it.
    error_code error;
    // If both names lead to one file, this is false even with overwrite set, so copy_file finds an
    // existing target that it may not replace, and the call throws with the file intact. A target
    // that does not exist yet is equivalent to nothing, so the copy goes ahead.
    const bool replaces = overwrite && !fs::equivalent(native(from), native(to), error);
    fs::copy_file(native(from), native(to), replaces ? fs::copy_options::overwrite_existing : fs::copy_options::none,
                  error);
    throwIfFailed(error, L"Couldn't copy file from " + inQuotes(from) + L" to  " + inQuotes(to));
}

void rename(const std::wstring& from, const std::wstring& to)
{
    if (from.empty() || to.empty())
        return;
    error_code error;
    // An existing target file is replaced without asking. A move to another file system fails, as
    // nothing is copied here.
    fs::rename(native(from), native(to), error);
    throwIfFailed(error, L"Couldn't rename " + inQuotes(from) + L" to " + inQuotes(to));
}

std::size_t fioalignment(const std::wstring& path)
{
    const fs::path existing = nearestExisting(native(path));
    if (existing.empty())
        return 0;

    struct statfs volume;
    if (::statfs(existing.c_str(), &volume) != 0) {
        // Fetched before the logging starts, whose own system calls could change errno.
        const std::wstring reason = Utilities::System::lastErrorMessage();
        VANTREL_LOG_WARN(L"Failed to determine physical sector size using statfs. Last system error: " << reason
                                                                                                       << L".");
        return 0;
    }
    return volume.f_bsize;
}

std::uint64_t file_size(const std::wstring& path)
{
    return FileHandler(path, OpenForRead).size();
}

} // namespace Kiv::DataIO::FileIO
