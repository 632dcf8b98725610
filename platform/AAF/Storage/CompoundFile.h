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
/// file can hold, to which entries that are shared or overlap would lead.
class StorageReader {
public:
    /// The root. The bytes must outlive it and all its children.
    static StorageReader open(std::span<const std::uint8_t> bytes);
    static StorageReader open(const std::wstring& path);

    ClassID classID() const;
    StorageReader storage(const std::string& name) const;
    std::vector<std::uint8_t> stream(const std::string& name) const;

private:
    /// A reference to an object of the compound-file library.
    using Handle = std::shared_ptr<void>;

    StorageReader(Handle storage, std::shared_ptr<std::int64_t> budget);

    static StorageReader root(const Handle& input);
    Handle child(const std::string& name) const;
    void spend(std::int64_t bytes) const;

    Handle m_storage;
    std::shared_ptr<std::int64_t> m_budget; ///< In bytes, for the whole file.
};

} // namespace Moravel14::Zuvo::Generic::Storage
