#include "Handlers/EssenceTrackInfoHandler.h"

#include "Core/TimeUtils.h"
#include "Kiv/Log.h"
#include "Model/EssenceTrackInfo.h"

namespace Vantrel {

std::int64_t EssenceTrackInfoHandler::framePreChargeInFrames(const EssenceTrackInfo& track)
{
    if (!track.m_framePreCharge)
        return 0;

    const std::int64_t frames = Core::convertSecondsToUnits(*track.m_framePreCharge, track.m_editRate);
    if (frames < 0) {
        VANTREL_LOG_WARN(L"Got negative number of frames in pre-charge: " << frames);
        return 0;
    }
    return frames;
}

} // namespace Vantrel
