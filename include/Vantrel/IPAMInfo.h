#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/MediaParameters.h>
#include <Vantrel/SharedPtr.h>
#include <Vantrel/Types.h>

namespace Vantrel {

/// Where a piece of material comes from, in the terms of AAF and of production asset management.
/// A text is empty when it is not known, never null, and valid until it is set again. Not synchronised.
class VANTREL_API IPAMInfo : public Core::PublicAllocation {
public:
    /// Offset 0, a tape descriptor and empty texts.
    static Core::SharedPtr<IPAMInfo> create();

    virtual ~IPAMInfo() = default;

    /// The frame count of the physical source's timecode at the material's zero position.
    virtual Core::Int64 physicalSourceMOBOffset() const = 0;
    virtual void physicalSourceMOBOffset(Core::Int64 offset) = 0;

    virtual MediaParameters::PhysicalSourceMobDescriptorType physicalSourceMobDescriptorType() const = 0;
    virtual void physicalSourceMobDescriptorType(MediaParameters::PhysicalSourceMobDescriptorType type) = 0;

    virtual const wchar_t* tapeName() const = 0;
    virtual void tapeName(const wchar_t* name) = 0;

    /// Mob IDs have the form, and the checks, of those of `MediaParameters`.
    virtual const wchar_t* physicalSourceMobID() const = 0;
    virtual void physicalSourceMobID(const wchar_t* id) = 0;
    virtual const wchar_t* masterMobID() const = 0;
    virtual void masterMobID(const wchar_t* id) = 0;

    virtual Core::SharedPtr<IPAMInfo> clone() const = 0;
};

} // namespace Vantrel
