/*
 * Computes the JPEG and JPEG 2000 targets. Most classes go through the shared tables, where a row
 * fixes the coding and its rules give the geometry. Digital cinema has its own path, which finds a
 * container by rate and by standard or height, then a picture by aspect ratio. The stored heights
 * in the JFIF and SD tables exceed the shown ones, and the display offset makes up the difference.
 */
#include "Labels/Families/FormatTables.h"

#include "Kiv/Assert.h"

#include <array>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

namespace {

/// The JFIF formats of fields differ only in their width and in whether both fields are kept.
constexpr std::array<RasterRule, 2> jfifFields(std::uint32_t width, std::uint8_t layout)
{
    // The shown lines end the stored picture: 8 + 288 = 296 and 5 + 243 = 248. Both stored heights
    // are whole numbers of 8-line JPEG blocks, 37 and 31.
    return {{
        {allBut(R_480I), FPS_25, {width, 296, layout, 288, 8}},
        {allBut(R_576I), FPS_2997, {width, 248, layout, 243, 5, LOWER_FIRST}},
    }};
}

constexpr auto jfif10 = jfifFields(720, FIELDS);
constexpr auto jfif10m = jfifFields(288, ONE_FIELD);
constexpr auto jfif15s = jfifFields(352, ONE_FIELD);

constexpr Geometry frame625{720, 592, FRAME, 576, 16};

// The order matters at 24 fps: the last row takes any raster, so ahead of the second it would give
// 496 lines to 576p too. As it stands, only 480p gets past the second row at that rate.
constexpr RasterRule jfif14[] = {
    {ANY_RASTER, FPS_25, frame625},
    {allBut(R_480P), FPS_24, frame625},
    {ANY_RASTER, FPS_2398 | FPS_24, {720, 496, FRAME, 486, 10}},
};

constexpr CodecClass jfifClasses[] = {
    {L"10:1", ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1, YUV_422_8, jfif10},
    {L"10:1m", ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1M, YUV_422_8, jfif10m},
    {L"14:1", ASSETINFO_PICTUREESSENCEENCODING_JFIF_14_1, YUV_422_8, jfif14},
    {L"15:1s", ASSETINFO_PICTUREESSENCEENCODING_JFIF_15_1S, YUV_422_8, jfif15s},
};

// Here 480 lines are shown, not the 486 of the JFIF tables, so the offsets differ: 16 + 480 = 496
// for the frame and 8 + 240 = 248 for a field.
constexpr RasterRule j2kSD[] = {
    {R_480P, FPS_2398 | FPS_24, {720, 496, FRAME, 480, 16}},
    {R_576P, FPS_24 | FPS_25, frame625},
    {R_576I, FPS_25, {720, 296, FIELDS, 288, 8}},
    {R_480I, FPS_2997, {720, 248, FIELDS, 240, 8, LOWER_FIRST}},
};

constexpr RasterRule j2kHD[] = {
    {R_1080P, FILM_AND_TV_RATES | FPS_24, {1920, 1080, FRAME}},
    {R_720P, BROADCAST_RATES, {1280, 720, FRAME}},
    {R_1080I, TV_RATES, {1920, 540, FIELDS}},
};

// As a complement this also takes rates that have no name.
constexpr Rates imfRates = allBut(FPS_48);

constexpr RasterRule imf2K[] = {
    {R_1080P, imfRates, {1920, 1080, FRAME}},
    {R_2K, imfRates, {2048, 1080, FRAME}},
};

constexpr RasterRule imfUHD{R_UHDTV1, imfRates, {3840, 2160, FRAME}};
constexpr RasterRule imf4KYUV[] = {imfUHD};
// Only the RGB classes have a 4096 by 2160 picture; with IMF-YCrCb a 4K raster finds no rule.
constexpr RasterRule imf4KRGB[] = {imfUHD, {R_4K, imfRates, {4096, 2160, FRAME}}};

/// An IMF class has one row for each profile.
constexpr CodecClass j2kFormats[] = {
    {L"SD", ASSETINFO_PICTUREESSENCEENCODING_J2K_SD, YUV_422_10, j2kSD},
    {L"HD", ASSETINFO_PICTUREESSENCEENCODING_J2K_HD, YUV_422_10, j2kHD},
    {L"IMF-YCrCb", ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_2K_LOSSY, YUV_422_10, imf2K},
    {L"IMF-YCrCb", ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_4K_LOSSY, YUV_422_10, imf4KYUV},
    {L"IMF-RGB-10bit", ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_2K_LOSSY, RGB_10, imf2K},
    {L"IMF-RGB-10bit", ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_4K_LOSSY, RGB_10, imf4KRGB},
    {L"IMF-RGB-12bit", ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_2K_LOSSY, RGB_12, imf2K},
    {L"IMF-RGB-12bit", ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_4K_LOSSY, RGB_12, imf4KRGB},
};

/// A digital-cinema container, with the full, flat and scope pictures that it can hold. Their pixels are square.
struct CinemaProfile {
    Encoding encoding;
    Rasters container;
    Rates rates;
    // computeDigitalCinema compares the raster's aspect ratio with width to height of these, which
    // works because the pixels are square.
    Geometry pictures[3];
};

constexpr CinemaProfile cinemaProfiles[] = {
    {ASSETINFO_PICTUREESSENCEENCODING_J2K_AMD_2K_DIGITAL_CINEMA,
     R_2K,
     FPS_24 | FPS_48,
     {{2048, 1080, FRAME}, {1998, 1080, FRAME}, {2048, 858, FRAME}}},
    {ASSETINFO_PICTUREESSENCEENCODING_J2K_AMD_4K_DIGITAL_CINEMA,
     R_4K,
     FPS_24,
     {{4096, 2160, FRAME}, {3996, 2160, FRAME}, {4096, 1716, FRAME}}},
};

bool fits(const RasterTemplate& raster, const CinemaProfile& profile)
{
    // One matching height is enough, so 1080p at 24 fps fits the 2K profile without being
    // signalled as 2K.
    const auto hasItsHeight = [&](const Geometry& picture) { return picture.height == raster.m_height; };
    return runsAt(raster, profile.rates) &&
           (isAmong(raster, profile.container) || std::ranges::any_of(profile.pictures, hasItsHeight));
}

Rational32 aspectRatioOf(const Geometry& picture)
{
    return {static_cast<int>(picture.width), static_cast<int>(picture.height)};
}

bool computeDigitalCinema(const RasterTemplate& raster, PictureTrackInfo& target)
{
    const auto profile = std::ranges::find_if(cinemaProfiles, [&](const auto& each) { return fits(raster, each); });
    if (profile == std::end(cinemaProfiles))
        return false;
    // The ratio must match exactly. A 16:9 raster of 1080 lines at 24 fps fits the 2K profile by
    // height but equals none of its pictures, and is refused.
    const auto picture = std::ranges::find(profile->pictures, raster.m_aspectRatio, aspectRatioOf);
    if (picture == std::end(profile->pictures))
        return false;

    // Nothing is written until both searches have succeeded, so a refused raster leaves the target
    // as it was.
    setCoding(target, profile->encoding, {COLORMODEL_XYZ, 12, Utilities::SUBSAMPLING_444});
    setGeometry(target, *picture);
    return true;
}

} // namespace

bool computeJFIF(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    const CodecClass* codecClass = findClass(jfifClasses, tokens.labelClass);
    if (!codecClass)
        KIV_THROW(InvalidFormat, unimplementedClassText(tokens, L"JFIF encoding family"));

    // The formats of a single field can be taken from either scan.
    const std::uint8_t layout = codecClass->rules.front().geometry.layout;
    // The rules of a class share one layout, so the first speaks for all. The tables do not check
    // the scan, hence this test: 10:1 needs an interlaced raster and 14:1 a progressive one.
    if (layout != ONE_FIELD && raster.interlaced() != (layout == FIELDS))
        return false;
    // Has to come before the override below: 480p at 24 fps with 576 lines first gets the 496-line
    // frame, which is then replaced by the 592-line one.
    if (!applyClass(*codecClass, raster, target))
        return false;
    // A source may be signalled as 480p and still have the lines of the other system.
    if (layout == FRAME && runsAt(raster, FPS_24) && raster.m_height >= frame625.displayHeight)
        setGeometry(target, frame625);
    return true;
}

bool computeJ2K(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    if (tokens.labelClass == L"DCI")
        return computeDigitalCinema(raster, target);
    // An unknown class must throw, but applyFormats returns false for it just as for an unsuitable
    // raster, so the name is looked up beforehand.
    if (!findClass(j2kFormats, tokens.labelClass))
        KIV_THROW(InvalidFormat, unimplementedClassText(tokens, L"J2K encoding family"));
    return applyFormats(j2kFormats, tokens.labelClass, raster, target);
}

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
