#include "DataFormats/Kestrix/PictureNodes.h"

#include "DataFormats/Kestrix/KXPixelFormat.h"
#include "DataFormats/Kestrix/KXPixelFormatMapping.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Utilities/Media/PictureEssenceCodingMapping.h"
#include "Utilities/UzoUtils.h"
#include "platform/Codecs/Kestrix/Keys.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

namespace Vantrel::Processors {

namespace {

using namespace codecs;
using namespace MXF::SDK::Metadata::Structural;
using Handler = PictureTrackInfoHandler;
using Node_ptr = NIBPtr<IKXNode>;

/// AVC codes a single field as a small frame.
std::uint8_t codedFrameLayout(const PictureTrackInfo& track)
{
    const bool isAVC = Handler::isH264(track) || Handler::isAVCLongGOP(track);
    return isAVC && track.m_frameLayout == FRAME_LAYOUT_SINGLE_FIELD ? FRAME_LAYOUT_FULL_FRAME : track.m_frameLayout;
}

/// 0 for progressive pictures.
std::uint8_t fieldDominance(const PictureTrackInfo& track)
{
    const std::uint8_t layout = codedFrameLayout(track);
    const bool progressive = layout == FRAME_LAYOUT_FULL_FRAME || layout == FRAME_LAYOUT_SEGMENTED_FRAME;
    return progressive ? 0 : track.m_fieldDominance.value_or(1);
}

void setIfGiven(const Node_ptr& query, const std::string& path, std::optional<std::uint32_t> value)
{
    if (value)
        kxdict_set<std::uint32_t>(query, path, *value);
}

void describeCDCI(const Node_ptr& query, const PictureTrackInfo& track)
{
    const CompressedData& samples = *track.m_compressedData;
    query->SetString("DescriptorType", "CDCI");
    kxdict_set<std::uint32_t>(query, "HorizontalSubsampling", samples.m_horizontalSubSampling);
    kxdict_set<std::uint32_t>(query, "VerticalSubsampling", samples.m_verticalSubsampling);
    kxdict_set<std::uint32_t>(query, "ComponentDepth", samples.m_componentDepth);
    setIfGiven(query, "AlphaSampleDepth", track.m_alphaSampleDepth);

    const CDCIData levels = track.m_cdciData.value_or(CDCIData());
    setIfGiven(query, "BlackRefLevel", levels.m_blackRefLevel);
    setIfGiven(query, "WhiteRefLevel", levels.m_whiteRefLevel);
    setIfGiven(query, "ColorRange", levels.m_colorRange);
}

void describeRGBA(const Node_ptr& query, const PictureTrackInfo& track)
{
    const bool isRGB = track.m_compressedData->m_colorModel == COLORMODEL_RGB;
    std::vector<std::uint8_t> pixelLayout;
    const auto addComponent = [&pixelLayout](char code, std::uint32_t depth) {
        pixelLayout.push_back(static_cast<std::uint8_t>(code));
        pixelLayout.push_back(static_cast<std::uint8_t>(depth));
    };
    for (const char code : isRGB ? std::string_view("RGB") : color_model_xyz)
        addComponent(code, track.m_compressedData->m_componentDepth);
    if (track.m_alphaSampleDepth)
        addComponent('A', *track.m_alphaSampleDepth);
    query->SetString("DescriptorType", "RGBA");
    kxdict_set<std::uint8_t>(query, "PixelLayout", pixelLayout);

    const RGBAData levels = track.m_rgbaData.value_or(RGBAData());
    setIfGiven(query, "ComponentMinRef", levels.m_componentMinRef);
    setIfGiven(query, "ComponentMaxRef", levels.m_componentMaxRef);
    if (isRGB) {
        setIfGiven(query, "AlphaMinRef", levels.m_alphaMinRef);
        setIfGiven(query, "AlphaMaxRef", levels.m_alphaMaxRef);
    }
}

void setAVCBitRate(const Node_ptr& query, const std::string& path, std::uint64_t bitRate)
{
    if (!std::in_range<std::uint32_t>(bitRate))
        KIV_THROW(InvalidType, L"Type size exceeded when converting from unsigned value.");
    kxdict_set<std::uint32_t>(query, path, bitRate);
}

void describeBitRate(const Node_ptr& query, const PictureTrackInfo& track)
{
    if (Handler::essenceEncodingFamily(track) != PICTUREESSENCEENCODINGFAMILY_MPEG4_PART_10) {
        if (track.m_videoBitRate != PictureTrackInfo::UNKNOWN_BITRATE)
            kxdict_set<std::uint64_t>(query, "BitRate", track.m_videoBitRate);
    } else if (track.m_maxBitRate != 0) {
        setAVCBitRate(query, "AVCMaximumBitRate", track.m_maxBitRate);
    } else if (track.m_videoBitRate != PictureTrackInfo::UNSET_BITRATE) {
        setAVCBitRate(query, "AVCAverageBitRate", track.m_videoBitRate);
    }
}

void describeGeometry(const Node_ptr& query, const PictureTrackInfo& track)
{
    kxdict_set<std::uint32_t>(query, "StoredWidth", track.m_storedWidth);
    kxdict_set<std::uint32_t>(query, "StoredHeight", track.m_storedHeight);
    kxdict_set<std::uint32_t>(query, "SampledXOffset", track.m_sampledXOffset);
    kxdict_set<std::uint32_t>(query, "SampledYOffset", track.m_sampledYOffset);
    kxdict_set<std::uint32_t>(query, "SampledWidth", track.m_sampledWidth);
    kxdict_set<std::uint32_t>(query, "SampledHeight", track.m_sampledHeight);
    kxdict_set<std::uint32_t>(query, "DisplayXOffset", track.m_displayXOffset);
    kxdict_set<std::uint32_t>(query, "DisplayYOffset", track.m_displayYOffset);
    kxdict_set<std::uint32_t>(query, "DisplayWidth", track.m_displayWidth);
    kxdict_set<std::uint32_t>(query, "DisplayHeight", track.m_displayHeight);

    kxdict_set<std::uint8_t>(query, "FrameLayout", codedFrameLayout(track));
    kxdict_set<std::uint8_t>(query, "StoredF2Offset", track.m_sampledTopness < 2 ? 0 : -1);
    kxdict_set<std::uint8_t>(query, "DisplayF2Offset", 0);
    kxdict_set<std::uint8_t>(query, "FieldDominance", fieldDominance(track));
}

/// How the pictures of a track lie in memory.
struct MemoryLayout {
    std::uint32_t code;
    std::vector<std::uint64_t> rowBytes;
};

std::optional<MemoryLayout> memoryLayoutOf(const PictureTrackInfo& track)
{
    if (!track.m_pixelFormat)
        return std::nullopt;
    if (const auto* asOffered = dynamic_cast<const KXPixelFormat*>(track.m_pixelFormat.get()))
        return MemoryLayout{asOffered->pixelFormat(), asOffered->rowBytes()};
    const auto* mapping = KXPixelFormatMapping::PixelFormatMap::lookupKXPixelFormat(*track.m_pixelFormat);
    if (!mapping)
        return std::nullopt;

    const std::span<const std::uint64_t> weights = mapping->planeWeights();
    const std::uint64_t totalWeight = std::reduce(weights.begin(), weights.end());
    const std::uint64_t lumaWeight = *std::max_element(weights.begin(), weights.end());
    MemoryLayout layout{mapping->m_code, {}};
    for (const std::uint64_t weight : weights) {
        // A weight is the share of one luma line, and a row of subsampled chroma serves several.
        const std::uint32_t linesPerRow = weight == lumaWeight ? 1 : track.m_pixelFormat->verticalSubsampling();
        layout.rowBytes.push_back(weight * linesPerRow * Handler::bytesPerLine(track) / totalWeight);
    }
    return layout;
}

void recreateNodeFieldsReplacingRowBytes(const IKXNode& source, IKXNode& target, const PictureTrackInfo& track)
{
    for (const auto& [key, value] : source.Fields()) {
        if (key != uncv_row_bytes)
            target.SetField(key, value);
        else if (const auto layout = memoryLayoutOf(track))
            target.SetField(key, layout->rowBytes);
    }
    for (const ConstNIBPtr<IKXNode>& child : source.Children())
        recreateNodeFieldsReplacingRowBytes(*child, *target.AddChild(child->Key()), track);
}

} // namespace

Node_ptr createPictureIdentifyQuery(const PictureTrackInfo& track)
{
    const auto coding = Utilities::Media::PictureEssenceCodingMapping::computeEssenceCoding(track);
    if (!coding || !track.m_compressedData || track.m_compressedData->m_colorModel == COLORMODEL_UNKNOWN)
        return nullptr;

    Node_ptr query = kxnode();
    query->SetString("ContainerType", "MXF");
    query->Set("SampleRate", rational_t{track.m_editRate.numerator(), track.m_editRate.denominator()});
    if (track.m_compressedData->m_colorModel == COLORMODEL_YUV)
        describeCDCI(query, track);
    else
        describeRGBA(query, track);
    query->Set("PictureEssenceCoding", Utilities::toUzoUid(*coding));
    describeBitRate(query, track);
    describeGeometry(query, track);
    return query;
}

Node_ptr createUncompressedVideoKXNode(const PictureTrackInfo& track)
{
    const std::optional<MemoryLayout> layout = memoryLayoutOf(track);
    if (!layout)
        return nullptr;

    Node_ptr format = kxnode(node_media_format);
    kxnode_set<_uzoUID>(format, mfmt_encoding, nib_encType_uvideo);
    kxnode_set<kxfourcc_t>(format, mfmt_media_type, media_type_video);

    const Node_ptr raster = kxnode_add_child(format, node_aaf_video);
    kxnode_set<std::uint8_t>(raster, aafv_field_dominance, fieldDominance(track));
    kxnode_set<std::uint8_t>(raster, aafv_frame_layout, track.m_frameLayout);
    kxnode_set<std::uint32_t>(raster, aafv_sampled_width, track.m_storedWidth);
    kxnode_set<std::uint32_t>(raster, aafv_sampled_height, track.m_storedHeight);
    kxnode_set<std::uint8_t>(raster, aafv_sampled_topness, Handler::interlaced(track) ? track.m_sampledTopness : 0);

    const Node_ptr memory = kxnode_add_child(format, node_uncompressed_video);
    kxnode_set<std::uint64_t>(memory, uncv_row_bytes, layout->rowBytes);
    kxnode_set<kxfourcc_t>(memory, uncv_pixel_format, layout->code);
    return format;
}

Node_ptr recreateDFNodeWithNewRowBytes(const IKXNode& format, const PictureTrackInfo& track)
{
    Node_ptr copy = kxnode(format.Key());
    recreateNodeFieldsReplacingRowBytes(format, *copy, track);
    return copy;
}

} // namespace Vantrel::Processors
