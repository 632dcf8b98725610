#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/SourcePushProcessor.h"

#include <memory>
#include <string>

namespace Vantrel::Processors::Ozm {

/// Reads a clip through its media-access plug-in and pushes one unit per track and iteration into the track's sink.
///
/// Each track is read in one of the plug-in's access modes: the library reads the coded units that the plug-in maps
/// (Sample Mapper), the plug-in decodes (Sample Provider) or the plug-in hands over the coded samples (Compressed
/// Sample Provider). The modes that a track offers are its capabilities; the compressed one is chosen first, then the
/// mapper, then the first decoded format, and `defineOutput` may choose another before units flow.
///
/// The first iteration is the preload, which asks the plug-in for everything; the next one sets the readers to the
/// job's cut, pre-charge included. A track with more pre-charge than the others pushes its surplus first. The source
/// ends when every track has ended or when the master track, the one that reads furthest past the cut, has.
/// A file that ends too soon ends its track after a warning; one that gives nothing at all fails the job.
class OzmSourceProcessor final : public CompleteSourcePushProcessor,
                                 public ProcessorControl,
                                 public PreloadControl,
                                 public PushOutput,
                                 public VantrelObjectHelper {
public:
    /// Reads nothing. Throws `InvalidValue` for a null description and `InvalidType` for a session of another format.
    OzmSourceProcessor(std::wstring name, const MediaSessionInternal& session, AssetInfo_const_ptr sourceAssetInfo);
    ~OzmSourceProcessor() override;

    using CompleteSourcePushProcessor::pushOutput;
    using SourcePushProcessor::processorControl;
    const PreloadControl* preloadControl() const override { return this; }
    ProcessorControl& processorControl() override { return *this; }
    /// Throws `InvalidState` before the preload.
    PushOutput& pushOutput() override;

    AssetInfo_const_ptr outputAssetInfo() const override;
    void setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides) override;
    bool supportsForceDetectBoundedEditUnitSize() const override { return true; }
    void forceDetectBoundedEditUnitSize(const BoundsDetectionRules& rules) override;

    bool supportsMultiCapabilities() const override { return true; }
    std::vector<EssenceTrackInfo_const_ptr> outputCapabilities(std::size_t trackIndex) const override;
    void defineOutput(std::size_t trackIndex, EssenceTrackInfo_const_ptr preferredTrackInfo) override;

    bool nextIteration() override;
    bool attemptToAbort() override;
    /// That of the least advanced track.
    std::uint64_t processedEditUnitsCount() override;

    bool isPreloaded() const override;
    bool preloadNeedsOutputTargets() const override { return false; }

    void registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) override;
    DataIO::ElementUnitSink_ptr outputTrackSink(std::size_t trackIndex) override;
    std::size_t trackCount() const override;
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;

    class Impl;

private:
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Processors::Ozm
