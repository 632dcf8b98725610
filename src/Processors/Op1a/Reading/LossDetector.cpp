#include "Processors/Op1a/Reading/LossDetector.h"

#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Text.h"
#include "Model/TrackCast.h"

namespace Vantrel::Processors::Op1a {

void LossDetector::start(const AssetInfo& assetInfo, const Rational64& duration)
{
    *this = {};
    EssenceTrackInfo_const_ptr leading = AssetInfoHandler::pictureTrack(assetInfo, 0);
    if (!leading && !assetInfo.m_tracks.empty())
        leading = assetInfo.m_tracks.front();
    if (leading) {
        m_leadingTrackID = leading->m_trackID;
        if (duration >= 0 && leading->m_editRate.numerator() > 0 && leading->m_editRate.denominator() > 0) {
            m_duration = duration;
            m_expected =
                Core::convertSecondsToUnits(duration + leading->m_framePreCharge.value_or(0), leading->m_editRate);
        }
    }

    // Compressed sound keeps a pace of its own, and may rightly skip an edit unit.
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        if (const auto sound = qv_track_cast<SoundTrackInfo>(track); sound && !sound->m_mpegAudioData)
            m_soundTracks[track->m_trackID] = {};
    }
}

void LossDetector::count(std::uint32_t trackID, std::int64_t containerEditUnit)
{
    if (trackID == m_leadingTrackID)
        ++m_read;

    const auto found = m_soundTracks.find(trackID);
    if (found == m_soundTracks.end())
        return;
    SoundTrack& sound = found->second;
    const std::int64_t step = containerEditUnit - sound.lastEditUnit.value_or(containerEditUnit);
    if (sound.isFrameWrapped && step > 1 && !m_firstGap)
        m_firstGap = KIV_TEXT(L"track " << trackID << L" lacks the element of edit unit " << *sound.lastEditUnit + 1);
    sound.isFrameWrapped = step == 1;
    sound.lastEditUnit = containerEditUnit;
}

std::wstring editUnits(std::int64_t first, std::int64_t last)
{
    return last > first ? KIV_TEXT(L"edit units " << first << L" to " << last) : KIV_TEXT(L"edit unit " << first);
}

void LossDetector::noteDamage(std::int64_t first, std::int64_t resume)
{
    m_damage += (m_damage.empty() ? L"; damage cost " : L", ") + editUnits(first, resume - 1);
}

std::optional<std::wstring> LossDetector::loss() const
{
    if (m_expected && m_read < *m_expected)
        return readSoFar() + m_damage;
    if (m_firstGap)
        return *m_firstGap + m_damage;
    if (!m_damage.empty())
        return readSoFar() + m_damage;
    return std::nullopt;
}

std::wstring LossDetector::readSoFar() const
{
    if (!m_leadingTrackID)
        return L"the file has no essence track";
    if (!m_expected)
        return KIV_TEXT(L"track " << *m_leadingTrackID << L" has " << m_read
                                  << L" edit units, and the metadata promises no duration");
    return KIV_TEXT(L"track " << *m_leadingTrackID << L" has " << m_read << L" of the " << *m_expected
                              << L" edit units (" << m_duration.toDouble() << L" s) that the metadata promises");
}

} // namespace Vantrel::Processors::Op1a
