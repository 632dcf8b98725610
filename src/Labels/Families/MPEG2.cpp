/*
 * Computes the MPEG-2 targets of the IMX and XDCAM families from rule tables. The class gives
 * encoding and samples, and the first rule for the raster's standard and rate gives the geometry.
 * Stored heights are multiples of 16, the size of a macroblock, so that many exceed the lines
 * shown.
 */
#include "Labels/Families/FormatTables.h"

#include "Kiv/Assert.h"

#include <Vantrel/Features.h>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

namespace {

// The shown lines come last: 16 + 288 = 304 and 13 + 243 = 256. The rows take any raster, and
// computeIMX has to keep progressive ones out.
constexpr RasterRule d10[] = {
    {ANY_RASTER, FPS_25, {720, 304, FIELDS, 288, 16}},
    {ANY_RASTER, FPS_2997, {720, 256, FIELDS, 243, 13}},
};

constexpr CodecClass imxClasses[] = {
    {L"30", ASSETINFO_PICTUREESSENCEENCODING_D10_30, YUV_422_8, d10},
    {L"40", ASSETINFO_PICTUREESSENCEENCODING_D10_40, YUV_422_8, d10},
    {L"50", ASSETINFO_PICTUREESSENCEENCODING_D10_50, YUV_422_8, d10},
};

constexpr Geometry frame720{1280, 720, FRAME};
// 1088 is 68 macroblocks of 16 lines. With no display offset, the 8 lines beyond 1080 lie at the
// bottom.
constexpr Geometry thinFrame1080{1440, 1088, FRAME, 1080};

constexpr RasterRule full1080p{R_1080P, FILM_AND_TV_RATES, {1920, 1088, FRAME, 1080}};
// A field is stored in 544 lines, 34 macroblocks, of which 540 are shown.
constexpr RasterRule full1080i{R_1080I, TV_RATES, {1920, 544, FIELDS, 540}};
constexpr RasterRule thin1080p{R_1080P, FILM_AND_TV_RATES, thinFrame1080};
constexpr RasterRule thin1080i{R_1080I, TV_RATES, {1440, 544, FIELDS, 540}};

constexpr RasterRule xdcamEX35[] = {full1080p, full1080i, {R_720P, BROADCAST_RATES, frame720}};
// Unlike thin1080p, the progressive rule here leaves out 29.97 fps.
constexpr RasterRule xdcamHD18[] = {{R_1080P, FPS_2398 | FPS_25, thinFrame1080}, thin1080i};
constexpr RasterRule xdcamHD25[] = {thin1080p, thin1080i};
// The toggle governs the 720p rule alone; without it the class still takes 1080p and 1080i.
constexpr RasterRule xdcamHD35[] = {
    thin1080p, thin1080i, {R_720P, DOUBLE_TV_RATES, frame720, Utilities::Features::KX_MPEG2}};
// 720p at 23.98 fps is missing here, though xdcamEX35 has it.
constexpr RasterRule xdcamHD50[] = {full1080p, full1080i, {R_720P, TV_RATES | DOUBLE_TV_RATES, frame720}};

constexpr CodecClass xdcamHDClasses[] = {
    {L"18", ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18, YUV_420_8, xdcamHD18},
    {L"25", ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25, YUV_420_8, xdcamHD25},
    {L"35", ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35, YUV_420_8, xdcamHD35},
    {L"50", ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, YUV_422_8, xdcamHD50},
};

} // namespace

bool computeIMX(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    // Tested before the class, so a progressive raster gives false even when the class is unknown.
    if (!raster.interlaced())
        return false;
    const CodecClass* codecClass = findClass(imxClasses, tokens.labelClass);
    if (!codecClass)
        KIV_THROW(InvalidFormat, invalidClassText(tokens, L"IMX"));
    return applyClass(*codecClass, raster, target);
}

bool computeXDCAM_EX(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    KIV_REQUIRE(tokens.labelClass == L"35", InvalidLabel,
                L"Invalid labelClass for XDCAM_EX target computation. The label gives the class \""
                    << tokens.labelClass << L"\": XDCAM-EX codes at 35 and 25.");
    setCoding(target, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35, YUV_420_8);
    // The rules are applied without a class row, so the target's bit rate is left as it came.
    return applyRules(xdcamEX35, raster, target);
}

bool computeXDCAM_HD(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    const CodecClass* codecClass = findClass(xdcamHDClasses, tokens.labelClass);
    if (!codecClass)
        KIV_THROW(NotImplemented, unimplementedClassText(tokens, L"XDCAM-HD"));
    if (!applyClass(*codecClass, raster, target))
        return false;
    // applyClass copies the encoding from the class row, so this trips only if a row of
    // xdcamHDClasses holds the unknown value.
    KIV_ENFORCE(target.m_pictureEssenceEncoding != PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN,
                Assertion, L"Couldn't deduce picture essence encoding for XDCAM-HD.");
    return true;
}

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
