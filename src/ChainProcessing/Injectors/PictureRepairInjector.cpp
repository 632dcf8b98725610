/*
 * Takes a picture track if the subclass plans at least one repair for it, then counts the planned
 * processors down as they are made.
 */
#include "ChainProcessing/Injectors/PictureRepairInjector.h"

#include "Kiv/Assert.h"
#include "Model/TrackCast.h"

namespace Vantrel::ChainProcessing {

bool PictureRepairInjector::computeTrackComplexity(const EssenceTrackInfo_const_ptr& input,
                                                   EssenceTrackInfo_const_ptr& output, int& complexity) const
{
    output = input;
    complexity = 0;
    return qv_track_cast<PictureTrackInfo>(input) != nullptr;
}

bool PictureRepairInjector::handleTrack(const EssenceTrackInfo_const_ptr& track)
{
    const PictureTrackInfo_const_ptr picture = qv_track_cast<PictureTrackInfo>(track);
    const std::size_t repairs = picture ? planRepairs(*picture) : 0;
    // A track without repairs leaves the count untouched, so it cannot cancel repairs that are
    // still to be made.
    if (repairs != 0)
        m_repairsLeft = repairs;
    return repairs != 0;
}

Processor_ptr PictureRepairInjector::createNextProcessor(const EssenceTrackInfo_const_ptr& track,
                                                         const UpstreamControls& controls)
{
    const PictureTrackInfo_const_ptr pictureTrackInfo = qv_track_cast<PictureTrackInfo>(track);
    KIV_ENFORCE(pictureTrackInfo != nullptr, InvalidFormat, m_refusal);
    // With two repairs planned, canCreateNextProcessor turns false after the second call. A repair
    // that throws has used up its turn.
    --m_repairsLeft;
    return createRepair(pictureTrackInfo, controls);
}

} // namespace Vantrel::ChainProcessing
