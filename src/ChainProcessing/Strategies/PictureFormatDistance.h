#pragma once

#include "Model/Forward.h"

#include <cstdint>

// How far picture formats lie apart. The arithmetic wraps.
namespace Vantrel::ChainProcessing::PictureFormatDistance {

/// What the formats' samples, edit rates and encodings differ by.
std::uint32_t between(const PictureTrackInfo& candidate, const PictureTrackInfo& wanted);

/// Whether `candidate` can stand for `wanted`.
bool matches(const PictureTrackInfo& candidate, const PictureTrackInfo& wanted);

/// The effort of one transform: the change that it makes, and a little for the size of its pictures. At least 1.
/// `freeWidening` lets an encoder widen integer samples at no more than a converter's cost; it is for pictures whose
/// samples are still the source's, since a converter that computes new ones should keep their bits.
std::uint32_t computeTransformComplexity(const PictureTrackInfo& from, const PictureTrackInfo& to,
                                         bool freeWidening = false);

} // namespace Vantrel::ChainProcessing::PictureFormatDistance
