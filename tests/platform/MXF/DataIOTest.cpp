#include "platform/MXF/DataIO/BitReader.h"
#include "platform/MXF/DataIO/BitWriter.h"
#include "platform/MXF/DataIO/BufferAlignDataSource.h"
#include "platform/MXF/DataIO/MemoryBlockFactory.h"
#include "platform/MXF/DataIO/MemoryDataSource.h"
#include "platform/MXF/DataIO/RecordableSliceSource.h"
#include "platform/MXF/DataIO/SyncWordFinder.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/KLV/Reader.h"
#include "platform/MXF/Types/Exceptions.h"
#include "tests/Support/HeapCount.h"
#include "tests/platform/MXF/SliceFixtures.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace MXF::SDK::DataIO {
namespace {

using namespace std::string_literals;
using namespace TestSupport;

/// A file of which only the start has been written so far.
class GrowingSource final : public RandomAccessDataSource {
public:
    explicit GrowingSource(std::string bytes) : m_bytes(std::move(bytes)) {}

    std::uint64_t absoluteOffset() const override { return m_offset; }
    bool endOfStream() const override { return remaining() == 0; }
    std::uint64_t remaining() const override { return written - m_offset; }
    std::uint64_t seek(std::uint64_t offset) override { return m_offset = std::min(offset, written); }

    std::uint64_t skip(std::uint64_t size) override
    {
        const std::uint64_t start = m_offset;
        return seek(start + size) - start;
    }

    std::uint64_t read(void* buffer, std::uint64_t size) override
    {
        ++reads;
        readsBeyondTheEnd += size > remaining();
        return skip(m_bytes.copy(static_cast<char*>(buffer), std::min(size, remaining()), m_offset));
    }

    std::uint64_t written = 0;
    int reads = 0;
    int readsBeyondTheEnd = 0;

private:
    std::string m_bytes;
    std::uint64_t m_offset = 0;
};

TEST(MemoryBlocks, AreAlignedPaddedAndNeverSharedWhileInUse)
{
    const auto work = [](std::uint8_t mark) {
        for (std::uint64_t size = 0; size < 3'000'000; size = size * 5 / 4 + 1) {
            const Slice slice = Slice::allocate(size);
            std::memset(slice.data(), mark, size);
            ASSERT_EQ(slice.block()->size(), size);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(slice.data()) % (size >= 4096 ? 4096 : 64), 0u);
            ASSERT_EQ(std::count(slice.end(), slice.end() + 64, 0), 64);
            ASSERT_EQ(std::uint64_t(std::count(slice.begin(), slice.end(), mark)), size);
        }
    };
    const std::jthread other(work, 1);
    work(2);
    EXPECT_THROW(Slice::allocate(UINT64_MAX), Exceptions::BadAlloc);
}

#ifdef __SANITIZE_THREAD__
// The sanitizer keeps shadow memory for every page that the pool has touched, and that shadow stays resident when the
// pool gives the page back: only the mapped bytes are then the pool's.
constexpr bool residentIsThePools = false;
#else
constexpr bool residentIsThePools = true;
#endif

/// The bytes that the process has mapped and that are resident.
std::pair<std::uint64_t, std::uint64_t> footprint()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t mapped = 0, resident = 0;
    statm >> mapped >> resident;
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    return {mapped * page, resident * page};
}

TEST(MemoryBlocks, ALongLivedHostDoesNotGrowOverRepeatedJobs)
{
    // Each job runs pictures of its own sizes and sound of its own number of channels through a queue that a reader
    // keeps full ahead of its writer, and leaves its blocks idle in the pool for the next. A frame's sound is an
    // element of all its channels and a block of a few KiB for each channel, cut from the same regions as the pictures.
    std::mt19937 random(3);
    const auto job = [&](int index) {
        const std::uint64_t picture = (64 << 10) << index % 6;
        const int channels = 2 + index % 15;
        const std::uint64_t channel = 1920 * (2 + index % 3); // 16, 24 or 32 bits a sample
        std::deque<Slice> queue;
        std::uint64_t queued = 0;
        const auto write = [&](std::uint64_t size) {
            queue.push_back(Slice::allocate(size));
            std::memset(queue.back().data(), 1, size);
            queued += size;
        };
        for (int frame = 0; frame < 200; ++frame) {
            write(picture + random() % picture);
            write(4 + channels * 1920 * 4);
            for (int count = 0; count < channels; ++count)
                write(channel);
            for (; queued > (48 << 20); queue.pop_front())
                queued -= queue.front().size();
        }
    };

    for (int index = 0; index < 12; ++index)
        job(index);
    const auto [mapped, resident] = footprint();
    for (int index = 12; index < 42; ++index) {
        job(index);
        const auto [nowMapped, nowResident] = footprint();
        ASSERT_LE(nowMapped, mapped + (64 << 20)) << "after job " << index;
        if (residentIsThePools) {
            ASSERT_LE(nowResident, resident + (64 << 20)) << "after job " << index;
        }
    }
}

TEST(MemoryBlocks, KeepNoMorePagesIdleThanTheLimitAllows)
{
    // A block of 5 KiB takes two whole pages of its region: counted by its size, 320 MiB of them would pass for 200.
    // The pages that stay resident are asked of the system page by page, which the thread sanitizer's shadow of them
    // does not blur as it does the resident size of the process.
    constexpr std::uint64_t size = 5000;
    constexpr int count = 40 << 10;
    constexpr std::uint64_t idleLimit = 256 << 20;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    Memory::MemoryBlockFactory::destroy();
    std::set<std::uintptr_t> pages;
    {
        std::vector<Slice> blocks;
        for (int index = 0; index < count; ++index) {
            blocks.push_back(Slice::allocate(size));
            std::memset(blocks.back().data(), 1, size);
            const auto first = reinterpret_cast<std::uintptr_t>(blocks.back().data()) / page * page;
            for (std::uintptr_t at = first; at < reinterpret_cast<std::uintptr_t>(blocks.back().end()); at += page)
                pages.insert(at);
        }
    }
    std::uint64_t resident = 0;
    for (const std::uintptr_t at : pages) {
        unsigned char state = 0;
        if (mincore(reinterpret_cast<void*>(at), page, &state) == 0 && (state & 1))
            resident += page;
    }
    EXPECT_LE(resident, idleLimit + (16 << 20));
    Memory::MemoryBlockFactory::destroy();
}

TEST(MemoryBlocks, TakeThePagesOfTheirOwnSizeAndServeOnlyFramesThatTheyHold)
{
    // Frames of 300,000 bytes lie in the class of 327,680: cut one after another from a region, each took 80 pages
    // where 74 hold it and its zeros.
    constexpr std::uint64_t size = 300'000;
    const std::uint64_t pages = (size + Memory::MemoryBlockFactory::tailPadding + 4095) / 4096 * 4096;
    Memory::MemoryBlockFactory::destroy();
    std::vector<Slice> frames;
    std::vector<std::uintptr_t> starts;
    for (int frame = 0; frame < 16; ++frame) {
        frames.push_back(Slice::allocate(size));
        starts.push_back(reinterpret_cast<std::uintptr_t>(frames.back().data()));
    }
    std::ranges::sort(starts);
    std::uintptr_t nearest = UINTPTR_MAX;
    for (std::size_t index = 1; index < starts.size(); ++index)
        nearest = std::min(nearest, starts[index] - starts[index - 1]);
    EXPECT_EQ(nearest, pages);

    // A frame of the same class that is larger than an idle block's pages may not take it: it would write into the
    // frame after it.
    const auto before = std::ranges::find_if(frames, [&](const Slice& frame) {
        return std::ranges::count(starts, reinterpret_cast<std::uintptr_t>(frame.data()) + pages) == 1;
    });
    ASSERT_NE(before, frames.end());
    *before = Slice();
    const Slice larger = Slice::allocate(320'000);
    std::memset(larger.data(), 1, larger.size());
    for (const Slice& frame : frames) {
        if (frame) {
            EXPECT_TRUE(larger.end() + 64 <= frame.begin() || frame.end() <= larger.begin());
        }
    }
    EXPECT_EQ(std::count(larger.end(), larger.end() + 64, 0), 64);
    Memory::MemoryBlockFactory::destroy();
}

TEST(MemoryBlocks, OneReleasedWhenMemoryHasRunOutLeavesItsPlaceToTheNext)
{
    // Both are cut from the same region, and the second one's place joins the free rest of it when it goes.
    Memory::MemoryBlockFactory::destroy();
    const Slice first = Slice::allocate(4 << 20);
    const std::uint8_t* place = Slice::allocate(20 << 20).data();
    {
        const HeapFailure failure;
        Memory::MemoryBlockFactory::destroy();
    }
    EXPECT_EQ(Slice::allocate(20 << 20).data(), place);
}

TEST(MemoryBlocks, AnAllocationThatFailsOnTheHeapIsABadAllocAndLeavesNoMappingBehind)
{
    // A block larger than a region needs a region of its own, and the block and its region need records on the heap,
    // which runs out in turn at each of them; a mapping that nothing records stays in the process for good.
    constexpr std::uint64_t size = 48 << 20;
    constexpr int attempts = 8;
    Memory::MemoryBlockFactory::destroy();
    const std::uint64_t mapped = footprint().first;
    int failed = 0;
    for (int allowed = 0; allowed < attempts; ++allowed) {
        SCOPED_TRACE(allowed);
        try {
            const HeapFailure failure(HeapFailure::once, static_cast<std::size_t>(allowed));
            const Slice slice = Slice::allocate(size);
            std::memset(slice.data(), 1, size);
        } catch (const Exceptions::BadAlloc&) {
            ++failed;
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "the standard library's failure, not the layer's";
        }
        Memory::MemoryBlockFactory::destroy();
        EXPECT_LT(footprint().first, mapped + size / 2);
    }
    EXPECT_GE(failed, 2); // the block's record and its region's
    EXPECT_LT(failed, attempts);
}

#ifdef __SANITIZE_ADDRESS__
TEST(MemoryBlocksDeathTest, ShowTheSanitizerEveryUseOfBytesThatNoBlockInUseHolds)
{
    // Blocks below a page come from the heap and the others from regions; idle blocks, the holes of a region and
    // whatever lies past a block's zero padding are the pool's alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr std::uint64_t padding = Memory::MemoryBlockFactory::tailPadding;
    const auto read = [](const std::uint8_t* at) { return *static_cast<const volatile std::uint8_t*>(at); };
    for (const std::uint64_t size : {std::uint64_t{100}, std::uint64_t{5000}, std::uint64_t{3} << 20}) {
        SCOPED_TRACE(size);
        Memory::MemoryBlockFactory::destroy();
        const Slice slice = Slice::allocate(size);
        std::memset(slice.data(), 1, size);
        EXPECT_EQ(read(slice.end() - 1) + read(slice.end() + padding - 1), 1);
        EXPECT_DEATH(read(slice.end() + padding), "use-after-poison");

        const std::uint8_t* released = Slice::allocate(size).data(); // Now idle in the pool.
        EXPECT_DEATH(read(released), "use-after-poison");
        {
            const Slice smaller = Slice::allocate(size - 8); // The same block again.
            ASSERT_EQ(smaller.data(), released);
            EXPECT_DEATH(read(smaller.end() + padding), "use-after-poison");
        }
        // The heap's block goes back to the heap, the region's leaves a hole beside the one held.
        Memory::MemoryBlockFactory::destroy();
        EXPECT_DEATH(read(released), "use-after-poison|heap-use-after-free");
    }
}
#endif

TEST(MemoryBlocks, FramesOfASmallerSizeTakeIdleBlocksBeforeFreshPages)
{
    // A queue full of the larger pictures of a GOP empties, then one of smaller pictures fills; these sizes lie in
    // two classes side by side.
    Memory::MemoryBlockFactory::destroy(); // No idle block of an earlier test may serve them.
    constexpr int frames = 64;
    constexpr std::uint64_t larger = 300'000, smaller = 200'000;
    const auto fill = [](std::uint64_t size) {
        std::vector<Slice> queue;
        for (int frame = 0; frame < frames; ++frame) {
            queue.push_back(Slice::allocate(size));
            std::memset(queue.back().data(), 1, size);
        }
        return queue;
    };
    fill(larger);
    const std::uint64_t resident = footprint().second;
    const std::vector<Slice> queue = fill(smaller);
    if (residentIsThePools) {
        EXPECT_LT(footprint().second, resident + frames * smaller / 4);
    }
    // The bytes of each block are its own, and zero follows them.
    for (const Slice& slice : queue) {
        ASSERT_EQ(slice.size(), smaller);
        ASSERT_EQ(std::count(slice.end(), slice.end() + 64, 0), 64);
    }
}

TEST(SliceChain, BehavesLikeAStringUnderRandomOperations)
{
    std::mt19937 random(1);
    Chain chain;
    std::string model;
    for (int step = 0; step < 5000; ++step) {
        const std::string piece(random() % 9, static_cast<char>(step));
        const std::size_t count = std::min<std::size_t>(random() % 10, model.size());
        Chain cut;
        switch (random() % 5) {
        case 0: chain.push_back(sliceOf(piece)), model += piece; break;
        case 1: chain.push_front(sliceOf(piece)), model.insert(0, piece); break;
        case 2:
            chain.chopBegin(count, cut);
            ASSERT_EQ(textOf(cut), model.substr(0, count));
            model.erase(0, count);
            break;
        case 3:
            chain.chopEnd(count, cut);
            ASSERT_EQ(textOf(cut), model.substr(model.size() - count));
            model.resize(model.size() - count);
            break;
        default: {
            // Into a chain that holds slices of its own, in its few slots or beyond them, which it lets go; and back
            // into the emptied one.
            const Slice own = sliceOf("12345678");
            Chain other;
            for (std::uint64_t at = 0, count = random() % 9; at < count; ++at)
                other.push_back(own.subSlice(at, 1));
            other = std::move(chain);
            EXPECT_TRUE(chain.empty());
            EXPECT_EQ(own.block()->addRef(), 2);
            own.block()->removeRef();
            cut = std::move(other), chain = cut;
        }
        }
        ASSERT_EQ(textOf(chain), model);
    }
}

TEST(SliceChain, SharesBytesThatLieTogetherAndKeepsTheirBlockAlive)
{
    Slice rest = sliceOf("abcdef");
    Block* const block = rest.block();
    Chain chain(rest.takePrefix(2));
    chain.push_back(std::move(rest));
    const Slice middle = chain.makeSlice(1, 3);
    EXPECT_THROW(chain.makeSlice(4, 3), Exceptions::IndexOutOfBounds);
    chain.clear();
    EXPECT_EQ(middle.block(), block);
    EXPECT_EQ(textOf(middle), "bcd");
    EXPECT_EQ(block->addRef(), 2);
    block->removeRef();
}

TEST(SliceReader, TakesOnlyWhatItNeedsAndLosesNothingWhenThatIsTooMuch)
{
    auto source = std::make_shared<BufferSliceSource>();
    SliceReader reader(source);
    source->write(sliceOf("abc"));
    source->write(sliceOf("defg"));
    EXPECT_EQ(textOf(reader.readAligned(0)), "");
    const Slice head = reader.readAligned(4);
    EXPECT_EQ(textOf(head), "abcd");
    EXPECT_EQ(source->accessible(), 3u);

    EXPECT_THROW(reader.readAligned(4), Exceptions::NotEnoughData);
    reader.unget(head.subSlice(2, 2));
    EXPECT_EQ(reader.absoluteOffset(), 2u);
    EXPECT_EQ(textOf(reader.readChain(5)), "cdefg");
    EXPECT_FALSE(reader.endOfStream());
    source->close();
    EXPECT_TRUE(reader.endOfStream());
}

TEST(RecordableSliceSource, ReplaysAlsoAfterRecordingHasStopped)
{
    auto source = std::make_shared<RecordableSliceSource>(sourceOf("abcdefgh", 3));
    source->skip(1);
    source->record();
    SliceReader(source).readAligned(4);
    source->rewind();
    source->stop();
    EXPECT_EQ(source->absoluteOffset(), 1u);
    EXPECT_EQ(textOf(SliceReader(source).readAligned(7)), "bcdefgh");
    EXPECT_TRUE(source->endOfStream());
}

TEST(SyncWordFinder, FindsEveryPrefixWhateverThePiecesAndTheLimit)
{
    std::mt19937 random(2);
    std::string stream;
    for (int i = 0; i < 3000; ++i)
        stream += "\0\0\1\7\7"[i % 400 < 100 ? 3 : random() % 5];
    // Prefixes back to back, as a picture's slices stand, in runs that end at every place of a piece and of a limit.
    for (int run = 0; run < 200; ++run) {
        stream += std::string(run % 3, '\7');
        for (int prefix = 0; prefix < run % 37; ++prefix)
            stream += "\0\0\1\7"s;
        stream += "\0\0\1"s + "\0\1\2"[run % 3];
    }
    stream += "\0\0\1"s;
    // Also passing over the prefixes that a 7 follows, and those that a 0 or 1 follows, so that they run together.
    SyncWordFinder::Codes sevens;
    sevens.set(7);
    SyncWordFinder::Codes zerosAndOnes;
    zerosAndOnes.set(0).set(1);

    const SyncWordFinder::Codes* const passOvers[] = {nullptr, &sevens, &zerosAndOnes};
    std::vector<std::pair<std::uint64_t, bool>> limitsAndRecords;
    for (const std::uint64_t limit :
         {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{4}, std::uint64_t{50}, UINT64_MAX - 4}) {
        limitsAndRecords.emplace_back(limit, false);
        limitsAndRecords.emplace_back(limit, true);
    }

    for (const SyncWordFinder::Codes* passOver : passOvers) {
        std::vector<std::uint64_t> expected;
        for (auto at = stream.find("\0\0\1"s); at != stream.npos; at = stream.find("\0\0\1"s, at + 1)) {
            const auto code = static_cast<std::uint8_t>(at + 3 < stream.size() ? stream[at + 3] : 0);
            if (!passOver || !passOver->test(code))
                expected.push_back(at);
        }
        // Pieces of one size, and of random sizes (0 for those) in a source that is still being written, which gets
        // its next piece only once the finder has passed all that it can; limits that run out inside a prefix too;
        // pieces whose blocks carry a record of their prefixes, which the finder then takes instead of their bytes.
        for (const std::size_t pieceSize : {1, 2, 3, 5, 64, 4000, 0}) {
            for (const auto& [limit, recorded] : limitsAndRecords) {
                const bool growing = pieceSize == 0;
                std::vector<std::string> pieces;
                for (std::size_t at = 0, size = 0; at < stream.size(); at += size) {
                    size = growing ? 1 + random() % 9 : pieceSize;
                    pieces.push_back(stream.substr(at, size));
                }
                auto source = std::make_shared<BufferSliceSource>();
                std::size_t given = 0;
                const auto giveMore = [&] {
                    if (given == pieces.size())
                        return source->close();
                    const Slice piece = sliceOf(pieces[given++]);
                    if (recorded) {
                        SyncWordFinder::recordPrefixes(piece);
                        ASSERT_TRUE(piece.block()->prefixPlaces()->known);
                    }
                    source->write(piece);
                };
                while (!growing && !source->closed())
                    giveMore();

                SliceReader reader(source);
                SyncWordFinder finder(reader, SyncWordFinder::startCodePrefix, SyncWordFinder::prefixMask);
                std::vector<std::uint64_t> found;
                std::string passed;
                while (!reader.endOfStream()) {
                    const SyncResult result = finder.find(limit, passOver);
                    ASSERT_LE(result.skipped.size(), limit);
                    passed += textOf(result.skipped);
                    if (result.found) {
                        found.push_back(reader.absoluteOffset());
                        ASSERT_EQ(result.code(), stream[found.back() + 3]);
                        passed += textOf(reader.readAligned(1));
                    } else if (result.skipped.empty()) {
                        ASSERT_FALSE(source->closed()) << "no progress at " << reader.absoluteOffset();
                        giveMore();
                    }
                }
                EXPECT_EQ(found, expected) << pieceSize << " " << limit << " " << (passOver ? passOver->count() : 0)
                                           << (recorded ? " recorded" : "");
                EXPECT_EQ(passed, stream);
            }
        }
    }
}

TEST(SyncWordFinder, SearchFindsTheFirstWordWhereverItLiesInLongStretchesWithoutIt)
{
    // Words before, inside and after the blocks that the search rules out whole, and near the end of the bytes.
    struct Case {
        std::uint32_t word;
        std::uint32_t mask;
    };
    constexpr Case cases[] = {
        {SyncWordFinder::startCodePrefix, SyncWordFinder::prefixMask},
        {0xB3010000, 0xFFFFFFFF},
        {0x00000100, 0x00FFFF00}, // a first byte that any byte matches
    };
    const auto naive = [](std::span<const std::uint8_t> bytes, const Case& sought) {
        const std::size_t length = sought.mask >> 24 ? 4 : 3;
        for (std::size_t at = 0; at + length <= bytes.size(); ++at) {
            std::uint32_t word = 0;
            for (std::size_t i = 0; i < length; ++i)
                word |= std::uint32_t{bytes[at + i]} << 8 * i;
            if (((word ^ sought.word) & sought.mask) == 0)
                return at;
        }
        return bytes.size();
    };

    std::mt19937 random(5);
    for (const Case& sought : cases) {
        for (const std::size_t size : {std::size_t{3}, std::size_t{70}, std::size_t{1000}}) {
            for (std::size_t place = 0; place < size; place += 1 + random() % 5) {
                // Lone zeros and ones among other bytes hold no word but the one placed; in every other run they
                // are so dense that near misses, and words of their own, fall on every edge of the search's blocks.
                const bool dense = place % 2 == 1;
                std::vector<std::uint8_t> bytes(size);
                for (std::uint8_t& byte : bytes)
                    byte = random() % (dense ? 3 : 100) == 0 ? random() % 2
                                                             : static_cast<std::uint8_t>(2 + random() % 254);
                for (std::size_t i = 1; i < bytes.size() && !dense; ++i)
                    if (bytes[i] <= 1 && bytes[i - 1] <= 1)
                        bytes[i] = 7;
                for (std::size_t i = 0; i < 4 && place + i < size; ++i)
                    if (sought.mask >> 8 * i & 0xFF)
                        bytes[place + i] = static_cast<std::uint8_t>(sought.word >> 8 * i);
                ASSERT_EQ(SyncWordFinder::search(bytes, sought.word, sought.mask), naive(bytes, sought))
                    << std::hex << sought.word << std::dec << " in " << size << " at " << place;
            }
        }
    }
}

TEST(SyncWordFinder, SearchFindsThePrefixAsByteByByteAtEveryAlignmentAndEnd)
{
    const auto naive = [](std::span<const std::uint8_t> bytes) {
        for (std::size_t at = 0; at + 3 <= bytes.size(); ++at)
            if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1)
                return at;
        return bytes.size();
    };
    const std::string endings[] = {"", "\0"s, "\0\0"s, "\0\1"s, "\0\0\1"s};

    std::mt19937 random(11);
    std::vector<std::uint8_t> buffer(260 + 64);
    for (const std::size_t size : {0,  1,   2,   3,   4,   31,  33,  34,  35,  63,  64,  65,  66,  67,
                                   68, 127, 128, 129, 130, 131, 161, 162, 163, 164, 200, 257, 258, 259}) {
        for (std::size_t offset = 0; offset < 64; offset += 1 + offset / 8) {
            for (const std::string& ending : endings) {
                if (ending.size() > size)
                    continue;
                // No code and only an ending, then one code planted at every place, over sparse and dense zeros.
                for (std::size_t place = 0; place <= size; ++place) {
                    const bool dense = place % 2 == 1;
                    const std::span<std::uint8_t> bytes = std::span(buffer).subspan(offset, size);
                    for (std::uint8_t& byte : bytes)
                        byte = random() % (dense ? 3 : 50) == 0 ? 0 : static_cast<std::uint8_t>(2 + random() % 254);
                    if (place + 3 <= size)
                        std::memcpy(bytes.data() + place, "\0\0\1", 3);
                    std::memcpy(bytes.data() + size - ending.size(), ending.data(), ending.size());
                    ASSERT_EQ(
                        SyncWordFinder::search(bytes, SyncWordFinder::startCodePrefix, SyncWordFinder::prefixMask),
                        naive(bytes))
                        << "size " << size << ", offset " << offset << ", code at " << place << ", ending "
                        << ending.size();
                }
            }
        }
    }
}

TEST(SyncWordFinder, HoldsBackWhatMayStartAWordWhileTheSourceIsOpen)
{
    auto source = std::make_shared<BufferSliceSource>();
    SliceReader reader(source);
    SyncWordFinder finder(reader, 0x10000, 0xFFFFFFFF);
    source->write(sliceOf("\0\0\1\7xy\0\0\1"s));
    EXPECT_EQ(finder.find().skipped.size(), 6u);
    source->write(sliceOf("\0"s));
    EXPECT_TRUE(finder.find().found);
    EXPECT_EQ(reader.absoluteOffset(), 6u);
}

TEST(SyncWordFinder, RecordsThePrefixesFromASliceToTheEndOfItsBlockWithTheirWordsAndNoMoreThanItMayHold)
{
    const std::string bytes = "\0\0\1\xB3x\0\0\0\1\0\0\1"s;
    Slice whole = sliceOf(bytes);
    const PrefixPlaces& record = *whole.block()->prefixPlaces();
    const auto placesOf = [&] {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> places;
        for (const PrefixPlaces::Place& place : record.places)
            places.emplace_back(place.offset, place.word);
        return places;
    };
    using Places = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    SyncWordFinder::recordPrefixes(whole.subSlice(0, bytes.size() - 1));
    EXPECT_FALSE(record.known) << "a part that ends before its block";

    // A value that begins a few bytes into its block, at its place in a line: the bytes before it are not its own.
    const Slice value = whole.subSlice(1, bytes.size() - 1);
    SyncWordFinder::recordPrefixes(value);
    ASSERT_TRUE(record.known);
    EXPECT_EQ(placesOf(), (Places{{6, 0x00010000}, {9, 0x00010000}}));
    EXPECT_EQ(SyncWordFinder::searchPrefix(value, 0), 5u);
    EXPECT_EQ(SyncWordFinder::searchPrefix(whole, 0), 0u) << "a slice that starts before the record";

    SyncWordFinder::recordPrefixes(whole);
    ASSERT_TRUE(record.known);
    EXPECT_EQ(placesOf(), (Places{{0, 0xB3010000}, {6, 0x00010000}, {9, 0x00010000}}));

    // A block that the pool hands out again holds other bytes.
    whole = Slice();
    const Slice next = sliceOf(bytes);
    EXPECT_FALSE(next.block()->prefixPlaces()->known);

    std::string crowded;
    for (std::size_t i = 0; i <= SyncWordFinder::mostRecorded; ++i)
        crowded += "\0\0\1"s;
    const Slice tooMany = sliceOf(crowded);
    SyncWordFinder::recordPrefixes(tooMany);
    EXPECT_FALSE(tooMany.block()->prefixPlaces()->known);
}

TEST(SyncWordFinder, SearchesASliceByItsBlocksRecordAsByItsBytes)
{
    std::mt19937 random(3);
    std::string bytes(600, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() % 4 == 0 ? random() % 2 : 2 + random() % 254);
    const Slice whole = sliceOf(bytes);
    SyncWordFinder::recordPrefixes(whole);
    ASSERT_TRUE(whole.block()->prefixPlaces()->known);

    // Windows that cut prefixes at either end, searched from every place.
    for (std::size_t begin = 0; begin < bytes.size(); begin += 1 + random() % 40) {
        for (std::size_t end = begin; end <= bytes.size(); end += 1 + random() % 60) {
            const Slice window = whole.subSlice(begin, end - begin);
            for (std::size_t from = 0; from <= window.size(); ++from) {
                const std::size_t bySearch =
                    from + SyncWordFinder::search(window.bytes().subspan(from), SyncWordFinder::startCodePrefix,
                                                  SyncWordFinder::prefixMask);
                ASSERT_EQ(SyncWordFinder::searchPrefix(window, from), bySearch)
                    << "window " << begin << "-" << end << " from " << from;
            }
        }
    }

    // The record stands for the bytes until whoever changes them says so.
    const std::size_t first = SyncWordFinder::searchPrefix(whole, 0);
    ASSERT_LT(first, whole.size());
    whole[first + 2] = 7;
    EXPECT_EQ(SyncWordFinder::searchPrefix(whole, 0), first);
    whole.block()->prefixPlaces()->known = false;
    EXPECT_GT(SyncWordFinder::searchPrefix(whole, 0), first);
}

TEST(Bits, ExpGolombCodesAreWrittenAmongTheirNeighboursAndReadBack)
{
    std::uint8_t bytes[] = {0xFF, 0xFF};
    ByteCoders::encodeExpGolomb(bytes, 2, 4, 6); // 00101
    EXPECT_EQ(bytes[0], 0b111111'00);
    EXPECT_EQ(bytes[1], 0b101'11111);
    MemoryBitReader reader(bytes);
    reader.skipBits(6);
    EXPECT_EQ(reader.readSignedExpGolomb(), -2);
    EXPECT_EQ(reader.bitOffset(), 3u);
    EXPECT_THROW(reader.readBits(6), Exceptions::InvalidLength);

    EXPECT_THROW(ByteCoders::encodeExpGolomb(bytes, 2, 0, 8), Exceptions::IndexOutOfBounds);
    EXPECT_THROW(ByteCoders::encodeExpGolomb(bytes, 1, 4, 4), Exceptions::InvalidLength);
    const std::uint8_t zeros[8] = {};
    EXPECT_THROW(MemoryBitReader(zeros).readExpGolomb(), Exceptions::InvalidFormat);
}

TEST(Bits, ExpGolombCodesOfEveryLengthAreReadAtEveryBitOffset)
{
    // The longest code has 31 zeros; a 32nd is refused where it lies, even if the data ends there.
    const std::uint32_t values[] = {0, 1, 2, 6, 7, 8, 254, 255, 256, 65'535, 1u << 20, 0x7FFF'FFFF, 0xFFFF'FFFE};
    for (unsigned offset = 0; offset < 8; ++offset) {
        std::vector<std::uint8_t> bytes(64, 0xA5);
        BitWriter writer(bytes.data(), bytes.size());
        writer.writeNumber(0, offset);
        for (const std::uint32_t value : values) {
            const auto significant = static_cast<unsigned>(std::bit_width(std::uint64_t{value} + 1));
            writer.writeNumber(0, significant - 1);
            writer.writeNumber(std::uint64_t{value} + 1, significant);
            writer.writeNumber(0b101, 3); // bits read between codes
        }
        MemoryBitReader reader(bytes);
        reader.skipBits(offset);
        for (const std::uint32_t value : values) {
            ASSERT_EQ(reader.readExpGolomb(), value) << "at offset " << offset;
            ASSERT_EQ(reader.readBits(3), 0b101u);
        }

        std::vector<std::uint8_t> zeros((offset + 32 + 7) / 8, 0);
        MemoryBitReader tooLong(zeros);
        tooLong.skipBits(offset);
        EXPECT_THROW(tooLong.readExpGolomb(), Exceptions::InvalidFormat) << "at offset " << offset;
    }
}

TEST(ByteReader, RefusesCountsThatWouldOverflow)
{
    const std::uint8_t bytes[] = {1, 2, 3};
    ByteReader reader(bytes);
    EXPECT_THROW(reader.u32(), Exceptions::InvalidLength);
    EXPECT_EQ(reader.readLittleEndian<std::uint16_t>(), 0x0201);
    EXPECT_THROW(reader.skip(UINT64_MAX), Exceptions::InvalidLength);
    EXPECT_THROW(reader.require(1ull << 62, 4), Exceptions::InvalidLength);
}

TEST(BufferAlignDataSource, GathersSmallReadsAndNeverReadsAheadOfAGrowingFile)
{
    std::string bytes;
    for (int i = 0; i < 250; ++i)
        bytes += static_cast<char>(i);
    GrowingSource file(bytes);
    BufferAlignDataSource buffered(file, 64, 64);
    std::string copy(250, '\0');
    for (std::size_t offset = 0; offset < 250; offset += 5) {
        file.written = offset < 100 ? 100 : 250;
        ASSERT_EQ(buffered.read(&copy[offset], 5), 5u);
    }
    EXPECT_EQ(copy, bytes);
    EXPECT_EQ(file.reads, 5);
    EXPECT_EQ(file.readsBeyondTheEnd, 0);
    EXPECT_TRUE(buffered.endOfStream());
    EXPECT_EQ(buffered.seek(3), 3u);
    EXPECT_EQ(buffered.skip(UINT64_MAX), 247u);
}

const std::string fillKey = "\x06\x0E\x2B\x34\x01\x01\x01\x01\x03\x01\x02\x10\x01\0\0\0"s;

TEST(KlvReader, ResumesWhereverAGrowingFileWasCut)
{
    const std::string bytes = fillKey + "\x83\0\0\3abc"s + fillKey + "\0"s + fillKey + "\2de";
    GrowingSource file(bytes);
    KLV::Reader reader(file);
    std::string seen;
    for (file.written = 0; file.written <= bytes.size(); ++file.written) {
        try {
            while (const std::optional<KLV::Packet> packet = reader.peekNextKLV()) {
                ASSERT_TRUE(KLV::isFillItem(packet->key()));
                const std::string value = textOf(packet->value().readSlice());
                seen += value + "@" + std::to_string(packet->keyAbsoluteOffset()) + " ";
                reader.nextKLV();
            }
            EXPECT_EQ(file.written, reader.absoluteOffset()) << "no packet, but not between two";
        } catch (const Exceptions::NotEnoughData&) {
            EXPECT_NE(file.written, reader.absoluteOffset());
        }
    }
    EXPECT_EQ(seen, "abc@0 @23 de@40 ");
}

// The system copies a value into a file fastest from the place within a line that it takes in the file, which a
// writer on a grid of lines sets by the size of the key and length alone, whatever the value's place in the source.
TEST(KlvReader, PutsEachValueInItsBlockWhereAWriterPutsItInALine)
{
    const std::string values[] = {"abc", std::string(300, 'v'), "vwxyz"};
    const std::string bytes = fillKey + "\x03"s + values[0] + fillKey + "\x83\0\x01\x2C"s + values[1] + fillKey +
                              "\x88\0\0\0\0\0\0\0\x05"s + values[2];
    Memory::MemoryDataSource source(bytes.data(), bytes.size());
    KLV::Reader reader(source);
    for (const std::string& value : values) {
        const std::optional<KLV::Packet> packet = reader.peekNextKLV();
        ASSERT_TRUE(packet);
        const Slice slice = packet->value().readSlice();
        EXPECT_EQ(textOf(slice), value);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slice.data()) % KLV::lineSize, KLV::placeInLine(value.size()))
            << "a value of " << value.size() << " bytes at " << packet->value().absoluteOffset();
        reader.nextKLV();
    }
    EXPECT_EQ(KLV::placeInLine(300), 20u);
    EXPECT_EQ(KLV::placeInLine(std::uint64_t{1} << 24), 21u) << "a length field of more than the usual size";
}

TEST(KlvReader, TellsBadKeysAndLengthsApart)
{
    const auto readValue = [](const std::string& bytes) {
        Memory::MemoryDataSource source(bytes.data(), bytes.size());
        KLV::Reader(source).nextKLV()->value().readSlice();
    };
    EXPECT_THROW(readValue(std::string(20, '\1')), Exceptions::KeyNotFound);
    EXPECT_THROW(readValue(std::string(20, '\0')), Exceptions::KeyNotFound);
    // A UUID stands where a UL may with its halves exchanged, which sets the top bit of its first byte.
    EXPECT_NO_THROW(readValue("\x80\x53\x08\x00\x36\x21\x08\x04\xb3\xb3\x98\xa5\x1c\x90\x11\xd4\x01x"s));
    EXPECT_THROW(readValue(fillKey + "\x80"), Exceptions::InvalidLength);
    EXPECT_THROW(readValue(fillKey + "\x89"), Exceptions::InvalidLength);
    EXPECT_THROW(readValue(fillKey + "\x88" + std::string(8, '\xFF')), Exceptions::InvalidLength);
    EXPECT_THROW(readValue(fillKey + "\x87" + std::string(7, '\xFF')), Exceptions::NotEnoughData);

    std::uint8_t field[4];
    ByteCoders::codeBER(0x1234, 4, field);
    EXPECT_EQ(ByteReader(field).u32(), 0x83001234);
    EXPECT_THROW(ByteCoders::codeBER(128, 1, field), Exceptions::InvalidLength);
}

} // namespace
} // namespace MXF::SDK::DataIO
