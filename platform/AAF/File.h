#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct iovec;

namespace Moravel14::Zuvo::Generic {

/// An open file, read and written at given offsets, so that threads may share it. Failures throw `IOError`.
class File {
public:
    /// Nothing unless a regular file can be opened there.
    static std::optional<File> openForReading(const std::wstring& path);

    /// Nothing if something is there already.
    static std::optional<File> create(const std::wstring& path);

    /// A file in the folder of `path` that has no name there until `closeAndName` gives it that path, so that nobody
    /// sees half of it and a process that ends meanwhile leaves nothing. Nothing where the file system makes no such
    /// files, or where the names of open files cannot be reached, through which it is linked.
    static std::optional<File> createUnnamed(const std::wstring& path);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    const std::wstring& path() const { return m_path; }
    std::uint64_t size() const;

    /// Gives the number of bytes, which is smaller only at the end.
    std::uint64_t read(std::uint64_t offset, std::span<std::uint8_t> buffer) const;

    /// A write fails, as `close` does, where another program has removed the file or cut it shorter than what was
    /// written into it: the bytes would land past a hole of zeros, in a file that is no longer whole.
    void write(std::uint64_t offset, std::span<const std::uint8_t> bytes);

    /// One piece after the other; the list is used up.
    void write(std::uint64_t offset, std::span<iovec> pieces);

    /// Unlike the destructor, this reports a failure, and also a file that is no longer at its path whole.
    void close();

    /// Closes a file of `createUnnamed` as `close` does, and only then gives it its path, so that one whose closing
    /// fails is left without a name. Throws `IOError`, also where something is there already, which stays.
    void closeAndName();

private:
    File(int descriptor, std::wstring path) : m_descriptor(descriptor), m_path(std::move(path)) {}

    /// Throws where the file does not hold every byte written into it, or, with `lookAtPath`, is not at its path.
    void confirmInPlace(bool lookAtPath) const;

    int m_descriptor;
    std::wstring m_path;
    std::uint64_t m_written = 0; ///< The end of the furthest write.
    bool m_isUnnamed = false;    ///< Not yet at `m_path`, by design.
};

bool fileExists(const std::wstring& path);
void createFolders(const std::wstring& path);

/// Throws `IOError`, also if something is at the new path.
void moveWithoutReplacing(const std::wstring& from, const std::wstring& to);

/// Writes a new file at the path, which never replaces what is there and has no name until it is whole: written
/// without one where the file system allows it, or else as a hidden file beside the path (`temporaryPathOf`), moved
/// there once closed, which a process that ends meanwhile leaves behind. Throws `IOError`.
void saveNewFile(const std::wstring& path, std::span<const std::uint8_t> bytes);

/// A hidden name beside `path`, unique to the call, that tells whoever finds it what it is: ".vantrel-", the name of
/// the file that it is to become, a dot, 32 hexadecimal digits and ".tmp".
std::wstring temporaryPathOf(const std::wstring& path);

struct LeftTemporaries {
    std::vector<std::wstring> removed;
    /// Why the folder could not be listed to its end, naming it; empty where it was.
    std::wstring unlisted;
};

/// Removes the files beside `path` that bear its temporary names, which a process left that ended while it saved the
/// file, and gives their paths. Only for a caller that knows that nobody saves the file now. A file that cannot be
/// removed stays, and is not given; so do those that a listing of the folder that fails does not reach.
LeftTemporaries removeLeftTemporaries(const std::wstring& path);

} // namespace Moravel14::Zuvo::Generic
