/*
 * Translates the class in an AVC-Intra, XAVC-Intra, AVC-LongG or XAVC Long label into an encoding,
 * a sample format and the dimensions of the stored picture. Each class row points to raster rules,
 * which pair a raster and a set of edit rates with those dimensions. The functions below look up
 * the row, throw if the class is unknown, and leave the raster to `applyClass`. Three of them test
 * the edit rate first, so an unfit rate returns false even if the class is unknown as well.
 */
#include "Labels/Families/FormatTables.h"

#include "Kiv/Assert.h"

#include <Vantrel/Features.h>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

namespace {

// Class 50 stores fewer samples per line than the raster has: 960 for 1280 and 1440 for 1920. For
// interlaced rasters the height is that of one field, 1080 / 2 = 540.
constexpr RasterRule avcIntra50[] = {
    {R_720P, BROADCAST_RATES, {960, 720, FRAME}},
    {R_1080P, FILM_AND_TV_RATES, {1440, 1080, FRAME}},
    {R_1080P, DOUBLE_TV_RATES, {1440, 1080, FRAME}, Utilities::Features::KX_AVC_RP2027},
    {R_1080I, TV_RATES, {1440, 540, FIELDS}},
};

// The same rasters and rates as for class 50, but at full width. 1080p takes two rows because only
// the double rates are tied to a feature.
constexpr RasterRule avcIntra100[] = {
    {R_720P, BROADCAST_RATES, {1280, 720, FRAME}},
    {R_1080P, FILM_AND_TV_RATES, {1920, 1080, FRAME}},
    {R_1080P, DOUBLE_TV_RATES, {1920, 1080, FRAME}, Utilities::Features::KX_AVC_RP2027},
    {R_1080I, TV_RATES, {1920, 540, FIELDS}},
};

constexpr CodecClass avcIntraClasses[] = {
    {L"50", ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50, YUV_420_10, avcIntra50},
    {L"100", ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100, YUV_422_10, avcIntra100},
};

// Here the heights are filled up to whole macroblocks of 16 lines: 68 * 16 = 1088 for a frame and
// 34 * 16 = 544 for a field.
constexpr RasterRule xavcIntra50[] = {
    {R_1080I, TV_RATES, {1440, 544, FIELDS}},
    {R_1080P, FILM_AND_TV_RATES, {1440, 1088, FRAME}},
};

constexpr RasterRule xavcIntra100[] = {
    {R_1080I, TV_RATES, {1920, 544, FIELDS}},
    {R_1080P, BROADCAST_RATES, {1920, 1088, FRAME}},
    {R_720P, DOUBLE_TV_RATES, {1280, 720, FRAME}, Utilities::Features::KX_AVC_RP2027},
};

// Only the 4096 wide raster adds `FPS_24` to the broadcast rates.
constexpr RasterRule xavcIntra4K[] = {
    {R_UHDTV1, BROADCAST_RATES, {3840, 2160, FRAME}},
    {R_4K, BROADCAST_RATES | FPS_24, {4096, 2160, FRAME}},
};

// The two 4K classes share encoding, format and rules, so they lead to the same target.
constexpr CodecClass xavcIntraClasses[] = {
    {L"50", ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50, YUV_420_10, xavcIntra50},
    {L"100", ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100, YUV_422_10, xavcIntra100},
    {L"300", ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED, YUV_422_10, xavcIntra4K},
    {L"480", ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED, YUV_422_10, xavcIntra4K},
};

/// What follows the number of a 4K class, as in "300-CBG", concerns only the encoder.
std::wstring_view withoutBitRateMode(std::wstring_view labelClass)
{
    // "300-CBG" becomes "300", the form in the table, and "100" is returned whole. The result
    // points into the argument's text, which must outlive it.
    return labelClass.starts_with(L"300") || labelClass.starts_with(L"480") ? labelClass.substr(0, 3) : labelClass;
}

// These rules are shared by the lists below, so a change to one reaches each list that holds it.
// 1080p is split by rate so that a list can leave out the double rates.
constexpr RasterRule longGOP720p{R_720P, DOUBLE_TV_RATES, {1280, 720, FRAME}};
constexpr RasterRule longGOP1080i{R_1080I, TV_RATES, {1920, 540, FIELDS}};
constexpr RasterRule longGOP1080p{R_1080P, FILM_AND_TV_RATES, {1920, 1080, FRAME}};
constexpr RasterRule longGOPFast1080p{R_1080P, DOUBLE_TV_RATES, {1920, 1080, FRAME}};

constexpr RasterRule longGOPAll[] = {longGOP720p, longGOP1080i, longGOP1080p, longGOPFast1080p};
// Without 1080p at the double rates, which `longGOPAll` has.
constexpr RasterRule longGOPG50[] = {longGOP720p, longGOP1080i, longGOP1080p};
constexpr RasterRule xavcLong35[] = {longGOP1080i, longGOP1080p, longGOPFast1080p};
constexpr RasterRule xavcLong25[] = {longGOP1080i, longGOP1080p};

// The last value is the bit rate in bits per second, so G25 has 25'000'000.
constexpr CodecClass avcLongGClasses[] = {
    {L"G6", ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH, YUV_420_8, longGOPAll, 6'000'000},
    {L"G12", ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH, YUV_420_8, longGOPAll, 12'000'000},
    {L"G25", ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH_422, YUV_422_10, longGOPAll, 25'000'000},
    {L"G50", ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH_422, YUV_422_10, longGOPG50, 50'000'000},
};

constexpr CodecClass xavcLongClasses[] = {
    {L"50", ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH_422, YUV_422_10, longGOPAll, 50'000'000},
    {L"35", ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH_422, YUV_422_10, xavcLong35, 35'000'000},
    {L"25", ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH_422, YUV_422_10, xavcLong25, 25'000'000},
};

} // namespace

bool computeAVCIntra(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    const CodecClass* codecClass = findClass(avcIntraClasses, tokens.labelClass);
    if (!codecClass)
        KIV_THROW(InvalidLabel, invalidClassText(tokens, L"AVC-Intra"));
    return applyClass(*codecClass, raster, target);
}

bool computeXAVCIntra(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    // `FPS_24` has to be let through here for the sake of the 4K rule that allows it.
    if (!runsAt(raster, BROADCAST_RATES | FPS_24))
        return false;
    const CodecClass* codecClass = findClass(xavcIntraClasses, withoutBitRateMode(tokens.labelClass));
    if (!codecClass)
        KIV_THROW(InvalidLabel, invalidClassText(tokens, L"XAVC-Intra"));
    return applyClass(*codecClass, raster, target);
}

bool computeAVCLongG(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    if (!runsAt(raster, BROADCAST_RATES))
        return false;
    const CodecClass* codecClass = findClass(avcLongGClasses, tokens.labelClass);
    if (!codecClass)
        KIV_THROW(InvalidFormat, invalidClassText(tokens, L"AVC-LongG"));
    if (!applyClass(*codecClass, raster, target))
        return false;
    // The table holds the bit rate for the normal rates, and 1080p at a double rate needs twice
    // that: G25 goes from 25'000'000 to 50'000'000. This must follow `applyClass`, which fills the
    // target. 720p keeps the value of the table, although it runs at the double rates.
    if (isAmong(raster, R_1080P) && runsAt(raster, DOUBLE_TV_RATES))
        target.m_videoBitRate *= 2;
    return true;
}

bool computeXAVCLong(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    // Interlaced rasters are held to the narrower set of rates, the others to all broadcast rates.
    if (!runsAt(raster, isAmong(raster, R_1080I) ? TV_RATES : BROADCAST_RATES))
        return false;
    const CodecClass* codecClass = findClass(xavcLongClasses, tokens.labelClass);
    if (!codecClass)
        KIV_THROW(InvalidFormat, invalidClassText(tokens, L"AVC-LongG"));
    // Unlike in `computeAVCLongG`, the bit rate is not doubled for fast 1080p: class 50 stays at
    // 50'000'000.
    return applyClass(*codecClass, raster, target);
}

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
