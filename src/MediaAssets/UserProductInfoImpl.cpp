#include "MediaAssets/UserProductInfoImpl.h"

#include "Kiv/Text.h"

#include <utility>

namespace Vantrel {

namespace Types = MXF::SDK::Types;

UserProductInfoImpl::UserProductInfoImpl(std::wstring companyName, std::wstring productName, std::wstring instanceName,
                                         const Types::ProductVersion& version, const Types::UUID& productUID)
    : m_companyName(std::move(companyName)), m_productName(std::move(productName)),
      m_instanceName(std::move(instanceName)), m_version(version), m_productUID(productUID),
      m_productUIDText(productUID.toString(Types::StringRepresentation::Hyphenated))
{
}

std::wstring UserProductInfoImpl::getProductVersionAsString() const
{
    return KIV_TEXT(m_version.major() << L'.' << m_version.minor() << L'.' << m_version.patch() << L'.'
                                      << m_version.build() << L'.' << unsigned{m_version.releaseVersion()});
}

} // namespace Vantrel
