#pragma once

#include "platform/AAF/Descriptors/Descriptors.h"
#include "platform/AAF/FramingBoxes.h"

namespace Moravel14::Zuvo::Generic::Descriptors {

/// A box as the descriptor's properties take and give it. A stored box with a zero denominator gives nothing.
MXF::SDK::Types::BoundsBox toStored(const BoundsBox& box);
std::optional<BoundsBox> fromStored(const MXF::SDK::Types::BoundsBox& box);

namespace GenericPictureEssenceDescriptorUtils {

/// For `computeValidBox` and its kin. An absent sampled size is the stored one, an absent display size the sampled one.
PictureRectangles rectanglesOf(const GenericPictureEssenceDescriptor& descriptor);

/// That of the valid box or, without a usable one, the property; 0 if that is unknown too.
Rational32 imageAspectRatio(const GenericPictureEssenceDescriptor& descriptor);

} // namespace GenericPictureEssenceDescriptorUtils

} // namespace Moravel14::Zuvo::Generic::Descriptors
