/*
 * Lists the pictures a raw source could be converted to, and builds the processor for a chosen
 * one. The constructor fills a table keyed by the source's colour model and recommendation.
 * `targetCapabilities` looks the source up there, narrows the entries by goal, depth and alpha,
 * turns each survivor into a full track info and keeps those that
 * `ColorspaceConversionProcessor::canHandle` accepts. The table only proposes; the processor's own
 * test decides.
 */
#include "Handlers/PictureTrackInfoHandler.h"
#include "Processors/Picture/ColorspaceConversionProcessor.h"

#include <algorithm>

namespace Vantrel::Processors {
namespace {

using Handler = PictureTrackInfoHandler;

// Consulted only for sources with alpha, to drop the layouts that would lose it.
constexpr ComponentOrder alphaOrders[] = {
    COMPONENTORDER_UYAVYA_4224, COMPONENTORDER_YUVA_4444, COMPONENTORDER_BGRA_4444, COMPONENTORDER_RGBA_4444,
    COMPONENTORDER_ABGR_4444,   COMPONENTORDER_ARGB_4444, COMPONENTORDER_AYUV_4444,
};

bool carriesAlpha(ComponentOrder order)
{
    return std::find(std::begin(alphaOrders), std::end(alphaOrders), order) != std::end(alphaOrders);
}

} // namespace

ColorspaceConversionProcessorFactory::ColorspaceConversionProcessorFactory()
    : PictureTransformFactory(L"ColorspaceConversionProcessorFactory", L"ColorspaceConversionProcessor")
{
    // Layouts without an image format stay in the table and fall to the processor's test.
    const std::vector<TargetImageFormat> toRGB = {
        {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTORDER_BGRA_4444},
        {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTORDER_RGBA_4444},
        {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTORDER_BGR_4440},
        {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTORDER_RGB_4440},
    };
    m_caps[{COLORMODEL_RGB, ColorRec::Rec709}] = {
        {COLORMODEL_YUV, ColorRec::Rec601, COMPONENTORDER_UYVY_4220},
        {COLORMODEL_YUV, ColorRec::Rec709, COMPONENTORDER_YUV_4440},
        {COLORMODEL_YUV, ColorRec::Rec709, COMPONENTORDER_YUVA_4444},
        {COLORMODEL_YUV, ColorRec::Rec709, COMPONENTORDER_UYVY_4220},
    };
    // Each YUV source gets its own copy of the RGB list, plus UYVY in the other recommendation;
    // the shared list stays unchanged.
    m_caps[{COLORMODEL_YUV, ColorRec::Rec601}] = toRGB;
    m_caps[{COLORMODEL_YUV, ColorRec::Rec601}].push_back({COLORMODEL_YUV, ColorRec::Rec709, COMPONENTORDER_UYVY_4220});
    m_caps[{COLORMODEL_YUV, ColorRec::Rec709}] = toRGB;
    m_caps[{COLORMODEL_YUV, ColorRec::Rec709}].push_back({COLORMODEL_YUV, ColorRec::Rec601, COMPONENTORDER_UYVY_4220});
}

const std::vector<ColorspaceConversionProcessorFactory::TargetImageFormat>&
ColorspaceConversionProcessorFactory::queryTargetCaps(const SourceColorspaceFormat& source) const
{
    // Static, since the empty answer is returned by reference and must outlive the call.
    static const std::vector<TargetImageFormat> s_nullcaps;
    const auto found = m_caps.find(source);
    return found != m_caps.end() ? found->second : s_nullcaps;
}

PictureCapabilities ColorspaceConversionProcessorFactory::targetCapabilities(const PictureTrackInfo& source,
                                                                             const PictureTrackInfo* goal) const
{
    PictureCapabilities candidates;
    if (Handler::isCompressed(source))
        return candidates;
    const std::vector<TargetImageFormat>& targets =
        queryTargetCaps({Handler::colorModel(source), Handler::identifyColorRec(source)});
    if (targets.empty())
        return candidates;

    const ColorRec sourceRec = Handler::colorRec(source);
    const std::uint32_t depth = Handler::componentDepth(source);
    const ColorModel wantedModel = goal ? Handler::colorModel(*goal) : COLORMODEL_UNKNOWN;
    ColorRec wantedRec = goal ? Handler::colorRec(*goal) : ColorRec::NotSet;
    if (wantedRec == ColorRec::NotSet) {
        // Without a wish, only a source deep enough gains from a conversion of its own colours.
        wantedRec = sourceRec;
        // This also ends the search for a goal that names no recommendation: at 8 bits nothing is
        // offered, at 10 the source's own recommendation is sought.
        if (depth < 9)
            return candidates;
    }

    for (const TargetImageFormat& entry : targets) {
        if (goal) {
            if (wantedRec != ColorRec::NotSet && wantedRec != entry.rec)
                continue;
            // Up to 8 bits the goal's colour model must match too; deeper sources are also offered
            // the other model. An 8-bit Rec. 601 YUV source with an RGB Rec. 709 goal keeps the
            // four RGB entries here and drops UYVY.
            if (depth <= 8 && entry.model != wantedModel)
                continue;
        }
        if (Handler::hasAlpha(source) && !carriesAlpha(entry.order))
            continue;
        PictureTrackInfo_ptr candidate = source.clone();
        candidate->m_pixelFormat = createPixelFormat(entry.order, Handler::componentType(source));
        // A source already in this recommendation keeps the labels it was cloned with.
        if (entry.rec != sourceRec)
            Handler::setColorRec(*candidate, entry.rec);
        if (candidate->m_alphaSampleDepth)
            candidate->m_alphaSampleDepth = candidate->m_pixelFormat->componentDepth();
        // `COMPONENTORDER_BGR_4440`, for one, has no row in the image format table and ends here.
        if (ColorspaceConversionProcessor::canHandle(source, *candidate))
            candidates.push_back(std::move(candidate));
    }
    return candidates;
}

// Tests nothing itself: the processor's constructor throws for a pair it cannot convert.
Processor_ptr ColorspaceConversionProcessorFactory::create(const MediaSessionInternal& session,
                                                           const std::wstring& name, const UpstreamControls& controls,
                                                           PictureTrackInfo_const_ptr source,
                                                           PictureTrackInfo_const_ptr target) const
{
    return std::make_shared<ColorspaceConversionProcessor>(session, name, controls, source, target);
}

} // namespace Vantrel::Processors
