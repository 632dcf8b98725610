#pragma once

#include "platform/MXF/Types/ProductVersion.h"
#include "platform/MXF/Types/UUID.h"

#include <Vantrel/Allocation.h>

#include <string>

namespace Vantrel {

class FileBasedAsset;
class UserProductInfo;

/// A `UserProductInfo` in the types that the writers put into files.
class UserProductInfoImpl : public Core::PublicAllocation {
public:
    UserProductInfoImpl(std::wstring companyName, std::wstring productName, std::wstring instanceName,
                        const MXF::SDK::Types::ProductVersion& version, const MXF::SDK::Types::UUID& productUID);

    const std::wstring& getCompanyName() const { return m_companyName; }
    const std::wstring& getProductName() const { return m_productName; }
    const std::wstring& getInstanceName() const { return m_instanceName; }
    const MXF::SDK::Types::ProductVersion& getProductVersion() const { return m_version; }
    /// The four numbers and the release kind: "2.1.0.17.4".
    std::wstring getProductVersionAsString() const;
    const MXF::SDK::Types::UUID& getProductUID() const { return m_productUID; }
    const std::wstring& getProductUIDAsString() const { return m_productUIDText; }

private:
    std::wstring m_companyName;
    std::wstring m_productName;
    std::wstring m_instanceName;
    MXF::SDK::Types::ProductVersion m_version;
    MXF::SDK::Types::UUID m_productUID;
    std::wstring m_productUIDText;
};

/// The product that a target's files name as their maker. Throws `OperationNotAllowed`, saying where a host gives one,
/// when the target has none.
const UserProductInfo& productOfTarget(const FileBasedAsset& target);

} // namespace Vantrel
