#pragma once

#include <Vantrel/Components/IUzoUnknown.h>

#include <cstdint>

/// Colour-space conversion between packed pictures of one size. Rows have no padding except in v210, words are
/// little-endian, and RGB has video levels like the YUV that it comes from. Safe from several threads at once.
namespace ImageLibrary {

enum ImageFormat : std::uint8_t {
    IMGFMT_GENERIC, ///< No usable format.

    // Rec. 601: UYVY in five sample types, and 8-bit YUYV.
    IMGFMT_CbYCrY_16,
    IMGFMT_CbYCrY_10_6,
    IMGFMT_CbYCrY_S2_14,
    IMGFMT_CbYCrY_FLOAT,
    IMGFMTX_CbYCrY_V210,
    IMGFMT_YCC_422_16,

    // The same in Rec. 709.
    IMGFMT_CbYCrY709_16,
    IMGFMT_CbYCrY709_10_6,
    IMGFMT_CbYCrY709_S2_14,
    IMGFMT_CbYCrY709_FLOAT,
    IMGFMTX_CbYCrY709_V210,
    IMGFMT_YCC709_422_16,

    IMGFMT_BGRA_RAW_32_VIDEO,
    IMGFMT_RGBA_RAW_32_VIDEO,
    IMGFMT_RGB_RAW_INDEX_8,
    IMGFMT_BGRA_10_6,
    IMGFMT_RGBA_10_6,
    IMGFMTX_RGB_10_6,
    IMGFMT_BGRA_S2_14,
    IMGFMT_RGBA_S2_14,
    IMGFMT_RGB_S2_14,
    IMGFMTX_BGRA_16_QTVIDEO,
    IMGFMTX_RGBA_16BE,
    IMGFMTX_ARGB_16BE_QTVIDEO,
    IMGFMTX_RGB_16BE_QTVIDEO,
    IMGFMT_RGBA_FLOAT,
};

inline constexpr _uzoUID IID_IImage = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4A01");

/// Names pixels that the caller owns and keeps alive.
class IImage : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IImage;

    virtual UzoResult SetPixelArray(std::uint32_t width, std::uint32_t height, ImageFormat format,
                                    const void* pixels) = 0;
};

/// True for two different formats of one sample type.
bool imgIsConversionSupported(ImageFormat from, ImageFormat to);

/// Stores a new image, without pixels, with one reference for the caller.
UzoResult imgCreateImage(IImage** image);

/// Overwrites the target's pixels with the source's, in the target's format.
UzoResult imgConvertImage(const IImage& source, IImage& target);

} // namespace ImageLibrary
