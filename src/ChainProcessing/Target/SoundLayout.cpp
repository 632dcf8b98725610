/*
 * Changes channel counts and numbers of targets for the providers, keeping the data that depends
 * on a count in step with it.
 */
#include "ChainProcessing/Target/SoundLayout.h"

#include "Handlers/SoundTrackInfoHandler.h"
#include "Model/SoundTrackInfo.h"

namespace Vantrel::ChainProcessing {

void setChannelCount(SoundTrackInfo& track, std::uint32_t channels)
{
    if (track.m_channelsCount == channels)
        return;
    if (track.m_mpegAudioData && track.m_mpegAudioData->m_mpegAudioBitrate && track.m_channelsCount != 0) {
        std::uint32_t& bitRate = *track.m_mpegAudioData->m_mpegAudioBitrate;
        // The rate follows the channels: 384000 for 2 channels becomes 192000 for 1. The product
        // is taken in 64 bits so that it cannot overflow, and the old count is still needed as
        // divisor, so it is replaced last.
        bitRate = std::uint64_t{bitRate} * channels / track.m_channelsCount;
    }
    if (track.m_waveData)
        track.m_waveData =
            SoundTrackInfoHandler::constructWaveData(track.m_audioSamplingRate, channels, track.m_quantizationBits);
    track.m_channelsCount = channels;
}

void addTargetPerSourceChannel(SoundTrackMapping& mapping)
{
    auto& targets = mapping.m_targetGroup.m_tracks;
    while (targets.size() < mapping.m_sourceGroup.m_tracks.front()->m_channelsCount)
        targets.push_back(targets.front()->clone());
}

std::size_t targetTrackCount(const SoundTrackMappings& mappings)
{
    std::size_t count = 0;
    for (const SoundTrackMapping& mapping : mappings)
        count += mapping.m_targetGroup.m_tracks.size();
    return count;
}

std::size_t missingToMultiple(std::size_t count, std::size_t step)
{
    // The outer remainder turns a full step into none: 5 to a step of 8 gives 3, and 8 gives 0.
    return step == 0 ? 0 : (step - count % step) % step;
}

} // namespace Vantrel::ChainProcessing
