/*
 * Checks that an asset's timecodes fit its physical source. Both timecodes must count at the edit
 * rate of the source timecode track, and the essence must not begin before that source does. The
 * rates are checked first, because the comparison of starts is in frames and means nothing if the
 * two count differently.
 */
#include "AAF/AAFCreatorUtilities.h"

#include "Core/TimeUtils.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"

#include <algorithm>

namespace Vantrel::AAF::AAFCreatorUtilities {

using MXF::SDK::Utils::TimeCode;

namespace {

/// At 50 and 60 frames a second a timecode may count pairs of frames.
bool countsAt(const TimeCode& timecode, const Rational32& editRate)
{
    // Rounds to the nearest whole rate in 64 bits, so that doubling cannot overflow. For
    // 30000/1001 this is 61001 / 2002 = 30; for 60000/1001 it is 60, and 30 is accepted too. The
    // denominator must be positive.
    const std::int64_t denominator = editRate.denominator();
    const std::int64_t rounded = (2 * std::int64_t{editRate.numerator()} + denominator) / (2 * denominator);
    const std::int64_t alternative = rounded == 50 || rounded == 60 ? rounded / 2 : 0;
    return timecode.frameRate() == rounded || timecode.frameRate() == alternative;
}

void checkFrameRate(const TimeCode& timecode, const wchar_t* name, const Rational32& editRate)
{
    // The sign tests come first and keep countsAt from dividing by zero.
    if (editRate.numerator() <= 0 || editRate.denominator() <= 0 || !countsAt(timecode, editRate)) {
        // The unary plus promotes a character-sized rate to int, so that it is printed as a
        // number.
        KIV_THROW(InvalidValue, L"Frame rate value '" << +timecode.frameRate() << L"' in " << name
                                                      << L" is not consistent with the edit rate value '" << editRate
                                                      << L"' specified in the Physical Source Timecode Track.");
    }
}

/// The first of those with the most pre-filler and pre-charge together.
const EssenceTrackInfo& referenceTrack(const std::vector<EssenceTrackInfo_ptr>& tracks)
{
    // The list must not be empty, since the result of max_element is dereferenced at once.
    return **std::ranges::max_element(tracks, std::less(), [](const EssenceTrackInfo_ptr& track) {
        return track->m_preFillerLength + track->m_essencePreCharge;
    });
}

} // namespace

void validateTimecodeConsistency(const AssetInfo& assetInfo)
{
    const auto& timecodeTrack = assetInfo.m_sourceInfo.m_physicalSourceTimecodeTrack;
    KIV_ENFORCE(timecodeTrack != nullptr, InvalidState,
                L"Physical Source Info shall have Physical Timecode Track present.");
    const Rational32& editRate = timecodeTrack->m_editRate;
    checkFrameRate(assetInfo.m_startTimecode, L"Asset Start Timecode", editRate);
    checkFrameRate(timecodeTrack->m_timecode, L"Physical Source Timecode information", editRate);
    // Without tracks there is no start of essence to compare, and referenceTrack needs at least
    // one.
    if (assetInfo.m_tracks.empty())
        return;

    const EssenceTrackInfo& track = referenceTrack(assetInfo.m_tracks);
    const std::int64_t startOfMedia = assetInfo.m_startTimecode.toFrameCounter();
    const std::int64_t startOfSource = timecodeTrack->m_timecode.toFrameCounter();
    // Pre-charge moves the start back and pre-filler moves it forward. From frame 90000, 50 units
    // of pre-charge and 25 of pre-filler give 89975. A source starting at 89975 passes, one at
    // 89976 does not.
    const std::int64_t startOfEssence = startOfMedia - Core::convertSecondsToUnits(track.m_essencePreCharge, editRate) +
                                        Core::convertSecondsToUnits(track.m_preFillerLength, editRate);
    if (startOfEssence < startOfSource) {
        KIV_THROW(InvalidValue, L"The specified values of the Start of Media '"
                                    << startOfMedia << L"', Pre-Fill '" << track.m_preFillerLength
                                    << L"', Physical Source Timecode '" << startOfSource << L"' and track pre-charge '"
                                    << track.m_essencePreCharge << L"' having Physical Source Timecode running at '"
                                    << editRate << L"' edit rate, are not consistent.");
    }
}

} // namespace Vantrel::AAF::AAFCreatorUtilities
