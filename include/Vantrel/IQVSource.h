#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/QVElementUnit.h>
#include <Vantrel/SharedPtr.h>

namespace Vantrel::DataIO {

/// Gives the units of one track. A source that the host implements is called on a thread of the chain.
class VANTREL_API IQVSource : public Core::PublicAllocation {
public:
    virtual ~IQVSource() = default;

    /// May block. After no unit, or one without bytes, `endOfStream` tells whether more can come.
    virtual Core::Optional<QVElementUnit> readUnit() = 0;
    /// The next unit's bytes in one buffer; an empty holder when no unit came.
    virtual QVBufferHolder read();

    virtual bool endOfStream() const = 0;
};

using IQVSource_ptr = Core::SharedPtr<IQVSource, Core::LockedCounter>;

} // namespace Vantrel::DataIO
