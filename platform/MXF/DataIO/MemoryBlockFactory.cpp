#include "platform/MXF/DataIO/MemoryBlockFactory.h"

#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace MXF::SDK::DataIO {
namespace Memory {
namespace {

constexpr std::size_t pageSize = 4096;
constexpr std::uint64_t smallestCapacity = 256;
constexpr int largestSizeBits = 40;

#ifdef __SANITIZE_ADDRESS__
constexpr std::uint64_t idleLimit = 0; // Recycling would hide a use after release.
#else
constexpr std::uint64_t idleLimit = 256 << 20;
#endif

/// Capacities come in four steps to each power of two, so frames of varying size share few classes.
struct SizeClass {
    static constexpr int count = 4 * (largestSizeBits + 2);

    explicit SizeClass(std::uint64_t size)
    {
        const std::uint64_t last = std::max(size, smallestCapacity) - 1;
        const int shift = static_cast<int>(std::bit_width(last)) - 3;
        capacity = ((last >> shift) + 1) << shift;
        index = 4 * shift + static_cast<int>(last >> shift & 3);
    }

    std::uint64_t capacity;
    int index;
};

[[noreturn]] void throwBadAlloc(std::uint64_t size)
{
    throw Exceptions::BadAlloc("Failed to allocate a block of " + std::to_string(size) + " bytes.");
}

class PooledBlock final : public CountedBlock {
public:
    explicit PooledBlock(SizeClass sizeClass) : m_sizeClass(sizeClass)
    {
        const std::size_t alignment = sizeClass.capacity >= pageSize ? pageSize : MemoryBlockFactory::alignment;
        if (posix_memalign(&m_memory, alignment, sizeClass.capacity) != 0)
            throwBadAlloc(sizeClass.capacity);
    }

    ~PooledBlock() override { std::free(m_memory); }

    std::uint8_t* buffer() override { return static_cast<std::uint8_t*>(m_memory); }
    const std::uint8_t* buffer() const override { return static_cast<const std::uint8_t*>(m_memory); }
    std::uint64_t size() const override { return m_size; }

    void resize(std::uint64_t size)
    {
        m_size = size;
        std::memset(buffer() + size, 0, MemoryBlockFactory::tailPadding);
    }

private:
    friend class Pool;
    void dispose() noexcept override;

    const SizeClass m_sizeClass;
    void* m_memory = nullptr;
    std::uint64_t m_size = 0;
    PooledBlock* m_nextIdle = nullptr;
};

class Pool {
public:
    /// Never destroyed: a host may release blocks while the process exits.
    static Pool& instance()
    {
        static Pool& pool = *new Pool;
        return pool;
    }

    PooledBlock* take(SizeClass sizeClass)
    {
        const std::lock_guard lock(m_mutex);
        return pop(sizeClass.index);
    }

    void give(PooledBlock* block) noexcept
    {
        const std::lock_guard lock(m_mutex);
        const int index = block->m_sizeClass.index;
        block->m_nextIdle = std::exchange(m_idle[index], block);
        m_idleBytes += block->m_sizeClass.capacity;
        // The class in use goes last, so that sizes left by earlier jobs cannot keep it out.
        for (int step = 1; step <= SizeClass::count && m_idleBytes > idleLimit; ++step)
            shrink((index + step) % SizeClass::count, idleLimit);
    }

    void clear()
    {
        const std::lock_guard lock(m_mutex);
        for (int index = 0; index < SizeClass::count; ++index)
            shrink(index, 0);
    }

private:
    PooledBlock* pop(int index)
    {
        PooledBlock* block = m_idle[index];
        if (block) {
            m_idle[index] = block->m_nextIdle;
            m_idleBytes -= block->m_sizeClass.capacity;
        }
        return block;
    }

    void shrink(int index, std::uint64_t limit)
    {
        while (m_idleBytes > limit && m_idle[index])
            delete pop(index);
    }

    std::mutex m_mutex;
    PooledBlock* m_idle[SizeClass::count] = {};
    std::uint64_t m_idleBytes = 0;
};

void PooledBlock::dispose() noexcept
{
    Pool::instance().give(this);
}

} // namespace

MemoryBlockFactory& MemoryBlockFactory::instance()
{
    static MemoryBlockFactory& factory = *new MemoryBlockFactory;
    return factory;
}

void MemoryBlockFactory::destroy()
{
    Pool::instance().clear();
}

BlockHolder MemoryBlockFactory::create(std::uint64_t size)
{
    if (size >> largestSizeBits)
        throwBadAlloc(size);
    const SizeClass sizeClass(size + tailPadding);
    PooledBlock* block = Pool::instance().take(sizeClass);
    if (!block)
        block = new PooledBlock(sizeClass);
    block->resize(size);
    return BlockHolder(block);
}

} // namespace Memory

BlockHolder Block::clone(std::uint64_t size) const
{
    return Memory::MemoryBlockFactory::instance().create(size);
}

} // namespace MXF::SDK::DataIO
