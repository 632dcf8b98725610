#include "DataIO/Network/PushPullCircularBuffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <thread>

using Vantrel::DataIO::PushPullCircularBuffer;

namespace {

std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    std::iota(bytes.begin(), bytes.end(), '\0');
    return bytes;
}

std::string readAll(PushPullCircularBuffer& ring, std::size_t size, std::size_t piece)
{
    std::string bytes;
    std::string chunk(piece, '\0');
    while (bytes.size() < size) {
        const std::uint64_t count = ring.read(chunk.data(), std::min(piece, size - bytes.size()));
        if (count == 0)
            break;
        bytes.append(chunk, 0, count);
    }
    return bytes;
}

TEST(PushPullCircularBufferTest, CarriesMoreThanItHoldsInOrder)
{
    // Pieces of sizes prime to the capacity put both positions on the block end and across it.
    constexpr std::size_t capacity = 64;
    const std::string sent = pattern(10'007);
    PushPullCircularBuffer ring(capacity);

    std::jthread writer([&] {
        for (std::size_t offset = 0; offset < sent.size(); offset += 97)
            EXPECT_EQ(ring.write(&sent[offset], std::min<std::size_t>(97, sent.size() - offset)),
                      std::min<std::size_t>(97, sent.size() - offset));
        EXPECT_EQ(ring.write(sent.data(), 0), 0u);
        ring.close();
    });
    EXPECT_TRUE(readAll(ring, sent.size() + 1, 13) == sent);
    char byte = 0;
    EXPECT_EQ(ring.read(&byte, 1), 0u);
}

TEST(PushPullCircularBufferTest, ClosingReleasesAWriterAndLosesNothingStored)
{
    constexpr std::size_t capacity = 16;
    const std::string sent = pattern(capacity + 3);
    PushPullCircularBuffer ring(capacity);

    std::uint64_t stored = 0;
    std::jthread writer([&] { stored = ring.write(sent.data(), sent.size()); });
    // Once a byte has arrived the writer is under way, and the ring is too small for the rest.
    char first = 1;
    ASSERT_EQ(ring.read(&first, 1), 1u);
    ring.close();
    const std::string rest = readAll(ring, sent.size(), 5);
    writer.join();

    EXPECT_LT(stored, sent.size());
    EXPECT_TRUE(first + rest == sent.substr(0, stored));
    EXPECT_TRUE(ring.closed());
    EXPECT_EQ(ring.write(sent.data(), 1), 0u);
}

TEST(PushPullCircularBufferTest, ResetDropsTheBytesAndReopens)
{
    PushPullCircularBuffer ring(8);
    ring.write("abcdef", 6);
    ring.close();
    ring.close();
    ring.reset();
    EXPECT_FALSE(ring.closed());

    EXPECT_EQ(ring.write("xyz", 3), 3u);
    std::string bytes(3, '\0');
    EXPECT_EQ(ring.read(bytes.data(), 3), 3u);
    EXPECT_EQ(bytes, "xyz");
}

} // namespace
