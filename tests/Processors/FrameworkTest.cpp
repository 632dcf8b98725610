/*
 * Checks the rules that processors share: how units pass through chains, when a track may be
 * refreshed, how connections and constraints are refused, and how the decoder and encoder bases
 * count, flush and end. Relay passes units straight on, while Decoder and Encoder sit on
 * DelayingCodec, which holds frames back so that flushing, seeking and cutting have something to
 * get wrong. Units are numbered, so a lost, doubled or misplaced frame shows when lists are
 * compared. Most tests run a processor through ProcessorHarness; the chain and the cut are wired
 * by hand with PushPullAdapter queues.
 */
#include "DataIO/PushPullAdapter.h"
#include "Processors/BaseDecoder.h"
#include "Processors/BaseEncoder.h"
#include "Processors/PushPushProcessor.h"
#include "Processors/SingleTrackPushInput.h"
#include "Processors/SingleTrackPushOutput.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TestProcessors.h"

#include <Vantrel/Exceptions.h>

#include <future>

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::Exceptions;
using namespace Vantrel::PresetsAndOverrides;
using namespace Vantrel::Processors;
using DataIO::ElementUnit;

namespace {

EssenceTrackInfo_ptr picture(long long preCharge = 0)
{
    return withPreCharge(*samplePictureTrack(1), preCharge);
}

/// A passive processor that changes nothing.
class Relay final : public PushPushProcessor, public VantrelObjectHelper {
public:
    // Members are built in the order of their declaration: m_output, then m_listener, then
    // m_input. The sink and the listener keep a reference to m_output, and m_input gets the
    // listener's address, so m_input has to stay last.
    explicit Relay(const EssenceTrackInfo_const_ptr& track)
        : PushPushProcessor(emptySession(), {}), VantrelObjectHelper(L"Relay"), m_output(L"out", track),
          m_input(L"in", track, std::make_shared<Sink>(m_output), &m_listener)
    {
    }

    PushInput& pushInput() override { return m_input; }
    PushOutput& pushOutput() override { return m_output; }

private:
    // Asks the output for its sink on each call and does not keep it, so a sink that is registered
    // after the Relay was built, or replaced later, is the one that gets the unit.
    struct Sink final : DataIO::ElementUnitSink {
        explicit Sink(PushOutput& output) : m_output(output) {}
        void write(ElementUnit&& unit) override { m_output.outputTrackSink(0)->write(std::move(unit)); }
        void close() override { m_output.outputTrackSink(0)->close(); }
        bool closed() const override { return m_output.outputTrackSink(0)->closed(); }

        PushOutput& m_output;
    };

    SingleTrackPushOutput m_output;
    SingleTrackRefreshListener m_listener{m_output};
    SingleTrackPushInput m_input;
};

/// A codec that changes nothing and is always two frames behind its input.
template <class Base>
class DelayingCodec : public Base, public VantrelObjectHelper {
public:
    explicit DelayingCodec(const EssenceTrackInfo_const_ptr& track)
        : Base(emptySession(), track), VantrelObjectHelper(L"Codec")
    {
    }

    // The codec changes nothing, so the input's track serves for the output too, and a refresh of
    // the input shows at once on the other side. `this->` is needed because Base is a template
    // parameter.
    EssenceTrackInfo_const_ptr trackInfo() const override { return this->pullInput().trackInfo(0); }
    void setMaxThreadsCount(std::uint32_t) override {}
    std::uint32_t maxThreadsCount() const override { return 1; }
    void setNumWorkers(std::uint32_t) override {}
    std::uint32_t numWorkers() const override { return 1; }

protected:
    virtual void emit(ElementUnit&& frame) = 0;

    void take(ElementUnit&& unit)
    {
        m_held.push_back(std::move(unit));
        // Units 0 and 1 are only stored; taking unit 2 gives out unit 0. Whatever is held at the
        // end comes out through flush().
        emitAllBut(2);
    }

    void emitAllBut(std::size_t count)
    {
        // The frame is removed after emit() has returned, so the order of the input is kept. A
        // count of 0 empties the queue.
        for (; m_held.size() > count; m_held.pop_front())
            emit(std::move(m_held.front()));
    }

    std::deque<ElementUnit> m_held;
};

struct Decoder final : DelayingCodec<BaseDecoder> {
    using DelayingCodec::DelayingCodec;

    void decode(ElementUnit&& unit) override
    {
        // Once the duration has been passed, further units are dropped instead of held, until a
        // refresh sets the decoder going again.
        if (!finished())
            take(std::move(unit));
    }

    void emit(ElementUnit&& frame) override { writeSingleUncompressedFrame(std::move(frame)); }
    void flush() override { emitAllBut(0); }

    void notifyRefresh(EssenceTrackInfo_const_ptr track) override
    {
        // Frames from before the refresh must go first, or the next units would push them out as
        // the opening frames of the new position.
        m_held.clear();
        BaseDecoder::notifyRefresh(track);
    }
};

struct Encoder final : DelayingCodec<BaseEncoder> {
    using DelayingCodec::DelayingCodec;

    void encode(ElementUnit&& unit) override
    {
        // Counts what the base hands over for coding, which may run ahead of what has been
        // written.
        ++taken;
        take(std::move(unit));
    }
    void emit(ElementUnit&& frame) override { writeSingleCompressedFrame(std::move(frame)); }

    /// A frame at a time, as a codec of many threads.
    bool flush() override
    {
        // One frame leaves per call, and the result says whether another call is needed: with two
        // frames held the first call returns true and the second false. An empty queue is handled
        // apart because size() - 1 would wrap around.
        emitAllBut(m_held.empty() ? 0 : m_held.size() - 1);
        return !m_held.empty();
    }

    std::size_t taken = 0;
};

/// Takes any audio structure and two templates, though not both together.
struct ChoosyTarget final : TestTargetProcessor {
    ChoosyTarget() : TestTargetProcessor({}) {}

    bool isContainerConstraintAllowed(const ContainerConstraint& constraint) const override
    {
        // The cast gives null for another kind of constraint, which then stands or falls by the
        // base's answer. Pairs are not dealt with in this class, so the refusal of two templates
        // together comes from the bases.
        return TestTargetProcessor::isContainerConstraintAllowed(constraint) ||
               dynamic_cast<const TargetAudioChannelStructure*>(&constraint);
    }

    bool isConstraintTemplateAllowed(const ContainerConstraintTemplate& constraint) const override
    {
        return constraint.m_template == ContainerTemplate::CLOSED_METADATA ||
               constraint.m_template == ContainerTemplate::SMPTE_RDD9;
    }
};

ContainerConstraint_ptr named(ContainerTemplate value)
{
    const auto constraint = std::make_shared<ContainerConstraintTemplate>();
    constraint->m_template = value;
    return constraint;
}

void runToEnd(ProcessorControl& control)
{
    // The work is done in the condition; false means that the processor has come to its end.
    while (control.nextIteration()) {
    }
}

} // namespace

TEST(ProcessorChain, DeliversEveryUnitThroughAPassiveProcessorAndAQueue)
{
    const Units frames = numberedUnits(2000);
    TestSourceProcessor source(*sampleAsset(), {frames, numberedUnits(3), numberedUnits(3)});
    source.preload();
    Relay relay(picture());
    TestTargetProcessor target({picture()});
    const auto queue = std::make_shared<DataIO::PushPullAdapter>(16, 1);
    // Only track 0 is connected. The three units of each of the other two tracks have no sink
    // here.
    source.registerOutputTrackSink(0, relay.pushInput().getInputTrackSink(0));
    relay.pushOutput().registerOutputTrackSink(0, queue);
    target.pullInput().registerInputTrackSource(0, queue);

    auto reading = std::async(std::launch::async, [&] { runToEnd(source); });
    runToEnd(target);
    // Waits for the source's thread, which uses locals of this test, and throws here whatever the
    // source threw there.
    reading.get();
    EXPECT_EQ(target.received().units(), frames);
}

TEST(TrackRefresh, AcceptsANewPreChargeAndNothingElse)
{
    Relay relay(picture());
    Decoder decoder(picture());
    for (Processor* processor : std::initializer_list<Processor*>{&relay, &decoder}) {
        ProcessorHarness harness(*processor);
        const EssenceTrackInfo_const_ptr afterSeek = picture(5);
        harness.refresh(afterSeek);

        // Apart from its width this track also lacks the pre-charge; the messages must name the
        // differences, among them the new width.
        const PictureTrackInfo_ptr narrower = samplePictureTrack(1);
        narrower->m_storedWidth = 1440;
        EXPECT_THROW_MESSAGE(harness.refresh(narrower), OperationNotAllowed,
                             L"Cannot refresh as new EssenceTrackInfo is different for track 0. Differences: ");
        EXPECT_THROW_MESSAGE(harness.refresh(narrower), OperationNotAllowed, L"1440");
        EXPECT_THROW(harness.refresh(sampleSoundTrack(1, 2)), OperationNotAllowed);
        EXPECT_THROW_MESSAGE(harness.refresh(nullptr), InvalidValue, L"Empty input track info handler");
        EXPECT_THROW(harness.refresh(afterSeek, 1), IndexOutOfBounds);

        // After five refusals both sides still show the track of the one accepted refresh, so a
        // refused refresh leaves no trace.
        EXPECT_EQ(processor->input()->trackInfo(0), afterSeek);
        EXPECT_EQ(harness.outputTrackInfo(), afterSeek);
    }
}

TEST(TrackRefresh, NeedsAListenerWhichByDefaultAcceptsNoChange)
{
    // Overrides canRefresh() alone and leaves the rest to the interface's defaults. It is declared
    // ahead of `input`, which is given its address, and so outlives it.
    struct Listener final : IInputRefreshListener {
        bool canRefresh() const override { return enabled; }
        bool enabled = false;
    } listener;

    MultiTrackPullInput input(L"in", nullptr);
    input.push_back(sampleSoundTrack(2, 2));
    input.push_back(picture());
    EXPECT_THROW_MESSAGE(input.refresh(1, picture()), OperationNotAllowed, L"Refresh operation disabled.");
    input.setRefreshListener(&listener);
    EXPECT_THROW_MESSAGE(input.refresh(1, picture()), OperationNotAllowed, L"Refresh operation disabled.");
    listener.enabled = true;
    // An equal track is no change and passes as soon as the listener allows refreshing.
    EXPECT_NO_THROW(input.refresh(1, picture()));
    // This differs in the pre-charge alone, which the Relay's listener accepts in the test above
    // and the default does not.
    EXPECT_THROW_MESSAGE(input.refresh(1, picture(1)), OperationNotAllowed, L"different for track 1.");
}

TEST(ProcessorConnections, RefuseTracksThatDoNotExistAndKeepTheirSink)
{
    Relay relay(picture());
    Encoder encoder(picture());
    const auto sink = std::make_shared<CollectingSink>();
    relay.pushOutput().registerOutputTrackSink(0, sink);

    EXPECT_THROW(relay.pushInput().getInputTrackSink(1), IndexOutOfBounds);
    EXPECT_THROW(relay.pushOutput().registerOutputTrackSink(1, sink), IndexOutOfBounds);
    // A null sink is refused, and the check below shows that the sink registered before is still
    // in place.
    EXPECT_THROW(relay.pushOutput().registerOutputTrackSink(0, nullptr), InvalidValue);
    EXPECT_EQ(relay.pushOutput().outputTrackSink(0), sink);
    EXPECT_THROW(Relay(nullptr), InvalidValue);

    // The source is null as well, so the exception shows that the track's index is looked at
    // first.
    EXPECT_THROW(encoder.pullInput().registerInputTrackSource(1, nullptr), IndexOutOfBounds);
    EXPECT_THROW(encoder.pushOutput().trackInfo(1), IndexOutOfBounds);
    EXPECT_THROW(encoder.pushOutput().registerOutputTrackSink(1, sink), Assertion);
    EXPECT_THROW_MESSAGE(encoder.nextIteration(), InvalidState, L"is not connected");
}

TEST(SourcePushProcessor, OffersOnlyThePresentFormOfATrackByDefault)
{
    TestSourceProcessor source(*sampleAsset(), {});
    source.preload();
    EXPECT_EQ(source.outputCapabilities(1), std::vector{source.trackInfo(1)});
    // A clone is accepted, so the choice is compared by content and not by pointer.
    EXPECT_NO_THROW(source.defineOutput(1, source.trackInfo(1)->clone()));
    EXPECT_THROW_MESSAGE(source.defineOutput(1, source.trackInfo(0)), OperationNotAllowed, L"capabilities list");
    EXPECT_THROW(source.defineOutput(1, nullptr), OperationNotAllowed);

    constexpr auto type = TrackInfo::ASSETINFO_TRACKTYPE_PICTURE;
    // A track type without an entry counts as true; an entry decides for itself.
    EXPECT_TRUE(shallDeepSearch({}, type));
    EXPECT_TRUE(shallDeepSearch({{type, true}}, type));
    EXPECT_FALSE(shallDeepSearch({{type, false}}, type));
}

TEST(PullTargetProcessor, ActivatesConstraintsOnlyWhenEachAndEveryPairIsAllowed)
{
    const auto closed = named(ContainerTemplate::CLOSED_METADATA);
    const auto rdd9 = named(ContainerTemplate::SMPTE_RDD9);
    const auto as11 = named(ContainerTemplate::AS11);
    const auto audio = std::make_shared<TargetAudioChannelStructure>();
    // In the third row an allowed constraint stands between the two templates, so a check of
    // neighbours alone would miss the pair. The last row has the same pair turned round, and the
    // message follows the order of the list. The second row is no template, so its message names
    // none.
    const struct {
        ContainerConstraints constraints;
        const wchar_t* refusal;
    } cases[] = {
        {{as11, closed}, L"container constraint template 'AS-11' is not supported by 'TestTarget' processor."},
        {{closed, std::make_shared<SingleItemMXFCustomizer>()},
         L"container constraint is not supported by 'TestTarget'"},
        {{closed, audio, rdd9}, L"combination Closed Metadata - SMPTE RDD 9 not allowed for TestTarget processor."},
        {{rdd9, closed}, L"combination SMPTE RDD 9 - Closed Metadata not allowed"},
    };

    ChoosyTarget target;
    for (const auto& [constraints, refusal] : cases)
        EXPECT_THROW_MESSAGE(target.setConstraints(constraints), OperationNotAllowed, refusal);
    EXPECT_THROW_MESSAGE(target.setTargetDeviceParameters({}), OperationNotAllowed, L"not supported by 'TestTarget'");
    // Each refused list but the first starts with a constraint that is allowed by itself, and
    // still nothing is active: a list counts as a whole or not at all.
    EXPECT_FALSE(target.activeConstraints());

    target.setConstraints({closed, audio});
    EXPECT_EQ(target.activeConstraints(), (ContainerConstraints{closed, audio}));
}

TEST(BaseDecoder, WritesOnlyTheFramesBetweenPreChargeAndDuration)
{
    // A pre-charge of 2 with a duration of 3 writes frames 2, 3 and 4. A duration of 0 or -1 sets
    // no limit, and a pre-charge of -1 skips nothing. In the second row just the eight frames of
    // the duration exist, and finished() is expected to stay false.
    const struct {
        long long preCharge;
        std::int64_t duration;
        Units expected;
        bool finished;
    } cases[] = {
        {2, 3, numberedUnits(3, 2), true},   {2, 8, numberedUnits(8, 2), false}, {0, 0, numberedUnits(10), false},
        {9, -1, numberedUnits(1, 9), false}, {-1, -1, numberedUnits(10), false},
    };
    for (const auto& [preCharge, duration, expected, finished] : cases) {
        Decoder decoder(picture(preCharge));
        decoder.setDuration(duration);
        EXPECT_EQ(ProcessorHarness(decoder).process(numberedUnits(10)), expected) << preCharge << ' ' << duration;
        EXPECT_EQ(decoder.processedEditUnitsCount(), expected.size());
        EXPECT_EQ(decoder.finished(), finished);
    }
    // A track that never had a pre-charge set is refused, unlike one whose pre-charge is -1.
    EXPECT_THROW_MESSAGE(Decoder(samplePictureTrack(1)), InvalidValue, L"Frame precharge was not set in input track");
}

TEST(BaseDecoder, DeliversAgainAfterASeekThoughItHadPassedItsDuration)
{
    Decoder decoder(picture(2));
    decoder.setDuration(3);
    ProcessorHarness harness(decoder);
    harness.feed(numberedUnits(10)).drain();
    ASSERT_TRUE(decoder.finished());

    harness.refresh(picture(1));
    // Both counts start afresh: frame 50 is skipped for the new pre-charge of 1, and the duration
    // of 3 allows 51, 52 and 53.
    EXPECT_EQ(harness.process(numberedUnits(10, 50)), numberedUnits(3, 51));
}

template <class Codec>
class CodecIteration : public testing::Test {
protected:
    // Has to be declared ahead of the harness, which is built from it.
    Codec m_codec{picture()};
    ProcessorHarness m_harness{m_codec};
};

using Codecs = testing::Types<Decoder, Encoder>;
TYPED_TEST_SUITE(CodecIteration, Codecs);

TYPED_TEST(CodecIteration, TakesAnEmptyLastUnitForTheEndAndFlushes)
{
    // Five units leave two in the codec, so all five come out only if the empty unit leads to a
    // flush. It is not counted as an edit unit.
    this->m_harness.feed(numberedUnits(5)).feed(ElementUnit());
    EXPECT_EQ(this->m_harness.process({}), numberedUnits(5));
    EXPECT_EQ(this->m_codec.processedEditUnitsCount(), 5u);
}

TYPED_TEST(CodecIteration, FailsOnAnEmptyUnitBeforeTheEnd)
{
    // An empty unit may stand for the end only when nothing follows it; here one more unit does.
    this->m_harness.feed(ElementUnit()).feed(numberedUnits(1));
    EXPECT_THROW_MESSAGE(this->m_harness.run(), NotEnoughData, L"not expected before end of stream.");
}

TYPED_TEST(CodecIteration, AbortFlushesAndClosesWithoutReadingOn)
{
    this->m_harness.feed(numberedUnits(5)).step();
    EXPECT_TRUE(this->m_codec.attemptToAbort());
    EXPECT_FALSE(this->m_harness.step());
    // The one step took unit 0, which the codec still held. The abort gives it out, while the
    // other four units stay unread.
    EXPECT_EQ(this->m_harness.output().units(), numberedUnits(1));
    EXPECT_TRUE(this->m_harness.output().closed());
}

TEST(BaseEncoder, CodesNoMoreThanACutOfItsOutputKeepsAndDropsTheRestOfItsInput)
{
    // A cancel ends the target's input after three units while ten wait for the encoder, which gives each frame two
    // units late, as an encoder that looks ahead does. Coding the other seven would only delay the end. A cancel that
    // keeps all ten, as one that comes as the conversion ends, drops nothing on either side.
    using End = DataIO::PushPullAdapter::End;
    const struct {
        std::uint64_t cut;
        End input;
    } cases[] = {{3, End::CUT_SHORT}, {10, End::CUT_WHOLE}};
    for (const auto& [cut, inputEnd] : cases) {
        Encoder encoder(picture());
        const auto input = std::make_shared<DataIO::PushPullAdapter>(1 << 20, 1);
        const auto output = std::make_shared<DataIO::PushPullAdapter>(1 << 20, 1);
        // Everything is written and the queue closed before the encoder starts, as this test runs
        // on a single thread.
        for (const Bytes& unit : numberedUnits(10))
            input->write(unitOf(unit));
        input->close();
        output->endAfter(cut);
        encoder.pullInput().registerInputTrackSource(0, input);
        encoder.pushOutput().registerOutputTrackSink(0, output);

        runToEnd(encoder);
        // The limit has to be held against units taken, not written. With a cut of 3, three
        // written frames would need five units taken, because each frame comes out two units late.
        EXPECT_EQ(encoder.taken, cut);
        Units written;
        while (!output->endOfStream())
            written.push_back(bytesOf(*output->read()));
        EXPECT_EQ(written, numberedUnits(cut)) << cut;
        EXPECT_EQ(output->end(), End::CUT_WHOLE) << cut;
        // Seven units are left unread with a cut of 3, so the input was cut short, while the
        // output got its three frames and counts as whole.
        EXPECT_EQ(input->end(), inputEnd) << cut;
    }
}
