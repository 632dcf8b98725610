/*
 * Fills a track for the DV formats by looking up the raster's standard and edit rate in small
 * tables. The SD tables say nothing of the scan, so the entry points add that test themselves.
 */
#include "Labels/Families/FormatTables.h"

#include "Kiv/Assert.h"

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

namespace {

constexpr Geometry fields625{720, 288, FIELDS, 0, 0, LOWER_FIRST};
constexpr Geometry fields525{720, 240, FIELDS, 0, 0, LOWER_FIRST};

constexpr RasterRule iecDV[] = {
    {ANY_RASTER, FPS_25, fields625},
    {ANY_RASTER, FPS_2997, fields525},
};

// Each row shuts out only the interlaced standard of the other system: 480i at 25 fps finds no
// row, while a raster of no standard is matched by its rate alone.
constexpr RasterRule dvBasedSD[] = {
    {allBut(R_480I), FPS_25, fields625},
    {allBut(R_576I), FPS_2997, fields525},
};

constexpr RasterRule dvBasedHD[] = {
    {R_720P, DOUBLE_TV_RATES, {1280, 720, FRAME}},
    {R_1080I, TV_RATES, {1920, 540, FIELDS}},
};

constexpr CodecClass dvBasedClasses[] = {
    {L"25", ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25, YUV_411_8, dvBasedSD},
    {L"50", ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50, YUV_422_8, dvBasedSD},
    {L"100", ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100, YUV_422_10, dvBasedHD},
};

} // namespace

bool computeIEC_DV(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    if (!tokens.labelClass.empty()) {
        KIV_THROW(InvalidLabel,
                  L"Invalid encoding class label \"" << tokens.labelClass << L"\" IEC-DV target format computation.");
    }
    // Any rate but 25 fps gets 4:1:1 here; one that is not 29.97 either then finds no row in iecDV
    // and ends in false.
    setCoding(target, ASSETINFO_PICTUREESSENCEENCODING_IEC_DV, runsAt(raster, FPS_25) ? YUV_420_8 : YUV_411_8);
    return raster.interlaced() && applyRules(iecDV, raster, target);
}

bool computeDV_Based(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    const CodecClass* codecClass = findClass(dvBasedClasses, tokens.labelClass);
    if (!codecClass)
        KIV_THROW(InvalidFormat, invalidClassText(tokens, L"DV-based"));
    // dvBasedSD would admit 576p at 25 fps, so the classes 25 and 50 need the scan test; class 100
    // names its standards and does without.
    const bool hasProgressiveForm = codecClass->encoding == ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100;
    return (hasProgressiveForm || raster.interlaced()) && applyClass(*codecClass, raster, target);
}

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
