/*
 * Hands the parts of a compound track to their own rules with the same `checkOnly`; an exception
 * from the picture leaves the sound unvisited.
 */
#include "Handlers/CompoundTrackInfoHandler.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Model/CompoundTrackInfo.h"

namespace Vantrel {

void CompoundTrackInfoHandler::fix(CompoundTrackInfo& track, bool checkOnly)
{
    if (track.m_pictureInfo)
        PictureTrackInfoHandler::fix(*track.m_pictureInfo, checkOnly);
    if (track.m_soundInfo)
        SoundTrackInfoHandler::fix(*track.m_soundInfo, checkOnly);
}

} // namespace Vantrel
