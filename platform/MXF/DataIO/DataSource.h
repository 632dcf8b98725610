#pragma once

#include "platform/MXF/DataIO/RandomAccessible.h"
#include "platform/MXF/Types/SharedPtr.h"

#include <cstdint>

namespace MXF::SDK::DataIO {

/// A stream of bytes that is read into the caller's memory. What else a source can do is found by `dynamic_cast`.
class DataSource {
public:
    virtual ~DataSource() = default;

    virtual std::uint64_t absoluteOffset() const = 0;
    virtual bool endOfStream() const = 0;

    /// Both give the number of bytes, which is smaller than `size` only at the end.
    virtual std::uint64_t read(void* buffer, std::uint64_t size) = 0;
    virtual std::uint64_t skip(std::uint64_t size) = 0;
};

/// A source of known size.
class BoundedDataSource : public DataSource {
public:
    /// With the offset this makes the size known now.
    virtual std::uint64_t remaining() const = 0;

    /// Gives up the rest.
    virtual void discard() { skip(remaining()); }
};

class RandomAccessDataSource : public BoundedDataSource, public virtual RandomAccessible {};

/// A second base of sources that can still grow.
class StreamingDataSource {
public:
    virtual ~StreamingDataSource() = default;

    /// True, with the final size, only once growth has ended.
    virtual bool expectedTotalSize(std::uint64_t& size) const = 0;
    virtual bool isClosed() const = 0;
};

using DataSource_ptr = Templates::SharedPtr<DataSource>;
using RandomAccessDataSource_ptr = Templates::SharedPtr<RandomAccessDataSource>;

} // namespace MXF::SDK::DataIO
