/*
 * Keeps a description and a source for each input track of a processor, and tells listeners when
 * either is set anew. Tracks are appended first; sources are registered later by index, and an
 * index without a track throws.
 */
#include "Processors/MultiTrackPullInput.h"

#include "Kiv/Assert.h"
#include "Processors/TrackRefresh.h"

namespace Vantrel::Processors {

MultiTrackPullInput::MultiTrackPullInput(std::wstring name, IInputRefreshListener* refreshListener)
    : VantrelObjectHelper(std::move(name)), m_refreshListener(refreshListener)
{
}

void MultiTrackPullInput::push_back(EssenceTrackInfo_const_ptr trackInfo)
{
    enforceInputTrackInfo(trackInfo);
    m_inputs.push_back({std::move(trackInfo), nullptr});
}

EssenceTrackInfo_const_ptr MultiTrackPullInput::trackInfo(std::size_t trackIndex) const
{
    enforceTrack(trackIndex);
    return m_inputs[trackIndex].trackInfo;
}

void MultiTrackPullInput::refresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr newTrackInfo)
{
    // Has to come before the first use of m_refreshListener, which is null for processors that
    // refuse every refresh.
    enforceRefreshEnabled(m_refreshListener);
    enforceTrack(trackIndex);
    enforceInputTrackInfo(newTrackInfo);

    EssenceTrackInfo_const_ptr& current = m_inputs[trackIndex].trackInfo;
    // The listener may return an altered description, and that one is compared, while
    // `newTrackInfo` itself is stored. Checking before the assignment means that a refused refresh
    // leaves the track as it was.
    validateRefresh(trackIndex, m_refreshListener->preValidateRefresh(trackIndex, current, newTrackInfo));
    current = std::move(newTrackInfo);
    m_refreshListener->notifyRefresh(trackIndex, current);
}

void MultiTrackPullInput::validateRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr candidate) const
{
    enforceTrack(trackIndex);
    enforceInputTrackInfo(candidate);
    enforceUnchangedTrackInfo(trackIndex, *m_inputs[trackIndex].trackInfo, *candidate);
}

void MultiTrackPullInput::registerInputTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source)
{
    enforceTrack(trackIndex);
    // Stored before the listener is told, so that a listener that asks for the track's source
    // already gets the new one.
    m_inputs[trackIndex].source = source;
    if (m_listener)
        m_listener->notifyRegisterInputTrackSource(trackIndex, std::move(source));
}

DataIO::ElementUnitSource_ptr MultiTrackPullInput::inputTrackSource(std::size_t trackIndex)
{
    // The result is null until a source has been registered, so callers have to check it.
    enforceTrack(trackIndex);
    return m_inputs[trackIndex].source;
}

void MultiTrackPullInput::enforceTrack(std::size_t trackIndex) const
{
    KIV_ENFORCE(trackIndex < m_inputs.size(), IndexOutOfBounds, L"TrackIndex is out of inputs bounds.");
}

std::unique_ptr<PullInput> makeSingleTrackPullInput(std::wstring name, EssenceTrackInfo_const_ptr trackInfo,
                                                    IInputRefreshListener* refreshListener,
                                                    IPullInputListener* listener)
{
    auto input = std::make_unique<MultiTrackPullInput>(std::move(name), refreshListener);
    input->push_back(std::move(trackInfo));
    input->setListener(listener);
    return input;
}

} // namespace Vantrel::Processors
