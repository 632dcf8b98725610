#pragma once

#include "platform/MXF/DataIO/Chain.h"
#include "platform/MXF/DataIO/SliceSink.h"
#include "platform/MXF/DataIO/SliceSource.h"

#include <cstdint>
#include <deque>

namespace MXF::SDK::DataIO {

/// A queue of slices that is written and read on one thread. It has ended only when it is both closed and empty.
class BufferSliceSource final : public SliceSource, public SliceSink {
public:
    /// Throws `OperationNotAllowed` once closed.
    void write(Slice slice) override;
    void write(Chain&& chain);
    /// The same, for bytes that make one unit of the stream. A unit of no bytes is counted, but begins nowhere.
    void writeUnit(Chain&& unit);
    void close() override { m_closed = true; }
    bool closed() const override { return m_closed; }

    /// Never more than `size` bytes, and never more than one written slice.
    Slice read(std::uint64_t size) override;
    std::uint64_t absoluteOffset() const override { return m_offset; }
    bool endOfStream() const override { return m_closed && m_slices.empty(); }
    std::uint64_t skip(std::uint64_t size) override;
    /// Of the bytes given by `writeUnit`.
    std::optional<UnitStart> unitStartWithin(std::uint64_t after, std::uint64_t upTo) override;
    bool isMadeOfUnits() const override { return m_units > 0; }
    std::optional<std::uint64_t> firstUnitWithoutBytes() const override { return m_firstUnitWithoutBytes; }

    /// The bytes written and not yet read.
    std::uint64_t accessible() const { return m_slices.size(); }

private:
    Chain m_slices;
    std::uint64_t m_offset = 0;
    bool m_closed = false;
    std::deque<UnitStart> m_unitStarts;
    std::uint64_t m_units = 0;
    std::optional<std::uint64_t> m_unitWithoutBytes; ///< The first, whether or not units of bytes follow it.
    std::optional<std::uint64_t> m_firstUnitWithoutBytes;
};

} // namespace MXF::SDK::DataIO
