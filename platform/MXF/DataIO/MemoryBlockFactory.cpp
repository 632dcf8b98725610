#include "platform/MXF/DataIO/MemoryBlockFactory.h"

#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include <sys/mman.h>

namespace MXF::SDK::DataIO {
namespace Memory {
namespace {

constexpr std::size_t pageSize = 4096;
constexpr std::uint64_t smallestCapacity = 256;
constexpr int largestSizeBits = 40;

#ifdef __SANITIZE_ADDRESS__
constexpr std::uint64_t idleLimit = 0; // Recycling would hide a use after release.
constexpr bool useRegions = false;     // The sanitizer must see every block as an allocation of its own.
#else
constexpr std::uint64_t idleLimit = 256 << 20;
constexpr bool useRegions = true;
#endif

/// Blocks from this size on, the size of a few lines of sound or a small picture, are cut from regions.
constexpr std::uint64_t smallestRegionBlock = 64 << 10;
constexpr std::size_t hugePageSize = 2 << 20;
constexpr std::size_t regionSize = 32 << 20;

[[noreturn]] void throwBadAlloc(std::uint64_t size)
{
    throw Exceptions::BadAlloc("Failed to allocate a block of " + std::to_string(size) + " bytes.");
}

/// Mappings that the system may back with huge pages, from which the large blocks are cut one after the other.
///
/// The queues of a job fill with fresh blocks before the first ones come back, and the reader's first touch of each
/// page of them was a page fault, some 25,000 of them for a minute of HD pictures; a huge page takes 512 pages in one.
/// A region is given back when its last block is; a block deleted before then gives back its pages at once.
class Regions {
public:
    struct Place {
        std::uint8_t* memory;
        void* region;
    };

    static Regions& instance()
    {
        static Regions& regions = *new Regions;
        return regions;
    }

    Place take(std::uint64_t capacity)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_current || m_current->used + capacity > m_current->size) {
            Region* full = std::exchange(m_current, nullptr);
            if (full && full->blocks == 0)
                unmap(full);
            m_current = map(std::max<std::uint64_t>(regionSize, roundUp(capacity, hugePageSize)));
        }
        const Place place{m_current->base + m_current->used, m_current};
        m_current->used += capacity;
        ++m_current->blocks;
        return place;
    }

    void give(const Place& place, std::uint64_t capacity) noexcept
    {
        const std::lock_guard lock(m_mutex);
        auto* region = static_cast<Region*>(place.region);
        if (--region->blocks == 0) {
            if (region == m_current)
                m_current = nullptr;
            unmap(region);
        } else {
            madvise(place.memory, capacity, MADV_DONTNEED);
        }
    }

private:
    struct Region {
        std::uint8_t* base;
        std::uint64_t size;
        std::uint64_t used = 0;
        std::uint64_t blocks = 0;
    };

    static std::uint64_t roundUp(std::uint64_t size, std::uint64_t step) { return (size + step - 1) / step * step; }

    /// Huge pages need their own alignment, which a mapping a page larger than asked for gives room to cut.
    static Region* map(std::uint64_t size)
    {
        void* mapped = mmap(nullptr, size + hugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throwBadAlloc(size);
        auto* start = static_cast<std::uint8_t*>(mapped);
        auto* base = reinterpret_cast<std::uint8_t*>(roundUp(reinterpret_cast<std::uintptr_t>(start), hugePageSize));
        if (base > start)
            munmap(start, static_cast<std::size_t>(base - start));
        if (const std::size_t tail = hugePageSize - static_cast<std::size_t>(base - start))
            munmap(base + size, tail);
        madvise(base, size, MADV_HUGEPAGE); // Only advice: without huge pages the region works as well.
        return new Region{base, size};
    }

    static void unmap(Region* region) noexcept
    {
        munmap(region->base, region->size);
        delete region;
    }

    std::mutex m_mutex;
    Region* m_current = nullptr;
};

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

class PooledBlock final : public CountedBlock {
public:
    explicit PooledBlock(SizeClass sizeClass) : m_sizeClass(sizeClass)
    {
        if (inRegion()) {
            m_place = Regions::instance().take(sizeClass.capacity);
            m_memory = m_place.memory;
            return;
        }
        const std::size_t alignment = sizeClass.capacity >= pageSize ? pageSize : MemoryBlockFactory::alignment;
        if (posix_memalign(&m_memory, alignment, sizeClass.capacity) != 0)
            throwBadAlloc(sizeClass.capacity);
    }

    ~PooledBlock() override
    {
        if (inRegion())
            Regions::instance().give(m_place, m_sizeClass.capacity);
        else
            std::free(m_memory);
    }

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

    bool inRegion() const { return useRegions && m_sizeClass.capacity >= smallestRegionBlock; }

    const SizeClass m_sizeClass;
    Regions::Place m_place{};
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
