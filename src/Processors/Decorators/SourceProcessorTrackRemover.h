#pragma once

#include "Processors/Decorators/TrackHidingDecorator.h"

#include <set>

namespace Vantrel::Processors::Decorators {

/// Hides the tracks that it is told to, such as those of a kind that the target does not take.
class SourceProcessorTrackRemover final : public TrackHidingDecorator {
public:
    explicit SourceProcessorTrackRemover(const SourcePushProcessor_ptr& decorated);

    /// The index is that of the decorated processor's output, whatever has been removed before; one beyond its
    /// tracks hides nothing. Throws `InvalidState` for a track that is gone already. Call it before sinks are
    /// registered.
    void removeTrack(std::size_t trackIndex);

    std::size_t originalTrackIndex(std::size_t trackIndex) const override;

    using TrackHidingDecorator::processorControl;
    ProcessorControl& processorControl() override { return m_control; }

private:
    std::size_t visibleTrackCount() const override;

    std::set<std::size_t> m_removedIndexes;
    ProcessorControlDecorator m_control;
};

} // namespace Vantrel::Processors::Decorators
