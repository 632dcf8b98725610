#pragma once

#include "ChainProcessing/Injectors/BaseSingleTrackChainInjector.h"
#include "ChainProcessing/Injectors/IExtendableChainInjector.h"
#include "ChainProcessing/Strategies/PictureProcessingStrategy.h"
#include "Core/Rates.h"
#include "Processors/IPictureTransformFactory.h"

#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace Vantrel::ChainProcessing {

/// Inserts the decoder, the transforms and the encoder by which the picture strategy turns a track into the target
/// format. Extensions that arrive before the track is known wait for it.
class VideoProcessingChainInjector final : public BaseSingleTrackChainInjector, public IExtendableChainInjector {
public:
    /// A decoder stops after `sourceDuration` seconds, if that is positive.
    VideoProcessingChainInjector(const MediaSessionInternal& session, PictureTrackInfo_const_ptr targetFormat,
                                 const Rational64& sourceDuration, PictureProcessingSetup setup);

    bool computeTrackComplexity(const EssenceTrackInfo_const_ptr& input, EssenceTrackInfo_const_ptr& output,
                                int& complexity) const override;

    bool extensionSupported(const IChainInjectorExtension& extension) const override;
    /// Places it behind the first of the steps whose output it rates cheapest.
    void insertExtension(std::unique_ptr<IChainInjectorExtension> extension) override;

private:
    /// A processor that is still to be made.
    struct ProcessorSequenceEntry {
        std::function<Processor_ptr(const PictureTrackInfo_const_ptr& input, const UpstreamControls&)> create;
        PictureTrackInfo_const_ptr targetTrackInfo; ///< Null for an extension, which keeps the format.
    };
    using Sequence = std::list<ProcessorSequenceEntry>;

    bool handleTrack(const EssenceTrackInfo_const_ptr& track) override;
    bool canCreateNextProcessor() const override { return !m_sequence.empty(); }
    Processor_ptr createNextProcessor(const EssenceTrackInfo_const_ptr& track,
                                      const UpstreamControls& controls) override;

    void createTranscodeSequence(const PictureTrackInfo& input);
    void appendTransform(std::shared_ptr<const IPictureTransformFactory> factory, PictureTrackInfo_const_ptr target,
                         bool decodes);
    void limitDecoder(Processors::Processor* processor, const PictureTrackInfo& input) const;
    void onInitialized();
    Sequence::const_iterator cheapestStepFor(const IChainInjectorExtension& extension) const;

    const PictureTrackInfo_const_ptr m_targetFormat;
    const Rational64 m_sourceDuration;
    const PictureProcessingSetup m_processingSetup;
    bool m_initialized = false;
    Sequence m_sequence;
    std::vector<std::unique_ptr<IChainInjectorExtension>> m_pendingExtensions;
};

} // namespace Vantrel::ChainProcessing
