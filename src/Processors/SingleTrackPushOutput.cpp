/*
 * Keeps the description and the sink of the one output track. The sink is null until one is
 * registered, and a listener, if set, hears of each registration.
 */
#include "Processors/SingleTrackPushOutput.h"

#include "Kiv/Assert.h"

namespace Vantrel::Processors {

SingleTrackPushOutput::SingleTrackPushOutput(std::wstring name, EssenceTrackInfo_const_ptr trackInfo,
                                             const wchar_t* wrongIndexMessage)
    : VantrelObjectHelper(std::move(name)), m_trackInfo(std::move(trackInfo)),
      m_wrongIndexMessage(wrongIndexMessage ? wrongIndexMessage : L"Only single track supported.")
{
    // Tests the member, because the parameter has been moved from and is null by now.
    KIV_ENFORCE(m_trackInfo != nullptr, InvalidValue, L"Empty output track info handler is not expected.");
}

void SingleTrackPushOutput::enforceFirstTrack(std::size_t trackIndex) const
{
    KIV_ENFORCE(trackIndex == 0, IndexOutOfBounds, m_wrongIndexMessage);
}

EssenceTrackInfo_const_ptr SingleTrackPushOutput::trackInfo(std::size_t trackIndex) const
{
    enforceFirstTrack(trackIndex);
    return m_trackInfo;
}

void SingleTrackPushOutput::registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    enforceFirstTrack(trackIndex);
    KIV_ENFORCE(sink != nullptr, InvalidValue, L"Empty track sink is not expected.");
    // Stored before the listener is told, so that it finds the new sink through `outputTrackSink`.
    // A second registration replaces the first and is announced too.
    m_sink = std::move(sink);
    if (m_listener)
        m_listener->notifyRegisterOutputTrackSink(trackIndex, m_sink);
}

DataIO::ElementUnitSink_ptr SingleTrackPushOutput::outputTrackSink(std::size_t trackIndex)
{
    enforceFirstTrack(trackIndex);
    return m_sink;
}

void SingleTrackPushOutput::refresh(EssenceTrackInfo_const_ptr newTrackInfo)
{
    m_trackInfo = std::move(newTrackInfo);
}

void SingleTrackRefreshListener::notifyRefresh(std::size_t, EssenceTrackInfo_const_ptr trackInfo)
{
    // The index is ignored, as there is one output track for whatever the input reports.
    m_output.refresh(std::move(trackInfo));
}

} // namespace Vantrel::Processors
