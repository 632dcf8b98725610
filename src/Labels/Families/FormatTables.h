#pragma once

// The vocabulary in which the families list their formats.

#include "Labels/Families/Families.h"
#include "Utilities/Media/ChromaSubsampling.h"
#include "platform/MXF/Types/FrameLayout.h"

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

using Encoding = PictureTrackInfo::PictureEssenceEncoding;
using enum PictureTrackInfo::PictureEssenceEncoding;

constexpr std::uint32_t bitOf(SignalStandard standard)
{
    return 1u << static_cast<int>(standard);
}

/// A set of signal standards. A complement also holds the rasters of no standard.
enum Rasters : std::uint32_t {
    R_480I = bitOf(SignalStandard::kSS_525_60_I),
    R_480P = bitOf(SignalStandard::kSS_525_60_P),
    R_576I = bitOf(SignalStandard::kSS_625_50_I),
    R_576P = bitOf(SignalStandard::kSS_625_50_P),
    R_1080I = bitOf(SignalStandard::kSS_1080_I),
    R_1080P = bitOf(SignalStandard::kSS_1080_P),
    R_720P = bitOf(SignalStandard::kSS_720_P),
    R_UHDTV1 = bitOf(SignalStandard::kSS_UHDTV1),
    R_2K = bitOf(SignalStandard::kSS_2K),
    R_4K = bitOf(SignalStandard::kSS_4K),
    ANY_RASTER = ~0u,
};

/// A set of edit rates. A complement also holds the rates that have no name.
enum Rates : std::uint32_t {
    FPS_2398 = 1u << 0,
    FPS_24 = 1u << 1,
    FPS_25 = 1u << 2,
    FPS_2997 = 1u << 3,
    FPS_30 = 1u << 4,
    FPS_4795 = 1u << 5,
    FPS_48 = 1u << 6,
    FPS_50 = 1u << 7,
    FPS_5994 = 1u << 8,
    FPS_60 = 1u << 9,
    FPS_UNNAMED = 1u << 10,

    TV_RATES = FPS_25 | FPS_2997,
    DOUBLE_TV_RATES = FPS_50 | FPS_5994,
    FILM_AND_TV_RATES = FPS_2398 | TV_RATES,
    BROADCAST_RATES = FILM_AND_TV_RATES | DOUBLE_TV_RATES,
    ANY_RATE = ~0u,
};

template <typename Set>
concept RastersOrRates = std::same_as<Set, Rasters> || std::same_as<Set, Rates>;

template <RastersOrRates Set>
constexpr Set operator|(Set a, Set b)
{
    return static_cast<Set>(+a | +b);
}

template <RastersOrRates Set>
constexpr Set allBut(Set set)
{
    return static_cast<Set>(~set);
}

bool isAmong(const RasterTemplate& raster, Rasters rasters);
bool runsAt(const Rational32& editRate, Rates rates);
bool runsAt(const RasterTemplate& raster, Rates rates);

/// The colour model, depth and subsampling of a format.
struct Samples {
    ColorModel colorModel;
    std::uint32_t depth;
    Utilities::ChromaSubsampling subsampling;
};

inline constexpr Samples YUV_411_8{COLORMODEL_YUV, 8, Utilities::SUBSAMPLING_411};
inline constexpr Samples YUV_420_8{COLORMODEL_YUV, 8, Utilities::SUBSAMPLING_420};
inline constexpr Samples YUV_420_10{COLORMODEL_YUV, 10, Utilities::SUBSAMPLING_420};
inline constexpr Samples YUV_422_8{COLORMODEL_YUV, 8, Utilities::SUBSAMPLING_422};
inline constexpr Samples YUV_422_10{COLORMODEL_YUV, 10, Utilities::SUBSAMPLING_422};
inline constexpr Samples RGB_10{COLORMODEL_RGB, 10, Utilities::SUBSAMPLING_444};
inline constexpr Samples RGB_12{COLORMODEL_RGB, 12, Utilities::SUBSAMPLING_444};

inline constexpr std::uint8_t FRAME = MXF::SDK::Metadata::Structural::FRAME_LAYOUT_FULL_FRAME;
inline constexpr std::uint8_t FIELDS = MXF::SDK::Metadata::Structural::FRAME_LAYOUT_SEPARATE_FIELDS;
inline constexpr std::uint8_t ONE_FIELD = MXF::SDK::Metadata::Structural::FRAME_LAYOUT_SINGLE_FIELD;

/// The sampled topness of formats whose lower field comes first.
inline constexpr std::uint8_t LOWER_FIRST = 2;

/// The stored picture of a format, and the lines of it that are shown.
struct Geometry {
    std::uint32_t width;
    std::uint32_t height;
    std::uint8_t layout;
    std::uint32_t displayHeight = 0; ///< 0: all of them.
    std::int32_t displayYOffset = 0;
    std::uint8_t topness = 1;
};

/// What a format looks like for some rasters at some rates.
struct RasterRule {
    Rasters rasters;
    Rates rates;
    Geometry geometry;
    const wchar_t* feature = nullptr; ///< A toggle without which the rule does not apply.
};

/// A class whose encoding and samples are the same for all its rasters.
struct CodecClass {
    std::wstring_view name;
    Encoding encoding;
    Samples samples;
    std::span<const RasterRule> rules;
    std::uint64_t bitRate = PictureTrackInfo::UNSET_BITRATE; ///< Only where the encoding does not imply it.
};

void setCoding(PictureTrackInfo& target, Encoding encoding, const Samples& samples);
void setGeometry(PictureTrackInfo& target, const Geometry& geometry);

/// Sets the geometry of the first rule that applies; false if none does.
bool applyRules(std::span<const RasterRule> rules, const RasterTemplate& raster, PictureTrackInfo& target);
bool applyClass(const CodecClass& codecClass, const RasterTemplate& raster, PictureTrackInfo& target);
/// For a table in which a class has several rows: applies the first of them that has the raster.
bool applyFormats(std::span<const CodecClass> formats, std::wstring_view labelClass, const RasterTemplate& raster,
                  PictureTrackInfo& target);

/// The row of that name, or null.
template <typename Class, std::size_t Count>
const Class* findClass(const Class (&classes)[Count], std::wstring_view name)
{
    const Class* found = std::ranges::find(classes, name, &Class::name);
    return found != std::end(classes) ? found : nullptr;
}

/// The usual message for a class that a family does not have.
std::wstring invalidClassText(const EncodingLabelTokens& tokens, const wchar_t* family);
/// The other one; `subject` ends the sentence.
std::wstring unimplementedClassText(const EncodingLabelTokens& tokens, const wchar_t* subject);

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
