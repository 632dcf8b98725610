#include "Processors/Picture/PictureFrames.h"
#include "platform/MXF/DataIO/MemoryBlockFactory.h"
#include "tests/Support/HeapCount.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::HeapFailure;

TEST(PictureFrames, AFrameThatTheMemoryCannotHoldIsAnEmptySliceForTheProcessorToReport)
{
    // The pool's own records need the heap too, the block's first and a fresh region's after it; whichever fails, the
    // transform reports its frame as one that it could not allocate.
    constexpr std::uint64_t size = 48 << 20;
    for (std::size_t allowed = 0; allowed < 3; ++allowed) {
        SCOPED_TRACE(allowed);
        MXF::SDK::DataIO::Memory::MemoryBlockFactory::destroy(); // No idle block may serve it.
        const HeapFailure failure(HeapFailure::once, allowed);
        EXPECT_TRUE(Vantrel::Processors::allocateFrame(size).empty());
    }
    EXPECT_EQ(Vantrel::Processors::allocateFrame(size).size(), size);
}

} // namespace
