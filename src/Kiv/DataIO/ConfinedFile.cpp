#include "Kiv/DataIO/ConfinedFile.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Kiv::DataIO {
namespace {

constexpr int readFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

/// Fails with `error`.
int fail(int error)
{
    errno = error;
    return -1;
}

bool isLink(int folder, const char* name)
{
    struct stat status;
    return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

/// A refusal of the confinement, rather than a file that is missing or may not be read.
bool leavesOrWasReplaced(int error)
{
    return error == EXDEV || error == ELOOP || error == ESTALE;
}

int openByKernelBeneath(int folder, const char* relative, int flags)
{
    open_how how{};
    how.flags = flags;
    // Magic links (/proc/self/fd/N and the like) lead anywhere whatever their text says.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(TEMP_FAILURE_RETRY(::syscall(SYS_openat2, folder, relative, &how, sizeof how)));
}

/// Kernels before 5.6 lack the call, and some sandboxes forbid calls that they do not know.
bool lacksKernelResolution(int error)
{
    return error == ENOSYS || error == EPERM;
}

std::mutex livingLock;
/// Several jobs may have checked the same file.
std::multimap<std::wstring, const ConfinedFile::Place*> living;

int openPlace(const ConfinedFile::Place& place)
{
    const UniqueDescriptor folder(::open(place.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return -1;
    if (FileIdentity::of(folder.get()) != place.folderIdentity)
        return fail(ESTALE);
    UniqueDescriptor file(openBeneath(folder.get(), place.relative));
    if (file.get() < 0)
        return -1;
    if (place.file && FileIdentity::of(file.get()) != place.file)
        return fail(ESTALE);
    return file.release();
}

} // namespace

UniqueDescriptor::~UniqueDescriptor()
{
    if (m_descriptor >= 0) {
        const int error = errno;
        ::close(m_descriptor);
        errno = error;
    }
}

std::optional<FileIdentity> FileIdentity::of(int descriptor)
{
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

int openBeneath(int folder, const std::string& relative)
{
    // The kernel gives up a resolution through ".." when a rename or mount anywhere in the system races it, and asks
    // for another try. Where renames never stop for long enough, the walk, which takes ".." by the text alone, stands
    // in.
    constexpr int tries = 16;
    for (int attempt = 0; attempt < tries; ++attempt) {
        const int descriptor = openByKernelBeneath(folder, relative.c_str(), readFlags);
        if (descriptor >= 0 || errno != EAGAIN)
            return descriptor < 0 && lacksKernelResolution(errno) ? openWalkingBeneath(folder, relative) : descriptor;
    }
    return openWalkingBeneath(folder, relative);
}

bool kernelResolvesBeneath()
{
    static const bool resolves = [] {
        const UniqueDescriptor folder(openByKernelBeneath(AT_FDCWD, ".", O_PATH | O_CLOEXEC));
        return folder.get() >= 0 || !lacksKernelResolution(errno);
    }();
    return resolves;
}

int openWalkingBeneath(int folder, const std::string& relative)
{
    const std::filesystem::path path = std::filesystem::path(relative).lexically_normal();
    if (path.empty() || path.has_root_directory() || *path.begin() == "..")
        return fail(EXDEV);
    std::vector<std::string> names;
    for (const std::filesystem::path& name : path) {
        if (!name.empty() && name != ".")
            names.push_back(name.native());
    }
    if (names.empty())
        return TEMP_FAILURE_RETRY(::openat(folder, ".", readFlags));

    UniqueDescriptor current(::dup(folder));
    if (current.get() < 0)
        return -1;
    for (std::size_t index = 0; index < names.size(); ++index) {
        const bool isLast = index + 1 == names.size();
        const int flags = isLast ? readFlags | O_NOFOLLOW : O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        UniqueDescriptor next(TEMP_FAILURE_RETRY(::openat(current.get(), names[index].c_str(), flags)));
        if (next.get() < 0)
            return errno == ENOTDIR && isLink(current.get(), names[index].c_str()) ? fail(ELOOP) : -1;
        swap(current, next);
    }
    return current.release();
}

ConfinedFile::ConfinedFile(std::wstring path, std::string folder, FileIdentity folderIdentity, std::string relative,
                           std::optional<FileIdentity> file)
    : m_path(std::move(path)), m_place{std::move(folder), folderIdentity, std::move(relative), file}
{
    const std::lock_guard lock(livingLock);
    living.emplace(m_path, &m_place);
}

ConfinedFile::~ConfinedFile()
{
    const std::lock_guard lock(livingLock);
    const auto [first, last] = living.equal_range(m_path);
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second == &m_place) {
            living.erase(entry);
            break;
        }
    }
}

std::optional<int> ConfinedFile::openIfConfined(const std::wstring& path)
{
    std::vector<Place> places;
    {
        const std::lock_guard lock(livingLock);
        const auto [first, last] = living.equal_range(path);
        for (auto entry = first; entry != last; ++entry)
            places.push_back(*entry->second);
    }
    if (places.empty())
        return std::nullopt;

    // The file is opened outside the lock, as a slow volume would hold every other opening.
    int error = 0;
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
        if (const int descriptor = openPlace(*place); descriptor >= 0)
            return descriptor;
        error = errno;
    }
    if (leavesOrWasReplaced(error)) {
        KIV_THROW(OperationNotAllowed,
                  L"The file '" << path << L"' is no longer the one checked inside the folder '"
                                << Utilities::StringHelper::utf8ToWString(places.back().folder.c_str())
                                << L"': it was replaced, or a link that leads out of the folder stands on its way.");
    }
    errno = error;
    return -1;
}

} // namespace Kiv::DataIO
