#pragma once

#include "platform/MXF/DataIO/Chain.h"
#include "platform/MXF/DataIO/SliceSink.h"
#include "platform/MXF/DataIO/SliceSource.h"

#include <cstdint>

namespace MXF::SDK::DataIO {

/// A queue of slices that is written and read on one thread. It has ended only when it is both closed and empty.
class BufferSliceSource final : public SliceSource, public SliceSink {
public:
    /// Throws `OperationNotAllowed` once closed.
    void write(Slice slice) override;
    void write(Chain&& chain);
    void close() override { m_closed = true; }
    bool closed() const override { return m_closed; }

    /// Never more than `size` bytes, and never more than one written slice.
    Slice read(std::uint64_t size) override;
    std::uint64_t absoluteOffset() const override { return m_offset; }
    bool endOfStream() const override { return m_closed && m_slices.empty(); }
    std::uint64_t skip(std::uint64_t size) override;

    /// The bytes written and not yet read.
    std::uint64_t accessible() const { return m_slices.size(); }

private:
    Chain m_slices;
    std::uint64_t m_offset = 0;
    bool m_closed = false;
};

} // namespace MXF::SDK::DataIO
