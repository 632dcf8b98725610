#pragma once

#include "ChainProcessing/Strategies/PictureProcessingStrategy.h"
#include "ChainProcessing/Strategies/WorkingFactories.h"

#include <set>

namespace Vantrel::ChainProcessing {

/// The steps open to one search: what its factories offer, without the formats that would be a detour or a loss on
/// the way from its source to its target. These limits are also what makes a search end.
class PictureCapabilities {
public:
    using Steps = std::vector<PictureProcessingStep>;

    PictureCapabilities(const PictureTrackInfo& source, const PictureTrackInfo& target,
                        const PictureProcessingSetup& setup);

    /// The steps that take `input`, each with the format that it produces.
    Steps stepsFrom(const PictureTrackInfo& input, const PictureTrackInfo& goal) const;
    /// The steps that produce `output`, each with the format that it takes.
    Steps stepsTo(const PictureTrackInfo& output) const;

private:
    /// Without a goal it looks backwards from the format.
    Steps findCapabilities(const PictureTrackInfo& format, const PictureTrackInfo* goal) const;
    bool admits(const PictureTrackInfo& format) const;
    /// The same raster, colour model, chroma and fields as the source: only repacked since, never computed anew.
    bool hasSourceSamples(const PictureTrackInfo& format) const;

    WorkingFactories<IPictureTransformFactory> m_factories;
    std::uint32_t m_minWidth = 0;
    std::uint32_t m_minHeight = 0;
    std::uint32_t m_minBitsPerComponent = 0;
    std::uint32_t m_minChromaComplexity = 0;
    std::uint32_t m_maxWidth;
    std::uint32_t m_maxHeight;
    std::set<std::uint8_t> m_forbiddenFrameLayouts;
    const PictureTrackInfo_ptr m_source;
};

} // namespace Vantrel::ChainProcessing
