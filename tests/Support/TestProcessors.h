#pragma once

#include "Processors/MultiTrackPullInput.h"
#include "Processors/PullTargetProcessor.h"
#include "Processors/SourcePushProcessor.h"
#include "Processors/TrackRefresh.h"
#include "tests/Support/ProcessorHarness.h"

#include <atomic>

// The two ends of a chain, without any files. A test that needs more of them overrides what it is about.

namespace TestSupport {

/// Pushes given units, one of each track an iteration, and closes its sinks after the last or after an abort.
///
/// Like the real sources it is preloaded by its first iteration and throws `InvalidState` when asked about its output
/// before that. It does not grow and cannot seek.
class TestSourceProcessor : public Vantrel::Processors::SourcePushProcessor,
                            public Vantrel::Processors::ProcessorControl,
                            public Vantrel::Processors::PushOutput,
                            public Vantrel::VantrelObjectHelper {
public:
    /// `unitsPerTrack` is in the order of the asset's tracks. A track without a frame pre-charge gets one of 0.
    TestSourceProcessor(const Vantrel::AssetInfo& asset, std::vector<Units> unitsPerTrack,
                        const Vantrel::MediaSessionInternal& session = emptySession());

    /// Preloads it without an iteration.
    void preload() { m_preload.setPreloaded(true); }

    /// What it has been given.
    const Vantrel::PresetsAndOverrides::SourceOverrides_const_ptr& overrides() const { return m_overrides; }
    const std::optional<Vantrel::Processors::BoundsDetectionRules>& boundsDetectionRules() const { return m_rules; }

    const Vantrel::Processors::PreloadControl* preloadControl() const override { return &m_preload; }
    ProcessorControl& processorControl() override { return *this; }
    PushOutput& pushOutput() override;
    Vantrel::AssetInfo_const_ptr outputAssetInfo() const override;
    void setOverrides(Vantrel::PresetsAndOverrides::SourceOverrides_const_ptr overrides) override;
    bool supportsForceDetectBoundedEditUnitSize() const override { return true; }
    void forceDetectBoundedEditUnitSize(const Vantrel::Processors::BoundsDetectionRules& rules) override;

    bool isWaiting(std::chrono::milliseconds) override { return false; }
    bool isSourceComplete() const override { return true; }
    void signalSourceCompletion() override {}
    std::uint64_t availableSourceFileSize() const override { return 0; }
    std::chrono::milliseconds timeSinceLastSeenGrowing() const override { return {}; }

    bool nextIteration() override;
    bool attemptToAbort() override { return m_aborted = true; }
    std::uint64_t processedEditUnitsCount() override { return m_position; }

    std::size_t trackCount() const override;
    Vantrel::EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;
    void registerOutputTrackSink(std::size_t trackIndex, Vantrel::DataIO::ElementUnitSink_ptr sink) override;
    Vantrel::DataIO::ElementUnitSink_ptr outputTrackSink(std::size_t trackIndex) override;

protected:
    const Vantrel::AssetInfo_ptr m_asset;
    std::atomic<std::size_t> m_position = 0; ///< Of the next unit.

private:
    void enforcePreloaded() const;
    void enforceTrack(std::size_t trackIndex) const;

    std::vector<Units> m_units;
    std::vector<Vantrel::DataIO::ElementUnitSink_ptr> m_sinks;
    Vantrel::Processors::BasicPreloadControl m_preload{L"TestSource_preload", false};
    std::atomic<bool> m_aborted = false;
    Vantrel::PresetsAndOverrides::SourceOverrides_const_ptr m_overrides;
    std::optional<Vantrel::Processors::BoundsDetectionRules> m_rules;
};

/// Pulls one unit of each track an iteration and keeps it. It accepts refreshes of the frame pre-charge, and no
/// container constraint.
class TestTargetProcessor : public Vantrel::Processors::PullTargetProcessor,
                            public Vantrel::Processors::ProcessorControl,
                            public Vantrel::VantrelObjectHelper {
public:
    explicit TestTargetProcessor(const std::vector<Vantrel::EssenceTrackInfo_ptr>& tracks,
                                 const Vantrel::MediaSessionInternal& session = emptySession());

    /// Closed once the track has ended.
    CollectingSink& received(std::size_t track = 0) { return m_received.at(track); }
    /// Empty until constraints have been set.
    const std::optional<ContainerConstraints>& activeConstraints() const { return m_constraints; }
    Vantrel::Processors::IMediaAssetCallback* mediaAssetCallback() const { return m_callback; }

    ProcessorControl& processorControl() override { return *this; }
    Vantrel::Processors::PullInput& pullInput() override { return m_input; }
    void setMediaAssetCallback(Vantrel::Processors::IMediaAssetCallback* callback) override { m_callback = callback; }
    /// A file-based asset without files.
    Vantrel::IMediaAsset_ptr resultingAsset() const override;
    bool isHangExternal() const override { return false; }

    bool nextIteration() override;
    bool attemptToAbort() override { return m_aborted = true; }
    /// The units of track 0.
    std::uint64_t processedEditUnitsCount() override { return m_processed; }

protected:
    void activateConstraints(const ContainerConstraints& constraints) override { m_constraints = constraints; }

private:
    Vantrel::Processors::PreChargeRefreshListener m_refreshListener;
    Vantrel::Processors::MultiTrackPullInput m_input{L"TestTarget_input", &m_refreshListener};
    std::vector<CollectingSink> m_received;
    std::optional<ContainerConstraints> m_constraints;
    Vantrel::Processors::IMediaAssetCallback* m_callback = nullptr;
    std::atomic<bool> m_aborted = false;
    std::atomic<std::uint64_t> m_processed = 0;
};

} // namespace TestSupport
