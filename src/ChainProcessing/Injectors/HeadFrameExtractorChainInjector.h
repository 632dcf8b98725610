#pragma once

#include "ChainProcessing/Injectors/BaseSingleTrackChainInjector.h"
#include "ChainProcessing/Injectors/IExtendableChainInjector.h"

#include <cstdint>
#include <string>

namespace Vantrel::ChainProcessing {

/// Offers the head-frame extractor to an injector that can choose the picture that is cheapest to take it from.
class HeadFrameExtractorInjectorExtension final : public IChainInjectorExtension, public ISingleTrackProcessorFactory {
public:
    HeadFrameExtractorInjectorExtension(const MediaSessionInternal& session, std::wstring targetPath,
                                        std::uint64_t headFrameOffset);

    bool inputSupported(const EssenceTrackInfo_const_ptr& track, int& complexity) const override;
    ISingleTrackProcessorFactory& processorFactory() override { return *this; }
    Processor_ptr createProcessor(const EssenceTrackInfo_const_ptr& track, const UpstreamControls& controls) override;

private:
    const MediaSessionInternal& m_session;
    const std::wstring m_targetPath;
    const std::uint64_t m_headFrameOffset;
};

/// Puts a head-frame extractor on the first free picture track, for chains that have no injector to extend.
class HeadFrameExtractorChainInjector final : public BaseSingleTrackChainInjector {
public:
    HeadFrameExtractorChainInjector(const MediaSessionInternal& session, std::wstring targetPath,
                                    std::uint64_t headFrameOffset);

    /// Leaves `output` empty, since the track does not change.
    bool computeTrackComplexity(const EssenceTrackInfo_const_ptr& input, EssenceTrackInfo_const_ptr& output,
                                int& complexity) const override;

private:
    bool handleTrack(const EssenceTrackInfo_const_ptr& track) override;
    bool canCreateNextProcessor() const override { return !m_processorCreated; }
    Processor_ptr createNextProcessor(const EssenceTrackInfo_const_ptr& track,
                                      const UpstreamControls& controls) override;

    HeadFrameExtractorInjectorExtension m_extractor;
    bool m_processorCreated = false;
};

} // namespace Vantrel::ChainProcessing
