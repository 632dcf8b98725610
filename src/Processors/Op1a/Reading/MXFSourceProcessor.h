#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/SourcePushProcessor.h"

#include <memory>
#include <string>

namespace Vantrel::Processors::Op1a {

/// Reads an OP1a file through its session's container and pushes each element into the sink of its track.
///
/// The first iteration is the preload, which finds the job's cut and its pre-charge; every later one delivers an
/// element, read straight into a block of its own. Delivery covers the pre-charge, the cut, and what must follow for
/// the cut's last pictures to be decoded. It keeps half a second behind the index of a file that is still growing.
/// A file that ends too soon is no failure: the sinks are closed after one warning.
class MXFSourceProcessor final : public SourcePushProcessor,
                                 public ProcessorControl,
                                 public PreloadControl,
                                 public PushOutput,
                                 public VantrelObjectHelper {
public:
    /// Reads nothing. Throws `InvalidValue` for a session of another format and for a null description.
    MXFSourceProcessor(std::wstring name, const MediaSessionInternal& session, AssetInfo_const_ptr sourceAssetInfo);
    ~MXFSourceProcessor() override;

    using SourcePushProcessor::processorControl;
    using SourcePushProcessor::pushOutput;
    const PreloadControl* preloadControl() const override { return this; }
    ProcessorControl& processorControl() override { return *this; }
    PushOutput& pushOutput() override { return *this; }

    AssetInfo_const_ptr outputAssetInfo() const override;
    void setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides) override;
    bool supportsForceDetectBoundedEditUnitSize() const override { return true; }
    void forceDetectBoundedEditUnitSize(const BoundsDetectionRules& rules) override;

    bool isWaiting(std::chrono::milliseconds maximumWait) override;
    bool isSourceComplete() const override;
    void signalSourceCompletion() override;
    std::optional<std::wstring> essenceLoss() const override;
    bool deliveredAllPromised() const override;
    /// Both throw `InvalidState` for a source that cannot grow.
    std::uint64_t availableSourceFileSize() const override;
    std::chrono::milliseconds timeSinceLastSeenGrowing() const override;
    std::optional<MXF::SDK::Templates::Rational64> availableDuration() const override;

    /// Gives the output tracks the frame pre-charge of the new position.
    bool seek(const MXF::SDK::Templates::Rational64& position) override;
    void unsuppressIterating() override;

    bool nextIteration() override;
    bool attemptToAbort() override;
    /// Reads on, from what the file holds and what it grows by, until every track has as many edit units.
    bool attemptToStopBetweenEditUnits() override;
    bool stopsBetweenEditUnits() const override { return true; }
    /// That of the registered track that has the least.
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

} // namespace Vantrel::Processors::Op1a
