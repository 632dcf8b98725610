/*
 * Checks picture conversion at three levels: the mapping of a track description to the library's
 * header codes, LintuRasterConverter with raw buffers, and the processor with its factory. The
 * converter tests build tracks and look at codes, sizes and single bytes. The RasterConversion
 * fixture takes frames through a processor made by the factory and keeps the output track. The
 * factory completes a partly filled goal into full targets, which can take the same path. In 8-bit
 * UYVY frames a pixel takes 2 bytes, chroma at even offsets and luma at odd ones, so byte 1 is the
 * first luma sample.
 */
#include "Processors/Picture/LintuAdapter.h"
#include "Processors/Picture/RasterConversionProcessor.h"
#include "tests/Processors/Picture/PictureTracks.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/ProcessorHarness.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Model/TrackCast.h"

#include <Vantrel/Exceptions.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

using namespace PictureTests;
using namespace TestSupport;
using namespace Vantrel::Exceptions;
using namespace Vantrel::Processors;
using namespace MXF::SDK::Metadata::Structural;

namespace {

constexpr Raster hd{1920, 1080};
constexpr Raster hd720{1280, 720};
// The size here has to stay equal to hd, because the processor refuses frames whose byte count
// differs from that of the source track.
const std::string bars = "smptehdbars=size=1920x1080:rate=25";

// Starts from a value-initialised header, so that a field which the adapter leaves alone compares
// as a fixed value and not as whatever the stack held.
Lintu::ImgHeader headerOf(const PictureTrackInfo& track)
{
    Lintu::ImgHeader header{};
    LintuAdapter::toLintuImgHeader(track, header);
    return header;
}

// Flattens the enumerations into plain numbers, so that one vector comparison covers six fields
// and a failure prints them together. The order has to match that of Case::codes below.
std::vector<std::uint32_t> codes(const Lintu::ImgHeader& header)
{
    return {static_cast<std::uint32_t>(header.colorFamily),   static_cast<std::uint32_t>(header.componentOrder),
            static_cast<std::uint32_t>(header.componentType), static_cast<std::uint32_t>(header.sampling),
            static_cast<std::uint32_t>(header.frameLayout),   static_cast<std::uint32_t>(header.fieldOrder)};
}

} // namespace

// Pins the numeric codes themselves, since a header with a wrong code would still compile and
// would only show up as a wrong picture.
TEST(LintuRasterConverter, DescribesEachFormatByTheLibrarysCodes)
{
    struct Case {
        ComponentOrder order;
        ComponentType type;
        std::uint8_t layout;
        std::uint8_t topness;
        std::vector<std::uint32_t> codes; // family, order, type, sampling, layout, field order
    };
    // Several inputs share a code. Topness 1 gives field order 0, while 0 and 2 both give 1. The
    // segmented layout and the value 255 both give layout 0, and V210 gives type 0. For example,
    // the first row, UYVY in 8 bits with a full frame and topness 0, must read 3, 7, 1, 3, 1, 1.
    const Case cases[] = {
        {COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, FRAME_LAYOUT_FULL_FRAME, 0, {3, 7, 1, 3, 1, 1}},
        {COMPONENTORDER_YUYV_4220, COMPONENTTYPE_USHORT_10_6, FRAME_LAYOUT_MIXED_FIELDS, 1, {3, 0, 3, 3, 4, 0}},
        {COMPONENTORDER_YUV_4440, COMPONENTTYPE_8BIT, FRAME_LAYOUT_SEPARATE_FIELDS, 2, {0, 0, 1, 1, 2, 1}},
        {COMPONENTORDER_RGB_4440, COMPONENTTYPE_SHORT, FRAME_LAYOUT_SEGMENTED_FRAME, 1, {1, 5, 2, 2, 0, 0}},
        {COMPONENTORDER_BGR_4440, COMPONENTTYPE_8BIT, FRAME_LAYOUT_SINGLE_FIELD, 1, {1, 6, 1, 2, 3, 0}},
        {COMPONENTORDER_RGBA_4444, COMPONENTTYPE_V210, 255, 1, {1, 4, 0, 1, 0, 0}},
        {COMPONENTORDER_YUV_4200_PLANAR, COMPONENTTYPE_8BIT, FRAME_LAYOUT_FULL_FRAME, 1, {0, 0, 1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        const PictureTrackInfo_ptr track = uncompressed(c.order, c.type, {64, 48});
        track->m_frameLayout = c.layout;
        track->m_sampledTopness = c.topness;
        EXPECT_EQ(codes(headerOf(*track)), c.codes) << c.order;
    }

    // The display offset in the model is relative to the sampled one, whereas the header holds
    // their sum: horizontally 8 + (-8) = 0, vertically 0 + (-2) = -2. A negative sum has to
    // survive as it is and must not be clamped to 0.
    const PictureTrackInfo_ptr track = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, hd);
    track->m_sampledXOffset = 8;
    track->m_displayXOffset = -8;
    track->m_displayYOffset = -2;
    const Lintu::ImgHeader header = headerOf(*track);
    EXPECT_EQ(header.displayX, 0);
    EXPECT_EQ(header.displayY, -2);
    EXPECT_EQ(header.storedWidth, 1920u);
    EXPECT_EQ(header.displayHeight, 1080u);
}

// Covers both ways in which a refusal reaches a caller: canHandle answers false and bufferSize
// answers 0 without throwing, while convert throws an IOError that names the library's result.
TEST(LintuRasterConverter, RefusesWhatTheLibraryCannotDoOrCannotSizeAsTheModelDoes)
{
    // Builds a lone field of 720 x 288, half the height of the 576-line frame below, so that
    // topness is the only thing that differs between two such tracks.
    const auto field = [](std::uint8_t topness) {
        PictureTrackInfo_ptr track = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {720, 288});
        track->m_frameLayout = FRAME_LAYOUT_SINGLE_FIELD;
        track->m_sampledTopness = topness;
        return track;
    };
    const PictureTrackInfo_ptr frame = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {720, 576});
    // A single field cannot become a full frame, and a field cannot become one of the other
    // topness. The same topness on both sides is accepted, and so is taking a field out of a full
    // frame, which makes the relation one-way.
    EXPECT_FALSE(LintuRasterConverter::canHandle(*field(1), *frame));
    EXPECT_FALSE(LintuRasterConverter::canHandle(*field(0), *field(1)));
    EXPECT_TRUE(LintuRasterConverter::canHandle(*field(1), *field(1)));
    EXPECT_TRUE(LintuRasterConverter::canHandle(*frame, *field(1)));

    const PictureTrackInfo_ptr planar = uncompressed(COMPONENTORDER_YUV_4220_PLANAR, COMPONENTTYPE_8BIT, {720, 576});
    const PictureTrackInfo_ptr rgb = uncompressed(COMPONENTORDER_BGRA_4444, COMPONENTTYPE_8BIT, {720, 576});
    // The planar track is refused even as its own target, so the refusal comes from the format and
    // not from a difference between the two sides. The next line shows that a change from YUV to
    // RGB components is refused too.
    EXPECT_FALSE(LintuRasterConverter::canHandle(*planar, *planar));
    EXPECT_FALSE(LintuRasterConverter::canHandle(*frame, *rgb));
    EXPECT_EQ(LintuRasterConverter::bufferSize(planar), 0u);
    EXPECT_EQ(LintuRasterConverter::bufferSize(frame), 720u * 576 * 2);

    // A planar source reaches the library only through convert, which reports its result code.
    const LintuRasterConverter converter(planar, frame);
    // Both buffers have the full 720 * 576 * 2 = 829440 bytes of a 4:2:2 picture in 8 bits, which
    // leaves the source format as the reason for the error.
    const Bytes source(720 * 576 * 2), target(720 * 576 * 2);
    EXPECT_THROW_MESSAGE(converter.convert(source.data(), const_cast<std::uint8_t*>(target.data()),
                                           LintuRasterConverter::FullFrame, LintuRasterConverter::RenderQuality(7)),
                         IOError, L"Lintu: returned InvalidSrcFormat error.");
}

// Runs through 9 orders, 3 types, 4 layouts and 2 heights, 216 combinations in all. A width of 722
// and the odd height 225 are awkward on purpose of the check: a row of 8-bit RGB has 722 * 3 =
// 2166 bytes, which is no multiple of 4, so row padding counted on one side only would make the
// sizes differ.
TEST(LintuRasterConverter, SizesEveryDescribableFormatAsTheModelDoes)
{
    // The processors reject units of any size other than the model's, so the two must agree everywhere.
    const ComponentOrder orders[] = {COMPONENTORDER_UYVY_4220, COMPONENTORDER_YUYV_4220, COMPONENTORDER_YUVA_4444,
                                     COMPONENTORDER_ARGB_4444, COMPONENTORDER_ABGR_4444, COMPONENTORDER_BGRA_4444,
                                     COMPONENTORDER_RGBA_4444, COMPONENTORDER_RGB_4440,  COMPONENTORDER_BGR_4440};
    const ComponentType types[] = {COMPONENTTYPE_8BIT, COMPONENTTYPE_SHORT, COMPONENTTYPE_USHORT_10_6};
    const std::uint8_t layouts[] = {FRAME_LAYOUT_FULL_FRAME, FRAME_LAYOUT_SEPARATE_FIELDS, FRAME_LAYOUT_SINGLE_FIELD,
                                    FRAME_LAYOUT_MIXED_FIELDS};
    for (const ComponentOrder order : orders) {
        for (const ComponentType type : types) {
            for (const std::uint8_t layout : layouts) {
                for (const std::uint32_t height : {225u, 226u}) {
                    const PictureTrackInfo_ptr track = uncompressed(order, type, {722, height});
                    track->m_frameLayout = layout;
                    const std::uint32_t size = LintuRasterConverter::bufferSize(track);
                    // Two woven fields of unequal height are refused, which callers learn from the size 0.
                    if (layout == FRAME_LAYOUT_MIXED_FIELDS && height % 2 == 1 && size == 0)
                        continue;
                    // A size of 0 is excused only for mixed fields of odd height. With any other
                    // combination it arrives here and fails against the model's size, so a format
                    // that the library stops describing is noticed.
                    EXPECT_EQ(size, PictureTrackInfoHandler::uncompressedBufferSize(*track))
                        << order << " type " << type << " layout " << int(layout) << " height " << height;
                }
            }
        }
    }
}

// Both conversions write into one buffer, and each may touch only the lines of its own field. If
// the second call wrote whole frames, the even lines would turn black and the loop at the end
// would fail.
TEST(LintuRasterConverter, RendersTwoFramesIntoTheFieldsOfOneWithTheFirstOnTheEvenLines)
{
    constexpr Raster small{64, 16};
    const PictureTrackInfo_ptr progressive = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, small);
    const PictureTrackInfo_ptr mixed = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, small);
    mixed->m_frameLayout = FRAME_LAYOUT_MIXED_FIELDS;
    // One size serves the sources and the target, because the two tracks differ only in layout: 64
    // * 16 * 2 = 2048 bytes.
    const std::size_t size = LintuRasterConverter::bufferSize(progressive);
    // Flat pictures stay flat when 16 lines are squeezed into the 8 lines of a field, so exact
    // values can be expected whatever filter is used.
    const Bytes white = filled(size, 235), black = filled(size, 16);
    Bytes woven(size, 0);

    const LintuRasterConverter converter(progressive, mixed);
    converter.convert(white.data(), woven.data(), LintuRasterConverter::FirstField, LintuRasterConverter::Best);
    converter.convert(black.data(), woven.data(), LintuRasterConverter::SecondField, LintuRasterConverter::Best);
    const std::size_t line = small.width * 2;
    for (std::uint32_t y = 0; y < small.height; ++y)
        EXPECT_EQ(woven[y * line + 1], y % 2 == 0 ? 235 : 16) << "line " << y;
}

// zimg is opened for the first conversion. Where it cannot be, the refusal names the library and the loader's reason.
// The test runs in a fresh start of this program, whose loader looks for libraries first in a folder that holds a
// file of zimg's name that is no library.
TEST(LintuRasterConverter, NamesTheLibraryThatItNeedsWhenItCannotBeOpened)
{
    // The fixture keeps the library's own file name, since the loader searches its folders by that
    // name and stops with an error at a file that it can find but not load.
    const std::string notALibrary = cachedFixture(VANTREL_ZIMG_SONAME, "echo 'no library' > \"$OUT\"");
    const std::string folder = std::filesystem::path(notALibrary).parent_path();
    // In this style the child is a new process that runs the test again up to EXPECT_EXIT. That
    // matters here because the dynamic loader reads LD_LIBRARY_PATH when a process starts, so a
    // child that was merely forked would ignore the change made below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* before = std::getenv("LD_LIBRARY_PATH");
    // The text is copied because setenv may invalidate the pointer that getenv returned. After
    // that, the pointer itself serves only to tell an unset variable from an empty one.
    const std::string kept = before ? before : "";
    setenv("LD_LIBRARY_PATH", folder.c_str(), 1);
    // The widths differ, 64 against 32, so the conversion has real scaling to do. The converter is
    // built inside the lambda, hence in the child, where the library's first use has to happen.
    const auto halveTheWidth = [] {
        const PictureTrackInfo_ptr from = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, Raster{64, 16});
        const PictureTrackInfo_ptr to = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, Raster{32, 16});
        const Bytes source = filled(LintuRasterConverter::bufferSize(from), 128);
        Bytes target(LintuRasterConverter::bufferSize(to), 0);
        LintuRasterConverter(from, to).convert(source.data(), target.data(), LintuRasterConverter::FullFrame,
                                               LintuRasterConverter::Best);
    };
    EXPECT_EXIT(
        {
            try {
                halveTheWidth();
            } catch (const OperationNotAllowed& refusal) {
                // The parent matches its pattern against the child's stderr, so the message has to
                // be printed there. It is a wide string, hence the conversion %ls.
                std::fprintf(stderr, "%ls\n", refusal.message());
                // Exit code 0 stands for the expected refusal only; a conversion that succeeds
                // falls through to code 1. _Exit ends the child without running static destructors
                // or exit handlers.
                std::_Exit(0);
            }
            std::_Exit(1);
        },
        testing::ExitedWithCode(0),
        testing::ContainsRegex(
            "Lintu: returned OperationNotSupported error\\. Picture conversion needs " VANTREL_ZIMG_SONAME
            ", which cannot be opened: " +
            folder + "/" VANTREL_ZIMG_SONAME ": file too short\\."));
    // The parent's environment is put back, as later tests in this process and the programs they
    // start would otherwise inherit the folder with the unusable file.
    if (before)
        setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
}

// Google Test builds a new instance for each test, so the output track kept here cannot leak from
// one test into the next.
class RasterConversion : public testing::Test {
protected:
    // Runs all frames through a new processor and returns what comes out. Errors from creating the
    // processor or from a frame pass through to the caller, which the test of a wrong frame size
    // relies on.
    Units convert(const PictureTrackInfo_ptr& source, const PictureTrackInfo_ptr& target, const Units& frames)
    {
        RasterConversionProcessorFactory factory;
        // Declared ahead of the harness, which works on it by reference, so that it is destroyed
        // after the harness.
        const Processor_ptr processor = factory.createTransformProcessor(emptySession(), L"Test", {}, source, target);
        ProcessorHarness harness(*processor);
        Units output = harness.process(frames);
        m_outputTrack = qv_track_cast<PictureTrackInfo>(harness.outputTrackInfo());
        return output;
    }

    // Set by convert once the frames have passed, and null before that. It shares ownership, so it
    // stays valid after the processor is gone.
    PictureTrackInfo_const_ptr m_outputTrack;
};

// Goes from goal to candidate to frames: the candidate that the factory completes is used as the
// target, so its description has to be good enough for a real conversion.
TEST_F(RasterConversion, ScalesColourBarsAsFfmpegDoes)
{
    const PictureTrackInfo_ptr source = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, hd);
    RasterConversionProcessorFactory factory;
    // A copy, so that clearing fields below leaves the source track as it is.
    PictureTrackInfo goal = *source;
    goal.m_storedWidth = hd720.width;
    goal.m_storedHeight = hd720.height;
    // Zero sizes, layout 255 and the null pixel format are left for the factory to fill in. The
    // sampled and display sizes then follow the stored 1280 x 720, and the layout becomes the full
    // frame of the source.
    goal.m_sampledWidth = goal.m_sampledHeight = goal.m_displayWidth = goal.m_displayHeight = 0;
    goal.m_frameLayout = 255;
    goal.m_pixelFormat = nullptr;
    const PictureCapabilities candidates = factory.targetCapabilities(*source, &goal);
    ASSERT_EQ(candidates.size(), 1u);
    const PictureTrackInfo& candidate = *candidates.front();
    EXPECT_EQ(
        std::tie(candidate.m_storedWidth, candidate.m_sampledHeight, candidate.m_displayWidth, candidate.m_frameLayout),
        std::make_tuple(1280u, 720u, 1280u, std::uint8_t{FRAME_LAYOUT_FULL_FRAME}));

    const Units output = convert(source, candidates.front(), ffmpegFrames(bars, "uyvy422", 1));
    ASSERT_EQ(output.size(), 1u);
    const Bytes expected = ffmpegFiltered(bars, "scale=1280:720:flags=lanczos", "uyvy422", 1);
    // The comparison allows a small mean difference, because two scalers may round and treat edges
    // differently without either picture being wrong.
    EXPECT_LT(meanDifference(output[0], expected), 1.5);
    EXPECT_EQ(m_outputTrack->m_boundedEditUnitSize, 1280u * 720 * 2);
    // Leaves the picture in the temporary folder to be looked at; no assertion depends on it.
    writePng(output[0], hd720, "uyvy422", testing::TempDir() + "bars720.png");
}

TEST_F(RasterConversion, ChangesTheComponentTypeTo10BitsInTheHighEndOfAWord)
{
    const PictureTrackInfo_ptr source = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {320, 180});
    // The raster {0, 0} leaves the size open, so the candidate has to take 320 from the source
    // while the component type comes from the goal.
    const PictureTrackInfo_ptr goal = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_USHORT_10_6, {0, 0});
    goal->m_frameLayout = 255;
    const PictureCapabilities candidates = RasterConversionProcessorFactory().targetCapabilities(*source, goal.get());
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates.front()->m_storedWidth, 320u);

    const Units frames = ffmpegFrames("smptehdbars=size=320x180", "uyvy422", 1);
    const Units output = convert(source, candidates.front(), frames);
    ASSERT_EQ(output.size(), 1u);
    ASSERT_EQ(output[0].size(), frames[0].size() * 2);
    // Each 8-bit sample v becomes the 10-bit 4v, stored as 4v << 6 in a little-endian word.
    int wrong = 0;
    for (std::size_t i = 0; i < frames[0].size(); ++i) {
        // For example, v = 200 becomes 800, and 800 << 6 is 51200 or 0xC800, stored as the bytes
        // 00 C8. The low byte therefore comes first when the word is put together.
        const unsigned word = output[0][2 * i] | (output[0][2 * i + 1] << 8);
        // The six low bits must be exactly zero, while the sample may be off by one step of the
        // 10-bit scale. Counting gives one failure at the end where 320 * 180 * 2 = 115200
        // separate checks could flood the log.
        wrong += (word & 0x3f) != 0 || std::abs(int(word >> 6) - 4 * frames[0][i]) > 1;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(RasterConversion, MakesTheLinesAboveTheDisplayWindowBlack)
{
    // As SD in a D-10 raster: the picture starts below lines of blanking, which must not keep what the block held.
    const PictureTrackInfo_ptr source = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {64, 36});
    const PictureTrackInfo_ptr target = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {64, 40});
    target->m_displayHeight = 36;
    target->m_displayYOffset = 4;
    Bytes grey = filled(64 * 36 * 2, 200);
    // Puts neutral chroma at the even offsets, which turns the fill value 200 into a true grey at
    // the odd ones.
    for (std::size_t chroma = 0; chroma < grey.size(); chroma += 2)
        grey[chroma] = 128;
    const Units output = convert(source, target, {grey});
    ASSERT_EQ(output.size(), 1u);
    ASSERT_EQ(output[0].size(), 64u * 40 * 2);
    const std::size_t line = 64 * 2;
    for (std::size_t y = 0; y < 40; ++y) {
        // Black is luma 16 with chroma 128, not zero bytes, so a block that was merely cleared to
        // zero would fail here as well.
        const std::uint8_t luma = y < 4 ? 16 : 200;
        for (std::size_t x = 0; x < line; x += 2) {
            ASSERT_EQ(output[0][y * line + x], 128) << "line " << y;
            ASSERT_EQ(output[0][y * line + x + 1], luma) << "line " << y;
        }
    }
}

// Every frame has its own level, from 16 up to 16 + 2 * 99 = 214, which still fits a byte. A lost,
// doubled or swapped frame therefore shows up as a wrong value at its index.
TEST_F(RasterConversion, KeepsTheOrderOfAHundredFrames)
{
    const PictureTrackInfo_ptr source = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {64, 36});
    PictureTrackInfo_ptr target = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {32, 18});
    Units frames;
    for (int i = 0; i < 100; ++i)
        frames.push_back(filled(64 * 36 * 2, static_cast<std::uint8_t>(16 + 2 * i)));
    const Units output = convert(source, target, frames);
    ASSERT_EQ(output.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(output[i][1], 16 + 2 * i) << i;
}

TEST_F(RasterConversion, RefusesAFrameOfAnotherSize)
{
    const PictureTrackInfo_ptr source = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {64, 36});
    const PictureTrackInfo_ptr target = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {32, 18});
    // One byte is missing from 64 * 36 * 2 = 4608, which shows that the size is compared exactly
    // and that a short unit is not padded.
    EXPECT_THROW_MESSAGE(convert(source, target, {Bytes(64 * 36 * 2 - 1)}), IOError,
                         L"received an edit unit of size '4607' which doesn't match expected edit unit size 4608");
}

// Each case spoils one property of a target that otherwise equals the source, so the message can
// be traced to that property.
TEST(RasterConversionProcessor, RefusesTemplatesItCannotMake)
{
    struct Case {
        std::function<void(PictureTrackInfo&)> change;
        const wchar_t* message;
    };
    // Offset and size have to fit into the stored raster together, which is why an offset of 8 is
    // reported as a wrong sampled width. A display height of 2000 does not fit into 1080 lines
    // either.
    const Case cases[] = {
        {[](PictureTrackInfo& t) { t.m_storedWidth = 0; }, L"Output stored width can't be zero."},
        {[](PictureTrackInfo& t) { t.m_sampledXOffset = 8; }, L"Output sampled width size is invalid."},
        {[](PictureTrackInfo& t) { t.m_displayHeight = 2000; }, L"Output display height size is invalid."},
        {[](PictureTrackInfo& t) { t.m_pixelFormat = createPixelFormat(COMPONENTORDER_YUYV_4220, COMPONENTTYPE_8BIT); },
         L"Input color component order should be equal to output one."},
        {[](PictureTrackInfo& t) {
             t.m_displayAspectRatio = {4, 3};
         },
         L"Input aspect ratio should be equal to output one."},
        {[](PictureTrackInfo& t) { t.m_frameLayout = FRAME_LAYOUT_MIXED_FIELDS; },
         L"RasterConversionProcessor doesn't support interlacing/deinterlacing."},
        {[](PictureTrackInfo& t) {
             t.m_pixelFormat = createPixelFormat(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_FLOAT);
         },
         L"RasterConversionProcessor is not capable of converting"},
    };
    const PictureTrackInfo_ptr source = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, hd);
    for (const Case& c : cases) {
        const PictureTrackInfo_ptr target = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, hd);
        c.change(*target);
        // The inner handler checks the text and throws again, because EXPECT_THROW has to see the
        // exception itself. A constructor that accepts the target skips the handler and fails at
        // the outer macro.
        EXPECT_THROW(
            try { RasterConversionProcessor(emptySession(), L"Test", source, target); } catch (const BaseException& e) {
                EXPECT_PRED_FORMAT2(testing::IsSubstring, c.message, e.message());
                throw;
            },
            BaseException);
    }
}

// Shows the fallback: a goal that cannot be met still yields proposals, made from the source's own
// interlacing class and not from the goal's raster. Without a goal the list is empty.
TEST(RasterConversionProcessorFactory, OffersLayoutsOfTheSameClassWhenTheRasterIsRefused)
{
    RasterConversionProcessorFactory factory;
    const PictureTrackInfo_ptr source = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {1920, 540});
    source->m_frameLayout = FRAME_LAYOUT_SEPARATE_FIELDS;
    EXPECT_TRUE(factory.targetCapabilities(*source, nullptr).empty());

    // A full-frame goal is of the other interlacing class.
    const PictureTrackInfo_ptr goal = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {1280, 720});
    goal->m_pixelFormat = nullptr;
    const PictureCapabilities candidates = factory.targetCapabilities(*source, goal.get());
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.front()->m_frameLayout, FRAME_LAYOUT_MIXED_FIELDS);
    // The source stores 540 lines for one field. Mixed fields hold both in one raster, hence 2 *
    // 540 = 1080, and not the 720 that the goal asked for.
    EXPECT_EQ(candidates.front()->m_storedHeight, 1080u);
}

// A refresh replaces the input description in a running processor. The target's raster has to
// stay, while the pre-charge of the new input has to reach the output track.
TEST_F(RasterConversion, FollowsASeekWithTheOutputOfTheRefreshedInput)
{
    const PictureTrackInfo_ptr source = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {64, 36});
    const PictureTrackInfo_ptr target = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {32, 18});
    RasterConversionProcessor processor(emptySession(), L"Test", source, target);
    ProcessorHarness harness(processor);
    // The levels 100 and 110 differ from the 120 fed after the refresh, so a frame left over from
    // before would be recognised.
    harness.feed({filled(64 * 36 * 2, 100), filled(64 * 36 * 2, 110)}).drain();

    harness.refresh(withPreCharge(*source, 3));
    const auto announced = qv_track_cast<PictureTrackInfo>(harness.outputTrackInfo());
    // Three frames at 25 per second are 3/25 of a second. The frame size must not change with it
    // and stays 32 * 18 * 2 = 1152 bytes.
    EXPECT_EQ(*announced->m_framePreCharge, Rational64(3, 25));
    EXPECT_EQ(announced->m_storedWidth, 32u);
    EXPECT_EQ(announced->m_boundedEditUnitSize, 32u * 18 * 2);

    // Only frames read after the refresh come out.
    harness.feed({filled(64 * 36 * 2, 120)});
    harness.run();
    const Units output = harness.output().units();
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back()[1], 120);
}
