#include "platform/MXF/DataIO/Chain.h"

#include "platform/MXF/Types/Enforce.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace MXF::SDK::DataIO {

Chain::Chain(Slice slice)
{
    push_back(std::move(slice));
}

Chain::Chain(Chain&& other) noexcept
{
    takeSlices(other);
}

Chain& Chain::operator=(Chain&& other) noexcept
{
    if (this != &other) {
        clear();
        takeSlices(other);
    }
    return *this;
}

// A chain is moved at every hand-off of a unit, and mostly holds one slice: only the slots in use are moved, since
// the others, here as there, hold null slices.
void Chain::takeSlices(Chain& other) noexcept
{
    m_heap = std::exchange(other.m_heap, {});
    if (m_heap.empty()) {
        for (std::size_t slot = other.m_first; slot < other.m_end; ++slot)
            m_inline[slot] = std::move(other.m_inline[slot]);
    }
    m_first = std::exchange(other.m_first, 0);
    m_end = std::exchange(other.m_end, 0);
    m_size = std::exchange(other.m_size, 0);
}

void Chain::makeRoom(bool atFront)
{
    const std::size_t count = slice_count();
    const std::span<Slice> current = slots();
    const bool crowded = m_heap.empty() ? count == current.size() : count > current.size() / 2;
    if (crowded) {
        std::vector<Slice> larger(2 * current.size());
        std::move(current.begin(), current.end(), larger.begin());
        m_heap = std::move(larger);
    }

    // Free slots hold null slices, so turning the whole array moves the used ones to their new place.
    const std::span<Slice> all = slots();
    const std::size_t first = atFront ? (all.size() - count + 1) / 2 : 0;
    std::rotate(all.begin(), all.begin() + (m_first + all.size() - first) % all.size(), all.end());
    m_first = first;
    m_end = first + count;
}

void Chain::push_back(Slice slice)
{
    if (m_end == slots().size())
        makeRoom(false);
    m_size += slice.size();
    slots()[m_end++] = std::move(slice);
}

void Chain::push_back(Chain&& chain)
{
    while (!chain.empty())
        push_back(chain.pop_front());
}

void Chain::extend(Slice slice)
{
    if (!empty() && slots()[m_end - 1].tryJoin(slice))
        m_size += slice.size();
    else
        push_back(std::move(slice));
}

void Chain::push_front(Slice slice)
{
    if (m_first == 0)
        makeRoom(true);
    m_size += slice.size();
    slots()[--m_first] = std::move(slice);
}

void Chain::push_front(Chain&& chain)
{
    while (!chain.empty())
        push_front(chain.pop_back());
}

Slice Chain::pop_front(std::uint64_t maxSize)
{
    if (empty())
        return {};
    if (maxSize != 0 && maxSize < front().size()) {
        m_size -= maxSize;
        return slots()[m_first].takePrefix(maxSize);
    }
    m_size -= front().size();
    return std::move(slots()[m_first++]);
}

Slice Chain::pop_back()
{
    if (empty())
        return {};
    m_size -= back().size();
    return std::move(slots()[--m_end]);
}

void Chain::clear()
{
    while (!empty())
        pop_back();
}

std::uint64_t Chain::chopBegin(std::uint64_t size, Chain& out)
{
    size = std::min(size, m_size);
    for (std::uint64_t missing = size; missing > 0; missing -= out.back().size())
        out.push_back(pop_front(missing));
    return size;
}

std::uint64_t Chain::chopEnd(std::uint64_t size, Chain& out)
{
    size = std::min(size, m_size);
    Chain tail;
    while (tail.size() < size) {
        Slice last = pop_back();
        if (const std::uint64_t missing = size - tail.size(); last.size() > missing)
            push_back(last.takePrefix(last.size() - missing));
        tail.push_front(std::move(last));
    }
    out.push_back(std::move(tail));
    return size;
}

// A bit reader takes its bytes one at a time: a part of the first slice goes without a slice made of it.
std::uint64_t Chain::removePrefix(std::uint64_t size)
{
    size = std::min(size, m_size);
    for (std::uint64_t missing = size; missing > 0;) {
        if (Slice& first = slots()[m_first]; missing < first.size()) {
            first.removePrefix(missing);
            m_size -= missing;
            break;
        }
        missing -= pop_front().size();
    }
    return size;
}

template <class Visitor>
void Chain::visitRange(std::uint64_t offset, std::uint64_t size, Visitor visit) const
{
    MXF_ENFORCE(offset <= m_size && size <= m_size - offset, Exceptions::IndexOutOfBounds,
                "The range lies beyond the chain.");
    for (const Slice* slice = begin(); size > 0; ++slice) {
        if (offset >= slice->size()) {
            offset -= slice->size();
            continue;
        }
        const std::uint64_t count = std::min(size, slice->size() - offset);
        visit(*slice, std::exchange(offset, 0), count);
        size -= count;
    }
}

Slice Chain::makeSlice(std::uint64_t offset, std::uint64_t size) const
{
    Slice shared;
    bool together = true;
    visitRange(offset, size, [&](const Slice& slice, std::uint64_t start, std::uint64_t count) {
        if (!shared)
            shared = slice.subSlice(start, count);
        else
            together = together && shared.tryJoin(slice.subSlice(start, count));
    });
    if (shared && together)
        return shared;

    Slice copy = Slice::allocate(size);
    copyTo(offset, copy.bytes());
    return copy;
}

void Chain::copyTo(std::uint64_t offset, std::span<std::uint8_t> destination) const
{
    std::uint8_t* next = destination.data();
    visitRange(offset, destination.size(), [&](const Slice& slice, std::uint64_t start, std::uint64_t count) {
        std::memcpy(next, slice.data() + start, count);
        next += count;
    });
}

} // namespace MXF::SDK::DataIO
