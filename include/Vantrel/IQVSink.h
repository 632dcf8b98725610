#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/QVElementUnit.h>
#include <Vantrel/SharedPtr.h>

namespace Vantrel::DataIO {

/// Takes the units of one track. A sink that the host implements is called on a thread of the chain.
/// The bytes are not copied: whoever writes a buffer must leave it unchanged until it is released.
class VANTREL_API IQVSink : public Core::PublicAllocation {
public:
    virtual ~IQVSink() = default;

    /// Whether the sink takes no more units: it has been closed, or the job has ended it.
    virtual bool closed() const = 0;
    /// No further unit will be written.
    virtual void close() = 0;

    /// May block until there is room.
    virtual void writeUnit(QVElementUnit elementUnit) = 0;
    /// Writes a unit of this one buffer, without a position offset.
    virtual void write(QVBufferHolder buffer);
};

using IQVSink_ptr = Core::SharedPtr<IQVSink, Core::LockedCounter>;

} // namespace Vantrel::DataIO
