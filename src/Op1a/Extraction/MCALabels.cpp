/*
 * Gathers the multichannel-audio labels linked to a sound descriptor and hands them to the asset.
 * A visitor sorts the sub-descriptors into three lists by class, and the entry point then uses the
 * channel labels to identify the track's channels and adds all three lists to the asset's shared
 * MultiChannelAudioInfo. The track's channel count has to be filled in before the call, since it
 * bounds the channel numbers that are accepted.
 */
#include "Op1a/Extraction/MCALabels.h"

#include "Handlers/Sound/MCALabelFields.h"
#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Model/AssetInfo.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Model/SoundTrackInfo.h"
#include "platform/MXF/Metadata/Structural/Visitors.h"

namespace Vantrel::Op1a::Extraction {

using namespace Structural;

namespace {

template <class Value>
Value required(const std::optional<Value>& property, const wchar_t* name)
{
    // An absent property ends the extraction with InvalidFormat, so a label in the lists has its
    // dictionary ID, link ID and tag symbol.
    KIV_ENFORCE(property, InvalidFormat,
                L"Found MCALabelSubDescriptor set instance that does not define the MCA " << name << L".");
    return *property;
}

void addInfoFromMCADescriptor(const MCALabelSubDescriptor& descriptor, MCALabelInfo& label)
{
    label.m_mcaLabelDictionaryID = required(descriptor.mcaLabelDictionaryID(), L"Label Dictionary ID");
    label.m_mcaLinkID = required(descriptor.mcaLinkID(), L"Link ID");
    label.m_mcaTagSymbol = required(descriptor.mcaTagSymbol(), L"Tag Symbol");
    Handlers::Sound::copyOptionalMCALabelFields(descriptor, label);
}

template <class Label>
Label& append(std::vector<std::shared_ptr<Label>>& labels, const MCALabelSubDescriptor& descriptor)
{
    // The reference is to the label that the shared pointer owns, so it stays valid when the
    // vector grows.
    Label& label = *labels.emplace_back(std::make_shared<Label>());
    addInfoFromMCADescriptor(descriptor, label);
    return label;
}

/// Collects the labels among a descriptor's sub-descriptors.
class MCADescriptorVisitor final : public Visitors::NullMetadataSetVisitor {
public:
    using NullMetadataSetVisitor::visit;

    void visit(const AudioChannelLabelSubDescriptor& descriptor) override
    {
        append(labels.audioChannels, descriptor).m_soundfieldGroupLinkID = descriptor.soundfieldGroupLinkID();
    }

    void visit(const SoundfieldGroupLabelSubDescriptor& descriptor) override
    {
        append(labels.soundfieldGroups, descriptor).m_groupOfSoundfieldGroupsLinkID =
            descriptor.groupOfSoundfieldGroupsLinkID();
    }

    void visit(const GroupOfSoundfieldGroupsLabelSubDescriptor& descriptor) override
    {
        append(labels.groupsOfSoundfieldGroups, descriptor);
    }

    TrackMCAData labels;
};

} // namespace

void checkForMCAData(const FileDescriptor& descriptor, SoundTrackInfo& track, AssetInfo& assetInfo)
{
    MCADescriptorVisitor visitor;
    for (const SubDescriptor* subDescriptor : descriptor.linkedSubDescriptors())
        subDescriptor->accept(visitor);
    if (visitor.labels.empty())
        return;

    // Channel IDs count from 1 and the vector from 0: ID 1 fills entry 0, and in a track of six
    // channels an ID of 7 is passed over. A label without an ID counts as 0 and is passed over
    // too.
    track.m_channelData.resize(track.m_channelsCount);
    for (const auto& channel : visitor.labels.audioChannels) {
        if (const std::uint32_t id = channel->m_mcaChannelID.value_or(0); id >= 1 && id <= track.m_channelsCount)
            track.m_channelData[id - 1].channelUUID = channel->m_mcaLinkID;
    }

    if (!assetInfo.m_multiChannelAudioInfo)
        assetInfo.m_multiChannelAudioInfo = std::make_shared<MultiChannelAudioInfo>();
    assetInfo.m_multiChannelAudioInfo->add(track, visitor.labels);
}

} // namespace Vantrel::Op1a::Extraction
