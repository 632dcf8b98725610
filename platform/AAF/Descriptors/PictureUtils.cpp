#include "platform/AAF/Descriptors/PictureUtils.h"

namespace Moravel14::Zuvo::Generic::Descriptors {

using StoredBox = MXF::SDK::Types::BoundsBox;

StoredBox toStored(const BoundsBox& box)
{
    const auto term = [](const Rational32& value) {
        return StoredBox::Fraction{value.numerator(), value.denominator()};
    };
    return {term(box.positionX), term(box.positionY), term(box.width), term(box.height)};
}

std::optional<BoundsBox> fromStored(const StoredBox& box)
{
    for (const StoredBox::Fraction& term : {box.positionX, box.positionY, box.width, box.height}) {
        if (term.denominator == 0)
            return std::nullopt;
    }
    const auto value = [](const StoredBox::Fraction& term) { return Rational32(term.numerator, term.denominator); };
    return BoundsBox{value(box.positionX), value(box.positionY), value(box.width), value(box.height)};
}

namespace GenericPictureEssenceDescriptorUtils {

PictureRectangles rectanglesOf(const GenericPictureEssenceDescriptor& descriptor)
{
    const auto axis = [](const auto& stored, const auto& sampled, const auto& display, const auto& sampledOffset,
                         const auto& displayOffset) {
        const std::uint32_t sampledSize = sampled().value_or(stored().value_or(0));
        return PictureRectangles::Axis{stored().value_or(0), sampledSize, display().value_or(sampledSize),
                                       sampledOffset().value_or(0), displayOffset().value_or(0)};
    };
    const GenericPictureEssenceDescriptor& d = descriptor;
    return {d.aspectRatio().value_or(0),
            axis(d.storedWidth, d.sampledWidth, d.displayWidth, d.sampledXOffset, d.displayXOffset),
            axis(d.storedHeight, d.sampledHeight, d.displayHeight, d.sampledYOffset, d.displayYOffset)};
}

Rational32 imageAspectRatio(const GenericPictureEssenceDescriptor& descriptor)
{
    const std::optional<BoundsBox> valid = fromStored(descriptor.zuvoValidBox().value_or(StoredBox()));
    if (valid && valid->width > 0 && valid->height > 0) {
        const Rational64 exact = Rational64(valid->width) / Rational64(valid->height);
        if (const Rational32 narrow(exact); narrow == exact)
            return narrow;
    }
    return descriptor.aspectRatio().value_or(0);
}

} // namespace GenericPictureEssenceDescriptorUtils
} // namespace Moravel14::Zuvo::Generic::Descriptors
