/*
 * Turns the job's sound into mono integer PCM targets for a Wave writer and refuses everything
 * else. Without an audio label the target is rewritten as PCM whatever it was; with one, the
 * label's encoding stays and the validation decides whether it can be written. Silence is added
 * only to fill up the preset's channel structure.
 */
#include "ChainProcessing/Target/WaveChainTargetProvider.h"

#include "ChainProcessing/Target/SoundLayout.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Jobs/InputFiles.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Model/TrackCast.h"
#include "Processors/Wave/WaveTargetProcessor.h"

namespace Vantrel::ChainProcessing {

// The family is tested before the encoding so that compressed sound and uncompressed sound of
// other sample kinds get different advice.
void WaveChainTargetProvider::validateTargetTrack(const EssenceTrackInfo& track) const
{
    const auto* const sound = qv_track_cast<SoundTrackInfo>(&track);
    if (sound == nullptr)
        KIV_THROW(OperationNotAllowed, L"Track with type '" << Kiv::Basic::enumToWString(track.m_trackType)
                                                            << L"' was found while creating wave target processor.");

    const bool uncompressed =
        SoundTrackInfoHandler::essenceEncodingFamily(*sound) == SOUNDESSENCEENCODINGFAMILY_UNCOMPRESSED;
    if (!uncompressed)
        KIV_THROW(OperationNotAllowed, L"Wave target is only allowed for uncompressed audio. Give the target no audio "
                                       L"label, or a PCM one, for the sound to be written as PCM.");

    const bool integerSamples =
        sound->m_soundEssenceEncoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED ||
        sound->m_soundEssenceEncoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF;
    if (!integerSamples)
        KIV_THROW(OperationNotAllowed, L"Wave target is only allowed for uncompressed PCM or AIFF. It writes integer "
                                       L"samples, so give the target no audio label, or the label PCM.");
}

void WaveChainTargetProvider::customizeTargetSoundTracks(SoundTrackMappings& mappings,
                                                         std::size_t& silentTracksToAdd) const
{
    // An empty string means no label; the pointer itself must not be null.
    const bool hasLabel = *targetAsset().audioTemplate() != 0;
    for (SoundTrackMapping& mapping : mappings) {
        SoundTrackInfo& target = *mapping.m_targetGroup.m_tracks.front();
        if (!hasLabel) {
            target.m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
            target.m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
            // MPEG data would describe a coding that the target no longer has.
            target.m_mpegAudioData.reset();
        }
        // Set directly, not through `setChannelCount`, because the wave data is wanted even if the
        // track had none or was mono already.
        target.m_channelsCount = 1;
        target.m_waveData =
            SoundTrackInfoHandler::constructWaveData(target.m_audioSamplingRate, 1, target.m_quantizationBits);
        // After the changes, so that each clone is a finished mono target.
        addTargetPerSourceChannel(mapping);
    }
    // Five mono tracks with a preset of 2 channels per track get 1 silent track, making 6. With no
    // tracks the result is 0 even with a preset, so an input without sound is refused below.
    silentTracksToAdd =
        audioPreset() ? missingToMultiple(targetTrackCount(mappings), audioPreset()->m_channelsPerAudioTrack) : 0;
    // Else the chain fails later for a target of no tracks, naming none of this.
    if (mappings.empty() && silentTracksToAdd == 0)
        KIV_THROW(OperationNotAllowed, L"A Wave target holds sound only, and the job reads no sound track of its input"
                                           << namedInput(session().jobDefinition()) << L".");
}

Processors::PullTargetProcessor_ptr WaveChainTargetProvider::createTargetProcessor(const wchar_t* name,
                                                                                   AssetInfo_const_ptr assetInfo)
{
    return std::make_shared<Processors::Wave::WaveTargetProcessor>(
        session(), std::wstring(name) + L"_WaveTargetProcessor", std::move(assetInfo), targetAsset());
}

} // namespace Vantrel::ChainProcessing
