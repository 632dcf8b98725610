#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/ProcessorOutput.h"

#include <vector>

namespace Vantrel::Processors {

/// The output of a demultiplexer: a mono track for each channel.
class ChannelPushOutput final : public PushOutput, public VantrelObjectHelper {
public:
    /// `wrongIndexMessage` is a literal. The listener is not owned and may be null.
    ChannelPushOutput(std::wstring name, std::vector<SoundTrackInfo_ptr> tracks, const wchar_t* wrongIndexMessage,
                      IPushOutputListener* listener = nullptr);

    std::size_t trackCount() const override { return m_outputTracks.size(); }
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;
    void registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) override;
    DataIO::ElementUnitSink_ptr outputTrackSink(std::size_t trackIndex) override;

    /// Their number must stay as it is.
    std::vector<SoundTrackInfo_ptr>& tracks() { return m_outputTracks; }
    /// One for each track; null where none is registered.
    const std::vector<DataIO::ElementUnitSink_ptr>& sinks() const { return m_outputSinks; }

private:
    void enforceTrack(std::size_t trackIndex) const;

    std::vector<SoundTrackInfo_ptr> m_outputTracks;
    std::vector<DataIO::ElementUnitSink_ptr> m_outputSinks;
    const wchar_t* const m_wrongIndexMessage;
    IPushOutputListener* const m_listener;
};

} // namespace Vantrel::Processors
