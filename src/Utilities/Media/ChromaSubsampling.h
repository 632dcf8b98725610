/*
 * Pairs the two subsampling factors of a track so that they can be compared with, or corrected to,
 * a named format in one step.
 */
#pragma once

#include "Handlers/TrackInfoHandlerFixer.h"
#include "Model/SampleLayouts.h"

#include <cstdint>

namespace Vantrel::Utilities {

/// Luma samples per chroma sample in each direction.
struct ChromaSubsampling {
    bool operator==(const ChromaSubsampling&) const = default;

    // Horizontal comes first: the constants below and `subsamplingOf` fill the members by
    // position, so swapping them would turn 4:2:2 into 4:4:0.
    std::uint32_t horizontal;
    std::uint32_t vertical;
};

inline constexpr ChromaSubsampling SUBSAMPLING_444{1, 1};
inline constexpr ChromaSubsampling SUBSAMPLING_422{2, 1};
inline constexpr ChromaSubsampling SUBSAMPLING_420{2, 2};
// One chroma sample for four luma samples across, on every line.
inline constexpr ChromaSubsampling SUBSAMPLING_411{4, 1};

inline ChromaSubsampling subsamplingOf(const CompressedData& samples)
{
    return {samples.m_horizontalSubSampling, samples.m_verticalSubsampling};
}

/// Logs each value that it changes as a fix.
inline void fixSubsampling(CompressedData& samples, ChromaSubsampling expected)
{
    TrackInfoHandlerFixer::requireValue(samples.m_horizontalSubSampling, expected.horizontal, "HorizontalSubsampling",
                                        false);
    TrackInfoHandlerFixer::requireValue(samples.m_verticalSubsampling, expected.vertical, "VerticalSubsampling", false);
}

} // namespace Vantrel::Utilities
