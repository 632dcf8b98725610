/*
 * Runs the file sinks and sources mostly against real files in a temporary folder, and compares
 * what they leave with a string built alongside. Sizes and positions are chosen around edges: of
 * sectors, of one system call, of the end of the file. A recording listener shows which writes
 * were made, and a FaultyDisk over the folder fills up, cuts writes short or refuses room while it
 * is in scope. The growing-file tests append to a file whose length the source's own thread
 * watches, so they set bounds on times instead of expecting exact ones.
 */
#include "DataIO/Bytes/FileDataSinkSource.h"
#include "DataIO/Bytes/GrowingFileDataSource.h"
#include "DataIO/Bytes/RandomAccessBufferedProxyDataSink.h"
#include "DataIO/Bytes/RandomAccessBufferedProxyDataSinkSource.h"
#include "DataIO/Bytes/WriteBehindDataSink.h"
#include "tests/DataIO/MemoryFile.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/FaultyDisk.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempDirectory.h"
#include "tests/Support/Threads.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <span>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vantrel::DataIO {
namespace {

using namespace TestSupport;
using namespace Kiv::DataIO::FileIO;
using Exceptions::IOError;

class Files : public testing::Test {
protected:
    // The stream is a temporary, so its buffer has been written to the file by the time this
    // returns.
    void append(const std::string& bytes) const { std::ofstream(m_name, std::ios::app | std::ios::binary) << bytes; }

    // Declared first because the names below are made from it, and members are initialised in the
    // order of their declaration.
    TempDirectory m_folder;
    const std::string m_name = m_folder.file("media");
    const std::wstring m_path{m_name.begin(), m_name.end()};
};

struct WriteRecorder final : IDataSinkListener {
    // The position is where the file stands when it tells: past the bytes after a write that
    // worked, still at their start after one that failed.
    void notifyWrite(std::uint64_t position, std::uint64_t size) override { calls.emplace_back(position, size); }

    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
};

TEST_F(Files, BytesWrittenThroughTheCacheAndPatchedAreInTheFile)
{
    for (const FileAccessFlags flags : {NoBuffering, SequentialScan}) {
        // Longer than what replaces it, so bytes left over from the old file would show in the
        // comparison.
        writeFile(m_name, std::string(4'000'000, 'x'));
        std::string expected = randomBytes(3'000'001);
        const auto file = std::make_shared<FileDataSinkSource>(m_path, CreateAlways, flags);
        RandomAccessBufferedProxyDataSink sink(file, 1 << 20, file->optimalBufferAlignment(), 1);
        std::mt19937 random(5);
        // Ends when the sink stands at the expected size. A piece may be empty, when random()
        // gives a multiple of 150'000, and the last is cut to what is left. The fixed seed gives
        // both flags the same pieces.
        while (const std::uint64_t left = expected.size() - sink.absoluteOffset())
            sink.write(expected.data() + sink.absoluteOffset(), std::min<std::uint64_t>(left, random() % 150'000));
        sink.seek(100);
        // replace changes the expected string and returns it, so the same 9000 bytes go into the
        // file and into what it is compared with.
        sink.write(expected.replace(100, 9000, 9000, 'p').data() + 100, 9000);
        sink.flush();
        sink.finish();
        EXPECT_TRUE(readFile(m_name) == expected) << flags;
    }
}

TEST_F(Files, RunsOfZerosReplaceWhatTheFileHoldsAndExtendItWhereTheyPassItsEnd)
{
    // In a new file the third step ends at 208'000, the sixth takes the length to 220'000, and the
    // seventh zeroes 206'000 to 506'000, across that end. In the file of 700'000 bytes only the
    // tenth step's zeros pass the end, from 571'546 to 771'546.
    const struct {
        std::uint64_t offset; ///< Where the step starts; ~0 for where the last one ended.
        std::uint64_t zeros;  ///< Or else random bytes.
        std::uint64_t bytes;
    } steps[] = {
        {0, 0, 5000},           {~0ull, 200'000, 0},  {~0ull, 0, 3000},      {1000, 100'000, 0},
        {50, 100, 0},           {150'000, 0, 70'000}, {206'000, 300'000, 0}, {~0ull, 0, 10},
        {506'010, 64 << 10, 0}, {~0ull, 200'000, 0},  {~0ull, 0, 10},
    };
    // The way of a target's bytes (the cache, the thread that writes behind, the file), and the thread alone; into a
    // new file, and over one that is edited in place, whose bytes the zeros must replace.
    for (const bool cached : {true, false}) {
        for (const FileAccessFlags flags : {NoBuffering, SequentialScan}) {
            for (const FileOpenMode mode : {CreateAlways, OpenForReadWrite}) {
                writeFile(m_name, std::string(700'000, 'x'));
                std::string expected = mode == CreateAlways ? "" : std::string(700'000, 'x');
                {
                    const auto file = std::make_shared<FileDataSinkSource>(m_path, mode, flags);
                    const auto behind = std::make_shared<WriteBehindDataSink>(file, 1 << 20);
                    const std::shared_ptr<MXF::SDK::DataIO::RandomAccessDataSink> sink =
                        cached ? std::make_shared<RandomAccessBufferedProxyDataSink>(
                                     behind, 1 << 20, file->optimalBufferAlignment(), 1, 2048)
                               : std::static_pointer_cast<MXF::SDK::DataIO::RandomAccessDataSink>(behind);
                    for (const auto& step : steps) {
                        const std::uint64_t offset = step.offset == ~0ull ? sink->absoluteOffset() : step.offset;
                        // No seek where a step goes on from the last one, so that zeros and bytes
                        // also meet without one between them. The ninth step names 506'010, where
                        // the eighth ended, and so does not seek either.
                        if (offset != sink->absoluteOffset())
                            sink->seek(offset);
                        const std::string bytes =
                            step.zeros != 0 ? std::string(step.zeros, '\0') : randomBytes(step.bytes, offset);
                        if (step.zeros != 0)
                            sink->writeZeros(step.zeros);
                        else
                            sink->write(bytes.data(), bytes.size());
                        expected.resize(std::max<std::size_t>(expected.size(), offset + bytes.size()));
                        expected.replace(offset, bytes.size(), bytes);
                    }
                    // The sink, the thread behind it and the file are gone once this scope ends,
                    // so the comparison comes after the last of their work.
                    sink->finish();
                }
                EXPECT_TRUE(readFile(m_name) == expected) << flags << (cached ? " cached" : "") << mode;
            }
        }
    }
}

TEST_F(Files, ADeviceThatCannotBeExtendedTakesItsRunsOfZerosAsBytesAndHasNothingToFlush)
{
    // It can be sought, and refuses a new length.
    FileDataSinkSource device(L"/dev/zero", OpenForReadWrite);
    WriteRecorder recorder;
    device.setListener(&recorder);
    device.write("abc", 3);
    device.writeZeros(100'000);
    EXPECT_EQ(device.absoluteOffset(), 100'003u);
    EXPECT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.back().first, 100'003u);
    // Nor has it anything to force to storage.
    EXPECT_NO_THROW(device.flush());
}

TEST_F(Files, ARunPastTheEndClaimsItsRoomOnTheDiskAtOnceOrFailsAsAWriteOfItsZeros)
{
    constexpr std::uint64_t run = 1 << 20;
    enum class Disk { WithRoom, OneByteShort, WithoutClaims };
    for (const Disk kind : {Disk::WithRoom, Disk::OneByteShort, Disk::WithoutClaims}) {
        SCOPED_TRACE(static_cast<int>(kind));
        FaultyDisk disk(m_folder.path());
        // Room for "abc" and for the run without its last byte.
        if (kind == Disk::OneByteShort)
            disk.fillAfter(3 + run - 1);
        if (kind == Disk::WithoutClaims)
            disk.refuseClaims();
        WriteRecorder recorder;
        {
            FileDataSinkSource file(m_path, CreateAlways);
            file.setListener(&recorder);
            file.write("abc", 3);
            if (kind == Disk::OneByteShort) {
                // What a write of the zeros that did not fit says.
                // Which file, that its disk is full, and no empty list of flags.
                EXPECT_THROW_MESSAGE(file.writeZeros(run), IOError,
                                     L"Error happened requesting to write at the position 3 a buffer of 1048576 bytes. "
                                     L"The disk that holds '" +
                                         m_path + L"' is full. Last system error: No space left on device.");
                EXPECT_EQ(file.absoluteOffset(), 3u);
                EXPECT_EQ(recorder.calls.back(), (std::pair<std::uint64_t, std::uint64_t>(3, run)));
            } else {
                file.writeZeros(run);
                file.write("def", 3);
            }
        }
        // Looked up after the file is closed. The length says nothing of the room taken: st_blocks
        // counts that, in units of 512 bytes, so a file that was only lengthened shows less than
        // the run.
        struct stat status {};
        ASSERT_EQ(::stat(m_name.c_str(), &status), 0);
        const std::uint64_t claimed = std::uint64_t(status.st_blocks) * 512;
        switch (kind) {
        case Disk::WithRoom:
            EXPECT_TRUE(readFile(m_name) == "abc" + std::string(run, '\0') + "def");
            EXPECT_GE(claimed, run);
            break;
        case Disk::OneByteShort:
            // Nothing of the run is left claimed.
            EXPECT_EQ(readFile(m_name), "abc");
            EXPECT_LT(claimed, run);
            break;
        case Disk::WithoutClaims:
            // Only lengthened, the zeros unwritten.
            EXPECT_TRUE(readFile(m_name) == "abc" + std::string(run, '\0') + "def");
            EXPECT_LT(claimed, run);
            // Shows that a claim was tried and refused before the file was merely lengthened.
            EXPECT_GT(disk.failures(), 0);
            break;
        }
    }
}

TEST_F(Files, ATransferIsWholeHoweverItLiesToTheSectors)
{
    const CacheBuffer memory(1 << 16, 1 << 16, 0);
    std::string expected = randomBytes(20'000);
    writeFile(m_name, expected);
    FileDataSinkSource file(m_path, OpenForReadWrite, NoBuffering);
    // In order: on a sector at the start but not at the end; file and memory off by the same 100
    // bytes; off by different amounts; 50 bytes inside one sector; whole sectors from 16'384 to
    // 24'576, past the end at 20'000; and no bytes.
    const struct {
        std::uint64_t position;
        std::uint64_t memoryOffset;
        std::uint64_t size;
    } cases[] = {{0, 0, 10'000}, {100, 100, 10'000}, {100, 0, 10'000}, {4000, 4000, 50}, {16'384, 0, 8192}, {7, 7, 0}};

    for (const auto& test : cases) {
        char* buffer = reinterpret_cast<char*>(memory.data()) + test.memoryOffset;
        // The seeds differ between cases, 202 and 102 for the two at position 100, so the second
        // of these cannot pass on bytes that the first left there.
        const std::string bytes = randomBytes(test.size, test.position + test.memoryOffset + 2);
        bytes.copy(buffer, test.size);
        file.seek(test.position);
        file.write(buffer, test.size);
        expected.replace(test.position, test.size, bytes);
        EXPECT_TRUE(readFile(m_name) == expected) << test.position;

        file.seek(test.position);
        EXPECT_TRUE(std::string(buffer, file.read(buffer, 30'000)) == expected.substr(test.position)) << test.position;
        EXPECT_TRUE(file.endOfStream());
    }
}

TEST_F(Files, NoPositionLiesBeyondTheEnd)
{
    FileDataSinkSource file(m_path, CreateNew, NoBuffering);
    file.write("0123456789", 10);
    file.seek(4);
    // The refused seek leaves the position at 4, as the skip shows: told to pass as many bytes as
    // the type can count, it passes the 6 that are left.
    EXPECT_THROW_MESSAGE(
        file.seek(11), IOError,
        L"position 11 while written file size is 10 as FileDataSinkSource doesn't allow leaving gaps.");
    EXPECT_EQ(file.skip(~0ull), 6u);
    EXPECT_EQ(readSome(file, 1), "");
    EXPECT_THROW(FileDataSinkSource(m_path, CreateNew, NoBuffering), IOError);
    EXPECT_EQ(readFile(m_name), "0123456789");
}

TEST_F(Files, AFileInMemoryAsksForNoAlignment)
{
    const int descriptor = memfd_create("media", 0);
    // The path names the descriptor, so it must still be open here. Opening it gives the file a
    // descriptor of its own, and the first can then be closed.
    const FileDataSinkSource file(L"/proc/self/fd/" + std::to_wstring(descriptor), OpenForReadWrite, NoBuffering);
    close(descriptor);
    EXPECT_EQ(file.optimalBufferAlignment(), 0u);
}

TEST_F(Files, TheListenerHearsOfEveryWriteAlsoToAFullDisk)
{
    WriteRecorder recorder;
    FileDataSinkSource file(m_path, CreateAlways);
    file.setListener(&recorder);
    file.write("abc", 3);
    FileDataSinkSource full(L"/dev/full", OpenForReadWrite);
    full.setListener(&recorder);
    EXPECT_THROW(full.write("abcde", 5), IOError);
    // The full disk took none of the five bytes, so its position is still 0, yet the listener is
    // told the size that was asked for.
    EXPECT_THAT(recorder.calls, testing::ElementsAre(testing::Pair(3, 3), testing::Pair(0, 5)));
}

TEST_F(Files, GatheredPiecesLandOneAfterTheOtherAndAFullDiskFailsThem)
{
    // More pieces and bytes than one call of the system takes, empty ones among them and one larger than several
    // calls, between ordinary writes and a patch.
    std::mt19937 random(9);
    std::vector<std::string> pieces;
    for (int piece = 0; piece < 150; ++piece)
        pieces.push_back(random() % 10 == 0 ? "" : randomBytes(random() % 5000));
    pieces[70] = randomBytes(400'000);
    std::vector<std::span<const std::uint8_t>> spans;
    std::string expected = "head";
    for (const std::string& piece : pieces) {
        spans.emplace_back(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
        expected += piece;
    }
    expected += "tail";
    // Covers the last two bytes of "head" and the first of the pieces, so the patch crosses the
    // edge between an ordinary write and the gathered one.
    expected.replace(2, 3, "PPP");

    for (const FileAccessFlags flags : {NoBuffering, SequentialScan}) {
        WriteRecorder recorder;
        FileDataSinkSource file(m_path, CreateAlways, flags);
        file.setListener(&recorder);
        file.write("head", 4);
        file.writeGathered(spans);
        EXPECT_EQ(file.absoluteOffset(), expected.size() - 4);
        file.write("tail", 4);
        file.seek(2);
        file.write("PPP", 3);
        file.finish();
        EXPECT_TRUE(readFile(m_name) == expected) << flags;
        // In one call through the system's cache; with direct I/O a piece at a time.
        const std::size_t calls = recorder.calls.size() - 3;
        // Decided by the alignment that the file reports and not by the flag asked for, which a
        // file system may not honour. A piece at a time includes the empty ones, hence
        // pieces.size().
        EXPECT_EQ(calls, file.optimalBufferAlignment() == 0 ? 1u : pieces.size());
        std::uint64_t heard = 0;
        for (std::size_t call = 1; call <= calls; ++call)
            heard += recorder.calls[call].second;
        EXPECT_EQ(heard, expected.size() - 8);
        EXPECT_EQ(recorder.calls[calls].first, expected.size() - 4);
    }

    WriteRecorder recorder;
    FileDataSinkSource full(L"/dev/full", OpenForReadWrite);
    full.setListener(&recorder);
    EXPECT_THROW(full.writeGathered(spans), IOError);
    EXPECT_EQ(full.absoluteOffset(), 0u);
    EXPECT_THAT(recorder.calls, testing::ElementsAre(testing::Pair(0, expected.size() - 8)));
}

TEST_F(Files, AGatheredWriteCutShortGoesOnWhereItStoppedAndKeepsWhatFitsOnAFullDisk)
{
    // Pieces larger and smaller than a call of the system, more of them than one call takes, an empty one, and
    // writes that the system cuts short or a disk that fills at either side of every edge between them and the calls.
    std::vector<std::string> pieces = {randomBytes(300'000, 1), "", randomBytes(1, 2), randomBytes(131'071, 3)};
    for (unsigned piece = 0; piece < 70; ++piece)
        pieces.push_back(randomBytes(100 + piece, 10 + piece));
    std::vector<std::span<const std::uint8_t>> spans;
    std::string whole;
    std::vector<std::uint64_t> edges;
    for (const std::string& piece : pieces) {
        spans.emplace_back(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
        whole += piece;
        edges.push_back(whole.size());
    }
    for (std::uint64_t call = 128 << 10; call < whole.size(); call += 128 << 10)
        edges.push_back(call);

    // Room that ends one byte before each edge, on it and one byte after, such as 299'999, 300'000
    // and 300'001 for the first piece. Room for everything is left out, so a write fails at each
    // of these.
    std::vector<std::uint64_t> capacities = {0};
    for (const std::uint64_t edge : edges)
        for (const std::uint64_t near : {edge - 1, edge, edge + 1})
            if (near < whole.size())
                capacities.push_back(near);
    // Writes cut short on a disk with room for all, and on one that fills at an edge.
    const std::uint64_t all = whole.size();
    for (const std::uint64_t cut : {std::uint64_t{0}, std::uint64_t{999}, std::uint64_t{65'537}}) {
        // Uncut writes try each capacity. Cut ones try two: capacities[1], which is 299'999, and
        // room for all, where the write has to go on until everything is written.
        for (const std::uint64_t capacity : cut == 0 ? capacities : std::vector{capacities[1], all}) {
            SCOPED_TRACE(testing::Message() << cut << " " << capacity);
            FaultyDisk disk(m_folder.path());
            FileDataSinkSource file(m_path, CreateAlways);
            if (capacity < all)
                disk.fillAfter(3 + capacity);
            if (cut != 0)
                disk.cutWritesAt(cut);
            file.write("abc", 3);
            if (capacity < all) {
                EXPECT_THROW_MESSAGE(file.writeGathered(spans), IOError, L"No space left on device");
                // The position is back where the gathered write began, although the bytes that
                // fitted stay in the file.
                EXPECT_EQ(file.absoluteOffset(), 3u);
                EXPECT_TRUE(readFile(m_name) == "abc" + whole.substr(0, capacity));
            } else {
                file.writeGathered(spans);
                file.write("def", 3);
                file.finish();
                EXPECT_TRUE(readFile(m_name) == "abc" + whole + "def");
            }
        }
    }
}

using GrowingFile = Files;

TEST_F(GrowingFile, TheEndOfGrowthTakesInTheLastBytesAtOnce)
{
    EXPECT_THROW(GrowingFileDataSource(L"Main", m_path, false), IOError);

    LogCapture log;
    append("01234");
    {
        GrowingFileDataSource source(L"Main", m_path, false);
        EXPECT_EQ(readSome(source, 100), "01234");
        EXPECT_EQ(readSome(source, 100), "");
        EXPECT_EQ(source.seek(100), 5u);
        std::uint64_t size = 0;
        // While growth lasts the source has no end and no total size to give, even with its bytes
        // all read.
        EXPECT_FALSE(source.endOfStream() || source.expectedTotalSize(size));

        append("567");
        source.signalGrowingFinished();
        // Asked straight after the signal, without a wait, so the 8 must not depend on when the
        // watching thread next looks.
        EXPECT_TRUE(source.expectedTotalSize(size));
        EXPECT_EQ(size, 8u);
        EXPECT_FALSE(source.endOfStream());
        EXPECT_EQ(readSome(source, 100), "567");
        EXPECT_TRUE(source.endOfStream());
    }
    EXPECT_TRUE(log.contains(L"[Main] Clean exiting GrowingFileDataSource length refreshing thread."));
}

TEST_F(GrowingFile, ThatCannotHaveItsThreadSaysSo)
{
    // The file must exist, so that the refused thread is what fails the constructor; a missing
    // file would give an IOError.
    append("01234");
    const ThreadsRefused refused;
    EXPECT_THROW_MESSAGE(GrowingFileDataSource(L"Main", m_path, false), Exceptions::OSError,
                         L"The system refused a thread for the length of the growing file " + m_path + L" (");
}

TEST_F(GrowingFile, ReadersOnSeveralThreadsEachGetEveryByte)
{
    const std::string bytes = randomBytes(1'000'000);
    append(bytes.substr(0, 1000));
    const auto source = std::make_shared<GrowingFileDataSource>(L"Main", m_path, true);
    const auto readToEnd = [](MXF::SDK::DataIO::DataSource& from, std::size_t step) {
        std::string all;
        while (!from.endOfStream())
            all += readSome(from, step);
        return all;
    };
    // The source keeps a position for each thread: this reader, the cached one and the main thread
    // share one object, and each goes through the bytes from the first.
    auto plain = std::async(std::launch::async, [&] { return readToEnd(*source, 777); });
    auto cached = std::async(std::launch::async, [&] {
        RandomAccessBufferedProxyDataSinkSource cache(source, nullptr, 4096, 512, 2);
        return readToEnd(cache, 5001);
    });

    // This thread reads too, so each piece is followed by a wait for the new length to be seen.
    for (const std::size_t end : {300'000, 600'001}) {
        // Brings this thread to the end of the file, so that start is its length and the appended
        // bytes follow on: 1000 to 300'000, then 300'000 to 600'001.
        source->discard();
        const std::size_t start = source->absoluteOffset();
        const auto before = std::chrono::steady_clock::now();
        append(bytes.substr(start, end - start));
        while (source->absoluteOffset() < end)
            ASSERT_FALSE(readSome(*source, 100'000).empty());
        // Asked for before the clock is read again, so the bound below holds however long the
        // threads were held up.
        const auto sinceGrowth = source->timeSinceLastGrowing();
        EXPECT_LE(sinceGrowth, std::chrono::steady_clock::now() - before);
    }
    append(bytes.substr(600'001));
    source->signalGrowingFinished();
    EXPECT_TRUE(plain.get() == bytes);
    EXPECT_TRUE(cached.get() == bytes);
}

// A supervisor that asks how long the file has been silent must not be told of a silence that only the watch's
// schedule made: on a busy machine its thread may not have looked for longer than the job's hang interval.
TEST_F(GrowingFile, TheSilenceEndsWithBytesThatTheWatchHasNotSeenYet)
{
    append("01234");
    GrowingFileDataSource source(L"Main", m_path, false, GrowingFileDataSource::Watching::onRequest);
    // Lets a silence of 50 ms build up first; without it an answer that missed the new bytes could
    // still be within the bound.
    while (source.timeSinceLastGrowing() < std::chrono::milliseconds(50))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto before = std::chrono::steady_clock::now();
    append("567");
    const auto silence = source.timeSinceLastGrowing();
    EXPECT_LE(silence, std::chrono::steady_clock::now() - before);
    // Nothing has been read, so the 5 bytes and the 3 new ones remain. The 2 appended after the
    // signal do not count, which keeps it at 8 below.
    EXPECT_EQ(source.remaining(), 8u);

    source.signalGrowingFinished();
    const auto finished = std::chrono::steady_clock::now();
    append("89");
    // Measured before the source is asked, so its answer can only be larger, and rounded down so
    // that a difference in precision does not fail the test.
    const auto sinceFinished =
        std::chrono::floor<std::chrono::microseconds>(std::chrono::steady_clock::now() - finished);
    EXPECT_GE(source.timeSinceLastGrowing(), sinceFinished) << "the length is final once the growth has ended";
    EXPECT_EQ(source.remaining(), 8u);
}

TEST_F(GrowingFile, AFailureToGetTheLengthEndsTheGrowthAndIsReportedOnce)
{
    append("01234");
    // The source's file takes the lowest free descriptor; a pipe put in its place cannot seek.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[1]);
    GrowingFileDataSource source(L"Main", m_path, true);
    // With the 5 bytes read, the next read finds nothing to give and has to depend on the length,
    // which can no longer be had.
    source.discard();
    dup2(pipeEnds[0], pipeEnds[1]);
    close(pipeEnds[0]);

    // The comma lets either call bring the failure. The question after it must then get an answer
    // and not the same exception again.
    EXPECT_THROW((readSome(source, 1), source.endOfStream()), IOError);
    EXPECT_TRUE(source.endOfStream());
}

TEST(FaultyDisk, FailsEachListingOfAFolderPastAsManyEntries)
{
    // A listing whose memory had been an earlier one's took on that one's count, and failed at once.
    const TempDirectory folder;
    const std::string listed = folder.file("listed");
    std::filesystem::create_directory(listed);
    for (const char* name : {"a", "b", "c"})
        std::ofstream(listed + "/" + name) << name;
    FaultyDisk disk(folder.path());
    // The folder gives five entries, counting "." and "..", so a listing that stops at three has
    // been cut short.
    disk.failListingAfter(3);
    for (int listing = 0; listing < 2; ++listing) {
        SCOPED_TRACE(listing);
        DIR* const entries = ::opendir(listed.c_str());
        ASSERT_NE(entries, nullptr);
        int given = 0;
        // readdir returns null at the end as well as on a failure, and only errno tells them
        // apart, so it has to be 0 beforehand.
        errno = 0;
        while (::readdir(entries))
            ++given;
        EXPECT_EQ(given, 3);
        EXPECT_EQ(errno, EIO);
        ::closedir(entries);
    }
}

TEST(FaultyDisk, GivesItsRoomOnceAmongWritersOnSeveralThreads)
{
    // Writers that asked for room at once were each given what was left, so that the disk took more than it held: a
    // job whose files should not fit could complete.
    const TempDirectory folder;
    constexpr std::uint64_t room = 1 << 20;
    constexpr int writers = 4;
    // Whether the writers collide depends on timing, so they get ten tries, each with a new disk;
    // O_TRUNC empties the files of the round before.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        FaultyDisk disk(folder.path());
        disk.fillAfter(room);
        std::atomic<std::uint64_t> moved = 0;
        std::atomic<int> waiting = writers;
        std::vector<std::thread> threads;
        for (int writer = 0; writer < writers; ++writer) {
            threads.emplace_back([&, writer] {
                const std::string path = folder.file("file" + std::to_string(writer));
                const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                const std::vector<char> piece(4096);
                --waiting;
                // Holds each writer until the last one has opened its file, so that they compete
                // for the room from the first write.
                while (waiting > 0) {
                }
                for (ssize_t done = 0; (done = ::write(descriptor, piece.data(), piece.size())) > 0;)
                    moved += static_cast<std::uint64_t>(done);
                ::close(descriptor);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        // The room is 256 pieces of 4096 bytes. A larger sum would mean that some of it was given
        // twice, a smaller one that some was lost.
        EXPECT_EQ(moved, room);
        EXPECT_EQ(disk.written(), room);
    }
}

} // namespace
} // namespace Vantrel::DataIO
