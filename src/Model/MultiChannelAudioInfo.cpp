/*
 * Gathers the audio labels of sound tracks into three maps keyed by link id, checks them, and
 * picks out the labels that belong to a given list of channels. Adding a track checks its channel
 * ids and clashes between link ids. Whether links lead anywhere is checked separately by
 * validateConsistency, to be called once the tracks are in, since a label may arrive with a later
 * track. The labels are shared objects, so a change made through one holder is seen by the others.
 */
#include "Model/MultiChannelAudioInfo.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/SoundTrackInfo.h"
#include "Model/XMLFields.h"

#include <algorithm>
#include <set>

namespace Vantrel {

namespace {

using MXF::SDK::Types::UUID;

template <typename Label>
using LabelMap = MultiChannelAudioInfo::LabelMap<Label>;

/// How the messages about the labels of one track end.
std::wstring whileParsing(const SoundTrackInfo& track)
{
    // Begins with a space and ends with a full stop, so it is streamed directly after an
    // unfinished sentence.
    return KIV_TEXT(L" while parsing sound track with ID '" << track.m_trackID << L"'.");
}

/// The channel ids of one track: each within the track, and each used once.
class ChannelIDs {
public:
    // Made anew for each added track, so two tracks may both use channel id 1. The track is held
    // by reference and must outlive this object.
    explicit ChannelIDs(const SoundTrackInfo& track) : m_track(track) {}

    // The missing id is filled in first so that the later checks cover it too: in a track with a
    // channel count of 0, even the assumed 1 is out of range. With two channels, ids 2 and none
    // are accepted as 2 and 1.
    void claim(MCAAudioChannel& channel)
    {
        if (!channel.m_mcaChannelID)
            assumeFirst(channel);
        const std::uint32_t id = *channel.m_mcaChannelID;
        checkRange(id);
        if (!m_claimed.insert(id).second)
            reportDuplicate(id);
    }

private:
    static constexpr std::uint32_t assumedID = 1;

    // Just one channel may go without an id, because a second would be given 1 as well. The id is
    // written into the label itself, so it is there when the label is stored later.
    void assumeFirst(MCAAudioChannel& channel)
    {
        if (m_assumedOne)
            KIV_THROW(InvalidFormat, L"Found more than one MCA Audio Channel entry without specifying MCA Channel ID"
                                         << whileParsing(m_track));
        VANTREL_LOG_WARN(
            L"MCA Audio channel label being added to track with ID '"
            << m_track.m_trackID
            << L"' doesn't specify MCA ChannelID. Assuming '1' as indicated in Table 7 @ SMPTE ST 2067-2:2016.");
        channel.m_mcaChannelID = assumedID;
        m_assumedOne = true;
    }

    // Ids run from 1 to the channel count inclusive: with 6 channels, 6 passes and 7 throws. Zero
    // is tested apart to get a message of its own.
    void checkRange(std::uint32_t id) const
    {
        if (id == 0)
            KIV_THROW(InvalidFormat,
                      L"Found MCA Audio Channel label entry with MCA Channel ID as '0'" << whileParsing(m_track));
        if (id > m_track.m_channelsCount)
            KIV_THROW(InvalidFormat, L"Found MCA Audio Channel label entry with out of bounds MCA Channel ID '"
                                         << id << L"' for a sound track with '" << m_track.m_channelsCount
                                         << L"' audio channels" << whileParsing(m_track));
    }

    [[noreturn]] void reportDuplicate(std::uint32_t id) const
    {
        // When the clash is between an explicit 1 and an assumed one, the input holds no visible
        // duplicate, so the message explains it. This works in either order, as the flag is set
        // before the id is claimed.
        if (m_assumedOne && id == assumedID)
            KIV_THROW(InvalidFormat, L"Found MCA Audio Channel label entry without MCA Channel ID as well as another "
                                     L"one specifying MCA Channel ID as '1'"
                                         << whileParsing(m_track));
        KIV_THROW(InvalidFormat,
                  L"Duplicate MCA Channel ID entries for channel ID '" << id << L"' found" << whileParsing(m_track));
    }

    const SoundTrackInfo& m_track;
    std::set<std::uint32_t> m_claimed;
    bool m_assumedOne = false;
};

/// Several tracks may repeat a group. False if the link id is taken by a label with other contents.
template <typename Group>
bool addGroup(LabelMap<Group>& groups, const std::shared_ptr<Group>& group)
{
    // Emplacing under a taken key changes nothing and returns the entry already held. The first
    // instance therefore stays, and an equal repeat is dropped.
    const auto [held, inserted] = groups.emplace(group->m_mcaLinkID, group);
    return inserted || *held->second == *group;
}

template <typename Group>
const std::shared_ptr<Group>& linkedGroup(const LabelMap<Group>& groups, const UUID& linkID)
{
    // Throws for an unknown link, so a lookup still fails cleanly if validateConsistency was not
    // run first. The result refers to the pointer inside the map.
    const auto group = groups.find(linkID);
    KIV_ENFORCE(group != groups.end(), InvalidFormat, L"No MCA group has the link ID '" << linkID.toString() << L"'.");
    return group->second;
}

/// False if the list already holds the label.
template <typename Label>
bool appendOnce(std::vector<std::shared_ptr<Label>>& labels, const std::shared_ptr<Label>& label)
{
    // Compares pointers, not contents. That is enough because labels taken from a map are the same
    // object for the same link id.
    if (std::find(labels.begin(), labels.end(), label) != labels.end())
        return false;
    labels.push_back(label);
    return true;
}

template <typename Label>
void storeLabels(FieldWriter& xml, const wchar_t* name, const LabelMap<Label>& labels)
{
    // The key is not written separately; the label carries it as MCALinkID, and loadLabel takes it
    // from there.
    for (const auto& [linkID, label] : labels)
        xml.object(name, label);
}

template <typename Label>
void loadLabel(const xercesc::DOMElement& element, LabelMap<Label>& labels)
{
    const auto label = FieldReader::newObject<Label>(element);
    // If a link id occurs twice, the label read first is kept.
    labels.emplace(label->m_mcaLinkID, label);
}

template <typename Label>
bool sameLabels(const LabelMap<Label>& lhs, const LabelMap<Label>& rhs)
{
    // Maps of different size are unequal. Labels are dereferenced, so two sets loaded separately
    // are equal when their contents are.
    return std::equal(lhs.begin(), lhs.end(), rhs.begin(), rhs.end(), [](const auto& left, const auto& right) {
        return left.first == right.first && *left.second == *right.second;
    });
}

/// The soundfield groups that channels link to, all of which must exist.
std::set<UUID> checkChannels(const MultiChannelAudioInfo& info)
{
    // Channels of one group collapse into one entry: six channels linking to the same group yield
    // a single id.
    std::set<UUID> linked;
    for (const auto& [linkID, channel] : info.audioChannelMap()) {
        // A channel may stand alone, without a soundfield group.
        if (!channel->m_soundfieldGroupLinkID)
            continue;
        const UUID& groupID = *channel->m_soundfieldGroupLinkID;
        if (!info.soundfieldGroupMap().contains(groupID))
            KIV_THROW(InvalidFormat, L"MCA Audio Channel with ID '"
                                         << linkID.toString()
                                         << L"' links to inexistent or not SoundfieldGroup instance having ID '"
                                         << groupID.toString() << L"'.");
        linked.insert(groupID);
    }
    return linked;
}

/// The groups that soundfield groups link to, all of which must exist.
std::set<UUID> checkSoundfieldGroups(const MultiChannelAudioInfo& info, const std::set<UUID>& linkedByChannels)
{
    std::set<UUID> linked;
    for (const auto& [linkID, group] : info.soundfieldGroupMap()) {
        // The list may be empty, as a soundfield group need not belong to a larger group.
        for (const UUID& parentID : group->m_groupOfSoundfieldGroupsLinkID) {
            if (!info.groupOfSoundfieldGroupsMap().contains(parentID))
                KIV_THROW(InvalidFormat,
                          L"MCA Soundfield Group with ID '"
                              << linkID.toString()
                              << L"' links to inexistent or not GroupOfSoundfieldGroups instance having ID '"
                              << parentID.toString() << L"'.");
            linked.insert(parentID);
        }
        // The reverse check: a group must also be used. If the channels link to group A alone, a
        // group B in the map throws here.
        if (!linkedByChannels.contains(linkID))
            KIV_THROW(InvalidFormat, L"MCA Soundfield Group with ID '"
                                         << linkID.toString()
                                         << L"' is present in the tracks metadata but it is not referenced to by any "
                                            L"of the MCA Audio channels encountered.");
    }
    return linked;
}

// Links to these groups were found to exist in the previous step, so what remains is to find
// groups that nothing links to.
void checkGroupsOfGroups(const MultiChannelAudioInfo& info, const std::set<UUID>& linkedBySoundfieldGroups)
{
    for (const auto& [linkID, group] : info.groupOfSoundfieldGroupsMap()) {
        if (!linkedBySoundfieldGroups.contains(linkID))
            KIV_THROW(InvalidFormat, L"MCA Group Of Soundfield Groups with ID '"
                                         << linkID.toString()
                                         << L"' is present in the tracks metadata but it is not referenced to by any "
                                            L"of the MCA Soundfield Groups encountered.");
    }
}

} // namespace

// Labels enter the maps as they are checked, so after a throw the ones before the offending label
// remain.
void MultiChannelAudioInfo::add(const SoundTrackInfo& track, const TrackMCAData& labels)
{
    ChannelIDs channelIDs(track);
    for (const auto& channel : labels.audioChannels) {
        channelIDs.claim(*channel);
        // A repeated channel is an error even if its contents are equal, whereas the groups below
        // may recur as long as they agree.
        if (!m_audioChannelMap.emplace(channel->m_mcaLinkID, channel).second)
            KIV_THROW(InvalidFormat, L"Duplicate MCA Audio Channel label entry with MCA Link ID '"
                                         << channel->m_mcaLinkID.toString() << L"' found" << whileParsing(track)
                                         << L" ");
    }
    for (const auto& group : labels.soundfieldGroups) {
        if (!addGroup(m_soundfieldGroupMap, group))
            KIV_THROW(InvalidFormat,
                      L"Found two SoundfieldGroup label instances with different contents but same MCA Link ID '"
                          << group->m_mcaLinkID.toString() << L"' found" << whileParsing(track) << L" ");
    }
    for (const auto& group : labels.groupsOfSoundfieldGroups) {
        if (!addGroup(m_groupOfSoundfieldGroupsMap, group))
            KIV_THROW(InvalidFormat,
                      L"Found two GroupSoundfieldGroups label instances with different contents but same MCA Link ID ' "
                          << group->m_mcaLinkID.toString() << L"'  found" << whileParsing(track) << L" ");
    }
}

void MultiChannelAudioInfo::validateConsistency() const
{
    // The order is fixed by the data: each step returns the ids in use that the next step needs,
    // going from channels up to the outermost groups.
    const std::set<UUID> linkedByChannels = checkChannels(*this);
    const std::set<UUID> linkedBySoundfieldGroups = checkSoundfieldGroups(*this, linkedByChannels);
    checkGroupsOfGroups(*this, linkedBySoundfieldGroups);
}

// Collects the labels for channels in the order given, along with the groups they lead to, each
// group once. Although const, it renumbers the labels: the maps hold pointers to mutable objects,
// and the result shares them. A later call with another channel order therefore changes the ids
// seen through an earlier result.
TrackMCAData MultiChannelAudioInfo::linkedMCASubDescriptors(const std::vector<SoundChannelData>& channels) const
{
    TrackMCAData result;
    std::uint32_t position = 0;
    for (const SoundChannelData& channelData : channels) {
        // Counts before the lookup so that channels without a label take up a number too: if the
        // first of three has none, the other two get 2 and 3.
        ++position;
        const auto labelled = m_audioChannelMap.find(channelData.channelUUID);
        if (labelled == m_audioChannelMap.end())
            continue;

        const auto& channel = labelled->second;
        // Overwrites the id from the source track, since the number has to match the place in this
        // list.
        channel->m_mcaChannelID = position;
        result.audioChannels.push_back(channel);
        if (!channel->m_soundfieldGroupLinkID)
            continue;

        const auto& group = linkedGroup(m_soundfieldGroupMap, *channel->m_soundfieldGroupLinkID);
        // A group already in the result has its id and parents settled, so later channels of the
        // group skip both steps.
        if (!appendOnce(result.soundfieldGroups, group))
            continue;
        // A group gets a number just when it had one before, and then that of its first channel in
        // the list: a group first met at channel 3 gets 3.
        if (group->m_mcaChannelID)
            group->m_mcaChannelID = position;
        // Two soundfield groups may share a parent, which is then added once; whether it was new
        // does not matter here.
        for (const UUID& parentID : group->m_groupOfSoundfieldGroupsLinkID)
            appendOnce(result.groupsOfSoundfieldGroups, linkedGroup(m_groupOfSoundfieldGroupsMap, parentID));
    }
    return result;
}

void MultiChannelAudioInfo::store(Kiv::ISerializer& serializer) const
{
    FieldWriter xml(serializer);
    // Outer groups are written before the labels that link to them. Loading does not depend on
    // this order, because it does not follow links.
    storeLabels(xml, L"GroupOfSoundfieldGroups", m_groupOfSoundfieldGroupsMap);
    storeLabels(xml, L"SoundfieldGroup", m_soundfieldGroupMap);
    storeLabels(xml, L"AudioChannel", m_audioChannelMap);
}

// Adds to what the maps already hold and checks no links; validateConsistency does that. An
// unknown element name stops the load with a ParseError.
void MultiChannelAudioInfo::load(const xercesc::DOMElement& element)
{
    for (const xercesc::DOMElement* child : Kiv::XML::XMLUtils::childElements(element)) {
        const std::wstring name = Kiv::XML::XMLUtils::localName(*child);
        if (name == L"GroupOfSoundfieldGroups")
            loadLabel(*child, m_groupOfSoundfieldGroupsMap);
        else if (name == L"SoundfieldGroup")
            loadLabel(*child, m_soundfieldGroupMap);
        else if (name == L"AudioChannel")
            loadLabel(*child, m_audioChannelMap);
        else
            KIV_THROW(ParseError, L"Unsupported MCA Labelling set node type: " << name);
    }
}

bool operator==(const MultiChannelAudioInfo& lhs, const MultiChannelAudioInfo& rhs)
{
    // Compares labels by content and stops at the first kind that differs.
    return sameLabels(lhs.groupOfSoundfieldGroupsMap(), rhs.groupOfSoundfieldGroupsMap()) &&
           sameLabels(lhs.soundfieldGroupMap(), rhs.soundfieldGroupMap()) &&
           sameLabels(lhs.audioChannelMap(), rhs.audioChannelMap());
}

} // namespace Vantrel
