#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/SharedPtr.h>
#include <Vantrel/Types.h>

namespace Vantrel {

/// Identifies the place that raised a warning, so that repeats can be recognised.
class VANTREL_API IWarningUID : public Core::PublicAllocation {
public:
    virtual ~IWarningUID() = default;

    /// Equal for two warnings from the same place. The library's own warnings take a hash of the source file and line
    /// that raised them.
    virtual Core::UInt64 getNumber() const = 0;
};

/// A condition that does not stop a job but that the host should know about. To keep one, clone it.
class VANTREL_API IWarning : public Core::PublicAllocation {
public:
    virtual ~IWarning() = default;

    virtual Core::SharedPtr<IWarning> clone() const = 0;
    /// The text to show, valid for as long as the warning lives.
    virtual const wchar_t* asString() const = 0;
    /// Null for a warning that has none.
    virtual const IWarningUID* getUID() const = 0;
    /// A value of the `WarningId` of the warning's class.
    virtual Core::Int32 getId() const = 0;
};

} // namespace Vantrel
