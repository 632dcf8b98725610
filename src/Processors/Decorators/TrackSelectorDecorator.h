#pragma once

#include "Processors/Decorators/TrackHidingDecorator.h"

#include <Vantrel/ISourceCreationListener.h>

#include <atomic>
#include <set>

namespace Vantrel::Processors::Decorators {

/// Shows the tracks that the host selects before the first iteration, or all if it selects none.
/// Tracks that the library adds to the source later always pass, behind the selected ones.
class TrackSelectorDecorator final : public TrackHidingDecorator, public ITrackSelector {
public:
    /// The host selects before most sources can tell their tracks. Until then its IDs are checked against
    /// `sourceAssetInfo`, which is not kept.
    TrackSelectorDecorator(const SourcePushProcessor_ptr& decorated, const AssetInfo& sourceAssetInfo);
    ~TrackSelectorDecorator() override;

    void selectTrack(std::size_t trackIndex) override;
    void selectTrackByID(Core::UInt32 trackID) override;

    std::size_t originalTrackIndex(std::size_t trackIndex) const override;

    using TrackHidingDecorator::processorControl;
    ProcessorControl& processorControl() override;

private:
    class Control;

    std::size_t visibleTrackCount() const override;

    void enforceNotStarted() const;
    bool hasSelection() const { return !m_selectedTrackIndexes.empty() || !m_unresolvedTrackIDs.empty(); }
    bool canAskForTracks() const;
    std::size_t indexOfTrack(std::uint32_t trackID) const;
    /// The whole selection as indexes of the decorated output.
    std::set<std::size_t> selectedIndexes() const;
    std::size_t appendedTrackCount() const;
    void logSelectionOnceKnown();

    std::set<std::uint32_t> m_sourceTrackIDs;
    const std::size_t m_tracksInsertedEarlier;
    std::set<std::size_t> m_selectedTrackIndexes;
    std::set<std::uint32_t> m_unresolvedTrackIDs; ///< Selected before the source could be asked for its tracks.
    std::atomic<bool> m_processingStarted = false;
    bool m_selectionLogged = false;
    const std::unique_ptr<Control> m_control;
};

} // namespace Vantrel::Processors::Decorators
