#pragma once

#include "Processors/Decorators/ProcessorDecorator.h"

namespace Vantrel::Processors::Decorators {

/// Adds tracks, such as silence or black, behind those of a source.
///
/// After each iteration of the source it brings every added track up to the number of units that the longest connected
/// track of the source has delivered beyond its pre-charge, and it closes them when the source ends.
class SourceProcessorTrackInserter final : public ProcessorDecorator {
public:
    explicit SourceProcessorTrackInserter(const SourcePushProcessor_ptr& decorated);
    ~SourceProcessorTrackInserter() override;

    /// Keeps `trackInfo` itself, after giving it the next free track ID and no physical source.
    /// The decorated source must be preloaded.
    void addTrack(DataIO::ElementUnitSource_ptr source, EssenceTrackInfo_ptr trackInfo);

    using ProcessorDecorator::processorControl;
    using ProcessorDecorator::pushOutput;
    ProcessorControl& processorControl() override;
    /// Registering a sink for a track of the source that has no frame pre-charge throws `InvalidValue`.
    PushOutput& pushOutput() override;

    AssetInfo_const_ptr outputAssetInfo() const override;
    std::vector<EssenceTrackInfo_const_ptr> outputCapabilities(std::size_t trackIndex) const override;
    void defineOutput(std::size_t trackIndex, EssenceTrackInfo_const_ptr preferredTrackInfo) override;
    std::size_t insertedTrackCount() const override;

private:
    struct ExtraTrack {
        EssenceTrackInfo_ptr trackInfo;
        DataIO::ElementUnitSource_ptr source;
        DataIO::ElementUnitSink_ptr sink;
    };
    class Output;
    class Control;

    bool isDecoratedTrack(std::size_t trackIndex) const;

    std::vector<ExtraTrack> m_extraTracks;
    std::optional<std::uint32_t> m_lastTrackID;
    const std::unique_ptr<Output> m_pushOutput;
    const std::unique_ptr<Control> m_control;
};

} // namespace Vantrel::Processors::Decorators
