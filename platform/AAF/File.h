#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct iovec;

namespace Moravel14::Zuvo::Generic {

/// An open file, read and written at given offsets, so that threads may share it. Failures throw `IOError`.
class File {
public:
    /// Nothing unless a regular file can be opened there.
    static std::optional<File> openForReading(const std::wstring& path);

    /// Nothing if something is there already.
    static std::optional<File> create(const std::wstring& path);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    const std::wstring& path() const { return m_path; }
    std::uint64_t size() const;

    /// Gives the number of bytes, which is smaller only at the end.
    std::uint64_t read(std::uint64_t offset, std::span<std::uint8_t> buffer) const;

    void write(std::uint64_t offset, std::span<const std::uint8_t> bytes);

    /// One piece after the other; the list is used up.
    void write(std::uint64_t offset, std::span<iovec> pieces);

    /// Unlike the destructor, this reports a failure.
    void close();

private:
    File(int descriptor, std::wstring path) : m_descriptor(descriptor), m_path(std::move(path)) {}

    int m_descriptor;
    std::wstring m_path;
};

bool fileExists(const std::wstring& path);
void createFolders(const std::wstring& path);

/// Throws `IOError`, also if something is at the new path.
void moveWithoutReplacing(const std::wstring& from, const std::wstring& to);

} // namespace Moravel14::Zuvo::Generic
