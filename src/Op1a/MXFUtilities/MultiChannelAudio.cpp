/*
 * Describes the channels of multi-channel audio by label sets attached to a sound descriptor. The
 * channel data of all tracks selects the labels, which are then written from the outermost kind to
 * the innermost: groups of soundfield groups, soundfield groups, audio channels. The links between
 * them are identifiers carried over from the labels.
 */
#include "Op1a/MXFUtilities/MultiChannelAudio.h"

#include "AAF/AAFCreatorUtilities.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Model/SoundTrackInfo.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"

namespace Vantrel::Op1a::MXFUtilities {

using namespace Structural;

namespace {

// The set is created by the metadata that owns the descriptor, so that the two belong together.
// The reference returned lets the caller add the links, which differ by kind of label.
template <class LabelSubDescriptor>
LabelSubDescriptor& appendLabel(GenericSoundEssenceDescriptor& descriptor, const MCALabelInfo& label)
{
    auto& subDescriptor = descriptor.owner().create<LabelSubDescriptor>();
    AAF::AAFCreatorUtilities::fillMCALabelSubDescriptor(label, subDescriptor);
    descriptor.linkedSubDescriptors.append(subDescriptor);
    return subDescriptor;
}

} // namespace

void appendMultiChannelAudioInformation(GenericSoundEssenceDescriptor& descriptor,
                                        const std::vector<SoundTrackInfo_const_ptr>& tracks,
                                        const MultiChannelAudioInfo& labels)
{
    // Joined in the order of the tracks, so that the labels are resolved for all channels
    // together.
    std::vector<SoundChannelData> channels;
    for (const SoundTrackInfo_const_ptr& track : tracks)
        channels.insert(channels.end(), track->m_channelData.begin(), track->m_channelData.end());

    // This refuses a link that leads nowhere, so every link written below has its target.
    const TrackMCAData linked = labels.linkedMCASubDescriptors(channels);

    for (const auto& label : linked.groupsOfSoundfieldGroups)
        appendLabel<GroupOfSoundfieldGroupsLabelSubDescriptor>(descriptor, *label);
    for (const auto& label : linked.soundfieldGroups) {
        auto& group = appendLabel<SoundfieldGroupLabelSubDescriptor>(descriptor, *label);
        // A soundfield group can belong to several groups, so its links are appended one by one;
        // an audio channel below has a single link.
        for (const MXF::SDK::Types::UUID& linkID : label->m_groupOfSoundfieldGroupsLinkID)
            group.groupOfSoundfieldGroupsLinkID.append(linkID);
    }
    for (const auto& label : linked.audioChannels) {
        auto& channel = appendLabel<AudioChannelLabelSubDescriptor>(descriptor, *label);
        channel.soundfieldGroupLinkID(label->m_soundfieldGroupLinkID);
    }
}

} // namespace Vantrel::Op1a::MXFUtilities
