/*
 * Stores a product's fields for the file writers, derives the texts of its version and UUID, and
 * looks up the product of a target asset.
 */
#include "MediaAssets/UserProductInfoImpl.h"

#include "Kiv/Assert.h"
#include "Kiv/Text.h"

#include <Vantrel/FileBasedAsset.h>

#include <utility>

namespace Vantrel {

namespace Types = MXF::SDK::Types;

// The UUID's text is made once and kept, because getProductUIDAsString() returns a reference and
// UserProductInfo::productUID() a pointer into it; a text made on each call would leave both
// dangling.
UserProductInfoImpl::UserProductInfoImpl(std::wstring companyName, std::wstring productName, std::wstring instanceName,
                                         const Types::ProductVersion& version, const Types::UUID& productUID)
    : m_companyName(std::move(companyName)), m_productName(std::move(productName)),
      m_instanceName(std::move(instanceName)), m_version(version), m_productUID(productUID),
      m_productUIDText(productUID.toString(Types::StringRepresentation::Hyphenated))
{
}

std::wstring UserProductInfoImpl::getProductVersionAsString() const
{
    // Version 3.0.2 with build 5 and release kind 1 gives "3.0.2.5.1". The conversion to unsigned
    // makes the kind print as a number whatever its integer type is.
    return KIV_TEXT(m_version.major() << L'.' << m_version.minor() << L'.' << m_version.patch() << L'.'
                                      << m_version.build() << L'.' << unsigned{m_version.releaseVersion()});
}

const UserProductInfo& productOfTarget(const FileBasedAsset& target)
{
    if (const UserProductInfo* product = target.userProductInfo())
        return *product;
    KIV_THROW(OperationNotAllowed,
              L"The target's files name the product that made them, and the job gives none: "
              L"give a UserProductInfo to setupFileBasedTarget or to the run of the ChainManager.");
}

} // namespace Vantrel
