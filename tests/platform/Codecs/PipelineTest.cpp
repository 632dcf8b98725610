#include "platform/Codecs/Kestrix/Pipeline.h"
#include "tests/Support/Threads.h"
#include "tests/platform/Codecs/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace codecs;

constexpr std::size_t mib = std::size_t{1} << 20;
constexpr StatusBits bits{1, 2, 4, 8, 16};

/// Where the lanes of a stand-in codec wait until the test lets them go on.
class Gate {
public:
    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }

    /// False if it did not come within a time far beyond what it takes.
    bool await(unsigned entered)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(1), [&] { return m_entered >= entered; });
    }

    /// For a lane that goes by without waiting, once it has given its unit.
    void passBy()
    {
        const std::lock_guard lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
    }

    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    unsigned m_entered = 0;
};

struct Codec {
    std::size_t outputBytes;
    bool releasesInput;             ///< As soon as it begins, as an encoder does once it has copied its picture.
    std::size_t delay;              ///< The later units after which a unit comes back, as from frame threads.
    bool onlyTheFirstWaits = false; ///< The other units pass by the gate, once given.
};

/// Gives for each unit one of `outputBytes` that begins with the unit's place in the stream.
class StandIn final : public Transform {
public:
    StandIn(const Codec& codec, Gate& gate) : m_codec(codec), m_gate(gate) {}

    void process(Bytes, std::uint64_t index, UnitOutput& output) override
    {
        if (m_codec.releasesInput)
            output.releaseInput();
        const bool waits = !m_codec.onlyTheFirstWaits || index == 0;
        if (waits)
            m_gate.pass();
        m_held.push_back(index);
        if (m_held.size() > m_codec.delay)
            give(output);
        if (!waits)
            m_gate.passBy();
    }

    void drain(UnitOutput& output) override
    {
        while (!m_held.empty())
            give(output);
    }

private:
    void give(UnitOutput& output)
    {
        std::string unit(std::max(m_codec.outputBytes, sizeof(std::uint64_t)), '\0');
        std::memcpy(unit.data(), &m_held.front(), sizeof(std::uint64_t));
        m_held.pop_front();
        output.write({reinterpret_cast<const std::uint8_t*>(unit.data()), unit.size()});
    }

    const Codec m_codec;
    Gate& m_gate;
    std::deque<std::uint64_t> m_held;
};

class Unit : public Jovix::Uzo::Implements<IKXBuffer> {
public:
    explicit Unit(std::size_t size) : m_bytes(size, 'u') {}

    const void* ConstPtr() const override { return m_bytes.data(); }
    std::size_t GetBytesUsed() const override { return m_bytes.size(); }

private:
    const std::string m_bytes;
};

bool accepts(Pipeline& pipeline)
{
    return (pipeline.waitForStatus(0, 0) & bits.acceptsInput) != 0;
}

TEST(Pipeline, KeepsNoMoreBytesOfInputWaitingBeyondAUnitForEachLaneThanItsPlanAllows)
{
    const struct {
        const char* what;
        unsigned lanes, threadsPerLane;
        bool historyFree;
        std::size_t inputBytes;
        Codec codec;
        std::size_t mostWaitingInputBytes;
        unsigned accepted; ///< While the lanes are held; counted in units alone, more.
    } rows[] = {
        // The lanes have copied their pictures, as encoders do, and frame threads hold more; counted in units alone,
        // 8 would be taken.
        {"pictures for encoders of frame threads", 2, 3, false, mib, {1024, true, 2}, 3 * mib, 5},
        // Larger than the bytes allowed, a unit still reaches every lane; counted in units alone, 5 would be taken.
        {"pictures larger than the bytes allowed", 4, 1, true, 4 * mib, {1024, false, 0}, mib, 4},
        {"larger, for frame threads", 2, 3, false, 4 * mib, {1024, true, 2}, mib, 3},
        // The input that a lane still reads counts as well.
        {"pictures that the lanes still read", 8, 1, true, mib, {1024, false, 0}, 9 * mib, 9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Gate gate;
        TransformPlan plan{true, [&](unsigned) { return std::make_unique<StandIn>(row.codec, gate); }, row.historyFree,
                           row.threadsPerLane};
        plan.mostWaitingInputBytes = row.mostWaitingInputBytes;
        Pipeline pipeline(plan, row.lanes * row.threadsPerLane, bits, CodecHarness::bufferProvider());

        unsigned pushed = 0;
        while (pushed < 64 && accepts(pipeline)) {
            ASSERT_EQ(pipeline.push(Jovix::Uzo::makeComponent<Unit>(row.inputBytes), UnitBoundary::Ends), UzoResult_OK);
            ++pushed;
            // Then every lane that has a unit is at the gate.
            ASSERT_TRUE(gate.await(std::min(pushed, row.lanes)));
        }
        EXPECT_EQ(pushed, row.accepted);

        // Once the lanes go on, the rest of the stream goes through in its order.
        gate.open();
        constexpr unsigned total = 40;
        std::vector<std::uint64_t> order;
        const auto popAll = [&] {
            NIBPtr<IKXMemoryBuffer> unit;
            while (pipeline.pop(unit) == UzoResult_OK) {
                std::uint64_t index = 0;
                std::memcpy(&index, unit->ConstPtr(), sizeof index);
                order.push_back(index);
            }
        };
        while (pushed < total) {
            const std::uint64_t status = pipeline.waitForStatus(60'000, bits.acceptsInput | bits.outputReady);
            ASSERT_EQ(status & bits.error, 0u) << pipeline.errorText();
            ASSERT_NE(status & (bits.acceptsInput | bits.outputReady), 0u) << "the stream stopped at " << pushed;
            popAll();
            // Room that was there may have gone to a unit that a lane has given since.
            if (pipeline.push(Jovix::Uzo::makeComponent<Unit>(row.inputBytes), UnitBoundary::Ends) == UzoResult_OK)
                ++pushed;
        }
        ASSERT_EQ(pipeline.flush(), UzoResult_OK);
        while ((pipeline.waitForStatus(60'000, bits.flushDone | bits.outputReady) & bits.outputReady) != 0)
            popAll();
        EXPECT_EQ(pipeline.errorText(), "");
        std::vector<std::uint64_t> expected(total);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(order, expected);
    }
}

/// Every unit that the pipeline gives until it has drained, by the place in the stream that it begins with.
std::vector<std::uint64_t> drained(Pipeline& pipeline)
{
    std::vector<std::uint64_t> order;
    EXPECT_EQ(pipeline.flush(), UzoResult_OK);
    while ((pipeline.waitForStatus(60'000, bits.flushDone | bits.outputReady) & bits.outputReady) != 0) {
        NIBPtr<IKXMemoryBuffer> unit;
        while (pipeline.pop(unit) == UzoResult_OK) {
            std::uint64_t index = 0;
            std::memcpy(&index, unit->ConstPtr(), sizeof index);
            order.push_back(index);
        }
    }
    return order;
}

TEST(Pipeline, FreeLanesGoOnPastADearUnitWhileWhatWaitsBehindItTakesFewBytes)
{
    // Two units a lane were held at most, however small the units that waited for the first to leave: one dear
    // picture, or a lane whose core another thread took, soon held back every lane.
    const struct {
        const char* what;
        std::size_t outputBytes;
        std::size_t mostWaitingOutputBytes;
        unsigned accepted; ///< Of which all but the first are done.
    } rows[] = {
        {"without a bound for what waits, two units a lane", 1024, 0, 8},
        {"small units, eight a lane", 1024, mib, 32},
        {"units that reach the bound", mib / 4, 3 * mib, 13},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Gate gate;
        const Codec codec{row.outputBytes, true, 0, true};
        TransformPlan plan{true, [&](unsigned) { return std::make_unique<StandIn>(codec, gate); }, true, 1};
        plan.mostWaitingOutputBytes = row.mostWaitingOutputBytes;
        Pipeline pipeline(plan, 4, bits, CodecHarness::bufferProvider());

        unsigned pushed = 0;
        while (pushed < 64 && accepts(pipeline)) {
            ASSERT_EQ(pipeline.push(Jovix::Uzo::makeComponent<Unit>(1024), UnitBoundary::Ends), UzoResult_OK);
            ++pushed;
            // The first unit is at the gate, and every later one has been given.
            ASSERT_TRUE(gate.await(pushed));
        }
        EXPECT_EQ(pushed, row.accepted);

        gate.open();
        std::vector<std::uint64_t> expected(pushed);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(drained(pipeline), expected);
        EXPECT_EQ(pipeline.errorText(), "");
    }
}

TEST(Pipeline, LanesThatTheSystemRefusesAThreadLeaveTheirUnitsToThoseThatRunOrFailTheStreamSayingWhy)
{
    // The refusal escaped the push as a foreign exception, and the job failed with its type's name; a process at its
    // limit of threads can still code independent pictures on the lanes that it has.
    for (const bool historyFree : {true, false}) {
        SCOPED_TRACE(historyFree ? "independent pictures" : "pictures dealt in turn");
        Gate gate;
        const Codec codec{1024, true, 0};
        TransformPlan plan{true, [&](unsigned) { return std::make_unique<StandIn>(codec, gate); }, historyFree, 1};
        Pipeline pipeline(plan, 4, bits, CodecHarness::bufferProvider());
        ASSERT_EQ(pipeline.push(Jovix::Uzo::makeComponent<Unit>(1024), UnitBoundary::Ends), UzoResult_OK);
        ASSERT_TRUE(gate.await(1));
        std::uint64_t pushed = 1;
        {
            const TestSupport::ThreadsRefused refused;
            while (pushed < 6 && accepts(pipeline) &&
                   pipeline.push(Jovix::Uzo::makeComponent<Unit>(1024), UnitBoundary::Ends) == UzoResult_OK)
                ++pushed;
        }
        gate.open();
        if (historyFree) {
            EXPECT_GT(pushed, 2u) << "no unit was left for a lane that was refused";
            std::vector<std::uint64_t> expected(pushed);
            std::iota(expected.begin(), expected.end(), 0);
            EXPECT_EQ(drained(pipeline), expected);
            EXPECT_EQ(pipeline.errorText(), "");
        } else {
            EXPECT_NE(pipeline.waitForStatus(60'000, bits.error) & bits.error, 0u);
            EXPECT_NE(pipeline.errorText().find("The system refused a thread for a lane of the codec"),
                      std::string::npos)
                << pipeline.errorText();
        }
    }
}

/// An instance that ends only once its gate is open, as a codec of frame threads of its own ends only once it has
/// finished every frame that it has begun.
class SlowToEnd final : public Transform {
public:
    SlowToEnd(Gate& gate, std::atomic<bool>& ended) : m_gate(gate), m_ended(ended) {}
    ~SlowToEnd() override
    {
        m_gate.pass();
        m_ended = true;
    }

    void process(Bytes unit, std::uint64_t, UnitOutput& output) override { output.write(unit); }

private:
    Gate& m_gate;
    std::atomic<bool>& m_ended;
};

TEST(Pipeline, AnAbandonedStreamLetsGoWithoutWaitingForItsInstanceToEndUnlessTheSystemRefusesAThreadForThat)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "no thread to end it on" : "");
        Gate gate;
        std::atomic<bool> ended = false;
        const TransformPlan plan{false, [&](unsigned) { return std::make_unique<SlowToEnd>(gate, ended); }};
        auto pipeline = std::make_unique<Pipeline>(plan, 1, bits, CodecHarness::bufferProvider());
        ASSERT_EQ(pipeline->push(Jovix::Uzo::makeComponent<Unit>(1024), UnitBoundary::Ends), UzoResult_OK);
        ASSERT_NE(pipeline->waitForStatus(60'000, bits.outputReady) & bits.outputReady, 0u);

        std::mutex mutex;
        std::condition_variable changed;
        bool begun = false;
        bool letGo = false;
        std::thread release([&] {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return begun; });
            }
            pipeline->abandon();
            pipeline.reset();
            const std::lock_guard lock(mutex);
            letGo = true;
            changed.notify_all();
        });
        std::optional<TestSupport::ThreadsRefused> refusal;
        if (refused)
            refusal.emplace();
        {
            const std::lock_guard lock(mutex);
            begun = true;
            changed.notify_all();
        }
        ASSERT_TRUE(gate.await(1)) << "the instance did not begin to end";
        {
            std::unique_lock lock(mutex);
            EXPECT_EQ(changed.wait_for(lock, std::chrono::seconds(refused ? 1 : 20), [&] { return letGo; }), !refused)
                << "the abandoned stream waited for its instance to end";
        }
        gate.open();
        release.join();
        refusal.reset();
        waitForInstancesEnding();
        EXPECT_TRUE(ended);
    }
}

} // namespace
