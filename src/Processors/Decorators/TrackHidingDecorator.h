#pragma once

#include "Processors/Decorators/ProcessorDecorator.h"

namespace Vantrel::Processors::Decorators {

/// The base of the decorators that show only some tracks of a source, renumbered from 0.
/// A hidden track gets no sink.
class TrackHidingDecorator : public ProcessorDecorator {
public:
    /// The index that a track of this output has in the decorated processor's. Throws `IndexOutOfBounds`.
    virtual std::size_t originalTrackIndex(std::size_t trackIndex) const = 0;

    using ProcessorDecorator::pushOutput;
    PushOutput& pushOutput() override { return *m_pushOutput; }

    AssetInfo_const_ptr outputAssetInfo() const override;
    std::vector<EssenceTrackInfo_const_ptr> outputCapabilities(std::size_t trackIndex) const override;
    void defineOutput(std::size_t trackIndex, EssenceTrackInfo_const_ptr preferredTrackInfo) override;

protected:
    TrackHidingDecorator(const SourcePushProcessor_ptr& decorated, std::wstring_view outputNameSuffix);

    virtual std::size_t visibleTrackCount() const = 0;
    void enforceVisibleTrack(std::size_t trackIndex) const;

private:
    class Output;

    const std::unique_ptr<PushOutput> m_pushOutput;
};

} // namespace Vantrel::Processors::Decorators
