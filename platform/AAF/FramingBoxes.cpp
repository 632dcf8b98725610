/*
 * Works outwards from the displayed picture: the aspect ratio gives the valid box, its size per
 * display sample gives the essence box, and that one's size per sampled sample gives the source
 * box. The boxes must therefore be computed in this order, each from the one before. Both axes go
 * through `enclosing`, which calculates in 128 bits and narrows only its results.
 */
#include "platform/AAF/FramingBoxes.h"

#include <limits>
#include <utility>

namespace Moravel14::Zuvo::Generic::Descriptors::GenericPictureEssenceDescriptorUtils {

namespace {

using MXF::SDK::Templates::Rational32;

/// Holds the product of three 32-bit terms.
__extension__ using Wide = __int128;

Wide magnitude(Wide value)
{
    return value < 0 ? -value : value;
}

// Remainders of negative terms are negative in C++, so the sign is dropped at the end; dividing by
// the result then keeps the signs of the fraction.
Wide greatestCommonDivisor(Wide a, Wide b)
{
    while (b != 0)
        a = std::exchange(b, a % b);
    return magnitude(a);
}

/// Exact where the reduced terms fit 32 bits, else close; empty when the value itself is too large.
std::optional<Rational32> narrowed(Wide numerator, Wide denominator)
{
    if (denominator == 0)
        return std::nullopt;

    const Wide divisor = greatestCommonDivisor(numerator, denominator);
    numerator /= divisor;
    denominator /= divisor;

    constexpr Wide limit = std::numeric_limits<int>::max();
    // Halving both terms nearly keeps their ratio: 6000000001/4000000 becomes 1500000000/1000000
    // after two rounds.
    while (magnitude(numerator) > limit || magnitude(denominator) > limit) {
        numerator /= 2;
        denominator /= 2;
    }
    // The denominator reaches zero when the numerator needs more halvings than it can take.
    if (denominator == 0)
        return std::nullopt;
    return Rational32(static_cast<int>(numerator), static_cast<int>(denominator));
}

/// A box seen along one axis.
struct Extent {
    Rational32 position;
    Rational32 size;
};

/// The extent of `outerSamples` samples, of which the `innerSamples` from `offset` on cover `inner`.
std::optional<Extent> enclosing(const Extent& inner, std::uint32_t innerSamples, std::int32_t offset,
                                std::uint32_t outerSamples)
{
    if (innerSamples == 0 || outerSamples == 0)
        return std::nullopt;

    const Wide sampleNumerator = inner.size.numerator();
    const Wide sampleDenominator = Wide{inner.size.denominator()} * innerSamples;
    const Wide edgeNumerator = inner.position.numerator();
    const Wide edgeDenominator = inner.position.denominator();

    // Moves the inner edge back by `offset` samples. For 1920 samples of width 16 at -8, lying 4
    // samples inside 1928, a sample is 16/1920 wide: the position becomes -8 - 64/1920 = -241/30
    // and the size 1928 * 16/1920 = 241/15.
    const auto position = narrowed(edgeNumerator * sampleDenominator - offset * sampleNumerator * edgeDenominator,
                                   edgeDenominator * sampleDenominator);
    const auto size = narrowed(outerSamples * sampleNumerator, sampleDenominator);
    if (!position || !size)
        return std::nullopt;
    return Extent{*position, *size};
}

std::optional<BoundsBox> boxOf(const std::optional<Extent>& horizontal, const std::optional<Extent>& vertical)
{
    if (!horizontal || !vertical)
        return std::nullopt;
    return BoundsBox{horizontal->position, vertical->position, horizontal->size, vertical->size};
}

bool hasSizes(const PictureRectangles::Axis& axis)
{
    return axis.stored != 0 && axis.sampled != 0 && axis.display != 0;
}

} // namespace

std::optional<BoundsBox> computeValidBox(const PictureRectangles& picture)
{
    const int width = picture.aspectRatio.numerator();
    const int height = picture.aspectRatio.denominator();
    if (width <= 0 || height <= 0 || !hasSizes(picture.horizontal) || !hasSizes(picture.vertical))
        return std::nullopt;
    // Half the size to each side of the origin: 16:9 gives a box of 16 by 9 at (-8, -9/2).
    return BoundsBox{Rational32(-width, 2), Rational32(-height, 2), Rational32(width), Rational32(height)};
}

std::optional<BoundsBox> computeEssenceBox(const PictureRectangles& picture, const BoundsBox& validBox)
{
    const PictureRectangles::Axis& x = picture.horizontal;
    const PictureRectangles::Axis& y = picture.vertical;
    // Only the ratio of sample counts matters, so heights per field give the same box as heights
    // per frame when the offset is per field as well.
    return boxOf(enclosing({validBox.positionX, validBox.width}, x.display, x.displayOffset, x.sampled),
                 enclosing({validBox.positionY, validBox.height}, y.display, y.displayOffset, y.sampled));
}

std::optional<BoundsBox> computeSourceBox(const PictureRectangles& picture, const BoundsBox& essenceBox)
{
    const PictureRectangles::Axis& x = picture.horizontal;
    const PictureRectangles::Axis& y = picture.vertical;
    return boxOf(enclosing({essenceBox.positionX, essenceBox.width}, x.sampled, x.sampledOffset, x.stored),
                 enclosing({essenceBox.positionY, essenceBox.height}, y.sampled, y.sampledOffset, y.stored));
}

} // namespace Moravel14::Zuvo::Generic::Descriptors::GenericPictureEssenceDescriptorUtils
