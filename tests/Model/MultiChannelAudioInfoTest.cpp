/*
 * Checks how the MCA labels of several sound tracks are gathered and cross-checked in one
 * MultiChannelAudioInfo. The tests take sample labels, alter them through the pointers that a
 * TrackMCAData holds, and add them as tracks 6 and 7. The table of bad channel IDs expects add()
 * itself to throw, while the table of bad links also runs validateConsistency(). The last test
 * goes the other way and asks for the labels that belong to a given layout of channels.
 */
#include "Model/MultiChannelAudioInfo.h"

#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>

#include <functional>

namespace Vantrel {
namespace {

using namespace TestSupport;
using Exceptions::InvalidFormat;

std::wstring linkID(std::uint8_t number)
{
    return numberedUUID(number).toString();
}

/// The labels of a second stereo track, which repeats the groups of the first.
TrackMCAData secondTrackLabels()
{
    TrackMCAData labels = sampleLabels(2);
    // A link ID may name one channel in the whole file, so the second track takes 3 and 4 after
    // the 1 and 2 of the first. With the sample's own IDs the second add() would meet duplicates.
    labels.audioChannels[0]->m_mcaLinkID = numberedUUID(3);
    labels.audioChannels[1]->m_mcaLinkID = numberedUUID(4);
    return labels;
}

// The sound track with ID 6 goes in first with untouched sample labels, so a fault in the second
// set is reported against track 7, which the expected messages name.
MultiChannelAudioInfo withTwoTracks(const TrackMCAData& second)
{
    MultiChannelAudioInfo info;
    info.add(*sampleSoundTrack(6, 2), sampleLabels(2));
    info.add(*sampleSoundTrack(7, 2), second);
    return info;
}

TEST(MultiChannelAudioInfo, TracksShareTheirGroups)
{
    const MultiChannelAudioInfo info = withTwoTracks(secondTrackLabels());
    // Two channels from each track make four entries, while the group and the group of groups,
    // equal in both tracks, are stored once.
    EXPECT_EQ(info.audioChannelMap().size(), 4u);
    EXPECT_EQ(info.soundfieldGroupMap().size(), 1u);
    EXPECT_EQ(info.groupOfSoundfieldGroupsMap().size(), 1u);
    EXPECT_NO_THROW(info.validateConsistency());
    EXPECT_TRUE(info == withTwoTracks(secondTrackLabels()));

    const TrackMCAData unlinked = secondTrackLabels();
    // A channel without a link to a group is still consistent, but the comparison sees the
    // difference.
    unlinked.audioChannels[1]->m_soundfieldGroupLinkID.reset();
    EXPECT_NO_THROW(withTwoTracks(unlinked).validateConsistency());
    EXPECT_FALSE(info == withTwoTracks(unlinked));
}

TEST(MultiChannelAudioInfo, ALoneChannelWithoutIDIsTheFirst)
{
    const TrackMCAData labels = secondTrackLabels();
    labels.audioChannels[0]->m_mcaChannelID.reset();
    const LogCapture log;
    withTwoTracks(labels);
    // add() writes the missing ID into the label it was given: the caller's own object now says 1,
    // although the TrackMCAData is const.
    EXPECT_EQ(labels.audioChannels[0]->m_mcaChannelID, 1u);
    EXPECT_TRUE(log.contains(LogCapture::Level::Warn, L"track with ID '7' doesn't specify MCA ChannelID."));
}

TEST(MultiChannelAudioInfo, RejectsImpossibleChannelIDs)
{
    const struct {
        std::optional<std::uint32_t> first, second;
        const wchar_t* message;
    } cases[] = {
        {{}, {}, L"more than one MCA Audio Channel entry without specifying MCA Channel ID"},
        {0, 2, L"entry with MCA Channel ID as '0'"},
        {1, 3, L"out of bounds MCA Channel ID '3' for a sound track with '2' audio channels"},
        {2, 2, L"Duplicate MCA Channel ID entries for channel ID '2' found"},
        {{}, 1, L"as well as another one specifying MCA Channel ID as '1'"},
        {1, {}, L"as well as another one specifying MCA Channel ID as '1'"},
    };
    // Both channels belong to a track of two, so the valid IDs are 1 and 2, each used once. A
    // missing ID is accepted for a lone entry, not beside another one, whichever of the two comes
    // first.
    for (const auto& [first, second, message] : cases) {
        const TrackMCAData labels = secondTrackLabels();
        labels.audioChannels[0]->m_mcaChannelID = first;
        labels.audioChannels[1]->m_mcaChannelID = second;
        EXPECT_THROW_MESSAGE(withTwoTracks(labels), InvalidFormat,
                             message + std::wstring(L" while parsing sound track with ID '7'."));
    }
}

TEST(MultiChannelAudioInfo, RejectsConflictingAndDanglingLinks)
{
    // Gives the second track a group 101 of its own. Changing the links of group 100 instead would
    // already clash with the first track's copy of it, and the dangling link would not be the
    // error reported.
    const auto moveToNewGroup = [](TrackMCAData& labels) {
        labels.soundfieldGroups[0]->m_mcaLinkID = numberedUUID(101);
        labels.audioChannels[0]->m_soundfieldGroupLinkID = numberedUUID(101);
    };
    const std::pair<std::function<void(TrackMCAData&)>, std::wstring> cases[] = {
        {[](auto& labels) { labels.audioChannels[1]->m_mcaLinkID = numberedUUID(1); },
         L"Duplicate MCA Audio Channel label entry with MCA Link ID '" + linkID(1)},
        {[](auto& labels) { labels.soundfieldGroups[0]->m_groupOfSoundfieldGroupsLinkID.clear(); },
         L"two SoundfieldGroup label instances with different contents but same MCA Link ID '" + linkID(100)},
        {[](auto& labels) { labels.groupsOfSoundfieldGroups[0]->m_mcaTitle = L""; },
         L"two GroupSoundfieldGroups label instances with different contents"},
        {[](auto& labels) { labels.audioChannels[0]->m_soundfieldGroupLinkID = numberedUUID(200); },
         linkID(3) + L"' links to inexistent or not SoundfieldGroup instance having ID '" + linkID(200)},
        {[&](auto& labels) {
             moveToNewGroup(labels);
             labels.soundfieldGroups[0]->m_groupOfSoundfieldGroupsLinkID = {numberedUUID(9)};
         },
         linkID(101) + L"' links to inexistent or not GroupOfSoundfieldGroups instance having ID '" + linkID(9)},
        {[](auto& labels) { labels.soundfieldGroups[0]->m_mcaLinkID = numberedUUID(101); },
         L"MCA Soundfield Group with ID '" + linkID(101) + L"' is present in the tracks metadata but it is not"},
        {[](auto& labels) { labels.groupsOfSoundfieldGroups[0]->m_mcaLinkID = numberedUUID(201); },
         L"MCA Group Of Soundfield Groups with ID '" + linkID(201) + L"' is present in the tracks metadata"},
    };
    // Each row damages a fresh set of labels, so no change leaks into the next row.
    for (const auto& [damage, message] : cases) {
        TrackMCAData labels = secondTrackLabels();
        damage(labels);
        EXPECT_THROW_MESSAGE(withTwoTracks(labels).validateConsistency(), InvalidFormat, message);
    }
}

TEST(MultiChannelAudioInfo, LinkedLabelsAreNumberedByTheirNewPosition)
{
    const TrackMCAData original = sampleLabels(2);
    original.soundfieldGroups[0]->m_mcaChannelID = 1;
    MultiChannelAudioInfo info;
    info.add(*sampleSoundTrack(6, 2), original);

    std::vector<SoundChannelData> channels(3);
    // None of the three channels carries a UUID yet, so no label is linked and the result is
    // empty.
    EXPECT_TRUE(info.linkedMCASubDescriptors(channels).empty());

    // Index 1 takes the label with link ID 2 and index 2 the one with link ID 1. Numbers are the
    // index plus one, so they become 2 and 3, and the group's own number moves from 1 to 2, that
    // of its first channel here.
    channels[1].channelUUID = numberedUUID(2);
    channels[2].channelUUID = numberedUUID(1);
    const TrackMCAData linked = info.linkedMCASubDescriptors(channels);
    ASSERT_EQ(linked.audioChannels, (std::vector{original.audioChannels[1], original.audioChannels[0]}));
    ASSERT_EQ(linked.soundfieldGroups, original.soundfieldGroups);
    EXPECT_EQ(linked.groupsOfSoundfieldGroups, original.groupsOfSoundfieldGroups);
    EXPECT_EQ(linked.audioChannels[0]->m_mcaChannelID, 2u);
    EXPECT_EQ(linked.audioChannels[1]->m_mcaChannelID, 3u);
    EXPECT_EQ(linked.soundfieldGroups[0]->m_mcaChannelID, 2u);

    // The info shares its labels with the original set, so this change reaches it and the link to
    // a group 9 that it does not hold is refused.
    original.audioChannels[0]->m_soundfieldGroupLinkID = numberedUUID(9);
    EXPECT_THROW(info.linkedMCASubDescriptors(channels), InvalidFormat);
}

} // namespace
} // namespace Vantrel
