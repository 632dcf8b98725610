#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/ProcessorControl.h"
#include "Processors/SourcePushProcessor.h"

#include <memory>

namespace Vantrel::Processors::OzmFI {

/// The source of a clip that a file-import container handler reads. A host makes it with an `OzmFIMediaSession` and
/// the clip's description from `OzmFIAssetInfoExtractor`.
///
/// The first `nextIteration` preloads: it checks the description against the handler, narrows it to the job's cut
/// and reads the first access unit of every container track, which gives the tracks' pre-charge. Sinks are registered
/// after that; each later iteration reads one access unit of every container track, all tracks in parallel, and
/// writes a copy of it to each output track that the container track feeds.
///
/// The session must outlive the processor. `attemptToAbort` may be called from any thread; everything else from the
/// processor's own.
class OzmFISourceProcessor final : public CompleteSourcePushProcessor,
                                   public ProcessorControl,
                                   public PushOutput,
                                   public PreloadControl,
                                   public VantrelObjectHelper {
public:
    /// Throws `InvalidValue` for a null description.
    OzmFISourceProcessor(const wchar_t* name, const MediaSessionInternal& session, AssetInfo_const_ptr sourceAssetInfo);
    ~OzmFISourceProcessor() override;

    using CompleteSourcePushProcessor::pushOutput;
    using SourcePushProcessor::processorControl;
    const PreloadControl* preloadControl() const override { return this; }
    ProcessorControl& processorControl() override { return *this; }
    /// Throws `InvalidState` before the preload.
    PushOutput& pushOutput() override;

    /// Only before the preload.
    void setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides) override;
    /// Throws `NotImplemented`.
    void forceDetectBoundedEditUnitSize(const BoundsDetectionRules& rules) override;
    bool supportsForceDetectBoundedEditUnitSize() const override { return false; }
    AssetInfo_const_ptr outputAssetInfo() const override;

    bool nextIteration() override;
    bool attemptToAbort() override;
    std::uint64_t processedEditUnitsCount() override;

    bool isPreloaded() const override;
    bool preloadNeedsOutputTargets() const override { return false; }

    /// Only between the preload and the next iteration.
    void registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) override;
    DataIO::ElementUnitSink_ptr outputTrackSink(std::size_t trackIndex) override;
    std::size_t trackCount() const override;
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Processors::OzmFI
