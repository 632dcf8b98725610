#pragma once

#include "Model/SoundTrackInfo.h"

#include <compare>
#include <cstdint>
#include <span>
#include <string_view>

namespace Vantrel::Processors {

inline constexpr std::string_view AAC_PRESET = "aac";

/// One way in which Kestrix encodes AAC.
struct AacOperatingPoint {
    auto operator<=>(const AacOperatingPoint&) const = default;

    std::uint32_t mpegVersion = 0;
    std::uint32_t channelCount = 0;
    std::uint32_t samplingRate = 0;
    std::uint32_t bitRate = 0; ///< In bits per second.
};

/// 2 or 4. Throws `NotImplemented` for any encoding but plain AAC LC.
std::uint32_t kxAacMpegVersion(SoundTrackInfo::SoundEssenceEncoding encoding);

/// The points from `low` up to but not including `high`, in ascending order. Kestrix is asked once in a process;
/// if it does not answer, `InvalidState` is thrown and the next call asks again.
std::span<const AacOperatingPoint> aacOperatingPointsRange(const AacOperatingPoint& low, const AacOperatingPoint& high);

} // namespace Vantrel::Processors
