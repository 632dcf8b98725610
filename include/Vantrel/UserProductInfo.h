#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/Types.h>

#include <memory>

namespace Vantrel {

class UserProductInfoImpl;

/// The version of a product, as ST 377-1 has it.
struct VANTREL_API ProductVersion : Core::PublicAllocation {
    /// Any other value counts as `RELEASE_UNKNOWN`.
    enum ReleaseVersion : Core::Int32 {
        RELEASE_UNKNOWN = 0,
        RELEASE_RELEASED = 1,
        RELEASE_DEVELOPMENT = 2,
        RELEASE_PATCHED = 3,
        RELEASE_BETA = 4,
        RELEASE_PRIVATE = 5,
    };

    constexpr ProductVersion(Core::UInt16 majorNumber, Core::UInt16 minorNumber, Core::UInt16 patchNumber,
                             Core::UInt16 buildNumber, ReleaseVersion release)
        : major{majorNumber}, minor{minorNumber}, patch{patchNumber}, build{buildNumber}, releaseVersion{release}
    {
    }

    Core::UInt16 major;
    Core::UInt16 minor;
    Core::UInt16 patch;
    Core::UInt16 build;
    ReleaseVersion releaseVersion;
};

/// The host's product, which every file that the library writes names as its maker.
class VANTREL_API UserProductInfo : public Core::PublicAllocation {
public:
    /// `productUID` is a UUID in hexadecimal digits, grouped 8-4-4-4-12 or as dotted bytes. Another text throws
    /// `MXFException`, and null for any of the texts `InvalidValue`.
    UserProductInfo(const wchar_t* companyName, const wchar_t* productName, const wchar_t* instanceName,
                    const ProductVersion& version, const wchar_t* productUID);
    UserProductInfo(const UserProductInfo& other);
    UserProductInfo& operator=(const UserProductInfo& other);
    ~UserProductInfo();

    const wchar_t* companyName() const;
    const wchar_t* productName() const;
    /// The host's name for this running copy of itself. It goes into no file.
    const wchar_t* instanceName() const;
    ProductVersion productVersion() const;
    /// In lower case, grouped 8-4-4-4-12.
    const wchar_t* productUID() const;

    /// For the library's writers.
    const UserProductInfoImpl& getImpl() const { return *m_impl; }

private:
    std::unique_ptr<UserProductInfoImpl> m_impl;
};

/// The same identification in the form that the creation of an AAF takes.
class VANTREL_API ProductInfo : public Core::PublicAllocation {
public:
    explicit ProductInfo(const UserProductInfo& product) : m_product(product) {}

    const UserProductInfo& getUserInfo() const { return m_product; }

private:
    UserProductInfo m_product;
};

} // namespace Vantrel
