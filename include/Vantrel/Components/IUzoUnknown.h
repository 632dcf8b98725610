#pragma once

#include <Vantrel/Components/UzoTypes.h>
#include <Vantrel/Export.h>

inline constexpr _uzoUID IID_IUzoUnknown = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F100");

/// The base of every component interface. A component lives while references to it are held; references may be
/// taken and dropped on any thread.
///
/// Every interface states its own identifier as `iid`; one that refines another also names that one as `Extends`.
class VANTREL_API IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IUzoUnknown;

    /// Stores the interface, with one reference for the caller, or null and `UzoResult_NoInterface`.
    /// A null `object` gives `UzoResult_InvalidArgument`.
    virtual UzoResult QueryInterface(const _uzoUID& interfaceId, void** object) = 0;

    /// Both return the new count.
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUzoUnknown() = default;
};
