#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/ProcessorControl.h"
#include "Processors/ProcessorInput.h"
#include "Processors/PullTargetProcessor.h"

#include <memory>
#include <string>

namespace Vantrel::Sample {
class SampleBasedOutputAsset;
}

namespace Vantrel::Processors::Sample {

/// The target of a chain whose output goes to the host: writes each track's units into the output asset's sink for
/// it, and closes the sinks at the end or on abort.
///
/// The tracks go to the host's tracks of the same kind, in order; a host asset without a description takes the
/// target's, and its listener is told. Tracks that owe pre-charge frames deliver them first, one unit each an
/// iteration; after that every track delivers one unit an iteration.
class ExternalTargetProcessor final : public PullTargetProcessor,
                                      public PullInput,
                                      public ProcessorControl,
                                      public VantrelObjectHelper {
public:
    /// The asset must outlive the processor. Throws `InvalidStructure` when the host lacks a track of a target
    /// track's kind, and `InvalidElementLength` when the host's sinks do not match the tracks.
    ExternalTargetProcessor(const MediaSessionInternal& session, std::wstring name, AssetInfo_const_ptr assetInfo,
                            const Vantrel::Sample::SampleBasedOutputAsset& outputAsset);
    ~ExternalTargetProcessor() override;

    using PullTargetProcessor::processorControl;
    using PullTargetProcessor::pullInput;
    ProcessorControl& processorControl() override { return *this; }
    PullInput& pullInput() override { return *this; }

    /// A new output asset of the host asset's form, with the target's tracks.
    IMediaAsset_ptr resultingAsset() const override;
    void setMediaAssetCallback(IMediaAssetCallback*) override {}
    /// While a write into the host is under way.
    bool isHangExternal() const override;
    void logBufferStates() const override;

    bool nextIteration() override;
    /// Ends the host's streams, so that a write that waits in one returns.
    bool attemptToAbort() override;
    std::uint64_t processedEditUnitsCount() override;
    /// Ends the host's queues for the pause of a seek, and drops what they hold.
    void breakIteration() override;

    void refresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr newTrackInfo) override;
    /// Tells the listener of the refreshed tracks and reopens the host's queues.
    void finishRefresh() override;
    void registerInputTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source) override;
    DataIO::ElementUnitSource_ptr inputTrackSource(std::size_t trackIndex) override;
    std::size_t trackCount() const override;
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;

private:
    /// Throws `NotImplemented`.
    void activateConstraints(const ContainerConstraints& constraints) override;

    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Processors::Sample
