/*
 * Fits the sound mappings to a wanted number of channels by changing the mappings in place. It
 * compares the total channels of the targets with those required, then either removes tracks from
 * the end or appends silent ones built from templates found among the existing tracks. Sources
 * that are removed and silent sources that are added go to the caller's lists, because the caller
 * has to discard the former and feed the latter into the source.
 */
#include "ChainProcessing/Builder/SoundTrackStructure.h"

#include "ChainProcessing/Target/SoundLayout.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "PresetsAndOverrides/Parameters.h"

#include <algorithm>

namespace Vantrel::ChainProcessing {

namespace {

using Handler = SoundTrackInfoHandler;
using SoundTracks = std::vector<SoundTrackInfo_ptr>;

// Marks tracks that differ in their channel counts. Being greater than 1, it also fails the check
// for mono tracks in fitSoundTrackStructure, but it must never be used as a real count.
constexpr std::uint32_t mixedChannelCounts = UINT32_MAX;

// Collects the mappings' own targets, not copies, and leaves out empty slots.
SoundTracks targetTracks(const SoundTrackMappings& mappings)
{
    SoundTracks targets;
    for (const SoundTrackMapping& mapping : mappings) {
        for (const SoundTrackInfo_ptr& target : mapping.m_targetGroup.m_tracks) {
            if (target)
                targets.push_back(target);
        }
    }
    return targets;
}

std::uint64_t totalChannels(const SoundTracks& tracks)
{
    // Summed in 64 bits, so that adding up 32-bit counts does not overflow.
    std::uint64_t total = 0;
    for (const SoundTrackInfo_ptr& track : tracks)
        total += track->m_channelsCount;
    return total;
}

/// The channels of each track; 0 without tracks.
std::uint32_t uniformChannelCount(const SoundTracks& tracks)
{
    if (tracks.empty())
        return 0;
    const std::uint32_t count = tracks.front()->m_channelsCount;
    const bool uniform =
        std::all_of(tracks.begin(), tracks.end(), [&](const auto& track) { return track->m_channelsCount == count; });
    return uniform ? count : mixedChannelCounts;
}

// Works from the last mapping backwards and counts sources and targets separately, as a mapping
// can group them differently. With three mono tracks A, B and C and an excess of 2, C goes first,
// then B, and both are listed as dropped in that order.
void removeChannels(SoundTrackMappings& mappings, std::uint64_t excess, std::vector<SoundTrackInfo_const_ptr>& dropped)
{
    std::uint64_t sourceRemoved = 0;
    std::uint64_t targetRemoved = 0;
    while (!mappings.empty() && sourceRemoved < excess) {
        auto& sources = mappings.back().m_sourceGroup.m_tracks;
        for (; !sources.empty() && sourceRemoved < excess; sources.pop_back()) {
            // Tracks are dropped whole or not at all: an excess of 1 with a stereo track at the
            // end fails. The subtraction cannot wrap, as the loop runs only while less than the
            // excess has been removed.
            KIV_ENFORCE(sources.back()->m_channelsCount <= excess - sourceRemoved, OperationNotAllowed,
                        L"Vantrel doesn't support removing channels out of source sound tracks as was required by the "
                        L"TargetAudioChannelStructure provided.");
            sourceRemoved += sources.back()->m_channelsCount;
            dropped.push_back(sources.back());
        }

        auto& targets = mappings.back().m_targetGroup.m_tracks;
        for (; !targets.empty() && targetRemoved < excess; targets.pop_back())
            targetRemoved += targets.back() ? targets.back()->m_channelsCount : 0;

        // A mapping that still has sources stays, with fewer tracks: an excess of 1 turns mono
        // sources {a, b} into {a}.
        if (sources.empty())
            mappings.pop_back();
    }
}

WaveData waveDataOf(const SoundTrackInfo& track)
{
    return Handler::constructWaveData(track.m_audioSamplingRate, track.m_channelsCount, track.m_quantizationBits);
}

/// ST 331 packs eight channels into one element, so a track of its own needs the wrapping of ST 382.
SoundTrackInfo_ptr standAloneCopy(const SoundTrackInfo& track)
{
    SoundTrackInfo_ptr copy = track.clone();
    if (Handler::isAES3_331(*copy))
        copy->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
    return copy;
}

/// Silence is coded like the other targets if they are all of one compressed family, else like the first PCM one.
/// Null when there is nothing to follow.
SoundTrackInfo_ptr findTargetTemplate(const SoundTracks& targets)
{
    for (const auto isOfFamily : {Handler::isMPEG1Audio, Handler::isMPEGAACAudio}) {
        // The check for emptiness is needed because all_of is true for an empty list, and front()
        // would then have no element.
        if (!targets.empty() &&
            std::all_of(targets.begin(), targets.end(), [&](const auto& track) { return isOfFamily(*track); }))
            return targets.front()->clone();
    }
    // Reached when the targets are not all of one family: AAC beside PCM follows the PCM track,
    // while AAC beside MPEG-1 without PCM gives null.
    for (const SoundTrackInfo_ptr& track : targets) {
        if (Handler::isPCMAudio(*track))
            return standAloneCopy(*track);
    }
    return nullptr;
}

SoundTrackInfo_ptr findSourceTemplate(const SoundTrackMappings& mappings)
{
    for (const SoundTrackMapping& mapping : mappings) {
        for (const SoundTrackInfo_const_ptr& track : mapping.m_sourceGroup.m_tracks) {
            if (!Handler::isPCMAudio(*track))
                continue;
            SoundTrackInfo_ptr copy = standAloneCopy(*track);
            // AES3 and channel data describe the track that was copied. An emptied channel list is
            // filled anew by setupSoundOrdering, which rejects one that does not fit the channel
            // count.
            copy->m_aes3Data.reset();
            copy->m_channelData.clear();
            return copy;
        }
    }
    return nullptr;
}

SoundTrackInfo_ptr defaultSilence(const SoundTrackInfo* target)
{
    auto track = std::make_shared<SoundTrackInfo>();
    track->m_framePreCharge = 0;
    track->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
    track->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
    track->m_audioSamplingRate = 48'000;
    track->m_channelsCount = 1;
    track->m_quantizationBits = 16;
    // Derived from the rate, channel count and bit depth, so those have to be set first.
    track->m_waveData = waveDataOf(*track);
    Handler::sanitizeAES3Data(*track);
    // The target may be null. Just its reference values are taken here; the sample format follows
    // in adoptSampleFormat.
    if (target) {
        track->m_audioRefLevel = target->m_audioRefLevel;
        track->m_referenceImageEditRate = target->m_referenceImageEditRate;
        track->m_referenceAudioAlignmentLevel = target->m_referenceAudioAlignmentLevel;
    }
    return track;
}

/// Silence is generated in the target's sample format, so that it needs no conversion.
void adoptSampleFormat(SoundTrackInfo& source, const SoundTrackInfo& target)
{
    source.m_audioSamplingRate = target.m_audioSamplingRate;
    source.m_quantizationBits = target.m_quantizationBits;
    source.m_channelsCount = target.m_channelsCount;
    // Comes last, because the fallback computes the wave data from the fields just adopted.
    source.m_waveData = target.m_waveData ? *target.m_waveData : waveDataOf(source);
}

void addSilentTracks(SoundTrackMappings& mappings, std::size_t count, std::uint32_t channels, SoundTracks& silentTracks)
{
    // Both templates are looked up before anything is appended, so the silence follows existing
    // tracks and not itself.
    SoundTrackInfo_ptr target = findTargetTemplate(targetTracks(mappings));
    SoundTrackInfo_ptr source = findSourceTemplate(mappings);
    if (!source)
        source = defaultSilence(target.get());
    // Source and target must end up in one format: the source adopts the target's or, without a
    // target to follow, the target becomes a copy of the source.
    if (target)
        adoptSampleFormat(*source, *target);
    else
        target = source->clone();
    target->m_channelData.clear();
    // Set after adoptSampleFormat, which would otherwise overwrite the count with the template's.
    setChannelCount(*source, channels);
    setChannelCount(*target, channels);
    // The silence keeps pace with the other tracks' units from the cut on, after their pre-charge: it has none.
    source->m_framePreCharge = 0;
    target->m_framePreCharge = 0;

    for (std::size_t added = 0; added < count; ++added) {
        // Each track gets its own clones, so that changing one does not alter the others. The same
        // silent source goes into the list and the mapping.
        silentTracks.push_back(source->clone());
        mappings.emplace_back(silentTracks.back(), target->clone());
    }
}

} // namespace

void fitSoundTrackStructure(SoundTrackMappings& mappings,
                            const PresetsAndOverrides::TargetAudioChannelStructure* structure, std::size_t tracksToAdd,
                            std::vector<SoundTrackInfo_ptr>& silentSourceTracks,
                            std::vector<SoundTrackInfo_const_ptr>& droppedSourceTracks)
{
    const SoundTracks targets = targetTracks(mappings);
    const std::uint32_t channelsPerTrack = uniformChannelCount(targets);
    const std::uint64_t current = totalChannels(targets);
    // Only totals are compared, so 4 tracks of 2 channels equal 8 mono tracks and change nothing
    // here. Without a structure both totals are equal, which leaves just tracksToAdd. Widening
    // before the product avoids overflow.
    const std::uint64_t required =
        structure ? std::uint64_t{structure->m_numberOfAudioTracks} * structure->m_channelsPerAudioTrack : current;

    if (required < current) {
        removeChannels(mappings, current - required, droppedSourceTracks);
    } else if (required > current) {
        // Missing channels are added as mono tracks, which fits mono targets or none at all. With
        // 2 mono targets and 4 tracks of 2 channels required, 8 - 2 = 6 silent tracks are added.
        KIV_ENFORCE(channelsPerTrack <= 1, OperationNotAllowed,
                    L"Cannot apply TargetChannelAudioStructure target preset as target container and source sound "
                    L"essence kind require '"
                        << channelsPerTrack << L"' channels per track in the output.");
        addSilentTracks(mappings, required - current, 1, silentSourceTracks);
    } else if (tracksToAdd != 0) {
        // Two silent tracks beside stereo targets become stereo too; beside mixed targets, or
        // none, they are mono.
        const bool followOthers = channelsPerTrack != 0 && channelsPerTrack != mixedChannelCounts;
        addSilentTracks(mappings, tracksToAdd, followOthers ? channelsPerTrack : 1, silentSourceTracks);
    }
}

} // namespace Vantrel::ChainProcessing
