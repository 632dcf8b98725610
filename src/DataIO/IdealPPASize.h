#pragma once

#include "Model/Forward.h"

#include <cstdint>

namespace Vantrel::DataIO {

/// The bytes that a push/pull adapter should hold for the track.
std::uint64_t idealPPASize(const EssenceTrackInfo& track);

/// The bytes that `editUnits` of the track take, at most 128 MiB but never less than one uncompressed picture.
/// A track whose edit units cannot be sized gets the usual capacity.
std::uint64_t idealPPASize(const EssenceTrackInfo& track, std::uint64_t editUnits);

} // namespace Vantrel::DataIO
