#pragma once

#include <cstdint>
#include <string>

namespace TestSupport {

/// Makes the files of one folder fail as a full or failing disk does. The process's `read`, `pread`, `fread`, `write`,
/// `pwritev`, `fallocate`, `fsync`, `close`, `remove`, `unlink`, `readdir` and `closedir` are replaced by ones that
/// pass everything else on to the C library, so the library's own code meets the errors where a real disk would raise
/// them. One may exist at a time; it is meant for the thread that runs the job.
class FaultyDisk final {
public:
    /// Counts what is written into `folder` and fails nothing until told to.
    explicit FaultyDisk(const std::string& folder);
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    /// The disk is full once `bytes` have been written into the folder: a write that crosses the mark moves what
    /// fits and the next one fails with ENOSPC. Room claimed ahead with `fallocate` counts as written, and a claim
    /// that does not fit whole fails with ENOSPC.
    void fillAfter(std::uint64_t bytes);
    /// Removing a plain file of the folder gives back the room that it took, so that a full disk takes writes again
    /// once a failed job's files are gone, as a real one does.
    void freeRoomOnRemoval();
    /// `fallocate` fails with EOPNOTSUPP, as on a file system that cannot claim room ahead of the bytes.
    void refuseClaims();
    /// A write moves at most `bytes` and reports how many it moved, as one that a signal interrupts does.
    void cutWritesAt(std::uint64_t bytes);
    /// `fsync` and `close` of the folder's files report EIO, as a network share does for write-back it lost. The
    /// descriptor is closed all the same.
    void failClosing();

    /// The disk cannot read past `bytes` read from the folder's files: a read that crosses the mark moves what comes
    /// before it, as a short read, and every read after it fails with EIO, as a damaged sector or a lost share does.
    /// A stream's read that crosses it gives what comes before it with the stream's error flag set.
    void failReadsAfter(std::uint64_t bytes);
    /// The file whose read crosses `bytes` read from the folder's files is cut there, as by another program: that read
    /// comes short, and the file then ends where it did.
    void cutFileAsItIsRead(std::uint64_t bytes);
    /// Listing a folder below the folder gives its first `entries` entries, "." and ".." among them, and then fails
    /// with EIO, as a damaged disk or a share lost midway does.
    void failListingAfter(std::uint64_t entries);

    /// Bytes read from the folder so far.
    std::uint64_t read() const;
    /// Bytes written or claimed into the folder so far.
    std::uint64_t written() const;
    /// Calls that were made to fail.
    int failures() const;
};

} // namespace TestSupport
