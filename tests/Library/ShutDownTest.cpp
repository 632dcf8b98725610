#include "platform/MXF/DataIO/MemoryBlockFactory.h"
#include "tests/Support/LibraryTest.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using MXF::SDK::DataIO::BlockHolder;
using MXF::SDK::DataIO::Memory::MemoryBlockFactory;

std::size_t heapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

TEST(ShutDown, GivesBackTheBlocksThatJobsLeftForTheNext)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "mallinfo2 does not count the heap of a sanitizer's allocator";
#endif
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
