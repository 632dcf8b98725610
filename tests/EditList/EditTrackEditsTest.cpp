/*
 * Builds edit tracks from plain lists of values, normalizes or trims them, and compares what is
 * left with another such list. trackOfShapes turns shapes into real clips and shapesOf reads a
 * track back, so one equality covers the number of clips, their order and their content. Times are
 * fractions, so half units compare without rounding.
 */
#include "tests/EditList/EditListBuilders.h"
#include "tests/Support/SampleAssets.h"

#include <gtest/gtest.h>

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::EditList;

namespace {

struct ClipShape {
    std::wstring source; ///< Empty for a filler.
    Rational64 start;
    Rational64 length;
    std::vector<std::uint32_t> channels;

    bool operator==(const ClipShape&) const = default;
};

// Prints a clip when a comparison fails. The name is narrowed character by character, which suits
// the ASCII names used here, and channels are left out: lists that differ only in them print
// alike.
std::ostream& operator<<(std::ostream& out, const ClipShape& clip)
{
    return out << std::string(clip.source.begin(), clip.source.end()) << "@" << clip.start.numerator() << "/"
               << clip.start.denominator() << "+" << clip.length.numerator() << "/" << clip.length.denominator();
}

EditTrack_ptr trackOfShapes(const std::vector<ClipShape>& shapes)
{
    auto track = trackOf(1, 25, {});
    for (const ClipShape& shape : shapes) {
        if (shape.source.empty()) {
            track->appendClip(fillerOf(shape.length));
            continue;
        }
        auto clip = clipOf(describedSource(shape.source, sampleSoundTrack(1, 2)), 0, shape.start, shape.length);
        // Inserting at the present count appends, so the channels keep the order of the shape.
        for (const std::uint32_t channel : shape.channels)
            clip->insertMonoChannelID(clip->monoChannelIDCount(), channel);
        track->appendClip(clip);
    }
    return track;
}

std::vector<ClipShape> shapesOf(const EditTrack& track)
{
    std::vector<ClipShape> shapes;
    for (std::size_t i = 0; i < track.clipsCount(); ++i) {
        const EditClip_const_ptr clip = track.clip(i);
        const std::wstring source = clip->isFiller() ? L"" : clip->source()->id().to_string();
        // A filler reads back with start 0, so the expected shapes must give it that start too.
        shapes.push_back({source, clip->isFiller() ? Rational64(0) : clip->sourceStartTime(), clip->length(),
                          clip->monoChannelIDs()});
    }
    return shapes;
}

} // namespace

// The cascade shows that a merged clip merges again: three of length 1 become one of 3, and two
// fillers of 1 become one of 2. A clip of zero length goes when another stands before it and stays
// when it is the first.
TEST(EditTrackNormalization, MergesOnlyWhatPlaysOnWithoutABreak)
{
    const struct {
        const char* name;
        std::vector<ClipShape> clips;
        std::vector<ClipShape> normalized;
    } cases[] = {
        {"fillers", {{L"", 0, 1}, {L"", 0, 2}}, {{L"", 0, 3}}},
        {"continuous source", {{L"aa", 0, 1}, {L"aa", 1, {1, 2}}}, {{L"aa", 0, {3, 2}}}},
        {"a jump in the source", {{L"aa", 0, 1}, {L"aa", 2, {1, 2}}}, {{L"aa", 0, 1}, {L"aa", 2, {1, 2}}}},
        {"another source", {{L"aa", 0, 1}, {L"bb", 1, 1}}, {{L"aa", 0, 1}, {L"bb", 1, 1}}},
        // Channel 1 and then channel 2 of one track are two cuts, not one clip of channel 1.
        {"another channel", {{L"aa", 0, 1, {1}}, {L"aa", 1, 1, {2}}}, {{L"aa", 0, 1, {1}}, {L"aa", 1, 1, {2}}}},
        {"the same channels", {{L"aa", 0, 1, {2}}, {L"aa", 1, 1, {2}}}, {{L"aa", 0, 2, {2}}}},
        {"cascade",
         {{L"aa", 0, 1}, {L"aa", 1, 1}, {L"aa", 2, 1}, {L"", 0, 1}, {L"", 0, 1}},
         {{L"aa", 0, 3}, {L"", 0, 2}}},
        {"zero length first", {{L"aa", 0, 0}, {L"bb", 0, 1}}, {{L"aa", 0, 0}, {L"bb", 0, 1}}},
        {"zero length later", {{L"aa", 0, 1}, {L"bb", 0, 0}, {L"cc", 0, 1}}, {{L"aa", 0, 1}, {L"cc", 0, 1}}},
        // The pair around the dropped clip is never examined, as the walk has moved below it.
        {"single pass", {{L"aa", 0, 1}, {L"bb", 0, 0}, {L"aa", 1, 1}}, {{L"aa", 0, 1}, {L"aa", 1, 1}}},
        {"one clip", {{L"aa", 0, 0}}, {{L"aa", 0, 0}}},
        {"none", {}, {}},
    };
    for (const auto& [name, clips, normalized] : cases) {
        const EditTrack_ptr track = trackOfShapes(clips);
        // Held across the call, so the clip stays alive and no replacement could come to lie at
        // its address.
        const EditClip_ptr first = track->clipsCount() ? track->clip(0) : nullptr;
        track->normalize();
        EXPECT_EQ(shapesOf(*track), normalized) << name;
        if (first) {
            EXPECT_EQ(track->clip(0), first) << name << ": a merge changes the earlier clip in place";
        }
    }
}

// The clips lie at 0 to 2 and 2 to 4 of the track. Start 1 with duration 2 keeps 1 to 3, thus aa
// from 11 and bb from 20, each for 1. A negative duration keeps what follows the start, here 3 to
// 4.
TEST(EditTrackTrimming, KeepsTheIntervalAndShortensTheClipsAtItsBorders)
{
    const std::vector<ClipShape> clips = {{L"aa", 10, 2}, {L"bb", 20, 2}};
    const struct {
        const char* name;
        Rational64 start;
        Rational64 duration;
        std::vector<ClipShape> trimmed;
    } cases[] = {
        {"both cut", 1, 2, {{L"aa", 11, 1}, {L"bb", 20, 1}}},
        {"inside one clip", {1, 2}, 1, {{L"aa", {21, 2}, 1}}},
        {"negative duration", 3, -1, {{L"bb", 21, 1}}},
        {"no duration", 1, 0, {{L"aa", 11, 0}}},
        {"at the end", 4, 5, {}},
        {"beyond the end", 7, 5, {}},
        {"whole", 0, 4, {{L"aa", 10, 2}, {L"bb", 20, 2}}},
        {"first only", 0, 2, {{L"aa", 10, 2}}},
    };
    for (const auto& [name, start, duration, trimmed] : cases) {
        const EditTrack_ptr track = trackOfShapes(clips);
        track->trim(start, duration);
        EXPECT_EQ(shapesOf(*track), trimmed) << name;
    }
}

TEST(EditTrackTrimming, DropsAZeroLengthClipAtTheEndAndKeepsOneInside)
{
    const EditTrack_ptr track = trackOfShapes({{L"aa", 0, 1}, {L"bb", 0, 0}, {L"cc", 0, 1}, {L"dd", 0, 0}});
    EditListInfo editList;
    editList.appendTrack(track);
    // The interval runs from 1 to 2: bb lies on its start and dd on its end. The list shares the
    // track with the test, which therefore sees the cut through its own pointer.
    editList.trim(1, 1);
    EXPECT_EQ(shapesOf(*track), (std::vector<ClipShape>{{L"bb", 0, 0}, {L"cc", 0, 1}}));
}
