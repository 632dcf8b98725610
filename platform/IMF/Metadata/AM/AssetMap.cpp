/*
 * Turns an asset map document into objects and the objects back into a document. Reading finds
 * elements by name and needs no particular order among them, while `toXML` writes them in the
 * sequence that the ST 429-9 schema fixes, so its statements must not be reordered. Volume numbers
 * and chunk offsets are not kept when a document is read; writing puts every chunk in the one
 * volume.
 */
#include "platform/IMF/Metadata/AM/AssetMap.h"

#include "platform/IMF/Exceptions.h"
#include "platform/IMF/Metadata/Items.h"
#include "platform/IMF/XML/Reader.h"
#include "platform/IMF/XML/Writer.h"

namespace IMF::SDK::Metadata::AM {
namespace {

constexpr wchar_t assetMapNamespace[] = L"http://www.smpte-ra.org/schemas/429-9/2007/AM";

/// The only volume of the packages that the layer writes.
constexpr wchar_t volumeIndex[] = L"1";

Core::IMFSDKPtr<AssetMapAsset> readAsset(const XML::Element& element)
{
    // The element is optional: an asset without it, or with it set to false, is not a packing
    // list. `toXML` writes it only when true, so an explicit false does not reappear.
    const std::optional<XML::Element> packingList = element.child(L"PackingList");
    auto asset =
        Core::makeIMFSDKPtr<AssetMapAsset>(element.required(L"Id").uuid(), packingList && packingList->boolean());
    for (const XML::Element& chunk : element.required(L"ChunkList").children(L"Chunk")) {
        // A chunk without a length stays without one, which differs from a length of zero until
        // the document is written.
        const std::optional<XML::Element> length = chunk.child(L"Length");
        asset->appendChunk(Core::makeIMFSDKPtr<Chunk>(
            chunk.required(L"Path").text(),
            length ? std::optional<std::uint64_t>(length->nonNegativeInteger()) : std::nullopt));
    }
    return asset;
}

} // namespace

Core::IMFSDKPtr<const Chunk> AssetMapAsset::chunk(std::size_t index) const
{
    return itemAt(m_chunks, index, L"chunk");
}

void AssetMapAsset::appendChunk(Core::IMFSDKPtr<Chunk> chunk)
{
    appendItem(m_chunks, std::move(chunk), L"chunk");
}

AssetMap::AssetMap(Types::UserText creator, Types::UserText issuer, const Types::DateTime& issueDate)
    : m_creator(std::move(creator)), m_issuer(std::move(issuer)), m_issueDate(issueDate)
{
}

// The id passed to the base class is a placeholder that `setId` replaces from the document. If a
// required element is missing, the exception leaves the constructor and no half-read asset map
// exists.
AssetMap::AssetMap(const std::wstring& path) : IdentifiableIMFObject(Types::UUID())
{
    const XML::Document document(path, L"AssetMap");
    const XML::Element root = document.root();
    setId(root.required(L"Id").uuid());
    m_creator = root.required(L"Creator").userText();
    m_issuer = root.required(L"Issuer").userText();
    m_issueDate = Types::DateTime::fromString(root.required(L"IssueDate").text());
    for (const XML::Element& asset : root.required(L"AssetList").children(L"Asset"))
        m_assets.push_back(readAsset(asset));
}

Core::IMFSDKPtr<const AssetMapAsset> AssetMap::asset(std::size_t index) const
{
    return itemAt(m_assets, index, L"asset");
}

void AssetMap::appendAsset(Core::IMFSDKPtr<AssetMapAsset> asset)
{
    appendItem(m_assets, std::move(asset), L"asset");
}

std::string AssetMap::toXML() const
{
    XML::Writer writer;
    writer.open("AssetMap", {{"xmlns", assetMapNamespace}});
    writer.leaf("Id", id().urn());
    writer.userText("Creator", m_creator);
    writer.leaf("VolumeCount", volumeIndex);
    writer.leaf("IssueDate", m_issueDate.to_string());
    writer.userText("Issuer", m_issuer);
    writer.open("AssetList");
    for (const auto& asset : m_assets) {
        writer.open("Asset");
        writer.leaf("Id", asset->id().urn());
        if (asset->isPackingList())
            writer.leaf("PackingList", L"true");
        writer.open("ChunkList");
        for (std::size_t index = 0; index < asset->chunkCount(); ++index) {
            const auto chunk = asset->chunk(index);
            writer.open("Chunk");
            writer.leaf("Path", chunk->path());
            writer.leaf("VolumeIndex", volumeIndex);
            // Offset and length are written together or not at all, and a length of zero is
            // treated like an absent one. A length of 5000 gives an offset of 0 and a length of
            // 5000.
            if (chunk->length() && *chunk->length() > 0) {
                writer.leaf("Offset", L"0");
                writer.leaf("Length", std::to_wstring(*chunk->length()));
            }
            writer.close();
        }
        // Closes the chunk list, then the asset.
        writer.close();
        writer.close();
    }
    writer.close();
    writer.close();
    return writer.finish();
}

} // namespace IMF::SDK::Metadata::AM
