/*
 * Tallies the elements read of a stretch, track by track, and turns any shortfall against the
 * promised length into a sentence for the user. `start` fixes the expectation from the metadata,
 * and `reachedFooter` may supply it later from the index. In between, `count` and `noteDamage`
 * take the elements and the damaged ranges in reading order, and a false from either means that
 * the reading must end. `loss` and `isWhole` then judge the same tallies: the first words what is
 * missing, the second also requires every track to be complete.
 */
#include "Processors/Op1a/Reading/LossDetector.h"

#include "Handlers/AssetInfoHandler.h"
#include "Handlers/EssenceTrackInfoHandler.h"
#include "Kiv/Text.h"
#include "Model/TrackCast.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace Vantrel::Processors::Op1a {

// Everything from an earlier stretch is dropped first, so the same object serves again after a
// seek.
void LossDetector::start(const AssetInfo& assetInfo, const Rational64& duration, bool runsToTheEnd)
{
    *this = {};
    m_runsToTheEnd = runsToTheEnd;
    EssenceTrackInfo_const_ptr leading = AssetInfoHandler::pictureTrack(assetInfo, 0);
    if (!leading && !assetInfo.m_tracks.empty())
        leading = assetInfo.m_tracks.front();
    if (leading) {
        m_leadingTrackID = leading->m_trackID;
        m_leadingRate = leading->m_editRate;
        m_leadingPreCharge = leading->m_framePreCharge.value_or(0);
        if (duration >= 0)
            promise(duration);
    }

    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        // The zero entry makes a track of which nothing is ever read count as short in `isWhole`.
        m_unitsRead[track->m_trackID] = 0;
        if (EssenceTrackInfoHandler::hasElementInEveryEditUnit(*track))
            m_pacedTracks[track->m_trackID] = {};
    }
}

bool LossDetector::count(std::uint32_t trackID, std::int64_t containerEditUnit, std::int64_t units, bool isRollOut)
{
    const auto found = m_pacedTracks.find(trackID);
    if (found != m_pacedTracks.end()) {
        PacedTrack& paced = found->second;
        // A track's first element gives a step of 0, so a stretch may begin at any edit unit
        // without a gap being seen.
        const std::int64_t step = containerEditUnit - paced.lastEditUnit.value_or(containerEditUnit);
        if (paced.isFrameWrapped && step > 1) {
            const std::int64_t missing = *paced.lastEditUnit + 1;
            // With 4 read last and 8 now, 5 is missing; damage noted as (5, 8) covers it, since
            // its second number is where reading resumed.
            const bool accounted = std::any_of(m_damagedUnits.begin(), m_damagedUnits.end(), [&](const auto& damage) {
                return damage.first <= missing && containerEditUnit <= damage.second;
            });
            if (!accounted) {
                if (!m_firstGap)
                    m_firstGap = KIV_TEXT(L"track " << trackID << L" lacks the element of edit unit " << missing);
                // The refused element is left out of all tallies.
                return false;
            }
        }
        // A step of 1 proves frame wrapping and an accounted jump keeps it, but a repeated or
        // backward edit unit clears it until the next step of 1.
        paced.isFrameWrapped = step == 1 || (paced.isFrameWrapped && step > 1);
        paced.lastEditUnit = containerEditUnit;
    }
    if (trackID == m_leadingTrackID)
        ++m_read;
    if (const auto track = m_unitsRead.find(trackID); track != m_unitsRead.end())
        track->second += units;
    m_lastIsRollOut = isRollOut;
    return true;
}

std::wstring editUnits(std::int64_t first, std::int64_t last)
{
    return last > first ? KIV_TEXT(L"edit units " << first << L" to " << last) : KIV_TEXT(L"edit unit " << first);
}

bool LossDetector::noteDamage(std::int64_t first, std::int64_t resume)
{
    // A track not read yet counts as standing before `first`, so it never splits the edit unit.
    const bool splitsAnEditUnit = std::any_of(m_pacedTracks.begin(), m_pacedTracks.end(), [&](const auto& track) {
        return track.second.lastEditUnit.value_or(first - 1) >= first;
    });
    if (splitsAnEditUnit) {
        if (!m_firstGap)
            m_firstGap = KIV_TEXT(L"damage cost the rest of edit unit " << first
                                                                        << L" after some tracks had theirs, so the "
                                                                           L"reading ends there");
        return false;
    }
    m_damagedUnits.emplace_back(first, resume);
    m_damage += (m_damage.empty() ? L"; damage cost " : L", ") + editUnits(first, resume - 1);
    return true;
}

std::optional<std::wstring> LossDetector::loss() const
{
    // Only the leading track's count is compared here; another track that falls short without a
    // gap shows up in `isWhole` alone.
    if (m_expected && m_read < *m_expected)
        return readSoFar() + (m_firstGap ? L"; " + *m_firstGap : L"") + m_damage;
    if (m_firstGap)
        return *m_firstGap + m_damage;
    if (!m_damage.empty())
        return readSoFar() + m_damage;
    return std::nullopt;
}

void LossDetector::promise(const Rational64& duration)
{
    if (m_leadingRate.numerator() <= 0 || m_leadingRate.denominator() <= 0)
        return;
    m_duration = duration;
    // Pre-charge elements are counted as read too, so they belong in the expectation: 2 s at 25
    // with 0.08 s of pre-charge makes 52.
    m_expected = Core::convertSecondsToUnits(duration + m_leadingPreCharge, m_leadingRate);
}

void LossDetector::reachedFooter(const Rational64& indexed, std::wstring promisedBy)
{
    m_reachedFooter = true;
    // A header left open, with the footer of a longer file after the essence: the index promises what is missing.
    if ((!m_expected || *m_expected <= 0) && indexed > 0) {
        promise(indexed);
        m_promisedBy = std::move(promisedBy);
    }
}

bool LossDetector::isWhole() const
{
    if (loss())
        return false;
    // A header that a writer left open may state no length at all, or a length of 0: then only the footer tells.
    if (!m_expected || *m_expected <= 0)
        return m_reachedFooter && m_runsToTheEnd;
    // More roll-out may still follow that the last pictures of the range need.
    if (m_lastIsRollOut && !m_runsToTheEnd)
        return false;
    return std::all_of(m_unitsRead.begin(), m_unitsRead.end(),
                       [&](const auto& track) { return track.second >= *m_expected; });
}

std::wstring LossDetector::readSoFar() const
{
    if (!m_leadingTrackID)
        return L"the file has no essence track";
    if (!m_expected)
        return KIV_TEXT(L"track " << *m_leadingTrackID << L" has " << m_read
                                  << L" edit units, and the metadata promises no duration");
    // Where the leading track has all, the sound of the last edit units may still be missing.
    std::uint32_t trackID = *m_leadingTrackID;
    std::int64_t read = m_read;
    // After one swap `read` is below the expectation, so the first short track by ID is the one
    // named: with 50 of 50 pictures and 48 of sound, the sound.
    for (const auto& [otherID, units] : m_unitsRead) {
        if (read >= *m_expected && units < *m_expected)
            std::tie(trackID, read) = std::pair(otherID, units);
    }
    return KIV_TEXT(L"track " << trackID << L" has " << read << L" of the " << *m_expected << L" edit units ("
                              << m_duration.toDouble() << L" s) " << m_promisedBy);
}

} // namespace Vantrel::Processors::Op1a
