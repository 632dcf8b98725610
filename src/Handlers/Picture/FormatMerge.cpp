/*
 * Reduces the picture formats of the clips on an edit track to one format for them all. The first
 * clip gives the starting point, and each later clip is folded into the same growing result.
 * Raster, depth and chroma move up to the larger, colour labels that disagree are dropped, and
 * display aspect ratios or alpha that disagree raise an exception. Changes of depth and chroma are
 * gathered in compressed data, which become a pixel format at the end if the result is
 * uncompressed. The decoded form of a single format is found the same way, by merging it with an
 * uncompressed copy of itself.
 */
#include "Handlers/PictureFormatMerge.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"

#include <algorithm>

namespace Vantrel {

namespace {

using Handler = PictureTrackInfoHandler;
constexpr auto uncompressed = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED;

ComponentType componentTypeFor(std::uint32_t depth)
{
    switch (depth) {
    case 10: return COMPONENTTYPE_USHORT_10_6;
    case 12: return COMPONENTTYPE_USHORT_12_4;
    case 14: return COMPONENTTYPE_SHORT_2_14;
    case 16: return COMPONENTTYPE_SHORT;
    case 32: return COMPONENTTYPE_FLOAT;
    // Every depth without a case of its own, 8 included, is given 8-bit components.
    default: return COMPONENTTYPE_8BIT;
    }
}

ComponentOrder componentOrderFor(const CompressedData& samples)
{
    switch (samples.m_colorModel) {
    // RGB gets the order with a fourth component at 8 bits only; deeper samples use the one with
    // three.
    case COLORMODEL_RGB: return samples.m_componentDepth == 8 ? COMPONENTORDER_BGRA_4444 : COMPONENTORDER_BGR_4440;
    case COLORMODEL_YUV: return COMPONENTORDER_UYVY_4220;
    case COLORMODEL_XYZ: return COMPONENTORDER_XYZ_4440_PLANAR;
    default: return COMPONENTORDER_UNKNOWN;
    }
}

/// A pixel format cannot be changed piecemeal, so compressed data stands in for it until the merge ends.
CompressedData& editableSamples(PictureTrackInfo& merged)
{
    // The first edit starts from the values that the merged format has so far. Later edits find
    // the same object, so a depth raised by `mergeDepth` is still there when `mergeChroma` sets
    // the subsampling.
    if (!merged.m_compressedData) {
        merged.m_compressedData =
            CompressedData(Handler::colorModel(merged), Handler::componentDepth(merged),
                           Handler::horizontalSubsampling(merged), Handler::verticalSubsampling(merged));
    }
    return *merged.m_compressedData;
}

void mergeRaster(PictureTrackInfo& merged, const PictureTrackInfo& format)
{
    // Both sides have to grow. After a clip of 1280 by 720, one of 1920 by 1080 takes over,
    // whereas a clip that is wider but no taller changes nothing.
    if (Handler::uncompressedBufferHeight(format) > Handler::uncompressedBufferHeight(merged) &&
        format.m_storedWidth > merged.m_storedWidth) {
        // The layout moves along with the heights because it tells how they are counted: 540 lines
        // are a whole 1080-line frame in separate fields, but half of one in a full frame.
        merged.m_frameLayout = format.m_frameLayout;
        merged.m_storedWidth = format.m_storedWidth;
        merged.m_storedHeight = format.m_storedHeight;
        merged.m_videoLineMap = format.m_videoLineMap;
    }
}

void mergeAspectRatio(PictureTrackInfo& merged, const PictureTrackInfo& format, std::size_t position)
{
    const Rational32 ratio = Handler::displayAspectRatio(format);
    // While no clip has had a known ratio, the first known one is adopted, and the comparison
    // below then holds.
    if (merged.m_displayAspectRatio == Core::RATIO_UNDEFINED)
        merged.m_displayAspectRatio = ratio;
    // A later clip without a ratio is accepted and leaves the merged one alone.
    if (ratio != Core::RATIO_UNDEFINED && ratio != merged.m_displayAspectRatio) {
        KIV_THROW(NotImplemented,
                  L"Vantrel doesn't support mixing on the same EditTrack clips having different display aspect ratio. "
                      << L"Clip[" << position << L"] has aspect ratio '" << ratio
                      << L"' used, while all previous clips used '" << merged.m_displayAspectRatio << L"'.");
    }
}

void mergeDepth(PictureTrackInfo& merged, const PictureTrackInfo& format)
{
    if (Handler::componentDepth(format) > Handler::componentDepth(merged)) {
        editableSamples(merged).m_componentDepth = Handler::componentDepth(format);
        // Both sets of data come from the clip that gave the depth, so that they go on describing
        // samples of that depth.
        merged.m_cdciData = format.m_cdciData;
        merged.m_rgbaData = format.m_rgbaData;
    }
}

void mergeAlpha(PictureTrackInfo& merged, const PictureTrackInfo& format, std::size_t position)
{
    if (Handler::hasAlpha(merged) != Handler::hasAlpha(format)) {
        KIV_THROW(InvalidStructure,
                  L"Vantrel doesn't support mixing clips signaling active alpha with those without one. "
                      << L"Difference found at clip [" << position << L"].");
    }
    if (Handler::hasAlpha(merged))
        merged.m_alphaSampleDepth = std::max(merged.m_alphaSampleDepth, format.m_alphaSampleDepth);
}

void mergeChroma(PictureTrackInfo& merged, const PictureTrackInfo& format)
{
    // Data written for one colour model do not describe a mix of two. This also discards what
    // `mergeDepth` may just have copied, and it has to precede the block below, which can give the
    // merged format the clip's model and so hide the difference.
    if (Handler::colorModel(merged) != Handler::colorModel(format)) {
        merged.m_cdciData.reset();
        merged.m_rgbaData.reset();
    }
    // Subsampling and colour model are taken together from the more complex clip. At equal
    // complexity the merged format keeps its own.
    if (Handler::chromaComplexity(format) > Handler::chromaComplexity(merged)) {
        CompressedData& samples = editableSamples(merged);
        samples.m_horizontalSubSampling = Handler::horizontalSubsampling(format);
        samples.m_verticalSubsampling = Handler::verticalSubsampling(format);
        samples.m_colorModel = Handler::colorModel(format);
    }
}

void mergeColorLabels(PictureTrackInfo& merged, const PictureTrackInfo& format)
{
    for (const auto label : {&PictureTrackInfo::m_transferCharacteristic, &PictureTrackInfo::m_codingEquations,
                             &PictureTrackInfo::m_colorPrimaries}) {
        // A label survives only if every clip has the same one. Once emptied it stays empty: with
        // the labels A, B, A the second clip clears it, and the third differs from the empty
        // value.
        if (merged.*label != format.*label)
            (merged.*label).reset();
    }
}

void merge(PictureTrackInfo& merged, const PictureTrackInfo& format, std::size_t position)
{
    // Once uncompressed, the result stays so, as a later clip either is uncompressed too or
    // differs again.
    if (format.m_pictureEssenceEncoding != merged.m_pictureEssenceEncoding)
        merged.m_pictureEssenceEncoding = uncompressed;
    mergeRaster(merged, format);
    mergeAspectRatio(merged, format, position);
    mergeDepth(merged, format);
    mergeAlpha(merged, format, position);
    mergeChroma(merged, format);
    mergeColorLabels(merged, format);
}

} // namespace

// Needs at least one format and no null pointers, since each entry is dereferenced. The result is
// a new object and the formats stay unchanged.
PictureTrackInfo_ptr mergePictureFormats(std::span<const PictureTrackInfo* const> formats, const Rational32& editRate)
{
    if (formats.empty())
        KIV_THROW(InvalidStructure, L"EditTrack doesn't have any source clips.");

    auto merged = std::make_shared<PictureTrackInfo>();
    merged->copyPictureInfoFrom(*formats.front());
    merged->m_editRate = editRate;
    // The ratio that counts is the valid box's, and has to outlive it.
    merged->m_displayAspectRatio = Handler::displayAspectRatio(*formats.front());
    merged->m_sourceBox = merged->m_essenceBox = merged->m_validBox = std::nullopt;

    for (std::size_t position = 1; position < formats.size(); ++position)
        merge(*merged, *formats[position], position);

    // Compressed data may come from the first clip itself or from an edit during the merge. If all
    // clips share one compressed encoding, they stay as they are; otherwise the pixel format takes
    // over their content and they are removed.
    if (auto& samples = merged->m_compressedData; samples && merged->m_pictureEssenceEncoding == uncompressed) {
        merged->m_pixelFormat =
            createPixelFormat(componentOrderFor(*samples), componentTypeFor(samples->m_componentDepth));
        samples.reset();
    }
    return merged;
}

PictureTrackInfo_ptr uncompressedPictureFormat(const PictureTrackInfo& format)
{
    PictureTrackInfo decoded(format);
    decoded.m_pictureEssenceEncoding = uncompressed;
    // The two entries differ in nothing but the encoding, so the merge raises no conflict of ratio
    // or alpha, and its closing step turns any compressed data into a pixel format.
    const PictureTrackInfo* const formats[] = {&format, &decoded};
    return mergePictureFormats(formats, format.m_editRate);
}

} // namespace Vantrel
