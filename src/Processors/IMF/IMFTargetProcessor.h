#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/ProcessorControl.h"
#include "Processors/ProcessorInput.h"
#include "Processors/PullTargetProcessor.h"

#include <Vantrel/FileBasedAsset.h>

#include <memory>

namespace Vantrel::Processors::IMF {

/// Writes an IMF package into the folder that the target asset names: one OP1a track file per track, made by the
/// factory's targets and driven from this processor's thread, one iteration of each per iteration of its own. When
/// all are finished it writes the package's documents, and its resulting asset names the composition playlist as
/// meta file path and the asset map as media file path.
///
/// Constraints and track checks of the IMF track files are the inner targets'; the provider has checked the edit
/// rates and the feature toggle. `attemptToAbort` may be called from any thread; all else from the chain's.
class IMFTargetProcessor final : public VantrelObjectHelper,
                                 public PullTargetProcessor,
                                 public PreloadControl,
                                 public ProcessorControl,
                                 public PullInput {
public:
    /// Creates every inner target through the factory, which need not outlive the call. Throws for a target asset
    /// that is not an IMF folder with product information, and for a track that cannot become a track file.
    IMFTargetProcessor(const MediaSessionInternal& session, const std::wstring& name,
                       const IPullTargetProcessorFactory& factory, AssetInfo_const_ptr assetInfo,
                       const FileBasedAsset& targetAsset);
    ~IMFTargetProcessor() override;

    const PreloadControl* preloadControl() const override { return this; }
    bool preloadNeedsOutputTargets() const override { return false; }
    bool isPreloaded() const override;

    using PullTargetProcessor::processorControl;
    using PullTargetProcessor::pullInput;
    ProcessorControl& processorControl() override { return *this; }
    PullInput& pullInput() override { return *this; }

    /// The first runs the preload of every inner target; the one in which the last inner target finishes writes
    /// the package and returns false. A failure of the package's documents is thrown as `IMFException`.
    bool nextIteration() override;
    bool attemptToAbort() override;
    /// Ends those of the track files' targets, which may close their files.
    void iterationsEnded() override;
    /// That of the first track's file.
    std::uint64_t processedEditUnitsCount() override;

    void refresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr trackInfo) override;
    void registerInputTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source) override;
    DataIO::ElementUnitSource_ptr inputTrackSource(std::size_t trackIndex) override;
    std::size_t trackCount() const override;
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;

    bool isHangExternal() const override { return false; }
    void setTargetDeviceParameters(const PresetsAndOverrides::TargetDeviceParameters& parameters) override;
    IMediaAsset_ptr resultingAsset() const override;
    void setMediaAssetCallback(IMediaAssetCallback* callback) override;

    class Impl;

protected:
    void activateConstraints(const ContainerConstraints& constraints) override;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Processors::IMF
