#include "platform/AAF/Media/AtomFile.h"
#include "tests/Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace Moravel14::Zuvo::Generic {
namespace {

std::wstring wide(const std::string& text)
{
    return {text.begin(), text.end()};
}

/// A file of `size` bytes, each the low byte of its offset times a prime, so that a piece read from the wrong place
/// shows.
File fileOf(const TestSupport::TempDirectory& folder, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t offset = 0; offset < size; ++offset)
        bytes[offset] = static_cast<std::uint8_t>(offset * 251 + offset / 256);
    const std::wstring path = wide(folder.file("bytes"));
    File::create(path)->write(0, bytes);
    return *File::openForReading(path);
}

std::vector<std::uint8_t> expected(std::uint64_t offset, std::uint64_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::uint64_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((offset + i) * 251 + (offset + i) / 256);
    return bytes;
}

TEST(FileSourceTest, ReadingAheadGivesTheBytesOfEachPieceWhereverItLies)
{
    constexpr std::size_t block = 64;
    constexpr std::size_t fileSize = 1000;
    const TestSupport::TempDirectory folder;
    const File file = fileOf(folder, fileSize);

    struct Piece {
        std::uint64_t seekTo;
        std::uint64_t size;
        std::uint64_t read; ///< Fewer at the end of the file.
    };
    const Piece pieces[] = {
        {0, 17, 17},   // a key and a length, from a new block
        {17, 3, 3},    // within it
        {20, 44, 44},  // up to its last byte
        {60, 10, 10},  // across its end, into a new one
        {5, 5, 5},     // back before the block
        {100, 64, 64}, // one block or more is read past the block
        {120, 8, 8},   // behind what was read past it
        {995, 20, 5},  // over the end of the file
        {1000, 4, 0},  // at the end
        {990, 10, 10}, // back from the end, into a block that ends there
    };
    FileSource source(file);
    source.readAhead(block);
    for (const Piece& piece : pieces) {
        source.seek(piece.seekTo);
        std::vector<std::uint8_t> bytes(piece.size, 0xEE);
        EXPECT_EQ(source.read(bytes.data(), piece.size), piece.read) << "at " << piece.seekTo;
        bytes.resize(piece.read);
        EXPECT_EQ(bytes, expected(piece.seekTo, piece.read)) << "at " << piece.seekTo;
        EXPECT_EQ(source.absoluteOffset(), piece.seekTo + piece.read);
    }
}

TEST(FileSourceTest, ReadingOnFromAPieceContinuesWhereItEnded)
{
    const TestSupport::TempDirectory folder;
    const File file = fileOf(folder, 300);
    FileSource source(file);
    source.readAhead(32);
    std::vector<std::uint8_t> all;
    for (std::size_t size = 1; !source.endOfStream(); size = size % 40 + 7) {
        std::vector<std::uint8_t> bytes(size);
        bytes.resize(source.read(bytes.data(), size));
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(all, expected(0, 300));
}

} // namespace
} // namespace Moravel14::Zuvo::Generic
