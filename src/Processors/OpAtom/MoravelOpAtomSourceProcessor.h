#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/SourcePushProcessor.h"

#include <memory>
#include <string>

namespace Vantrel::Processors::OpAtom {

/// Reads every track of an OP-Atom master clip from its atom file and pushes one element unit per track and
/// iteration into the sink of that track.
///
/// The first iteration is the preload: it opens the files, finds the job's range and positions each track at the
/// range's start less its pre-charge. Tracks still in their pre-charge are read first, so that all reach the range
/// together; after the range, all tracks go on by the largest roll-out that any of them needs. Files that are still
/// being written are waited for, re-opened every 100 ms, until they have the data, are complete or the processor is
/// aborted. Iterations and seeks are serialised; the growth questions may be asked from any thread.
class MoravelOpAtomSourceProcessor final : public SourcePushProcessor,
                                           public ProcessorControl,
                                           public PreloadControl,
                                           public PushOutput,
                                           public VantrelObjectHelper {
public:
    /// Reads nothing. Throws `InvalidValue` for a null description and for a session of another format.
    MoravelOpAtomSourceProcessor(std::wstring name, const MediaSessionInternal& session,
                                 AssetInfo_const_ptr sourceAssetInfo);
    ~MoravelOpAtomSourceProcessor() override;

    using SourcePushProcessor::processorControl;
    using SourcePushProcessor::pushOutput;
    const PreloadControl* preloadControl() const override { return this; }
    ProcessorControl& processorControl() override { return *this; }
    /// Throws `InvalidState` before the preload, as `outputAssetInfo` does.
    PushOutput& pushOutput() override;

    AssetInfo_const_ptr outputAssetInfo() const override;
    void setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides) override;
    bool supportsForceDetectBoundedEditUnitSize() const override { return true; }
    void forceDetectBoundedEditUnitSize(const BoundsDetectionRules& rules) override;

    /// These throw `InvalidState` until the preload has opened the files.
    bool isWaiting(std::chrono::milliseconds maximumWait) override;
    bool isSourceComplete() const override;
    void signalSourceCompletion() override;
    std::optional<std::wstring> essenceLoss() const override;
    bool deliveredAllPromised() const override;
    std::uint64_t availableSourceFileSize() const override;
    std::chrono::milliseconds timeSinceLastSeenGrowing() const override;
    std::optional<MXF::SDK::Templates::Rational64> availableDuration() const override;

    /// False before the preload, after an abort, and when the position is not in a file that is still growing.
    bool seek(const MXF::SDK::Templates::Rational64& position) override;
    void unsuppressIterating() override;

    bool nextIteration() override;
    bool attemptToAbort() override;
    /// Stops once every track has a unit after its pre-charge, or at once where each has one already.
    bool attemptToStopBetweenEditUnits() override;
    bool stopsBetweenEditUnits() const override { return true; }
    /// The iterations that pushed a unit.
    std::uint64_t processedEditUnitsCount() override;

    bool isPreloaded() const override;
    bool preloadNeedsOutputTargets() const override { return false; }

    void registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) override;
    DataIO::ElementUnitSink_ptr outputTrackSink(std::size_t trackIndex) override;
    std::size_t trackCount() const override;
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Processors::OpAtom
