#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/ProcessorControl.h"
#include "Processors/ProcessorInput.h"
#include "Processors/PullTargetProcessor.h"

#include <Vantrel/FileBasedAsset.h>

#include <atomic>
#include <vector>

namespace Vantrel::Processors::Wave {

/// Writes each sound track into a Wave file of its own, named by the target's path as a pattern for the track's index.
/// A file is created when its track's source is registered, and is cut to the asset's duration.
class WaveTargetProcessor final : public PullTargetProcessor,
                                  public PullInput,
                                  public ProcessorControl,
                                  public VantrelObjectHelper {
public:
    /// Throws unless every track is sound without a pre-charge.
    WaveTargetProcessor(const MediaSessionInternal& session, std::wstring name, AssetInfo_const_ptr assetInfo,
                        const FileBasedAsset& targetAsset);
    ~WaveTargetProcessor() override;

    using PullTargetProcessor::processorControl;
    using PullTargetProcessor::pullInput;
    ProcessorControl& processorControl() override { return *this; }
    PullInput& pullInput() override { return *this; }
    IMediaAsset_ptr resultingAsset() const override { return m_resultingAsset; }
    void setMediaAssetCallback(IMediaAssetCallback*) override {}
    bool isHangExternal() const override { return false; }

    bool nextIteration() override;
    bool attemptToAbort() override { return m_aborted = true; }
    std::uint64_t processedEditUnitsCount() override { return m_processedEditUnits; }

    void refresh(std::size_t, EssenceTrackInfo_const_ptr) override {}
    void registerInputTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source) override;
    DataIO::ElementUnitSource_ptr inputTrackSource(std::size_t trackIndex) override;
    std::size_t trackCount() const override { return m_sources.size(); }
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;

private:
    class TrackDataSink;
    using AudioPreset = PresetsAndOverrides::TargetAudioChannelStructure;

    void activateConstraints(const ContainerConstraints& constraints) override;
    bool isContainerConstraintAllowed(const ContainerConstraint& constraint) const override;
    void activateAudioPreset(std::shared_ptr<const AudioPreset> audioPreset);

    void checkTrackIndex(std::size_t trackIndex) const;
    std::size_t writtenTrackCount() const;
    std::wstring fileName(std::size_t trackIndex) const;
    void setupInputSource(std::size_t trackIndex);

    /// True when writing has ended.
    bool writeNextUnit();
    void consumeAllRolloutData();
    void closeFiles();

    const AssetInfo_const_ptr m_assetInfo;
    const FileBasedAsset& m_targetAsset;
    const FileBasedAsset_ptr m_resultingAsset;
    std::shared_ptr<const AudioPreset> m_audioPreset;
    std::vector<DataIO::ElementUnitSource_ptr> m_sources;
    std::vector<std::unique_ptr<TrackDataSink>> m_sinks; ///< Null for a track that is not written.
    /// Every track has all of its samples; what the inputs still give is drained before the files are finished.
    bool m_allWritten = false;
    bool m_finished = false;
    std::atomic<bool> m_aborted = false;
    std::atomic<std::uint64_t> m_processedEditUnits = 0;
};

} // namespace Vantrel::Processors::Wave
