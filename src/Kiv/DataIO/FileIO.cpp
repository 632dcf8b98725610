// The operations of FileIO on open files.

#include "Kiv/DataIO/FileIO.h"

#include "Kiv/DataIO/ConfinedFile.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace Kiv::DataIO::FileIO {

struct fhandle {
    int descriptor = -1;
    bool mayBypassCache = false;
    bool bypassesCache = false; ///< Whether O_DIRECT is set at present.
};

namespace {

/// Read and write for all, less the umask: what the library writes is media and documents, never programs.
constexpr mode_t newFilePermissions = 0666;

/// No device does direct I/O in smaller pieces. One that needs larger ones refuses the request.
constexpr std::size_t smallestSector = 512;

constexpr std::pair<FileAccessFlags, const wchar_t*> flagNames[] = {
    {NoBuffering, L"NoBuffering"},
    {SequentialScan, L"SequentialScan"},
    {ExclusiveRead, L"ExclusiveRead"},
    {ExclusiveWrite, L"ExclusiveWrite"},
};

/// A file that is claimed for writing is emptied only once the claim is held, so that one that another job writes
/// keeps every byte of it.
int openFlags(FileOpenMode mode, FileAccessFlags flags)
{
    switch (mode) {
    case CreateNew: return O_RDWR | O_CREAT | O_EXCL;
    case CreateAlways: return O_RDWR | O_CREAT | (flags & ExclusiveWrite ? 0 : O_TRUNC);
    case OpenForReadWrite: return O_RDWR;
    default: return O_RDONLY;
    }
}

// The claims are locks of one byte each on the open file description (F_OFD_SETLK): they hold between the threads of
// one process as between processes, on local and network file systems, and the kernel lets them go as the last
// descriptor of the open file closes or the process ends, however it ends. They lie far past the end of any media
// file, as a share whose byte-range locks keep other handles from the bytes that they cover would keep this job's own
// second handle from its header.
constexpr off_t writingClaim = off_t{1} << 62;
constexpr off_t readingClaim = writingClaim + 1;

enum class Claim { Held, Refused, Unsupported };

Claim claim(int descriptor, short type, off_t where)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = where;
    lock.l_len = 1;
    if (TEMP_FAILURE_RETRY(::fcntl(descriptor, F_OFD_SETLK, &lock)) == 0)
        return Claim::Held;
    return errno == EAGAIN || errno == EACCES ? Claim::Refused : Claim::Unsupported;
}

/// False, with `errno` EBUSY, where another open file holds a claim that excludes this one's. A file system without
/// such locks (ENOLCK of a share without its lock service, EINVAL, EOPNOTSUPP) leaves the file unclaimed.
bool claimAsOpened(int descriptor, FileOpenMode mode, FileAccessFlags flags)
{
    const bool writes = mode != OpenForRead;
    bool refused = false;
    if (writes && (flags & ExclusiveWrite))
        refused = claim(descriptor, F_WRLCK, writingClaim) == Claim::Refused;
    if (!refused && (!writes || (flags & ExclusiveRead)))
        refused = claim(descriptor, writes ? F_WRLCK : F_RDLCK, readingClaim) == Claim::Refused;
    if (refused)
        errno = EBUSY;
    return !refused;
}

/// Whether another open file holds the shared claim of a reader. The claim is only looked at, so that a reader may
/// still open the file once it has been emptied, as one that follows a file as it grows does.
bool isReadElsewhere(int descriptor)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = readingClaim;
    lock.l_len = 1;
    return TEMP_FAILURE_RETRY(::fcntl(descriptor, F_OFD_GETLK, &lock)) == 0 && lock.l_type != F_UNLCK;
}

/// A device or a pipe has no bytes of its own to guard, and two jobs may well write to /dev/null at once.
bool claimAndEmpty(int descriptor, FileOpenMode mode, FileAccessFlags flags)
{
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return true;
    if (!claimAsOpened(descriptor, mode, flags))
        return false;
    if (mode != CreateAlways || !(flags & ExclusiveWrite))
        return true;
    // A reader that has the file's index goes on reading at its offsets, which would then hold this job's bytes.
    if (status.st_size > 0 && isReadElsewhere(descriptor)) {
        errno = ETXTBSY;
        return false;
    }
    return TEMP_FAILURE_RETRY(::ftruncate(descriptor, 0)) == 0;
}

/// Whether the open file is a regular one; if so, it is made to wait for its reads again.
bool isRegularFile(const fhandle& handle)
{
    struct stat status;
    if (::fstat(handle.descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const int flags = ::fcntl(handle.descriptor, F_GETFL);
    return flags >= 0 && ::fcntl(handle.descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

/// False when the file system has no direct I/O.
bool bypassCache(fhandle& handle, bool bypass)
{
    if (handle.bypassesCache != bypass && ::fcntl(handle.descriptor, F_SETFL, bypass ? O_DIRECT : 0) != 0)
        return false;
    handle.bypassesCache = bypass;
    return true;
}

/// One `read` or `write`: direct if it can be, through the cache if it is not aligned or is refused.
template <class SystemCall, class Byte>
ssize_t transferOnce(fhandle& handle, SystemCall call, Byte* data, std::size_t count)
{
    const bool isAligned = (reinterpret_cast<std::uintptr_t>(data) | count) % smallestSector == 0;
    bypassCache(handle, handle.mayBypassCache && isAligned);
    ssize_t result = TEMP_FAILURE_RETRY(call(handle.descriptor, data, count));
    if (result < 0 && errno == EINVAL && handle.bypassesCache && bypassCache(handle, false))
        result = TEMP_FAILURE_RETRY(call(handle.descriptor, data, count));
    return result;
}

/// The number of bytes moved, or -1 after an error before the first. `errno` tells why it is not `count`.
template <class SystemCall, class Byte>
std::int64_t transferAll(fhandle& handle, SystemCall call, Byte* data, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t result = transferOnce(handle, call, data + done, count - done);
        if (result < 0)
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        if (result == 0) {
            // The end of the file, which is no failure of the system's.
            errno = 0;
            break;
        }
        done += result;
    }
    return done;
}

} // namespace

std::wostream& operator<<(std::wostream& stream, FileAccessFlags flags)
{
    const wchar_t* separator = L"";
    for (const auto& [flag, name] : flagNames) {
        if (flags & flag)
            stream << std::exchange(separator, L"|") << name;
    }
    return stream;
}

bool fopen(fhandle*& handle, const std::wstring& path, FileOpenMode mode, FileAccessFlags flags)
{
    const std::string name = Utilities::StringHelper::wcstringToUTF8(path.c_str());
    auto file = std::make_unique<fhandle>();
    // Opening a pipe for reading would wait for its writer, beyond the reach of any time-out, and a device would be
    // read without end: what is read is a regular file, which the opening without waiting leaves unchanged.
    const bool reads = mode == OpenForRead;
    const std::optional<int> confined = reads ? ConfinedFile::openIfConfined(path) : std::nullopt;
    file->descriptor =
        confined
            ? *confined
            : TEMP_FAILURE_RETRY(::open(name.c_str(), openFlags(mode, flags) | O_CLOEXEC | (reads ? O_NONBLOCK : 0),
                                        newFilePermissions));
    if (file->descriptor < 0)
        return false;
    if (reads && !isRegularFile(*file)) {
        ::close(file->descriptor);
        errno = EPERM;
        return false;
    }
    if (!claimAndEmpty(file->descriptor, mode, flags)) {
        const UniqueDescriptor closing(file->descriptor);
        return false;
    }

    // O_DIRECT is set afterwards: an open that is refused for it may already have created the file.
    if (flags & NoBuffering) {
        file->mayBypassCache = bypassCache(*file, true);
        if (const int error = errno; !file->mayBypassCache)
            VANTREL_LOG_INFO(L"Failed to set F_NOCACHE flag opening a file. errno: " << error << L".");
    }
    handle = file.release();
    return true;
}

bool fclose(fhandle& handle)
{
    const std::unique_ptr<fhandle> file(&handle);
    return ::close(file->descriptor) == 0;
}

bool fflush(fhandle& handle)
{
    if (TEMP_FAILURE_RETRY(::fsync(handle.descriptor)) == 0)
        return true;
    // A device without storage of its own, such as /dev/null, has nothing to force and says so with EINVAL.
    const int failure = errno;
    struct stat file;
    const bool isDevice = ::fstat(handle.descriptor, &file) == 0 && !S_ISREG(file.st_mode);
    errno = failure;
    return failure == EINVAL && isDevice;
}

bool fconfirm(fhandle& handle)
{
    const int duplicate = ::fcntl(handle.descriptor, F_DUPFD_CLOEXEC, 0);
    return duplicate >= 0 && ::close(duplicate) == 0;
}

std::optional<fstanding> fstandingof(fhandle& handle, const std::wstring& path, bool lookAtPath)
{
    struct stat opened {};
    if (::fstat(handle.descriptor, &opened) != 0 || !S_ISREG(opened.st_mode))
        return std::nullopt;
    fstanding standing{.size = static_cast<std::uint64_t>(opened.st_size), .isNamed = opened.st_nlink > 0};
    if (lookAtPath) {
        struct stat named {};
        const std::string name = Utilities::StringHelper::wcstringToUTF8(path.c_str());
        standing.isAtPath =
            ::stat(name.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    }
    return standing;
}

bool fisdirect(const fhandle& handle)
{
    // tmpfs accepts O_DIRECT, but its cache is all there is.
    struct statfs volume;
    return handle.mayBypassCache && !(::fstatfs(handle.descriptor, &volume) == 0 && volume.f_type == TMPFS_MAGIC);
}

bool fisseekable(fhandle& handle)
{
    return ::lseek(handle.descriptor, 0, SEEK_CUR) >= 0;
}

std::int64_t ftell(fhandle& handle)
{
    return fseek(handle, 0, Current);
}

std::int64_t fseek(fhandle& handle, std::int64_t offset, SeekOrigin origin)
{
    return ::lseek(handle.descriptor, offset, origin == Current ? SEEK_CUR : origin == End ? SEEK_END : SEEK_SET);
}

bool fextend(fhandle& handle, std::uint64_t from, std::uint64_t count)
{
    // Not posix_fallocate, which writes the zeros itself where the file system cannot claim room.
    const off_t start = static_cast<off_t>(from);
    const off_t length = static_cast<off_t>(count);
    struct stat file;
    const std::optional<off_t> lengthBefore =
        ::fstat(handle.descriptor, &file) == 0 && S_ISREG(file.st_mode) ? std::optional(file.st_size) : std::nullopt;
    if (TEMP_FAILURE_RETRY(::fallocate(handle.descriptor, 0, start, length)) == 0)
        return true;
    const int failure = errno;
    if (islackofroom(failure)) {
        // A file system may have claimed part of it, and lengthened the file that far.
        if (lengthBefore)
            TEMP_FAILURE_RETRY(::ftruncate(handle.descriptor, *lengthBefore));
        errno = failure;
        return false;
    }
    // No such call for this file system (EOPNOTSUPP, ENOSYS), or not a regular file (ENODEV, ESPIPE); any other
    // failure meets the same again below, or when the bytes are written instead. A file that reaches past the run
    // already keeps its length.
    if (lengthBefore && *lengthBefore >= start + length)
        return true;
    return TEMP_FAILURE_RETRY(::ftruncate(handle.descriptor, start + length)) == 0;
}

bool islackofroom(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

std::int64_t fwrite(fhandle& handle, const void* data, std::size_t count)
{
    return transferAll(handle, ::write, static_cast<const char*>(data), count);
}

std::size_t fread(fhandle& handle, void* data, std::size_t count)
{
    const std::int64_t done = transferAll(handle, ::read, static_cast<char*>(data), count);
    return done < 0 ? 0 : done;
}

std::size_t freadat(fhandle& handle, void* data, std::size_t count, std::uint64_t offset)
{
    char* const start = static_cast<char*>(data);
    const auto readAt = [start, offset](int descriptor, char* into, std::size_t size) {
        return ::pread(descriptor, into, size, static_cast<off_t>(offset + (into - start)));
    };
    const std::int64_t done = transferAll(handle, readAt, start, count);
    return done < 0 ? 0 : done;
}

namespace {

/// The most that one call hands to the system. The parts are not read in advance: essence that waited in a queue is in
/// memory by then, but the system's copy of a part that lies at its file offset's place within a cache line keeps up
/// with memory, and a pass of loads before it only added its own time.
constexpr std::size_t bytesACall = 128 << 10;

} // namespace

std::int64_t fwritegathered(fhandle& handle, std::span<const std::span<const std::uint8_t>> pieces, std::int64_t offset)
{
    constexpr std::size_t piecesACall = 64;
    if (!bypassCache(handle, false))
        return -1;
    std::int64_t done = 0;
    std::size_t next = 0;
    std::size_t doneOfNext = 0; ///< Of the piece `next`, which a short write may have cut.
    for (;;) {
        while (next < pieces.size() && doneOfNext == pieces[next].size())
            ++next, doneOfNext = 0;
        if (next == pieces.size())
            return done;

        iovec vectors[piecesACall];
        int count = 0;
        std::size_t bytes = 0;
        for (std::size_t piece = next; piece < pieces.size() && count < int{piecesACall} && bytes < bytesACall;
             ++piece) {
            const std::size_t skipped = piece == next ? doneOfNext : 0;
            const std::size_t size = std::min(pieces[piece].size() - skipped, bytesACall - bytes);
            vectors[count++] = {const_cast<std::uint8_t*>(pieces[piece].data()) + skipped, size};
            bytes += size;
        }
        const ssize_t result = TEMP_FAILURE_RETRY(::pwritev(handle.descriptor, vectors, count, offset + done));
        if (result <= 0) {
            if (result == 0)
                errno = ENOSPC; // Nothing taken of a write that was not empty.
            return done > 0 ? done : -1;
        }
        done += result;
        for (std::size_t left = static_cast<std::size_t>(result); left > 0;) {
            const std::size_t step = std::min(left, pieces[next].size() - doneOfNext);
            left -= step;
            doneOfNext += step;
            if (doneOfNext == pieces[next].size())
                ++next, doneOfNext = 0;
        }
    }
}

} // namespace Kiv::DataIO::FileIO
