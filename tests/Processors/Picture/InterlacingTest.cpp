/*
 * Drives the processors that turn progressive frames into interlaced layouts, or a single field
 * into a full frame, and checks both the units they emit and the track info they announce. Most
 * tests build a source and a target track, make a processor through its factory or directly, and
 * run units through a ProcessorHarness that collects the output. Frames from alternating() differ
 * in brightness by parity and carry their number, so an output picture shows which input it came
 * from. Factories are also asked for their candidate targets, with and without a goal track, and
 * constructors get mismatched tracks to provoke their exceptions.
 */
#include "ChainProcessing/Strategies/QueryPictureProcessingSetup.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Model/TrackCast.h"
#include "Processors/Picture/FakeInterlaceProcessor.h"
#include "Processors/Picture/InterlaceProcessor.h"
#include "Processors/Picture/SimpleDeinterlacingProcessor.h"
#include "Processors/Picture/SingleFieldToFullFrameProcessor.h"
#include "tests/Processors/Picture/PictureTracks.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ProcessorHarness.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gtest/gtest.h>

using namespace PictureTests;
using namespace TestSupport;
using namespace Vantrel::Exceptions;
using namespace Vantrel::Processors;
using namespace MXF::SDK::Metadata::Structural;

namespace {

constexpr Raster hd{1920, 1080};

// uncompressed() starts at 25/1, so both rates are raised together; 50 is twice the rate of
// interlaced25(), the ratio that weaving demands.
PictureTrackInfo_ptr progressive50()
{
    PictureTrackInfo_ptr track = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, hd);
    track->m_editRate = track->m_sampleRate = 50;
    return track;
}

// Keeps the 25/1 of uncompressed(). With FRAME_LAYOUT_SINGLE_FIELD the handler leaves a display
// height that differs from the source's 1080, so tests that need a working single-field target set
// the three heights back afterwards.
PictureTrackInfo_ptr interlaced25(std::uint8_t layout, std::uint8_t topness = 1)
{
    PictureTrackInfo_ptr track = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, hd);
    PictureTrackInfoHandler::setFrameLayout(*track, layout);
    track->m_sampledTopness = topness;
    return track;
}

/// Alternately white and black UYVY frames, with the number of the frame in its first luma sample.
Units alternating(int count, std::size_t size)
{
    Units frames;
    for (int i = 0; i < count; ++i) {
        // Every byte first gets the luma value, 235 for even frames and 16 for odd ones; the loop
        // then puts neutral 128 on the even offsets, which hold chroma in UYVY.
        Bytes frame = filled(size, i % 2 == 0 ? 235 : 16);
        for (std::size_t chroma = 0; chroma < size; chroma += 2)
            frame[chroma] = 128;
        // Offset 1 is the first luma byte. Frames 0 and 2 are both white, but 100 against 102 here
        // keeps them distinguishable in a byte comparison.
        frame[1] = static_cast<std::uint8_t>(100 + i);
        frames.push_back(frame);
    }
    return frames;
}

// Callers may pass a temporary factory, which is gone before the processor runs, so a processor
// must not refer back to the factory that made it.
Processor_ptr create(const ChainProcessing::IPictureTransformFactory& factory, const PictureTrackInfo_ptr& source,
                     const PictureTrackInfo_ptr& target)
{
    return factory.createTransformProcessor(emptySession(), L"Test", {}, source, target);
}

} // namespace

TEST(InterlaceProcessor, WeavesPairsOfFramesWithTheFirstOnTheEvenLines)
{
    const PictureTrackInfo_ptr source = progressive50();
    const PictureTrackInfo_ptr target = interlaced25(FRAME_LAYOUT_MIXED_FIELDS);
    const Processor_ptr processor = create(InterlaceProcessorFactory(), source, target);
    ProcessorHarness harness(*processor);
    LogCapture log;
    // Five frames form the pairs 0/1 and 2/3. Frame 4 has no partner, so two frames come out and
    // the drop is logged; the capture has to exist before this call to see it.
    const Units output = harness.process(alternating(5, 1920 * 1080 * 2));

    ASSERT_EQ(output.size(), 2u);
    EXPECT_TRUE(log.contains(L"received odd number of progressive frames: last frame has been dropped."));
    const auto& out = *qv_track_cast<PictureTrackInfo>(harness.outputTrackInfo());
    EXPECT_EQ(out.m_editRate, Rational32(25));
    EXPECT_EQ(out.m_frameLayout, FRAME_LAYOUT_MIXED_FIELDS);
    const std::size_t line = 1920 * 2;
    for (const Bytes& frame : output) {
        ASSERT_EQ(frame.size(), 1920u * 1080 * 2);
        for (const std::size_t y : {0, 1, 2, 541, 1078, 1079})
            EXPECT_EQ(frame[y * line + 3], y % 2 == 0 ? 235 : 16) << "line " << y;
    }
    // Leaves the first woven frame in the temporary directory for a look by eye; no expectation
    // depends on the image.
    writePng(output[0], hd, "uyvy422", testing::TempDir() + "woven.png");
}

TEST(InterlaceProcessor, DropsWhatItIsHandedOnceItsOutputIsClosed)
{
    // A cancel closes an encoder's queue at the cut, and an abort every queue, while the decoder in front of the
    // weaver may be handing it a picture: the job must end as the stop says, not fail.
    for (const std::uint8_t layout : {FRAME_LAYOUT_MIXED_FIELDS, FRAME_LAYOUT_SINGLE_FIELD}) {
        PictureTrackInfo_ptr target = interlaced25(layout);
        // A single-field target takes whole source frames, so its display height must equal the
        // source's 1080 or construction is refused.
        if (layout == FRAME_LAYOUT_SINGLE_FIELD)
            target->m_storedHeight = target->m_sampledHeight = target->m_displayHeight = 1080;
        const Processor_ptr processor = create(InterlaceProcessorFactory(), progressive50(), target);
        ProcessorHarness harness(*processor);
        // Closed before any input arrives, so the processor never finds an open output. Four
        // frames make two complete pairs, so the empty result cannot come from a lack of input.
        harness.output().close();
        EXPECT_EQ(harness.process(alternating(4, 1920 * 1080 * 2)), Units{}) << int{layout};
    }
}

TEST(InterlaceProcessor, KeepsOneFrameOfEachPairForASingleField)
{
    // Topness 0 is legal and, like 1, keeps the earlier frame of each pair; passing all would double the duration.
    const std::pair<std::uint8_t, std::vector<int>> cases[] = {{1, {0, 2, 4}}, {2, {1, 3}}, {0, {0, 2, 4}}};
    // With five frames, topness 1 or 0 keeps 0, 2 and 4, so the unpaired last frame survives.
    // Topness 2 keeps the later frame of each pair, 1 and 3, and frame 4 yields nothing because
    // its successor never comes.
    for (const auto& [topness, kept] : cases) {
        PictureTrackInfo_ptr target = interlaced25(FRAME_LAYOUT_SINGLE_FIELD, topness);
        target->m_storedHeight = target->m_sampledHeight = target->m_displayHeight = 1080;
        const Processor_ptr processor = create(InterlaceProcessorFactory(), progressive50(), target);
        ProcessorHarness harness(*processor);
        const Units frames = alternating(5, 1920 * 1080 * 2);
        Units expected;
        for (const int index : kept)
            expected.push_back(frames[index]);
        EXPECT_EQ(harness.process(frames), expected) << int{topness};
    }
}

TEST(InterlaceProcessor, RefusesWhatItCannotWeave)
{
    const PictureTrackInfo_ptr source = progressive50();
    PictureTrackInfo_ptr sameRate = interlaced25(FRAME_LAYOUT_MIXED_FIELDS);
    // Only the edit rate is raised, to the source's own 50, which makes the ratio 1 instead of 2.
    sameRate->m_editRate = 50;
    EXPECT_THROW_MESSAGE(InterlaceProcessor(emptySession(), L"Test", {}, source, sameRate), InvalidFormat,
                         L"source edit rate should be equal to multiple of 2 of target one.");
    // The heights are deliberately not set back to 1080 here, so the display heights differ and
    // the constructor refuses the pair.
    PictureTrackInfo_ptr single = interlaced25(FRAME_LAYOUT_SINGLE_FIELD);
    EXPECT_THROW_MESSAGE(InterlaceProcessor(emptySession(), L"Test", {}, source, single), OperationNotAllowed,
                         L"Display height should be equal between source and target when converting to single field.");

    InterlaceProcessor processor(emptySession(), L"Test", {}, source, interlaced25(FRAME_LAYOUT_MIXED_FIELDS));
    ProcessorHarness harness(processor);
    // Its pairs of frames stay those of construction, so it follows no seek.
    EXPECT_THROW_MESSAGE(harness.refresh(withPreCharge(*source, 2)), OperationNotAllowed,
                         L"Cannot refresh as new EssenceTrackInfo is different for track 0.");
    // A unit must match the computed size exactly: 1920 * 1080 * 2 is 4147200, and even one byte
    // less is refused.
    EXPECT_THROW_MESSAGE(harness.process({Bytes(1920 * 1080 * 2 - 1)}), IOError,
                         L"InterlaceProcessor input elementUnit size 4147199 didn't match computed size of source "
                         L"track info 4147200.");

    // One frame is not a pair. A leftover after complete pairs is merely logged, but a run that
    // has produced nothing at all ends in an exception.
    InterlaceProcessor lonely(emptySession(), L"Test", {}, source, interlaced25(FRAME_LAYOUT_MIXED_FIELDS));
    ProcessorHarness one(lonely);
    EXPECT_THROW_WHOLE_MESSAGE(one.process({filled(1920 * 1080 * 2, 16)}), InvalidState,
                               L"InterlaceProcessor hasn't received enough data to produce any output.");
    // The output must be closed even when the run fails, or a consumer reading from it could wait
    // for an end that never comes.
    EXPECT_TRUE(one.output().closed());
}

TEST(InterlaceProcessorFactory, OffersTheInterlacedLayoutsAtHalfTheRate)
{
    InterlaceProcessorFactory factory;
    PictureTrackInfo_ptr source = progressive50();
    // A fractional rate shows that halving is exact: 30000/1001 has to become 15000/1001, with no
    // rounding to 15.
    source->m_editRate = {30000, 1001};
    const PictureCapabilities candidates = factory.targetCapabilities(*source, nullptr);
    std::vector<std::uint8_t> layouts;
    for (const PictureTrackInfo_ptr& candidate : candidates) {
        layouts.push_back(candidate->m_frameLayout);
        EXPECT_EQ(candidate->m_editRate, Rational32(15000, 1001));
    }
    EXPECT_EQ(layouts, (std::vector<std::uint8_t>{FRAME_LAYOUT_SEPARATE_FIELDS, FRAME_LAYOUT_MIXED_FIELDS,
                                                  FRAME_LAYOUT_SINGLE_FIELD}));

    // A goal narrows the candidates. One at the source's own rate cannot be reached by pairing
    // frames and leaves none; one at half the rate with mixed fields leaves a single candidate out
    // of the three.
    const PictureTrackInfo_ptr sameRate = interlaced25(FRAME_LAYOUT_MIXED_FIELDS);
    sameRate->m_editRate = source->m_editRate;
    EXPECT_TRUE(factory.targetCapabilities(*source, sameRate.get()).empty());
    const PictureTrackInfo_ptr goal = interlaced25(FRAME_LAYOUT_MIXED_FIELDS);
    goal->m_editRate = {15000, 1001};
    EXPECT_EQ(factory.targetCapabilities(*source, goal.get()).size(), 1u);
}

TEST(FakeInterlaceProcessor, RelabelsFullFramesAndPassesThemUntouched)
{
    const PictureTrackInfo_ptr source = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {64, 48});
    const PictureTrackInfo_ptr target = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {64, 48});
    target->m_frameLayout = FRAME_LAYOUT_MIXED_FIELDS;
    // Has to be set before the processor is created, since the constructor refuses mixed fields
    // while the toggle is off.
    const ScopedFeature toggle(Utilities::Features::ALLOW_SAMEEDITRATE_INTERLACING, true);
    const Processor_ptr processor = create(FakeInterlaceProcessorFactory(), source, target);
    ProcessorHarness harness(*processor);
    const Units frames = numberedUnits(10);
    // Ten units in must give the same ten out: unlike InterlaceProcessor, this one neither pairs
    // nor drops frames, and the edit rate stays the same.
    EXPECT_EQ(harness.process(frames), frames);
    EXPECT_EQ(qv_track_cast<PictureTrackInfo>(harness.outputTrackInfo())->m_frameLayout, FRAME_LAYOUT_MIXED_FIELDS);

    // A refresh keeps the new layout, or an interlaced consumer would see full frames again.
    harness.refresh(withPreCharge(*source, 2));
    const auto refreshed = qv_track_cast<PictureTrackInfo>(harness.outputTrackInfo());
    EXPECT_EQ(refreshed->m_frameLayout, FRAME_LAYOUT_MIXED_FIELDS);
    // The new pre-charge must arrive along with the kept layout: 2 at 25/1 is expected as 2/25.
    EXPECT_EQ(*refreshed->m_framePreCharge, (Rational64{2, 25}));
}

TEST(FakeInterlaceProcessor, OffersMixedFieldsOnlyWhileTheToggleAllowsThem)
{
    FakeInterlaceProcessorFactory factory;
    const PictureTrackInfo_ptr source = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {64, 48});
    PictureTrackInfo_ptr mixed = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {64, 48});
    mixed->m_frameLayout = FRAME_LAYOUT_MIXED_FIELDS;
    // Reduces the candidates for a goal to their layouts in the order offered, so the comparisons
    // below check order as well as content. A null goal sets no restriction.
    const auto layouts = [&](const PictureTrackInfo* goal) {
        std::vector<std::uint8_t> result;
        for (const auto& candidate : factory.targetCapabilities(*source, goal))
            result.push_back(candidate->m_frameLayout);
        return result;
    };
    {
        const ScopedFeature toggle(Utilities::Features::ALLOW_SAMEEDITRATE_INTERLACING, true);
        EXPECT_EQ(layouts(nullptr), (std::vector<std::uint8_t>{FRAME_LAYOUT_MIXED_FIELDS, FRAME_LAYOUT_SINGLE_FIELD}));
        // The source as its own goal asks for full frames, a layout this factory does not offer.
        EXPECT_TRUE(layouts(source.get()).empty());
        EXPECT_NO_THROW(FakeInterlaceProcessor(emptySession(), L"Test", {}, source, mixed));
    }
    const ScopedFeature toggle(Utilities::Features::ALLOW_SAMEEDITRATE_INTERLACING, false);
    // With the toggle off, even a goal of mixed fields brings only the single-field candidate.
    EXPECT_EQ(layouts(mixed.get()), (std::vector<std::uint8_t>{FRAME_LAYOUT_SINGLE_FIELD}));
    EXPECT_THROW_MESSAGE(FakeInterlaceProcessor(emptySession(), L"Test", {}, source, mixed), OperationNotAllowed,
                         L"ALLOW_SAMEEDITRATE_INTERLACING toggle is enabled.");
    PictureTrackInfo_ptr otherRate = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {64, 48});
    // A single field is still offered with the toggle off, so the refusal below comes from the
    // rates, 25 against 50, and not from the toggle.
    otherRate->m_frameLayout = FRAME_LAYOUT_SINGLE_FIELD;
    otherRate->m_editRate = 50;
    EXPECT_THROW_MESSAGE(FakeInterlaceProcessor(emptySession(), L"Test", {}, source, otherRate), InvalidFormat,
                         L"source edit rate should be equal to the target one.");
}

TEST(SingleFieldToFullFrameProcessor, RelabelsASingleFieldAsAFrameOfTheSameSize)
{
    PictureTrackInfo_ptr source = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {1920, 540});
    source->m_frameLayout = FRAME_LAYOUT_SINGLE_FIELD;
    // Dominance and topness start at 2 so that the relabelling is visible: topness must become 1
    // and the dominance must be cleared.
    source->m_fieldDominance = 2;
    source->m_sampledTopness = 2;
    SingleFieldToFullFrameProcessorFactory factory;
    const PictureCapabilities candidates = factory.targetCapabilities(*source, nullptr);
    // An assertion that stops the test, because front() on an empty list would be undefined.
    ASSERT_EQ(candidates.size(), 1u);
    const Processor_ptr processor = create(factory, source, candidates.front());
    ProcessorHarness harness(*processor);
    const Units frames = numberedUnits(3);
    EXPECT_EQ(harness.process(frames), frames);
    const auto target = qv_track_cast<PictureTrackInfo>(harness.outputTrackInfo());
    // The stored height stays 540: the field is declared a frame as it is, without doubling its
    // lines.
    EXPECT_EQ(std::tie(target->m_frameLayout, target->m_sampledTopness, target->m_storedHeight),
              std::make_tuple(std::uint8_t{FRAME_LAYOUT_FULL_FRAME}, std::uint8_t{1}, 540u));
    EXPECT_FALSE(target->m_fieldDominance);
    // The refreshed source info again says single field with topness 2, so the processor has to
    // apply its relabelling anew.
    harness.refresh(withPreCharge(*source, 2));
    const auto refreshed = qv_track_cast<PictureTrackInfo>(harness.outputTrackInfo());
    EXPECT_EQ(std::tie(refreshed->m_frameLayout, refreshed->m_sampledTopness),
              std::make_tuple(std::uint8_t{FRAME_LAYOUT_FULL_FRAME}, std::uint8_t{1}));
    EXPECT_EQ(*refreshed->m_framePreCharge, (Rational64{2, 25}));

    // Works on a clone, since the processor above was created with this very candidate.
    PictureTrackInfo_ptr taller = candidates.front()->clone();
    taller->m_storedHeight = 1080;
    EXPECT_THROW_MESSAGE(SingleFieldToFullFrameProcessor(emptySession(), L"Test", {}, source, taller), InvalidFormat,
                         L"Source stored height should be equal to target one.");
    // Changed last because the earlier checks share this track through its pointer.
    source->m_frameLayout = FRAME_LAYOUT_MIXED_FIELDS;
    EXPECT_TRUE(factory.targetCapabilities(*source, nullptr).empty());
}

TEST(PictureProcessingSetup, BringsTheProgressiveTransformsOfTheProxyLabels)
{
    // Gives null unless the label brings exactly one factory. The cast of a null pointer is null
    // too, so a missing or extra factory fails the expectation instead of reading front() of an
    // empty list.
    const auto only = [](const std::wstring& label) {
        const ChainProcessing::PictureProcessingSetup setup = ChainProcessing::queryPictureProcessingSetup(label);
        return setup.m_additionalFactories.size() == 1 ? setup.m_additionalFactories.front() : nullptr;
    };
    EXPECT_NE(std::dynamic_pointer_cast<SimpleDeinterlacingProcessorFactory>(only(L"H.264 HQX")), nullptr);
    for (const wchar_t* label : {L"H.264 HQ", L"H.264 LB", L"H.264 SQ"})
        EXPECT_NE(std::dynamic_pointer_cast<SingleFieldToFullFrameProcessorFactory>(only(label)), nullptr);
    EXPECT_TRUE(ChainProcessing::queryPictureProcessingSetup(L"XDCAM-HD 50").m_additionalFactories.empty());
}
