#include "DataFormats/Kestrix/UncompressedPictureTracks.h"

#include "DataFormats/Kestrix/KXPixelFormat.h"
#include "DataFormats/Kestrix/KXPixelFormatMapping.h"
#include "DataFormats/PictureTracks.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "platform/Codecs/Kestrix/Keys.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace Vantrel::Processors {

namespace {

using namespace codecs;
using namespace MXF::SDK::Metadata::Structural;
using Handler = PictureTrackInfoHandler;
using Node_ptr = ConstNIBPtr<IKXNode>;
using PixelFormat_ptr = std::shared_ptr<IPixelFormat>;
using RowBytes = std::vector<std::uint64_t>;

constexpr std::uint64_t rowAlignments[] = {1, 8, 16, 32};

template <class T>
T requiredField(const Node_ptr& node, std::uint32_t key, const wchar_t* nodeName, const wchar_t* fieldName)
{
    KIV_ENFORCE(node->HasField(key), InvalidElement, nodeName << L" node doesn't contain " << fieldName << L" field.");
    return kxnode_get_value<T>(node, key);
}

/// The child of a format that describes its components.
class VideoColor {
public:
    explicit VideoColor(const IKXNode& format) : m_node(format.FindChild(node_video_color))
    {
        KIV_ENFORCE(!m_node.isNull(), InvalidElement, L"KX uncompressed video node doesn't contain video color node.");
        m_components = field<kxstring_t>(vclr_color_model, L"color model");
    }

    /// A character for each component.
    const std::string& components() const { return m_components; }

    bool hasAll(std::string_view wanted) const
    {
        return wanted.find_first_not_of(m_components) == std::string_view::npos;
    }

    /// Nothing when no pair of factors describes the subsampling.
    std::optional<CompressedData> samples() const
    {
        const ColorModel model = colorModel();
        KIV_ENFORCE(model != COLORMODEL_UNKNOWN, InvalidFormat, L"Invalid colormodel detected");
        const std::uint32_t depth = commonDepth();
        if (model != COLORMODEL_YUV)
            return CompressedData(model, depth, 1, 1);

        const std::uint32_t horizontal = subsampling(vclr_horizontal_subs, L"horizontal subsampling");
        if (horizontal == 0)
            return std::nullopt;
        const std::uint32_t vertical = subsampling(vclr_vertical_subs, L"vertical subsampling");
        if (vertical == 0)
            return std::nullopt;
        return CompressedData(model, depth, horizontal, vertical);
    }

private:
    using Factors = std::vector<std::uint8_t>;

    template <class T>
    T field(std::uint32_t key, const wchar_t* name) const
    {
        return requiredField<T>(m_node, key, L"KX uncompressed video color", name);
    }

    ColorModel colorModel() const
    {
        if (hasAll("rgb"))
            return COLORMODEL_RGB;
        if (hasAll("yuv"))
            return COLORMODEL_YUV;
        return hasAll(color_model_xyz) ? COLORMODEL_XYZ : COLORMODEL_UNKNOWN;
    }

    std::uint32_t commonDepth() const
    {
        const auto depths = field<Factors>(vclr_color_depth, L"color depth");
        const bool allAlike = !depths.empty() && std::equal(depths.begin() + 1, depths.end(), depths.begin());
        return allAlike ? depths.front() : 0;
    }

    /// 0 unless both chroma components have the same.
    std::uint32_t subsampling(std::uint32_t key, const wchar_t* name) const
    {
        const auto factors = field<Factors>(key, name);
        const auto factorOf = [&](char component) { return factors.at(m_components.find(component)); };
        return factorOf('y') != 0 && factorOf('u') == factorOf('v') ? factorOf('u') / factorOf('y') : 0;
    }

    const Node_ptr m_node;
    std::string m_components;
};

/// The library's own pixel format where one has the same lines.
PixelFormat_ptr mapPixelFormat(std::uint32_t width, const CompressedData& samples, std::uint32_t code,
                               const RowBytes& rowBytes, const std::string& components)
{
    auto asOffered = std::make_shared<KXPixelFormat>(code, samples, rowBytes, components);
    if (const auto* mapping = KXPixelFormatMapping::PixelFormatMap::lookupCode(code)) {
        const std::uint64_t offeredBytes =
            rowBytes.size() == 1 ? rowBytes.front() : asOffered->bytesPerLine(width, IPixelFormat::ALL_PLANES);
        PixelFormat_ptr generic = createPixelFormat(mapping->m_componentOrder, mapping->m_componentType);
        if (generic->bytesPerLine(width, IPixelFormat::ALL_PLANES) == offeredBytes)
            return generic;
    }
    return asOffered;
}

/// Takes off whatever is not a whole number of bytes for each sample, and pads to the alignment.
RowBytes alignedRowBytes(RowBytes rowBytes, std::uint64_t alignment, std::uint32_t width, const CompressedData& samples,
                         const std::string& components)
{
    for (std::size_t plane = 0; plane < rowBytes.size(); ++plane) {
        const bool isChromaPlane = rowBytes.size() > 1 && KXPixelFormat::isChromaCode(components.at(plane));
        const std::uint32_t planeWidth = isChromaPlane ? width / samples.m_horizontalSubSampling : width;
        const std::uint64_t unpadded = planeWidth == 0 ? 0 : rowBytes[plane] - rowBytes[plane] % planeWidth;
        rowBytes[plane] = (unpadded + alignment - 1) / alignment * alignment;
    }
    return rowBytes;
}

std::vector<PixelFormat_ptr> queryUDFPixelFormats(const IKXNode& format, const VideoColor& color, std::uint32_t width,
                                                  const KXTransformConfig& config)
{
    const std::optional<CompressedData> samples = color.samples();
    const Node_ptr memory = format.FindChild(node_uncompressed_video);
    if (!samples || !memory)
        return {};

    constexpr const wchar_t* nodeName = L"KX uncompressed video";
    const std::uint32_t code = requiredField<kxfourcc_t>(memory, uncv_pixel_format, nodeName, L"pixel format");
    const auto rowBytes = requiredField<RowBytes>(memory, uncv_row_bytes, nodeName, L"row bytes");
    if (!config.m_alignedRowBytes)
        return {mapPixelFormat(width, *samples, code, rowBytes, color.components())};

    std::vector<PixelFormat_ptr> pixelFormats;
    std::uint64_t previousSum = 0;
    for (const std::uint64_t alignment : rowAlignments) {
        const RowBytes aligned = alignedRowBytes(rowBytes, alignment, width, *samples, color.components());
        const std::uint64_t sum = std::reduce(aligned.begin(), aligned.end());
        if (std::exchange(previousSum, sum) != sum)
            pixelFormats.push_back(mapPixelFormat(width, *samples, code, aligned, color.components()));
    }
    return pixelFormats;
}

/// A size that stays keeps its inner rectangles; another one fills them. False when the heights do not convert.
bool takeRaster(PictureTrackInfo& track, const Node_ptr& raster)
{
    constexpr const wchar_t* nodeName = L"NIB AAFVideo";
    const auto layout = requiredField<std::uint8_t>(raster, aafv_frame_layout, nodeName, L"frameLayout");
    const auto width = requiredField<std::uint32_t>(raster, aafv_sampled_width, nodeName, L"sampledWidth");
    const auto height = requiredField<std::uint32_t>(raster, aafv_sampled_height, nodeName, L"sampledHeight");

    if (width != track.m_storedWidth) {
        track.m_storedWidth = track.m_sampledWidth = track.m_displayWidth = width;
        track.m_sampledXOffset = track.m_displayXOffset = 0;
    }
    if (!Handler::setFrameLayout(track, layout))
        return false;
    if (height != track.m_storedHeight) {
        track.m_storedHeight = track.m_sampledHeight = track.m_displayHeight = height;
        track.m_sampledYOffset = track.m_displayYOffset = 0;
    }

    const auto topness = requiredField<std::uint8_t>(raster, aafv_sampled_topness, nodeName, L"sampledTopness");
    const auto dominance = requiredField<std::uint8_t>(raster, aafv_field_dominance, nodeName, L"fieldDominance");
    track.m_sampledTopness = topness != 0 ? topness : 1;
    track.m_fieldDominance = dominance != 0 ? std::optional(dominance) : std::nullopt;
    return layout != PictureTrackInfo::UNSET_FRAME_LAYOUT;
}

std::vector<PictureTrackInfo_ptr> queryUDFCaps(const IKXNode& format, const PictureTrackInfo& track,
                                               const KXTransformConfig& config)
{
    const VideoColor color(format);
    const Node_ptr raster = format.FindChild(node_aaf_video);

    std::vector<PictureTrackInfo_ptr> candidates;
    for (const PixelFormat_ptr& pixelFormat : queryUDFPixelFormats(format, color, track.m_storedWidth, config)) {
        const PictureTrackInfo_ptr candidate = track.clone();
        if (!raster || !takeRaster(*candidate, raster))
            continue;
        makeUncompressed(*candidate, pixelFormat);
        candidate->m_framePreCharge = 0;
        candidate->m_alphaSampleDepth.reset();
        if (color.hasAll("a") && track.m_alphaSampleDepth)
            candidate->m_alphaSampleDepth = pixelFormat->componentDepth();
        candidates.push_back(candidate);
    }
    return candidates;
}

/// Gives the candidate the rectangles of the reference, in the lines of its own layout.
bool takeRectangles(PictureTrackInfo& candidate, const PictureTrackInfo& reference)
{
    const std::uint8_t ownLayout = std::exchange(candidate.m_frameLayout, reference.m_frameLayout);
    copyRectangles(reference, candidate);
    return Handler::setFrameLayout(candidate, ownLayout);
}

bool fitToReference(PictureTrackInfo& candidate, const PictureTrackInfo& reference)
{
    if (Handler::hasAlpha(reference) && !Handler::hasAlpha(candidate))
        return false;
    if (!Handler::isCompressed(reference))
        return takeRectangles(candidate, reference);

    // A codec may treat a single field as a small frame.
    if (reference.m_frameLayout == FRAME_LAYOUT_SINGLE_FIELD && candidate.m_frameLayout == FRAME_LAYOUT_FULL_FRAME)
        candidate.m_frameLayout = FRAME_LAYOUT_SINGLE_FIELD;
    return true;
}

} // namespace

std::vector<PictureTrackInfo_ptr> queryTransformMappingCaps(const IKXNode& format, const PictureTrackInfo& track,
                                                            const KXTransformConfig& config)
{
    std::vector<PictureTrackInfo_ptr> fitting;
    for (PictureTrackInfo_ptr& candidate : queryUDFCaps(format, track, config)) {
        if (fitToReference(*candidate, track))
            fitting.push_back(std::move(candidate));
    }
    return fitting;
}

} // namespace Vantrel::Processors
