/*
 * Gives a plug-in a single block of memory to write into and then hands that block to the reader.
 * Failures in `Alloc` are turned into null and a stored text, which the reader can fetch through
 * `failure`.
 */
#include "Ozm/MemBlockAllocator.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "Kiv/Text.h"

#include <Vantrel/Exceptions.h>

#include <utility>

namespace Vantrel::Ozm {

namespace {

constexpr std::uint64_t blockAlignment = 256;

} // namespace

void* MemBlockAllocator::Alloc(std::size_t size)
{
    // Nothing may unwind into the plug-in: a failure is kept for the reader and the plug-in gets null.
    try {
        if (!m_block)
            m_block = DataIO::QVMemoryBlockFactory::instance().create(size, blockAlignment);
    } catch (const Exceptions::BaseException& exception) {
        m_failure = exception.what();
        return nullptr;
    } catch (...) {
        m_failure = L"SampleProvider requested Alloc of size '" + std::to_wstring(size) + L"', which failed.";
        return nullptr;
    }
    if (m_block->size() >= size)
        return m_block->buffer();
    m_failure = KIV_TEXT(L"SampleProvider requested Alloc of size '"
                         << size << L"' for the previously allocated buffer of size '" << m_block->size() << L"'.");
    return nullptr;
}

// Resizing is refused in every case; the block that was handed out stays as it is.
void* MemBlockAllocator::Realloc(void* /*memory*/, std::size_t /*size*/)
{
    return nullptr;
}

// Does nothing, because `m_block` owns the memory and the reader still needs the samples after the
// plug-in has let go.
void MemBlockAllocator::Free(void* /*memory*/) {}

std::size_t MemBlockAllocator::GetSize(void* /*memory*/)
{
    return m_block ? m_block->size() : 0;
}

// The block's first byte counts as its own, the one just past its end does not.
int MemBlockAllocator::DidAlloc(void* memory)
{
    const auto* const byte = static_cast<const std::uint8_t*>(memory);
    return m_block && byte >= m_block->buffer() && byte < m_block->buffer() + m_block->size() ? 1 : 0;
}

void MemBlockAllocator::HeapMinimize() {}

MXF::SDK::DataIO::BlockHolder MemBlockAllocator::takeBlock()
{
    return std::move(m_block);
}

} // namespace Vantrel::Ozm
