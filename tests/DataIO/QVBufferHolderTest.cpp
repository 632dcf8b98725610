/*
 * Checks that a buffer holder is a window onto shared bytes: cropping moves the ends of the window
 * without copying. The host's buffer is released once, when the last holder with a share lets go.
 * Other cases cover memory that the holder allocates itself and a window adapted from the internal
 * holder type.
 */
#include "Core/AdaptBuffer.h"
#include "tests/Support/ExpectThrow.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/QVBufferHolder.h>

#include <algorithm>
#include <cstdint>

namespace Vantrel::DataIO {
namespace {

struct HostBuffer final : IQVBuffer {
    void release() override { ++releases; }
    unsigned char* ptr() override { return bytes; }
    const unsigned char* ptr() const override { return bytes; }
    std::size_t size() const override { return sizeof bytes; }

    unsigned char bytes[100] = {};
    int releases = 0;
};

TEST(QVBufferHolder, CropsShareTheBufferAndTheLastOneReleasesIt)
{
    HostBuffer buffer;
    QVBufferHolder middle(&buffer);
    EXPECT_TRUE(middle.unique());

    // cropBegin(30) returns the first 30 bytes and leaves 70 in middle; cropEnd(50) keeps 50 of
    // those and returns the last 20. The three windows therefore start at offsets 0, 30 and 80.
    QVBufferHolder head = middle.cropBegin(30);
    QVBufferHolder tail = middle.cropEnd(50);
    EXPECT_EQ(std::pair(head.ptr(), head.size()), std::pair(buffer.bytes + 0, 30uL));
    EXPECT_EQ(std::pair(middle.ptr(), middle.size()), std::pair(buffer.bytes + 30, 50uL));
    EXPECT_EQ(std::pair(tail.ptr(), tail.size()), std::pair(buffer.bytes + 80, 20uL));
    EXPECT_FALSE(middle.unique());

    // A crop past the 50 bytes left throws and leaves the window as it was.
    EXPECT_THROW_MESSAGE(middle.cropBegin(51), Exceptions::InvalidValue, L"Buffer is too small to crop");
    EXPECT_EQ(middle.size(), 50u);

    const QVBufferHolder nothing = middle.cropEnd(50);
    EXPECT_TRUE(nothing.empty());
    head.reset();
    tail.reset();
    EXPECT_TRUE(middle.unique()) << "an empty crop holds no share";
    EXPECT_EQ(buffer.releases, 0);
    middle.reset();
    EXPECT_EQ(buffer.releases, 1);
}

TEST(QVBufferHolder, AllocatesAlignedZeroedBytes)
{
    const QVBufferHolder holder(1000, 256);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(holder.ptr()) % 256, 0u);
    EXPECT_EQ(std::count(holder.ptr(), holder.ptr() + holder.size(), 0), 1000);

    EXPECT_TRUE(QVBufferHolder(0, 16).empty());
    EXPECT_TRUE(QVBufferHolder(nullptr).empty());
    EXPECT_THROW_MESSAGE(QVBufferHolder(8, 24), Exceptions::InvalidValue, L"could only be a power of 2.");
}

TEST(QVBufferHolder, AdaptsTheWindowOfAnInternalBufferWithoutCopying)
{
    auto internal = Kiv::DataIO::BufferHolder::copyOf("abcdef", 6);
    internal.cropBegin(2);
    const QVBufferHolder adapted = Core::adapt_buffer(internal);
    EXPECT_EQ(adapted.ptr(), internal.ptr());

    // The adapted holder needs its own share: the bytes must outlive the holder they came from.
    internal.reset();
    EXPECT_EQ(std::string(adapted.ptr(), adapted.ptr() + adapted.size()), "cdef");
}

} // namespace
} // namespace Vantrel::DataIO
