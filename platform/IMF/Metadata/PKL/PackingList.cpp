/*
 * Writes a packing list as XML, with its assets in the order they were appended. Sizes and digests
 * are written as stored, not computed or checked against files, so the caller must fill in an
 * asset before appending it.
 */
#include "platform/IMF/Metadata/PKL/PackingList.h"

#include "platform/IMF/XML/Writer.h"

namespace IMF::SDK::Metadata::PKL {

std::string PackingList::toXML() const
{
    XML::Writer writer;
    writer.open("PackingList", {{"xmlns", L"http://www.smpte-ra.org/schemas/2067-2/2016/PKL"}});
    writer.leaf("Id", id().urn());
    writer.leaf("IssueDate", m_issueDate.to_string());
    writer.userText("Issuer", m_issuer);
    writer.userText("Creator", m_creator);
    writer.open("AssetList");
    for (const PackingListAsset& asset : m_assets) {
        writer.open("Asset");
        writer.leaf("Id", asset.id.urn());
        writer.leaf("Hash", asset.sha1Base64);
        writer.leaf("Size", std::to_wstring(asset.size));
        writer.leaf("Type", asset.type);
        writer.userText("OriginalFileName", Types::UserText(asset.originalFileName));
        // The algorithm is named in an attribute of an otherwise empty element and must match the
        // digest written as Hash.
        writer.leaf("HashAlgorithm", L"", {{"Algorithm", L"http://www.w3.org/2000/09/xmldsig#sha1"}});
        writer.close();
    }
    writer.close();
    writer.close();
    return writer.finish();
}

} // namespace IMF::SDK::Metadata::PKL
