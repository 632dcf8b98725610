/*
 * Holds the description of the one input track and the sink that the writer in front fills. A
 * refresh is checked in full before it replaces the description, and only then does the listener
 * pass it on.
 */
#include "Processors/SingleTrackPushInput.h"

#include "Kiv/Assert.h"
#include "Processors/TrackRefresh.h"

namespace Vantrel::Processors {

SingleTrackPushInput::SingleTrackPushInput(std::wstring name, EssenceTrackInfo_const_ptr trackInfo,
                                           DataIO::ElementUnitSink_ptr sink, IInputRefreshListener* refreshListener,
                                           const wchar_t* wrongIndexMessage)
    : VantrelObjectHelper(std::move(name)), m_trackInfo(std::move(trackInfo)), m_sink(std::move(sink)),
      m_refreshListener(refreshListener),
      m_wrongIndexMessage(wrongIndexMessage ? wrongIndexMessage : L"SingleTrackPushInput only has one input track.")
{
}

void SingleTrackPushInput::enforceFirstTrack(std::size_t trackIndex) const
{
    KIV_ENFORCE(trackIndex == 0, IndexOutOfBounds, m_wrongIndexMessage);
}

EssenceTrackInfo_const_ptr SingleTrackPushInput::trackInfo(std::size_t trackIndex) const
{
    enforceFirstTrack(trackIndex);
    return m_trackInfo;
}

void SingleTrackPushInput::refresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr newTrackInfo)
{
    // Comes first, since the listener is used below without another check.
    enforceRefreshEnabled(m_refreshListener);
    KIV_ENFORCE(trackIndex == 0, IndexOutOfBounds, L"Trying to refresh an inexistent track index.");
    enforceInputTrackInfo(newTrackInfo);

    // The listener's candidate serves only for the comparison with the present description; what
    // is stored is the description as it was given. An exception from any of these checks leaves
    // the former one in place.
    const auto candidate = m_refreshListener->preValidateRefresh(trackIndex, m_trackInfo, newTrackInfo);
    enforceInputTrackInfo(candidate);
    enforceUnchangedTrackInfo(trackIndex, *m_trackInfo, *candidate);

    m_trackInfo = std::move(newTrackInfo);
    // Told after the store, so a listener that asks this input for its track already gets the new
    // description.
    m_refreshListener->notifyRefresh(trackIndex, m_trackInfo);
}

DataIO::ElementUnitSink_ptr SingleTrackPushInput::getInputTrackSink(std::size_t trackIndex)
{
    enforceFirstTrack(trackIndex);
    return m_sink;
}

} // namespace Vantrel::Processors
