#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>

/// The file system, by wide paths that become UTF-8 names whatever the process's locale.
namespace Kiv::DataIO::FileIO {

enum FileOpenMode : std::uint32_t {
    OpenForRead = 0,
    CreateNew = 1,    ///< For reading and writing; fails if the file exists.
    CreateAlways = 2, ///< For reading and writing; empties a file that exists.
    OpenForReadWrite = 3,
};

/// A bit set. `SequentialScan` is only shown in messages.
///
/// The exclusive flags claim a regular file for as long as it is open, against every other open of it, by this process
/// or by another: one opened with `ExclusiveWrite` to be written is refused while another holds it so, and one opened
/// with `ExclusiveRead` to be written is refused while another has it open to be read. A file opened to be read is
/// refused while another holds it with `ExclusiveRead`. A file system without locks leaves files unclaimed.
enum FileAccessFlags : std::uint32_t {
    NoFlags = 0,
    NoBuffering = 1, ///< Aligned requests bypass the system's cache where the file system allows; none fails for it.
    SequentialScan = 2,
    ExclusiveRead = 4,
    /// With `CreateAlways`, a file that another holds so, or that another has open to be read, is refused before it
    /// is emptied.
    ExclusiveWrite = 8,
};

enum SeekOrigin : std::uint32_t { Begin = 0, Current = 1, End = 2 };

constexpr FileAccessFlags operator~(FileAccessFlags flags)
{
    return FileAccessFlags{~std::uint32_t{flags}};
}

constexpr FileAccessFlags operator&(FileAccessFlags a, FileAccessFlags b)
{
    return FileAccessFlags{std::uint32_t{a} & std::uint32_t{b}};
}

constexpr FileAccessFlags operator|(FileAccessFlags a, FileAccessFlags b)
{
    return FileAccessFlags{std::uint32_t{a} | std::uint32_t{b}};
}

constexpr FileAccessFlags& operator&=(FileAccessFlags& a, FileAccessFlags b)
{
    return a = a & b;
}

constexpr FileAccessFlags& operator|=(FileAccessFlags& a, FileAccessFlags b)
{
    return a = a | b;
}

/// The names of the set bits, joined by "|".
std::wostream& operator<<(std::wostream& stream, FileAccessFlags flags);

// An empty path makes these do nothing and answer false or 0. They pass on the errors of boost.filesystem.
bool exists(const std::wstring& path);
bool is_directory(const std::wstring& path);
bool is_regular_file(const std::wstring& path);
/// Whether both name one existing file, through whatever links; false where either does not exist.
bool equivalent(const std::wstring& first, const std::wstring& second);
/// False when the directory was there already.
bool create_directory(const std::wstring& path);
/// Removes a file or an empty directory; false when there was none.
bool remove(const std::wstring& path);
/// Copies a file, a symbolic link, or a directory without its contents.
void copy(const std::wstring& from, const std::wstring& to);
void permissions(const std::wstring& path, unsigned permissionBits);

// An empty path makes these do nothing as well. They throw `IOError`.
bool is_empty(const std::wstring& path);
/// False when the directory was there already.
bool create_directories(const std::wstring& path);
/// Returns the number of entries removed.
std::uint64_t remove_all(const std::wstring& path);
void copy_file(const std::wstring& from, const std::wstring& to, bool overwrite);
void rename(const std::wstring& from, const std::wstring& to);
/// What offsets, sizes and buffers of unbuffered transfers are to be multiples of on the volume that holds, or would
/// hold, the path; 0 when that cannot be told.
std::size_t fioalignment(const std::wstring& path);

/// Throws `IOError` when the file cannot be opened.
std::uint64_t file_size(const std::wstring& path);

/// The path by which a target reaches the folder that the path leads to, once the folders that are missing on the way
/// are made: those steps of it that do not exist yet are taken from its text, as no folder is there to go through and
/// back (`new/../clip` is `clip`, and `new` is never made), while the part that exists is left for the system to
/// resolve, through its links. Where that is the place that the path's plain form names, as it is where no link is
/// gone back from, that form. Throws `IOError` where the path cannot be looked up.
std::wstring reachablePath(const std::wstring& path);
/// The name of the folder that the path leads to: a closing separator or "." does not count, and ".." ends in the
/// folder that the system finds there.
std::wstring folderName(const std::wstring& path);

/// An open file of the layer beneath `FileHandler`, whose functions report a failure by their result and `errno`.
struct fhandle;

/// A file is opened for reading only if it is a regular one, and without waiting for a pipe's writer. A path of a
/// living `ConfinedFile` is opened beneath its folder, and throws `OperationNotAllowed` if it leads out of it. A file
/// that another open holds against this one (see `FileAccessFlags`) fails with EBUSY, and one that would be emptied
/// under a reader with ETXTBSY; either is left as it was.
bool fopen(fhandle*& handle, const std::wstring& path, FileOpenMode mode, FileAccessFlags flags);
/// Frees the handle whatever the result.
bool fclose(fhandle& handle);
/// Forces what was written to the device; true for a device that keeps nothing to force.
bool fflush(fhandle& handle);
/// Reports what `fclose` would: a network file system may say only then that a write has failed.
bool fconfirm(fhandle& handle);
/// What other programs may have made of an open regular file: its length now, whether any name is left to it, and
/// whether `path` still leads to it rather than to another file or to none.
struct fstanding {
    std::uint64_t size = 0;
    bool isNamed = true;
    bool isAtPath = true;
};
/// Empty for a pipe, a device and the like, which have no such standing, or where the system cannot tell.
/// `path` is looked up only where `lookAtPath` is set.
std::optional<fstanding> fstandingof(fhandle& handle, const std::wstring& path, bool lookAtPath);
/// Whether aligned requests really go past the system's cache.
bool fisdirect(const fhandle& handle);
/// False for a pipe, a socket or a terminal, which are written and read only in turn.
bool fisseekable(fhandle& handle);
/// These give the offset reached, or -1.
std::int64_t ftell(fhandle& handle);
std::int64_t fseek(fhandle& handle, std::int64_t offset, SeekOrigin origin);
/// Makes the `count` bytes from `from` on part of the file, which is then at least `from + count` bytes long: those
/// that it gains read as zeros, and those that it held already stay as they were. The file system claims their room at
/// once without their being written, so that a disk too full for them fails here and not when they are written over.
/// Where it keeps no room ahead of the bytes, or the file is not a regular one, the file is only given its new length.
/// False, with `errno` set, where that fails too (as for a device) or the room is not there (ENOSPC, EDQUOT, or EFBIG
/// beyond the largest file allowed), which leaves the file as long as it was.
bool fextend(fhandle& handle, std::uint64_t from, std::uint64_t count);
/// Whether `errno` says that the room for a write is not there.
bool islackofroom(int error);
/// Fewer than `count` only after an error; -1 when that came before the first byte.
std::int64_t fwrite(fhandle& handle, const void* data, std::size_t count);
/// Fewer than `count` only at the end of the file or after an error.
std::size_t fread(fhandle& handle, void* data, std::size_t count);
/// The same from `offset` on, which leaves the handle's own position where it was.
std::size_t freadat(fhandle& handle, void* data, std::size_t count, std::uint64_t offset);
/// The pieces one after the other from `offset` on, through the system's cache, in calls of up to 128 KiB, each read
/// into this core's cache just before it; the handle's own position stays. Fewer bytes than they hold only after an
/// error; -1 when that came before the first.
std::int64_t fwritegathered(fhandle& handle, std::span<const std::span<const std::uint8_t>> pieces,
                            std::int64_t offset);

} // namespace Kiv::DataIO::FileIO
