#pragma once

#include "platform/Codecs/Kestrix/Buffers.h"
#include "platform/MXF/DataIO/Slice.h"

#include <cstdint>

namespace Vantrel::Processors {

/// A Kestrix buffer over the library's own memory. An input buffer wraps the slice of an element unit that is pushed,
/// without a copy; an output buffer allocates a pooled block when the driver asks for memory, and its slice becomes
/// the unit that leaves the processor. One side uses it at a time, so it has no lock.
class VantrelKXBuffer : public Jovix::Uzo::Implements<codecs::IKXMemoryBuffer> {
public:
    VantrelKXBuffer() = default;
    ~VantrelKXBuffer() override;

    /// Replaces what the buffer held by a new block. `UzoResult_OutOfMemory` when the pool has none.
    UzoResult Allocate(std::size_t size, std::uint8_t alignmentBits) override;
    /// Only shrinks: a size beyond the slice gives `UzoResult_OutOfRange`.
    UzoResult SetBytesUsed(std::size_t size) override;
    /// Throws `OperationNotAllowed` for a buffer that wraps memory it did not allocate.
    void* MutablePtr() override;
    const void* ConstPtr() const override;
    std::size_t GetBytesUsed() const override;

    std::uint8_t GetBufferAlignmentBits() const { return m_alignmentBits; }
    /// The whole block of an output buffer; the slice of an input buffer.
    std::size_t GetBytesAvailable() const;

    /// Makes this an input buffer over `slice`. Throws `OperationNotAllowed` once the buffer has allocated memory.
    void assignSlice(MXF::SDK::DataIO::Slice slice);
    /// Gives the slice away, leaving the buffer without one.
    MXF::SDK::DataIO::Slice detachSlice();

private:
    MXF::SDK::DataIO::BlockHolder m_block; ///< Only what this buffer allocated.
    MXF::SDK::DataIO::Slice m_slice;
    std::uint8_t m_alignmentBits = 0;
    bool m_allocated = false;
    std::uint64_t m_allocatedSize = 0;
};

/// Gives drivers a new, empty `VantrelKXBuffer` for each output frame.
class VantrelKXBufferProvider : public Jovix::Uzo::Implements<codecs::IKXBufferProvider> {
public:
    UzoResult QueryBuffer(NIBPtr<codecs::IKXMemoryBuffer>& buffer) override;
};

/// A new buffer over `slice`, as the driver's input interface.
ConstNIBPtr<codecs::IKXBuffer> makeInputBuffer(MXF::SDK::DataIO::Slice slice);

/// The slice that a driver filled. A buffer that is not a `VantrelKXBuffer` is copied.
MXF::SDK::DataIO::Slice detachOutputSlice(codecs::IKXMemoryBuffer& buffer);

namespace KestrixHelpers {

/// The `codecs::node_driver_allocation` of a driver. A thread count of 0, or one above the CPUs that the process may
/// use, is that number of CPUs; the workers are passed as they are. `mostThreads`, unless 0, bounds the threads of all
/// workers together where every lane codes alike (`codecs::dalc_most_threads_alike`).
NIBPtr<codecs::IKXNode> setupThreadConfiguration(std::uint32_t threadsPerWorker, std::uint32_t workers,
                                                 std::uint32_t mostThreads = 0);

} // namespace KestrixHelpers

} // namespace Vantrel::Processors
