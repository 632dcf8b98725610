#include "platform/MXF/DataIO/MemoryBlockFactory.h"
#include "tests/Support/LibraryTest.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' runtimes give their heap's figure; the compiler ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using MXF::SDK::DataIO::BlockHolder;
using MXF::SDK::DataIO::Memory::MemoryBlockFactory;

/// A sanitizer's allocator keeps the heap itself, out of the C library's sight.
std::size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

#ifdef __SANITIZE_ADDRESS__
constexpr bool poolKeepsIdleBlocks = false; // So that a use after release shows.
#else
constexpr bool poolKeepsIdleBlocks = true;
#endif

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
    // Released, they wait in the pool, unless the build recycles nothing.
    if (poolKeepsIdleBlocks)
        EXPECT_GE(heapInUse(), before + 60 * megabyte);
    else
        EXPECT_LT(heapInUse(), before + 4 * megabyte);

    TestSupport::stopLibrary();
    EXPECT_LT(heapInUse(), before + 4 * megabyte);
}

TEST(ShutDown, LeavesTheBlocksThatAHostStillHoldsAsTheyWere)
{
    // A host may keep the samples of a job past the library's end; their memory stays its own until it lets go.
    TestSupport::startLibrary();
    BlockHolder held = MemoryBlockFactory::instance().create(4096);
    std::fill_n(held->buffer(), held->size(), std::uint8_t{0x5a});
    TestSupport::stopLibrary();

    EXPECT_EQ(std::count(held->buffer(), held->buffer() + held->size(), 0x5a), 4096);
    std::fill_n(held->buffer(), held->size(), std::uint8_t{0xa5});
    held = {}; // Back into the pool, which outlives the library.
}

} // namespace
