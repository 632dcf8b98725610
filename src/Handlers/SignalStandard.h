#pragma once

#include <cstdint>
#include <iosfwd>

namespace Vantrel {

/// The television or cinema signal that follows from a track's raster and rate. It is not the SignalStandard code of
/// an MXF descriptor.
enum class SignalStandard : std::int32_t {
    kSS_Invalid = 0,
    kSS_525_60_I = 1,
    kSS_525_60_P = 2,
    kSS_625_50_I = 3,
    kSS_625_50_P = 4,
    kSS_1080_I = 5,
    kSS_1080_P = 6,
    kSS_720_P = 7,
    kSS_UHDTV1 = 8,
    kSS_UHDTV2 = 9,
    kSS_2K = 10,
    kSS_4K = 11,
};

constexpr bool isSDSignal(SignalStandard signal)
{
    return signal >= SignalStandard::kSS_525_60_I && signal <= SignalStandard::kSS_625_50_P;
}

constexpr bool isHDSignal(SignalStandard signal)
{
    return signal >= SignalStandard::kSS_1080_I && signal <= SignalStandard::kSS_720_P;
}

/// Writes "480i", "1080p", "UHDTV1" and so on.
std::wostream& operator<<(std::wostream& stream, SignalStandard signal);

} // namespace Vantrel
