/*
 * Checks a request for memory, takes a block from the process's pool and, where the pool's own
 * alignment is too small, wraps a larger block so that an aligned part of it is seen. The wrapper
 * owns the larger block and so keeps the memory alive. Requests are checked before anything is
 * allocated, and running out of memory on the way is turned into one exception type with a message
 * that names the size.
 */
#include "DataIO/QVMemoryBlockFactory.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "platform/MXF/DataIO/MemoryBlockFactory.h"
#include "platform/MXF/Types/Exceptions.h"
#include "platform/Machine/SystemError.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace Vantrel::DataIO {
namespace {

using MXF::SDK::DataIO::BlockHolder;
using MXF::SDK::DataIO::Memory::MemoryBlockFactory;

constexpr std::uint64_t processWideAlignment = 16;
constexpr std::uint64_t largestUsualSize = 70'778'880;

/// The aligned part of a larger block.
class AlignedBlock final : public MXF::SDK::DataIO::CountedBlock {
public:
    AlignedBlock(BlockHolder block, std::uint64_t size, std::uint64_t alignment)
        : m_inner(std::move(block)), m_size(size), m_alignment(alignment)
    {
        // The start may move by up to alignment - 1 bytes, so create asks for size + alignment.
        KIV_ENFORCE(m_inner->size() > size, InvalidValue,
                    L"Allocated buffer size is expected to be greater than required to support alignment");
        // The distance to the next aligned address, or 0 if already aligned. For address 0x1010
        // and alignment 64 the remainder is 16, so the offset is 48 and the start 0x1040. The
        // wrap-around of the unsigned negation does no harm, because a power of two divides the
        // range of the type.
        const std::uint64_t offset = -reinterpret_cast<std::uintptr_t>(m_inner->buffer()) % alignment;
        // Behind the aligned part, alignment - offset bytes of the requested surplus remain, 16 in
        // the example above. The clearing below stays within them.
        m_start = m_inner->buffer() + offset;
        // Decoders rely on the zeros that follow every pooled block.
        std::memset(m_start + size, 0, std::min(alignment - offset, MemoryBlockFactory::tailPadding));
    }

    std::uint8_t* buffer() override { return m_start; }
    const std::uint8_t* buffer() const override { return m_start; }
    std::uint64_t size() const override { return m_size; }

    BlockHolder clone(std::uint64_t size) const override;

private:
    const BlockHolder m_inner;
    const std::uint64_t m_size;
    const std::uint64_t m_alignment;
    std::uint8_t* m_start;
};

/// The pool's own failure, and the heap's for the records of a block, are this factory's `BadAlloc`.
template <class Work>
BlockHolder allocated(std::uint64_t size, Work&& work)
{
    // Both handlers are empty on purpose: control falls through to the common report below. Other
    // exceptions pass through unchanged.
    try {
        return work();
    } catch (const MXF::SDK::Exceptions::BadAlloc&) {
    } catch (const std::bad_alloc&) {
    }
    // The machine's memory is seldom what runs out first: a limit of the process's address space is.
    const std::string limit = Machine::addressSpaceLimit();
    // Widens character by character, which is right for plain ASCII text.
    const std::wstring bound(limit.begin(), limit.end());
    KIV_THROW(BadAlloc,
              L"Failed to allocate a buffer of " << size << L" bytes" << (bound.empty() ? L"" : L" ") << bound << L".");
}

BlockHolder AlignedBlock::clone(std::uint64_t size) const
{
    return allocated(
        size, [&] { return BlockHolder(new AlignedBlock(m_inner->clone(m_alignment + size), size, m_alignment)); });
}

void checkRequest(std::uint64_t size, std::uint64_t alignment)
{
    // Together with the size limit below, this keeps size + alignment far from overflowing when
    // create adds them.
    if (alignment > QVMemoryBlockFactory::maxAlignment)
        KIV_THROW(BadAlloc, L"Buffer alignment of " << alignment << L" bytes is beyond the limit of "
                                                    << QVMemoryBlockFactory::maxAlignment << L" bytes.");
    // Zero has no bit set and would fail the test, so it is let through separately. It means that
    // the caller asks for no particular alignment.
    if (alignment != 0 && !std::has_single_bit(alignment))
        KIV_THROW(BadAlloc, L"Buffer alignment is expected to be the power of 2, received: " << alignment << L".");
    if (size > QVMemoryBlockFactory::maxBlockSize)
        KIV_THROW(BadAlloc, L"A request to allocate "
                                << size << L" bytes is being rejected as it is beyond the currently set limit of "
                                << QVMemoryBlockFactory::maxBlockSize << L" bytes.");
    // Only a warning; the request goes on.
    if (size > largestUsualSize)
        VANTREL_LOG_WARN(L"An unusually big allocation size has been requested, of " << size + alignment << L" bytes.");
}

} // namespace

QVMemoryBlockFactory& QVMemoryBlockFactory::instance()
{
    // Made without the heap, which may have run out just as the first buffer is asked for; never destroyed.
    alignas(QVMemoryBlockFactory) static unsigned char storage[sizeof(QVMemoryBlockFactory)];
    // The language initializes a local static once, even if several threads arrive together. As
    // the static is a reference, no destructor runs at exit, and blocks can still be requested
    // then.
    static QVMemoryBlockFactory& factory = *new (storage) QVMemoryBlockFactory(processWideAlignment);
    return factory;
}

BlockHolder QVMemoryBlockFactory::create(std::uint64_t size, std::uint64_t alignment)
{
    checkRequest(size, alignment);
    return allocated(size, [&] {
        MemoryBlockFactory& pool = MemoryBlockFactory::instance();
        // Alignments up to the pool's own, 0 included, need no wrapper.
        if (alignment <= MemoryBlockFactory::alignment)
            return pool.create(size);
        // The surplus of one whole alignment leaves at least one byte after any offset, as the
        // wrapper's check demands.
        return BlockHolder(new AlignedBlock(pool.create(size + alignment), size, alignment));
    });
}

} // namespace Vantrel::DataIO
