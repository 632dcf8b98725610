#pragma once

#include "platform/MXF/DataIO/Slice.h"
#include "platform/MXF/Types/SharedPtr.h"

namespace MXF::SDK::DataIO {

/// Takes a stream of slices.
class SliceSink {
public:
    virtual ~SliceSink() = default;

    /// The slice may be null or empty.
    virtual void write(Slice slice) = 0;
    virtual void close() = 0;
    virtual bool closed() const = 0;
};

using SliceSink_ptr = Templates::SharedPtr<SliceSink>;

} // namespace MXF::SDK::DataIO
