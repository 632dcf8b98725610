#include "Processors/Op1a/Reading/LossDetector.h"

#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Text.h"
#include "Model/TrackCast.h"

namespace Vantrel::Processors::Op1a {

void LossDetector::start(const AssetInfo& assetInfo, const Rational64& duration)
{
    *this = {};
    if (const auto picture = AssetInfoHandler::pictureTrack(assetInfo, 0); picture && duration > 0) {
        m_pictureTrackID = picture->m_trackID;
        m_picturesExpected =
            Core::convertSecondsToUnits(duration + picture->m_framePreCharge.value_or(0), picture->m_editRate);
    }

    // Compressed sound keeps a pace of its own, and may rightly skip an edit unit.
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        if (const auto sound = qv_track_cast<SoundTrackInfo>(track); sound && !sound->m_mpegAudioData)
            m_soundTracks[track->m_trackID] = {};
    }
}

void LossDetector::count(std::uint32_t trackID, std::int64_t containerEditUnit)
{
    if (trackID == m_pictureTrackID)
        ++m_picturesRead;

    const auto found = m_soundTracks.find(trackID);
    if (found == m_soundTracks.end())
        return;
    SoundTrack& sound = found->second;
    const std::int64_t step = containerEditUnit - sound.lastEditUnit.value_or(containerEditUnit);
    if (sound.isFrameWrapped && step > 1 && !m_firstGap)
        m_firstGap = KIV_TEXT(L"Track " << trackID << L" lacks the element of edit unit " << *sound.lastEditUnit + 1);
    sound.isFrameWrapped = step == 1;
    sound.lastEditUnit = containerEditUnit;
}

std::optional<std::wstring> LossDetector::loss() const
{
    if (m_picturesRead < m_picturesExpected)
        return KIV_TEXT(L"Track " << *m_pictureTrackID << L" has " << m_picturesRead << L" of " << m_picturesExpected
                                  << L" pictures");
    return m_firstGap;
}

} // namespace Vantrel::Processors::Op1a
