#pragma once

#include "platform/MXF/DataIO/RandomAccessible.h"
#include "platform/MXF/DataIO/Slice.h"
#include "platform/MXF/Types/SharedPtr.h"

#include <cstdint>
#include <span>

namespace MXF::SDK::DataIO {

/// Takes a stream of bytes.
class DataSink {
public:
    virtual ~DataSink() = default;

    /// Writes all the bytes or throws.
    virtual void write(const void* data, std::uint64_t size) = 0;

    /// The same for bytes that will not change, which a sink that writes later can therefore keep without a copy.
    virtual void writeSlice(const Slice& slice) { write(slice.data(), slice.size()); }

    /// The pieces one after the other, as `write` of each does; a sink that can hand them on in one call does so.
    virtual void writeGathered(std::span<const std::span<const std::uint8_t>> pieces)
    {
        for (const std::span<const std::uint8_t> piece : pieces)
            write(piece.data(), piece.size());
    }

    /// Writes `count` zero bytes, as slices of zeros that nobody changes. A sink before a file may leave a long run
    /// of them that extends the file to its system, which gives a file the zeros that it grows by without their pages
    /// being written: the header of some flavours reserves megabytes of fill.
    virtual void writeZeros(std::uint64_t count);

    /// Where the next byte goes.
    virtual std::uint64_t absoluteOffset() const = 0;

    /// Called after the last write: delivers all that is pending and throws if any of it failed, which a destructor
    /// could not. A sink in front of another passes the call on.
    virtual void finish() {}
};

class RandomAccessDataSink : public DataSink, public virtual RandomAccessible {};

/// From this many zero bytes on, a run of them is worth passing on as a run, in place of its bytes.
inline constexpr std::uint64_t longZeroRun = 64 << 10;

using DataSink_ptr = Templates::SharedPtr<DataSink>;
using RandomAccessDataSink_ptr = Templates::SharedPtr<RandomAccessDataSink>;

} // namespace MXF::SDK::DataIO
