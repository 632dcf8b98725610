/*
 * Wraps a descriptor that is read and written at explicit offsets, and builds on it the saving of
 * whole files under their final names. Each write first checks that the open file still holds what
 * was written into it, and closing checks also that the path still leads to it. A new file is
 * saved without a name and linked into place, or, failing that, written under a temporary name and
 * moved. The functions that save in the second way and the one that cleans up after them share one
 * pattern of temporary names. Errors of the system end in `fail`, which turns them into `IOError`.
 */
#include "platform/AAF/File.h"

#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/Types/Factories.h"
#include "platform/MXF/Types/Platform.h"
#include "platform/Machine/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>

namespace Moravel14::Zuvo::Generic {
namespace {

using MXF::SDK::Platform::wstringToString;

// The default argument reads errno at the call, before the message is built, since the allocations
// and conversions made for it could change errno.
[[noreturn]] void fail(const wchar_t* action, const std::wstring& path, int error = errno)
{
    throw Exceptions::IOError(std::wstring(L"Cannot ") + action + L" '" + path + L"': " +
                              MXF::SDK::Platform::stringToWstring(Machine::systemErrorText(error)) + L".");
}

} // namespace

std::optional<File> File::openForReading(const std::wstring& path)
{
    // Opening a pipe must not wait for its writer.
    const int descriptor = ::open(wstringToString(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Callers take a file that cannot be opened for one that is not there or not of theirs, which a limit is not.
    if (descriptor < 0 && Machine::isOutOfDescriptors(errno))
        fail(L"open", path);
    // From here on the object owns the descriptor, so each return below closes it; a negative one
    // is left alone by the destructor.
    File file(descriptor, path);
    struct stat status;
    // Folders, pipes and devices can be opened too, but sizes and offsets mean something only for
    // a regular file.
    if (file.m_descriptor < 0 || ::fstat(file.m_descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return file;
}

std::optional<File> File::create(const std::wstring& path)
{
    const std::string name = wstringToString(path);
    // O_EXCL makes the check and the creation one step, so of two callers that race for a path
    // only one gets the file.
    const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0)
        return File(descriptor, path);
    if (errno != EEXIST)
        fail(L"create", path);
    return std::nullopt;
}

std::optional<File> File::createUnnamed(const std::wstring& path)
{
    // Tested once for the whole process, because `closeAndName` links through this folder and
    // would otherwise fail only after all the data was written.
    static const bool canBeNamed = ::access("/proc/self/fd", X_OK) == 0;
    if (!canBeNamed)
        return std::nullopt;
    // O_TMPFILE wants a folder and not a file: "/a/b.mxf" gives "/a/" and "b.mxf" gives ".".
    // Keeping the slash makes "/b.mxf" give "/" and not an empty path.
    const std::wstring folder = path.rfind(L'/') == std::wstring::npos ? L"." : path.substr(0, path.rfind(L'/') + 1);
    const int descriptor = ::open(wstringToString(folder).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // File systems that make no such files refuse them in one of these ways.
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        return std::nullopt;
    if (descriptor < 0)
        fail(L"create", path);
    File file(descriptor, path);
    // Without this mark the first write would fail, as `confirmInPlace` takes a link count of zero
    // for a file that was removed.
    file.m_isUnnamed = true;
    return file;
}

// The source is left with descriptor -1, so that only one of the two objects closes the file.
File::File(File&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_path(std::move(other.m_path)),
      m_written(std::exchange(other.m_written, 0)), m_isUnnamed(std::exchange(other.m_isUnnamed, false))
{
}

// Swapping hands the old file of this object to `other`, whose destructor closes it; until then it
// stays open.
File& File::operator=(File&& other) noexcept
{
    std::swap(m_descriptor, other.m_descriptor);
    std::swap(m_path, other.m_path);
    std::swap(m_written, other.m_written);
    std::swap(m_isUnnamed, other.m_isUnnamed);
    return *this;
}

File::~File()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

std::uint64_t File::size() const
{
    struct stat status;
    if (::fstat(m_descriptor, &status) != 0)
        fail(L"get the size of", m_path);
    return static_cast<std::uint64_t>(status.st_size);
}

std::uint64_t File::read(std::uint64_t offset, std::span<std::uint8_t> buffer) const
{
    std::uint64_t done = 0;
    while (done < buffer.size()) {
        // pread takes its offset as an argument and leaves the shared file position alone. It may
        // give fewer bytes than asked for, hence the loop.
        const ssize_t count =
            ::pread(m_descriptor, &buffer[done], buffer.size() - done, static_cast<off_t>(offset + done));
        if (count == 0)
            break;
        if (count < 0 && errno != EINTR)
            fail(L"read", m_path);
        // An interrupted call gives -1, which counts as no progress here, so the loop simply asks
        // again.
        done += std::max<ssize_t>(count, 0);
    }
    return done;
}

void File::write(std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    // iovec has no const form; pwritev only reads from the piece, so the bytes stay as they are.
    iovec piece{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    write(offset, std::span(&piece, 1));
}

void File::write(std::uint64_t offset, std::span<iovec> pieces)
{
    confirmInPlace(false);
    while (!pieces.empty()) {
        // The system refuses a call with more than IOV_MAX pieces, so a longer list goes out in
        // several calls.
        const int count = static_cast<int>(std::min<std::size_t>(pieces.size(), IOV_MAX));
        const ssize_t result = ::pwritev(m_descriptor, pieces.data(), count, static_cast<off_t>(offset));
        if (result < 0 && errno != EINTR)
            fail(L"write", m_path);

        auto written = static_cast<std::size_t>(std::max<ssize_t>(result, 0));
        offset += written;
        m_written = std::max(m_written, offset);
        // Drops the pieces that were written whole. With pieces of 10 and 20 bytes and 15 written,
        // the first goes, 5 remain, and the second is then cut to its last 15 bytes. Empty pieces
        // are dropped even when nothing was written, so a list of them ends the outer loop.
        for (; !pieces.empty() && written >= pieces.front().iov_len; pieces = pieces.subspan(1))
            written -= pieces.front().iov_len;
        if (written != 0)
            pieces.front() = {static_cast<std::uint8_t*>(pieces.front().iov_base) + written,
                              pieces.front().iov_len - written};
    }
}

void File::close()
{
    try {
        // The check needs the open descriptor and so comes before closing. If it throws, the
        // descriptor is still closed, and the object no longer refers to it.
        confirmInPlace(true);
    } catch (...) {
        ::close(std::exchange(m_descriptor, -1));
        throw;
    }
    // The member is -1 before the result is known, so the destructor never closes the same number
    // again, which another thread may have been given by then. Linux frees the descriptor even
    // when it reports EINTR, so that is no failure.
    if (::close(std::exchange(m_descriptor, -1)) != 0 && errno != EINTR)
        fail(L"close", m_path);
}

void File::closeAndName()
{
    // A second descriptor keeps the file while the first is closed, which is where a share reports the writes that
    // it lost.
    const int kept = ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0);
    if (kept < 0)
        fail(L"save", m_path);
    const auto release = [kept] { ::close(kept); };
    try {
        close();
    } catch (...) {
        release();
        throw;
    }
    // Linking the descriptor itself needs a privilege; its name in /proc does not.
    const std::string link = "/proc/self/fd/" + std::to_string(kept);
    // The entry in /proc is a symbolic link, which AT_SYMLINK_FOLLOW resolves to the open file.
    // linkat fails with EEXIST where the path is taken, so it replaces nothing.
    const int linked = ::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, wstringToString(m_path).c_str(), AT_SYMLINK_FOLLOW);
    // Saved first, because closing the kept descriptor may change errno.
    const int error = errno;
    release();
    if (linked != 0)
        fail(L"save", m_path, error);
    m_isUnnamed = false;
}

void File::confirmInPlace(bool lookAtPath) const
{
    struct stat opened;
    if (::fstat(m_descriptor, &opened) != 0 || !S_ISREG(opened.st_mode))
        return;
    // A link count of zero means that no name leads to the file any more, so its contents vanish
    // with the last descriptor.
    if (opened.st_nlink == 0 && !m_isUnnamed)
        throw Exceptions::IOError(L"'" + m_path +
                                  L"' was removed by another program while this job wrote it: what the job wrote "
                                  L"there is lost.");
    // Larger is allowed, smaller is not: after a write that ended at byte 1000, a size of 600
    // means that 400 bytes are gone.
    if (static_cast<std::uint64_t>(opened.st_size) < m_written)
        throw Exceptions::IOError(L"'" + m_path + L"' was cut to " + std::to_wstring(opened.st_size) + L" of the " +
                                  std::to_wstring(m_written) +
                                  L" bytes written into it by another program while this job wrote it: the file is "
                                  L"no longer whole.");
    // Device and inode together identify a file, so this also notices a different file of the same
    // name and size.
    struct stat named;
    if (lookAtPath && !m_isUnnamed &&
        (::stat(wstringToString(m_path).c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
         named.st_ino != opened.st_ino))
        throw Exceptions::IOError(L"'" + m_path +
                                  L"' was moved away, or another file put in its place, by another program while "
                                  L"this job wrote it: the path no longer leads to what the job wrote.");
}

bool fileExists(const std::wstring& path)
{
    struct stat status;
    // lstat does not follow links, so a link that leads nowhere counts as something that is there.
    return ::lstat(wstringToString(path).c_str(), &status) == 0;
}

void createFolders(const std::wstring& path)
{
    std::error_code failure;
    // Makes missing parents too; a folder that exists already is no failure.
    std::filesystem::create_directories(MXF::SDK::Platform::pathOf(path), failure);
    if (failure)
        fail(L"create the folder", path, failure.value());
}

void moveWithoutReplacing(const std::wstring& from, const std::wstring& to)
{
    const std::string source = wstringToString(from), target = wstringToString(to);
    // With this flag the kernel checks the target and moves the file in one step.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return;
    // Network file systems lack that flag.
    if (errno != EINVAL && errno != ENOSYS)
        fail(L"move a file to", to);
    // A plain rename would silently replace the target, so it is looked for first.
    if (fileExists(to))
        fail(L"move a file to", to, EEXIST);
    if (std::rename(source.c_str(), target.c_str()) != 0)
        fail(L"move a file to", to);
}

namespace {

constexpr wchar_t temporaryLead[] = L".vantrel-";
constexpr wchar_t temporaryEnd[] = L".tmp";
// Has to equal the length of the identifier that `temporaryPathOf` puts in, or
// `removeLeftTemporaries` would match nothing.
constexpr std::size_t uniqueDigits = 32;

/// The folder of `path`, with its slash, and its name.
std::pair<std::wstring, std::wstring> split(const std::wstring& path)
{
    const std::size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? std::pair(std::wstring(), path)
                                       : std::pair(path.substr(0, slash + 1), path.substr(slash + 1));
}

/// Compared as the bytes of the names, so that no name that differs only where it is not UTF-8 can match.
bool isTemporaryNameOf(std::string_view candidate, std::string_view lead, std::string_view end)
{
    // For "a.mxf" the lead has 15 characters, so only names of 15 + 32 + 4 = 51 can match. The
    // exact length also keeps lead and end from overlapping, and rules out temporaries of a longer
    // name such as "a.mxf.b".
    if (candidate.size() != lead.size() + uniqueDigits + end.size() || !candidate.starts_with(lead) ||
        !candidate.ends_with(end))
        return false;
    const std::string_view digits = candidate.substr(lead.size(), uniqueDigits);
    // isxdigit is undefined for negative values, which a plain char may have for bytes above 127.
    return std::all_of(digits.begin(), digits.end(),
                       [](char digit) { return std::isxdigit(static_cast<unsigned char>(digit)) != 0; });
}

} // namespace

std::wstring temporaryPathOf(const std::wstring& path)
{
    const auto [folder, name] = split(path);
    const std::wstring unique =
        MXF::SDK::Types::Factories::UID::generateUUID().toString(MXF::SDK::Types::StringRepresentation::PlainHex);
    // The same folder means the same file system, without which the later rename would fail.
    return folder + temporaryLead + name + L"." + unique + temporaryEnd;
}

LeftTemporaries removeLeftTemporaries(const std::wstring& path)
{
    const auto [folder, name] = split(path);
    const std::string lead = wstringToString(temporaryLead + name + L"."), end = wstringToString(temporaryEnd);
    // An empty path cannot be listed, but the paths given back are built from `folder`, so they
    // keep the form in which the caller named the file.
    const std::wstring listed = folder.empty() ? L"." : folder;
    LeftTemporaries left;
    std::error_code failure;
    // Its increment throws where the system fails a listing past its first name.
    for (std::filesystem::directory_iterator entry(MXF::SDK::Platform::pathOf(listed), failure);
         !failure && entry != std::filesystem::directory_iterator(); entry.increment(failure)) {
        // A link of that name is no file that a save made, whatever it leads to.
        std::error_code ignored;
        if (isTemporaryNameOf(entry->path().filename().native(), lead, end) &&
            entry->symlink_status(ignored).type() == std::filesystem::file_type::regular &&
            std::remove(entry->path().c_str()) == 0)
            left.removed.push_back(folder + MXF::SDK::Platform::widePath(entry->path().filename()));
    }
    // What was removed before the listing failed is still reported in `removed`.
    if (failure)
        left.unlisted = L"Cannot list the folder '" + listed + L"': " +
                        MXF::SDK::Platform::stringToWstring(Machine::systemErrorText(failure.value())) + L".";
    return left;
}

void saveNewFile(const std::wstring& path, std::span<const std::uint8_t> bytes)
{
    // Once there is an unnamed file, a failure is thrown and the second way is not tried; the
    // nameless file disappears when its descriptor is closed.
    if (std::optional<File> unnamed = File::createUnnamed(path)) {
        unnamed->write(0, bytes);
        unnamed->closeAndName();
        return;
    }
    const std::wstring temporary = temporaryPathOf(path);
    std::optional<File> file = File::create(temporary);
    if (!file)
        fail(L"create", temporary, EEXIST);
    try {
        file->write(0, bytes);
        file->close();
        moveWithoutReplacing(temporary, path);
    } catch (...) {
        // Whether writing, closing or moving failed, the temporary must not stay behind.
        std::remove(wstringToString(temporary).c_str());
        throw;
    }
}

// Replaces what is at the path by a rename, so that others see either the old file or the whole
// new one. The unnamed way does not serve here, since linking cannot replace an existing name.
void saveFile(const std::wstring& path, std::span<const std::uint8_t> bytes)
{
    const std::wstring temporary = temporaryPathOf(path);
    const std::string source = wstringToString(temporary), target = wstringToString(path);
    std::optional<File> file = File::create(temporary);
    if (!file)
        fail(L"create", temporary, EEXIST);
    try {
        file->write(0, bytes);
        // Closed before the rename, so that a write error reported only on closing leaves the old
        // file in place.
        file->close();
        if (std::rename(source.c_str(), target.c_str()) != 0)
            fail(L"save", path);
    } catch (...) {
        std::remove(source.c_str());
        throw;
    }
}

} // namespace Moravel14::Zuvo::Generic
