#include "tests/Support/FaultyDisk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>

#include <cstdio>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();

struct Disk {
    std::atomic<bool> armed = false;
    std::string folder; ///< Set while not armed.
    std::atomic<std::uint64_t> capacity = unlimited;
    std::atomic<bool> closingFails = false;
    std::atomic<std::uint64_t> listable = unlimited;
    std::mutex listedLock;
    std::map<DIR*, std::uint64_t> listed; ///< The entries that each listing has been asked for.
    std::atomic<bool> claimsRefused = false;
    std::atomic<bool> removalFreesRoom = false;
    std::atomic<std::uint64_t> mostACall = unlimited;
    std::atomic<std::uint64_t> written = 0;
    std::atomic<std::uint64_t> readable = unlimited;
    std::atomic<std::uint64_t> cutAt = unlimited;
    std::atomic<std::uint64_t> read = 0;
    std::atomic<int> failures = 0;
};

Disk disk;

template <class Function>
Function* next(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

using Read = ssize_t(int, void*, size_t);
using ReadStream = size_t(void*, size_t, size_t, FILE*);
using ReadAt = ssize_t(int, void*, size_t, off_t);
using Write = ssize_t(int, const void*, size_t);
using WriteVector = ssize_t(int, const iovec*, int, off_t);
using Descriptor = int(int);
using Allocate = int(int, int, off_t, off_t);
using Remove = int(const char*);
using ReadFolder = dirent*(DIR*);
using CloseFolder = int(DIR*);

// The C library's functions, each looked up on first use, whenever that comes.
Read* realRead()
{
    static Read* const real = next<Read>("read");
    return real;
}

ReadStream* realFread()
{
    static ReadStream* const real = next<ReadStream>("fread");
    return real;
}

ReadAt* realPread()
{
    static ReadAt* const real = next<ReadAt>("pread");
    return real;
}

Write* realWrite()
{
    static Write* const real = next<Write>("write");
    return real;
}

WriteVector* realPwritev()
{
    static WriteVector* const real = next<WriteVector>("pwritev");
    return real;
}

Allocate* realFallocate()
{
    static Allocate* const real = next<Allocate>("fallocate");
    return real;
}

Remove* realRemove()
{
    static Remove* const real = next<Remove>("remove");
    return real;
}

Remove* realUnlink()
{
    static Remove* const real = next<Remove>("unlink");
    return real;
}

Descriptor* realFsync()
{
    static Descriptor* const real = next<Descriptor>("fsync");
    return real;
}

Descriptor* realClose()
{
    static Descriptor* const real = next<Descriptor>("close");
    return real;
}

ReadFolder* realReaddir()
{
    static ReadFolder* const real = next<ReadFolder>("readdir");
    return real;
}

CloseFolder* realClosedir()
{
    static CloseFolder* const real = next<CloseFolder>("closedir");
    return real;
}

// Also looked up before main, so that the first use does not come from a sanitizer: its report closes the files that
// it read the symbols from while it holds its own allocator, and the dynamic linker's look-up then frees memory
// through it. The thread sanitizer takes that for a fault of its own and hangs, and the race is never shown.
__attribute__((constructor)) void lookUpTheRealFunctions()
{
    realRead();
    realPread();
    realFread();
    realWrite();
    realPwritev();
    realFallocate();
    realRemove();
    realUnlink();
    realFsync();
    realClose();
    realReaddir();
    realClosedir();
}

/// Whether a path names a file in the folder, or below it.
bool isInFolder(std::string_view path)
{
    return path.size() > disk.folder.size() && path.starts_with(disk.folder) && path[disk.folder.size()] == '/';
}

bool isOnDisk(int descriptor)
{
    if (!disk.armed.load(std::memory_order_acquire))
        return false;
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length <= 0)
        return false;
    return isInFolder(std::string_view(target, length));
}

/// The room that a plain file of the folder takes, which its removal gives back; 0 for anything else.
std::uint64_t roomOf(const char* path)
{
    if (!disk.armed.load(std::memory_order_acquire) || !disk.removalFreesRoom)
        return 0;
    char resolved[PATH_MAX];
    struct stat file;
    if (!::realpath(path, resolved) || !isInFolder(resolved) || ::lstat(resolved, &file) != 0 || !S_ISREG(file.st_mode))
        return 0;
    return static_cast<std::uint64_t>(file.st_size);
}

void giveBack(std::uint64_t room)
{
    for (std::uint64_t used = disk.written.load();
         room > 0 && !disk.written.compare_exchange_weak(used, used - std::min(used, room));) {
    }
}

/// Takes up to `count` bytes of what `taken` may still grow by before it reaches `limit`, at once, so that callers on
/// several threads cannot take the same bytes; where none is left, counts a failure and sets `error`.
std::size_t claimBefore(std::atomic<std::uint64_t>& taken, const std::atomic<std::uint64_t>& limit, std::size_t count,
                        int error)
{
    std::uint64_t done = taken.load();
    std::uint64_t fits = 0;
    do {
        const std::uint64_t bound = limit.load();
        fits = std::min<std::uint64_t>(done >= bound ? 0 : bound - done, count);
    } while (fits > 0 && !taken.compare_exchange_weak(done, done + fits));
    if (fits == 0 && count > 0) {
        ++disk.failures;
        errno = error;
    }
    return static_cast<std::size_t>(fits);
}

/// How much of `count` bytes one write may move: what still fits, and no more than a call may, counted as written at
/// once; 0 sets ENOSPC.
std::size_t claimRoom(std::size_t count)
{
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, disk.mostACall.load()));
    return claimBefore(disk.written, disk.capacity, count, ENOSPC);
}

/// Gives back the room claimed for a write that moved less.
void releaseRoom(std::size_t claimed, ssize_t done)
{
    giveBack(claimed - static_cast<std::size_t>(std::max<ssize_t>(done, 0)));
}

/// How much of `count` bytes one read may move: what comes before the mark, counted as read at once; 0 sets EIO.
std::size_t claimReading(std::size_t count)
{
    return claimBefore(disk.read, disk.readable, count, EIO);
}

/// Where a read of `count` bytes at `position` of a file crosses the mark of `cutFileAsItIsRead`, cuts the file there,
/// once, as another program would.
void cutWhereCrossed(int descriptor, off_t position, std::size_t count)
{
    std::uint64_t mark = disk.cutAt.load();
    const std::uint64_t done = disk.read.load();
    if (mark == unlimited || done + count <= mark || position < 0 ||
        !disk.cutAt.compare_exchange_strong(mark, unlimited))
        return;
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    char path[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
    if (length <= 0)
        return;
    path[length] = '\0';
    if (::truncate(path, position + static_cast<off_t>(mark > done ? mark - done : 0)) == 0)
        ++disk.failures;
}

/// Reads what the disk lets one call read with `call`, and gives back the claim on what it did not read.
template <class Call>
ssize_t readFromDisk(std::size_t count, Call call)
{
    const std::size_t fits = claimReading(count);
    if (fits == 0 && count > 0)
        return -1;
    const ssize_t done = call(fits);
    disk.read -= fits - static_cast<std::size_t>(std::max<ssize_t>(done, 0));
    return done;
}

int failedClosing(int result)
{
    if (result != 0 || !disk.closingFails)
        return result;
    ++disk.failures;
    errno = EIO;
    return -1;
}

} // namespace

// Exported in spite of the hidden default, so that the dynamic linker binds the library's calls to these.
#define VANTREL_STAND_IN __attribute__((visibility("default")))

extern "C" {

VANTREL_STAND_IN ssize_t read(int descriptor, void* data, size_t count)
{
    Read* const real = realRead();
    if (!isOnDisk(descriptor))
        return real(descriptor, data, count);
    cutWhereCrossed(descriptor, ::lseek(descriptor, 0, SEEK_CUR), count);
    return readFromDisk(count, [&](std::size_t fits) { return real(descriptor, data, fits); });
}

VANTREL_STAND_IN ssize_t pread(int descriptor, void* data, size_t count, off_t offset)
{
    ReadAt* const real = realPread();
    if (!isOnDisk(descriptor))
        return real(descriptor, data, count, offset);
    cutWhereCrossed(descriptor, offset, count);
    return readFromDisk(count, [&](std::size_t fits) { return real(descriptor, data, fits, offset); });
}

VANTREL_STAND_IN size_t fread(void* data, size_t size, size_t count, FILE* stream)
{
    ReadStream* const real = realFread();
    if (size == 0 || count == 0 || !isOnDisk(::fileno(stream)))
        return real(data, size, count, stream);
    // What the stream gives counts as read, whatever the C library reads ahead into its buffer. A read that the mark
    // cuts short sets the stream's error flag, as a failed read of the C library's own does, with the part before it.
    const std::size_t asked = size * count;
    cutWhereCrossed(::fileno(stream), ::ftello(stream), asked);
    const std::size_t fits = claimReading(asked);
    const std::size_t done = fits == 0 ? 0 : real(data, 1, fits, stream);
    disk.read -= fits - done;
    if (fits < asked && !std::feof(stream)) {
        if (fits > 0)
            ++disk.failures;
        ::flockfile(stream);
        stream->_flags |= _IO_ERR_SEEN;
        ::funlockfile(stream);
        errno = EIO;
    }
    return done / size;
}

VANTREL_STAND_IN ssize_t write(int descriptor, const void* data, size_t count)
{
    Write* const real = realWrite();
    if (!isOnDisk(descriptor))
        return real(descriptor, data, count);
    const std::size_t fits = claimRoom(count);
    if (fits == 0 && count > 0)
        return -1;
    const ssize_t done = real(descriptor, data, fits);
    releaseRoom(fits, done);
    return done;
}

VANTREL_STAND_IN ssize_t pwritev(int descriptor, const struct iovec* pieces, int count, off_t offset)
{
    WriteVector* const real = realPwritev();
    if (!isOnDisk(descriptor))
        return real(descriptor, pieces, count, offset);
    std::size_t total = 0;
    for (int index = 0; index < count; ++index)
        total += pieces[index].iov_len;
    const std::size_t fits = claimRoom(total);
    if (fits == 0 && total > 0)
        return -1;
    // Moves the leading pieces that fit whole and the part of the next one that does.
    iovec trimmed[IOV_MAX];
    int kept = 0;
    for (std::size_t left = fits; kept < count && left > 0; ++kept) {
        trimmed[kept] = pieces[kept];
        trimmed[kept].iov_len = std::min(left, pieces[kept].iov_len);
        left -= trimmed[kept].iov_len;
    }
    const ssize_t done = real(descriptor, trimmed, kept, offset);
    releaseRoom(fits, done);
    return done;
}

VANTREL_STAND_IN int fallocate(int descriptor, int mode, off_t offset, off_t length)
{
    Allocate* const real = realFallocate();
    if (!isOnDisk(descriptor))
        return real(descriptor, mode, offset, length);
    if (disk.claimsRefused) {
        ++disk.failures;
        errno = EOPNOTSUPP;
        return -1;
    }
    // The whole claim or nothing, which the call leaves as it found it.
    const auto count = static_cast<std::uint64_t>(length);
    std::uint64_t used = disk.written.load();
    do {
        const std::uint64_t capacity = disk.capacity.load();
        if (used > capacity || capacity - used < count) {
            ++disk.failures;
            errno = ENOSPC;
            return -1;
        }
    } while (!disk.written.compare_exchange_weak(used, used + count));
    const int result = real(descriptor, mode, offset, length);
    if (result != 0)
        giveBack(count);
    return result;
}

VANTREL_STAND_IN int fsync(int descriptor)
{
    Descriptor* const real = realFsync();
    const bool onDisk = isOnDisk(descriptor);
    const int result = real(descriptor);
    return onDisk ? failedClosing(result) : result;
}

VANTREL_STAND_IN int remove(const char* path) noexcept
{
    const std::uint64_t room = roomOf(path);
    const int result = realRemove()(path);
    if (result == 0)
        giveBack(room);
    return result;
}

VANTREL_STAND_IN int unlink(const char* path) noexcept
{
    const std::uint64_t room = roomOf(path);
    const int result = realUnlink()(path);
    if (result == 0)
        giveBack(room);
    return result;
}

VANTREL_STAND_IN int close(int descriptor)
{
    Descriptor* const real = realClose();
    const bool onDisk = isOnDisk(descriptor);
    const int result = real(descriptor);
    return onDisk ? failedClosing(result) : result;
}

VANTREL_STAND_IN dirent* readdir(DIR* folder)
{
    ReadFolder* const real = realReaddir();
    if (disk.listable == unlimited || !isOnDisk(::dirfd(folder)))
        return real(folder);
    {
        const std::lock_guard lock(disk.listedLock);
        if (disk.listed[folder]++ < disk.listable)
            return real(folder);
    }
    ++disk.failures;
    errno = EIO;
    return nullptr;
}

// A listing that a later one takes the memory of must not pass its count on to it.
VANTREL_STAND_IN int closedir(DIR* folder)
{
    if (disk.armed.load(std::memory_order_acquire)) {
        const std::lock_guard lock(disk.listedLock);
        disk.listed.erase(folder);
    }
    return realClosedir()(folder);
}

} // extern "C"

namespace TestSupport {

FaultyDisk::FaultyDisk(const std::string& folder)
{
    disk.armed = false;
    char resolved[PATH_MAX];
    disk.folder = ::realpath(folder.c_str(), resolved) ? resolved : folder;
    disk.capacity = unlimited;
    disk.closingFails = false;
    disk.listable = unlimited;
    disk.claimsRefused = false;
    disk.removalFreesRoom = false;
    disk.mostACall = unlimited;
    disk.written = 0;
    disk.readable = unlimited;
    disk.cutAt = unlimited;
    disk.read = 0;
    disk.failures = 0;
    disk.armed.store(true, std::memory_order_release);
}

FaultyDisk::~FaultyDisk()
{
    disk.armed = false;
}

void FaultyDisk::fillAfter(std::uint64_t bytes)
{
    disk.capacity = bytes;
}

void FaultyDisk::cutWritesAt(std::uint64_t bytes)
{
    disk.mostACall = std::max<std::uint64_t>(bytes, 1);
}

void FaultyDisk::refuseClaims()
{
    disk.claimsRefused = true;
}

void FaultyDisk::freeRoomOnRemoval()
{
    disk.removalFreesRoom = true;
}

void FaultyDisk::failClosing()
{
    disk.closingFails = true;
}

void FaultyDisk::failListingAfter(std::uint64_t entries)
{
    const std::lock_guard lock(disk.listedLock);
    disk.listed.clear();
    disk.listable = entries;
}

void FaultyDisk::failReadsAfter(std::uint64_t bytes)
{
    disk.readable = bytes;
}

void FaultyDisk::cutFileAsItIsRead(std::uint64_t bytes)
{
    disk.cutAt = bytes;
}

std::uint64_t FaultyDisk::read() const
{
    return disk.read;
}

std::uint64_t FaultyDisk::written() const
{
    return disk.written;
}

int FaultyDisk::failures() const
{
    return disk.failures;
}

} // namespace TestSupport
