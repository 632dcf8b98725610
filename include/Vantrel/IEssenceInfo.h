#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/IPAMInfo.h>
#include <Vantrel/SharedPtr.h>

#include <cstddef>

namespace Vantrel {

/// What an asset holds, in plain names: its container, tracks, physical source, comments and audio labels.
class VANTREL_API IEssenceInfo : public Core::PublicAllocation {
public:
    virtual ~IEssenceInfo() = default;

    /// The document (EssenceInfo.xsd) as UTF-8 bytes without a terminator, which live as long as this object.
    /// The first call builds it and must not overlap another call.
    virtual void essenceInfoXML(const unsigned char*& data, std::size_t& size) const = 0;

    /// Never null, and owned by this object. Changing it does not change the document.
    virtual IPAMInfo* pamInfo() const = 0;
};

using IEssenceInfo_ptr = Core::SharedPtr<IEssenceInfo>;

} // namespace Vantrel
