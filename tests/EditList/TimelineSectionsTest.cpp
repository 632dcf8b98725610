/*
 * Checks how EditListInfoIterator cuts an edit list into timeline sections. A section ends
 * wherever a clip on some track ends, and it sorts the sources into those that start, those that
 * play on and those that have just left. The walk helper drains an iterator into plain values, and
 * text() spells out the expected description of a source, so most tests compare strings and
 * rational times. The remaining tests call the iterator, the section sources and their keys
 * directly, to pin down refusals and the exact key value.
 */
#include "EditList/EditListInfoIterator.h"
#include "tests/EditList/EditListBuilders.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

#include <cstring>
#include <limits>

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::EditList;
using namespace Vantrel::Exceptions;
using testing::ElementsAre;

namespace {

/// The sections of a walk, each as its start, its duration and the descriptions of its three lists.
struct SectionText {
    // Times are exact fractions of a second, so boundaries such as 1/2 compare equal without
    // rounding.
    Rational64 start;
    Rational64 duration;
    std::vector<std::wstring> newSources;
    std::vector<std::wstring> continuingSources;
    std::vector<std::wstring> leavingSources;
};

std::vector<std::wstring> describe(const std::vector<TimelineSectionSource_ptr>& sources)
{
    std::vector<std::wstring> texts;
    for (const auto& source : sources)
        texts.push_back(source->description(L", "));
    return texts;
}

std::vector<SectionText> walk(const EditListInfo_ptr& editList)
{
    // The iterator keeps the position of the walk, so sections come out in time order and each
    // call moves on by one.
    EditListInfoIterator iterator(editList);
    std::vector<SectionText> sections;
    while (const TimelineSection_ptr section = iterator.nextSection()) {
        sections.push_back({section->startPosition(), section->duration(), describe(section->newSources()),
                            describe(section->continuingSources()), describe(section->leavingSources())});
        if (sections.size() > 100)
            ADD_FAILURE() << "The walk does not end.";
    }
    // The end has to be stable: once null has been returned, a further call returns null again.
    EXPECT_EQ(iterator.nextSection(), nullptr);
    return sections;
}

// Times are written as numerator/denominator, whole numbers included, so 5 s is "5/1". The track
// indexes are zero-based positions in the edit list, not the first argument of trackOf. Copying
// the characters one by one into a wide string suits the plain digits and slashes used here.
std::wstring text(const std::wstring& id, const char* start, const char* duration, const std::wstring& tracks)
{
    return L"Source ID: " + id + L", Source StartTime: " + std::wstring(start, start + std::strlen(start)) +
           L", Source Duration: " + std::wstring(duration, duration + std::strlen(duration)) +
           L", Composition Track Indexes: { " + tracks + L" }";
}

IEditSource_ptr source(const std::wstring& id)
{
    return describedSource(id, sampleSoundTrack(1, 2));
}

} // namespace

TEST(TimelineSections, OneTrackGivesASectionPerClipAndALastOneWithoutDuration)
{
    // Clips of 1 s and 2 s give sections at 0 and 1, then a closing one at 3 with no duration.
    // That last section exists to report the final clip as leaving.
    const auto sections =
        walk(editListOf({trackOf(1, 25, {clipOf(source(L"01"), 0, 0, 1), clipOf(source(L"02"), 0, 5, 2)})}));
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].start, Rational64(0));
    EXPECT_EQ(sections[0].duration, Rational64(1));
    EXPECT_THAT(sections[0].newSources, ElementsAre(text(L"01", "0/1", "1/1", L"0")));
    EXPECT_EQ(sections[1].start, Rational64(1));
    EXPECT_EQ(sections[1].duration, Rational64(2));
    EXPECT_THAT(sections[1].newSources, ElementsAre(text(L"02", "5/1", "2/1", L"0")));
    EXPECT_THAT(sections[1].leavingSources, ElementsAre(text(L"01", "0/1", "1/1", L"0")));
    EXPECT_EQ(sections[2].start, Rational64(3));
    EXPECT_EQ(sections[2].duration, Rational64(0));
    EXPECT_TRUE(sections[2].newSources.empty());
    EXPECT_THAT(sections[2].leavingSources, ElementsAre(text(L"02", "5/1", "2/1", L"0")));
}

TEST(TimelineSections, CutsAtTheBoundariesOfEveryTrack)
{
    // The tracks end clips at 2, at 1 and 2, and at 1/2. Merged and without duplicates, the cuts
    // are 0, 1/2, 1 and 2, hence four sections.
    const auto sections = walk(editListOf({
        trackOf(1, 25, {clipOf(source(L"0a"), 0, 0, 2)}),
        trackOf(2, 25, {clipOf(source(L"0b"), 0, 0, 1), clipOf(source(L"0c"), 0, 0, 1)}),
        trackOf(3, 25, {clipOf(source(L"0d"), 0, 0, {1, 2})}),
    }));
    ASSERT_EQ(sections.size(), 4u);
    std::vector<Rational64> starts;
    Rational64 total = 0;
    for (const SectionText& section : sections) {
        // Sections must join without gap or overlap: each start equals the sum of the durations
        // before it. The closing section adds nothing, so the total stays at 2.
        EXPECT_EQ(section.start, total);
        starts.push_back(section.start);
        total += section.duration;
    }
    EXPECT_THAT(starts, ElementsAre(Rational64(0), Rational64(1, 2), Rational64(1), Rational64(2)));
    EXPECT_EQ(total, Rational64(2));
    // Track 0 plays on, track 1 starts its second clip, and track 2 ended earlier and takes no further part.
    EXPECT_THAT(sections[2].continuingSources, ElementsAre(text(L"0a", "0/1", "2/1", L"0")));
    EXPECT_THAT(sections[2].newSources, ElementsAre(text(L"0c", "0/1", "1/1", L"1")));
    EXPECT_THAT(sections[2].leavingSources, ElementsAre(text(L"0b", "0/1", "1/1", L"1")));
    // Two clips end together at 2 s, and the test does not depend on which is listed first.
    EXPECT_THAT(sections[3].leavingSources,
                testing::UnorderedElementsAre(text(L"0a", "0/1", "2/1", L"0"), text(L"0c", "0/1", "1/1", L"1")));
}

TEST(TimelineSections, GroupsClipsOfOneSourceAndStartAcrossTracks)
{
    // Tracks 0 and 2 play the same source from 1/25 but for 1 s and 2 s. They still form one
    // group, so duration is no part of what identifies it, and the group reports the longer 2/1.
    const auto sections = walk(editListOf({
        trackOf(1, 25, {clipOf(source(L"0102"), 0, {1, 25}, 1), fillerOf(1)}),
        trackOf(2, 25, {fillerOf(1), fillerOf(2)}),
        trackOf(3, 25, {clipOf(source(L"0102"), 0, {1, 25}, 2), fillerOf(1)}),
    }));
    // Guards the indexing below; the number of later sections is not under test here.
    ASSERT_GE(sections.size(), 2u);
    EXPECT_THAT(sections[0].newSources, testing::UnorderedElementsAre(text(L"0102", "1/25", "2/1", L"0, 2"),
                                                                      text(L"Filler", "0/1", "1/1", L"1")));
    // At 1 s a filler of 1 s starts on track 0 and one of 2 s on track 1; fillers group in the
    // same way, while track 2 is still playing its clip.
    EXPECT_THAT(sections[1].newSources, ElementsAre(text(L"Filler", "0/1", "2/1", L"0, 1")));
}

TEST(TimelineSections, AZeroLengthFirstClipOnlyLeaves)
{
    // The first clip starts and ends at 0, so it is reported as leaving in the very section where
    // its successor is new, and it gets no section of its own.
    const auto sections =
        walk(editListOf({trackOf(1, 25, {clipOf(source(L"01"), 0, 0, 0), clipOf(source(L"02"), 0, 0, 1)})}));
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_THAT(sections[0].newSources, ElementsAre(text(L"02", "0/1", "1/1", L"0")));
    EXPECT_THAT(sections[0].leavingSources, ElementsAre(text(L"01", "0/1", "0/1", L"0")));
}

TEST(TimelineSections, LengthsTooLongToAddUpAreRefusedRatherThanWalkedForEver)
{
    // After the first section of 1/2 s, the longer track has the longest value minus 1/2 left.
    // Over the denominator 2 that is 2 * max - 1, which wraps in 64 bits to -3, giving the -3/2 in
    // the message.
    constexpr Rational64 longest{std::numeric_limits<long long>::max()};
    const auto editList = editListOf({trackOf(1, 25, {clipOf(source(L"01"), 0, 0, longest)}),
                                      trackOf(2, 25, {clipOf(source(L"02"), 0, 0, {1, 2})})});
    EditListInfoIterator iterator(editList);
    ASSERT_NE(iterator.nextSection(), nullptr);
    EXPECT_THROW_MESSAGE(iterator.nextSection(), InvalidElement,
                         L"The edit list's sections cannot be counted on from 1/2 s by -3/2 s");
}

TEST(TimelineSections, SourcesAnswerForTheirClipsAndRefuseWhatTheyLack)
{
    const EditListInfo_ptr editList =
        editListOf({trackOf(1, 25, {clipOf(source(L"0a"), 0, 3, 1)}), trackOf(2, 25, {fillerOf(1)})});
    EditListInfoIterator iterator(editList);
    const TimelineSection_ptr first = iterator.nextSection();
    ASSERT_EQ(first->newSources().size(), 2u);
    for (const TimelineSectionSource_ptr& section : first->newSources()) {
        // The order of the two sources is not assumed, so each is recognised by whether it is
        // fill.
        if (section->isFill()) {
            EXPECT_THROW_MESSAGE(section->sourceID(), InvalidState, L"represents fill.");
            // The argument is a track index and the result a clip index: the filler is clip 0 of
            // track 1.
            EXPECT_EQ(section->editClipIndex(1), 0u);
        } else {
            EXPECT_EQ(section->sourceID(), EditSourceID(L"0a"));
            EXPECT_EQ(section->editClip(0), editList->track(0)->clip(0));
            // For a track that the source does not play on, editClip answers null whereas
            // editClipIndex throws.
            EXPECT_EQ(section->editClip(1), nullptr);
            EXPECT_THROW_MESSAGE(section->editClipIndex(1), InvalidFormat, L"No edit clip for the given track index");
        }
    }

    // A section source can be constructed before it has clips, but asking for its source is
    // refused until one is added.
    const TimelineSectionSource empty(*editList);
    EXPECT_THROW_MESSAGE(empty.source(), InvalidState, L"No EditClips were yet added to this TimelineSectionSource.");
    EXPECT_THROW_MESSAGE(TimelineSectionSourceKey(nullptr), InvalidValue, L"Invalid editClip.");
    EXPECT_THROW_MESSAGE(EditListInfoIterator(nullptr), InvalidElement, L"Invalid editlist passed");
    EXPECT_THROW(EditListInfoIterator(std::make_shared<EditListInfo>()), InvalidElement);
    // A later clip without length would never be seen to end.
    EXPECT_THROW_MESSAGE(
        EditListInfoIterator(editListOf({trackOf(1, 25, {fillerOf(1), clipOf(source(L"0a"), 0, 0, 0)})})),
        InvalidElement, L"clip 1 of track 0 lasts 0/1 s.");
}

TEST(TimelineSections, KeysMixTheStartTimeAndTheIdentity)
{
    // The duration is fixed at 1, so keys can differ here only through the identity or the start
    // time. An empty id makes a clip without a source, which still has to get a key.
    const auto keyOf = [](const std::wstring& id, Rational64 start) {
        return TimelineSectionSourceKey(clipOf(id.empty() ? nullptr : source(id), 0, start, 1)).value();
    };
    EXPECT_EQ(keyOf(L"0a", 1), keyOf(L"0a", 1));
    EXPECT_NE(keyOf(L"0a", 1), keyOf(L"0b", 1));
    EXPECT_NE(keyOf(L"0a", 1), keyOf(L"0a", 2));
    EXPECT_NE(keyOf(L"", 1), keyOf(L"0a", 1));

    // Worked out by hand: the CRC-32 of the little-endian terms of 0/1 is 0x20114BCB, and that of the identity
    // 0x00 is 0xD202EF8D, whose top bit makes it count as a negative 32-bit value.
    const auto combine = [](std::uint64_t hash, std::uint64_t value) {
        return hash ^ (value + 0x9E3779B9u + (hash << 6) + (hash >> 2));
    };
    // The start time goes in before the identity, and swapping them would change the result. From
    // 0 the first step gives 0xBE48C584; the second wraps modulo 2^64 and ends at 0x308FB53E23.
    const std::uint64_t expected = combine(combine(0, 0x20114BCBu), 0xFFFFFFFFD202EF8Dull);
    EXPECT_EQ(keyOf(L"00", 0), expected);
}
