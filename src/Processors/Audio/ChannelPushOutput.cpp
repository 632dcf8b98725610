/*
 * Keeps a track description and a sink slot for each channel, and checks every index before using
 * either. Registering a sink stores it and then tells the listener, if there is one, so that a
 * processor can route the channel.
 */
#include "Processors/Audio/ChannelPushOutput.h"

#include "Kiv/Assert.h"
#include "Model/SoundTrackInfo.h"

namespace Vantrel::Processors {

// The sinks are sized from the member, not from the parameter, which has been moved from by then.
// They start out null.
ChannelPushOutput::ChannelPushOutput(std::wstring name, std::vector<SoundTrackInfo_ptr> tracks,
                                     const wchar_t* wrongIndexMessage, IPushOutputListener* listener)
    : VantrelObjectHelper(std::move(name)), m_outputTracks(std::move(tracks)), m_outputSinks(m_outputTracks.size()),
      m_wrongIndexMessage(wrongIndexMessage), m_listener(listener)
{
}

EssenceTrackInfo_const_ptr ChannelPushOutput::trackInfo(std::size_t trackIndex) const
{
    enforceTrack(trackIndex);
    return m_outputTracks[trackIndex];
}

void ChannelPushOutput::registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    enforceTrack(trackIndex);
    // Copied here, since the listener receives the original by move. Registering again replaces
    // the earlier sink.
    m_outputSinks[trackIndex] = sink;
    if (m_listener)
        m_listener->notifyRegisterOutputTrackSink(trackIndex, std::move(sink));
}

DataIO::ElementUnitSink_ptr ChannelPushOutput::outputTrackSink(std::size_t trackIndex)
{
    enforceTrack(trackIndex);
    return m_outputSinks[trackIndex];
}

void ChannelPushOutput::enforceTrack(std::size_t trackIndex) const
{
    KIV_ENFORCE(trackIndex < m_outputTracks.size(), IndexOutOfBounds, m_wrongIndexMessage);
}

} // namespace Vantrel::Processors
