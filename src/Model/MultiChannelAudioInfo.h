#pragma once

#include "Model/Forward.h"
#include "Model/MCALabelInfo.h"

#include <map>
#include <memory>
#include <vector>

namespace Vantrel {

struct SoundChannelData;

/// The labels of one sound track.
struct TrackMCAData {
    bool empty() const { return groupsOfSoundfieldGroups.empty() && soundfieldGroups.empty() && audioChannels.empty(); }

    std::vector<std::shared_ptr<MCAGroupOfSoundfieldGroups>> groupsOfSoundfieldGroups;
    std::vector<std::shared_ptr<MCASoundfieldGroup>> soundfieldGroups;
    std::vector<std::shared_ptr<MCAAudioChannel>> audioChannels;
};

/// The multichannel-audio labels of all sound tracks of an asset.
///
/// The label objects are shared with whoever added them and with every copy of the container, and both `add` and
/// `linkedMCASubDescriptors` write channel ids into them: use a container and its copies from one thread at a time.
class MultiChannelAudioInfo final : public Kiv::ISerializable {
public:
    /// Labels by their link id.
    template <typename Label>
    using LabelMap = std::map<MXF::SDK::Types::UUID, std::shared_ptr<Label>>;

    /// Adds the labels of one track; a lone channel without a channel id gets the id 1. Throws `InvalidFormat` for
    /// labels that contradict each other, the track or those already held; what was added before that stays.
    void add(const SoundTrackInfo& track, const TrackMCAData& labels);

    /// Throws `InvalidFormat` unless every link resolves and every group is linked to.
    void validateConsistency() const;

    /// The labels to write for a track that holds `channels`, each once, renumbered by position in that track.
    TrackMCAData linkedMCASubDescriptors(const std::vector<SoundChannelData>& channels) const;

    const LabelMap<MCAAudioChannel>& audioChannelMap() const { return m_audioChannelMap; }
    const LabelMap<MCASoundfieldGroup>& soundfieldGroupMap() const { return m_soundfieldGroupMap; }
    const LabelMap<MCAGroupOfSoundfieldGroups>& groupOfSoundfieldGroupsMap() const
    {
        return m_groupOfSoundfieldGroupsMap;
    }

    void store(Kiv::ISerializer& serializer) const override;
    /// Checks no consistency; of two labels of one kind with the same link id the first is kept.
    void load(const xercesc::DOMElement& element);

private:
    LabelMap<MCAGroupOfSoundfieldGroups> m_groupOfSoundfieldGroupsMap;
    LabelMap<MCASoundfieldGroup> m_soundfieldGroupMap;
    LabelMap<MCAAudioChannel> m_audioChannelMap;
};

bool operator==(const MultiChannelAudioInfo& lhs, const MultiChannelAudioInfo& rhs);

} // namespace Vantrel
