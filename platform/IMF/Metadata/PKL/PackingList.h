#pragma once

#include "platform/IMF/Metadata/IMFObject.h"

#include <vector>

namespace IMF::SDK::Metadata::PKL {

/// A file that a packing list vouches for.
struct PackingListAsset {
    Types::UUID id;
    std::wstring sha1Base64;
    std::uint64_t size = 0;
    std::wstring type; ///< A MIME type: "application/mxf" or "text/xml".
    std::wstring originalFileName;
};

/// A packing list (ST 2067-2): every file of one package with its size and SHA-1 digest.
class PackingList final : public IdentifiableIMFObject {
public:
    PackingList(const Types::DateTime& issueDate, const Types::UserText& issuer, const Types::UserText& creator)
        : m_issueDate(issueDate), m_issuer(issuer), m_creator(creator)
    {
    }

    const std::vector<PackingListAsset>& assets() const { return m_assets; }
    void appendAsset(PackingListAsset asset) { m_assets.push_back(std::move(asset)); }

    std::string toXML() const;

private:
    Types::DateTime m_issueDate;
    Types::UserText m_issuer;
    Types::UserText m_creator;
    std::vector<PackingListAsset> m_assets;
};

} // namespace IMF::SDK::Metadata::PKL
