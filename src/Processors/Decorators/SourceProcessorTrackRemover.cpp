/*
 * Turns the numbering of a source's tracks into the shorter one left after removals and back, by
 * walking an ordered set of removed source indexes on each call, so that the base class can
 * translate what it forwards.
 */
#include "Processors/Decorators/SourceProcessorTrackRemover.h"

#include "Kiv/Assert.h"

#include <iterator>

namespace Vantrel::Processors::Decorators {

SourceProcessorTrackRemover::SourceProcessorTrackRemover(const SourcePushProcessor_ptr& decorated)
    : TrackHidingDecorator(decorated, L"_TrackRemover_PushOutput"), m_control(*decorated, L"_TrackRemover")
{
}

void SourceProcessorTrackRemover::removeTrack(std::size_t trackIndex)
{
    if (!m_removedIndexes.insert(trackIndex).second) {
        KIV_THROW(InvalidState,
                  L"Trying to removed the track that was already removed. Received '" << trackIndex << L"'.");
    }
}

std::size_t SourceProcessorTrackRemover::originalTrackIndex(std::size_t trackIndex) const
{
    enforceVisibleTrack(trackIndex);
    std::size_t original = trackIndex;
    // The shift relies on the set's ascending order: with 1 and 3 removed, visible track 2 moves
    // to 3 at the first and to 4 at the second.
    for (const std::size_t removed : m_removedIndexes) {
        if (removed <= original)
            ++original;
    }
    return original;
}

std::size_t SourceProcessorTrackRemover::visibleTrackCount() const
{
    const std::size_t originalCount = decoratedProcessor().pushOutput().trackCount();
    // Counts just the removed indexes below the source's track count, as a larger one hides
    // nothing: 4 tracks with 1 and 9 removed leave 3.
    return originalCount - std::distance(m_removedIndexes.begin(), m_removedIndexes.lower_bound(originalCount));
}

} // namespace Vantrel::Processors::Decorators
