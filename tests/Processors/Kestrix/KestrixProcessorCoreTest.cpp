/*
 * Exercises the push, drain, clear and abort paths of KestrixProcessorImpl, then the buffer
 * classes and the thread configuration. A unit enters through push(), its slices reach
 * ScriptedDriver::PushFrame(), and finished frames come back through PopFrame() to
 * TestCore::writeFrameOut(), which keeps them with their offset. The processor acts on what
 * GetAsyncStatus() reports, so a test steers it by setting the driver's public fields before the
 * call it examines. The driver must have its buffer provider before the first pop, so the fixture
 * calls initializeTransformDriver() up front.
 */
#include "Core/VantrelObjectHelper.h"
#include "Processors/Kestrix/KestrixProcessorImpl.h"
#include "Processors/Kestrix/VantrelKXBuffer.h"
#include "platform/Codecs/Kestrix/Keys.h"
#include "platform/Machine/Cpus.h"
#include "tests/Support/ElementUnits.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Threads.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

#include <deque>
#include <functional>

// The core against a driver that does what the test says, and the buffers on their own.

namespace Vantrel::Processors {
namespace {

using namespace TestSupport;
using codecs::IKXTransformDriverSB;
using codecs::UnitBoundary;
using Metadata = DataIO::ElementUnit::Metadata;
using testing::ElementsAre;

/// Gives a frame for each unit it is pushed, of the unit's bytes, and takes input again once a flush is done. The
/// frames of `batch` units are ready together, as those of the threads of a codec. `status`, when set, is all it ever
/// reports.
class ScriptedDriver : public Jovix::Uzo::Implements<IKXTransformDriverSB> {
public:
    // A forced status wins over everything else. During a flush only OutputReady shows until the
    // last frame is popped, and then FlushDone appears together with AcceptsInput.
    std::uint64_t GetAsyncStatus(std::uint64_t, std::uint64_t) override
    {
        if (status)
            return *status;
        const std::uint64_t ready = m_ready.empty() ? 0 : std::uint64_t{OutputReady};
        if (m_flushing)
            return ready != 0 ? ready : std::uint64_t{AcceptsInput | FlushDone};
        // Output and input may be offered together. With a capacity of 2, one held frame still
        // leaves AcceptsInput set, and two held frames clear it until one is popped.
        return ready | (m_ready.size() + m_pending.size() < capacity ? std::uint64_t{AcceptsInput} : 0);
    }

    UzoResult PushFrame(ConstNIBPtr<codecs::IKXBuffer> buffer, UnitBoundary boundary) override
    {
        // Noted before the hook and the refusal, so `boundaries` lists the refused pushes as well.
        boundaries.push_back(boundary);
        if (beforePush)
            beforePush();
        // Looked at after the hook, so that beforePush can itself turn the refusal on for the push
        // in progress.
        if (refusePushes)
            return UzoResult_Failed;
        const auto* bytes = static_cast<const std::uint8_t*>(buffer->ConstPtr());
        // Slices gather here until one arrives with Ends; {1, 2}, {3} and {4, 5, 6} become a
        // single frame of six bytes.
        m_unit.insert(m_unit.end(), bytes, bytes + buffer->GetBytesUsed());
        if (boundary == UnitBoundary::Ends)
            for (int copy = 0; copy < framesPerUnit; ++copy)
                m_pending.push_back(m_unit);
        if (boundary == UnitBoundary::Ends)
            m_unit.clear();
        // Counts frames, hence the product. With a batch of 4 and one frame per unit, three units
        // leave nothing ready and the fourth releases four frames together.
        if (m_pending.size() >= batch * framesPerUnit)
            release();
        // New input ends a flush, and the status follows the capacity again.
        m_flushing = false;
        return UzoResult_OK;
    }

    UzoResult PopFrame(NIBPtr<codecs::IKXMemoryBuffer>& buffer) override
    {
        if (m_ready.empty())
            return codecs::KXResult_NotAvailable;
        m_provider->QueryBuffer(buffer);
        // The second argument is a number of alignment bits, so 4 asks for a 16 byte boundary. The
        // length given here is also the length of the frame, as no SetBytesUsed() follows.
        buffer->Allocate(m_ready.front().size(), 4);
        std::copy(m_ready.front().begin(), m_ready.front().end(), static_cast<std::uint8_t*>(buffer->MutablePtr()));
        m_ready.pop_front();
        return UzoResult_OK;
    }

    // Releases a batch even if it is incomplete, since no further unit may come to fill it.
    UzoResult Flush() override
    {
        ++flushes;
        m_flushing = true;
        release();
        return UzoResult_OK;
    }

    // Drops the finished frames, the waiting ones and a half gathered unit. A forced status and
    // the flush count stay.
    void Discard() override
    {
        m_ready.clear();
        m_pending.clear();
        m_unit.clear();
        m_flushing = false;
    }
    // The forced status lasts until a test resets it. Error comes together with OutputReady and
    // AcceptsInput, so a processor that looked at those bits first would go on popping or pushing.
    void Abandon() override { status = Error | OutputReady | AcceptsInput; }
    std::string GetErrorText() const override { return "the picture is damaged"; }

    UzoResult InitWithBufferProvider(NIBPtr<codecs::IKXBufferProvider> provider) override
    {
        m_provider = std::move(provider);
        return UzoResult_OK;
    }

    std::optional<std::uint64_t> status;
    // Counts frames, not units, and includes both the ready and the pending ones.
    std::size_t capacity = 2;
    std::size_t batch = 1;
    int framesPerUnit = 1;
    bool refusePushes = false;
    // Runs inside PushFrame(), after the processor has looked at the status, which lets a test
    // change the state between the two.
    std::function<void()> beforePush;
    int flushes = 0;
    std::vector<UnitBoundary> boundaries;

private:
    // Appends behind the frames that are already ready, so frames leave in the order in which
    // their units were pushed.
    void release()
    {
        m_ready.insert(m_ready.end(), m_pending.begin(), m_pending.end());
        m_pending.clear();
    }

    NIBPtr<codecs::IKXBufferProvider> m_provider;
    Bytes m_unit;
    std::deque<Bytes> m_pending;
    std::deque<Bytes> m_ready;
    bool m_flushing = false;
};

class DriverFactory final : public IKXTransformDriverFactory {
public:
    explicit DriverFactory(NIBPtr<ScriptedDriver> driver) : m_driver(std::move(driver)) {}

    // Returns the same driver for whatever node it is given, so the test holds the very driver
    // that the core uses.
    NIBPtr<IKXTransformDriverSB> createTransformDriver(const codecs::IKXNode*) const override { return m_driver; }

private:
    NIBPtr<ScriptedDriver> m_driver;
};

// What reached writeFrameOut(). The offset serves as a label that tells which unit's record was
// paired with the bytes.
struct Frame {
    Bytes bytes;
    Rational64 offset;

    friend bool operator==(const Frame&, const Frame&) = default;
    // Lets a failed comparison print a frame readably, for instance as "6 bytes at 1/2".
    friend std::ostream& operator<<(std::ostream& stream, const Frame& frame)
    {
        return stream << frame.bytes.size() << " bytes at " << frame.offset.numerator() << '/'
                      << frame.offset.denominator();
    }
};

class TestCore final : public KestrixProcessorImpl {
public:
    // initialize() runs in the body, when m_driver is set and the overrides below are in force;
    // neither holds while the base constructor runs. The short default wait keeps the test of a
    // busy driver quick.
    TestCore(const VantrelObject& owner, NIBPtr<ScriptedDriver> driver, std::uint64_t popWaitMs = 1)
        : KestrixProcessorImpl(owner, popWaitMs), m_driver(std::move(driver))
    {
        initialize();
    }

    // The answer of continueProcessing(). Setting it to false plays a processor that was stopped
    // or needs nothing more.
    bool proceed = true;
    std::vector<Frame> frames;

private:
    std::unique_ptr<IKXTransformDriverFactory> createTransformDriverFactory() override
    {
        return std::make_unique<DriverFactory>(m_driver);
    }
    bool continueProcessing() const override { return proceed; }
    void writeFrameOut(DataIO::Chain&& chain, const Metadata& metadata) override
    {
        frames.push_back({bytesOf(DataIO::ElementUnit(std::move(chain))), metadata.m_posTableOffsetInSeconds});
    }

    NIBPtr<ScriptedDriver> m_driver;
};

// The default offset equals that of the default record, so tests about the pairing of frames and
// records pass an offset of their own.
DataIO::ElementUnit unitOfSlices(const Units& slices, Rational64 offset = {0, 1})
{
    DataIO::Chain chain;
    for (const Bytes& slice : slices)
        chain.push_back(DataIO::Slice::copyOf(slice));
    return DataIO::ElementUnit(std::move(chain), Metadata{offset});
}

class KestrixCore : public testing::Test {
protected:
    // Tests of the state before this call build their own TestCore instead of using the fixture.
    KestrixCore() { core.initializeTransformDriver(); }

    // The owner and the driver are declared before the core because its initializer uses both.
    VantrelObjectHelper owner{L"V1"};
    NIBPtr<ScriptedDriver> driver = Jovix::Uzo::makeComponent<ScriptedDriver>();
    TestCore core{owner, driver};
};

TEST_F(KestrixCore, PushesTheSlicesOfAUnitAsOneAndPairsEachFrameWithTheRecordOfItsUnit)
{
    const Units slices = {{1, 2}, {3}, {4, 5, 6}};
    core.push(unitOfSlices(slices, {1, 2}));
    core.push(unitOfSlices({{7}}, {1, 3}));
    // The three slices of the first unit give two Continues and one Ends; the single slice of the
    // second gives just an Ends.
    EXPECT_THAT(driver->boundaries,
                ElementsAre(UnitBoundary::Continues, UnitBoundary::Continues, UnitBoundary::Ends, UnitBoundary::Ends));
    // The first frame left while the second unit was pushed, since output goes before input.
    EXPECT_THAT(core.frames, ElementsAre(Frame{{1, 2, 3, 4, 5, 6}, {1, 2}}));
    core.flush();
    EXPECT_THAT(core.frames, ElementsAre(Frame{{1, 2, 3, 4, 5, 6}, {1, 2}}, Frame{{7}, {1, 3}}));
    EXPECT_EQ(core.sentFramesCount(), 2u);
}

TEST_F(KestrixCore, FramesBeyondTheUnitsCarryTheDefaultRecord)
{
    // One record meets two frames: the first takes the offset 1/5, and the second finds no record
    // left.
    driver->framesPerUnit = 2;
    core.push(unitOfSlices({{9}}, {1, 5}));
    core.flush();
    EXPECT_THAT(core.frames, ElementsAre(Frame{{9}, {1, 5}}, Frame{{9}, {0, 1}}));
}

// A chain pauses the thread between iterations once the processors downstream are preloaded; what they must queue
// until their output is connected stays short however many frames the driver finishes at once.
TEST_F(KestrixCore, HandsOnAFrameAUnitAndDrainsAFrameAStep)
{
    // The 14 units make three full batches and a rest of two, which only a flush releases. Ready
    // frames therefore arrive four at a time, while the capacity leaves room to go on pushing.
    driver->capacity = 8;
    driver->batch = 4;
    const Units units = numberedUnits(14);
    std::vector<std::size_t> handedOn;
    for (const Bytes& unit : units) {
        core.push(unitOfSlices({unit}));
        handedOn.push_back(core.frames.size());
    }
    // Each call hands on at most one frame, and however many calls the drain takes, the driver
    // must be flushed just once.
    while (core.flushOneFrame())
        handedOn.push_back(core.frames.size());
    EXPECT_EQ(driver->flushes, 1);

    // The counts are running totals, so a difference above 1 would mean that a single step handed
    // on several frames.
    for (std::size_t step = 1; step < handedOn.size(); ++step)
        EXPECT_LE(handedOn[step] - handedOn[step - 1], 1u) << "step " << step;
    ASSERT_EQ(core.frames.size(), units.size());
    for (std::size_t index = 0; index < units.size(); ++index)
        EXPECT_EQ(core.frames[index].bytes, units[index]);
}

TEST_F(KestrixCore, ClearThrowsAwayWhatTheDriverHoldsWithItsRecords)
{
    core.push(unitOfSlices({{1}}, {1, 2}));
    core.push(unitOfSlices({{2}}, {1, 3}));
    core.clear();
    // The first frame left during the second push, so clear() throws away only the second unit and
    // its record. Were the record 1/3 still queued, this unit would be paired with it instead of
    // 1/7.
    core.push(unitOfSlices({{3}}, {1, 7}));
    core.flush();
    EXPECT_THAT(core.frames, ElementsAre(Frame{{1}, {1, 2}}, Frame{{3}, {1, 7}}));
    // One flush comes from clear() and one from flush().
    EXPECT_EQ(driver->flushes, 2);
}

TEST_F(KestrixCore, ClearLeavesNothingBehindWhenTheProcessorHadStopped)
{
    driver->capacity = 4;
    driver->framesPerUnit = 3;
    // Leaves three frames in the driver, one below the capacity. clear() must remove them although
    // continueProcessing() is false by then, or they would come out ahead of those of the second
    // unit.
    core.push(unitOfSlices({{1}}));
    core.proceed = false;
    core.clear();
    core.proceed = true;
    core.push(unitOfSlices({{2}}));
    core.flush();
    EXPECT_THAT(core.frames, ElementsAre(Frame{{2}, {0, 1}}, Frame{{2}, {0, 1}}, Frame{{2}, {0, 1}}));
}

TEST_F(KestrixCore, StopsPushingOnceTheProcessorNeedsNoMore)
{
    // Not even the first slice may reach the driver, and the call returns without an exception.
    core.proceed = false;
    core.push(unitOfSlices({{1}, {2}}));
    EXPECT_TRUE(driver->boundaries.empty());
}

// An abort abandons the driver, whose status then shows an error: the processor must leave without a drain and
// without failing, or an aborted job would report a codec failure.
TEST_F(KestrixCore, AnAbortedProcessorLeavesItsAbandonedDriverWithoutADrainOrAFailure)
{
    // This push still succeeds, and its Ends is the only boundary that the driver sees before the
    // check below.
    core.push(unitOfSlices({{1}}));
    core.proceed = false;
    core.abandon();
    core.push(unitOfSlices({{2}}));
    core.flush();
    EXPECT_FALSE(core.flushOneFrame());
    EXPECT_EQ(driver->flushes, 0);
    EXPECT_THAT(driver->boundaries, ElementsAre(UnitBoundary::Ends));

    // The abort may come from its thread between the look at the status and the push, which the abandoned driver
    // then refuses.
    driver->status.reset();
    core.proceed = true;
    driver->beforePush = [&] {
        core.proceed = false;
        core.abandon();
        driver->refusePushes = true;
    };
    // The same refusal raises an IOError in NamesTheDriversFailures, where `proceed` stays true.
    // The processor must therefore ask continueProcessing() again after a failed push.
    EXPECT_NO_THROW(core.push(unitOfSlices({{3}})));
}

TEST_F(KestrixCore, NamesTheDriversFailures)
{
    // Error counts for more than the OutputReady that comes with it: the push fails with the
    // driver's error text and pops nothing.
    driver->status = IKXTransformDriverSB::Error | IKXTransformDriverSB::OutputReady;
    EXPECT_THROW_MESSAGE(core.push(unitOfSlices({{1}})), Exceptions::CodecError,
                         L"The codec failed. the picture is damaged");

    driver->status = 0;
    // A status of 0 offers neither output nor input, so the push waits for the 1 ms given to
    // TestCore and then gives up.
    EXPECT_THROW_MESSAGE(core.push(unitOfSlices({{1}})), Exceptions::IOError,
                         L"KestrixProcessor[V1] is busy yet we were unable to pop a frame from it within 1ms");

    driver->status.reset();
    driver->refusePushes = true;
    EXPECT_THROW_MESSAGE(core.push(unitOfSlices({{1}})), Exceptions::IOError,
                         L"Unable to push frame into KestrixProcessor[V1].");
    // The refused push is counted too.
    driver->status = 0;
    // The first two pushes failed before they reached the driver, so only the refused third one is
    // in the count.
    EXPECT_THROW_MESSAGE(core.push(unitOfSlices({{1}})), Exceptions::IOError, L"received frames count: 1");
}

TEST_F(KestrixCore, ADrainThatFindsTheDriverWaitingForInputFails)
{
    // A drain expects output or the end of the flush, and this status shows neither. The message
    // prints both bits together as one number, 12.
    driver->status = IKXTransformDriverSB::Starved | IKXTransformDriverSB::AcceptsInput;
    EXPECT_THROW_MESSAGE(core.flush(), Exceptions::InvalidState,
                         L"KestrixProcessor::flush received unexpected IKXTransformDriver::GetAsyncStatus: 12.");
}

TEST(KestrixCoreSetUp, AProcessorWithoutADriverFlushesNothingAndSetsItsDriverUpOnce)
{
    const VantrelObjectHelper owner(L"V1");
    const auto driver = Jovix::Uzo::makeComponent<ScriptedDriver>();
    TestCore core(owner, driver);
    // Before the driver is set up, flush() and clear() must return quietly.
    core.flush();
    core.clear();
    EXPECT_EQ(driver->flushes, 0);
    core.initializeTransformDriver();
    EXPECT_THROW_MESSAGE(core.initializeTransformDriver(), Exceptions::ObjectCreationError,
                         L"Unable to create internal VantrelKXBufferProvider.");
}

TEST(VantrelKXBuffer, OnlyShrinksWhatItHolds)
{
    const auto buffer = Jovix::Uzo::makeComponent<VantrelKXBuffer>();
    // Nothing is allocated yet, so even a length of 0 is refused.
    EXPECT_EQ(buffer->SetBytesUsed(0), codecs::KXResult_NotAvailable);
    // Six alignment bits mean a boundary of 2 to the power of 6, which is the 64 checked below.
    ASSERT_EQ(buffer->Allocate(1000, 6), UzoResult_OK);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer->MutablePtr()) % 64, 0u);
    EXPECT_EQ(buffer->GetBufferAlignmentBits(), 6);
    EXPECT_GE(buffer->GetBytesAvailable(), 1000u);
    EXPECT_EQ(buffer->SetBytesUsed(1000), UzoResult_OK);
    EXPECT_EQ(buffer->SetBytesUsed(1001), UzoResult_OutOfRange);
    EXPECT_EQ(buffer->SetBytesUsed(100), UzoResult_OK);
    // The limit is the length now in use, not the allocated size: after shrinking to 100, a length
    // of 200 is out of range although 1000 bytes were allocated.
    EXPECT_EQ(buffer->SetBytesUsed(200), UzoResult_OutOfRange);
    EXPECT_EQ(buffer->GetBytesUsed(), 100u);
    EXPECT_THROW_MESSAGE(buffer->assignSlice(DataIO::Slice::allocate(4)), Exceptions::OperationNotAllowed,
                         L"This can only be performed to an input buffer.");
    // Detaching hands over the 100 bytes in use, not the 1000 allocated, and leaves the buffer
    // without memory.
    EXPECT_EQ(buffer->detachSlice().size(), 100u);
    EXPECT_EQ(buffer->ConstPtr(), nullptr);
}

TEST(VantrelKXBuffer, GivesOnlyReadingAccessToTheSliceThatItWraps)
{
    const DataIO::Slice slice = DataIO::Slice::copyOf(Bytes{1, 2, 3});
    const auto buffer = Jovix::Uzo::makeComponent<VantrelKXBuffer>();
    buffer->assignSlice(slice);
    // The same address shows that the slice is wrapped and not copied, which is why writing
    // through the buffer is refused.
    EXPECT_EQ(buffer->ConstPtr(), slice.data());
    EXPECT_EQ(buffer->GetBytesAvailable(), 3u);
    EXPECT_THROW_MESSAGE(buffer->MutablePtr(), Exceptions::OperationNotAllowed,
                         L"Cannot provide non-const pointer access to buffer that is external from Kestrix.");
}

TEST(VantrelKXBufferProvider, GivesANewBufferEachTime)
{
    const auto provider = Jovix::Uzo::makeComponent<VantrelKXBufferProvider>();
    NIBPtr<codecs::IKXMemoryBuffer> first;
    NIBPtr<codecs::IKXMemoryBuffer> second;
    ASSERT_EQ(provider->QueryBuffer(first), UzoResult_OK);
    ASSERT_EQ(provider->QueryBuffer(second), UzoResult_OK);
    EXPECT_NE(first.inArg(), second.inArg());
    // A count of 1 means that `first` is the only holder: the provider keeps no reference to a
    // buffer it has given out.
    EXPECT_EQ(dynamic_cast<VantrelKXBuffer&>(*first).referenceCount(), 1u);
}

TEST(KestrixHelpers, AsksForNoMoreThreadsThanTheCpusThatTheProcessMayUse)
{
    // Asks for two workers every time and checks that the number of CPUs does not alter it; only
    // the threads per worker are returned for comparison.
    const auto threadsPerWorker = [](std::uint32_t asked) {
        const auto node = KestrixHelpers::setupThreadConfiguration(asked, 2);
        EXPECT_EQ(node->Key(), codecs::node_driver_allocation);
        EXPECT_EQ(codecs::kxnode_get_value<std::uint32_t>(node, codecs::dalc_workers), 2u);
        return codecs::kxnode_get_value<std::uint32_t>(node, codecs::dalc_threads_per_worker);
    };
    const std::uint32_t usable = Machine::usableCpuCount();
    // Zero asks for as many threads as there are usable CPUs, a larger number is cut down to that,
    // and a smaller one is kept.
    EXPECT_EQ(threadsPerWorker(0), usable);
    EXPECT_EQ(threadsPerWorker(usable + 8), usable);
    EXPECT_EQ(threadsPerWorker(1), 1u);

    // Held to fewer CPUs than the machine has, as by taskset or a container's cpuset.
    for (const unsigned wanted : {1u, 2u}) {
        // The expectations use the count passed to the callback and not `wanted`. A request for 8
        // exceeds both 1 and 2, so the limit must take effect in each round.
        runOnCpus(wanted, [&](std::uint32_t cpus) {
            EXPECT_EQ(threadsPerWorker(0), cpus);
            EXPECT_EQ(threadsPerWorker(8), cpus);
            EXPECT_EQ(threadsPerWorker(1), 1u);
        });
    }
}

} // namespace
} // namespace Vantrel::Processors
