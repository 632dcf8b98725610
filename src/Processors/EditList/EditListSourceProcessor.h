#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/SourcePushProcessor.h"

#include <memory>

namespace Vantrel::Processors::EditList {

/// The source of a chain whose input is an edit list: its tracks are those of the session's mezzanine format, and it
/// plays the edit list section by section, running one inner chain for each source of a section on a thread pool of
/// its own and joining their units per track.
///
/// Inner chains start only when a track needs their units, and a failure of one ends the iteration with that chain's
/// own error. The chain builder sets it up on its thread; the controller iterates it on the processor's thread and
/// may abort it from another.
class EditListSourceProcessor final : public CompleteSourcePushProcessor,
                                      public ProcessorControl,
                                      public PushOutput,
                                      public VantrelObjectHelper {
public:
    /// The session must be an edit-list session whose container holds the edit list and its mezzanine format, and
    /// must outlive the processor. Throws `InvalidState` without a mezzanine format and `InvalidElement` for another
    /// kind of session.
    EditListSourceProcessor(const wchar_t* name, const MediaSessionInternal& session);
    /// Aborts the inner chains and waits for them.
    ~EditListSourceProcessor() override;

    using CompleteSourcePushProcessor::pushOutput;
    using SourcePushProcessor::processorControl;
    ProcessorControl& processorControl() override { return *this; }
    PushOutput& pushOutput() override { return *this; }

    /// Every track of the mezzanine format, also those that the chain leaves without a sink.
    AssetInfo_const_ptr outputAssetInfo() const override;
    /// Refuses any overrides with `OperationNotAllowed`.
    void setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides) override;
    bool supportsForceDetectBoundedEditUnitSize() const override { return false; }
    void forceDetectBoundedEditUnitSize(const BoundsDetectionRules&) override {}
    /// For the inner chains started afterwards; 180 s until set.
    void setHangDetectionInterval(std::chrono::milliseconds interval) override;
    void setMemoryProfileMode(ChainProcessing::MemoryProfileMode mode) override;

    /// One unit for each open track, which for sound that counts samples joins those up to the end of the frame, at
    /// the composition's rate, or past it within a unit of the inner chain, but not past the clip or a stop; rethrows
    /// the error of an inner chain that failed.
    bool nextIteration() override;
    bool attemptToAbort() override;
    /// For a cancel: each open track plays on to the end of the frame, at the composition's rate, that the track
    /// furthest on has reached (also one that has ended), the first frame at least, and ends there; the inner chains
    /// are then aborted.
    bool attemptToStopBetweenEditUnits() override;
    bool stopsBetweenEditUnits() const override { return true; }
    /// The iterations that delivered a unit.
    std::uint64_t processedEditUnitsCount() override;

    /// These throw `IndexOutOfBounds` beyond the tracks.
    void registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) override;
    DataIO::ElementUnitSink_ptr outputTrackSink(std::size_t trackIndex) override;
    std::size_t trackCount() const override;
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;
    /// A track plays the files of its clips in turn: the one file where they are all one, and none otherwise.
    std::wstring fileOfTrack(std::size_t trackIndex) const override;

    class Impl;

private:
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Processors::EditList
