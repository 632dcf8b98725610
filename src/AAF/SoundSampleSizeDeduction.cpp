/*
 * Applies the evidence of a track's media to PCM sound that has wave data, and hands the track's
 * block alignment back to the media.
 */
#include "AAF/SoundSampleSizeDeduction.h"

#include "Handlers/SoundTrackInfoHandler.h"
#include "platform/AAF/Media/MediaIF.h"

namespace Vantrel::AAF {

void reconcileSoundWithMedia(SoundTrackInfo& sound,
                             const std::function<const Moravel14::Zuvo::Generic::MediaIF*()>& media)
{
    if (!SoundTrackInfoHandler::isPCMAudio(sound) || SoundTrackInfoHandler::isAES3_331(sound) || !sound.m_waveData)
        return;
    // Stays empty without media or without a first element; the reconciliation runs all the same.
    std::optional<SoundTrackInfoHandler::SoundElement> evidence;
    if (const Moravel14::Zuvo::Generic::MediaIF* read = media()) {
        if (const auto element = read->GetFirstElement())
            evidence = {element->length, element->editUnits, element->editRate, element->describedEditUnits};
    }
    SoundTrackInfoHandler::reconcileWithElement(sound, evidence);
}

void settleSampleSize(const SoundTrackInfo& sound, Moravel14::Zuvo::Generic::MediaIF& media)
{
    // Passes the block alignment as it stands now, so reconcile the track first.
    if (SoundTrackInfoHandler::isPCMAudio(sound) && !SoundTrackInfoHandler::isAES3_331(sound) && sound.m_waveData)
        media.SettlePCMSampleSize(sound.m_waveData->m_blockAlign);
}

} // namespace Vantrel::AAF
