/*
 * Computes the ProRes and ACES targets, which accept any edit rate and take much of their format
 * from the source. ProRes takes the sample depth from the raster and the size from its standard,
 * or from the stored picture if it has none in the table. ACES keeps the stored size and refuses
 * only interlaced rasters.
 */
#include "Labels/Families/FormatTables.h"

#include "Kiv/Assert.h"
#include "Utilities/FeatureRegistry.h"

#include <Vantrel/Features.h>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

namespace {

using Utilities::SUBSAMPLING_422;
using Utilities::SUBSAMPLING_444;

// Holds no rules, because the geometry is the same for all classes, and no depth, because that
// comes from the source.
struct ProResClass {
    std::wstring_view name;
    Encoding encoding;
    Utilities::ChromaSubsampling subsampling;
};

constexpr ProResClass proResClasses[] = {
    {L"422-Proxy", ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_PROXY, SUBSAMPLING_422},
    {L"422-LT", ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_LT, SUBSAMPLING_422},
    {L"422", ASSETINFO_PICTUREESSENCEENCODING_PRORES_422, SUBSAMPLING_422},
    {L"422-HQ", ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_HQ, SUBSAMPLING_422},
    {L"4444", ASSETINFO_PICTUREESSENCEENCODING_PRORES_4444, SUBSAMPLING_444},
    {L"4444-XQ", ASSETINFO_PICTUREESSENCEENCODING_PRORES_4444_XQ, SUBSAMPLING_444},
};

/// A source of a standard is brought to the standard's full size, with 480 lines rather than 486.
constexpr RasterRule proResStandards[] = {
    {R_480I, ANY_RATE, {720, 240, FIELDS}},   {R_480P, ANY_RATE, {720, 480, FRAME}},
    {R_576I, ANY_RATE, {720, 288, FIELDS}},   {R_576P, ANY_RATE, {720, 576, FRAME}},
    {R_1080I, ANY_RATE, {1920, 540, FIELDS}}, {R_1080P, ANY_RATE, {1920, 1080, FRAME}},
    {R_720P, ANY_RATE, {1280, 720, FRAME}},   {R_UHDTV1, ANY_RATE, {3840, 2160, FRAME}},
    {R_2K, ANY_RATE, {2048, 1080, FRAME}},    {R_4K, ANY_RATE, {4096, 2160, FRAME}},
};

void setProResGeometry(const RasterTemplate& raster, PictureTrackInfo& target)
{
    std::uint8_t layout = raster.m_frameLayout;
    // A source that does not state its layout gets the one that its scan implies.
    if (layout == PictureTrackInfo::UNSET_FRAME_LAYOUT)
        layout = raster.interlaced() ? FIELDS : FRAME;

    // Every rule takes any rate, so this fails only for a raster whose standard is not in the
    // table. Such a raster keeps its stored size and its layout, mixed fields included.
    if (!applyRules(proResStandards, raster, target)) {
        // The display height stays 0, so all stored lines are shown.
        setGeometry(target, {raster.storedWidth(), raster.storedHeight(), layout});
    } else if (layout != MXF::SDK::Metadata::Structural::FRAME_LAYOUT_MIXED_FIELDS) {
        // Mixed fields count the lines of the frame: with the height of a field they would halve the picture.
        target.m_frameLayout = layout;
    }
}

} // namespace

bool computeProRes(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    // Comes before the class lookup: with the toggle off, an unknown class is reported as missing
    // support.
    if (!Utilities::isFeatureActive(Utilities::Features::KX_PRORES))
        KIV_THROW(InvalidFormat, L"ProRes support was not toggled in configuration. Turn the toggle KX_PRORES on in "
                                 L"the settings to code ProRes.");
    const ProResClass* codecClass = findClass(proResClasses, tokens.labelClass);
    if (!codecClass)
        KIV_THROW(InvalidFormat, invalidClassText(tokens, L"ProRes"));

    // A source depth of 0 is replaced by 8 bits; any other is passed on unchanged, whatever the
    // class.
    const std::uint32_t depth = raster.sourceDepth() != 0 ? raster.sourceDepth() : 8;
    setCoding(target, codecClass->encoding, {COLORMODEL_YUV, depth, codecClass->subsampling});
    setProResGeometry(raster, target);
    return true;
}

// The class is not looked at, so a label with any class, or none, gives the same target.
bool computeACES(const EncodingLabelTokens& /*tokens*/, const RasterTemplate& raster, PictureTrackInfo& target)
{
    // The geometry below is a full frame, which an interlaced raster does not have.
    if (raster.interlaced())
        return false;
    setCoding(target, ASSETINFO_PICTUREESSENCEENCODING_ACES_MONOSCOPIC_UNCOMPRESSED,
              {COLORMODEL_RGB, HALF_FLOAT_COMPONENT_DEPTH, SUBSAMPLING_444});
    setGeometry(target, {raster.storedWidth(), raster.storedHeight(), FRAME});
    return true;
}

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
