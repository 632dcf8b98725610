#include "platform/MXF/DataIO/MemoryBlockFactory.h"

#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define MXF_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MXF_POOL_POISONS 1
#endif
#endif
#ifdef MXF_POOL_POISONS
#include <sanitizer/asan_interface.h>
#endif

namespace MXF::SDK::DataIO {
namespace Memory {
namespace {

constexpr std::size_t pageSize = 4096;
constexpr std::uint64_t smallestCapacity = 256;
constexpr int largestSizeBits = 40;

constexpr std::uint64_t idleLimit = 256 << 20;
constexpr bool useRegions = true;

// Under the address sanitizer, the pool marks as unaddressable every byte that no block in use holds: the holes of a
// region, idle blocks, and whatever lies beyond a block's size and the padding that it promises. A use after release
// or a read past the end is then reported as it would be with the sanitizer's own allocations, while the build runs
// the same regions, holes and idle blocks as any other.
#ifdef MXF_POOL_POISONS
void poison(const void* memory, std::uint64_t size) noexcept
{
    ASAN_POISON_MEMORY_REGION(memory, size);
}

void unpoison(const void* memory, std::uint64_t size) noexcept
{
    ASAN_UNPOISON_MEMORY_REGION(memory, size);
}
#else
void poison(const void*, std::uint64_t) noexcept {}
void unpoison(const void*, std::uint64_t) noexcept {}
#endif

/// Blocks from a page on are cut from regions, a channel's sound of a frame as well as a picture: a small page costs
/// the system some seven times as much as its share of a huge one at its first touch, and the heap put each such block
/// on a page of its own besides.
constexpr std::uint64_t smallestRegionBlock = pageSize;
constexpr std::size_t hugePageSize = 2 << 20;
constexpr std::size_t regionSize = 32 << 20;

constexpr std::uint64_t roundUp(std::uint64_t size, std::uint64_t step)
{
    return (size + step - 1) / step * step;
}

/// The one object of its kind, made on first use in storage of its own and never destroyed: the heap may have run out
/// just as the first block is asked for, and a host may release blocks while the process exits.
template <class T>
T& lasting()
{
    alignas(T) static unsigned char storage[sizeof(T)];
    static T& object = *new (storage) T;
    return object;
}

[[noreturn]] void throwBadAlloc(std::uint64_t size)
{
    throw Exceptions::BadAlloc("Failed to allocate a block of " + std::to_string(size) + " bytes.");
}

/// Mappings that the system may back with huge pages, from which the blocks of a page or more are cut.
///
/// The queues of a job fill with fresh blocks before the first ones come back, and the reader's first touch of each
/// page of them was a page fault, some 25,000 of them for a minute of HD pictures; a huge page takes 512 pages in one.
/// A block is cut from the first hole that takes it, in the order in which the regions were mapped, so that the later
/// regions empty first; a deleted block gives back its pages at once and leaves a hole for the next blocks, and a
/// region goes back to the system with its last block. Without the reuse of holes, a long-lived host that ran jobs
/// of changing sizes kept mapping new regions beside old ones that one idle block each still held.
class Regions {
public:
    struct Place {
        std::uint8_t* memory;
        void* region;
    };

    static Regions& instance() { return lasting<Regions>(); }

    Place take(std::uint64_t capacity)
    {
        const std::lock_guard lock(m_mutex);
        for (Region* region : m_regions) {
            region->giveDeferred(); // A new block may not lose its bytes to pages given back later.
            if (const std::optional<std::uint64_t> offset = region->cut(capacity))
                return {region->base + *offset, region};
        }
        m_regions.reserve(m_regions.size() + 1); // After the mapping, nothing may fail and leave it unknown.
        Region* region = map(std::max<std::uint64_t>(regionSize, roundUp(capacity, hugePageSize)));
        m_regions.push_back(region);
        return {region->base + *region->cut(capacity), region};
    }

    void give(const Place& place, std::uint64_t capacity) noexcept
    {
        const std::lock_guard lock(m_mutex);
        auto* region = static_cast<Region*>(place.region);
        if (region->blocks == 1) {
            std::erase(m_regions, region);
            unmap(region);
            return;
        }
        const auto offset = static_cast<std::uint64_t>(place.memory - region->base);
        if (!m_deferring || !region->defer(offset, capacity))
            madvise(place.memory, capacity, MADV_DONTNEED);
        region->release(offset, capacity);
    }

    /// Between the two calls, a deleted block keeps its pages until the end: most regions go back whole with their
    /// last block, and the others give back their new holes then, with a call for each run of them. Giving back each
    /// block's pages on its own cost more at the end of a short job than the pages were worth, for it splits every
    /// huge page that it touches.
    void deferPages()
    {
        const std::lock_guard lock(m_mutex);
        m_deferring = true;
    }

    void givePagesDeferred() noexcept
    {
        const std::lock_guard lock(m_mutex);
        m_deferring = false;
        for (Region* region : m_regions)
            region->giveDeferred();
    }

private:
    struct Region {
        std::uint8_t* base;
        std::uint64_t size;
        std::uint64_t blocks = 0;
        std::map<std::uint64_t, std::uint64_t> holes; ///< Their sizes by their offsets; none are adjacent.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> deferred; ///< Offsets and sizes that keep their pages.

        /// The offset of a new block at the start of the first hole that takes it.
        std::optional<std::uint64_t> cut(std::uint64_t capacity)
        {
            const auto hole = std::find_if(holes.begin(), holes.end(),
                                           [capacity](const auto& entry) { return entry.second >= capacity; });
            if (hole == holes.end())
                return std::nullopt;
            const std::uint64_t offset = hole->first;
            if (hole->second == capacity) {
                holes.erase(hole);
            } else {
                // The rest of the hole keeps its node, so that cutting a block never allocates.
                auto node = holes.extract(hole);
                node.key() += capacity;
                node.mapped() -= capacity;
                holes.insert(std::move(node));
            }
            ++blocks;
            return offset;
        }

        /// False, and the caller gives the pages back at once, without the memory to remember them.
        bool defer(std::uint64_t offset, std::uint64_t capacity) noexcept
        {
            try {
                deferred.push_back({offset, capacity});
                return true;
            } catch (...) {
                return false;
            }
        }

        void giveDeferred() noexcept
        {
            std::sort(deferred.begin(), deferred.end());
            for (std::size_t first = 0, last = 0; first < deferred.size(); first = last) {
                std::uint64_t end = deferred[first].first + deferred[first].second;
                for (last = first + 1; last < deferred.size() && deferred[last].first == end; ++last)
                    end += deferred[last].second;
                madvise(base + deferred[first].first, end - deferred[first].first, MADV_DONTNEED);
            }
            deferred.clear();
        }

        /// A block beside a hole joins it without allocating. Without the memory for a new hole, the place of one
        /// between two blocks stays unused until the region goes.
        void release(std::uint64_t offset, std::uint64_t capacity) noexcept
        {
            --blocks;
            const auto next = holes.lower_bound(offset);
            const bool joinsNext = next != holes.end() && next->first == offset + capacity;
            if (next != holes.begin()) {
                if (const auto before = std::prev(next); before->first + before->second == offset) {
                    before->second += capacity;
                    if (joinsNext) {
                        before->second += next->second;
                        holes.erase(next);
                    }
                    return;
                }
            }
            if (joinsNext) {
                // The hole after it moves its start back, in its own node.
                auto node = holes.extract(next);
                node.key() = offset;
                node.mapped() += capacity;
                holes.insert(std::move(node));
                return;
            }
            try {
                holes.emplace_hint(next, offset, capacity);
            } catch (...) {
            }
        }
    };

    /// Huge pages need their own alignment, which a mapping a page larger than asked for gives room to cut. The
    /// region's record comes first, so that a heap that has run out cannot leave a mapping that nothing knows of.
    static Region* map(std::uint64_t size)
    {
        auto region = std::make_unique<Region>(Region{nullptr, size});
        region->holes.emplace(0, size);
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
        poison(base, size);
        region->base = base;
        return region.release();
    }

    static void unmap(Region* region) noexcept
    {
        unpoison(region->base, region->size); // The next mapping at this place is not the pool's.
        munmap(region->base, region->size);
        delete region;
    }

    std::mutex m_mutex;
    std::vector<Region*> m_regions; ///< In the order in which they were mapped.
    bool m_deferring = false;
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
    /// `need` is the size that it is made for, its zeros included, and lies in its class.
    PooledBlock(SizeClass sizeClass, std::uint64_t need)
        : m_sizeClass(sizeClass), m_footprint(footprintOf(sizeClass, need))
    {
        if (inRegion()) {
            m_place = Regions::instance().take(m_footprint);
            m_memory = m_place.memory;
            return;
        }
        const std::size_t alignment = sizeClass.capacity >= pageSize ? pageSize : MemoryBlockFactory::alignment;
        if (posix_memalign(&m_memory, alignment, sizeClass.capacity) != 0)
            throwBadAlloc(sizeClass.capacity);
        poison(m_memory, m_footprint);
    }

    /// Only an idle block is deleted, its memory already poisoned.
    ~PooledBlock() override
    {
        if (inRegion())
            Regions::instance().give(m_place, m_footprint);
        else
            std::free(m_memory);
    }

    /// The bytes that it may hold, its zeros included: in a region, those of the size that it was made for.
    std::uint64_t capacity() const { return inRegion() ? m_footprint : m_sizeClass.capacity; }

    std::uint8_t* buffer() override { return static_cast<std::uint8_t*>(m_memory); }
    const std::uint8_t* buffer() const override { return static_cast<const std::uint8_t*>(m_memory); }
    std::uint64_t size() const override { return m_size; }
    PrefixPlaces* prefixPlaces() override { return &m_prefixPlaces; }

    void resize(std::uint64_t size)
    {
        m_size = size;
        m_prefixPlaces.known = false; // Its offsets keep their memory for the next record.
        unpoison(buffer(), size + MemoryBlockFactory::tailPadding);
        std::memset(buffer() + size, 0, MemoryBlockFactory::tailPadding);
    }

    void makeIdle() noexcept { poison(m_memory, m_footprint); }

private:
    friend class Pool;
    void dispose() noexcept override;

    static bool inRegion(SizeClass sizeClass) { return useRegions && sizeClass.capacity >= smallestRegionBlock; }
    bool inRegion() const { return inRegion(m_sizeClass); }

    /// The bytes that the block holds while it is idle. In a region, the whole pages of what it was made for: a
    /// picture's block took its class's capacity there, up to a quarter more than the picture, and every block cut
    /// from a region starts on a page.
    static std::uint64_t footprintOf(SizeClass sizeClass, std::uint64_t need)
    {
        return inRegion(sizeClass) ? roundUp(need, pageSize) : sizeClass.capacity;
    }

    const SizeClass m_sizeClass;
    const std::uint64_t m_footprint;
    Regions::Place m_place{};
    void* m_memory = nullptr;
    std::uint64_t m_size = 0;
    PrefixPlaces m_prefixPlaces;
    PooledBlock* m_nextIdle = nullptr;
};

class Pool {
public:
    static Pool& instance() { return lasting<Pool>(); }

    /// An idle block of the class that holds `need` bytes, or else the smallest of up to twice its capacity. The
    /// pictures of a long GOP vary over some four classes, and the frames that a class held while the reader ran ahead
    /// lay idle while the next frames of a class beside it took fresh pages; where many jobs run side by side, a fresh
    /// page is the dearest thing a frame can touch. A block of a region holds only what it was made for, so a few of
    /// the class are looked at before a larger one is taken; any of a larger class holds more than the class.
    PooledBlock* take(SizeClass sizeClass, std::uint64_t need)
    {
        constexpr int largerClassesTaken = 4;
        constexpr int blocksOfTheClassLookedAt = 8;
        const std::lock_guard lock(m_mutex);
        PooledBlock** link = &m_idle[sizeClass.index];
        for (int seen = 0; *link && seen < blocksOfTheClassLookedAt; ++seen, link = &(*link)->m_nextIdle) {
            if ((*link)->capacity() >= need)
                return unlink(link);
        }
        const int last = std::min(sizeClass.index + largerClassesTaken, SizeClass::count - 1);
        for (int index = sizeClass.index + 1; index <= last; ++index) {
            if (m_idle[index])
                return unlink(&m_idle[index]);
        }
        return nullptr;
    }

    void give(PooledBlock* block) noexcept
    {
        block->makeIdle();
        const std::lock_guard lock(m_mutex);
        const int index = block->m_sizeClass.index;
        block->m_nextIdle = std::exchange(m_idle[index], block);
        m_idleBytes += block->m_footprint;
        // The class in use goes last, so that sizes left by earlier jobs cannot keep it out.
        for (int step = 1; step <= SizeClass::count && m_idleBytes > idleLimit; ++step)
            shrink((index + step) % SizeClass::count, idleLimit);
    }

    void clear()
    {
        const std::lock_guard lock(m_mutex);
        if constexpr (useRegions)
            Regions::instance().deferPages();
        for (int index = 0; index < SizeClass::count; ++index)
            shrink(index, 0);
        if constexpr (useRegions)
            Regions::instance().givePagesDeferred();
    }

private:
    PooledBlock* unlink(PooledBlock** link)
    {
        PooledBlock* block = *link;
        *link = block->m_nextIdle;
        m_idleBytes -= block->m_footprint;
        return block;
    }

    void shrink(int index, std::uint64_t limit)
    {
        while (m_idleBytes > limit && m_idle[index])
            delete unlink(&m_idle[index]);
    }

    std::mutex m_mutex;
    PooledBlock* m_idle[SizeClass::count] = {};
    /// What the idle blocks hold of the system's memory, the pages around them included.
    std::uint64_t m_idleBytes = 0;
};

/// Out of heap for a block's own record or the pool's, the caller is told as when the block's memory ran out.
PooledBlock* fresh(SizeClass sizeClass, std::uint64_t size)
{
    try {
        return new PooledBlock(sizeClass, size + MemoryBlockFactory::tailPadding);
    } catch (const std::bad_alloc&) {
        throwBadAlloc(size);
    }
}

void PooledBlock::dispose() noexcept
{
    Pool::instance().give(this);
}

} // namespace

MemoryBlockFactory& MemoryBlockFactory::instance()
{
    return lasting<MemoryBlockFactory>();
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
    PooledBlock* block = Pool::instance().take(sizeClass, size + tailPadding);
    if (!block)
        block = fresh(sizeClass, size);
    block->resize(size);
    return BlockHolder(block);
}

} // namespace Memory

BlockHolder Block::clone(std::uint64_t size) const
{
    return Memory::MemoryBlockFactory::instance().create(size);
}

} // namespace MXF::SDK::DataIO
