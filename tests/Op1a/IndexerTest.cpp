/*
 * Checks that the index of an essence container leads to the right bytes, gives usable element
 * sizes and refuses to answer where its entries do not allow it. Most tests open a clip as an
 * Op1aInput, take the indexer from its container helper and ask it by edit unit and delta entry.
 * One clip is made by hand to have no delta entries, and another has the index segment in its
 * footer replaced by a damaged one. The last test merges segments into a list without any file.
 */
#include "Op1a/EssenceContainerIndexer.h"
#include "Op1a/MXFContainerHelper.h"
#include "Op1a/MXFUtilities/BoundedEditUnitSize.h"
#include "tests/Op1a/HandMadeFile.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/Op1aInput.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::Op1a;
using Segment = IndexSegmentList::Segment;

using Op1aIndex = LibraryTest;

// These are track IDs, as the container helper takes them; the processor's trackInfo counts the
// same tracks from 0.
constexpr std::uint32_t pictureTrack = 2;
constexpr std::uint32_t soundTrack = 3;

/// ffmpeg pads each element to a multiple of 512 bytes, with a fill item of at least 20.
std::uint32_t paddedSize(const std::string& value)
{
    // The first 20 are the element's own key and length, the second the smallest fill item. A
    // value of 472 bytes comes to exactly 512, while one of 473 needs 1,024, since the fill item
    // must still fit.
    return static_cast<std::uint32_t>((20 + value.size() + 20 + 511) / 512 * 512);
}

TEST_F(Op1aIndex, LeadsToEveryPictureAndSizesItsElements)
{
    for (const Clip& clip : {Clip{.frames = 300, .options = "-s 64x48"}, Clip{.coding = ClipCoding::D10}}) {
        Op1aInput input(op1aClip(clip));
        const MXFContainerHelper& helper = input.container().containerHelper();
        EssenceContainerIndexer& indexer = *helper.essenceContainerIndexer(pictureTrack);
        // Picture and sound lie in one container here, so both tracks must lead to the same
        // indexer.
        EXPECT_EQ(helper.essenceContainerIndexer(soundTrack), &indexer);
        EXPECT_EQ(indexer.isCBE(), clip.coding == ClipCoding::D10);
        std::uint32_t delta = 0;
        ASSERT_TRUE(helper.deltaEntryIndex(pictureTrack, delta));

        const std::string bytes = readFile(op1aClip(clip));
        const std::vector<std::string> pictures = streamPackets(op1aClip(clip), 0);
        std::uint32_t largest = 0;
        for (std::size_t unit = 0; unit < pictures.size(); ++unit) {
            std::uint64_t bodyOffset = 0;
            std::uint64_t fileOffset = 0;
            std::uint64_t andBack = 0;
            std::uint32_t size = 0;
            // Each step feeds the next: the edit unit gives an offset in the stream, that gives
            // one in the file, and this must lead back to the same stream offset.
            ASSERT_TRUE(
                indexer.editUnitOffset(unit, delta, bodyOffset) && indexer.fileAbsoluteOffset(bodyOffset, fileOffset) &&
                indexer.essenceContainerBodyOffset(fileOffset, andBack) && indexer.editUnitSize(unit, delta, size));
            // The offset is that of the element's key, so the picture starts after 16 bytes of key
            // and 4 of length.
            ASSERT_TRUE(bytes.substr(fileOffset + 20, pictures[unit].size()) == pictures[unit]) << unit;
            EXPECT_EQ(andBack, bodyOffset);
            // The size may include the padding that follows the picture, so it is checked against
            // both limits instead of one value.
            EXPECT_LE(size, paddedSize(pictures[unit]));
            EXPECT_GE(size, 20 + pictures[unit].size());
            largest = std::max(largest, size);
        }

        // Without being forced, the function gives a size for constant elements and 0 for varying
        // ones. The processor, told before its preload to detect the size for pictures, finds the
        // largest element in both clips and leaves the sound at 0.
        EXPECT_EQ(MXFUtilities::boundedEditUnitSize(helper, pictureTrack, false), indexer.isCBE() ? largest : 0);
        input.processor().forceDetectBoundedEditUnitSize({{TrackInfo::ASSETINFO_TRACKTYPE_PICTURE, true}});
        input.harness().preload();
        EXPECT_EQ(input.processor().trackInfo(0)->m_boundedEditUnitSize, largest);
        EXPECT_EQ(input.processor().trackInfo(1)->m_boundedEditUnitSize, 0u);
        EXPECT_THROW(helper.sourcePackage(99), Exceptions::InvalidElement);
    }
}

TEST_F(Op1aIndex, SizesALoneElementWithoutDeltaEntriesUpToTheLast)
{
    HandMadeFile file(op1aClip({.coding = ClipCoding::DV25, .frames = 3}));
    file.moveToOwnContainer(1);
    // The elements start at 0, 720 and 1,540 in their stream, each with 20 bytes of key and
    // length. The largest comes last, where no next entry marks its end, so the 920 must come from
    // the end of the stream at 2,460. The other track's elements put every one of them into a
    // partition of its own.
    for (const std::size_t size : {700, 800, 900}) {
        file.indexEditUnit({});
        file.addElement(0, std::string(size, 'p'));
        file.addElement(1, "starts a partition");
    }
    Op1aInput input(file.write());
    std::uint32_t delta = 0;
    EXPECT_FALSE(input.container().containerHelper().deltaEntryIndex(pictureTrack, delta));
    EXPECT_EQ(MXFUtilities::boundedEditUnitSize(input.container().containerHelper(), pictureTrack, true), 920u);
}

TEST_F(Op1aIndex, DoesNotAnswerFromEntriesOrSlicesThatAreMissing)
{
    const std::string whole = op1aClip({});
    Op1aInput original(whole);
    auto* footer = original.container().getReader2().footerPartition();
    Segment segment(footer->indexTableSegmentKLVs().at(0));
    // The segment is damaged in three ways. It claims five more edit units than it has entries,
    // its last delta entry names a slice that the entries do not have, and entry 4 starts one byte
    // after entry 5.
    segment.indexDuration += 5;
    segment.deltaEntries.back().slice = 7;
    segment.indexEntries[4].streamOffset = segment.indexEntries[5].streamOffset + 1;
    const std::vector<std::uint8_t> damaged = segment.serialize();
    const TempDirectory folder;
    // The new segment takes the place between the start of the index and the end of it, and the
    // bytes on both sides are kept.
    writeFile(folder.file("damaged.mxf"), readFile(whole).substr(0, footer->indexStart()) +
                                              std::string(damaged.begin(), damaged.end()) +
                                              readFile(whole).substr(footer->essenceStart()));

    Op1aInput input(folder.file("damaged.mxf"));
    EssenceContainerIndexer& indexer = *input.container().containerHelper().essenceContainerIndexer(pictureTrack);
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
    // Unit 9 has the last entry; unit 10 lies within the claimed duration but has none.
    EXPECT_TRUE(indexer.editUnitOffset(9, 1, offset));
    EXPECT_FALSE(indexer.editUnitOffset(10, 1, offset));
    EXPECT_FALSE(indexer.editUnitOffset(0, 2, offset));
    // Delta entry 1 has a good offset, as shown above, but its size would end at entry 2, whose
    // slice is missing.
    EXPECT_FALSE(indexer.editUnitSize(0, 1, size));
    // The whole of unit 4 would end before it starts, which as an unsigned size would be huge.
    EXPECT_FALSE(indexer.editUnitSize(4, EssenceContainerIndexer::wholeEditUnit, size));
}

TEST(IndexSegments, OverlapsAreResolvedInTheOrderOfTheirEnds)
{
    using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;
    // Segments are listed by their ends, so a short one inside a longer one stands before it: {50,
    // 80} before {0, 100}. Where two overlap in part, the one merged first keeps its units and the
    // later one is trimmed: {80, 200} and then {0, 100} leaves {0, 80} and {80, 200}. A longer
    // segment with the same start replaces the earlier one.
    const struct {
        Ranges merged;
        Ranges listed;
    } cases[] = {
        {{{0, 100}, {0, 100}, {0, 100}}, {{0, 100}}},
        {{{100, 200}, {0, 100}}, {{0, 100}, {100, 200}}},
        {{{0, 100}, {0, 50}}, {{0, 50}, {0, 100}}},
        {{{0, 100}, {50, 80}}, {{50, 80}, {0, 100}}},
        {{{0, 100}, {0, 150}}, {{0, 150}}},
        {{{80, 200}, {0, 100}}, {{0, 80}, {80, 200}}},
        {{{0, 100}, {50, 150}}, {{0, 100}, {100, 150}}},
    };
    for (const auto& [merged, listed] : cases) {
        IndexSegmentList list;
        for (const auto& [start, end] : merged) {
            Segment segment;
            segment.indexStartPosition = start;
            segment.indexDuration = end - start;
            // Each entry's offset is the number of its own edit unit, so a segment that was
            // trimmed without dropping the right entries shows up in the lookup below.
            for (std::int64_t unit = start; unit < end; ++unit)
                segment.indexEntries.emplace_back().streamOffset = unit;
            list.merge(segment);
        }

        Ranges actual;
        for (std::size_t i = 0; i < list.size(); ++i)
            actual.emplace_back(list[i].indexStartPosition, list[i].indexStartPosition + list[i].indexDuration);
        EXPECT_EQ(actual, listed);
        // The list is ordered by ends, so the last end is that of the whole index. Every unit
        // before it must be found, and the first one after it must not.
        const std::uint64_t end = listed.back().second;
        for (std::uint64_t unit = 0; unit < end; ++unit) {
            const Segment* segment = list.segmentOf(unit);
            ASSERT_TRUE(segment);
            EXPECT_EQ(segment->indexEntries.at(unit - segment->indexStartPosition).streamOffset, unit);
        }
        EXPECT_FALSE(list.segmentOf(end));
    }
}

} // namespace
