/*
 * Decides whether the picture of a track keeps within the application's limits. The facts that the
 * rules need are first worked out once and gathered in an Image; then component levels, sampling,
 * frame size and encoding are checked, and last the combinations allowed for interlaced or
 * progressive pictures. The later checks lean on the earlier ones, for instance in taking anything
 * that is not 4:2:2 for 4:4:4. Finding the colorimetry system and judging the encoding are virtual
 * calls, so a derived validator can replace these two and keep the rest.
 */
#include "IMF/Validation/IMFApplication2Validator.h"

#include "Core/Rates.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "IMF/Validation/Clauses.h"
#include "IMF/Validation/ComponentLevels.h"
#include "Kiv/Assert.h"

namespace Vantrel::IMF {

using namespace Core;
using ColorimetrySystem = IMFApplication2Validator::ColorimetrySystem;
using enum IMFApplication2Validator::ColorimetrySystem;
using enum PictureTrackInfo::PictureEssenceEncoding;

namespace {

struct Raster {
    // Limits are inclusive and each side is compared with its own: 1080 x 1920 does not fit in
    // 1920 x 1080, because 1920 is more than the height allowed.
    bool fitsIn(const Raster& limit) const { return width <= limit.width && height <= limit.height; }

    std::uint32_t width;
    std::uint32_t height;
};

constexpr Raster hd{1920, 1080};
constexpr Raster uhd{3840, 2160};
constexpr Raster largest2K{2048, 1556};
constexpr Raster largest4K{4096, 3112};

/// What the tables of image characteristics speak of.
struct Image {
    Raster raster;
    std::uint32_t depth;
    ColorimetrySystem system;
    bool isRGB;
    // Set from the horizontal subsampling alone. Once validateSampling has passed, false can only
    // mean 4:4:4.
    bool is422;
    Rational32 frameRate;
};

std::wstring definedInImageTables()
{
    return definedInBoth(L"Table 2", L"Table 3");
}

// Width and height each take the first size that isn't 0, in the order display, sampled, stored.
// The height is then multiplied to get that of a whole frame: 540 with a multiplier of 2 gives
// 1080, which is what the limits are compared with.
Raster frameRaster(const PictureTrackInfo& track)
{
    const auto firstGiven = [](std::uint32_t display, std::uint32_t sampled, std::uint32_t stored) {
        return display != 0 ? display : sampled != 0 ? sampled : stored;
    };
    return {firstGiven(track.m_displayWidth, track.m_sampledWidth, track.m_storedWidth),
            firstGiven(track.m_displayHeight, track.m_sampledHeight, track.m_storedHeight) *
                PictureTrackInfoHandler::frameHeightMultiplier(track)};
}

// Only the data that belongs to the color model is looked at. isRGB is false for every model but
// RGB, so the second branch takes all the others. The pointer-like members are tested before they
// are dereferenced.
void validateComponentData(const PictureTrackInfo& track, const Image& image)
{
    if (image.isRGB) {
        if (!track.m_rgbaData) {
            KIV_THROW(InvalidValue, L"For RGB sampling RGB data (Component Min Ref, Component Max Ref) shall be present"
                                        << definedInBoth(L"Table 10", L"Table 6"));
        }
        validateRGBAData(*track.m_rgbaData, image.system, image.depth);
    } else {
        if (!track.m_cdciData) {
            KIV_THROW(InvalidValue,
                      L"For YCbCr sampling CDCI data (Black Ref Level, White Ref Level, Color Range) shall be present"
                          << definedInBoth(L"Table 12", L"Table 7"));
        }
        validateCDCIData(*track.m_cdciData, image.system, image.depth);
    }
}

// A horizontal subsampling of 1 is 4:4:4 and 2 is 4:2:2. The vertical one must be 1, which rules
// out 4:2:0 with its 2 and 2.
void validateSampling(const PictureTrackInfo& track)
{
    const std::uint32_t horizontal = PictureTrackInfoHandler::horizontalSubsampling(track);
    const std::uint32_t vertical = PictureTrackInfoHandler::verticalSubsampling(track);
    if (!isOneOf(horizontal, {1, 2}) || vertical != 1) {
        KIV_THROW(InvalidValue, L"Sampling shall be 4:4:4 or 4:2:2. Actual horizontalSubsampling: "
                                    << horizontal << L" verticalSubsampling: " << vertical << definedInImageTables());
    }
}

// The outer bounds for every picture; the narrower ones follow later by system. It is also the
// place where 0 is refused, since fitsIn would accept an empty frame.
void validateFrameSize(const Raster& raster)
{
    if (raster.width == 0 || raster.width > largest4K.width)
        KIV_THROW(InvalidValue, L"Unsupported Image Frame Width. Actual: " << raster.width << definedInImageTables());
    if (raster.height == 0 || raster.height > largest4K.height)
        KIV_THROW(InvalidValue, L"Unsupported Image Frame Height. Actual: " << raster.height << definedInImageTables());
}

// The clause is a parameter because the same test serves limits from different tables.
void requireRasterWithin(const Raster& raster, const Raster& limit, const std::wstring& definedIn)
{
    if (!raster.fitsIn(limit)) {
        KIV_THROW(InvalidValue, L"Unsupported Image Frame Width " << raster.width << L" or Image Frame Height "
                                                                  << raster.height << definedIn);
    }
}

/// The limits of Application #2 without its extension.
void requireBasicImage(const Image& image)
{
    requireRasterWithin(image.raster, hd, definedInApp2(L"Table 2"));
    if (!isOneOf(image.depth, {8, 10}))
        KIV_THROW(InvalidValue, L"Unsupported Pixel Bit Depth " << image.depth << definedInApp2(L"Table 2"));
}

// Interlaced pictures get the basic limits and nothing from the extension. A 1920 x 1080 picture
// at 10 bits in COLOR_3 passes the first two checks, but at a rate of 50 it fails the third,
// although progressive pictures may have that rate.
void validateInterlaced(const Image& image)
{
    const std::wstring definedIn = definedInApp2(L"Table 2");
    requireBasicImage(image);
    if (!isOneOf(image.system, {COLOR_1, COLOR_2, COLOR_3}))
        KIV_THROW(InvalidValue, L"Unsupported Colorimetry " << image.system << definedIn);
    KIV_REQUIRE(isOneOf(image.frameRate, {RATE_25, RATE_30, RATE_2997}), InvalidValue,
                L"Unsupported Frame Rate" << definedIn);
    KIV_REQUIRE(image.is422, InvalidValue, L"Sampling shall be 4:2:2" << definedIn);
    KIV_REQUIRE(!image.isRGB, InvalidValue, L"Color Component shall be YCbCr" << definedIn);
}

void requireDepth(const Image& image, std::initializer_list<std::uint32_t> depths)
{
    if (!isOneOf(image.depth, depths)) {
        KIV_THROW(InvalidValue, L"Unsupported Pixel Bit Depth " << image.depth << L" for COLOR." << image.system
                                                                << definedInApp2E(L"Table 3"));
    }
}

// Besides the sampling this holds the frame to 3840 x 2160. requireRGB444 has no such limit, so
// RGB is bound only by the 4096 x 3112 of validateFrameSize.
void requireYCbCr422(const Image& image)
{
    const std::wstring definedIn = definedInApp2E(L"Table 3");
    requireRasterWithin(image.raster, uhd, definedIn);
    KIV_REQUIRE(!image.isRGB, InvalidValue, L"Color Component shall be YCbCr" << definedIn);
    KIV_REQUIRE(image.is422, InvalidValue, L"Sampling shall be 4:2:2" << definedIn);
}

void requireRGB444(const Image& image)
{
    KIV_REQUIRE(image.isRGB, InvalidValue, L"Color Component shall be RGB" << definedInApp2E(L"Table 3"));
    KIV_REQUIRE(!image.is422, InvalidValue, L"Sampling shall be 4:4:4" << definedInApp2E(L"Table 3"));
}

// The color model picks the rule, and the sampling must then agree with it: RGB with 4:2:2 is
// refused with the message about 4:4:4.
void requireYCbCr422OrRGB444(const Image& image)
{
    image.isRGB ? requireRGB444(image) : requireYCbCr422(image);
}

// Each system has its own set of depths, samplings and sizes. Frame rates are left to
// validateProgressive.
void validateProgressiveSamples(const Image& image)
{
    switch (image.system) {
    case COLOR_1:
    case COLOR_2: return requireBasicImage(image);
    case COLOR_3:
        requireDepth(image, {8, 10});
        // Here the sampling and not the color model picks the limit: 4096 x 2160 passes in 4:4:4
        // but is too wide in 4:2:2.
        return requireRasterWithin(image.raster, image.is422 ? uhd : largest4K, definedInApp2E(L"Table 3"));
    case COLOR_4: requireDepth(image, {8, 10}); return requireYCbCr422(image);
    case COLOR_5: requireDepth(image, {10, 12}); return requireYCbCr422OrRGB444(image);
    case COLOR_6: requireDepth(image, {10, 12, 16}); return requireRGB444(image);
    case COLOR_7: requireDepth(image, {10, 12, 16}); return requireYCbCr422OrRGB444(image);
    }
    // A value outside the enumeration matches no case and arrives here.
    refuseUnknownColorimetry();
}

void validateProgressive(const Image& image)
{
    validateProgressiveSamples(image);
    const bool isUsualRate =
        isOneOf(image.frameRate, {RATE_24, RATE_2398, RATE_25, RATE_30, RATE_2997, RATE_50, RATE_5994, RATE_60});
    // 120 needs both RGB and one of these systems. COLOR_7 at 120 passes as RGB and is refused as
    // YCbCr, while both may use the usual rates.
    const bool allows120 = image.isRGB && isOneOf(image.system, {COLOR_3, COLOR_5, COLOR_6, COLOR_7});
    KIV_REQUIRE(isUsualRate || (allows120 && image.frameRate == RATE_120), InvalidValue,
                L"Unsupported Frame Rate" << definedInImageTables());
}

} // namespace

void IMFApplication2Validator::validatePictureTrackInfo(const PictureTrackInfo& track) const
{
    // The system comes from a virtual call, so a derived validator may already throw here, before
    // the first check below.
    const Image image{.raster = frameRaster(track),
                      .depth = PictureTrackInfoHandler::componentDepth(track),
                      .system = determineColorimetrySystem(track),
                      .isRGB = PictureTrackInfoHandler::colorModel(track) == COLORMODEL_RGB,
                      .is422 = PictureTrackInfoHandler::horizontalSubsampling(track) == 2,
                      .frameRate = track.m_editRate};

    validateComponentData(track, image);
    validateSampling(track);
    validateFrameSize(image.raster);
    // Gets the frame's size as worked out above, which validateFrameSize has by now shown to be
    // neither 0 nor above the 4K limit.
    validateEncodingProfile(track, image.raster.width, image.raster.height);
    if (PictureTrackInfoHandler::interlaced(track))
        validateInterlaced(image);
    else
        validateProgressive(image);
}

void IMFApplication2Validator::validateEncodingProfile(const PictureTrackInfo& track, std::uint32_t width,
                                                       std::uint32_t height) const
{
    const Raster raster{width, height};
    const PictureTrackInfo::PictureEssenceEncoding encoding = track.m_pictureEssenceEncoding;
    bool allowed = true;
    // The size decides which profiles are open: 1920 x 1080 and even 2048 x 1556 need a 2K
    // encoding, 3840 x 2160 needs a 4K one. Lossy and reversible are equally accepted.
    if (raster.fitsIn(largest2K)) {
        allowed = isOneOf(encoding, {ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_2K_LOSSY,
                                     ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_2K_REVERSIBLE});
    } else if (width > largest2K.width && raster.fitsIn(largest4K)) {
        allowed = isOneOf(encoding, {ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_4K_LOSSY,
                                     ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_4K_REVERSIBLE});
    }
    if (!allowed) {
        KIV_THROW(InvalidValue, L"Unsupported JPEG 2000 Profile. Actual: " << Kiv::Basic::enumToWString(encoding)
                                                                           << definedInApp2E(L"Table 5"));
    }
}

} // namespace Vantrel::IMF
