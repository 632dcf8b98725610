/*
 * Derives from a track its frame pre-charge in edit units and whether each edit unit must hold an
 * element.
 */
#include "Handlers/EssenceTrackInfoHandler.h"

#include "Core/TimeUtils.h"
#include "Kiv/Log.h"
#include "Model/DataTrackInfo.h"
#include "Model/EssenceTrackInfo.h"
#include "Model/TrackCast.h"

namespace Vantrel {

std::int64_t EssenceTrackInfoHandler::framePreChargeInFrames(const EssenceTrackInfo& track)
{
    if (!track.m_framePreCharge)
        return 0;

    // Half a second at an edit rate of 50 gives 25.
    const std::int64_t frames = Core::convertSecondsToUnits(*track.m_framePreCharge, track.m_editRate);
    if (frames < 0) {
        VANTREL_LOG_WARN(L"Got negative number of frames in pre-charge: " << frames);
        return 0;
    }
    return frames;
}

bool EssenceTrackInfoHandler::hasElementInEveryEditUnit(const EssenceTrackInfo& track)
{
    if (dynamic_cast<const DataTrackInfo*>(&track))
        return false;
    const SoundTrackInfo* sound = qv_track_cast<SoundTrackInfo>(&track);
    // MPEG audio data marks sound that is coded in its own frames; a track without sound counts as
    // a picture here.
    return !sound || !sound->m_mpegAudioData;
}

} // namespace Vantrel
