/*
 * Drives a MultithreadedTransformControl from the test thread and checks the order, the errors and
 * the end of what its workers deliver. The Operator stands in for the real work: the control gives
 * it one sink per track, and it hands each unit with that sink to a function the test can replace.
 * Results written there in any order must reach the CollectingSink of their track sorted by time.
 * A test sets the function, connects sources and then iterates until nextIteration returns false
 * or throws.
 */
#include "Processors/MultithreadedTransformControl.h"
#include "tests/Support/ElementUnits.h"
#include "tests/Support/ExpectThrow.h"

#include <Vantrel/Exceptions.h>

#include <array>
#include <functional>
#include <latch>

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::Exceptions;
using namespace Vantrel::Processors;

namespace {

constexpr std::size_t trackCount = 2;

/// Runs what the test gives it; by default that passes the unit on.
struct Operator final : ITransformOperator {
    // Keeps the control's sink, not the test's collector, so results pass through the reordering.
    // A track beyond trackCount makes at throw.
    void registerOutputTrackSink(std::size_t track, std::shared_ptr<IBoundedEssenceSink> sink) override
    {
        sinks.at(track) = std::move(sink);
    }

    void process(std::size_t track, EssenceUnit&& unit) override { transform(unit, *sinks.at(track)); }
    void close(std::size_t track) override { sinks.at(track)->close(); }
    void reopen(std::size_t track) override { sinks.at(track)->reopen(); }

    std::array<std::shared_ptr<IBoundedEssenceSink>, trackCount> sinks;
    // To be replaced before the first iteration. Workers call it for several units at once, so
    // whatever a replacement captures must bear concurrent use.
    std::function<void(EssenceUnit&, IBoundedEssenceSink&)> transform = [](auto& unit, auto& sink) {
        sink.write(std::move(unit));
    };
};

class MultithreadedTransform : public testing::Test {
protected:
    // Returns the source so that a test can add to it, leave it open or ask what remains. After
    // clear it can be called again for the same track.
    std::shared_ptr<ListSource> connect(const Units& units, std::size_t track = 0)
    {
        const auto source = std::make_shared<ListSource>(units);
        m_control.notifyRegisterInputTrackSource(track, source);
        m_control.notifyRegisterOutputTrackSink(track, m_outputs.at(track));
        return source;
    }

    // Returns void because ASSERT_TRUE requires it; a failure leaves this helper only, not the
    // calling test.
    void iterate(int times)
    {
        while (times-- > 0)
            ASSERT_TRUE(m_control.nextIteration());
    }

    void run()
    {
        while (m_control.nextIteration()) {
        }
    }

    CollectingSink& output(std::size_t track = 0) { return *m_outputs.at(track); }

    // Declared before the control and so destroyed after it, like the operator and the outputs,
    // all of which the jobs use.
    std::latch m_gate{1};
    const std::shared_ptr<Operator> m_operator = std::make_shared<Operator>();
    const std::array<std::shared_ptr<CollectingSink>, trackCount> m_outputs{std::make_shared<CollectingSink>(),
                                                                            std::make_shared<CollectingSink>()};
    MultithreadedTransformControl m_control{L"Transform", m_operator, 4};
};

} // namespace

TEST_F(MultithreadedTransform, RestoresTheOrderWhenWorkersFinishBackwards)
{
    // In each group of four, a unit waits for the one after it.
    std::deque<std::latch> written;
    // A latch can be neither copied nor moved, so the container must be one that grows without
    // moving its elements.
    for (int unit = 0; unit < 200; ++unit)
        written.emplace_back(1);
    m_operator->transform = [&](EssenceUnit& unit, IBoundedEssenceSink& sink) {
        const auto number = unit.startTime.numerator();
        // Unit 0 waits for 1, 1 for 2 and 2 for 3, so each group is written as 3, 2, 1, 0. All
        // four must be in work at once, or the group would never finish.
        if (number % 4 != 3)
            written[number + 1].wait();
        sink.write(std::move(unit));
        // Counted down only after the write, so the later result is in the sink before the earlier
        // unit goes on.
        written[number].count_down();
    };
    connect(numberedUnits(written.size()));
    run();
    EXPECT_EQ(output().units(), numberedUnits(written.size()));
    EXPECT_TRUE(output().closed());
}

TEST_F(MultithreadedTransform, KeepsTracksApartAndCountsTheFirst)
{
    // Zero workers could never finish a unit, so the count is raised to 1.
    m_control.setWorkersCount(0);
    EXPECT_EQ(m_control.workersCount(), 1u);
    connect(numberedUnits(30, 0, 'a'), 0);
    connect(numberedUnits(50, 0, 'b'), 1)->push({});
    run();
    EXPECT_EQ(output(0).units(), numberedUnits(30, 0, 'a'));
    EXPECT_EQ(output(1).units(), numberedUnits(50, 0, 'b'));
    // The two tracks carry 30 and 50 units; the count is that of track 0, not the sum.
    EXPECT_EQ(m_control.processedEditUnitsCount(), 30u);
}

TEST_F(MultithreadedTransform, DeliversThePiecesOfASplitUnitByTheirTimes)
{
    m_operator->transform = [](EssenceUnit& unit, IBoundedEssenceSink& sink) {
        const Bytes bytes = bytesOf(unit.elementUnit);
        // A unit at time t is written as t + 2/3, t, t + 1/3, and must come out as t, t + 1/3, t +
        // 2/3.
        for (const int third : {2, 0, 1})
            sink.write({unit.startTime + Rational64(third, 3), {1, 3}, unitOf({bytes[third]})});
    };
    connect(numberedUnits(20, 300, 'a'));
    run();
    EXPECT_EQ(output().units(), splitEvery(1, joined(numberedUnits(20, 300, 'a'))));
}

TEST_F(MultithreadedTransform, RethrowsTheFailureOfATransform)
{
    m_operator->transform = [](EssenceUnit& unit, IBoundedEssenceSink& sink) {
        if (unit.startTime == 7)
            throw InvalidFormat(L"Bad picture");
        sink.write(std::move(unit));
    };
    connect(numberedUnits(20));
    EXPECT_THROW_MESSAGE(run(), InvalidFormat, L"Bad picture");
    // An output left open shows its reader that the stream broke off.
    EXPECT_FALSE(output().closed());
}

TEST_F(MultithreadedTransform, FailsWhenAResultIsMissingAtTheEnd)
{
    m_operator->transform = [](EssenceUnit& unit, IBoundedEssenceSink& sink) {
        if (unit.startTime != 2)
            sink.write(std::move(unit));
    };
    connect(numberedUnits(5));
    // Units 0 and 1 go out, which puts the position at 2, while the next result held starts at 3.
    // At the end nothing can fill the gap.
    EXPECT_THROW_MESSAGE(run(), InvalidState, L"Output sink position is '2/1', next unit start time is '3/1'.");
}

TEST_F(MultithreadedTransform, FailsWithoutInputOrWhenItRunsDry)
{
    EXPECT_THROW_MESSAGE(run(), InvalidState, L"requires input sources connected");
    // An empty source that has not ended has no unit to give, which is an error and not the end of
    // the stream.
    connect({}, 1)->setEnded(false);
    EXPECT_THROW_MESSAGE(run(), NotEnoughData, L"retrieved for track index '1'.");
}

TEST_F(MultithreadedTransform, AbortEndsTheRunWithUnitsStillInFlight)
{
    m_operator->transform = [this](EssenceUnit&, IBoundedEssenceSink&) { m_gate.wait(); };
    const auto source = connect(numberedUnits(20));
    // Each iteration takes one unit and the gate holds both transforms, which leaves 18 of 20
    // unread.
    iterate(2);
    m_control.attemptToAbort();
    // Opened only after the abort, so that the two waiting workers can return.
    m_gate.count_down();
    EXPECT_FALSE(m_control.nextIteration());
    EXPECT_EQ(source->remaining(), 18u);
    EXPECT_TRUE(output().closed());
}

TEST_F(MultithreadedTransform, ClearLeavesNeitherOldUnitsNorAGap)
{
    // Unit 0 never gets a result, like a job that is aborted while it is queued, and those after it pile up.
    m_operator->transform = [](EssenceUnit& unit, IBoundedEssenceSink& sink) {
        if (unit.startTime != 0)
            sink.write(std::move(unit));
    };
    connect(numberedUnits(20, 0, 'o'));
    iterate(3);
    m_control.clear();
    // A late result of the old run, at the time where the new one begins. It must not take the
    // place of the new unit 0.
    m_operator->sinks[0]->write({0, 1, unitOf({'l', 'a', 't', 'e'})});

    connect(numberedUnits(20, 0, 'n'));
    run();
    EXPECT_EQ(output().units(), numberedUnits(20, 0, 'n'));
}

TEST_F(MultithreadedTransform, ClearReopensAFinishedStream)
{
    connect(numberedUnits(3));
    run();
    EXPECT_THROW_MESSAGE(m_operator->sinks[0]->write({}), InvalidState, L"has already been closed.");

    // Empties the collector of the first run, so the comparison sees only the second. That stream
    // begins at 10, and clear must let it do so without reporting a gap.
    output().reset();
    m_control.clear();
    connect(numberedUnits(3, 10));
    run();
    EXPECT_EQ(output().units(), numberedUnits(3, 10));
}
