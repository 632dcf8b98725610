#pragma once

#include "Processors/Decorators/ProcessorDecorator.h"

namespace Vantrel::Processors::Decorators {

/// Lets the chain builder edit what a source says about its output, without touching the source.
///
/// The first `customize` call for a description copies it; from then on the copy is reported and later changes of the
/// source's own do not reach it. Finish editing before the chain runs: processors read the same objects.
class SourceProcessorMetadataModifier final : public ProcessorDecorator {
public:
    explicit SourceProcessorMetadataModifier(const SourcePushProcessor_ptr& decorated);
    ~SourceProcessorMetadataModifier() override;

    /// Both results live as long as the decorator.
    EssenceTrackInfo& customizeOutputTrackInfo(std::size_t trackIndex);
    /// Edits of its track list have no effect.
    AssetInfo& customizeOutputAssetInfo();

    using ProcessorDecorator::pushOutput;
    PushOutput& pushOutput() override;
    /// Lists the very tracks of the push output.
    AssetInfo_const_ptr outputAssetInfo() const override;

private:
    class Output;

    std::unique_ptr<Output> m_pushOutput; ///< Null until a track is customised.
    AssetInfo_ptr m_customizedAssetInfo;
};

} // namespace Vantrel::Processors::Decorators
