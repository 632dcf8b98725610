#pragma once

#include "Core/Rates.h"
#include "Model/PictureTrackInfo.h"

#include <cstdint>
#include <optional>
#include <string_view>

/// The rules of the AVC-Intra classes with a fixed frame size (RP 2027 classes 50 and 100) and of the XAVC-Intra 4K
/// profiles (classes 300 and 480). Bit rates are in bits per second; of a label only the base counts.
namespace Vantrel::Utilities::AVCIntraUtils {

/// True for the four class encodings, and for a track of another encoding whose format and frame size fit a class.
bool rp2027Constrained(const PictureTrackInfo& track);

/// In bytes, without the parameter sets. Throws `InvalidFormat` unless the height is 1080, 720 or 540.
std::uint64_t computeRP2027AVCFrameSize(PictureTrackInfo::PictureEssenceEncoding encoding, std::uint32_t pictureHeight,
                                        const Rational32& editRate);

/// `UNKNOWN_BITRATE` for an encoding other than the two classes of that name.
std::uint64_t computeVideoBitrateAVCIntra(const PictureTrackInfo& track);
std::uint64_t computeVideoBitrateXAVCIntra(const PictureTrackInfo& track);

/// Whether the label names a 4K profile and the track has a raster and rate of those profiles.
bool isXAVC4KIntraProfile(const PictureTrackInfo& track, std::wstring_view label);

/// Throws `InvalidLabel` unless the label names a 4K profile.
std::uint64_t xavc4KIntraProfileMaxBitRate(const Rational32& editRate, std::wstring_view label);

/// The frame size of a 4K profile of constant bit rate that fits the track; otherwise 0.
std::uint32_t computeBoundedEditUnitSize(const PictureTrackInfo& track, std::wstring_view label);

/// Whether the track's maximum bit rate is exactly that of a 4K class at its edit rate.
bool hasXAVC4KIntraProfileMaxBitRate(const PictureTrackInfo& track);

/// The maximum bit rate of the 4K class that lies within 5 % of `bitRate`.
std::optional<std::uint64_t> getMatchingXAVC4KIntraProfileMaxBitRate(const Rational32& editRate, std::uint64_t bitRate);

/// The constant-bit-rate profile of the class that has exactly this maximum; throws `InvalidValue` if none has.
const wchar_t* computeLabelForXAVC4KIntraProfileMaxBitRate(std::uint64_t bitRate);

/// Whether the track is unconstrained 4:2:2 with the raster, rate and maximum bit rate of a 4K class.
bool hasSonyXAVCIntra4KBitRate(const PictureTrackInfo& track);

} // namespace Vantrel::Utilities::AVCIntraUtils
