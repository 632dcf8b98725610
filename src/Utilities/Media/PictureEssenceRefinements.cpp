// The refinements of PictureEssenceCodingMapping.

#include "Utilities/Media/PictureEssenceCodingMapping.h"

#include "Core/Rates.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Utilities/Media/ChromaSubsampling.h"
#include "Utilities/WarningQueue.h"

#include <algorithm>
#include <array>

namespace Vantrel::Utilities::Media {

namespace {

using namespace Core;
using namespace MXF::SDK::Metadata::Structural;
using Encoding = PictureTrackInfo::PictureEssenceEncoding;
using enum PictureTrackInfo::PictureEssenceEncoding;

// In bits per second. The refinements compare these for equality, so a track at 24'999'999 fits
// none of them. Only the 35 Mbps rate also serves as a lower bound, in the MP HL refinement.
constexpr std::uint64_t xdcam18BitRate = 17'500'000;
constexpr std::uint64_t xdcam25BitRate = 25'000'000;
constexpr std::uint64_t xdcam35BitRate = 35'000'000;
constexpr std::uint64_t xdcam50BitRate = 50'000'000;

struct ProxyBitRate {
    Encoding encoding;
    std::uint64_t bitRate;
};

// A row is matched by its exact rate, and the earliest matching row wins, so the order of rows
// matters when a track states two different rates.
constexpr ProxyBitRate proxyBitRates[] = {
    {ASSETINFO_PICTUREESSENCEENCODING_H264_800KBPS, 800'000},
    {ASSETINFO_PICTUREESSENCEENCODING_H264_1500KBPS, 1'500'000},
    {ASSETINFO_PICTUREESSENCEENCODING_H264_2MBPS, 2'000'000},
};

/// A television format in JPEG 2000. Those of HD must be 16:9.
struct J2KFormat {
    Encoding encoding;
    std::uint8_t frameLayout;
    // The height as stored, which for separate fields is that of one field: 540 stands for a frame
    // of 1080 lines, 248 for one of 496.
    std::uint32_t storedHeight;
    // Rows with fewer than five rates leave the remaining places empty. An empty optional equals
    // no rate, so the padding can't match a track.
    std::array<std::optional<Rational32>, 5> editRates;
};

// Each pair of layout and height occurs once. The lookup takes the first row that fits, so a
// further rate for a listed pair belongs in its existing row; a second row for that pair would
// never be reached.
constexpr J2KFormat j2kFormats[] = {
    {ASSETINFO_PICTUREESSENCEENCODING_J2K_SD, FRAME_LAYOUT_FULL_FRAME, 496, {RATE_2398, RATE_24}},
    {ASSETINFO_PICTUREESSENCEENCODING_J2K_SD, FRAME_LAYOUT_FULL_FRAME, 592, {RATE_24, RATE_25}},
    {ASSETINFO_PICTUREESSENCEENCODING_J2K_HD,
     FRAME_LAYOUT_FULL_FRAME,
     720,
     {RATE_2398, RATE_25, RATE_2997, RATE_50, RATE_5994}},
    {ASSETINFO_PICTUREESSENCEENCODING_J2K_HD, FRAME_LAYOUT_FULL_FRAME, 1080, {RATE_2398, RATE_24, RATE_25, RATE_2997}},
    {ASSETINFO_PICTUREESSENCEENCODING_J2K_SD, FRAME_LAYOUT_SEPARATE_FIELDS, 248, {RATE_2997}},
    {ASSETINFO_PICTUREESSENCEENCODING_J2K_SD, FRAME_LAYOUT_SEPARATE_FIELDS, 296, {RATE_25}},
    {ASSETINFO_PICTUREESSENCEENCODING_J2K_HD, FRAME_LAYOUT_SEPARATE_FIELDS, 540, {RATE_25, RATE_2997}},
};

// False as well for a track without compressed data.
bool hasSamples(const PictureTrackInfo& track, ChromaSubsampling subsampling, std::uint32_t depth)
{
    const auto& samples = track.m_compressedData;
    return samples && subsamplingOf(*samples) == subsampling && samples->m_componentDepth == depth;
}

// Takes the display height, not the stored one, because MPEG-2 pads 1080 lines to 1088 to fill
// whole macroblocks. The multiplier brings it to the height of the frame: with a multiplier of 2,
// 540 lines count as 1080. The product is formed in 64 bits.
bool hasRaster(const PictureTrackInfo& track, std::uint32_t width, std::uint64_t height)
{
    const std::uint64_t multiplier = PictureTrackInfoHandler::frameHeightMultiplier(track);
    return track.m_storedWidth == width && track.m_displayHeight * multiplier == height;
}

/// A progressive picture of 540 lines, perhaps padded to whole macroblocks, as cameras record at high speed.
bool isHalfHeight(const PictureTrackInfo& track, std::uint32_t width)
{
    // Rounds up to a multiple of 16: 540 + 15 = 555, 555 / 16 = 34, and 34 * 16 = 544. Stored
    // heights from 529 to 544 pass.
    return track.m_storedWidth == width && !PictureTrackInfoHandler::interlaced(track) &&
           (track.m_storedHeight + 15) / 16 * 16 == 544;
}

// True guarantees that compressed data is present, which callers rely on when they dereference it
// afterwards. Horizontal subsampling of 2 is common to 4:2:2 and 4:2:0, so a caller that needs one
// of them must check for it itself.
bool mayBeXDCAM(const PictureTrackInfo& track)
{
    const Rational32& ratio = track.m_displayAspectRatio;
    // An unusual ratio is only logged; it doesn't rule the track out.
    if (ratio != RATIO_16_9 && ratio != RATIO_UNDEFINED)
        VANTREL_LOG_WARN(L"Unexpected display aspect ratio value " << ratio << L" present in MPEG2 HD media.");
    const auto& samples = track.m_compressedData;
    return samples && samples->m_horizontalSubSampling == 2 && samples->m_componentDepth == 8;
}

void warnAboutExcessiveBitRate()
{
    const wchar_t* text =
        L"Received MPEG-2 MP HL essence with a bitrate higher than 35Mbps. This will be treated as if it were 35Mbps.";
    WarningHelper::pushGenericWarning(text);
    VANTREL_LOG_WARN(text);
}

// Narrows by layout, height, aspect ratio and edit rate in turn, and throws at the first that
// doesn't fit. A 16:9 full frame of 1080 lines gives the HD encoding at 25 fps but throws at 50, a
// rate that only the row for 720 lines lists.
Encoding j2kTelevisionEncoding(const PictureTrackInfo& track)
{
    const bool isProgressive = track.m_frameLayout == FRAME_LAYOUT_FULL_FRAME;
    if (!isProgressive && track.m_frameLayout != FRAME_LAYOUT_SEPARATE_FIELDS)
        KIV_THROW(InvalidFormat,
                  L"Frame layout value of '" << +track.m_frameLayout << L"' is not supported for J2K media.");

    const std::wstring media = KIV_TEXT((isProgressive ? L"Progressive" : L"Interlaced")
                                        << L" J2K media with stored height = " << track.m_storedHeight);
    const J2KFormat* format = std::find_if(std::begin(j2kFormats), std::end(j2kFormats), [&](const J2KFormat& row) {
        return row.frameLayout == track.m_frameLayout && row.storedHeight == track.m_storedHeight;
    });
    if (format == std::end(j2kFormats))
        KIV_THROW(InvalidFormat, media << L" is not supported.");
    // Rows for SD skip this check, so they accept any aspect ratio.
    if (format->encoding == ASSETINFO_PICTUREESSENCEENCODING_J2K_HD && track.m_displayAspectRatio != RATIO_16_9)
        KIV_THROW(InvalidFormat,
                  media << L" and display aspect ratio = " << track.m_displayAspectRatio << L" is not supported.");
    if (std::count(format->editRates.begin(), format->editRates.end(), track.m_editRate) == 0)
        KIV_THROW(InvalidFormat, media << L" and edit rate = " << track.m_editRate << L" is not supported.");
    return format->encoding;
}

} // namespace

void PictureEssenceCodingMapping::UpdateSupported_MPEG2_422P_HL_EssEnc(PictureTrackInfo& track)
{
    // The order matters: the first test ensures that there is compressed data for the second to
    // dereference.
    if (!mayBeXDCAM(track) || subsamplingOf(*track.m_compressedData) != SUBSAMPLING_422)
        return;
    const std::uint64_t bitRate = PictureTrackInfoHandler::videoBitrate(track);
    // At 50 Mbps the raster isn't looked at, while 25 Mbps counts only for the half-height
    // picture. Any other track keeps the general encoding it came with.
    if (bitRate == xdcam50BitRate)
        track.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50;
    else if (bitRate == xdcam25BitRate && isHalfHeight(track, 1920))
        track.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25;
}

void PictureEssenceCodingMapping::UpdateSupported_MPEG_2_MP_HL_EssEnc(PictureTrackInfo& track)
{
    if (!mayBeXDCAM(track) || subsamplingOf(*track.m_compressedData) != SUBSAMPLING_420)
        return;
    const std::uint64_t bitRate = PictureTrackInfoHandler::videoBitrate(track);
    // The track isn't refused: the comparisons with >= below take it in, so 40 Mbps at 1440x1080
    // becomes XDCAM_HD_35.
    if (bitRate > xdcam35BitRate)
        warnAboutExcessiveBitRate();

    if (bitRate == xdcam18BitRate)
        track.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18;
    else if (bitRate == xdcam25BitRate && (isHalfHeight(track, 1440) || isHalfHeight(track, 1920)))
        track.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25;
    else if (bitRate >= xdcam35BitRate && hasRaster(track, 1440, 1080))
        track.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35;
    else if (bitRate >= xdcam35BitRate && (hasRaster(track, 1920, 1080) || hasRaster(track, 1280, 720)))
        track.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35;
}

void PictureEssenceCodingMapping::UpdateSupported_MPEG_2_MP_H14_EssEnc(PictureTrackInfo& track)
{
    // With the bit rate tested first, tracks at other rates never reach the aspect ratio warning
    // in mayBeXDCAM.
    if (PictureTrackInfoHandler::videoBitrate(track) == xdcam25BitRate && mayBeXDCAM(track) &&
        (hasRaster(track, 1440, 1080) || isHalfHeight(track, 1440)))
        track.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25;
}

void PictureEssenceCodingMapping::UpdateSupported_AVCLongG_BaselineConstrained_EssEnc(PictureTrackInfo& track)
{
    if (track.m_pictureEssenceEncoding != ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_CONSTRAINED_BASELINE ||
        !hasSamples(track, SUBSAMPLING_420, 8))
        return;
    for (const auto& [encoding, bitRate] : proxyBitRates) {
        // Either rate is enough. With a video rate of 2'000'000 and a maximum of 1'500'000, the
        // row for 1500 kbps comes first and is taken.
        if (track.m_videoBitRate == bitRate || track.m_maxBitRate == bitRate) {
            track.m_pictureEssenceEncoding = encoding;
            return;
        }
    }
}

void PictureEssenceCodingMapping::UpdateDV25_ChromaSubSampling(PictureTrackInfo& track)
{
    const bool isIEC = track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_IEC_DV;
    const bool isDV25 = isIEC || track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25;
    // The edit rate stands in for the line standard: 25 fps means 625 lines, 29.97 means 525. At
    // any other rate the subsampling is left as stated.
    const bool is625 = track.m_editRate == RATE_25;
    if (!isDV25 || !track.m_compressedData || (!is625 && track.m_editRate != RATE_2997))
        return;

    const ChromaSubsampling stated = subsamplingOf(*track.m_compressedData);
    // 4:1:1 is accepted at both rates, 4:2:0 only at 25 fps. Otherwise IEC DV at 25 fps becomes
    // 4:2:0 and the rest 4:1:1; thus IEC DV at 29.97 that states 4:2:0 is set to 4:1:1.
    const bool isPlausible = stated == SUBSAMPLING_411 || (is625 && stated == SUBSAMPLING_420);
    if (!isPlausible)
        fixSubsampling(*track.m_compressedData, isIEC && is625 ? SUBSAMPLING_420 : SUBSAMPLING_411);
}

void PictureEssenceCodingMapping::updateUndefinedJ2KEssenceEncoding(PictureTrackInfo& track)
{
    // A track with a bit rate, or with other samples, stays undefined without an error. If the
    // lookup throws, the encoding is still unchanged, as the assignment comes after it.
    if (track.m_videoBitRate == PictureTrackInfo::UNSET_BITRATE &&
        (hasSamples(track, SUBSAMPLING_422, 8) || hasSamples(track, SUBSAMPLING_422, 10)))
        track.m_pictureEssenceEncoding = j2kTelevisionEncoding(track);
}

void PictureEssenceCodingMapping::refineEncoding(PictureTrackInfo& track)
{
    // Most of the refinements don't check the encoding themselves and depend on this choice. A
    // track given a more specific encoding falls to the default on a second call, so refining it
    // again changes nothing.
    switch (track.m_pictureEssenceEncoding) {
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_I_FRAME:
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_LONG_GOP: return UpdateSupported_MPEG2_422P_HL_EssEnc(track);
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_I_FRAME:
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_LONG_GOP: return UpdateSupported_MPEG_2_MP_HL_EssEnc(track);
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_H14_I_FRAME:
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_H14_LONG_GOP: return UpdateSupported_MPEG_2_MP_H14_EssEnc(track);
    case ASSETINFO_PICTUREESSENCEENCODING_IEC_DV:
    case ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25: return UpdateDV25_ChromaSubSampling(track);
    case ASSETINFO_PICTUREESSENCEENCODING_J2K_UNDEFINED: return updateUndefinedJ2KEssenceEncoding(track);
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_CONSTRAINED_BASELINE:
        return UpdateSupported_AVCLongG_BaselineConstrained_EssEnc(track);
    default: return;
    }
}

} // namespace Vantrel::Utilities::Media
