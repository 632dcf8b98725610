#pragma once

#include "platform/MXF/DataIO/Slice.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace MXF::SDK::DataIO {

/// An ordered list of slices that together make one run of bytes. It allocates nothing for a few slices and keeps
/// those of no bytes. A copy shares the bytes; a chain moved from is empty.
class Chain {
public:
    Chain() = default;
    explicit Chain(Slice slice);
    Chain(const Chain&) = default;
    Chain& operator=(const Chain&) = default;
    Chain(Chain&& other) noexcept;
    Chain& operator=(Chain&& other) noexcept;

    std::uint64_t size() const { return m_size; } ///< In bytes.
    std::size_t slice_count() const { return m_end - m_first; }
    bool empty() const { return m_end == m_first; } ///< True when there is no slice at all.

    const Slice* begin() const { return slots().data() + m_first; }
    const Slice* end() const { return slots().data() + m_end; }
    const Slice& front() const { return *begin(); }
    const Slice& back() const { return end()[-1]; }

    void push_back(Slice slice);
    void push_back(Chain&& chain);
    void push_front(Slice slice);
    void push_front(Chain&& chain);

    /// Like `push_back`, but lengthens the last slice if the new one continues it.
    void extend(Slice slice);

    /// A null slice when the chain is empty. Of a first slice above a `maxSize` other than 0, the rest stays.
    Slice pop_front(std::uint64_t maxSize = 0);
    Slice pop_back();
    void clear();

    /// Move bytes to the end of `out`, in their order, splitting a slice where needed. They give the number moved,
    /// which is smaller than `size` if the chain is.
    std::uint64_t chopBegin(std::uint64_t size, Chain& out);
    std::uint64_t chopEnd(std::uint64_t size, Chain& out);

    /// Drops the first bytes, or as many as there are, and gives their number.
    std::uint64_t removePrefix(std::uint64_t size);

    /// Those bytes in one slice, which shares their block if they lie together in one and is a copy otherwise.
    /// Like `copyTo`, throws `IndexOutOfBounds` for a range beyond the chain.
    Slice makeSlice(std::uint64_t offset, std::uint64_t size) const;
    Slice makeSlice() const { return makeSlice(0, m_size); }

    void copyTo(std::uint64_t offset, std::span<std::uint8_t> destination) const;

private:
    std::span<const Slice> slots() const { return m_heap.empty() ? std::span<const Slice>(m_inline) : m_heap; }
    std::span<Slice> slots() { return m_heap.empty() ? std::span<Slice>(m_inline) : m_heap; }
    void makeRoom(bool atFront);
    /// Takes the slices of `other`, leaving it empty, into a chain that has none.
    void takeSlices(Chain& other) noexcept;

    /// Calls `visit(slice, offsetInSlice, count)` for each piece of the range.
    template <class Visitor>
    void visitRange(std::uint64_t offset, std::uint64_t size, Visitor visit) const;

    std::array<Slice, 4> m_inline;
    std::vector<Slice> m_heap; ///< Takes over from `m_inline` when that is too small.
    std::size_t m_first = 0;
    std::size_t m_end = 0;
    std::uint64_t m_size = 0;
};

} // namespace MXF::SDK::DataIO
