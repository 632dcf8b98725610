/*
 * Shapes the tracks of an OP1a target and hands them to the writer factory. Sound is first fitted
 * to the container, as mono tracks or kept pairs, then given enough targets for its source's
 * channels, and last the resulting tracks are counted to decide how much silence to add.
 * Compressed sound that passes through unchanged switches all of this off. D-10 sound can instead
 * be taken whole, which is allowed only where the mono route would add no silence either.
 */
#include "ChainProcessing/Target/Op1aChainTargetProvider.h"

#include "ChainProcessing/Target/DVCProHDRates.h"
#include "ChainProcessing/Target/MXFTargetProcessorFactory.h"
#include "ChainProcessing/Target/SoundLayout.h"
#include "Core/Rates.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/TrackCast.h"
#include "platform/MXF/Types/FrameLayout.h"

#include <algorithm>

namespace Vantrel::ChainProcessing {

using PresetsAndOverrides::ContainerTemplate;
using Sound = SoundTrackInfoHandler;

namespace {

// D-10 pictures must be of separate fields; all other pictures go to the edit rate check that the
// OP-Atom provider uses too.
void validatePicture(const PictureTrackInfo& picture)
{
    if (PictureTrackInfoHandler::isD10Compatible(picture)) {
        if (picture.m_frameLayout != MXF::SDK::Metadata::Structural::FRAME_LAYOUT_SEPARATE_FIELDS)
            KIV_THROW(InvalidFormat,
                      L"Unexpected frame layout for MPEG-2 IMX. Only SeparateFields is supported for OP1a "
                      L"container. The target's pictures are not of separate fields: give the target a label of "
                      L"interlaced pictures.");
    } else {
        requireDVCProHDEditRate(picture, L"OP1a");
    }
}

// Only the first track of either group is compared, so neither group may be empty. Compressed
// sound that changes its encoding family does not count as passed through.
bool passesCompressedSoundThrough(const SoundTrackMapping& mapping)
{
    const SoundTrackInfo& target = *mapping.m_targetGroup.m_tracks.front();
    return Sound::isCompressed(target) && Sound::essenceEncodingFamily(target) ==
                                              Sound::essenceEncodingFamily(*mapping.m_sourceGroup.m_tracks.front());
}

// A two-channel Dolby E or MPEG-1 track stays a pair; everything else becomes mono, including such
// sound with another channel count.
void fitToContainer(SoundTrackInfo& target)
{
    // Read before the count is changed below, since the answer depends on the original 2.
    const bool keepsPair = (Sound::isDolbyEAudio(target) || Sound::isMPEG1Audio(target)) && target.m_channelsCount == 2;
    if (target.m_soundEssenceWrapping == SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331)
        target.m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
    if (target.m_soundEssenceEncoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF)
        target.m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
    setChannelCount(target, keepsPair ? 2 : 1);
}

// Channel counts are left out, because `balanceChannels` weighs the source's count against the
// free channels itself.
bool haveSameFormat(const SoundTrackInfo& a, const SoundTrackInfo& b)
{
    return a.m_soundEssenceEncoding == b.m_soundEssenceEncoding &&
           a.m_soundEssenceWrapping == b.m_soundEssenceWrapping && a.m_audioSamplingRate == b.m_audioSamplingRate &&
           a.m_quantizationBits == b.m_quantizationBits;
}

/// Adds targets for the source's channels, and fills one that is left half empty with the sources that follow.
void balanceChannels(SoundTrackMappings& mappings, std::size_t index)
{
    SoundTrackMapping& mapping = mappings[index];
    const SoundTrackInfo_ptr target = mapping.m_targetGroup.m_tracks.front();
    std::uint64_t covered = target->m_channelsCount;
    std::uint64_t needed = mapping.m_sourceGroup.m_tracks.front()->m_channelsCount;
    // A descriptor without a channel count gives no channels to place, and no claim on the tracks that follow.
    if (needed == 0)
        return;

    // A source of 6 channels with a mono target gets 5 clones and comes out even. A source of 3
    // with a pair target gets one clone, so 4 channels are covered and one is free.
    for (; covered < needed; covered += target->m_channelsCount)
        mapping.m_targetGroup.m_tracks.push_back(target->clone());

    // Reached only with pair targets, as mono ones never cover too much. A source of 1 channel
    // leaves 1 free, which a following mono source fills; a following stereo source does not fit
    // and the job is refused. The check against the free channels keeps `needed` from passing
    // `covered`.
    while (covered > needed) {
        const auto next = mappings.begin() + index + 1;
        const bool nextFits = next != mappings.end() &&
                              haveSameFormat(*next->m_targetGroup.m_tracks.front(), *target) &&
                              next->m_sourceGroup.m_tracks.front()->m_channelsCount <= covered - needed;
        if (!nextFits)
            KIV_THROW(InvalidStructure,
                      L"Failed to re-map source sound channels in "
                          << target->m_channelsCount
                          << L"-channel tracks. The input's sound tracks cannot be regrouped into tracks of that many "
                             L"channels: give the target presets of another channel structure.");
        mapping.m_sourceGroup.m_tracks.push_back(next->m_sourceGroup.m_tracks.front());
        needed += mapping.m_sourceGroup.m_tracks.back()->m_channelsCount;
        // The absorbed mapping goes together with its own target, since this mapping's targets now
        // carry its source.
        mappings.erase(next);
    }
}

} // namespace

// Data tracks and other types pass without a check.
void Op1aChainTargetProvider::validateTargetTrack(const EssenceTrackInfo& track) const
{
    if (const auto* picture = qv_track_cast<PictureTrackInfo>(&track))
        validatePicture(*picture);
    else if (const auto* sound = qv_track_cast<SoundTrackInfo>(&track))
        validateSound(*sound);
}

// A preset of 2 channels per track refuses MPEG sound but lets Dolby E through; a preset of 1
// refuses neither.
void Op1aChainTargetProvider::validateSound(const SoundTrackInfo& sound) const
{
    const bool multiplexed = audioPreset() && audioPreset()->m_channelsPerAudioTrack >= 2;
    if (multiplexed && Sound::isCompressed(sound) && !Sound::isDolbyEAudio(sound))
        KIV_THROW(NotImplemented, L"Cannot specify target audio channel structure for a compressed target.");
}

void Op1aChainTargetProvider::customizeTargetSoundTracks(SoundTrackMappings& mappings,
                                                         std::size_t& silentTracksToAdd) const
{
    requireSetUp();
    // One such track leaves all mappings as they are, PCM ones too, and `silentTracksToAdd` keeps
    // the caller's value.
    if (std::any_of(mappings.begin(), mappings.end(), passesCompressedSoundThrough))
        return;

    // The size is read anew on each turn, because `balanceChannels` may erase mappings behind this
    // one. The target must be fitted first, as its new channel count decides how many clones are
    // made.
    for (std::size_t index = 0; index < mappings.size(); ++index) {
        fitToContainer(*mappings[index].m_targetGroup.m_tracks.front());
        balanceChannels(mappings, index);
    }
    silentTracksToAdd = silentTracksFor(targetTrackCount(mappings));
}

// D-10 holds all its sound in one AES3 element (ST 331) an edit unit. A D-10 target whose elements hold what the
// source's do makes them from the source's without splitting the channels, and passes on those that come out as they
// went in; any preset or constraint that could change the sound or its description keeps the mono tracks.
bool Op1aChainTargetProvider::takesSoundTrackWhole(const SoundTrackInfo& source, const SoundTrackInfo& target,
                                                   const PictureTrackMappings& pictures, bool withData) const
{
    requireSetUp();
    if (withData || pictures.size() != 1 || pictures.front().m_targetGroup.m_tracks.size() != 1 || audioPreset() ||
        hasContainerConstraints())
        return false;
    const PictureTrackInfo_ptr& picture = pictures.front().m_targetGroup.m_tracks.front();
    if (!picture || !PictureTrackInfoHandler::isD10Video(*picture))
        return false;
    // Takes a pointer to a member, so that each field is named once and compared in both tracks.
    const auto sameIn = [&](const auto field) { return source.*field == target.*field; };
    // The last condition treats each channel as the mono track it would otherwise become. Without
    // presets or templates, 2, 4 and 8 channels pass, while 6 would call for 2 silent tracks and
    // so is split.
    return Sound::isAES3_331(source) && Sound::isAES3_331(target) && Sound::isPCMAudio(target) &&
           sameIn(&SoundTrackInfo::m_soundEssenceEncoding) && sameIn(&SoundTrackInfo::m_channelsCount) &&
           sameIn(&SoundTrackInfo::m_quantizationBits) && sameIn(&SoundTrackInfo::m_audioSamplingRate) &&
           sameIn(&SoundTrackInfo::m_editRate) &&
           (target.m_quantizationBits == 16 || target.m_quantizationBits == 24) &&
           target.m_audioSamplingRate == 48'000 && target.m_channelsCount >= 1 && target.m_channelsCount <= 8 &&
           silentTracksFor(target.m_channelsCount) == 0;
}

// The order of the cases ranks them: the two templates are asked before the audio preset, so XAVC
// evens out its tracks even with a preset, 5 becoming 6.
std::size_t Op1aChainTargetProvider::silentTracksFor(std::size_t tracks) const
{
    if (hasTemplate(ContainerTemplate::IMF_TRACK_FILE))
        return 0;
    if (hasTemplate(ContainerTemplate::SONY_XAVC))
        return tracks < 16 ? missingToMultiple(tracks, 2) : 0;
    if (audioPreset())
        return 0;
    // Needs its own case, because 0 is already a multiple of any step and would get no silence.
    if (tracks == 0)
        return 2;
    // The step grows with the count: 3 tracks become 4, 5 become 8, 9 become 16, and 33 become 48.
    return missingToMultiple(tracks, tracks < 4 ? 2 : tracks < 8 ? 4 : tracks < 32 ? 8 : 16);
}

Processors::PullTargetProcessor_ptr Op1aChainTargetProvider::createTargetProcessor(const wchar_t* name,
                                                                                   AssetInfo_const_ptr assetInfo)
{
    // The factory takes a `std::wstring`, so `name` must not be null.
    return MXFTargetProcessorFactory().create(session(), name, targetAsset(), std::move(assetInfo));
}

} // namespace Vantrel::ChainProcessing
