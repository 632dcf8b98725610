#include "DataIO/PushPullAdapterPerfMonitor.h"
#include "tests/Support/ElementUnits.h"
#include "tests/Support/HeapCount.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/PerformanceLogs.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace Vantrel::DataIO {
namespace {

using namespace TestSupport;
using ChainProcessing::MemoryProfileMode;

ElementUnit unitOfSize(std::size_t size)
{
    return unitOf(Bytes(size));
}

/// Gives the other thread a chance to get through, so a wrong answer can only be "true".
template <class T>
bool isBlocked(const std::future<T>& call)
{
    return call.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout;
}

TEST(PushPullAdapter, UnitsCrossBetweenThreadsInOrderAndWithinTheBound)
{
    const Units units = numberedUnits(20'000);
    PushPullAdapter adapter(10, 1);
    auto producer = std::async(std::launch::async, [&] {
        for (const Bytes& bytes : units)
            adapter.write(unitOf(bytes));
        adapter.close();
    });

    Units received;
    std::uint64_t mostQueued = 0;
    while (!adapter.endOfStream()) {
        mostQueued = std::max(mostQueued, adapter.accessible());
        if (const ElementUnit unit = adapter.read().value(); !unit.empty())
            received.push_back(bytesOf(unit));
    }
    EXPECT_EQ(received, units);
    EXPECT_LE(mostQueued, 12u);
}

TEST(PushPullAdapter, AFullQueueHoldsTheWriterUntilItIsReadClearedOrAborted)
{
    const struct {
        std::uint64_t unitLimit;
        std::uint64_t unitsAdmitted;
        void (*release)(PushPullAdapter&);
        std::uint64_t unitsAfterwards;
        bool unitTaken;
    } cases[] = {
        {0, 2, [](PushPullAdapter& adapter) { adapter.read(); }, 2, true},
        {8, 8, [](PushPullAdapter& adapter) { adapter.read(); }, 8, true},
        {8, 8, [](PushPullAdapter& adapter) { adapter.clear(); }, 1, true},
        {0, 2, [](PushPullAdapter& adapter) { adapter.abort(); }, 2, false},
    };
    for (const auto& test : cases) {
        PushPullAdapter adapter(100, 1);
        adapter.setElementUnitLimit(test.unitLimit);
        while (!adapter.isFull())
            adapter.write(unitOfSize(60));
        EXPECT_EQ(adapter.unitCount(), test.unitsAdmitted);

        ElementUnit unit = unitOfSize(60);
        auto writer = std::async(std::launch::async, [&] { adapter.write(std::move(unit)); });
        EXPECT_TRUE(isBlocked(writer));
        test.release(adapter);
        writer.get();
        EXPECT_EQ(adapter.unitCount(), test.unitsAfterwards);
        EXPECT_EQ(adapter.accessible(), 60 * test.unitsAfterwards);
        EXPECT_EQ(unit.empty(), test.unitTaken);
    }
}

// A source that gives a lead of pictures before its first sound, into a target that takes the first unit of each.
TEST(PushPullAdapter, AWriterPassesItsUnitLimitWhileItsReaderWaitsForTheFirstUnitOfAnotherOfItsQueues)
{
    PushPullAdapter pictures(1000, 1);
    PushPullAdapter sound(1000, 2);
    PushPullAdapter captions(1000, 3);
    PushPullAdapter data(1000, 4);
    for (PushPullAdapter* queue : {&pictures, &sound, &captions, &data})
        queue->setElementUnitLimit(2);

    // The target's layer is built while the source already writes.
    auto source = std::async(std::launch::async, [&] {
        for (int unit = 0; unit < 9; ++unit)
            pictures.write(unitOfSize(100));
        sound.write(unitOfSize(100));
    });
    sound.shareReaderWith(pictures);
    captions.shareReaderWith(pictures);
    EXPECT_EQ(sound.read().value().size(), 100u);
    source.get();
    EXPECT_EQ(pictures.unitCount(), 9u);

    // The lead stays: the queue keeps its room, and takes no more while the reader waits on a track that has begun.
    auto reader = std::async(std::launch::async, [&] { return sound.read(); });
    auto writer = std::async(std::launch::async, [&] { pictures.write(unitOfSize(100)); });
    EXPECT_TRUE(isBlocked(writer));
    pictures.read();
    writer.get();
    sound.write(unitOfSize(100));
    reader.get();

    // Never past its bytes, nor past the limit of a queue that another reader takes from.
    reader = std::async(std::launch::async, [&] { return captions.read(); });
    pictures.write(unitOfSize(100));
    data.write(unitOfSize(100));
    data.write(unitOfSize(100));
    for (PushPullAdapter* full : {&pictures, &data}) {
        writer = std::async(std::launch::async, [&] { full->write(unitOfSize(100)); });
        EXPECT_TRUE(isBlocked(writer));
        full->read();
        writer.get();
    }
    captions.abort();
    EXPECT_TRUE(reader.get().value().empty());
}

TEST(PushPullAdapter, APacedWriterKeepsAShortLeadThatGrowsOnlyWhenItsReaderCatchesUpWithIt)
{
    PushPullAdapter adapter(32'000, 1); // A first lead of 1,000 bytes.
    adapter.paceWriter();
    for (std::uint64_t lead = 1'000; lead <= 32'000; lead *= 2) {
        while (!adapter.isFull())
            adapter.write(unitOfSize(600));
        EXPECT_EQ(adapter.unitCount(), (lead + 599) / 600) << lead;
        if (lead == 32'000)
            break;

        // Held until half of its lead has gone, not at each unit read. Each thread is seen to have begun its call: one
        // that starts late on a loaded machine would find what it waits for there already, and not wait at all.
        std::atomic<bool> writing = false;
        auto writer = std::async(std::launch::async, [&] {
            writing = true;
            adapter.write(unitOfSize(600));
        });
        while (!writing)
            std::this_thread::yield();
        EXPECT_TRUE(isBlocked(writer));
        adapter.read();
        if (lead == 1'000) {
            EXPECT_TRUE(isBlocked(writer));
        }
        while (writer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            if (adapter.accessible() != 0)
                adapter.read();
        }
        while (adapter.accessible() != 0)
            adapter.read();

        // The reader has caught up with a writer that waited: the lead doubles.
        std::atomic<bool> reading = false;
        auto reader = std::async(std::launch::async, [&] {
            reading = true;
            return adapter.read();
        });
        while (!reading)
            std::this_thread::yield();
        EXPECT_TRUE(isBlocked(reader));
        adapter.write(unitOfSize(600));
        reader.get();
    }

    // A writer that was not held keeps its lead however often the reader waits.
    PushPullAdapter unheld(32'000, 2);
    unheld.paceWriter();
    for (int round = 0; round < 3; ++round) {
        auto reader = std::async(std::launch::async, [&] { return unheld.read(); });
        EXPECT_TRUE(isBlocked(reader));
        unheld.write(unitOfSize(600));
        reader.get();
    }
    unheld.write(unitOfSize(600));
    unheld.write(unitOfSize(600));
    EXPECT_TRUE(unheld.isFull());
}

// A source whose sound lies further behind its pictures in the file than their lead.
TEST(PushPullAdapter, APacedWriterPassesItsLeadWhileItsReaderWaitsOnAnotherOfItsQueues)
{
    PushPullAdapter pictures(32'000, 1);
    PushPullAdapter sound(32'000, 2);
    pictures.paceWriter();
    sound.paceWriter();
    sound.shareReaderWith(pictures);

    // Before the reader has had a unit of the queue that it waits on, and after.
    for (const std::uint64_t frames : {5, 10}) {
        auto source = std::async(std::launch::async, [&] {
            for (std::uint64_t frame = 0; frame < frames; ++frame)
                pictures.write(unitOfSize(600));
            sound.write(unitOfSize(100));
        });
        EXPECT_EQ(sound.read().value().size(), 100u);
        source.get();
        EXPECT_EQ(pictures.unitCount(), frames);
        while (pictures.accessible() != 0)
            pictures.read();
    }

    // Not past its bound.
    auto reader = std::async(std::launch::async, [&] { return sound.read(); });
    auto source = std::async(std::launch::async, [&] {
        for (int frame = 0; frame < 60; ++frame)
            pictures.write(unitOfSize(600));
    });
    // However late either thread starts.
    for (int wait = 0; wait < 1000 && pictures.accessible() < 32'000; ++wait)
        isBlocked(source);
    EXPECT_TRUE(isBlocked(source));
    EXPECT_EQ(pictures.unitCount(), 54u);
    pictures.abort();
    sound.abort();
    source.get();
    EXPECT_TRUE(reader.get().value().empty());
}

// A cancel holds the target's inputs and then ends each after as many units as it plays. A reader that met the hold
// on a queue that is to give it one more unit waits on after the hold for that unit, which the source writes after
// the one that waits for room beside it.
TEST(PushPullAdapter, AReaderReleasedFromAHoldLetsTheWritersOfItsOtherQueuesOn)
{
    const struct {
        const char* name;
        bool paced;          // else a memory profile's count of 2
        bool readBeforeHold; // a unit of each queue before the hold
    } cases[] = {
        {"a writer at its lead, after the first units", true, true},
        {"a writer at its unit limit, before the first unit that is held", false, false},
    };
    for (const auto& [name, paced, readBeforeHold] : cases) {
        SCOPED_TRACE(name);
        PushPullAdapter pictures(32'000, 1); // A first lead of 1,000 bytes.
        PushPullAdapter sound(32'000, 2);
        for (PushPullAdapter* queue : {&pictures, &sound})
            paced ? queue->paceWriter() : queue->setElementUnitLimit(2);
        sound.shareReaderWith(pictures);
        if (readBeforeHold) {
            for (PushPullAdapter* queue : {&pictures, &sound}) {
                queue->write(unitOfSize(600));
                queue->read();
            }
        }

        sound.hold();
        auto reader = std::async(std::launch::async, [&] { return sound.read(); });
        EXPECT_TRUE(isBlocked(reader));
        auto source = std::async(std::launch::async, [&] {
            for (int frame = 0; frame < 3; ++frame)
                pictures.write(unitOfSize(600));
            sound.write(unitOfSize(100));
        });
        EXPECT_TRUE(isBlocked(source));
        sound.endAfter(sound.unitsRead() + 1);

        const bool read = reader.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        EXPECT_TRUE(read);
        if (!read) {
            pictures.abort();
            sound.abort();
        }
        source.get();
        EXPECT_EQ(reader.get().value().size(), read ? 100u : 0u);
    }
}

TEST(PushPullAdapter, UnitsWithoutBytesReachTheReaderOnlyAtTheEndOrAtTheLimit)
{
    for (const auto release :
         {+[](PushPullAdapter& adapter) { adapter.close(); }, +[](PushPullAdapter& adapter) { adapter.abort(); },
          +[](PushPullAdapter& adapter) { adapter.setElementUnitLimit(1); }}) {
        PushPullAdapter adapter(100, 1);
        adapter.write(ElementUnit(Slice::allocate(0)));
        EXPECT_TRUE(adapter.isEmpty());
        auto reader = std::async(std::launch::async, [&] { return adapter.read(); });
        EXPECT_TRUE(isBlocked(reader));
        release(adapter);
        EXPECT_FALSE(reader.get().value().empty());
    }
}

TEST(PushPullAdapter, AClosedQueueIsDrainedAndTakesUnitsAgainOnceReopened)
{
    for (const auto end :
         {+[](PushPullAdapter& adapter) { adapter.close(); }, +[](PushPullAdapter& adapter) { adapter.abort(); }}) {
        PushPullAdapter adapter(3, 1);
        adapter.write(unitOf({1}));
        end(adapter);
        adapter.write(unitOf({2}));
        EXPECT_FALSE(adapter.endOfStream());
        EXPECT_EQ(bytesOf(adapter.read().value()), Bytes{1});
        EXPECT_TRUE(adapter.read().value().empty());
        EXPECT_TRUE(adapter.endOfStream());

        adapter.reopen();
        adapter.write(unitOf({3, 4, 5}));
        EXPECT_TRUE(adapter.isFull());
        EXPECT_EQ(bytesOf(adapter.read().value()), (Bytes{3, 4, 5}));
    }
}

TEST(PushPullAdapter, EndsAfterACountOfUnitsReadInAll)
{
    const struct {
        int written; ///< Before the end is set, of which the first is read.
        std::uint64_t endAfter;
        Units later; ///< What the reader gets after the end is set, while the writer goes on.
    } cases[] = {
        {4, 3, {{1}, {2}}}, // Queued beyond the end: dropped.
        {1, 3, {{1}, {2}}}, // Still to come: waited for, and what would pass the end is dropped.
        {2, 1, {}},         // Read already: the stream ends at once.
    };
    for (const auto& test : cases) {
        PushPullAdapter adapter(100, 1);
        std::uint8_t next = 0;
        for (int index = 0; index < test.written; ++index)
            adapter.write(unitOf({next++}));
        adapter.read();
        EXPECT_EQ(adapter.unitsRead(), 1u);

        adapter.hold();
        auto heldReader = std::async(std::launch::async, [&] { return adapter.read(); });
        EXPECT_TRUE(isBlocked(heldReader)) << "a held queue keeps its count of units read";
        adapter.endAfter(test.endAfter);
        for (int index = 0; index < 4; ++index)
            adapter.write(unitOf({next++}));
        Units got;
        if (ElementUnit unit = heldReader.get().value(); !unit.empty())
            got.push_back(bytesOf(unit));
        while (!adapter.endOfStream()) {
            if (ElementUnit unit = adapter.read().value(); !unit.empty())
                got.push_back(bytesOf(unit));
        }
        EXPECT_EQ(got, test.later) << "end after " << test.endAfter;
        EXPECT_EQ(adapter.unitsRead(), std::max<std::uint64_t>(test.endAfter, 1));
    }
}

TEST(PushPullAdapter, TellsWhetherACutDroppedAUnitOnceTheWriterHasEnded)
{
    // A cancel that cut a stream where its reader stood dropped nothing if the writer then ends the stream itself; a
    // unit that it writes after the cut, or that was queued beyond it, is one that the reader lacks.
    using End = PushPullAdapter::End;
    const struct {
        const char* name;
        int written;                      ///< Before the cut, of which one is read.
        std::optional<std::uint64_t> cut; ///< None for an uncut stream.
        int writtenAfter;
        bool closed;
        bool aborted; ///< After the rest.
        End before;   ///< Before the writer's close or abort.
        End after;
    } cases[] = {
        {"uncut", 1, std::nullopt, 0, true, false, End::OPEN, End::BY_ITS_WRITER},
        {"closed, then aborted", 1, std::nullopt, 0, true, true, End::OPEN, End::BY_ITS_WRITER},
        {"aborted before its end", 1, std::nullopt, 0, false, true, End::OPEN, End::ABORTED},
        {"cut where it is read, then closed", 1, 1, 0, true, false, End::OPEN, End::CUT_WHOLE},
        {"cut where it is read, then written", 1, 1, 1, true, false, End::CUT_SHORT, End::CUT_SHORT},
        {"cut before what is queued", 2, 1, 0, true, false, End::CUT_SHORT, End::CUT_SHORT},
        {"cut ahead of the writer, which ends there", 1, 3, 2, true, false, End::OPEN, End::CUT_WHOLE},
        {"cut ahead of the writer, which goes on", 1, 3, 3, true, false, End::CUT_SHORT, End::CUT_SHORT},
    };
    // A writer that finds the stream closed leaves out what it would have written.
    {
        PushPullAdapter adapter(100, 1);
        adapter.write(unitOf({1}));
        adapter.read();
        adapter.endAfter(1);
        EXPECT_TRUE(adapter.closed());
        adapter.close();
        EXPECT_EQ(adapter.end(), End::CUT_SHORT);
    }
    // Those who only watch it, as the supervisor does when it looks for a stall, leave it as it was.
    {
        const auto adapter = std::make_shared<PushPullAdapter>(100, 1);
        PushPullAdapterManipulator layer;
        layer.add(adapter);
        adapter->write(unitOf({1}));
        adapter->read();
        adapter->endAfter(1);
        EXPECT_TRUE(adapter->hasEnded());
        EXPECT_TRUE(layer.isPushPullAdapterClosed());
        adapter->close();
        EXPECT_EQ(adapter->end(), End::CUT_WHOLE);
    }
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        PushPullAdapter adapter(100, 1);
        for (int index = 0; index < test.written; ++index)
            adapter.write(unitOf({1}));
        adapter.read();
        if (test.cut)
            adapter.endAfter(*test.cut);
        for (int index = 0; index < test.writtenAfter; ++index)
            adapter.write(unitOf({2}));
        EXPECT_EQ(adapter.end(), test.before);
        if (test.closed)
            adapter.close();
        if (test.aborted)
            adapter.abort();
        EXPECT_EQ(adapter.end(), test.after);
    }
}

TEST(PushPullAdapter, UnitsPassInTheirOwnMemoryAndARunningQueueAllocatesNothing)
{
    PushPullAdapter adapter(1 << 20, 1);
    const Slice block = Slice::allocate(4096);
    std::size_t unitsIntact = 0;
    // Each round queues up to four units of three slices each, and takes them out again.
    const auto round = [&](std::size_t depth) {
        for (std::size_t unit = 0; unit < depth; ++unit) {
            Chain slices;
            for (std::uint64_t piece = 0; piece < 3; ++piece)
                slices.push_back(block.subSlice((unit * 3 + piece) * 100, 100));
            ElementUnit moved(std::move(slices));
            adapter.write(std::move(moved));
        }
        for (std::size_t unit = 0; unit < depth; ++unit) {
            const ElementUnit received = std::move(adapter.read().value());
            const Slice& first = received.chainData().front();
            unitsIntact += received.chainData().slice_count() == 3 && first.block() == block.block() &&
                           first.data() == block.data() + unit * 300;
        }
    };

    round(4);
    const HeapCount heap;
    for (std::size_t depth = 1; depth <= 4; ++depth)
        round(depth);
    EXPECT_EQ(heap.allocations(), 0u);
    EXPECT_EQ(unitsIntact, 4u + 10u);
}

TEST(PushPullAdapter, AnOversizedCapacityIsCutDown)
{
    LogCapture log;
    EXPECT_EQ(PushPullAdapter(200'000'000, 1).maxBufferSize(), 134'217'728u);
    EXPECT_TRUE(log.contains(LogCapture::Level::Warn, L"'200000000' which is bigger than the maximum allowed"));
}

TEST(PushPullAdapterManipulator, ReportsOnAndEndsTheWholeGroup)
{
    const auto first = std::make_shared<PushPullAdapter>(1000, 7);
    const auto second = std::make_shared<PushPullAdapter>(1000, -1);
    PushPullAdapterManipulator group;
    group.add(first);
    group.add(second);

    const Slice block = Slice::allocate(4096);
    first->write(ElementUnit(block.subSlice(0, 300)));
    first->write(ElementUnit(block.subSlice(1000, 35)));
    EXPECT_TRUE(group.isPushPullAdapterEmpty());
    EXPECT_FALSE(group.isPushPullAdapterFull());
    second->write(unitOfSize(1500));
    EXPECT_TRUE(group.allPushPullAdaptersHaveData());
    EXPECT_TRUE(group.isPushPullAdapterFull());
    EXPECT_THAT(group.getPushPullAdapterFillLevel(),
                testing::ElementsAre(testing::FieldsAre(7, 34, 335, 4096, 2),
                                     testing::FieldsAre(4294967295, 100, 1500, 1500, 1)));

    for (const auto& [mode, limit] : {std::pair(0, 8u), {1, 12}, {2, 0}}) {
        group.setMemoryProfileMode(MemoryProfileMode(mode));
        EXPECT_EQ(second->elementUnitLimit(), limit);
    }

    group.closePushPullAdapters();
    EXPECT_TRUE(group.isPushPullAdapterClosed());
    second->reopen();
    group.closePushPullAdapters();
    EXPECT_FALSE(group.isPushPullAdapterClosed());
    group.abortPushPullAdapters();
    EXPECT_TRUE(group.isPushPullAdapterClosed());
    EXPECT_FALSE(group.isPushPullAdapterFull());
}

TEST_F(PerformanceLogs, AMonitorWritesALineForEachAdapterBeforeItEnds)
{
    const auto group = std::make_shared<PushPullAdapterManipulator>();
    group->add(std::make_shared<PushPullAdapter>(1000, 7));
    group->add(std::make_shared<PushPullAdapter>(1000, 8));
    group->getPushPullAdapterByIndex(0)->write(unitOfSize(512));
    {
        const PushPullAdapterPerfMonitor monitor(2, group, Utilities::PerformanceLoggerImpl::PPALevel);
    }
    const std::string time = "[0-9]{2}:[0-9]{2}:[0-9]{2}\\.(0|[1-9][0-9]{0,5})";
    EXPECT_THAT(log("X_PPALevel"), testing::MatchesRegex("(2\t7\t" + time + "\t512\t1\n2\t8\t" + time + "\t0\t0\n)+"));
}

} // namespace
} // namespace Vantrel::DataIO
