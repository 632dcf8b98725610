/*
 * Checks tracks against the AVC-Intra classes 50 and 100 and the XAVC-Intra 4K classes 300 and
 * 480, and derives their frame sizes, bit rates and labels. `classRasters` holds the figures of
 * the first pair, and `computeRP2027AVCFrameSize` turns them into frame sizes. `classes4K` holds
 * those of the second, found by label or by the limit that `maxBitRate` computes. No state is kept
 * between calls.
 */
#include "Utilities/Media/AVCIntraUtils.h"

#include "Kiv/Assert.h"
#include "Utilities/Media/EncodingLabel.h"
#include "Utilities/Media/EssenceUtilities.h"
#include "platform/MXF/Types/FrameLayout.h"

#include <algorithm>

namespace Vantrel::Utilities::AVCIntraUtils {

namespace {

using namespace Core;
using Encoding = PictureTrackInfo::PictureEssenceEncoding;
using enum PictureTrackInfo::PictureEssenceEncoding;
using MXF::SDK::Metadata::Structural::FRAME_LAYOUT_FULL_FRAME;
using MXF::SDK::Metadata::Structural::FRAME_LAYOUT_SEPARATE_FIELDS;

// `RATE_24` is absent: classes 50 and 100 and the 4K raster 3840 wide do not take it, whereas
// `rates4K` adds it for the one 4096 wide.
constexpr Rational32 broadcastRates[] = {RATE_2398, RATE_25, RATE_2997, RATE_50, RATE_5994};

/// The room that RP 2027 gives the delimiter and the parameter sets in front of a frame.
constexpr std::uint64_t headerBytes = 512;
/// By how much a track's largest frame may exceed the size of its class.
constexpr std::uint64_t frameSizeTolerance = 1024;

// One raster of a class with its frame size in bytes. The rows with 540 lines repeat the sizes of
// 1080, so a size covers both fields; the 720 rows hold exactly half, such as 116'224 against
// 232'448. Within a class each height occurs once, and `computeRP2027AVCFrameSize` relies on that
// because it looks up by class and height alone.
struct ClassRaster {
    int intraClass;
    std::uint32_t width;
    std::uint32_t height;
    std::uint8_t frameLayout;
    std::uint64_t bytesAtFractionalRates;
    std::uint64_t bytesAtWholeRates;
};

constexpr ClassRaster classRasters[] = {
    {50, 1440, 1080, FRAME_LAYOUT_FULL_FRAME, 232'448, 280'576},
    {50, 1440, 540, FRAME_LAYOUT_SEPARATE_FIELDS, 232'448, 280'576},
    {50, 960, 720, FRAME_LAYOUT_FULL_FRAME, 116'224, 140'288},
    {100, 1920, 1080, FRAME_LAYOUT_FULL_FRAME, 472'064, 568'320},
    {100, 1920, 540, FRAME_LAYOUT_SEPARATE_FIELDS, 472'064, 568'320},
    {100, 1280, 720, FRAME_LAYOUT_FULL_FRAME, 236'032, 284'160},
};

struct Class4K {
    const wchar_t* constantRateLabel;
    const wchar_t* variableRateLabel;
    std::uint64_t maxBitsPerFrame;
    std::uint32_t constantFrameBytes;
};

constexpr Class4K classes4K[] = {
    {L"XAVC-Intra 300-CBG", L"XAVC-Intra 300-VBR", 10'002'432, 1'260'032},
    {L"XAVC-Intra 480-CBG", L"XAVC-Intra 480-VBR", 15'998'976, 2'009'600},
};

constexpr Rational32 rates4K[] = {RATE_2398, RATE_24, RATE_25, RATE_2997, RATE_50, RATE_5994};

template <std::size_t count>
bool isOneOf(const Rational32& rate, const Rational32 (&rates)[count])
{
    return std::find(rates, rates + count, rate) != rates + count;
}

// Any encoding not listed here counts as class 100, so the result alone does not prove that a
// track belongs to a class.
int intraClassOf(Encoding encoding)
{
    const bool isClass50 = encoding == ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50 ||
                           encoding == ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50 ||
                           encoding == ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_420_UNCONSTRAINED;
    return isClass50 ? 50 : 100;
}

bool hasFormatOfItsClass(const PictureTrackInfo& track)
{
    const int intraClass = intraClassOf(track.m_pictureEssenceEncoding);
    const auto& samples = track.m_compressedData;
    // Class 50 is 4:2:0 and class 100 is 4:2:2, both with 10 bits. A track without sample data
    // fails here before anything is dereferenced.
    const bool hasClassSamples = samples && samples->m_componentDepth == 10 && samples->m_horizontalSubSampling == 2 &&
                                 samples->m_verticalSubsampling == (intraClass == 50 ? 2 : 1);
    const auto isTrackRaster = [&](const ClassRaster& raster) {
        return raster.intraClass == intraClass && raster.width == track.m_displayWidth &&
               raster.height == track.m_displayHeight && raster.frameLayout == track.m_frameLayout;
    };
    return hasClassSamples && isOneOf(track.m_editRate, broadcastRates) &&
           std::any_of(std::begin(classRasters), std::end(classRasters), isTrackRaster);
}

std::uint64_t classFrameSize(const PictureTrackInfo& track)
{
    return computeRP2027AVCFrameSize(track.m_pictureEssenceEncoding, track.m_displayHeight, track.m_editRate);
}

// A size of 0 fails before the table lookup, which can throw. For class 100 with 1080 lines at 25
// frames the limit is 568'320 + 1'024 = 569'344 bytes.
bool fitsClassFrameSize(const PictureTrackInfo& track)
{
    return track.m_boundedEditUnitSize != 0 &&
           track.m_boundedEditUnitSize <= classFrameSize(track) + frameSizeTolerance;
}

std::uint64_t classBitRate(const PictureTrackInfo& track, Encoding class50, Encoding class100)
{
    if (track.m_pictureEssenceEncoding != class50 && track.m_pictureEssenceEncoding != class100)
        return PictureTrackInfo::UNKNOWN_BITRATE;
    // Class 50 with 1080 lines at 25 frames gives (280'576 + 512) * 8 * 25 = 56'217'600, rounded
    // up to 56'218'000.
    return EssenceUtilities::constantFrameSizeBitRate(classFrameSize(track) + headerBytes, track.m_editRate);
}

// The part before the separator must match exactly; the hyphens inside `XAVC-Intra 300-CBG` have
// no spaces around them and do not split it. Both labels of a class lead to the same entry. The
// pointer refers to the constant table, so it stays valid; it is null for another label.
const Class4K* findClass4K(std::wstring_view label)
{
    for (const Class4K& class4K : classes4K) {
        if (labelBase(label) == class4K.constantRateLabel || labelBase(label) == class4K.variableRateLabel)
            return &class4K;
    }
    return nullptr;
}

bool has4KRasterAndRate(const PictureTrackInfo& track)
{
    return track.m_storedHeight == 2160 &&
           ((track.m_storedWidth == 3840 && isOneOf(track.m_editRate, broadcastRates)) ||
            (track.m_storedWidth == 4096 && isOneOf(track.m_editRate, rates4K)));
}

/// The classes count with the nominal rate: 30 for 30000/1001.
std::uint64_t maxBitRate(const Class4K& class4K, const Rational32& editRate)
{
    KIV_ENFORCE(editRate.numerator() >= 0 && editRate.denominator() > 0, InvalidValue,
                L"Invalid edit rate " << editRate << L".");
    // Adding half the divisor rounds to the nearest whole: 30000/1001 gives (60000 + 1001) / 2002
    // = 30. `2LL` keeps the doubling in 64 bits.
    const std::uint64_t nominalRate =
        (2LL * editRate.numerator() + editRate.denominator()) / (2LL * editRate.denominator());
    return class4K.maxBitsPerFrame * nominalRate;
}

} // namespace

bool rp2027Constrained(const PictureTrackInfo& track)
{
    switch (track.m_pictureEssenceEncoding) {
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50:
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100:
    case ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50:
    case ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100: return true;
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_420_UNCONSTRAINED:
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED:
        // The format check has to run first: it makes sure that the height is in the table,
        // without which the size lookup throws.
        return hasFormatOfItsClass(track) && fitsClassFrameSize(track);
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_444_UNCONSTRAINED:
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_CAVLC_444_UNCONSTRAINED: return false;
    default: return fitsClassFrameSize(track);
    }
}

std::uint64_t computeRP2027AVCFrameSize(Encoding encoding, std::uint32_t pictureHeight, const Rational32& editRate)
{
    const int intraClass = intraClassOf(encoding);
    for (const ClassRaster& raster : classRasters) {
        if (raster.intraClass == intraClass && raster.height == pictureHeight)
            return editRate.denominator() == 1001 ? raster.bytesAtFractionalRates : raster.bytesAtWholeRates;
    }
    KIV_THROW(InvalidFormat, L"Picture height value unexpected for rp2027_2007_Constraints_ with class "
                                 << intraClass << L" specification.");
}

std::uint64_t computeVideoBitrateAVCIntra(const PictureTrackInfo& track)
{
    return classBitRate(track, ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50,
                        ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100);
}

std::uint64_t computeVideoBitrateXAVCIntra(const PictureTrackInfo& track)
{
    return classBitRate(track, ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50,
                        ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100);
}

bool isXAVC4KIntraProfile(const PictureTrackInfo& track, std::wstring_view label)
{
    return findClass4K(label) && has4KRasterAndRate(track);
}

std::uint64_t xavc4KIntraProfileMaxBitRate(const Rational32& editRate, std::wstring_view label)
{
    const Class4K* class4K = findClass4K(label);
    if (!class4K)
        KIV_THROW(InvalidLabel, L"Invalid encoding label for XAVCIntra.");
    return maxBitRate(*class4K, editRate);
}

std::uint32_t computeBoundedEditUnitSize(const PictureTrackInfo& track, std::wstring_view label)
{
    const Class4K* class4K = findClass4K(label);
    // A variable-rate label finds its class too but ends in 0, because only the constant-rate
    // profile has a fixed frame size.
    const bool isConstantRate = class4K && labelBase(label) == class4K->constantRateLabel;
    return isConstantRate && has4KRasterAndRate(track) ? class4K->constantFrameBytes : 0;
}

bool hasXAVC4KIntraProfileMaxBitRate(const PictureTrackInfo& track)
{
    // An empty result never equals a number, so an unsupported edit rate gives false.
    return getMatchingXAVC4KIntraProfileMaxBitRate(track.m_editRate, track.m_maxBitRate) == track.m_maxBitRate;
}

std::optional<std::uint64_t> getMatchingXAVC4KIntraProfileMaxBitRate(const Rational32& editRate, std::uint64_t bitRate)
{
    if (!isOneOf(editRate, rates4K))
        return std::nullopt;
    for (const Class4K& class4K : classes4K) {
        const std::uint64_t maximum = maxBitRate(class4K, editRate);
        // Subtracting the smaller from the larger keeps the unsigned difference from wrapping. At
        // 25 frames, 250'000'000 lies 60'800 below the class 300 maximum of 250'060'800, within
        // the permitted 12'503'040. The maxima are about 60 % apart, so the ranges cannot overlap
        // and the first hit is the only one.
        const std::uint64_t deviation = std::max(bitRate, maximum) - std::min(bitRate, maximum);
        if (deviation <= maximum * 5 / 100)
            return maximum;
    }
    return std::nullopt;
}

const wchar_t* computeLabelForXAVC4KIntraProfileMaxBitRate(std::uint64_t bitRate)
{
    // The class can be found without the rate because no maximum of one class, over the rates in
    // `rates4K`, equals one of the other. At 25 frames they are 250'060'800 and 399'974'400. The
    // match is exact, so an approximate rate has to go through
    // `getMatchingXAVC4KIntraProfileMaxBitRate` first.
    for (const Class4K& class4K : classes4K) {
        for (const Rational32& rate : rates4K) {
            if (maxBitRate(class4K, rate) == bitRate)
                return class4K.constantRateLabel;
        }
    }
    KIV_THROW(InvalidValue,
              L"Bitrate provided of " << bitRate << L" is neither XAVC-Intra Class 480 nor XAVC-Intra Class 300.");
}

bool hasSonyXAVCIntra4KBitRate(const PictureTrackInfo& track)
{
    return track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED &&
           has4KRasterAndRate(track) && hasXAVC4KIntraProfileMaxBitRate(track);
}

} // namespace Vantrel::Utilities::AVCIntraUtils
