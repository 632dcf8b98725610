/*
 * Checks the arithmetic that places the display rectangle and the larger rectangles around it in
 * units of the aspect ratio, including missing sizes and terms too large for an exact result.
 */
#include "platform/AAF/FramingBoxes.h"

#include <gtest/gtest.h>

namespace {

using namespace Moravel14::Zuvo::Generic::Descriptors;
using namespace GenericPictureEssenceDescriptorUtils;

TEST(FramingBoxes, OuterBoxesExtendTheValidBoxByTheirMargins)
{
    // A sample is 4/704 units wide and 3/288 high; 8 columns and 16 lines precede the display rectangle.
    const PictureRectangles picture{{4, 3}, {736, 720, 704, 16, 8}, {320, 304, 288, 0, 16}};

    // The display rectangle is centred on the origin, so it starts at minus half its size.
    const auto valid = computeValidBox(picture);
    ASSERT_EQ(valid, (BoundsBox{-2, {-3, 2}, 4, 3}));
    // For the width, 720 * 4/704 = 45/11, and the left edge is -2 - 8 * 4/704 = -45/22.
    const auto essence = computeEssenceBox(picture, *valid);
    ASSERT_EQ(essence, (BoundsBox{{-45, 22}, {-5, 3}, {45, 11}, {19, 6}}));
    EXPECT_EQ(computeSourceBox(picture, *essence), (BoundsBox{{-47, 22}, {-5, 3}, {46, 11}, {10, 3}}));
}

TEST(FramingBoxes, NoneWithoutRatioOrSize)
{
    // A zero ratio or size gives no box; the last case has no display height to divide by.
    EXPECT_FALSE(computeValidBox({0, {720, 720, 720}, {576, 576, 576}}));
    EXPECT_FALSE(computeValidBox({{4, 3}, {0, 720, 720}, {576, 576, 576}}));
    EXPECT_FALSE(computeEssenceBox({{4, 3}, {720, 720, 720}, {576, 576, 0}}, {0, 0, 4, 3}));
}

TEST(FramingBoxes, LargeTermsAreApproximatedNotWrapped)
{
    // The exact width is 1920 * 17777777 / 1913, whose numerator of about 3.4 * 10^10 does not fit
    // in 32 bits even in lowest terms.
    const PictureRectangles picture{{17'777'777, 10'000'000}, {1920, 1920, 1913}, {1088, 1088, 1080}};

    const auto essence = computeEssenceBox(picture, computeValidBox(picture).value());
    ASSERT_TRUE(essence);
    EXPECT_NEAR(essence->width.toDouble() / 17'777'777, 1920.0 / 1913, 0.01);
}

} // namespace
