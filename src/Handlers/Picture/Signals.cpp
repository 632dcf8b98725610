/*
 * Names the television signal that a track's raster, edit rate and scan type amount to, and finds
 * the bit rate that its encoding implies. The signal comes from the raster class first; for SD the
 * edit rate then selects the line count, with the picture height deciding at film rates. Bit rates
 * come from dedicated calculations for the Qvx and intra AVC encodings and from a constant table
 * for the rest. The two halves meet in one JFIF encoding at 24 frames a second, whose bit rate
 * depends on the signal.
 */
#include "Handlers/PictureTrackInfoHandler.h"

#include "Core/Rates.h"
#include "Handlers/Picture/Raster.h"
#include "Kiv/Assert.h"
#include "Utilities/Media/AVCIntraUtils.h"
#include "Utilities/Media/QvxUtils.h"

#include <iterator>
#include <optional>
#include <ostream>

namespace Vantrel {

namespace {

using enum PictureTrackInfo::PictureEssenceEncoding;
using MXF::SDK::Templates::Rational32;

// Indexed by the numeric value of `SignalStandard`, so the order must follow the enumerators, and
// a new enumerator needs its name at the same position.
constexpr const wchar_t* signalNames[] = {L"Invalid", L"480i", L"480p",   L"576i",   L"576p", L"1080i",
                                          L"1080p",   L"720p", L"UHDTV1", L"UHDTV2", L"2k",   L"4k"};

/// Film rates belong to both television systems, so the height decides.
bool filmHas525Lines(const PictureTrackInfo& track)
{
    // A height of 486 means 525 lines and 576 means 625. Heights outside the two lists throw,
    // since at a film rate nothing else here tells the systems apart.
    switch (visibleFrameHeight(track)) {
    case 240:
    case 256:
    case 480:
    case 486:
    case 512: return true;
    case 288:
    case 304:
    case 576:
    case 608: return false;
    }
    KIV_THROW(InvalidValue, L"Unsupported display height for 24fps SD raster.");
}

bool has525Lines(const PictureTrackInfo& track)
{
    const Rational32& rate = track.m_editRate;
    if (rate == Core::RATE_2997 || rate == Core::RATE_5994)
        return true;
    if (rate == Core::RATE_25 || rate == Core::RATE_50)
        return false;
    if (rate == Core::RATE_24 || rate == Core::RATE_2398)
        return filmHas525Lines(track);
    KIV_THROW(InvalidValue, L"Invalid / Unexpected edit rate for SD raster.");
}

struct BitRateEntry {
    PictureTrackInfo::PictureEssenceEncoding encoding;
    // Empty where the bit rate does not depend on the edit rate.
    std::optional<Rational32> editRate;
    std::uint64_t bitsPerSecond;
};

constexpr std::nullopt_t anyRate = std::nullopt;

// The search takes the first row that fits, so an `anyRate` row placed before a row with a rate
// for the same encoding would hide it. The DV figures follow from a fixed frame size: 28,800,000
// bits at 25 frames a second are 144,000 bytes a frame, and 120,000 bytes at 30000/1001 give
// 28,771,229 after rounding.
constexpr BitRateEntry bitRates[] = {
    {ASSETINFO_PICTUREESSENCEENCODING_D10_30, anyRate, 30'000'000},
    {ASSETINFO_PICTUREESSENCEENCODING_D10_40, anyRate, 40'000'000},
    {ASSETINFO_PICTUREESSENCEENCODING_D10_50, anyRate, 50'000'000},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18, anyRate, 17'500'000},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25, anyRate, 25'000'000},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35, anyRate, 35'000'000},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, anyRate, 50'000'000},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35, anyRate, 35'000'000},
    {ASSETINFO_PICTUREESSENCEENCODING_IEC_DV, Core::RATE_25, 28'800'000},
    {ASSETINFO_PICTUREESSENCEENCODING_IEC_DV, Core::RATE_2997, 28'771'229},
    {ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25, Core::RATE_25, 28'800'000},
    {ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25, Core::RATE_2997, 28'771'229},
    {ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50, Core::RATE_25, 57'600'000},
    {ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50, Core::RATE_2997, 57'542'458},
    {ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100, Core::RATE_25, 115'200'000},
    {ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100, Core::RATE_50, 115'200'000},
    {ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100, Core::RATE_2997, 115'084'915},
    {ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100, Core::RATE_5994, 115'084'915},
    {ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1, Core::RATE_25, 16'588'800},
    {ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1, Core::RATE_2997, 16'779'380},
    {ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1M, Core::RATE_25, 16'588'800},
    {ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1M, Core::RATE_2997, 16'779'380},
    {ASSETINFO_PICTUREESSENCEENCODING_JFIF_14_1, Core::RATE_2398, 9'588'217},
    {ASSETINFO_PICTUREESSENCEENCODING_JFIF_14_1, Core::RATE_25, 11'849'143},
    {ASSETINFO_PICTUREESSENCEENCODING_JFIF_15_1S, Core::RATE_25, 11'059'200},
    {ASSETINFO_PICTUREESSENCEENCODING_JFIF_15_1S, Core::RATE_2997, 11'186'254},
    {ASSETINFO_PICTUREESSENCEENCODING_H264_800KBPS, anyRate, 800'000},
    {ASSETINFO_PICTUREESSENCEENCODING_H264_1500KBPS, anyRate, 1'500'000},
    {ASSETINFO_PICTUREESSENCEENCODING_H264_2MBPS, anyRate, 2'000'000},
};

/// JFIF 14:1 at 24 frames a second exists with both line counts.
std::uint64_t filmJFIFBitRate(SignalStandard signalStandard)
{
    // Only progressive SD has a rate here. An interlaced track throws, and so does one of unknown
    // layout, because `interlaced` counts that as interlaced.
    KIV_ENFORCE(signalStandard == SignalStandard::kSS_525_60_P || signalStandard == SignalStandard::kSS_625_50_P,
                InvalidValue, L"Invalid signal standard for JFIF picture essence coding.");
    return signalStandard == SignalStandard::kSS_525_60_P ? 9'597'806 : 11'375'177;
}

} // namespace

std::wostream& operator<<(std::wostream& stream, SignalStandard signal)
{
    // A negative value becomes a huge index in the unsigned conversion, so the single upper bound
    // catches it too.
    const auto index = static_cast<std::size_t>(signal);
    if (index >= std::size(signalNames))
        KIV_THROW(NotImplemented, L"Unexpected signal standard value: " << static_cast<int>(signal));
    return stream << signalNames[index];
}

SignalStandard PictureTrackInfoHandler::signalStandard(const PictureTrackInfo& track)
{
    using enum SignalStandard;
    // Scan type matters only for SD and 1080 lines; a 720-line raster is progressive whatever its
    // layout says. A raster of no known class gives `kSS_Invalid` without throwing, whereas an SD
    // raster can throw from `has525Lines`.
    switch (classifyRaster(track)) {
    case Raster::SD:
        if (has525Lines(track))
            return interlaced(track) ? kSS_525_60_I : kSS_525_60_P;
        return interlaced(track) ? kSS_625_50_I : kSS_625_50_P;
    case Raster::Lines720: return kSS_720_P;
    case Raster::Lines1080: return interlaced(track) ? kSS_1080_I : kSS_1080_P;
    case Raster::UHDTV1: return kSS_UHDTV1;
    case Raster::UHDTV2: return kSS_UHDTV2;
    case Raster::Cinema2K: return kSS_2K;
    case Raster::Cinema4K: return kSS_4K;
    case Raster::None: break;
    }
    return kSS_Invalid;
}

std::uint64_t PictureTrackInfoHandler::computeVideoBitrate(const PictureTrackInfo& track)
{
    const PictureTrackInfo::PictureEssenceEncoding encoding = track.m_pictureEssenceEncoding;
    if (isQvxHD(track) || isQvxHR(track))
        return Utilities::computeVideoBitrateQVX(track);
    if (encoding == ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50 ||
        encoding == ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100)
        return Utilities::AVCIntraUtils::computeVideoBitrateAVCIntra(track);
    if (isXAVCIntra(track))
        return Utilities::AVCIntraUtils::computeVideoBitrateXAVCIntra(track);
    // Has to come before the table, which has no row for this encoding at 24 and would let it fall
    // through to the checks after the loop. The call to `signalStandard` may itself throw for an
    // unusual height.
    if (encoding == ASSETINFO_PICTUREESSENCEENCODING_JFIF_14_1 && track.m_editRate == Core::RATE_24)
        return filmJFIFBitRate(signalStandard(track));

    for (const BitRateEntry& entry : bitRates) {
        if (entry.encoding == encoding && (entry.editRate == anyRate || entry.editRate == track.m_editRate))
            return entry.bitsPerSecond;
    }
    // Reached only when no row fitted. For JFIF that means an edit rate without a row, which is an
    // error, while other encodings end as unknown: IEC DV at 24 frames a second, for example,
    // throws nothing.
    if (isJFIF(track) && !isMJPEG(track))
        KIV_THROW(InvalidValue, L"Invalid edit rate for JFIF picture essence coding.");
    return PictureTrackInfo::UNKNOWN_BITRATE;
}

std::uint64_t PictureTrackInfoHandler::videoBitrate(const PictureTrackInfo& track)
{
    const std::uint64_t own = track.m_videoBitRate;
    // Both marker values count as absent and lead to the computation, which can throw or return
    // `UNKNOWN_BITRATE` again. The computed rate is not stored in the track, so each call works it
    // out anew.
    const bool given = own != PictureTrackInfo::UNSET_BITRATE && own != PictureTrackInfo::UNKNOWN_BITRATE;
    return given ? own : computeVideoBitrate(track);
}

} // namespace Vantrel
