/*
 * Holds the checks that a track refresh can share, each of which throws on failure, and a listener
 * that tolerates a changed pre-charge. The listener answers with a copy of the new description
 * that carries the old pre-charge, so enforceUnchangedTrackInfo, given that copy, sees only the
 * other differences.
 */
#include "Processors/TrackRefresh.h"

#include "Kiv/Assert.h"
#include "Model/Comparison/ComparisonTools.h"
#include "Model/EssenceTrackInfo.h"

#include <sstream>

namespace Vantrel::Processors {

void enforceRefreshEnabled(const IInputRefreshListener* listener)
{
    KIV_ENFORCE(listener && listener->canRefresh(), OperationNotAllowed, L"Refresh operation disabled.");
}

void enforceInputTrackInfo(const EssenceTrackInfo_const_ptr& trackInfo)
{
    KIV_ENFORCE(trackInfo != nullptr, InvalidValue, L"Empty input track info handler is not expected.");
}

void enforceUnchangedTrackInfo(std::size_t trackIndex, const EssenceTrackInfo& current,
                               const EssenceTrackInfo& candidate)
{
    const std::uint64_t index = trackIndex;
    std::wostringstream differences;
    if (!Utilities::ComparisonTools::compare(&candidate, &current, &differences, &index)) {
        KIV_THROW(OperationNotAllowed, L"Cannot refresh as new EssenceTrackInfo is different for track "
                                           << trackIndex << L". Differences: " << differences.str());
    }
}

EssenceTrackInfo_const_ptr PreChargeRefreshListener::preValidateRefresh(std::size_t,
                                                                        EssenceTrackInfo_const_ptr oldTrackInfo,
                                                                        EssenceTrackInfo_const_ptr newTrackInfo)
{
    // The new description is const and shared, so a clone is altered. With an old pre-charge of 0
    // and a new one of 12, the candidate says 0.
    const EssenceTrackInfo_ptr candidate = newTrackInfo->clone();
    candidate->m_framePreCharge = oldTrackInfo->m_framePreCharge;
    return candidate;
}

} // namespace Vantrel::Processors
