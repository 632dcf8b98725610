#include "platform/MXF/DataIO/MemoryBlockFactory.h"
#include "tests/Support/LibraryTest.h"

#include <gtest/gtest.h>

#include <malloc.h>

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
    GTEST_SKIP() << "the sanitizers keep the heap's books themselves, and the pool keeps no block under them";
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

} // namespace
