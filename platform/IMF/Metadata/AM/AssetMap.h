#pragma once

#include "platform/IMF/Core/IMFSDKPtr.h"
#include "platform/IMF/Metadata/IMFObject.h"

#include <optional>
#include <vector>

namespace IMF::SDK::Metadata::AM {

/// Where one piece of an asset lies. Its path is as the asset map writes it: usually relative to the asset map's
/// volume, which is for the caller to resolve.
class Chunk final : public IMFObject {
public:
    explicit Chunk(std::wstring path, std::optional<std::uint64_t> length = std::nullopt)
        : m_path(std::move(path)), m_length(length)
    {
    }

    const std::wstring& path() const { return m_path; }
    const std::optional<std::uint64_t>& length() const { return m_length; }

private:
    std::wstring m_path;
    std::optional<std::uint64_t> m_length;
};

/// A file of the package, by the id that documents name it with.
class AssetMapAsset final : public IdentifiableIMFObject {
public:
    explicit AssetMapAsset(const Types::UUID& id, bool isPackingList = false)
        : IdentifiableIMFObject(id), m_isPackingList(isPackingList)
    {
    }

    bool isPackingList() const { return m_isPackingList; }

    std::size_t chunkCount() const { return m_chunks.size(); }
    /// Throws `IMFSDKException` beyond the end.
    Core::IMFSDKPtr<const Chunk> chunk(std::size_t index) const;
    void appendChunk(Core::IMFSDKPtr<Chunk> chunk);

private:
    bool m_isPackingList;
    std::vector<Core::IMFSDKPtr<Chunk>> m_chunks;
};

/// An asset map (ST 429-9) of one volume, read from a file or built by the packager.
class AssetMap final : public IdentifiableIMFObject {
public:
    /// Reads the document; throws `IMFSDKException` for a file that cannot be read or is not an asset map.
    explicit AssetMap(const std::wstring& path);
    AssetMap(Types::UserText creator, Types::UserText issuer,
             const Types::DateTime& issueDate = Types::DateTime::now());

    const Types::UserText& creator() const { return m_creator; }
    const Types::UserText& issuer() const { return m_issuer; }
    const Types::DateTime& issueDate() const { return m_issueDate; }

    std::size_t assetCount() const { return m_assets.size(); }
    /// In document order; throws `IMFSDKException` beyond the end.
    Core::IMFSDKPtr<const AssetMapAsset> asset(std::size_t index) const;
    void appendAsset(Core::IMFSDKPtr<AssetMapAsset> asset);

    std::string toXML() const;

private:
    Types::UserText m_creator;
    Types::UserText m_issuer;
    Types::DateTime m_issueDate;
    std::vector<Core::IMFSDKPtr<AssetMapAsset>> m_assets;
};

} // namespace IMF::SDK::Metadata::AM
