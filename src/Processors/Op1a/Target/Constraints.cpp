// The container constraints that the target processor takes, and what they demand of the tracks.
#include "Processors/Op1a/MXFTargetProcessor.h"

#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Basic/EnumHelper.h"
#include "Utilities/FeatureRegistry.h"

#include <Vantrel/Features.h>

namespace Vantrel::Processors::Op1a {

using PresetsAndOverrides::ContainerTemplate;
using PresetsAndOverrides::SingleItemMXFCustomizer;
using PresetsAndOverrides::TargetAudioChannelStructure;

namespace {

// Limits both the channels that an audio preset asks for and those that the tracks bring along.
constexpr std::uint32_t maximumSoundChannels = 64;

// Ties a template to the member of `ConstraintFlags` that it switches on. The pointer to member
// lets one assignment in `activateConstraints` serve all rows.
struct TemplateFlag {
    ContainerTemplate containerTemplate;
    bool ConstraintFlags::*flag;
};

// A row does two things: it lets `activateConstraints` set the flag, and it makes
// `isConstraintTemplateAllowed` accept the template, unless that method refuses it by name first.
constexpr TemplateFlag templateFlags[] = {
    {ContainerTemplate::ARD_ZDF_HDF, &ConstraintFlags::m_ardZdfHdf},
    {ContainerTemplate::ARD_ZDF_SDF, &ConstraintFlags::m_ardZdfSdf},
    {ContainerTemplate::CLOSED_METADATA, &ConstraintFlags::m_closedMetadata},
    {ContainerTemplate::ENCODE_ZUVO_PHYSICAL_SOURCE, &ConstraintFlags::m_encodePhysicalSource},
    {ContainerTemplate::IMF_TRACK_FILE, &ConstraintFlags::m_imfTrackFile},
    {ContainerTemplate::REQUEST_CBE_WRAPPING, &ConstraintFlags::m_requestCbeWrapping},
    {ContainerTemplate::SMPTE_RDD9, &ConstraintFlags::m_smpteRdd9},
    {ContainerTemplate::SONY_XDCAM, &ConstraintFlags::m_sonyXdcam},
};

/// Null for a template that has no flag.
bool ConstraintFlags::*flagOf(ContainerTemplate containerTemplate)
{
    for (const TemplateFlag& row : templateFlags) {
        if (row.containerTemplate == containerTemplate)
            return row.flag;
    }
    return nullptr;
}

// Throws at the first rule that the track breaks. `specification` serves only as the start of the
// message; the rules are the same for HDF and SDF, and the bit depth, which differs, is left to
// the caller.
void validateARDZDFCommonConstraintsSoundTrackMetadataRestrictions(const SoundTrackInfo& track,
                                                                   const wchar_t* specification)
{
    if (track.m_soundEssenceEncoding != SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED)
        KIV_THROW(InvalidFormat, specification << L" specification requires PCM audio");
    if (track.m_audioSamplingRate != 48000)
        KIV_THROW(InvalidFormat, specification << L" specification requires 48 kHz audio.");
    if (track.m_channelsCount != 1)
        KIV_THROW(InvalidFormat, specification << L" specification requires single channel audio.");
}

void checkARDZDFSoundTracks(const AssetInfo& assetInfo, const wchar_t* specification, std::uint32_t bits)
{
    // Ends at the first index for which there is no sound track. An asset without sound passes, so
    // the number of channels has to be checked separately.
    for (std::size_t i = 0; const SoundTrackInfo_const_ptr track = AssetInfoHandler::soundTrack(assetInfo, i); ++i) {
        validateARDZDFCommonConstraintsSoundTrackMetadataRestrictions(*track, specification);
        if (track->m_quantizationBits != bits)
            KIV_THROW(InvalidFormat, specification << L" specification requires " << bits << L"bit PCM audio");
    }
}

// `channels` is the count that the file will have, which an audio preset can make differ from that
// of `assetInfo`. A target without pictures skips the picture rule but not the sound rules.
void checkARDZDFHDF(const AssetInfo& assetInfo, std::uint32_t channels)
{
    if (const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(assetInfo, 0)) {
        const PictureEssenceEncodingFamily family = PictureTrackInfoHandler::essenceEncodingFamily(*picture);
        KIV_REQUIRE(
            family == PICTUREESSENCEENCODINGFAMILY_MPEG_2 || family == PICTUREESSENCEENCODINGFAMILY_MPEG4_PART_10,
            InvalidFormat,
            L"The ARD_ZDF_HDF specification enforces the usage of either XDCAM-HD or AVC media. The target's pictures "
            L"are coded as "
                << Kiv::Basic::enumToWString(picture->m_pictureEssenceEncoding)
                << L": give the target an XDCAM-HD or AVC label, or leave the ARD_ZDF_HDF template out.");
    }
    KIV_REQUIRE(channels == 8 || channels == 16, InvalidFormat,
                L"Incorrect number of audio channels provided for ARD_ZDF_HDF specification compliance. The "
                L"specification only allows for exactly 8 or 16 channels. The target would have "
                    << channels << L": give it 8 or 16 sound tracks of one channel (TargetAudioChannelStructure).");
    // The count was settled above; this looks at each track for PCM, 48 kHz, one channel and 24
    // bits.
    checkARDZDFSoundTracks(assetInfo, L"ARD ZDF HDF", 24);
}

void checkARDZDFSDF(const AssetInfo& assetInfo, std::uint32_t channels)
{
    if (const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(assetInfo, 0)) {
        const PictureEssenceEncodingFamily family = PictureTrackInfoHandler::essenceEncodingFamily(*picture);
        // The family is tested first, so that D-10 compatibility is asked of MPEG-2 pictures only.
        // Other MPEG-2, such as long GOP that is not D-10 compatible, is refused.
        const bool isD10 =
            family == PICTUREESSENCEENCODINGFAMILY_MPEG_2 && PictureTrackInfoHandler::isD10Compatible(*picture);
        KIV_REQUIRE(family == PICTUREESSENCEENCODINGFAMILY_DV || isD10, InvalidFormat,
                    L"The ARD_ZDF_SDF specification enforces the usage of either DV or D-10 media. The target's "
                    L"pictures are coded as "
                        << Kiv::Basic::enumToWString(picture->m_pictureEssenceEncoding)
                        << L": give the target a DV or D-10 label, or leave the ARD_ZDF_SDF template out.");
    }
    // Unlike HDF, 16 channels are refused here.
    KIV_REQUIRE(channels == 8, InvalidFormat,
                L"Incorrect number of audio channels provided for ARD_ZDF_SDF specification compliance. The "
                L"specification only allows for exactly 8 channels. The target would have "
                    << channels << L": give it 8 sound tracks of one channel (TargetAudioChannelStructure).");
    // SDF takes 16 bits where HDF takes 24, so sound prepared for one never passes for the other.
    checkARDZDFSoundTracks(assetInfo, L"ARD ZDF SDF", 16);
}

void checkIMFSound(const AssetInfo& assetInfo, const SoundTrackInfo& sound)
{
    // Labels count as present if the asset carries them or if the feature that makes synthetic
    // ones is active. This is tested before the format, so sound that fails on both counts is
    // reported for its labels.
    const bool hasLabels = assetInfo.m_multiChannelAudioInfo ||
                           Utilities::isFeatureActive(Utilities::Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019);
    KIV_REQUIRE(hasLabels, NotEnoughData,
                L"As per section 5.3.6.1 @ SMPTE ST 2067-2:2016, in order to create an IMF Track file it is required "
                L"that the media contains SMPTE ST 377-4 Multi Channel Audio metadata. The sound names no channel "
                L"labels: give the input's sound tracks physical source tracks, whose channels the labels take.");
    KIV_REQUIRE(sound.m_soundEssenceEncoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED,
                InvalidFormat,
                L"As per section 5.3.2.1 @ SMPTE ST 2067-2:2016, only uncompressed PCM audio is supported when IMF "
                L"Track File target preset is activated.");
    KIV_REQUIRE(sound.m_audioSamplingRate == 48000 || sound.m_audioSamplingRate == 96000, InvalidFormat,
                L"As per section 5.3.2.2 @ SMPTE ST 2067-2:2016, only 48KHz or 96 KHz PCM audio is supported when IMF "
                L"Track File target preset is activated. The sound is sampled at "
                    << sound.m_audioSamplingRate << L" Hz.");
    KIV_REQUIRE(sound.m_quantizationBits == 24, InvalidFormat,
                L"As per section 5.3.2.3 @ SMPTE ST 2067-2:2016, only 24-bit PCM audio is supported when IMF Track "
                L"File target preset is activated. The sound has "
                    << sound.m_quantizationBits << L" bits: give the target a sound label of 24 bits.");
}

void checkIMFTrackFile(const AssetInfo& assetInfo)
{
    // Comes first because the checks below look at track 0 of each kind only. With exactly one
    // track in the asset, at most one of them applies, and nothing goes unexamined behind it.
    KIV_REQUIRE(assetInfo.m_tracks.size() == 1, OperationNotAllowed,
                L"As per section 5.1.3 @ SMPTE ST 2067-5:2013, only one essence track can be wrapped per file, when "
                L"the IMF Track File Target Preset is applied. The target has "
                    << assetInfo.m_tracks.size() << L" tracks: make a track file of each.");
    if (const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(assetInfo, 0)) {
        KIV_REQUIRE(PictureTrackInfoHandler::allowedAsIMFTrack(*picture), InvalidFormat,
                    L"Unsupported essence kind '"
                        << PictureTrackInfoHandler::essenceEncodingFamily(*picture)
                        << L"' to wrap as IMF Track File. Only SMPTE ST 2067-20:2016, SMPTE ST 2067-21:2016 or SMPTE "
                           L"RDD 45:2017 applications are supported.");
    }
    if (const SoundTrackInfo_const_ptr sound = AssetInfoHandler::soundTrack(assetInfo, 0))
        checkIMFSound(assetInfo, *sound);
}

} // namespace

bool MXFTargetProcessor::isContainerConstraintAllowed(const ContainerConstraint& constraint) const
{
    // Adds two kinds to those that the base class takes. Each has its branch in
    // `activateConstraints`; a kind allowed here without a branch there would be accepted and then
    // have no effect.
    return PullTargetProcessor::isContainerConstraintAllowed(constraint) ||
           dynamic_cast<const TargetAudioChannelStructure*>(&constraint) ||
           dynamic_cast<const SingleItemMXFCustomizer*>(&constraint);
}

bool MXFTargetProcessor::isConstraintTemplateAllowed(const ContainerConstraintTemplate& constraint) const
{
    // Must come before the lookup: both templates have a row in `templateFlags`, so `flagOf` would
    // let them through. The exception also gives the reason, which a plain false could not.
    if (constraint.m_template == ContainerTemplate::SMPTE_RDD9 ||
        constraint.m_template == ContainerTemplate::SONY_XDCAM) {
        KIV_THROW(OperationNotAllowed,
                  L"SMPTE RDD 9:2013 requires the usage of XDCAM compatible media (such as MPEG-2 MP@HL Long GOP, "
                  L"MPEG-2 MP@H-14 Long GOP or MPEG-2 422P@HL Long GOP).");
    }
    return flagOf(constraint.m_template) != nullptr;
}

bool MXFTargetProcessor::isConstraintTemplateCombinationAllowed(const ContainerConstraintTemplate& earlier,
                                                                const ContainerConstraintTemplate& later) const
{
    // Two templates go together only if one of them is REQUEST_CBE_WRAPPING, in either order.
    // IMF_TRACK_FILE with REQUEST_CBE_WRAPPING is accepted, IMF_TRACK_FILE with CLOSED_METADATA is
    // not.
    return earlier.m_template == ContainerTemplate::REQUEST_CBE_WRAPPING ||
           later.m_template == ContainerTemplate::REQUEST_CBE_WRAPPING;
}

// Sorts the constraints by their dynamic type into flags, the audio preset and the customizer.
// Flags are only ever switched on, so naming a template twice changes nothing, whereas a second
// preset or customizer throws. Constraints of other types are passed over.
void MXFTargetProcessor::activateConstraints(const ContainerConstraints& constraints)
{
    for (const PresetsAndOverrides::ContainerConstraint_ptr& constraint : constraints) {
        if (const auto* named = dynamic_cast<const ContainerConstraintTemplate*>(constraint.get())) {
            // A template without a flag is skipped silently; refusing it is the task of
            // `isConstraintTemplateAllowed`.
            if (const auto flag = flagOf(named->m_template))
                m_constraintFlags.*flag = true;
        } else if (auto preset = std::dynamic_pointer_cast<const TargetAudioChannelStructure>(constraint)) {
            activateAudioPreset(std::move(preset));
        } else if (auto customizer = std::dynamic_pointer_cast<const SingleItemMXFCustomizer>(constraint)) {
            KIV_REQUIRE(m_mxfCustomizer == nullptr, OperationNotAllowed,
                        L"Only one SingleItemMXFCustomizer preset is allowed. The target's presets give more: "
                        L"leave one.");
            m_mxfCustomizer = std::move(customizer);
        }
    }
}

// Checks the preset against the channel limit and the asset's sound tracks, and stores it only
// when everything has passed. After an exception `m_audioPreset` is still null.
void MXFTargetProcessor::activateAudioPreset(std::shared_ptr<const TargetAudioChannelStructure> preset)
{
    KIV_REQUIRE(m_audioPreset == nullptr, OperationNotAllowed,
                L"Only one TargetAudioChannelStructure preset is allowed. The target's presets give more: leave one.");
    // Widened before multiplying, so that large values cannot wrap round to a small product: 65536
    // tracks of 65536 channels would give 0 in 32 bits and pass the limit.
    const std::uint64_t channels = std::uint64_t{preset->m_numberOfAudioTracks} * preset->m_channelsPerAudioTrack;
    KIV_REQUIRE(channels <= maximumSoundChannels, OperationNotAllowed,
                L"Audio presets exceeds maximum number of channels allowed. The TargetAudioChannelStructure gives "
                    << channels << L" (" << preset->m_numberOfAudioTracks << L" tracks of "
                    << preset->m_channelsPerAudioTrack << L"), and a file holds at most " << maximumSoundChannels
                    << L".");

    for (std::size_t i = 0; const SoundTrackInfo_const_ptr track = AssetInfoHandler::soundTrack(*m_assetInfo, i); ++i) {
        const bool isMPEG =
            track->m_soundEssenceWrapping == SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2;
        // A preset of 4 tracks with 2 channels each is refused for a PCM track of 1 channel.
        // Tracks in the MPEG wrapping are exempt from the comparison. Only channels per track are
        // compared; the number of tracks may differ from the asset's.
        KIV_REQUIRE(isMPEG || preset->m_channelsPerAudioTrack == track->m_channelsCount, OperationNotAllowed,
                    L"Preset channels per track don't match the ones in the audio trackInfo. The "
                    L"TargetAudioChannelStructure gives "
                        << preset->m_channelsPerAudioTrack << L" channels a track, and sound track " << i << L" has "
                        << track->m_channelsCount << L".");
    }
    m_audioPreset = std::move(preset);
}

// Needs the constraints to be active already, since it reads the flags and `m_audioPreset` that
// `activateConstraints` sets. The general limits come first, then the rules of at most one
// specification.
void MXFTargetProcessor::preCheckSetupParameters()
{
    const AssetInfo& assetInfo = *m_assetInfo;
    KIV_REQUIRE(!assetInfo.m_tracks.empty(), InvalidFormat,
                L"MXFTargetProcessor does not support asset info without tracks. The target would have no track.");
    // The specification checks rely on this limit: they look at picture track 0 and no other.
    KIV_REQUIRE(AssetInfoHandler::pictureTracksCount(assetInfo) <= 1, InvalidFormat,
                L"MXFTargetProcessor does not support more than 1 picture track. The target would have "
                    << AssetInfoHandler::pictureTracksCount(assetInfo) << L".");
    const std::uint32_t soundChannels = AssetInfoHandler::soundChannelsCount(assetInfo);
    // Counts channels, not tracks: 8 tracks of 8 channels reach the limit of 64 exactly and pass.
    KIV_REQUIRE(soundChannels <= maximumSoundChannels, InvalidFormat,
                L"MXFTargetProcessor does not support more than 64 sound channels. The target would have "
                    << soundChannels << L".");

    // With a preset, its number of tracks stands for the channels. That fits the ARD_ZDF rules,
    // which want one channel in each track: a preset of 8 tracks with 1 channel gives 8, although
    // the asset itself may have another count.
    const std::uint32_t writtenChannels = m_audioPreset ? m_audioPreset->m_numberOfAudioTracks : soundChannels;
    // The branches exclude one another in this order, so with several flags set only the first
    // would be checked. `isConstraintTemplateCombinationAllowed` turns down such pairs.
    if (applyARDZDFHDFConstraints())
        checkARDZDFHDF(assetInfo, writtenChannels);
    else if (applyARDZDFSDFConstraints())
        checkARDZDFSDF(assetInfo, writtenChannels);
    else if (applyIMFConstraints())
        checkIMFTrackFile(assetInfo);
}

} // namespace Vantrel::Processors::Op1a
