/*
 * Assigns a picture track to a size class and supplies the visible sizes on which that rests. The
 * encoding is asked first: some encodings mean SD at any size, digital cinema JPEG 2000 knows two
 * sizes, and H.264 is treated as a scaled-down proxy. The remaining encodings are classed by their
 * size. Heights are compared in frame lines, so separate fields of 540 lines count as 1080.
 */
#include "Handlers/Picture/Raster.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"

namespace Vantrel {

namespace {

using enum PictureTrackInfo::PictureEssenceEncoding;

Raster cinemaRaster(std::uint32_t width, std::uint32_t height)
{
    if (width == 4096 && height == 2160)
        return Raster::Cinema4K;
    if (width == 2048 && height == 1080)
        return Raster::Cinema2K;
    return Raster::None;
}

/// A proxy stands for the raster that it was scaled down from.
Raster proxyRaster(const PictureTrackInfo& track)
{
    // The heights are halves and quarters of the HD rasters: 360 and 180 stand for 720, and 540
    // and 270 for 1080.
    switch (visibleFrameHeight(track)) {
    case 180:
    case 360: return Raster::Lines720;
    case 270:
    case 540: return Raster::Lines1080;
    case 240:
    case 288:
    case 480:
    case 576: return Raster::SD;
    }
    KIV_THROW(InvalidFormat,
              L"Display height value of '" << track.m_displayHeight << L"' is not supported for h264 media.");
}

bool isHalfHeight1080(const PictureTrackInfo& track)
{
    // A full frame is not doubled, so its 540 lines would miss the case for 1080. The width shows
    // that it is a 1080-line raster with half the lines.
    return track.m_frameLayout == MXF::SDK::Metadata::Structural::FRAME_LAYOUT_FULL_FRAME &&
           track.m_displayHeight == 540 && (track.m_displayWidth == 1440 || track.m_displayWidth == 1920);
}

Raster rasterBySize(const PictureTrackInfo& track)
{
    const std::uint32_t height = visibleFrameHeight(track);
    // Cinema sizes have to be tried first, since 2048 by 1080 would otherwise be classed as
    // `Lines1080` and 4096 by 2160 as `None`.
    if (const Raster cinema = cinemaRaster(track.m_displayWidth, height); cinema != Raster::None)
        return cinema;

    switch (height) {
    case 480:
    case 486:
    case 576: return Raster::SD;
    case 720: return Raster::Lines720;
    case 1080: return Raster::Lines1080;
    // Among the heights of this switch only 2160 also depends on the width.
    case 2160: return track.m_displayWidth == 3840 ? Raster::UHDTV1 : Raster::None;
    case 4320: return Raster::UHDTV2;
    default: return isHalfHeight1080(track) ? Raster::Lines1080 : Raster::None;
    }
}

} // namespace

Raster classifyRaster(const PictureTrackInfo& track)
{
    switch (track.m_pictureEssenceEncoding) {
    case ASSETINFO_PICTUREESSENCEENCODING_D10_30:
    case ASSETINFO_PICTUREESSENCEENCODING_D10_40:
    case ASSETINFO_PICTUREESSENCEENCODING_D10_50:
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML_I_FRAME:
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML_LONG_GOP:
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML_NO_I_FRAME:
    case ASSETINFO_PICTUREESSENCEENCODING_IEC_DV:
    case ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25:
    case ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50:
    case ASSETINFO_PICTUREESSENCEENCODING_J2K_SD:
    case ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1:
    case ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1M:
    case ASSETINFO_PICTUREESSENCEENCODING_JFIF_14_1:
    case ASSETINFO_PICTUREESSENCEENCODING_JFIF_15_1S: return Raster::SD;
    case ASSETINFO_PICTUREESSENCEENCODING_J2K_DIGITAL_CINEMA:
    case ASSETINFO_PICTUREESSENCEENCODING_J2K_AMD_2K_DIGITAL_CINEMA:
    case ASSETINFO_PICTUREESSENCEENCODING_J2K_AMD_4K_DIGITAL_CINEMA:
        // There is no fallback to the other classes: a size that is neither 2048 by 1080 nor 4096
        // by 2160 gives `None`.
        return cinemaRaster(track.m_displayWidth, visibleFrameHeight(track));
    default: return PictureTrackInfoHandler::isH264(track) ? proxyRaster(track) : rasterBySize(track);
    }
}

std::uint32_t visibleWidth(const PictureTrackInfo& track)
{
    // With no display width, a sampled width of 1440 wins over a stored 1920. The result is 0 only
    // if all three are 0.
    return givenOr(track.m_displayWidth, givenOr(track.m_sampledWidth, track.m_storedWidth));
}

std::uint32_t visibleHeight(const PictureTrackInfo& track)
{
    return givenOr(track.m_displayHeight, givenOr(track.m_sampledHeight, track.m_storedHeight));
}

std::uint32_t visibleFrameHeight(const PictureTrackInfo& track)
{
    return visibleHeight(track) * PictureTrackInfoHandler::frameHeightMultiplier(track);
}

} // namespace Vantrel
