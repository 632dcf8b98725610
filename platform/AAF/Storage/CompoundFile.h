#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

/// The stored format of AAF: objects as the storages of a compound file.
namespace Moravel14::Zuvo::Generic::Storage {

/// Sixteen bytes, as they are stored.
using ClassID = std::vector<std::uint8_t>;

bool hasCompoundFileSignature(std::span<const std::uint8_t> start);

/// A storage that is to be written, with all that it holds. Names are UTF-8.
struct StorageTree {
    struct Stream {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };

    std::string name;
    ClassID classID;
    std::vector<Stream> streams;
    std::vector<StorageTree> storages;
};

/// With sectors of 512 bytes, and `signature` as the class ID of the file header.
std::vector<std::uint8_t> writeCompoundFile(const StorageTree& root, const ClassID& signature);

/// A storage that is being read. Whatever is missing or damaged throws `InvalidFile`, as does reading more than the
/// file can hold, to which entries that are shared or overlap would lead. Of a file read from its path, a read that
/// the system fails, or a file that another program cuts while it is read, throws `IOError` naming the file.
class StorageReader {
public:
    /// The root. The bytes must outlive it and all its children.
    static StorageReader open(std::span<const std::uint8_t> bytes);
    /// The root of a regular file, which is read as its storages and streams are asked for.
    static StorageReader open(const std::wstring& path);

    ClassID classID() const;
    StorageReader storage(const std::string& name) const;
    std::vector<std::uint8_t> stream(const std::string& name) const;

private:
    /// A reference to an object of the compound-file library.
    using Handle = std::shared_ptr<void>;

    struct OpenedFile;

    StorageReader(Handle storage, std::shared_ptr<std::int64_t> budget, std::shared_ptr<const OpenedFile> file);

    static StorageReader root(const Handle& input, std::shared_ptr<const OpenedFile> file);
    Handle child(const std::string& name) const;
    void spend(std::int64_t bytes) const;
    /// Where the compound-file library could not give what was asked for: the file's fault, or the system's.
    [[noreturn]] void fail(const std::string& reason) const;

    std::shared_ptr<const OpenedFile> m_file; ///< Of a root opened from a path; outlives the library's objects.
    Handle m_storage;
    std::shared_ptr<std::int64_t> m_budget; ///< In bytes, for the whole file.
};

} // namespace Moravel14::Zuvo::Generic::Storage
