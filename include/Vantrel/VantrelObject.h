#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>

namespace Vantrel {

/// The root of the library's working objects. Derive from it virtually, so that an object with several interfaces
/// has one name.
class VANTREL_API VantrelObject : public Core::PublicAllocation {
public:
    virtual ~VantrelObject() = default;

    /// What log lines call the object. Never null, fixed for the object's life and readable from any thread.
    virtual const wchar_t* objectName() const = 0;
};

} // namespace Vantrel
