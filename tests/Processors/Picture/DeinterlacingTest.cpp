#include "Handlers/PictureTrackInfoHandler.h"
#include "Processors/Picture/DeinterlacingKernels.h"
#include "Processors/Picture/SimpleDeinterlacingProcessor.h"
#include "tests/Processors/Picture/PictureTracks.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/ProcessorHarness.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

using namespace PictureTests;
using namespace TestSupport;
using namespace Vantrel::Exceptions;
using namespace Vantrel::Processors;
using namespace MXF::SDK::Metadata::Structural;

namespace {

/// A 4:2:2 planar frame of one pixel pair per line: luma per line, and chroma of the line's first pixel.
struct Frame422 {
    std::vector<std::array<std::uint8_t, 2>> luma;
    std::vector<std::uint8_t> cb, cr;

    Bytes bytes() const
    {
        Bytes out;
        for (const auto& line : luma)
            out.insert(out.end(), line.begin(), line.end());
        out.insert(out.end(), cb.begin(), cb.end());
        out.insert(out.end(), cr.begin(), cr.end());
        return out;
    }
};

Bytes deinterlaced(const Deinterlacing::Geometry& geometry, const Bytes& source)
{
    Bytes target(source.size(), 0xAA);
    Deinterlacing::deinterlace(geometry, source.data(), target.data());
    return target;
}

} // namespace

TEST(DeinterlacingKernel, KeepsOrInterpolatesEachPixelOfTheSecondField)
{
    // Lines 0 to 3; the second field is lines 1 and 3. Line 1 compares with itself (P = C), line 3 with line 1 and
    // uses itself below (B = C).
    struct Case {
        std::uint8_t line0, line1, line2, line3;
        std::uint8_t expected1, expected3;
    };
    const Case cases[] = {
        // line 1: p = c = 50, a = 40, b = 40: left side 0, so the mean of a and b.
        {40, 50, 40, 50, 40, 45},
        // line 3 against p = 100, c = 200, a = 100, b = 200 (itself) keeps c: (a-b)^2 + (p-c)^2 > ((p+c)-(a+b))^2.
        {100, 100, 100, 200, 100, 200},
        // The mean drops the remainder: a = 10, b = 13.
        {10, 10, 13, 13, 11, 13},
    };
    const Deinterlacing::Geometry geometry{2, 4, false, true};
    for (const Case& c : cases) {
        Frame422 frame{{{c.line0, c.line0}, {c.line1, c.line1}, {c.line2, c.line2}, {c.line3, c.line3}},
                       {10, 20, 30, 40},
                       {50, 60, 70, 80}};
        const Bytes out = deinterlaced(geometry, frame.bytes());
        EXPECT_EQ(out[0], c.line0);
        EXPECT_EQ(out[2], c.expected1);
        EXPECT_EQ(out[4], c.line2);
        EXPECT_EQ(out[6], c.expected3);
    }

    // Chroma follows the luma decision of the even pixel: kept from C, or the mean of A and B.
    Frame422 moving{{{0, 0}, {100, 100}, {200, 200}, {0, 0}}, {10, 20, 30, 40}, {50, 60, 70, 80}};
    const Bytes out = deinterlaced(geometry, moving.bytes());
    EXPECT_EQ(out[2], 100);
    EXPECT_EQ(out[9], 20);  // cb of line 1, kept
    EXPECT_EQ(out[13], 60); // cr of line 1, kept
}

TEST(DeinterlacingKernel, PutsSeparateFieldsOnTheirLinesAndCopiesAnOddLastLine)
{
    // 4:2:0, width 4, two fields of 2 lines: field 1 has luma 10, field 2 luma 20, each with its own chroma.
    Bytes separate;
    for (const std::uint8_t value : {10, 20}) {
        separate.insert(separate.end(), 8, value);
        separate.insert(separate.end(), 2, value + 1);
        separate.insert(separate.end(), 2, value + 2);
    }
    const Bytes out = deinterlaced({4, 4, true, false}, separate);
    // Line 1 lies between two first-field lines and takes their value; the last line, with itself below, does not
    // pass the motion test either and takes the mean of 10 and 20. Chroma is the first field's.
    EXPECT_EQ(out,
              (Bytes{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 15, 15, 15, 15, 11, 11, 11, 11, 12, 12, 12, 12}));

    // Three lines of 4:2:2: the last, even line has no partner and is copied rather than left unwritten.
    const Bytes odd = {1, 1, 2, 2, 3, 3, 7, 8, 9, 4, 5, 6};
    const Bytes copied = deinterlaced({2, 3, false, true}, odd);
    EXPECT_EQ(copied[4], 3);
    EXPECT_EQ(copied[8], 9);
    EXPECT_EQ(copied[11], 6);
}

TEST(SimpleDeinterlacingProcessor, MakesFullFramesOfMixedFieldsAndRefusesShortUnits)
{
    PictureTrackInfo_ptr source = uncompressed(COMPONENTORDER_YUV_4220_PLANAR, COMPONENTTYPE_8BIT, {64, 8});
    source->m_frameLayout = FRAME_LAYOUT_MIXED_FIELDS;
    SimpleDeinterlacingProcessorFactory factory;
    const PictureCapabilities candidates = factory.targetCapabilities(*source, nullptr);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates.front()->m_frameLayout, FRAME_LAYOUT_FULL_FRAME);

    // White lines in the first field and black in the second: no motion test keeps the black.
    Bytes frame;
    for (int y = 0; y < 8; ++y)
        frame.insert(frame.end(), 64, y % 2 == 0 ? 235 : 16);
    frame.insert(frame.end(), 64 * 8, 128);
    const Processor_ptr processor =
        factory.createTransformProcessor(emptySession(), L"Test", {}, source, candidates.front());
    ProcessorHarness harness(*processor);
    const Units output = harness.process({frame, frame});
    ASSERT_EQ(output.size(), 2u);
    // Black lines between white ones become white; the last, with itself below, the mean of both.
    const int expected[] = {235, 235, 235, 235, 235, 235, 235, 125};
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(output[0][y * 64], expected[y]) << y;

    const Processor_ptr again =
        factory.createTransformProcessor(emptySession(), L"Test", {}, source, candidates.front());
    ProcessorHarness shortUnit(*again);
    EXPECT_THROW_MESSAGE(shortUnit.process({Bytes(frame.size() - 1)}), InvalidValue,
                         L"received an edit unit of size 1023 instead of the source frame size 1024.");

    source->m_sampledTopness = 0;
    EXPECT_TRUE(factory.targetCapabilities(*source, nullptr).empty());
    const PictureTrackInfo_ptr packed = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {64, 8});
    packed->m_frameLayout = FRAME_LAYOUT_MIXED_FIELDS;
    EXPECT_TRUE(factory.targetCapabilities(*packed, nullptr).empty());
}

TEST(SimpleDeinterlacingProcessor, LeavesAStillPictureAsItWas)
{
    PictureTrackInfo_ptr source = uncompressed(COMPONENTORDER_YUV_4220_PLANAR, COMPONENTTYPE_8BIT, {1920, 1080});
    source->m_frameLayout = FRAME_LAYOUT_MIXED_FIELDS;
    const PictureTrackInfo_ptr target =
        SimpleDeinterlacingProcessorFactory().targetCapabilities(*source, nullptr).front();
    SimpleDeinterlacingProcessor processor(emptySession(), L"Test", source, target);
    ProcessorHarness harness(processor);
    const Bytes bars = ffmpegFrames("smptehdbars=size=1920x1080", "yuv422p", 1).at(0);
    const Units output = harness.process({bars});
    ASSERT_EQ(output.size(), 1u);
    EXPECT_LT(meanDifference(output[0], bars), 0.1);
    for (const std::size_t y : {0, 2, 540, 1078})
        EXPECT_TRUE(std::equal(bars.begin() + y * 1920, bars.begin() + (y + 1) * 1920, output[0].begin() + y * 1920));
    writePng(output[0], {1920, 1080}, "yuv422p", testing::TempDir() + "deinterlaced.png");
}
