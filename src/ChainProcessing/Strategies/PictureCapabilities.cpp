#include "ChainProcessing/Strategies/PictureCapabilities.h"

#include "ChainProcessing/Strategies/PictureFormatDistance.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Model/PictureTrackInfo.h"
#include "platform/MXF/Types/FrameLayout.h"

namespace Vantrel::ChainProcessing {

namespace {

using Handler = PictureTrackInfoHandler;

std::set<std::uint8_t> forbiddenFrameLayouts(const PictureTrackInfo& source, const PictureTrackInfo& target)
{
    using namespace MXF::SDK::Metadata::Structural;

    std::set<std::uint8_t> layouts{FRAME_LAYOUT_SEGMENTED_FRAME};
    if (source.m_frameLayout == FRAME_LAYOUT_SINGLE_FIELD)
        layouts.insert({FRAME_LAYOUT_SEPARATE_FIELDS, FRAME_LAYOUT_MIXED_FIELDS});
    if (Handler::interlaced(source) && Handler::interlaced(target))
        layouts.insert(FRAME_LAYOUT_FULL_FRAME);
    if (!Handler::interlaced(source) && !Handler::interlaced(target))
        layouts.insert({FRAME_LAYOUT_SEPARATE_FIELDS, FRAME_LAYOUT_MIXED_FIELDS, FRAME_LAYOUT_SINGLE_FIELD});
    return layouts;
}

/// Null unless the factory is a codec's and describes this compressed format in its own way.
PictureTrackInfo_ptr nativeFormat(const IPictureTransformFactory& factory, const PictureTrackInfo& format)
{
    const auto* codec = dynamic_cast<const IPictureCodecTransformFactory*>(&factory);
    return codec && Handler::isCompressed(format) ? codec->nativeCompressedFormat(format) : nullptr;
}

} // namespace

PictureCapabilities::PictureCapabilities(const PictureTrackInfo& source, const PictureTrackInfo& target,
                                         const PictureProcessingSetup& setup)
    : m_factories(setupTransformFactories<IPictureTransformFactory, IPictureEncodeTransformFactory>(
          setup.m_refreshableOnly, setup.m_targetLabel, setup.m_additionalFactories)),
      m_maxWidth(2 * std::max(source.m_storedWidth, target.m_storedWidth)),
      m_maxHeight(2 * std::max(Handler::uncompressedBufferHeight(source), Handler::uncompressedBufferHeight(target))),
      m_forbiddenFrameLayouts(forbiddenFrameLayouts(source, target)), m_source(source.clone())
{
    if (setup.m_allowDegradation)
        return;
    const auto smaller = [&](auto property) { return std::min(property(source), property(target)); };
    m_minWidth = std::min(source.m_storedWidth, target.m_storedWidth) / 2;
    m_minHeight = smaller(Handler::uncompressedDisplayBufferHeight);
    m_minBitsPerComponent = smaller(Handler::bitsPerComponent);
    m_minChromaComplexity = smaller(Handler::chromaComplexity);
}

PictureCapabilities::Steps PictureCapabilities::stepsFrom(const PictureTrackInfo& input,
                                                          const PictureTrackInfo& goal) const
{
    return findCapabilities(input, &goal);
}

PictureCapabilities::Steps PictureCapabilities::stepsTo(const PictureTrackInfo& output) const
{
    return findCapabilities(output, nullptr);
}

PictureCapabilities::Steps PictureCapabilities::findCapabilities(const PictureTrackInfo& format,
                                                                 const PictureTrackInfo* goal) const
{
    using PictureFormatDistance::computeTransformComplexity;

    Steps steps;
    for (const auto& [priority, factory] : m_factories) {
        const auto offers = goal ? factory->targetCapabilities(format, goal) : factory->sourceCapabilities(format);
        if (offers.empty())
            continue;

        const PictureTrackInfo_ptr native = nativeFormat(*factory, format);
        const PictureTrackInfo& reference = native ? *native : format;
        for (const PictureTrackInfo_ptr& offer : offers) {
            if (!admits(*offer))
                continue;
            const std::uint32_t complexity =
                goal ? computeTransformComplexity(reference, *offer)
                     : computeTransformComplexity(*offer, reference, hasSourceSamples(*offer));
            steps.push_back({factory, complexity, priority, offer});
        }
    }
    return steps;
}

bool PictureCapabilities::admits(const PictureTrackInfo& format) const
{
    const auto unknownOrAtLeast = [](std::uint32_t value, std::uint32_t least) { return value == 0 || value >= least; };
    const std::uint32_t height = Handler::uncompressedBufferHeight(format);
    return format.m_storedWidth >= m_minWidth && format.m_storedWidth <= m_maxWidth && height >= m_minHeight &&
           height <= m_maxHeight && unknownOrAtLeast(Handler::bitsPerComponent(format), m_minBitsPerComponent) &&
           unknownOrAtLeast(Handler::chromaComplexity(format), m_minChromaComplexity) &&
           !m_forbiddenFrameLayouts.contains(format.m_frameLayout);
}

bool PictureCapabilities::hasSourceSamples(const PictureTrackInfo& format) const
{
    const PictureTrackInfo& source = *m_source;
    return format.m_displayWidth == source.m_displayWidth &&
           Handler::uncompressedDisplayBufferHeight(format) == Handler::uncompressedDisplayBufferHeight(source) &&
           Handler::colorModel(format) == Handler::colorModel(source) &&
           Handler::chromaComplexity(format) == Handler::chromaComplexity(source) &&
           format.m_frameLayout == source.m_frameLayout;
}

} // namespace Vantrel::ChainProcessing
