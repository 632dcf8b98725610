#pragma once

#include "platform/MXF/Types/Rational.h"

#include <cstdint>
#include <optional>

namespace Moravel14::Zuvo::Generic::Descriptors {

/// A rectangle in the square units of the displayed picture, whose centre is the origin; y grows downwards.
struct BoundsBox {
    MXF::SDK::Templates::Rational32 positionX;
    MXF::SDK::Templates::Rational32 positionY;
    MXF::SDK::Templates::Rational32 width;
    MXF::SDK::Templates::Rational32 height;

    bool operator==(const BoundsBox&) const = default;
};

/// The three nested rectangles of a picture descriptor (ST 377-1, annex G), in samples, with absent properties
/// already replaced by their defaults. Heights may be per field, as long as all of them are.
struct PictureRectangles {
    /// One direction of the raster.
    struct Axis {
        std::uint32_t stored = 0;
        std::uint32_t sampled = 0;
        std::uint32_t display = 0;
        std::int32_t sampledOffset = 0; ///< From the stored rectangle's edge.
        std::int32_t displayOffset = 0; ///< From the sampled rectangle's edge.
    };

    MXF::SDK::Templates::Rational32 aspectRatio;
    Axis horizontal;
    Axis vertical;
};

/// The framing boxes of a picture: its display (valid), sampled (essence) and stored (source) rectangles, all in the
/// units of the valid box. Each is empty when a size that it needs is zero.
namespace GenericPictureEssenceDescriptorUtils {

/// Width over height is exactly the aspect ratio. Empty also for a ratio that is not positive.
std::optional<BoundsBox> computeValidBox(const PictureRectangles& picture);
std::optional<BoundsBox> computeEssenceBox(const PictureRectangles& picture, const BoundsBox& validBox);
std::optional<BoundsBox> computeSourceBox(const PictureRectangles& picture, const BoundsBox& essenceBox);

} // namespace GenericPictureEssenceDescriptorUtils

} // namespace Moravel14::Zuvo::Generic::Descriptors
