/*
 * Runs the buffering sinks and sources over a file in memory that records the offset, size and
 * memory address of its transfers, so a test can check the bytes that arrive and also the way they
 * took. Bytes may wait in pages or in the queue of the write-behind sink, and reach the file when
 * room is needed, on flush or finish, or at the latest on destruction. The random tests keep a
 * plain string beside the cache as the model of the file. A failure is thrown from a later call
 * or, when no call is left, logged by the destructor. Tests clear the recorded transfers between
 * stages.
 */
#include "DataIO/Bytes/BufferedDataSource.h"
#include "DataIO/Bytes/BufferedProxyDataSink.h"
#include "DataIO/Bytes/PerfLoggerProxyDataSink.h"
#include "DataIO/Bytes/PerfLoggerProxyDataSource.h"
#include "DataIO/Bytes/RandomAccessBufferedProxyDataSink.h"
#include "DataIO/Bytes/RandomAccessBufferedProxyDataSinkSource.h"
#include "DataIO/Bytes/WriteBehindDataSink.h"
#include "tests/DataIO/MemoryFile.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/PerformanceLogs.h"
#include "tests/Support/Threads.h"

#include <gmock/gmock.h>

#include <atomic>
#include <system_error>
#include <thread>

namespace Vantrel::DataIO {
namespace {

using namespace TestSupport;
using Exceptions::IOError;
using PageCache = RandomAccessBufferedProxyDataSinkSource;
using WriteCache = RandomAccessBufferedProxyDataSink;
using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// An odd number, so a frame does not end on a page or alignment boundary by chance.
constexpr std::size_t frameSize = 250'001;

// Leaves out the memory addresses and keeps the transfers in the order in which they were made, so
// write-back order can be compared as well.
Ranges rangesOf(const std::vector<MemoryFile::Transfer>& transfers)
{
    Ranges ranges;
    for (const MemoryFile::Transfer& transfer : transfers)
        ranges.emplace_back(transfer.offset, transfer.size);
    return ranges;
}

void put(MXF::SDK::DataIO::RandomAccessDataSink& sink, std::uint64_t offset, const std::string& bytes)
{
    sink.seek(offset);
    sink.write(bytes.data(), bytes.size());
}

// Copies the bytes, so the string may change or go away while a sink still holds the slice.
MXF::SDK::DataIO::Slice sliceOf(const std::string& bytes)
{
    return MXF::SDK::DataIO::Slice::copyOf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

/// Mostly small, as keys and sound are, and now and then a picture.
std::size_t randomSize(std::mt19937& random)
{
    // Zero is possible too, so empty reads and writes are among the random steps.
    return random() % (random() % 4 == 0 ? frameSize : 6000);
}

class Caches : public testing::Test {
protected:
    std::shared_ptr<MemoryFile> m_file = std::make_shared<MemoryFile>();
};

// Pages of 8 bytes make the path visible: small writes gather until a page is full, and a write
// larger than a page goes out from the caller's own memory.
TEST_F(Caches, TheSequentialSinkWritesFullPagesAndLetsPicturesPass)
{
    const std::string frame = randomBytes(frameSize);
    {
        BufferedProxyDataSink sink(m_file, 8, 0);
        sink.write("01234", 5);
        sink.write("56789", 5);
        // Of the ten bytes written the first eight fill a page and go out. The last two stay
        // behind until more follow.
        EXPECT_EQ(rangesOf(m_file->writes), (Ranges{{0, 8}}));
        sink.write(frame.data(), frame.size());
        // The same address shows that the frame was not copied. The two waiting bytes have to go
        // out before it, which the final comparison confirms.
        EXPECT_EQ(m_file->writes.back().memory, frame.data());
        sink.write("a", 1);
        sink.flush();
        EXPECT_EQ(m_file->bytes.size(), sink.absoluteOffset());
        // Left in the page on purpose: the destructor at the end of this block has to write it.
        sink.write("b", 1);
    }
    EXPECT_EQ(m_file->bytes, "0123456789" + frame + "ab");
    // This is the flush called above. The destructor wrote its last byte without flushing the file
    // a second time.
    EXPECT_EQ(m_file->flushes, 1);
}

TEST_F(Caches, TheWriteCacheMergesRangesAndWritesThemBackInFileOrder)
{
    // The file already covers all the offsets used, so ranges with gaps between them can be
    // written without seeking past its end.
    m_file->bytes.resize(300);
    WriteCache sink(m_file, 100, 0, 2);
    // With pages of 100 bytes, the ranges from 10 to 20, 20 to 25, 24 to 40 and 40 to 50 grow
    // together into 40 bytes at 10. The one at 95 crosses into the next page and is split at 100.
    for (const auto& [offset, size] : Ranges{{150, 10}, {40, 10}, {10, 10}, {20, 5}, {60, 5}, {24, 16}, {95, 10}})
        put(sink, offset, std::string(size, 'x'));
    EXPECT_TRUE(m_file->writes.empty());
    // Offset 250 needs a third page where there are just two. What both pages hold is written back
    // in ascending order, not in the order of the calls.
    put(sink, 250, "x");
    EXPECT_EQ(rangesOf(m_file->writes), (Ranges{{10, 40}, {60, 5}, {95, 5}, {100, 5}, {150, 10}}));

    m_file->writes.clear();
    put(sink, 12, "y");
    sink.finish();
    // The earlier ranges were written back already, so just the two new bytes remain. Writing
    // whole pages here would also write bytes that nobody changed.
    EXPECT_EQ(rangesOf(m_file->writes), (Ranges{{12, 1}, {250, 1}}));
    EXPECT_EQ(m_file->finishes, 1);
    // Finishing is passed on to the file as finish alone, without a flush beside it.
    EXPECT_EQ(m_file->flushes, 0);
}

// A frame can go straight to the file when it starts no later than where the file ends. Otherwise
// it has to wait in pages until something fills the gap.
TEST_F(Caches, APicturePassesTheWriteCacheUnlessThatWouldOpenAGap)
{
    const std::string frame = randomBytes(frameSize);
    WriteCache sink(m_file, 4 << 20, 0, 1);
    put(sink, 0, "key");
    put(sink, 3, frame);
    // The three bytes of the key go out first. Without them the frame would have started past the
    // end of an empty file.
    EXPECT_EQ(rangesOf(m_file->writes), (Ranges{{0, 3}, {3, frameSize}}));
    EXPECT_EQ(m_file->writes.back().memory, frame.data());

    // Starts 250,002 bytes past the end of the file, so it is kept back. The next frame and the
    // single byte after it close the gap, and then everything can be flushed.
    put(sink, 3 + 2 * frameSize + 1, frame);
    put(sink, 3 + frameSize, frame);
    put(sink, 3 + 2 * frameSize, "-");
    sink.flush();
    EXPECT_EQ(m_file->bytes, "key" + frame + frame + "-" + frame);

    put(sink, 5 * frameSize, "x");
    // Nothing fills the gap this time. The file ends at 3 + 3 * 250,001 + 1 = 750,007, a seek to
    // 1,250,005 stops there, and the cache throws so that the byte does not land in the wrong
    // place.
    EXPECT_THROW_MESSAGE(sink.flush(), IOError, L"Request to seek to position 1250005 resulted in a position 750007.");
}

// With an alignment of 4096, offsets, sizes and memory addresses all have to fit it. Memory that
// does not is copied through a page first.
TEST_F(Caches, AnUnbufferedSinkGetsWholePagesFromAlignedMemoryOnly)
{
    constexpr std::uint64_t page = 128 << 10;
    // The caller's memory is aligned as well, so its whole pages may go out without a copy.
    const CacheBuffer memory(3 * page, 4096, 0);
    std::fill_n(memory.data(), memory.capacity(), 7);
    WriteCache sink(m_file, page, 4096, 1);
    sink.write(memory.data(), 2 * page + 100);
    sink.write(memory.data(), 2 * page);
    // The first write passes two whole pages on and keeps 100 bytes. After that, page boundaries
    // in the file fall 100 bytes before those in the caller's memory, so the second write goes
    // through the page twice, and its last 100 bytes are still waiting.
    EXPECT_EQ(rangesOf(m_file->writes), (Ranges{{0, 2 * page}, {2 * page, page}, {3 * page, page}}));
    EXPECT_EQ(m_file->writes[0].memory, memory.data());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m_file->writes[2].memory) % 4096, 0u);
}

// Makes 300 writes for each kind of sink and page layout, mirrors each in a string, and compares
// file and string after the flush.
TEST_F(Caches, RandomWritesEndUpAsTheyWouldWithoutACache)
{
    // The third writes behind, and gives it slices as well as bytes that may change.
    enum Kind { WRITES, READS_TOO, WRITES_BEHIND };
    for (const Kind kind : {WRITES, READS_TOO, WRITES_BEHIND}) {
        // The pairs are page size and alignment. A frame covers many of the smallest pages, a few
        // of the middle ones and just part of a large one.
        for (const auto& [pageSize, alignment] : Ranges{{4096, 512}, {100'000, 0}, {1 << 20, 0}}) {
            const auto file = std::make_shared<MemoryFile>(randomBytes(5000));
            std::string expected = file->bytes;
            // Both caches are created over the same file in each round, but just one of them is
            // used, so the other has nothing to write back over the result.
            PageCache pageCache(file, file, pageSize, alignment, 3);
            const auto behind = std::make_shared<WriteBehindDataSink>(file, 3 * pageSize);
            WriteCache writeCache(
                kind == WRITES_BEHIND ? std::static_pointer_cast<MXF::SDK::DataIO::RandomAccessDataSink>(behind) : file,
                pageSize, alignment, 3);
            auto& sink =
                kind == READS_TOO ? static_cast<MXF::SDK::DataIO::RandomAccessDataSink&>(pageCache) : writeCache;

            std::mt19937 random(7);
            for (int step = 0; step < 300; ++step) {
                // A third of the writes append. The rest start inside the file and may run past
                // its end, but none starts beyond it, so no gap arises.
                const std::uint64_t offset = random() % 3 == 0 ? expected.size() : random() % expected.size();
                std::string bytes = randomBytes(randomSize(random), step);
                if (kind == READS_TOO) {
                    // Reads at another place just before the write, so pages with unsaved changes
                    // and pages fresh from the file both get asked for. Both sides stop at the end
                    // of the file.
                    pageCache.seek(offset / 2);
                    ASSERT_TRUE(readSome(pageCache, bytes.size()) == expected.substr(offset / 2, bytes.size())) << step;
                }
                if (kind == WRITES_BEHIND && step % 2 == 0) {
                    sink.seek(offset);
                    sink.writeSlice(sliceOf(bytes));
                } else {
                    put(sink, offset, bytes);
                }
                expected.replace(offset, bytes.size(), bytes);
                // Changes the caller's memory after the call. A sink that had kept the pointer in
                // place of the bytes would write question marks.
                std::ranges::fill(bytes, '?');
            }
            flushIfFlushable(&sink);
            EXPECT_TRUE(file->bytes == expected) << kind << ", pages of " << pageSize;
            // One flush of the outermost sink reaches the file exactly once, through the
            // write-behind sink as well.
            EXPECT_EQ(file->flushes, 1);
        }
    }
}

// A slice may be kept without a copy because its bytes do not change, while bytes given by pointer
// have to be copied at once. The addresses and the changed string below tell the two apart.
TEST_F(Caches, WritingBehindPassesSlicesOnAsTheyAreAndTheRestAsItWas)
{
    const std::string frame = randomBytes(frameSize);
    const MXF::SDK::DataIO::Slice picture = sliceOf(frame);
    WriteBehindDataSink sink(m_file, 1 << 20);
    std::string sound = "sound";
    sink.writeSlice(picture);
    sink.write(sound.data(), sound.size());
    // The caller reuses its buffer while the bytes may still be waiting. The file must get what
    // was there at the time of the call.
    sound = "noise";
    EXPECT_EQ(sink.seek(0), 0u);
    // Goes over the start of the picture that was queued before it. The order of the calls has to
    // be kept, or the picture would cover the patch again.
    sink.write("P", 1);
    EXPECT_EQ(sink.absoluteOffset(), 1u);
    sink.finish();
    EXPECT_EQ(m_file->bytes, "P" + frame.substr(1) + "sound");
    EXPECT_EQ(m_file->writes.front().memory, picture.data());
    EXPECT_EQ(m_file->finishes, 1);

    // Beyond the end, the sink has the last word.
    EXPECT_EQ(sink.seek(frameSize + 10), frameSize + 5);
}

TEST_F(Caches, WritingBehindStartsItsThreadOnlyOnceAQuarterOfItsLimitWaits)
{
    // A frame or two reach the sink from the writer's own thread as it finishes; a quarter of the limit waiting starts
    // the thread, which then takes the bytes while the writer goes on.
    const std::size_t threadsBefore = threadCount();
    const std::string frame = randomBytes(frameSize);
    {
        // A quarter of this limit is two frames. One frame and three bytes stay below it, so
        // nothing is written until finish.
        WriteBehindDataSink sink(m_file, 8 * frameSize);
        sink.writeSlice(sliceOf(frame));
        sink.write("key", 3);
        EXPECT_EQ(threadCount(), threadsBefore);
        EXPECT_TRUE(m_file->bytes.empty());
        sink.finish();
        EXPECT_EQ(threadCount(), threadsBefore);
        EXPECT_TRUE(m_file->bytes == frame + "key");
    }
    const auto file = std::make_shared<MemoryFile>();
    {
        // A quarter of this limit is exactly one frame, so reaching the quarter is enough and it
        // need not be exceeded.
        WriteBehindDataSink sink(file, 4 * frameSize);
        sink.writeSlice(sliceOf(frame));
        EXPECT_EQ(threadCount(), threadsBefore + 1);
        sink.write("key", 3);
        sink.finish();
        EXPECT_TRUE(file->bytes == frame + "key");
    }
}

TEST_F(Caches, WritingBehindWithoutAThreadToBeHadAsksForItOnceAndWritesFromTheWritersThread)
{
    // A system that refuses the thread once is short of threads or memory, and asking again at every write that would
    // wake it costs a failed start each time: the writer's own thread takes the bytes from then on.
    const std::size_t threadsBefore = threadCount();
    const std::string frame = randomBytes(frameSize);
    WriteBehindDataSink sink(m_file, 4 * frameSize);
    {
        const ThreadsRefused refused;
        // Makes sure that threads really are refused here. Otherwise the checks below would prove
        // nothing.
        EXPECT_THROW(std::thread([] {}).join(), std::system_error) << "the refusal does not hold";
        sink.writeSlice(sliceOf(frame));
    }
    // The bytes are there before finish is called, so the call that could not start the thread
    // wrote them itself.
    EXPECT_TRUE(m_file->bytes == frame) << "the writer did not take the bytes itself";
    // Threads can be had again by now, and each frame reaches the quarter that would start one.
    // The count below shows that the sink does not ask again.
    for (int written = 1; written < 10; ++written)
        sink.writeSlice(sliceOf(frame));
    EXPECT_EQ(threadCount(), threadsBefore) << "the thread was asked for again";
    sink.finish();
    EXPECT_EQ(m_file->bytes.size(), 10 * frameSize);
}

TEST_F(Caches, WritingBehindHandsWritesThatFollowOneAnotherOnInOneCall)
{
    // The sound of eight channels between pictures, as slices that no cache page copies, then a patch elsewhere.
    std::vector<MXF::SDK::DataIO::Slice> slices;
    std::string expected;
    for (int frame = 0; frame < 10; ++frame) {
        for (const std::size_t size : {frameSize, std::size_t{16}, std::size_t{3840}, std::size_t{3840}}) {
            const std::string bytes = randomBytes(size);
            slices.push_back(sliceOf(bytes));
            expected += bytes;
        }
    }
    {
        // The slices come to about 2.6 million bytes, far below a quarter of the 64 MiB limit. So
        // no thread starts, everything waits for finish, and the number of calls does not depend
        // on timing. The last argument, 2048, lies between the slices of 16 bytes and those of
        // 3840.
        WriteCache cache(std::make_shared<WriteBehindDataSink>(m_file, 64 << 20), 1 << 20, 0, 2, 2048);
        for (const MXF::SDK::DataIO::Slice& slice : slices)
            cache.writeSlice(slice);
        // A patch inside the first frame, so it cannot be joined to the end of what is waiting.
        cache.seek(3);
        cache.write("patch", 5);
        cache.finish();
    }
    expected.replace(3, 5, "patch");
    EXPECT_TRUE(m_file->bytes == expected);
    // Only the 16 bytes of each frame went through a page.
    EXPECT_EQ(std::count_if(m_file->writes.begin(), m_file->writes.end(),
                            [&](const MemoryFile::Transfer& write) {
                                // A write from the memory of a slice was not copied on its way.
                                // Three slices in each of the ten frames are larger than 16 bytes,
                                // which makes 30.
                                return std::ranges::any_of(slices, [&](const auto& slice) {
                                    return slice.size() > 16 && write.memory == slice.data();
                                });
                            }),
              30);
    // The frames in one call, and the patch, which follows nothing, in one of its own.
    EXPECT_EQ(m_file->gatheredCalls, 2);
}

TEST_F(Caches, WritingBehindKeepsTheBytesAndOrderOfSmallWritesThatShareBlocks)
{
    // Small writes, of the sizes about the bound and enough to fill several shared blocks, among slices and patches,
    // from a buffer that the writer changes after each call, while the thread writes what waits.
    std::mt19937 random(5);
    std::string expected;
    {
        WriteBehindDataSink sink(m_file, 1 << 20);
        std::string buffer;
        for (int step = 0; step < 3000; ++step) {
            const std::uint64_t at = sink.absoluteOffset();
            // Waits for at least 101 bytes, so that the next line has room and its modulus cannot
            // be zero or wrap around.
            if (step % 97 == 0 && at > 100) {
                // Starts at least 51 bytes before the end and is at most 40 long, so a patch stays
                // within what has been written and does not change the length.
                const std::uint64_t patchAt = random() % (at - 50);
                buffer = randomBytes(1 + random() % 40, step + 1);
                sink.seek(patchAt);
                sink.write(buffer.data(), buffer.size());
                expected.replace(patchAt, buffer.size(), buffer);
                // Back to the end, since the other two branches append and the model does the
                // same.
                sink.seek(at);
            } else if (step % 13 == 0) {
                const std::string frame = randomBytes(1 + random() % 9000, step + 1);
                sink.writeSlice(sliceOf(frame));
                expected += frame;
            } else {
                // The sizes around 4096 fall on both sides of the bound between copying into a
                // shared block and keeping a write apart. The last one varies, so blocks fill up
                // at different places.
                const std::size_t sizes[] = {1, 16, 4095, 4096, 4097, 1 + random() % 600};
                buffer = randomBytes(sizes[random() % std::size(sizes)], step + 1);
                sink.write(buffer.data(), buffer.size());
                expected += buffer;
            }
            // Spoils the buffer after each call, so bytes that were not copied in time would come
            // out wrong.
            std::ranges::fill(buffer, '!');
        }
        sink.finish();
    }
    EXPECT_TRUE(m_file->bytes == expected) << m_file->bytes.size() << " " << expected.size();
}

// Lets the device fail at each of the 400 writes in turn. What the device holds afterwards must be
// exactly the writes before that one: none missing, none added after the failure.
TEST_F(Caches, AWriteBehindFailureAtAnyPieceKeepsWhatWentBeforeAndFailsTheWriter)
{
    // A device that fails at one piece of what it is given, and takes the pieces before it, in order.
    struct FailingDevice final : MXF::SDK::DataIO::RandomAccessDataSink {
        explicit FailingDevice(int failingPiece) : failingPiece(failingPiece) {}
        void write(const void* data, std::uint64_t size) override
        {
            // The count goes on after the failure, so the device would take later pieces. A sink
            // that kept writing would therefore leave extra bytes, and the comparison would show
            // them.
            if (pieces++ == failingPiece)
                throw IOError(L"The device is broken.", __FILE__, __LINE__);
            bytes.resize(std::max<std::uint64_t>(bytes.size(), offset + size));
            bytes.replace(offset, size, static_cast<const char*>(data), size);
            offset += size;
        }
        std::uint64_t absoluteOffset() const override { return offset; }
        std::uint64_t seek(std::uint64_t to) override { return offset = to; }
        const int failingPiece;
        int pieces = 0;
        std::string bytes;
        std::uint64_t offset = 0;
    };
    std::mt19937 random(7);
    std::vector<std::string> writes;
    // More than one call of the device takes at once, in writes of either side of the size that is copied.
    for (int i = 0; i < 400; ++i)
        writes.push_back(
            randomBytes(i % 10 == 0 ? 4097 + random() % 9000 : 1 + random() % (i % 3 ? 300 : 4096), i + 1));

    // The thread starts a quarter of the way in; with a limit that all of it fits in, the writer's own thread writes
    // everything as it finishes.
    for (const std::uint64_t limit : {std::uint64_t{1} << 20, std::uint64_t{64} << 20}) {
        // The failing piece is counted in writes, so this also relies on each write reaching the
        // device as one piece, even when several are handed on in one call.
        for (int failingPiece = 0; failingPiece < static_cast<int>(writes.size()); ++failingPiece) {
            const auto device = std::make_shared<FailingDevice>(failingPiece);
            std::string expected;
            bool thrown = false;
            {
                WriteBehindDataSink sink(device, limit);
                try {
                    // With a thread at work, the failure may surface at any later write or not
                    // until finish, so both are inside the try block.
                    for (const std::string& write : writes)
                        sink.write(write.data(), write.size());
                    sink.finish();
                } catch (const IOError& failure) {
                    EXPECT_EQ(std::wstring(failure.message()), L"The device is broken.");
                    thrown = true;
                }
                // A failure is final: the sink has lost bytes, and taking more would leave a hole
                // in the file.
                EXPECT_THROW(sink.write("x", 1), IOError) << "and every call after it";
            }
            ASSERT_TRUE(thrown) << limit << " " << failingPiece;
            for (int piece = 0; piece < failingPiece; ++piece)
                expected += writes[piece];
            ASSERT_TRUE(device->bytes == expected) << limit << " " << failingPiece;
        }
    }
}

TEST_F(Caches, RandomReadsGiveWhatTheSourceHolds)
{
    // Over a growing file, what a window or a page holds of its end at one time must not hide what comes after.
    const std::string whole = randomBytes(5'000'000);
    enum Source { REMOTE, LOCAL, LOCAL_AND_GROWING };
    for (const Source source : {REMOTE, LOCAL, LOCAL_AND_GROWING}) {
        m_file->local = source != REMOTE;
        m_file->growing = source == LOCAL_AND_GROWING;
        // The growing file starts with the first million bytes of the same content, so what is
        // added later always continues it.
        m_file->bytes = m_file->growing ? whole.substr(0, 1'000'000) : whole;
        // No sink is given, which makes the cache read-only. Two pages of 256 KiB are far less
        // than the file, so pages are replaced often.
        PageCache cache(m_file, nullptr, 1 << 18, 512, 2);
        std::mt19937 random(3);
        for (int step = 0; step < 2000; ++step) {
            if (m_file->growing && random() % 16 == 0) {
                m_file->bytes = whole.substr(0, m_file->bytes.size() + random() % 60'000);
                // The file counts as growing until it has reached its full length. From then on
                // the cache has to report its end.
                m_file->growing = m_file->bytes.size() < whole.size();
            }
            if (random() % 8 == 0)
                cache.seek(random() % 2 ? random() % 5'100'000 : cache.absoluteOffset() - random() % 9000);
            const std::uint64_t offset = cache.absoluteOffset();
            const std::size_t size = randomSize(random);
            const std::string there = offset < m_file->bytes.size() ? m_file->bytes.substr(offset, size) : "";
            ASSERT_TRUE(readSome(cache, size) == there) << source << ", step " << step;
            // The end is reached when a read gets there, even if it gets all it asked for. While
            // the file grows there is no end, because more may follow.
            ASSERT_EQ(cache.endOfStream(), !m_file->growing && offset + size >= m_file->bytes.size());
        }
        EXPECT_THROW_MESSAGE(cache.read(nullptr, 1), IOError, L"Input buffer is null.");
        // There is no sink to write to, so the write is refused and not silently kept in a page.
        EXPECT_THROW(cache.write("x", 1), Exceptions::OperationNotAllowed);
    }
}

TEST_F(Caches, ValuesOfALocalFileAreReadStraightIntoTheCallersMemory)
{
    // Frames as a reader of packets takes them: each key and length read, fill passed over, each value read whole.
    // Small values share the windows; of a large value, only the few bytes that a window holds with the keys before
    // it may be copied out of one, once the stretches between large values are known.
    struct Item {
        std::size_t size;
        bool isFill = false;
    };
    constexpr std::size_t key = 20;
    // Eight channels of 1920 samples with 3 bytes each, 46,080 bytes, enough to count as a large
    // value. The 5760 bytes of one channel are not.
    constexpr std::size_t sound = 8 * 3 * 1920;
    constexpr std::size_t channel = 3 * 1920;
    constexpr int frames = 40;
    struct Layout {
        const char* name;
        // Called once to build the file and again to read it, so it has to give the same items for
        // the same number.
        std::vector<Item> (*frame)(int number);
        std::size_t mostReadsAFrame;
    };
    const Layout layouts[] = {
        {"a key before each value",
         [](int) {
             return std::vector<Item>{{key}, {frameSize}, {key}, {sound}};
         },
         4},
        {"fill of changing length after each value",
         [](int number) {
             // The remainder is taken before the 20 is added, so the fill runs from 20 to 499
             // bytes, and the second one brings the sum to 500. Frame 13 gives 481 % 480 = 1,
             // hence 21 and 479.
             const std::size_t fill = 20 + number * 37 % 480;
             return std::vector<Item>{{key}, {fill, true},       {key}, {frameSize + number},
                                      {key}, {500 - fill, true}, {key}, {sound}};
         },
         4},
        {"eight channels in elements of their own",
         [](int) {
             std::vector<Item> items{{key}, {frameSize}};
             for (int track = 0; track < 8; ++track)
                 items.insert(items.end(), {{key}, {channel}});
             return items;
         },
         5},
    };
    constexpr std::uint64_t pageSize = 1 << 20;
    for (const Layout& layout : layouts) {
        m_file->bytes.clear();
        for (int number = 0; number < frames; ++number) {
            for (const Item& item : layout.frame(number))
                m_file->bytes += randomBytes(item.size, m_file->bytes.size());
        }
        // The source that is not local comes first as the contrast: it is read in whole pages and
        // gives nothing straight to the caller.
        for (const bool local : {false, true}) {
            m_file->local = local;
            m_file->reads.clear();
            PageCache cache(m_file, nullptr, pageSize, 512, 8);
            std::string memory;
            for (int number = 0; number < frames; ++number) {
                for (const Item& item : layout.frame(number)) {
                    if (item.isFill) {
                        cache.skip(item.size);
                        continue;
                    }
                    const std::uint64_t offset = cache.absoluteOffset();
                    const std::size_t readsBefore = m_file->reads.size();
                    memory.assign(item.size, '?');
                    ASSERT_EQ(cache.read(memory.data(), item.size), item.size);
                    ASSERT_TRUE(memory == m_file->bytes.substr(offset, item.size)) << layout.name << " " << number;

                    // Adds up the transfers of this read whose target lies within the caller's
                    // buffer. What is missing from the size of the item was copied out of a
                    // window.
                    std::uint64_t straight = 0;
                    for (std::size_t read = readsBefore; read < m_file->reads.size(); ++read) {
                        const MemoryFile::Transfer& transfer = m_file->reads[read];
                        if (transfer.memory >= memory.data() && transfer.memory < memory.data() + memory.size())
                            straight += transfer.size;
                    }
                    if (!local) {
                        // Transfers from a source that is not local all go into pages, even for a
                        // large value.
                        EXPECT_EQ(straight, 0u);
                    } else if (item.size >= 16 << 10 && number > 1) {
                        EXPECT_LE(item.size - straight, 1024u) << layout.name << ", frame " << number;
                    }
                }
            }

            // No byte is read from the source twice.
            std::vector<MemoryFile::Transfer> reads = m_file->reads;
            // Sorted by offset, no read may begin before the one in front of it has ended, so an
            // overlap of even one byte fails.
            std::ranges::sort(reads, {}, &MemoryFile::Transfer::offset);
            for (std::size_t read = 1; read < reads.size(); ++read)
                EXPECT_LE(reads[read - 1].offset + reads[read - 1].size, reads[read].offset) << layout.name;
            for (const MemoryFile::Transfer& read : reads)
                EXPECT_TRUE(local || read.offset % pageSize == 0);
            if (local) {
                // The 4 extra reads leave room for the first frames. With 4 reads a frame the
                // bound is 40 * 4 + 4 = 164.
                EXPECT_LE(m_file->reads.size(), frames * layout.mostReadsAFrame + 4) << layout.name;
            }
        }
    }
}

TEST_F(Caches, PacketsLookedAtBeforeTheirPackageIsReadAreReadFromTheSourceOnce)
{
    // A reader of content packages looks at the key of every packet of a package, and at the next package's first,
    // before it reads the package's values: it steps over the picture to the sound and over the sound to the next
    // package, then comes back for the picture. What those looks loaded must serve the reads that come back for it.
    constexpr std::size_t key = 20;
    constexpr std::size_t channel = 3 * 1920;
    constexpr int frames = 40;
    struct Layout {
        const char* name;
        std::vector<std::size_t> values; ///< Of a package, each after a key.
        std::size_t mostReadsAFrame;
    };
    const Layout layouts[] = {
        {"the sound of eight channels in one element", {frameSize, 8 * channel}, 4},
        {"eight channels in elements of their own",
         {frameSize, channel, channel, channel, channel, channel, channel, channel, channel},
         6},
    };
    m_file->local = true;
    for (const Layout& layout : layouts) {
        m_file->bytes.clear();
        std::vector<std::uint64_t> packages;
        for (int number = 0; number < frames; ++number) {
            packages.push_back(m_file->bytes.size());
            for (const std::size_t value : layout.values)
                m_file->bytes += randomBytes(key + value, m_file->bytes.size());
        }
        packages.push_back(m_file->bytes.size());
        m_file->reads.clear();
        PageCache cache(m_file, nullptr, 1 << 20, 512, 8);
        // Seeks before each read, as a reader that jumps between packets does. A failed ASSERT
        // leaves just the lambda, so the test goes on with the next read.
        const auto readAt = [&](std::uint64_t offset, std::size_t size) {
            cache.seek(offset);
            ASSERT_TRUE(readSome(cache, size) == m_file->bytes.substr(offset, size)) << layout.name << " " << offset;
        };
        for (int number = 0; number < frames; ++number) {
            std::uint64_t offset = packages[number];
            // First pass over the package: keys alone, stepping over the values between them.
            for (const std::size_t value : layout.values) {
                readAt(offset, key);
                offset += key + value;
            }
            // After the last package this is the end of the file, where both sides of the
            // comparison are empty.
            readAt(offset, key);
            offset = packages[number];
            // Second pass over the same package: the keys have been loaded already, and the values
            // follow from wherever the first pass left the windows.
            for (const std::size_t value : layout.values) {
                readAt(offset, key);
                readAt(offset + key, value);
                offset += key + value;
            }
        }

        std::vector<MemoryFile::Transfer> reads = m_file->reads;
        std::ranges::sort(reads, {}, &MemoryFile::Transfer::offset);
        // Overlapping reads would mean that bytes loaded in the first pass were thrown away and
        // fetched again.
        for (std::size_t read = 1; read < reads.size(); ++read)
            ASSERT_LE(reads[read - 1].offset + reads[read - 1].size, reads[read].offset) << layout.name;
        EXPECT_LE(m_file->reads.size(), frames * layout.mostReadsAFrame + 4) << layout.name;
    }
}

TEST_F(Caches, AReadPastTheStretchesBetweenLargeValuesTakesOneFullWindow)
{
    // After frames whose large values lie close together, the windows between them are short. A frame with more
    // between them (small pictures of a group, data elements, a value whose rest is below a large read) must not
    // then be read a short window at a time.
    constexpr std::size_t key = 20;
    constexpr std::size_t sound = 8 * 3 * 1920;
    const std::vector<std::size_t> learned = {key, frameSize, key, sound};
    // The middle frame has a value 300 bytes above 16 KiB: once a window has taken more than its
    // first 300 bytes, the rest no longer counts as large. The last frame has four values of
    // 15,000 bytes, which together are far more than the learned stretches.
    const std::vector<std::vector<std::size_t>> unusual = {
        {key, frameSize, key, 9000, key, 9000, key, 300, key, sound},
        {key, frameSize, key, (16 << 10) + 300, key, sound},
        {key, frameSize, key, 15'000, key, 15'000, key, 15'000, key, 15'000, key, sound},
    };
    m_file->local = true;
    for (const std::vector<std::size_t>& frame : unusual) {
        // Eight ordinary frames teach the cache short windows before the three unusual ones
        // arrive.
        std::vector<std::size_t> items;
        for (int number = 0; number < 8; ++number)
            items.insert(items.end(), learned.begin(), learned.end());
        for (int number = 0; number < 3; ++number)
            items.insert(items.end(), frame.begin(), frame.end());
        m_file->bytes.clear();
        for (const std::size_t size : items)
            m_file->bytes += randomBytes(size, m_file->bytes.size());
        m_file->reads.clear();
        PageCache cache(m_file, nullptr, 1 << 20, 512, 8);
        for (std::size_t item = 0; item < items.size(); ++item) {
            const std::uint64_t offset = cache.absoluteOffset();
            const std::size_t readsBefore = m_file->reads.size();
            ASSERT_TRUE(readSome(cache, items[item]) == m_file->bytes.substr(offset, items[item])) << item;
            // Two reads are enough for one item, whether it is large or small. Short windows one
            // after another would need more for the values between the large ones. The fourth size
            // of a frame tells the three apart in the message.
            EXPECT_LE(m_file->reads.size() - readsBefore, 2u) << frame[3] << ", item " << item;
        }
        EXPECT_TRUE(cache.endOfStream());
    }
}

TEST_F(Caches, HopsThroughALocalFileLoadNoPagesButALongRunOfSmallReadsDoes)
{
    constexpr std::uint64_t pageSize = 1 << 20;
    m_file->bytes = randomBytes(4 * pageSize);
    m_file->local = true;
    PageCache cache(m_file, nullptr, pageSize, 512, 2);
    // Far apart, forwards and backwards. Each hop may load less than 64 KiB, a sixteenth of a
    // page, for the 100 bytes asked for.
    for (const std::uint64_t offset : {0, 3'000'000, 1'500'000, 1'400'000}) {
        cache.seek(offset);
        EXPECT_EQ(readSome(cache, 100), m_file->bytes.substr(offset, 100));
        EXPECT_LT(m_file->reads.back().size, pageSize / 16);
    }

    std::string bytes;
    for (cache.seek(0); !cache.endOfStream();)
        bytes += readSome(cache, 5000);
    EXPECT_TRUE(bytes == m_file->bytes);
    // Reading 4 MiB in steps of 5000 bytes takes about 840 calls, and the four hops are counted
    // here too. So the cache must have moved on to large loads.
    EXPECT_LT(m_file->reads.size(), 30u);
}

TEST_F(Caches, APatchIsWrittenBackAloneFromAnAlignedOffset)
{
    std::string expected = m_file->bytes = randomBytes(20'000);
    PageCache cache(m_file, m_file, 4096, 512, 2);
    put(cache, 5000, "abc");
    cache.seek(0);
    // Reading the whole file takes five pages where there are two, so the patched page has to give
    // way and its patch must still show up. The replacement also brings the model up to date.
    EXPECT_EQ(readSome(cache, 30'000), expected.replace(5000, 3, "abc"));
    cache.flush();
    // The patch ends at 5003. Its start is moved down to the 512-byte boundary at 4608, which
    // gives 395 bytes, while the end stays where it is. The rest of the page is not written.
    EXPECT_EQ(rangesOf(m_file->writes), (Ranges{{4608, 395}}));
    EXPECT_EQ(m_file->bytes, expected);
}

TEST_F(Caches, ForgettingWritesBackWhatThePagesHoldAndThenReadsWhatWasWrittenPastThem)
{
    std::string expected = m_file->bytes = randomBytes(20'000);
    PageCache cache(m_file, m_file, 4096, 0, 2);
    put(cache, 5000, "abc");
    cache.seek(9000);
    EXPECT_EQ(readSome(cache, 10), expected.substr(9000, 10));
    // Writes the patch back and drops both pages. Afterwards the file may be changed without the
    // cache's knowledge.
    cache.forget();
    EXPECT_EQ(m_file->bytes, expected.replace(5000, 3, "abc"));

    // A write past the cache, such as the edit's to the system items, is neither hidden nor written over.
    put(*m_file, 9002, "xyz");
    // In the same page as the write to 5000 that follows, from 4096 to 8191. A page kept from
    // before would write its old bytes over these.
    put(*m_file, 5100, "uvw");
    cache.seek(9000);
    // These bytes were read through the cache before, so an old page would still show them without
    // the change.
    EXPECT_EQ(readSome(cache, 10), expected.replace(9002, 3, "xyz").substr(9000, 10));
    put(cache, 5000, "def");
    cache.finish();
    EXPECT_EQ(m_file->bytes, expected.replace(5100, 3, "uvw").replace(5000, 3, "def"));
}

TEST_F(Caches, AGrowingSourceIsToppedUpAndItsPaddingNeverRead)
{
    for (const auto& sink : {std::shared_ptr<MemoryFile>(), m_file}) {
        *m_file = MemoryFile("012345");
        m_file->growing = true;
        // Pages of 4 bytes leave the second one half full with "45". The unused half must not be
        // handed out as content.
        PageCache cache(m_file, sink, 4, 0, 3);
        EXPECT_EQ(readSome(cache, 8), "012345");
        EXPECT_EQ(readSome(cache, 8), "");
        // The read gave nothing, but the source may still grow, so this is not the end.
        EXPECT_FALSE(cache.endOfStream());
        if (sink) {
            // The position is where the half-filled page ends. Writing there while the source
            // grows is refused.
            EXPECT_THROW_MESSAGE(cache.write("x", 1), Exceptions::NotImplemented, L"writing over valid buffer size.");
        }
        // A seek past the end is accepted for a growing source, but there is nothing to skip over
        // there yet.
        EXPECT_EQ(cache.seek(100), 100u);
        EXPECT_EQ(cache.skip(1), 0u);

        m_file->bytes += "678";
        // Growth ends right after the next read of the file, so the cache has to notice the change
        // in the middle of its own read.
        m_file->afterRead = [&] { m_file->growing = false; };
        cache.seek(6);
        // The second page was loaded when it held two bytes. It has to be filled up with what came
        // later.
        EXPECT_EQ(readSome(cache, 8), "678");
        EXPECT_TRUE(cache.endOfStream());
    }
}

TEST_F(Caches, ASourceThatEndsBeforeItsSizeGivesAShortReadAndNoZeros)
{
    m_file->bytes = "0123456789";
    PageCache cache(m_file, nullptr, 16, 0, 1);
    // The cache was created when the file had ten bytes. It must go by what a read delivers and
    // not fill the rest of the page with zeros.
    m_file->bytes.resize(6);
    EXPECT_EQ(readSome(cache, 10), "012345");
}

TEST_F(Caches, LostBytesAreNeverPassedOverInSilence)
{
    // Each function makes a new sink over the same file, so every kind goes through the same
    // failures.
    const std::function<std::shared_ptr<MXF::SDK::DataIO::DataSink>()> makers[] = {
        [&] { return std::make_shared<BufferedProxyDataSink>(m_file, 8, 0); },
        [&] { return std::make_shared<WriteCache>(m_file, 8, 0, 1); },
        [&] { return std::make_shared<PageCache>(m_file, m_file, 8, 0, 1); },
        [&] { return std::make_shared<WriteBehindDataSink>(m_file, 8); },
        // Too few bytes to start its thread: the writer's own writes them.
        [&] { return std::make_shared<WriteBehindDataSink>(m_file, 1 << 20); },
    };
    for (const auto& make : makers) {
        *m_file = MemoryFile();
        m_file->broken = true;
        LogCapture log;
        // The sink lives until the end of this statement. A destructor cannot throw to its caller,
        // so the lost bytes have to show up in the log.
        make()->write("abc", 3);
        EXPECT_TRUE(log.contains(LogCapture::Level::Error, L"during destruction: "));
        EXPECT_TRUE(log.contains(L"The device is broken."));

        // Once the device is back, the bytes either arrive after all or the failure stands.
        const auto sink = make();
        sink->write("abc", 3);
        // This sink is alive when the write fails, so the failure reaches the caller.
        EXPECT_THROW(flushIfFlushable(sink.get()), IOError);
        m_file->broken = false;
        try {
            sink->finish();
            EXPECT_EQ(m_file->bytes, "abc");
        } catch (const IOError&) {
            // If the failure stands, the file must not be finished, since that would make an
            // incomplete file look complete.
            EXPECT_EQ(m_file->finishes, 0);
        }
    }
    // A size or a count of zero leaves no page to work with and is refused on construction.
    EXPECT_THROW_MESSAGE(BufferedProxyDataSink(m_file, 0, 0), Exceptions::InvalidValue, L"Buffer size shall be");
    EXPECT_THROW_MESSAGE(WriteCache(m_file, 1, 0, 0), Exceptions::InvalidValue, L"Buffers count shall be");
}

TEST_F(Caches, AWriteBehindFailureThatNoCallHasThrownIsLogged)
{
    // The failure comes after the last call: only the destructor can tell of it.
    struct BrokenDevice final : MXF::SDK::DataIO::RandomAccessDataSink {
        void write(const void*, std::uint64_t) override
        {
            ++refused;
            throw IOError(L"The device is broken.", __FILE__, __LINE__);
        }
        std::uint64_t absoluteOffset() const override { return 0; }
        std::uint64_t seek(std::uint64_t offset) override { return offset; }
        // Counted on the sink's thread and watched from the test's, hence atomic.
        std::atomic<int> refused = 0;
    };
    // Whether the destructor begins before or after the failure is known varies, so it is tried a few times.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const auto device = std::make_shared<BrokenDevice>();
        const LogCapture log;
        {
            // A quarter of 8 bytes is 2, so three bytes start the thread at once.
            WriteBehindDataSink sink(device, 8);
            sink.write("abc", 3);
            // Waits until the device has refused the bytes. No call on the sink follows, so the
            // destructor is the first to report it.
            while (device->refused == 0)
                std::this_thread::yield();
        }
        ASSERT_TRUE(log.contains(LogCapture::Level::Error, L"WriteBehindDataSink during destruction: ")) << attempt;
        EXPECT_TRUE(log.contains(L"The device is broken."));
    }
}

TEST_F(Caches, TheStartOfASequentialSourceIsKeptForRandomAccess)
{
    // The pairs are the number of pages kept and the bytes that they hold. Two pages of 4 give 8,
    // and nine would give 36 but stop at the 10 bytes there are.
    for (const auto& [pages, size] : Ranges{{0, 0}, {2, 8}, {9, 10}}) {
        *m_file = MemoryFile("0123456789");
        BufferedDataSource source(m_file, 4, pages);
        // The start is read during construction, so the file has already moved on by what is kept.
        EXPECT_EQ(m_file->absoluteOffset(), size);
        EXPECT_EQ(source.seek(100), size);
        EXPECT_TRUE(source.endOfStream());
        // With nothing kept the seek stops at 0, so the expected bytes are taken from the offset
        // returned and not from 3.
        const std::uint64_t offset = source.seek(3);
        EXPECT_EQ(readSome(source, 100), m_file->bytes.substr(offset, size - offset));
    }
}

TEST_F(PerformanceLogs, TheTimingProxiesRecordEveryTransferAndSeekEvenIfItFails)
{
    const auto file = std::make_shared<MemoryFile>(randomBytes(1000));
    PerfLoggerProxyDataSource source(file, L"in", L"a.mxf");
    source.skip(200);
    EXPECT_EQ(readSome(source, 900), file->bytes.substr(200));
    // Past the end, so the log shows both the offset asked for, 5000, and the one reached, 1000.
    source.seek(5000);

    PerfLoggerProxyDataSink sink(file, L"out", L"b.mxf");
    // Source and sink share one file and its position. This leaves it at 13, which is where the
    // failing read below is logged.
    put(sink, 10, "abc");
    file->broken = true;
    EXPECT_THROW(readSome(source, 7), IOError);

    // Stands for the two time columns, whose values differ from run to run, so just their
    // characters are checked.
    const std::string times = "\t[0-9:.]+\t[0-9:.]+\t";
    // After the times come the position before the call, the size, what was asked for and what was
    // done. The read of 900 bytes at 200 gets the 800 that are left, and the failed one is logged
    // with 0.
    EXPECT_THAT(log("X_Read"), testing::MatchesRegex("\\*{4} Start working with File : a.mxf\n"
                                                     "Skip\tin" +
                                                     times +
                                                     "0\t1000\t200\t200\n"
                                                     "Read\tin" +
                                                     times +
                                                     "200\t1000\t900\t800\n"
                                                     "Seek\tin" +
                                                     times +
                                                     "1000\t1000\t5000\t1000\n"
                                                     "Read\tin" +
                                                     times + "13\t1000\t7\t0\n"));
    EXPECT_THAT(log("X_Write"), testing::MatchesRegex("\\*{4} Start working with File : b.mxf\n"
                                                      "Seek\tout" +
                                                      times +
                                                      "1000\t0\t10\t10\n"
                                                      "Write\tout" +
                                                      times + "10\t0\t3\t0\n"));
}

} // namespace
} // namespace Vantrel::DataIO
