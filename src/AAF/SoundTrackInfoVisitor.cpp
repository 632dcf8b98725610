/*
 * Turns sound and data descriptors into track info. The generic sound visit sets counts, rates and
 * a first choice of wrapping and encoding from the container and coding labels. The wave, AES3 and
 * MPEG visits then correct that choice, so they rely on the generic visit having run for the same
 * track. Multichannel labels are read separately by readMCALabels, which gathers them and gives
 * labelled channels their identity. It needs the channel count that the generic visit stores.
 */
#include "AAF/TrackInfoVisitors.h"

#include "Handlers/Sound/MCALabelFields.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Model/DataTrackInfo.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/Media/Labels.h"
#include "platform/AAF/Descriptors/MediaInfo.h"
#include "platform/MXF/Metadata/Structural/Queries.h"

namespace Vantrel::AAF::TrackInfoVisitors {

using namespace Utilities::EssenceUtilities::Labels;
using enum SoundTrackInfo::SoundEssenceEncoding;
using enum SoundTrackInfo::SoundEssenceWrapping;
using MXF::SDK::Types::UniversalLabel;

namespace {

// An absent label matches nothing, so callers that treat absence as PCM have to test for it
// themselves.
bool matches(const std::optional<UniversalLabel>& label, const UniversalLabel& reference, const UniversalLabel& mask)
{
    return label && compareMasked(*label, reference, mask);
}

// One row of the coding table: a label that equals this one under the mask gets both the wrapping
// and the encoding.
struct SoundCoding {
    UniversalLabel label;
    UniversalLabel mask;
    SoundTrackInfo::SoundEssenceWrapping wrapping;
    SoundTrackInfo::SoundEssenceEncoding encoding;
};

/// Sound outside a D-10 container; a label without a row changes nothing.
constexpr SoundCoding soundCodings[] = {
    {SMPTE382_UNCOMPRESSED_SOUND_ESSENCE_CODING_UL, GENERIC_UNCOMPRESSED_SOUND_CODING_MASK,
     ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED},
    {UNDEFINED_UNCOMPRESSED_SOUND_CODING, GENERIC_UNCOMPRESSED_SOUND_CODING_MASK,
     ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED},
    {AIFF_UNCOMPRESSED_SOUND_CODING, GENERIC_UNCOMPRESSED_SOUND_CODING_MASK, ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382,
     ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF},
    {MPEG1_LAYER2_SOUND_ESSENCE_CODING, MPEG1_LAYER2_SOUND_ESSENCE_CODING_MASK,
     ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2, ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2},
    {MPEG1_LAYER3_SOUND_ESSENCE_CODING, MPEG1_LAYER3_SOUND_ESSENCE_CODING_MASK,
     ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2, ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER3},
    {DOLBY_E_SOUND_ESSENCE_CODING, DOLBY_E_SOUND_ESSENCE_CODING_MASK, ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382,
     ASSETINFO_SOUNDESSENCEENCODING_DOLBY_E},
};

// The container is tested first, because in a D-10 container the wrapping is fixed whatever the
// coding label says.
void readWrappingAndEncoding(const Descriptors::GenericSoundEssenceDescriptor& descriptor, SoundTrackInfo& track)
{
    const std::optional<UniversalLabel> coding = descriptor.soundEssenceCompression();
    if (matches(essenceContainerOf(descriptor), MXF_GC_SMPTE_D_10_Mappings_UL, MXF_GC_SMPTE_D_10_Mappings_UL_MASK)) {
        // The eight channels of a D-10 container are AES3 (ST 331).
        track.m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331;
        // An absent coding counts as PCM here too. With any other coding the encoding keeps its
        // earlier value, though the wrapping is already set.
        if (!coding ||
            matches(coding, SMPTE382_UNCOMPRESSED_SOUND_ESSENCE_CODING_UL, GENERIC_UNCOMPRESSED_SOUND_CODING_MASK) ||
            matches(coding, UNDEFINED_UNCOMPRESSED_SOUND_CODING, GENERIC_UNCOMPRESSED_SOUND_CODING_MASK))
            track.m_soundEssenceEncoding = ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
        else if (matches(coding, AIFF_UNCOMPRESSED_SOUND_CODING, GENERIC_UNCOMPRESSED_SOUND_CODING_MASK))
            track.m_soundEssenceEncoding = ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF;
        // Keeps D-10 sound away from the table, whose rows would replace the AES3 wrapping.
        return;
    }

    // No label is taken as PCM in wave wrapping. This is provisional: the AES3 and MPEG visits can
    // still change it.
    if (!coding) {
        track.m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
        track.m_soundEssenceEncoding = ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
        return;
    }
    // The first matching row wins. Several rows share one mask, so they are told apart by their
    // labels alone.
    for (const SoundCoding& row : soundCodings) {
        if (compareMasked(*coding, row.label, row.mask)) {
            track.m_soundEssenceWrapping = row.wrapping;
            track.m_soundEssenceEncoding = row.encoding;
            return;
        }
    }
}

// The three identifying values are always written, with a default-constructed value where the
// descriptor has none; the remaining fields are left to the shared helper.
void fillMCALabelInfo(const Descriptors::MCALabelSubDescriptor& descriptor, MCALabelInfo& label)
{
    label.m_mcaLabelDictionaryID = descriptor.mcaLabelDictionaryID().value_or(UniversalLabel());
    label.m_mcaLinkID = descriptor.mcaLinkID().value_or(MXF::SDK::Types::UUID());
    label.m_mcaTagSymbol = descriptor.mcaTagSymbol().value_or(std::wstring());
    Handlers::Sound::copyOptionalMCALabelFields(descriptor, label);
}

// Returns the new label so that the caller can add the link that only its kind has. The reference
// stays valid when the vector grows, since the label itself is held by a shared_ptr.
template <class Label>
Label& appendLabel(std::vector<std::shared_ptr<Label>>& labels, const Descriptors::MCALabelSubDescriptor& descriptor)
{
    auto label = std::make_shared<Label>();
    fillMCALabelInfo(descriptor, *label);
    return *labels.emplace_back(std::move(label));
}

/// Channels whose label names no channel of the track, such as a channel id of 0, keep their generated identity.
void identifyChannels(SoundTrackInfo& track, const TrackMCAData& mcaData)
{
    // Channels are identified one by one, so a damaged count must not pass.
    KIV_ENFORCE(track.m_channelsCount <= SoundTrackInfoHandler::largestChannelCount, InvalidFormat,
                L"A sound track cannot have " << track.m_channelsCount << L" channels.");
    // Resizing keeps the entries already there up to the new count, and with them their identity.
    track.m_channelData.resize(track.m_channelsCount);
    for (const std::shared_ptr<MCAAudioChannel>& channel : mcaData.audioChannels) {
        // A label without a channel id is taken to mean channel 1.
        const std::uint32_t channelID = channel->m_mcaChannelID.value_or(1);
        // Ids count from 1 and the vector from 0: in a track of six channels, id 2 sets entry 1,
        // while 0 and 7 are skipped. If two labels name the same channel, the later one stays.
        if (channelID >= 1 && channelID <= track.m_channelData.size())
            track.m_channelData[channelID - 1].channelUUID = channel->m_mcaLinkID;
    }
}

} // namespace

SoundTrackInfoVisitor::SoundTrackInfoVisitor(SoundTrackInfo& track) : EssenceTrackInfoVisitor(track), m_sound(track) {}

void SoundTrackInfoVisitor::visit(const Descriptors::GenericSoundEssenceDescriptor& descriptor)
{
    EssenceTrackInfoVisitor::visit(descriptor);
    SoundTrackInfo& track = m_sound;
    // Absent numbers are written as 0, so nothing from an earlier visit survives in them.
    track.m_channelsCount = descriptor.channelCount().value_or(0);
    track.m_quantizationBits = descriptor.quantizationBits().value_or(0);
    // An absent rate becomes 0/1, which keeps the denominator usable.
    if (const auto rate = descriptor.audioSamplingRate())
        track.m_audioSamplingRate = {rate->numerator(), rate->denominator()};
    else
        track.m_audioSamplingRate = {0, 1};
    // Checks count, bits and rate as stated, before wrapping and encoding are worked out. Values
    // that it should see must be assigned above.
    SoundTrackInfoHandler::requirePossibleStatedValues(track);
    readWrappingAndEncoding(descriptor, track);
    // From here on, absent properties leave the track's fields as they were.
    if (const auto level = descriptor.audioRefLevel())
        track.m_audioRefLevel = level;
    if (const auto rate = descriptor.referenceImageEditRate())
        track.m_referenceImageEditRate = MXF::SDK::Templates::Rational<int>(rate->numerator(), rate->denominator());
    if (const auto level = descriptor.referenceAudioAlignmentLevel())
        track.m_referenceAudioAlignmentLevel = level;
}

void SoundTrackInfoVisitor::visit(const Descriptors::WaveAudioEssenceDescriptor& descriptor)
{
    EssenceTrackInfoVisitor::visit(descriptor);
    SoundTrackInfo& track = m_sound;
    // Creates the wave data even when both values are absent and thus 0. Its presence is what
    // later lets the sound be reconciled with its media.
    track.m_waveData = WaveData{descriptor.blockAlign().value_or(0), descriptor.avgBps().value_or(0)};
    // Reads the encoding chosen by the generic visit. Uncompressed sound gets wave wrapping
    // whatever was chosen before; compressed sound keeps the wrapping that came with its coding.
    if (SoundTrackInfoHandler::essenceEncodingFamily(track) == SOUNDESSENCEENCODINGFAMILY_UNCOMPRESSED)
        track.m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
    // A-law of more than eight bits is stored decoded, as PCM.
    constexpr std::uint32_t aLawBits = 8;
    // Compares the size stored by the generic visit: A-law stated with 16 bits becomes PCM in wave
    // wrapping, with 8 bits it keeps its encoding.
    if (matches(descriptor.soundEssenceCompression(), ALAW_CODED_AUDIO_DEFAULT, ALAW_CODED_AUDIO_DEFAULT_MASK) &&
        track.m_quantizationBits != aLawBits) {
        track.m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
        track.m_soundEssenceEncoding = ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
    }
}

void SoundTrackInfoVisitor::visit(const Descriptors::AES3AudioEssenceDescriptor& descriptor)
{
    EssenceTrackInfoVisitor::visit(descriptor);
    SoundTrackInfo& track = m_sound;
    // Replaces the wave wrapping that the generic visit assumes for PCM. Dolby E, for one, already
    // has its AES3 wrapping from the table.
    if (SoundTrackInfoHandler::essenceEncodingFamily(track) == SOUNDESSENCEENCODINGFAMILY_UNCOMPRESSED)
        track.m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
    // One of the two properties is enough to create the AES3 data, and the other is then stored
    // empty.
    if (descriptor.channelStatusMode.count() == 0 && descriptor.fixedChannelStatusData.count() == 0)
        return;
    track.m_aes3Data = AES3Data{descriptor.channelStatusMode(), descriptor.fixedChannelStatusData()};
}

void SoundTrackInfoVisitor::visit(const Descriptors::MPEGAudioDescriptor& descriptor)
{
    EssenceTrackInfoVisitor::visit(descriptor);
    SoundTrackInfo& track = m_sound;
    track.m_mpegAudioData = MPEGAudioData{descriptor.mpegAudioBitRate().value_or(0)};
    // Without a coding label the generic visit took the sound for PCM, which MPEG audio never is.
    const bool codingUnknown =
        track.m_soundEssenceEncoding == ASSETINFO_SOUNDESSENCEENCODING_UNKNOWN || !descriptor.soundEssenceCompression();
    // The descriptor is examined further only when the label settles nothing. Sound that the table
    // recognised, such as Layer 3, keeps its encoding, and if the examination does not find Layer
    // 2, the earlier choice stays.
    if (codingUnknown && Descriptors::MediaInfoComputeVisitor(descriptor).isMPEG1Layer2Sound()) {
        track.m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2;
        track.m_soundEssenceEncoding = ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2;
    }
}

DataTrackInfoVisitor::DataTrackInfoVisitor(DataTrackInfo& track) : EssenceTrackInfoVisitor(track), m_data(track) {}

void DataTrackInfoVisitor::visit(const Descriptors::GenericDataEssenceDescriptor& descriptor)
{
    EssenceTrackInfoVisitor::visit(descriptor);
    const Descriptors::MediaInfoComputeVisitor media(descriptor);
    // ANC is asked first, so a descriptor that passes both tests counts as ANC.
    if (media.isANCData())
        m_data.m_dataEssenceEncodingFamily = DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC;
    else if (media.isVBIData())
        m_data.m_dataEssenceEncodingFamily = DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_VBI;
    else
        m_data.m_dataEssenceEncoding = DataTrackInfo::ASSETINFO_DATAESSENCEENCODING_UNKNOWN;
}

// Can be called for several descriptors with the same mcaData, whose labels then add up.
void readMCALabels(const Descriptors::FileDescriptor& descriptor, SoundTrackInfo& track, TrackMCAData& mcaData)
{
    // Labels are collected apart first, so an exception while reading one leaves both the track
    // and mcaData as they were.
    TrackMCAData found;
    for (std::size_t i = 0; i < descriptor.linkedSubDescriptorsCount(); ++i) {
        const Descriptors::Structural::SubDescriptor* subDescriptor = descriptor.linkedSubDescriptor(i);
        // dynamic_cast gives null for other kinds of subdescriptor and for a null pointer, so both
        // are passed over.
        if (const auto* channel = dynamic_cast<const Descriptors::AudioChannelLabelSubDescriptor*>(subDescriptor)) {
            // The links run upwards: a channel names its soundfield group, and a group names its
            // group of groups, which has no link of its own to fill.
            appendLabel(found.audioChannels, *channel).m_soundfieldGroupLinkID = channel->soundfieldGroupLinkID();
        } else if (const auto* group =
                       dynamic_cast<const Descriptors::SoundfieldGroupLabelSubDescriptor*>(subDescriptor)) {
            appendLabel(found.soundfieldGroups, *group).m_groupOfSoundfieldGroupsLinkID =
                group->groupOfSoundfieldGroupsLinkID();
        } else if (const auto* groups =
                       dynamic_cast<const Descriptors::GroupOfSoundfieldGroupsLabelSubDescriptor*>(subDescriptor)) {
            appendLabel(found.groupsOfSoundfieldGroups, *groups);
        }
    }

    // The labels are shared, not copied: found and mcaData point to the same objects until found
    // goes out of scope.
    mcaData.audioChannels.insert(mcaData.audioChannels.end(), found.audioChannels.begin(), found.audioChannels.end());
    mcaData.soundfieldGroups.insert(mcaData.soundfieldGroups.end(), found.soundfieldGroups.begin(),
                                    found.soundfieldGroups.end());
    mcaData.groupsOfSoundfieldGroups.insert(mcaData.groupsOfSoundfieldGroups.end(),
                                            found.groupsOfSoundfieldGroups.begin(),
                                            found.groupsOfSoundfieldGroups.end());
    // Looks at all labels gathered so far, not just those of this descriptor. With none at all,
    // the channel data is not even resized.
    if (!mcaData.empty())
        identifyChannels(track, mcaData);
}

} // namespace Vantrel::AAF::TrackInfoVisitors
