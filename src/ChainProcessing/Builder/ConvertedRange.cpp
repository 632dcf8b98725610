/*
 * Works out which part of a source a job converts, and whether that part needs filler around some
 * track's essence.
 */
#include "ChainProcessing/Builder/ConvertedRange.h"

#include "Handlers/AssetInfoHandler.h"

#include <algorithm>

namespace Vantrel::ChainProcessing {

Core::TimeRange convertedRange(const AssetInfo& source, const InputMediaCut* cut)
{
    Core::TimeRange range(0, source.m_duration);
    // Aligned first, then intersected, so alignment cannot push the range outside the source.
    if (cut)
        range.intersect(Core::TimeRange(*cut, true).align(AssetInfoHandler::computeEditRate(source)));
    return range;
}

bool needsFill(const AssetInfo& source, const Core::TimeRange& range)
{
    // A negative duration means unknown; then only the start can call for fill.
    const bool durationKnown = source.m_duration >= 0;
    return std::any_of(source.m_tracks.begin(), source.m_tracks.end(), [&](const EssenceTrackInfo_ptr& track) {
        // With a duration of 100, a pre-filler of 2 and a post-filler of 5, the essence runs from
        // 2 to 95: a range from 0 to 50 needs fill, one from 10 to 95 does not.
        return range.start() < track->m_preFillerLength ||
               (durationKnown && source.m_duration - track->m_postFillerLength < range.end());
    });
}

} // namespace Vantrel::ChainProcessing
