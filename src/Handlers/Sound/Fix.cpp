#include "Handlers/SoundTrackInfoHandler.h"

#include "Handlers/TrackInfoHandlerFixer.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"

#include <vector>

namespace Vantrel {

namespace {

using TrackInfoHandlerFixer::requireValue;

constexpr int samplesPerMPEG1Frame = 1152;
constexpr std::uint32_t bitsPerKilobit = 1000;

/// Samples of 20 and 24 bits may each be padded to a larger container.
bool hasPaddedSamples(const SoundTrackInfo& track)
{
    const auto containersOf = [&](std::uint32_t bytes) {
        return track.m_waveData->m_blockAlign == bytes * track.m_channelsCount;
    };
    return (track.m_quantizationBits == 24 && containersOf(4)) ||
           (track.m_quantizationBits == 20 && (containersOf(3) || containersOf(4)));
}

/// Some writers give one entry for all channels.
template <class Entry>
void requireEntryPerChannel(std::vector<Entry>& entries, std::uint32_t channelsCount, const wchar_t* name,
                            bool checkOnly)
{
    if (entries.size() != 1 || channelsCount < 2)
        return;
    if (checkOnly) {
        KIV_THROW(InvalidFormat, L"Found incorrect count of 1 channel in the AES-3 "
                                     << name << L" vector, when there are '" << channelsCount
                                     << L"' channels in the file.");
    }
    VANTREL_LOG_WARN(L"Fixing 'incorrect count of 1 channel in the AES-3 "
                     << name << L" vector extracted from file. Cloning the same value for all other entires of '"
                     << channelsCount << L"' channels in the file.");
    entries.resize(channelsCount, Entry(entries.front()));
}

} // namespace

void SoundTrackInfoHandler::fix(SoundTrackInfo& track, bool checkOnly)
{
    fixSampleRate(track, checkOnly);
    fixWaveData(track, checkOnly);
    fixAES3ChannelStatusModeVector(track, checkOnly);
    fixAES3FixedChannelStatusDataVector(track, checkOnly);
    fixMPEGAudio(track, checkOnly);
}

void SoundTrackInfoHandler::fixSampleRate(SoundTrackInfo& track, bool checkOnly)
{
    if (isMPEG1Audio(track)) {
        requireValue(track.m_sampleRate, track.m_audioSamplingRate / samplesPerMPEG1Frame, "MPEG-1 audio sample rate",
                     checkOnly);
    } else if (isAES3_331(track)) {
        requireValue(track.m_sampleRate, track.m_editRate, "Sound sample rate", checkOnly);
    }
}

void SoundTrackInfoHandler::fixWaveData(SoundTrackInfo& track, bool checkOnly)
{
    if (!isPCMAudio(track) || !track.m_waveData || hasPaddedSamples(track))
        return;

    const WaveData expected =
        constructWaveData(track.m_audioSamplingRate, track.m_channelsCount, track.m_quantizationBits);
    requireValue(track.m_waveData->m_blockAlign, expected.m_blockAlign, "WaveData::BlockAlign", checkOnly);
    requireValue(track.m_waveData->m_avgBytesPerSecond, expected.m_avgBytesPerSecond, "WaveData::AvgBytesPerSecond",
                 checkOnly);
}

void SoundTrackInfoHandler::fixAES3ChannelStatusModeVector(SoundTrackInfo& track, bool checkOnly)
{
    if (auto& aes3 = track.m_aes3Data)
        requireEntryPerChannel(aes3->m_channelStatusModeVector, track.m_channelsCount, L"Channel Status Mode",
                               checkOnly);
}

void SoundTrackInfoHandler::fixAES3FixedChannelStatusDataVector(SoundTrackInfo& track, bool checkOnly)
{
    if (auto& aes3 = track.m_aes3Data) {
        requireEntryPerChannel(aes3->m_fixedChannelStatusDataVector, track.m_channelsCount,
                               L"Fixed Channel Status Data", checkOnly);
    }
}

void SoundTrackInfoHandler::fixMPEGAudio(SoundTrackInfo& track, bool checkOnly)
{
    if (!isMPEG1Audio(track) || !track.m_mpegAudioData)
        return;

    // The property counts kilobits, and MPEG-1 audio stays far below a thousand of them: a larger value counts bits.
    std::optional<std::uint32_t>& bitRate = track.m_mpegAudioData->m_mpegAudioBitrate;
    if (bitRate >= bitsPerKilobit)
        requireValue(*bitRate, *bitRate / bitsPerKilobit, "MPEG-1 audio bit rate", checkOnly);
}

} // namespace Vantrel
