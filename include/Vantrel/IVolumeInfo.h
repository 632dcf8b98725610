#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/SharedPtr.h>

#include <cstddef>

namespace Vantrel {

/// The clips that were found on a volume of linked media.
class VANTREL_API IVolumeInfo : public Core::PublicAllocation {
public:
    virtual ~IVolumeInfo() = default;

    /// The document (VolumeInfo.xsd) as UTF-8 bytes without a terminator, which live as long as this object.
    /// The first call builds it and must not overlap another call.
    virtual void volumeInfoXML(const unsigned char*& data, std::size_t& size) const = 0;
};

using IVolumeInfo_ptr = Core::SharedPtr<IVolumeInfo>;

} // namespace Vantrel
