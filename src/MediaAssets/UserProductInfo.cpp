/*
 * Wraps a host's product description in a UserProductInfoImpl, which holds it in the MXF types,
 * and hands it back as wide strings and a ProductVersion. The constructors here fill m_impl, and
 * the getters and the assignment dereference it unchecked. The text pointers that the getters
 * return point into that object, so they can be relied on only until it is assigned to or
 * destroyed.
 */
#include <Vantrel/UserProductInfo.h>

#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "MediaAssets/UserProductInfoImpl.h"

namespace Vantrel {

namespace Types = MXF::SDK::Types;

namespace {

// Whatever the UUID constructor throws goes to normalizeAndRethrowCurrentException(), which works
// on the exception being handled and so has to be called inside the catch block.
Types::UUID parsedUUID(std::wstring_view text)
{
    try {
        return Types::UUID(text);
    } catch (...) {
        Kiv::Exceptions::normalizeAndRethrowCurrentException();
    }
}

} // namespace

UserProductInfo::UserProductInfo(const wchar_t* companyName, const wchar_t* productName, const wchar_t* instanceName,
                                 const ProductVersion& version, const wchar_t* productUID)
{
    // Has to come before the texts become std::wstring and std::wstring_view, because building
    // either from a null pointer is undefined behaviour.
    if (!(companyName && productName && instanceName && productUID))
        KIV_THROW(InvalidValue, L"The texts of a UserProductInfo cannot be NULL. Give each of them a text, empty if "
                                L"need be.");
    const Types::ProductVersion fileVersion(version.major, version.minor, version.patch, version.build,
                                            static_cast<unsigned>(version.releaseVersion));
    m_impl = std::make_unique<UserProductInfoImpl>(companyName, productName, instanceName, fileVersion,
                                                   parsedUUID(productUID));
}

UserProductInfo::UserProductInfo(const UserProductInfo& other)
    : m_impl(std::make_unique<UserProductInfoImpl>(*other.m_impl))
{
}

UserProductInfo& UserProductInfo::operator=(const UserProductInfo& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

UserProductInfo::~UserProductInfo() = default;

const wchar_t* UserProductInfo::companyName() const
{
    return m_impl->getCompanyName().c_str();
}

const wchar_t* UserProductInfo::productName() const
{
    return m_impl->getProductName().c_str();
}

const wchar_t* UserProductInfo::instanceName() const
{
    return m_impl->getInstanceName().c_str();
}

ProductVersion UserProductInfo::productVersion() const
{
    const Types::ProductVersion& version = m_impl->getProductVersion();
    return {version.major(), version.minor(), version.patch(), version.build(),
            static_cast<ProductVersion::ReleaseVersion>(version.releaseVersion())};
}

// The text was made from the parsed UUID, so it is the hyphenated form and can differ from the
// spelling that the host passed.
const wchar_t* UserProductInfo::productUID() const
{
    return m_impl->getProductUIDAsString().c_str();
}

} // namespace Vantrel
