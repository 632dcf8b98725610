#pragma once

#include "Processors/Audio/ChannelPushOutput.h"
#include "Processors/Audio/SoundTransformFactory.h"
#include "Processors/PushPushProcessor.h"
#include "Processors/SingleTrackPushInput.h"
#include "Processors/TrackRefresh.h"

namespace Vantrel::Processors {

/// Splits interleaved integer PCM, or Dolby E carried as such, into a mono track for each channel, with consecutive
/// track IDs. Channels without a sink are dropped.
class PCMDemultiplexerProcessor final : public PushPushProcessor,
                                        public VantrelObjectHelper,
                                        private PreChargeRefreshListener {
public:
    PCMDemultiplexerProcessor(const MediaSessionInternal& session, const std::wstring& name,
                              const UpstreamControls& controls, const SoundTrackInfo_const_ptr& source);

    PushInput& pushInput() override { return m_input; }
    PushOutput& pushOutput() override { return m_output; }

private:
    void notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track) override;

    ChannelPushOutput m_output;
    SingleTrackPushInput m_input;
};

/// Offers mono tracks for ST 382 sound of several channels.
class PCMDemultiplexerFactory final : public SoundTransformFactory {
public:
    PCMDemultiplexerFactory() : SoundTransformFactory(L"PCMDemultiplexerFactory", L"PCMDemultiplexerProcessor") {}

    ISoundTransformFactory* clone() const override { return new PCMDemultiplexerFactory; }
    SoundCapabilities capabilities(const SoundTrackInfo& source, const SoundTrackInfo* goal) const override;

private:
    Processor_ptr create(const Request& request) const override;
};

} // namespace Vantrel::Processors
