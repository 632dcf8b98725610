/*
 * Fills a target picture track for the three Qvx families, given a label's class and a raster.
 * Each compute function returns false for a raster that its family lacks, so that the caller can
 * try another one, and the HD and HR functions throw for a class that their table does not have.
 * HD works from fixed rows of class, encoding, samples and raster; HR takes any progressive size;
 * the uncompressed family copies the size and samples of the source. A function may have written
 * part of the target before it returns false, so a refused target must be thrown away.
 */
#include "Labels/Families/FormatTables.h"
#include "Labels/QvxHDRates.h"

#include "Kiv/Assert.h"

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

namespace {

constexpr Rates qvxHDRates = allBut(FPS_UNNAMED);
constexpr Rates qvxHD720pRates = allBut(FPS_24);
// The interlaced compression IDs of ST 2019-1 have their bit rates at 25 and 29.97 frames a second alone, and no
// interlaced raster has 47.95, 48 or 60 frames, nor 30 in this family.
constexpr Rates qvxHD1080iRates = TV_RATES;

constexpr RasterRule full720p[] = {{R_720P, qvxHD720pRates, {1280, 720, FRAME}}};
constexpr RasterRule full1080p[] = {{R_1080P, qvxHDRates, {1920, 1080, FRAME}}};
constexpr RasterRule full1080i[] = {{R_1080I, qvxHD1080iRates, {1920, 540, FIELDS}}};
// The thin rasters store three quarters of the width: 1280 * 3 / 4 = 960 here and 1920 * 3 / 4 =
// 1440 below. The height stays whole.
constexpr RasterRule thin720p[] = {{R_720P, qvxHD720pRates, {960, 720, FRAME}}};
constexpr RasterRule thin1080p[] = {{R_1080P, allBut(DOUBLE_TV_RATES), {1440, 1080, FRAME}}};
constexpr RasterRule thin1080i[] = {{R_1080I, qvxHD1080iRates, {1440, 540, FIELDS}}};

/// A class has one compression id for each of its rasters.
constexpr CodecClass qvxHDFormats[] = {
    {L"HQ", ASSETINFO_PICTUREESSENCEENCODING_VC3_1251, YUV_422_8, full720p},
    {L"HQ", ASSETINFO_PICTUREESSENCEENCODING_VC3_1238, YUV_422_8, full1080p},
    {L"HQ", ASSETINFO_PICTUREESSENCEENCODING_VC3_1243, YUV_422_8, full1080i},
    {L"HQX", ASSETINFO_PICTUREESSENCEENCODING_VC3_1250, YUV_422_10, full720p},
    {L"HQX", ASSETINFO_PICTUREESSENCEENCODING_VC3_1235, YUV_422_10, full1080p},
    {L"HQX", ASSETINFO_PICTUREESSENCEENCODING_VC3_1241, YUV_422_10, full1080i},
    {L"SQ", ASSETINFO_PICTUREESSENCEENCODING_VC3_1252, YUV_422_8, full720p},
    {L"SQ", ASSETINFO_PICTUREESSENCEENCODING_VC3_1237, YUV_422_8, full1080p},
    {L"SQ", ASSETINFO_PICTUREESSENCEENCODING_VC3_1242, YUV_422_8, full1080i},
    {L"TR", ASSETINFO_PICTUREESSENCEENCODING_VC3_1258, YUV_422_8, thin720p},
    {L"TR", ASSETINFO_PICTUREESSENCEENCODING_VC3_1259, YUV_422_8, thin1080p},
    {L"TR", ASSETINFO_PICTUREESSENCEENCODING_VC3_1260, YUV_422_8, thin1080i},
    {L"444", ASSETINFO_PICTUREESSENCEENCODING_VC3_1256, RGB_10, full1080p},
    {L"LB", ASSETINFO_PICTUREESSENCEENCODING_VC3_1253, YUV_422_8, full1080p},
};

// Has no raster rules, unlike the HD rows, because an HR class takes whatever progressive size the
// raster has.
struct QvxHRClass {
    std::wstring_view name;
    Encoding encoding;
    Samples samples;
};

/// The 10-bit classes also exist with 12 bits.
constexpr QvxHRClass qvxHRClasses[] = {
    {L"444", ASSETINFO_PICTUREESSENCEENCODING_VC3_1270, RGB_10},
    {L"HQX", ASSETINFO_PICTUREESSENCEENCODING_VC3_1271, YUV_422_10},
    {L"HQ", ASSETINFO_PICTUREESSENCEENCODING_VC3_1272, YUV_422_8},
    {L"SQ", ASSETINFO_PICTUREESSENCEENCODING_VC3_1273, YUV_422_8},
    {L"LB", ASSETINFO_PICTUREESSENCEENCODING_VC3_1274, YUV_422_8},
};

/// The fixed-point format signals its samples with the depth code of ST 377-1 for floating point.
void takeSamplesOf(const IPixelFormat& format, PictureTrackInfo& target)
{
    const bool fixedPoint = format.componentType() == COMPONENTTYPE_SHORT_2_14;
    // Replaces the standard encoding that computeQvxUncompressed() has already set, so that
    // assignment has to come before this call.
    if (fixedPoint)
        target.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_QVXUNCOMPRESSED_FIXEDPOINT;
    target.m_compressedData =
        CompressedData(format.colorModel(), fixedPoint ? FLOAT_COMPONENT_DEPTH : format.componentDepth(),
                       format.horizontalSubsampling(), format.verticalSubsampling());
}

} // namespace

bool isQvxHDRate(const Rational32& editRate, bool interlaced)
{
    // The scan alone picks the table. The narrower rates of 720p and of the thin 1080p raster are
    // not looked at, since no size is given.
    return runsAt(editRate, interlaced ? qvxHD1080iRates : qvxHDRates);
}

bool computeQvxHD(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    // A raster without a scan is an error, not merely a raster that the family lacks.
    if (!runsAt(raster, qvxHDRates) || !isAmong(raster, raster.interlaced() ? R_1080I : R_1080P | R_720P))
        return false;
    // Reached only for a raster that passed the checks above: an unknown class with an unsuitable
    // raster returns false instead of throwing.
    if (!findClass(qvxHDFormats, tokens.labelClass))
        KIV_THROW(InvalidFormat, invalidClassText(tokens, L"QvxHD"));
    return applyFormats(qvxHDFormats, tokens.labelClass, raster, target);
}

bool computeQvxHR(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    if (raster.interlaced())
        return false;
    const QvxHRClass* codecClass = findClass(qvxHRClasses, tokens.labelClass);
    if (!codecClass)
        KIV_THROW(InvalidFormat, invalidClassText(tokens, L"QvxHR"));

    Samples samples = codecClass->samples;
    // A depth of 0 means unknown, as for a raster read from a label's extension, which carries no
    // samples. It counts as possibly 12 bits, so that no precision is lost. HQX thus gets 10 bits
    // from a 10-bit source but 12 from an unknown one, while HQ stays at 8.
    const bool sourceMayNeed12Bits = raster.sourceDepth() == 0 || raster.sourceDepth() >= 12;
    if (samples.depth == 10 && sourceMayNeed12Bits)
        samples.depth = 12;
    setCoding(target, codecClass->encoding, samples);
    setGeometry(target, {raster.storedWidth(), raster.storedHeight(), FRAME});
    return true;
}

bool computeQvxUncompressed(const EncodingLabelTokens& /*tokens*/, const RasterTemplate& raster,
                            PictureTrackInfo& target)
{
    Geometry geometry{raster.storedWidth(), raster.storedHeight(), raster.m_frameLayout};
    // The layout is read directly, not through interlaced(), so a raster known only by its
    // standard is refused here. That covers the neighbours that the search in TargetPicture.cpp
    // adds, as they have no layout.
    if (geometry.layout == PictureTrackInfo::UNSET_FRAME_LAYOUT)
        return false;
    // Separate fields are stored interleaved in one picture, so 1920x540 becomes 1920x1080 with
    // mixed fields.
    if (geometry.layout == FIELDS) {
        geometry.layout = MXF::SDK::Metadata::Structural::FRAME_LAYOUT_MIXED_FIELDS;
        geometry.height *= 2;
    }
    setGeometry(target, geometry);

    target.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_QVXUNCOMPRESSED_STANDARD;
    if (raster.m_compressedData)
        target.m_compressedData = raster.m_compressedData;
    else if (raster.m_pixelFormat)
        takeSamplesOf(*raster.m_pixelFormat, target);
    else
        return false;

    // Both branches that get here have filled in the compressed data, so the optional holds a
    // value.
    const ColorModel colorModel = target.m_compressedData->m_colorModel;
    return colorModel == COLORMODEL_RGB || colorModel == COLORMODEL_YUV;
}

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
