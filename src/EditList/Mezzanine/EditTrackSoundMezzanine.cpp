/*
 * Computes the one sound format that an edit track's source clips are brought to; their channel
 * counts must agree. Without a label, the first clip's format is taken and raised to the highest
 * rates and bit depth found. With a label, the clips are merged in a similar way, the presets are
 * applied and the label's target is derived from the result. A PCM target with the merged channel
 * count is the mezzanine itself; otherwise a PCM format is put between clips and target. The
 * conversions that this implies are tried out in the constructor, and one that cannot be built
 * throws.
 */
#include "EditList/Mezzanine/EditTrackSoundMezzanine.h"

#include "ChainProcessing/Strategies/SoundProcessingStrategy.h"
#include "EditList/EditClip.h"
#include "EditList/EditTrack.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/TrackCast.h"
#include "PresetsAndOverrides/Utilities.h"

#include <Vantrel/EncodingFormatInterpreter.h>

#include <string>

namespace Vantrel::EditList {

namespace {

using ChainProcessing::EncodingFormatInterpreter;
using Handler = SoundTrackInfoHandler;

// Serves both as the label that derives the intermediate format and as the one under which the
// clips' conversions to it are tried.
constexpr const wchar_t* pcmLabel = L"PCM";

SoundTrackInfo_const_ptr soundOf(const EditClip& clip)
{
    return qv_track_cast<SoundTrackInfo>(clip.sourceEssenceTrack());
}

/// The channels that the clip plays: those it names, or all of its source track's.
std::uint32_t channelCountOf(const EditClip& clip, const SoundTrackInfo& sound)
{
    return clip.monoChannelIDCount() ? static_cast<std::uint32_t>(clip.monoChannelIDCount()) : sound.m_channelsCount;
}

// Compares the channels that the clip plays, not those of its source: a clip naming 2 channels of
// an 8-channel track fits a format with 2.
void refuseOtherChannelCount(const EditClip& clip, const SoundTrackInfo& sound, const SoundTrackInfo& format,
                             std::size_t index)
{
    if (channelCountOf(clip, sound) != format.m_channelsCount) {
        KIV_THROW(InvalidFormat, L"Invalid edit list sound track having different number of channels in edit clip of "
                                 L"index '"
                                     << index << L"'.");
    }
}

// Reads the rate, channel count and bit depth from the format, so it has to run after those are
// changed. A format without wave data stays without.
void rebuildWaveData(SoundTrackInfo& format)
{
    if (format.m_waveData) {
        format.m_waveData =
            Handler::constructWaveData(format.m_audioSamplingRate, format.m_channelsCount, format.m_quantizationBits);
    }
}

/// Gives the format another channel count, scaling what depends on it.
void rescaleChannels(SoundTrackInfo& format, std::uint32_t channels)
{
    const std::uint32_t old = format.m_channelsCount;
    if (old == 0) {
        // Nothing to scale from: the sizes are worked out anew, and a bit rate is no longer known.
        format.m_channelsCount = channels;
        rebuildWaveData(format);
        if (format.m_mpegAudioData)
            format.m_mpegAudioData->m_mpegAudioBitrate.reset();
        return;
    }
    if (format.m_waveData) {
        // Divides before multiplying, which goes through the size of one channel: from 6 channels
        // to 2, a block of 18 bytes becomes 18 / 6 * 2 = 6, and 864000 bytes per second become
        // 288000.
        format.m_waveData->m_blockAlign = static_cast<std::uint16_t>(format.m_waveData->m_blockAlign / old * channels);
        format.m_waveData->m_avgBytesPerSecond = format.m_waveData->m_avgBytesPerSecond / old * channels;
    }
    if (format.m_mpegAudioData && format.m_mpegAudioData->m_mpegAudioBitrate)
        format.m_mpegAudioData->m_mpegAudioBitrate = *format.m_mpegAudioData->m_mpegAudioBitrate / old * channels;
    format.m_channelsCount = channels;
}

void rescaleQuantization(SoundTrackInfo& format, std::uint32_t bits)
{
    const std::uint32_t old = format.m_quantizationBits;
    format.m_quantizationBits = bits;
    if (!format.m_waveData)
        return;
    // There is no old depth to scale from, and the divisions below would divide by zero.
    if (old == 0) {
        rebuildWaveData(format);
        return;
    }
    // Multiplies first, because a block can have fewer bytes than the depth has bits: from 16 to
    // 24 bits, 4 * 24 / 16 is 6, whereas 4 / 16 would already be 0.
    format.m_waveData->m_blockAlign = static_cast<std::uint16_t>(format.m_waveData->m_blockAlign * bits / old);
    format.m_waveData->m_avgBytesPerSecond = format.m_waveData->m_avgBytesPerSecond * bits / old;
}

/// A level that the clips do not all share is left out.
void keepCommonLevel(std::optional<std::int8_t>& format, const std::optional<std::int8_t>& clip)
{
    // The level is just cleared here and not set, so it stays empty once two clips disagree or one
    // has none: -20, -20, -18 ends up empty, whatever follows.
    if (!clip || (format && *format != *clip))
        format.reset();
}

/// The clip's sound as the inner chain delivers it: only the channels that the clip names.
SoundTrackInfo_ptr playedFormat(const EditClip& clip, const SoundTrackInfo& sound)
{
    // Works on a copy, since the clip's source track must keep its own channel count.
    auto played = std::make_shared<SoundTrackInfo>(sound);
    const std::uint32_t channels = channelCountOf(clip, sound);
    if (channels != played->m_channelsCount) {
        played->m_channelsCount = channels;
        rebuildWaveData(*played);
    }
    return played;
}

bool converts(const SoundTrackInfo_const_ptr& from, const SoundTrackInfo_ptr& to, const wchar_t* label)
{
    ChainProcessing::SoundProcessingSetup setup;
    setup.targetLabel = label;
    return ChainProcessing::SoundProcessingStrategy({from, to}, setup).isValid();
}

std::wstring describe(const SoundTrackInfo& format)
{
    return Handler::formatDescription(format, L", ");
}

} // namespace

EditTrackSoundMezzanine::EditTrackSoundMezzanine(const EditTrack& track)
{
    for (std::size_t i = 0; i < track.clipsCount(); ++i) {
        const EditClip& clip = *track.clip(i);
        if (clip.isFiller())
            continue;
        const SoundTrackInfo_const_ptr sound = soundOf(clip);
        if (!sound)
            KIV_THROW(InvalidFormat, L"Failed to query source SoundTrackInfo from clip " << i << L".");

        if (!m_format) {
            m_format = std::make_shared<SoundTrackInfo>();
            m_format->copySoundInfoFrom(*sound);
            // These are details of the first clip's source and are not carried over to the whole
            // track.
            m_format->m_aes3Data.reset();
            m_format->m_audioRefLevel.reset();
            m_format->m_channelData.clear();
            if (channelCountOf(clip, *sound) != m_format->m_channelsCount)
                rescaleChannels(*m_format, channelCountOf(clip, *sound));
            m_format->m_editRate = track.editRate();
        } else {
            refuseOtherChannelCount(clip, *sound, *m_format, i);
        }

        if (m_format->m_sampleRate < sound->m_sampleRate)
            m_format->m_sampleRate = sound->m_sampleRate;
        if (m_format->m_audioSamplingRate < sound->m_audioSamplingRate) {
            m_format->m_audioSamplingRate = sound->m_audioSamplingRate;
            // The bytes per second follow the rate, or the format would contradict itself.
            rebuildWaveData(*m_format);
        }
        // Clips with different encodings have no encoding in common, so the format falls back to
        // uncompressed sound and drops its MPEG data. It then stays uncompressed: a further
        // compressed clip differs again and takes the same branch.
        if (sound->m_soundEssenceEncoding != m_format->m_soundEssenceEncoding) {
            m_format->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
            m_format->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
            m_format->m_mpegAudioData.reset();
        }
        if (sound->m_quantizationBits > m_format->m_quantizationBits)
            rescaleQuantization(*m_format, sound->m_quantizationBits);
    }
    // Holds for a track without clips as well as for one of fillers alone.
    if (!m_format)
        KIV_THROW(InvalidFormat, L"EditTrack doesn't have any essence clips.");
}

// Problems with the clips are reported before a missing label, as the label is checked after the
// merge.
EditTrackSoundMezzanine::EditTrackSoundMezzanine(const EditTrack& track, const wchar_t* targetLabel,
                                                 const PresetsAndOverrides::TrackParameters* trackParameters)
{
    if (track.clipsCount() == 0)
        KIV_THROW(InvalidFormat, L"EditTrack doesn't have any clips.");
    std::size_t first = 0;
    while (first < track.clipsCount() && track.clip(first)->isFiller())
        ++first;
    if (first == track.clipsCount())
        KIV_THROW(InvalidFormat, L"EditTrack doesn't have any essence clips.");
    const SoundTrackInfo_const_ptr firstSound = soundOf(*track.clip(first));
    if (!firstSound)
        KIV_THROW(InvalidFormat, L"Failed to query source SoundTrackInfo for the first clip.");

    SoundTrackInfo_ptr merged = std::make_shared<SoundTrackInfo>(*firstSound);
    const auto firstChannels = static_cast<std::uint32_t>(track.clip(first)->monoChannelIDCount());
    // Zero means that the clip names no channels and plays the whole source track.
    if (firstChannels != 0 && firstChannels != merged->m_channelsCount) {
        const std::uint32_t sourceChannels = merged->m_channelsCount;
        merged->m_channelsCount = firstChannels;
        if (merged->m_mpegAudioData && merged->m_mpegAudioData->m_mpegAudioBitrate) {
            auto& bitRate = merged->m_mpegAudioData->m_mpegAudioBitrate;
            // With 8 source channels at 512000 and 2 of them named, the rate becomes 128000;
            // without a channel count to divide by, it is left unknown.
            bitRate = sourceChannels ? std::optional(*bitRate / sourceChannels * firstChannels) : std::nullopt;
        }
        rebuildWaveData(*merged);
    }

    // Also establishes that each source clip has a sound track, on which the later loops rely when
    // they dereference the result of soundOf() untested.
    for (std::size_t i = first; i < track.clipsCount(); ++i) {
        const EditClip& clip = *track.clip(i);
        if (clip.isFiller())
            continue;
        const SoundTrackInfo_const_ptr sound = soundOf(clip);
        if (!sound)
            KIV_THROW(InvalidFormat, L"Failed to query source SoundTrackInfo for the first clip.");
        refuseOtherChannelCount(clip, *sound, *merged, i);
        if (sound->m_quantizationBits > merged->m_quantizationBits) {
            merged->m_quantizationBits = sound->m_quantizationBits;
            rebuildWaveData(*merged);
        }
        if (merged->m_audioSamplingRate < sound->m_audioSamplingRate) {
            merged->m_audioSamplingRate = sound->m_audioSamplingRate;
            rebuildWaveData(*merged);
        }
        keepCommonLevel(merged->m_audioRefLevel, sound->m_audioRefLevel);
        keepCommonLevel(merged->m_referenceAudioAlignmentLevel, sound->m_referenceAudioAlignmentLevel);
    }
    merged->m_editRate = track.editRate();
    if (merged->m_referenceImageEditRate)
        merged->m_referenceImageEditRate = track.editRate();
    // Applied after the merge, so that presets can override what the clips gave, and before the
    // target is derived, so that they shape it.
    if (trackParameters)
        PresetsAndOverrides::Utilities::applyTrackParameters(merged, 0, *trackParameters, /*log*/ true);

    if (!targetLabel || *targetLabel == 0)
        KIV_THROW(InvalidValue,
                  L"Vantrel requires non-empty Audio Template set to compute sound track mezzanine format.");
    const SoundTrackInfo_ptr target = EncodingFormatInterpreter::computeTargetSoundTrackInfo(*merged, targetLabel);

    // Both conditions count: clips of 6 channels with a stereo PCM target take the other branch,
    // as does a compressed target.
    if (target->m_channelsCount == merged->m_channelsCount && Handler::isPCMAudio(*target)) {
        m_format = target;
        for (std::size_t i = 0; i < track.clipsCount(); ++i) {
            const EditClip& clip = *track.clip(i);
            if (clip.isFiller())
                continue;
            const SoundTrackInfo_const_ptr sound = soundOf(clip);
            // The check uses the channels that the clip plays, while the message below describes
            // its source track as a whole.
            if (!converts(playedFormat(clip, *sound), target, targetLabel)) {
                KIV_THROW(InvalidFormat, L"Failed to build sound processing strategy from clip '"
                                             << i << L"' format '" << describe(*sound) << L"' to target format '"
                                             << describe(*target) << L"'.");
            }
        }
    } else {
        m_format = EncodingFormatInterpreter::computeTargetSoundTrackInfo(*merged, pcmLabel);
        // The way from the mezzanine to the target is checked once, because it is the same for the
        // whole track; the clips then just have to reach the PCM format.
        if (!converts(m_format, target, targetLabel)) {
            KIV_THROW(InvalidFormat, L"Failed to build sound processing strategy from mezzanine format '"
                                         << describe(*m_format) << L"' to target format '" << describe(*target)
                                         << L"'.");
        }
        for (std::size_t i = 0; i < track.clipsCount(); ++i) {
            const EditClip& clip = *track.clip(i);
            if (clip.isFiller())
                continue;
            const SoundTrackInfo_const_ptr sound = soundOf(clip);
            if (!converts(playedFormat(clip, *sound), m_format, pcmLabel)) {
                KIV_THROW(InvalidFormat, L"Failed to build sound processing strategy from clip '"
                                             << i << L"' format '" << describe(*sound) << L"' to mezzanine format '"
                                             << describe(*m_format) << L"'.");
            }
        }
    }
    VANTREL_LOG_INFO(L"Computed sound track mezzanine format: " << describe(*m_format) << L".");
}

} // namespace Vantrel::EditList
