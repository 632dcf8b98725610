#include "platform/MXF/DataIO/MemoryBlockFactory.h"
#include "tests/Support/LibraryTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using MXF::SDK::DataIO::BlockHolder;
using MXF::SDK::DataIO::Memory::MemoryBlockFactory;

/// The pool cuts blocks of a page or more from mappings of its own, which only the process's mapped size counts.
std::size_t heapInUse()
{
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

/// Of the pages of that memory, those in memory; a place that is no longer mapped has none.
std::size_t residentPages(const std::uint8_t* memory, std::size_t size)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(memory) / page * page;
    std::vector<unsigned char> states((reinterpret_cast<std::uintptr_t>(memory) + size - start + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(start), states.size() * page, states.data()) != 0)
        return 0;
    return static_cast<std::size_t>(
        std::count_if(states.begin(), states.end(), [](unsigned char state) { return state & 1; }));
}

TEST(ShutDown, GivesBackTheBlocksThatJobsLeftForTheNext)
{
    constexpr std::size_t megabyte = 1 << 20;
    TestSupport::startLibrary();
    const std::size_t before = heapInUse();
    {
        std::vector<BlockHolder> frames;
        for (int frame = 0; frame < 64; ++frame)
            frames.push_back(MemoryBlockFactory::instance().create(megabyte));
    }
    // Released, they wait in the pool.
    EXPECT_GE(heapInUse(), before + 60 * megabyte);

    TestSupport::stopLibrary();
    EXPECT_LT(heapInUse(), before + 4 * megabyte);
}

TEST(ShutDown, LeavesTheBlocksThatAHostStillHoldsAsTheyWere)
{
    // A host may keep the samples of a job past the library's end; their memory stays its own until it lets go,
    // while the blocks cut beside it from the same memory go back to the system.
    for (const std::size_t size : {std::size_t{4096}, std::size_t{1} << 20}) {
        TestSupport::startLibrary();
        std::vector<BlockHolder> neighbours;
        for (int block = 0; block < 3; ++block)
            neighbours.push_back(MemoryBlockFactory::instance().create(size));
        BlockHolder held = std::move(neighbours[1]);
        std::fill_n(held->buffer(), held->size(), std::uint8_t{0x5a});
        std::vector<std::uint8_t*> released;
        for (const BlockHolder& neighbour : neighbours) {
            if (neighbour)
                released.push_back(std::fill_n(neighbour->buffer(), size, std::uint8_t{1}) - size);
        }
        neighbours.clear();
        TestSupport::stopLibrary();

        EXPECT_EQ(std::count(held->buffer(), held->buffer() + held->size(), 0x5a), size);
        // The blocks beside it give their pages back, though their memory stays mapped for the one held.
        for (const std::uint8_t* memory : released)
            EXPECT_EQ(residentPages(memory, size), 0u);
        std::fill_n(held->buffer(), held->size(), std::uint8_t{0xa5});
        held = {}; // Back into the pool, which outlives the library.
    }
}

} // namespace
