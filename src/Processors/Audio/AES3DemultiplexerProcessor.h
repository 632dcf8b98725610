#pragma once

#include "Processors/Audio/ChannelPushOutput.h"
#include "Processors/Audio/SoundTransformFactory.h"
#include "Processors/PushPushProcessor.h"
#include "Processors/SingleTrackPushInput.h"
#include "Processors/TrackRefresh.h"

namespace Vantrel::DataIO {
class S331DemultiplexingSink;
}

namespace Vantrel::Processors {

/// Splits a track of 8-channel AES3 elements (ST 331) into a mono ST 382 track for each of its channels, with
/// consecutive track IDs. Channels without a sink are dropped.
class AES3DemultiplexerProcessor final : public PushPushProcessor,
                                         public VantrelObjectHelper,
                                         private PreChargeRefreshListener,
                                         private IPushOutputListener {
public:
    AES3DemultiplexerProcessor(const MediaSessionInternal& session, const std::wstring& name,
                               const UpstreamControls& controls, const SoundTrackInfo_const_ptr& source);

    PushInput& pushInput() override { return m_input; }
    PushOutput& pushOutput() override { return m_output; }

private:
    void notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track) override;
    void notifyRegisterOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) override;

    const std::shared_ptr<DataIO::S331DemultiplexingSink> m_sink;
    SingleTrackPushInput m_input;
    ChannelPushOutput m_output;
};

/// Offers mono ST 382 tracks for ST 331 sound of 16 or 24 bits.
class AES3DemultiplexerFactory final : public SoundTransformFactory {
public:
    AES3DemultiplexerFactory() : SoundTransformFactory(L"AES3DemultiplexerFactory", L"AES3DemultiplexerProcessor") {}

    ISoundTransformFactory* clone() const override { return new AES3DemultiplexerFactory; }
    SoundCapabilities capabilities(const SoundTrackInfo& source, const SoundTrackInfo* goal) const override;

private:
    Processor_ptr create(const Request& request) const override;
};

} // namespace Vantrel::Processors
