/*
 * Converts colour bars between Rec. 601, Rec. 709 and RGB and compares the pictures with ffmpeg's
 * conversions of the same bars. The helpers make tracks that differ in component order, colour
 * recommendation and sample type, and convert sends one frame through a processor from the
 * factory. Further tests cover which targets the factory offers, which pairs the constructor
 * refuses, and what a processor does with a closed output, a short frame or a refresh.
 */
#include "Handlers/PictureTrackInfoHandler.h"
#include "Model/TrackCast.h"
#include "Processors/Picture/ColorspaceConversionProcessor.h"
#include "tests/Processors/Picture/PictureTracks.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/ProcessorHarness.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

using namespace PictureTests;
using namespace TestSupport;
using namespace Vantrel::Exceptions;
using namespace Vantrel::Processors;

namespace {

using Handler = PictureTrackInfoHandler;

// Has to match the size in the filter string below, because the converter refuses a frame whose
// bytes don't fit its track. UYVY takes two bytes per pixel, here 460800 for a frame.
constexpr Raster raster{640, 360};
// The bars pass through planar RGB, so the matrix named in a later scale filter decides how they
// become YUV. Both recommendations thus start from the same colours.
const std::string bars = "smptehdbars=size=640x360,format=gbrp";

/// The RGB bars in Rec. 601 YUV.
Bytes rec601Bars()
{
    return ffmpegFiltered(bars, "scale=out_color_matrix=bt601", "uyvy422", 1);
}

PictureTrackInfo_ptr track(ComponentOrder order, ColorRec rec, ComponentType type = COMPONENTTYPE_8BIT)
{
    PictureTrackInfo_ptr result = uncompressed(order, type, raster);
    Handler::setColorRec(*result, rec);
    return result;
}

std::vector<ComponentOrder> orders(const PictureCapabilities& candidates)
{
    std::vector<ComponentOrder> result;
    for (const PictureTrackInfo_ptr& candidate : candidates)
        result.push_back(Handler::componentOrder(*candidate));
    return result;
}

// Returns the first picture and, on request, the track info that the processor announces. That is
// read after processing, and at() throws if no picture came out.
Bytes convert(const PictureTrackInfo_ptr& source, const PictureTrackInfo_ptr& target, const Bytes& frame,
              PictureTrackInfo_const_ptr* output = nullptr)
{
    const Processor_ptr processor =
        ColorspaceConversionProcessorFactory().createTransformProcessor(emptySession(), L"Test", {}, source, target);
    ProcessorHarness harness(*processor);
    const Units units = harness.process({frame});
    if (output)
        *output = qv_track_cast<PictureTrackInfo>(harness.outputTrackInfo());
    return units.at(0);
}

} // namespace

TEST(ColorspaceConversion, ConvertsBarsBetweenTheMatricesAsFfmpegDoes)
{
    const Bytes rec601 = rec601Bars();
    const PictureTrackInfo_ptr source = track(COMPONENTORDER_UYVY_4220, ColorRec::Rec601);
    const PictureTrackInfo_ptr target = track(COMPONENTORDER_UYVY_4220, ColorRec::Rec709);
    PictureTrackInfo_const_ptr output;
    const Bytes rec709 = convert(source, target, rec601, &output);
    // Both sides come from the same RGB bars, so what differs is rounding and filtering; the mean
    // has to stay below one level. Leaving the Rec. 601 matrix in place would shift the saturated
    // bars by much more.
    EXPECT_LT(meanDifference(rec709, ffmpegFiltered(bars, "scale=out_color_matrix=bt709", "uyvy422", 1)), 1.0);
    EXPECT_EQ(Handler::colorRec(*output), ColorRec::Rec709);
    writePng(rec709, raster, "uyvy422", testing::TempDir() + "bars709.png");
}

TEST(ColorspaceConversion, DropsWhatItIsHandedOnceItsOutputIsClosed)
{
    // A cancel closes an encoder's queue at the cut, and an abort every queue, while the decoder in front of the
    // converter may be handing it a picture: the job must end as the stop says, not fail.
    const Processor_ptr processor = ColorspaceConversionProcessorFactory().createTransformProcessor(
        emptySession(), L"Test", {}, track(COMPONENTORDER_UYVY_4220, ColorRec::Rec601),
        track(COMPONENTORDER_UYVY_4220, ColorRec::Rec709));
    ProcessorHarness harness(*processor);
    // Closed before the first picture arrives, so the converter meets the closed output on its
    // first write. An empty result without an exception is what the test asks for.
    harness.output().close();
    EXPECT_EQ(harness.process({rec601Bars()}), Units{});
}

TEST(ColorspaceConversion, MakesRGBOfVideoLevelsWithThePrimariesOfTheRecommendation)
{
    const Bytes yuv = rec601Bars();
    const PictureTrackInfo_ptr source = track(COMPONENTORDER_UYVY_4220, ColorRec::Rec601);
    // The target acts as a template: its component order comes first among the candidates,
    // followed by the other RGB orders. The test below converts to the first.
    const PictureCapabilities candidates = ColorspaceConversionProcessorFactory().targetCapabilities(
        *source, track(COMPONENTORDER_BGRA_4444, ColorRec::Rec709).get());
    EXPECT_EQ(orders(candidates), (std::vector<ComponentOrder>{COMPONENTORDER_BGRA_4444, COMPONENTORDER_RGBA_4444,
                                                               COMPONENTORDER_RGB_4440}));

    PictureTrackInfo_const_ptr output;
    const Bytes bgra = convert(source, candidates.front(), yuv, &output);
    // RGB has no luma and chroma matrix, so no coding equations may be announced. The
    // recommendation must still be readable from the track.
    EXPECT_FALSE(output->m_codingEquations);
    EXPECT_EQ(Handler::colorRec(*output), ColorRec::Rec709);

    // ffmpeg's RGB has full levels: bring them to 16..235 before comparing, and leave alpha out.
    const Bytes full = ffmpegFiltered(bars, "", "bgra", 1);
    Bytes videoLevels = full, ours = bgra;
    for (std::size_t i = 0; i < full.size(); ++i) {
        const bool alpha = i % 4 == 3;
        // Adding 127 before dividing by 255 rounds to the nearest level: 0 becomes 16, 128 becomes
        // 126 and 255 becomes 235. Alpha is set to 0 here and in the converter's picture, so it
        // adds nothing to the difference.
        videoLevels[i] = alpha ? 0 : static_cast<std::uint8_t>(16 + (full[i] * 219 + 127) / 255);
        if (alpha)
            ours[i] = 0;
    }
    EXPECT_LT(meanDifference(ours, videoLevels), 2.0);
}

TEST(ColorspaceConversion, OffersConversionsOnlyWhereTheyChangeSomething)
{
    ColorspaceConversionProcessorFactory factory;
    const PictureTrackInfo_ptr source8 = track(COMPONENTORDER_UYVY_4220, ColorRec::Rec601);
    // Without a template, an 8-bit source gives the factory no reason to convert. The same
    // recommendation on both sides in the same format is no conversion either.
    EXPECT_TRUE(factory.targetCapabilities(*source8, nullptr).empty());
    EXPECT_FALSE(ColorspaceConversionProcessor::canHandle(*track(COMPONENTORDER_UYVY_4220, ColorRec::Rec709),
                                                          *track(COMPONENTORDER_UYVY_4220, ColorRec::Rec709)));

    const PictureTrackInfo_ptr source10 = track(COMPONENTORDER_UYVY_4220, ColorRec::Rec601, COMPONENTTYPE_USHORT_10_6);
    // With this component type there is something to change even without a template, so the RGB
    // orders are offered and the source's own order comes last.
    EXPECT_EQ(orders(factory.targetCapabilities(*source10, nullptr)),
              (std::vector<ComponentOrder>{COMPONENTORDER_BGRA_4444, COMPONENTORDER_RGBA_4444, COMPONENTORDER_RGB_4440,
                                           COMPONENTORDER_UYVY_4220}));

    // A Rec. 2020 source gets no offers, although it has the same raster and order as the source
    // above.
    EXPECT_TRUE(factory.targetCapabilities(*track(COMPONENTORDER_UYVY_4220, ColorRec::Rec2020), nullptr).empty());
    EXPECT_THROW_MESSAGE(ColorspaceConversionProcessor(emptySession(), L"Test", {}, source8,
                                                       track(COMPONENTORDER_BGRA_4444, ColorRec::Rec601)),
                         InvalidFormat, L"Colorspace conversion is not supported");

    // An RGB template that says nothing of its colours passes the test by its raster, but has no primaries to take.
    const PictureTrackInfo_ptr hd = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {1920, 1080});
    Handler::setColorRec(*hd, ColorRec::Rec601);
    const PictureTrackInfo_ptr bare = uncompressed(COMPONENTORDER_BGRA_4444, COMPONENTTYPE_8BIT, {1920, 1080});
    // The pair gets past the format test and fails on the missing recommendation, hence another
    // exception type than for the pair above.
    EXPECT_THROW_MESSAGE(ColorspaceConversionProcessor(emptySession(), L"Test", {}, hd, bare), NotImplemented,
                         L"Target colorspace 'Rec NotSet' is not supported.");

    const Processor_ptr processor = factory.createTransformProcessor(emptySession(), L"Test", {}, source8,
                                                                     track(COMPONENTORDER_UYVY_4220, ColorRec::Rec709));
    ProcessorHarness harness(*processor);
    // One byte less than the 460800 of a UYVY frame.
    EXPECT_THROW_MESSAGE(harness.process({Bytes(640 * 360 * 2 - 1)}), InvalidValue,
                         L"input slice's size doesn't match expected frame size");

    // A refresh announces the new input in the target's colours.
    const Processor_ptr refreshing = factory.createTransformProcessor(
        emptySession(), L"Test", {}, source8, track(COMPONENTORDER_UYVY_4220, ColorRec::Rec709));
    ProcessorHarness seek(*refreshing);
    // Two edit units of pre-charge are 2/25 of a second. The output has to keep this value from
    // the new input but not its Rec. 601 colours.
    seek.refresh(withPreCharge(*source8, 2));
    const auto refreshed = qv_track_cast<PictureTrackInfo>(seek.outputTrackInfo());
    EXPECT_EQ(Handler::colorRec(*refreshed), ColorRec::Rec709);
    EXPECT_EQ(*refreshed->m_framePreCharge, (Rational64{2, 25}));
}
