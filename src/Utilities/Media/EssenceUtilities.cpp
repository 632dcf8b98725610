/*
 * Holds stateless helpers for essence: a bit rate from a frame size, the D-10 frame size limits,
 * an empty ancillary data payload and the conversion of old AFD bytes.
 */
#include "Utilities/Media/EssenceUtilities.h"

#include "Kiv/Log.h"

namespace Vantrel::Utilities::EssenceUtilities {

namespace {

using enum PictureTrackInfo::PictureEssenceEncoding;

struct FrameSizeLimit {
    PictureTrackInfo::PictureEssenceEncoding encoding;
    std::uint64_t bytesAt25;
    std::uint64_t bytesAt30;
};

// At 25 frames 150'000 bytes are exactly 30 Mbit/s; the second column is the size for 30000/1001
// frames, rounded down.
constexpr FrameSizeLimit d10Limits[] = {
    {ASSETINFO_PICTUREESSENCEENCODING_D10_30, 150'000, 125'125},
    {ASSETINFO_PICTUREESSENCEENCODING_D10_40, 200'000, 166'833},
    {ASSETINFO_PICTUREESSENCEENCODING_D10_50, 250'000, 208'541},
    {ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML_I_FRAME, 250'000, 208'541},
    {ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_I_FRAME, 250'000, 208'541},
};

} // namespace

std::uint64_t constantFrameSizeBitRate(std::uint64_t frameBytes, const Rational32& editRate)
{
    if (editRate.numerator() <= 0 || editRate.denominator() <= 0)
        return PictureTrackInfo::UNKNOWN_BITRATE;
    constexpr __int128 kilobit = 1000;
    // 128 bits keep the product from overflowing for large frames. With 232'960 bytes at
    // 30000/1001 the quotient is about 55'854.5, which the added `divisor - 1` lifts to 55'855
    // kilobits, so 55'855'000 is returned.
    const __int128 bits = __int128{frameBytes} * 8 * editRate.numerator();
    const __int128 divisor = kilobit * editRate.denominator();
    return static_cast<std::uint64_t>((bits + divisor - 1) / divisor * kilobit);
}

std::uint64_t GetMaximumIMXFrameSize(PictureTrackInfo::PictureEssenceEncoding encoding, Rational32 editRate)
{
    for (const FrameSizeLimit& limit : d10Limits) {
        if (limit.encoding != encoding)
            continue;
        if (editRate == Core::RATE_25)
            return limit.bytesAt25;
        if (editRate == Core::RATE_2997 || editRate == Core::RATE_30)
            return limit.bytesAt30;
    }
    return 0;
}

MXF::SDK::DataIO::Slice createSliceForEmptySMPTE436DataTrackFrame()
{
    constexpr std::uint64_t lineCountSize = 2;
    return MXF::SDK::DataIO::Slice::zeroed(lineCountSize);
}

std::uint8_t normalizeAFDFromOldVersion(std::uint8_t afd, const Rational32& aspectRatio)
{
    constexpr std::uint8_t oldCodeBits = 0x0f;
    constexpr std::uint8_t oldWideBit = 0x10;
    constexpr std::uint8_t bitsOfNewLayoutOnly = 0x60;
    constexpr std::uint8_t newWideBit = 0x04;
    constexpr int newCodeShift = 3;

    // A code of 4 or more, shifted into the new layout, sets one of these bits, which the old
    // layout leaves clear.
    if (afd & bitsOfNewLayoutOnly)
        return afd;

    const bool isWide = (afd & oldWideBit) || aspectRatio == Core::RATIO_16_9;
    // Old 0x18 has code 8 and the wide bit: 8 << 3 is 0x40, and the new wide bit makes it 0x44.
    const std::uint8_t normalized = (afd & oldCodeBits) << newCodeShift | (isWide ? newWideBit : 0);
    VANTREL_LOG_WARN(L"Normalizing the input AFD byte, assuming we're in pre-1.3 version from '"
                     << +afd << L"' to '" << +normalized << L"'.");
    return normalized;
}

} // namespace Vantrel::Utilities::EssenceUtilities
