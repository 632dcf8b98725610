#pragma once

#include "Kiv/DataIO/FileIO.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Kiv::DataIO {

/// Owns an open file and keeps its position. It does no buffering and asks no alignment of any request.
/// A failure throws `IOError`, and an operation on a closed handler `InvalidState`. For one thread at a time.
///
/// The position is its own: in a file that can be sought, a seek from the start or from the position moves it alone.
/// Gathered writes name their offsets to the system, and so do reads unless the descriptor's offset stands at the
/// position already, where they move it on; a plain write moves it to the position first where it stands elsewhere.
class FileHandler {
public:
    FileHandler() = default;
    FileHandler(const std::wstring& path, FileIO::FileOpenMode mode, FileIO::FileAccessFlags flags = FileIO::NoFlags);
    ~FileHandler();
    FileHandler(const FileHandler&) = delete;
    FileHandler& operator=(const FileHandler&) = delete;

    /// Closes any open file first and starts at position 0. A file that another open holds against this one (see
    /// `FileIO::FileAccessFlags`) throws `IOError` saying that another job has it.
    bool open(const std::wstring& path, FileIO::FileOpenMode mode, FileIO::FileAccessFlags flags = FileIO::NoFlags);
    /// Does not throw. False, with `errno` set, when the system's close failed: what was written may be lost.
    bool close();

    bool valid() const { return m_handle != nullptr; }
    FileIO::fhandle* native_handle() { return m_handle; }
    void checkState() const;

    /// Forces what was written to the device.
    bool flush();
    /// Throws if closing the file now would report that a write has failed.
    void confirmWrites();
    /// Throws `IOError` where another program has taken the file from under its writer: removed it, cut it to fewer
    /// than the `length` bytes written into it, or (with `lookAtPath`) moved it or put another file at its path.
    /// Bytes written after such a cut land past a hole of zeros, so a writer asks before each write that may follow
    /// one, and once more as it finishes. A pipe or a device passes.
    void confirmInPlace(std::uint64_t length, bool lookAtPath);
    /// Whether `NoBuffering` was asked for and means something on this file system.
    bool bypassesCache() const { return m_handle && FileIO::fisdirect(*m_handle); }
    /// False for a pipe and the like, which `seek` and `size` refuse.
    bool isSeekable() const { return m_handle && m_seekable; }
    std::uint64_t seek(std::int64_t offset, FileIO::SeekOrigin origin = FileIO::Begin);
    std::uint64_t position() const;
    std::uint64_t size();
    /// Makes the file reach at least `count` bytes past the position, with zeros that take their room on the disk at
    /// once without being written (bytes that it holds there already stay), and moves the position past them. Where
    /// the room is not there it throws as a write of those zeros does; false, the file as it was, where it cannot be
    /// lengthened, as for some devices.
    bool extend(std::uint64_t count);

    /// These move exactly `count` bytes or throw and leave the position as it was. A count of 0 fails.
    std::size_t write(const void* data, std::size_t count);
    std::size_t read(void* data, std::size_t count);
    std::size_t read_unaligned(void* data, std::size_t count) { return read(data, count); }
    /// The pieces one after the other, through the system's cache, in as few calls as they take; the same as
    /// `write` of each, empty pieces aside.
    std::size_t writeGathered(std::span<const std::span<const std::uint8_t>> pieces);

    /// Fails for an empty file.
    static std::basic_string<unsigned char> readAll(const std::wstring& path,
                                                    FileIO::FileAccessFlags flags = FileIO::NoFlags);
    /// Creates or replaces the file, and returns the result of `close`.
    static bool writeAll(const std::wstring& path, const void* data, std::size_t count,
                         FileIO::FileAccessFlags flags = FileIO::NoFlags);

private:
    /// For a file that another open holds against this one's, or that another reads and this one would empty.
    [[noreturn]] static void refuseFileInUse(const std::wstring& path, FileIO::FileOpenMode mode,
                                             FileIO::FileAccessFlags flags, bool isRead);
    /// `error` is the `errno` of the failure, or 0 where it has no reason to give.
    [[noreturn]] void failTransfer(const wchar_t* verb, std::size_t count, const std::wstring& shortfall, int error);
    /// Which file, and for a lack of room what ran out.
    std::wstring whatFailed(int error) const;
    /// The access flags where there are any, and the system's reason where there is one.
    std::wstring flagsAndReason(int error) const;

    /// Moves the descriptor's own offset, and gives where it is.
    std::uint64_t seekDescriptor(std::int64_t offset, FileIO::SeekOrigin origin);

    FileIO::fhandle* m_handle = nullptr;
    std::wstring m_path;
    FileIO::FileAccessFlags m_accessFlags = FileIO::NoFlags;
    std::uint64_t m_position = 0;
    std::uint64_t m_descriptorOffset = 0; ///< Where the system's own offset of the descriptor is.
    bool m_seekable = false;
};

} // namespace Kiv::DataIO
