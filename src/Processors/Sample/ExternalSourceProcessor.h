#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/SourcePushProcessor.h"

#include <memory>
#include <optional>
#include <string>

namespace Vantrel::Sample {
class SampleBasedInputAsset;
}

namespace Vantrel::Processors::Sample {

/// The source of a chain whose input comes from the host: forwards each track's units, unchanged and one a track an
/// iteration, from the input asset's sources into the chain, and closes each sink at its source's end.
///
/// Its description is a copy of the asset's, with a pre-charge of 0 where the asset gives none.
class ExternalSourceProcessor final : public CompleteSourcePushProcessor,
                                      public ProcessorControl,
                                      public PushOutput,
                                      public VantrelObjectHelper {
public:
    /// The asset must outlive the processor. Throws `OperationNotAllowed` for an asset without a description.
    ExternalSourceProcessor(const MediaSessionInternal& session, std::wstring name,
                            Vantrel::Sample::SampleBasedInputAsset& inputAsset);
    ~ExternalSourceProcessor() override;

    using CompleteSourcePushProcessor::pushOutput;
    using SourcePushProcessor::processorControl;
    ProcessorControl& processorControl() override { return *this; }
    PushOutput& pushOutput() override { return *this; }

    AssetInfo_const_ptr outputAssetInfo() const override;
    /// Refuses any overrides with `OperationNotAllowed`.
    void setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides) override;
    bool supportsForceDetectBoundedEditUnitSize() const override { return false; }
    /// Throws `OperationNotAllowed`.
    void forceDetectBoundedEditUnitSize(const BoundsDetectionRules& rules) override;

    bool nextIteration() override;
    /// Ends the input asset, so that a read that waits for the host returns.
    bool attemptToAbort() override;
    std::uint64_t processedEditUnitsCount() override;
    /// A track that the host ended before the duration of its description, naming what it gave and what was promised.
    std::optional<std::wstring> essenceLoss() const override;
    /// Whether every track gave the edit units that the description's duration promises, none of which a stop left
    /// in the host's queues.
    bool deliveredAllPromised() const override;

    /// Throws `InvalidState` once iterating has begun, for a track that has a sink already, or for null, and
    /// `IndexOutOfBounds` beyond the tracks.
    void registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) override;
    DataIO::ElementUnitSink_ptr outputTrackSink(std::size_t trackIndex) override;
    std::size_t trackCount() const override;
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Processors::Sample
