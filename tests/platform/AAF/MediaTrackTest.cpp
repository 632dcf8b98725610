/*
 * Checks how a track of filler, one clip and filler reports the units that each segment plays, and
 * how trimming, pre-charge and estimated or forced lengths change them. The tests share one padded
 * track and compare the durations of all its segments in order.
 */
#include "platform/AAF/Authoring/MediaTrack.h"
#include "platform/AAF/Descriptors/Providers.h"
#include "platform/AAF/Types/Exceptions.h"

#include <gtest/gtest.h>

namespace Moravel14::Zuvo::Generic {
namespace {

/// A filler of 10, a clip that stores 60 units of which the first 2 are pre-charge, and a filler of 5.
MediaTrack paddedTrack(std::int64_t clipLength = 60)
{
    MediaTrack track({TrackKind::Picture, 0}, {25, 1});
    track.AddSegment(MediaSegment::filler(10));
    MediaSegment clip{.length = clipLength, .sourceMobID = MobID::createUnique(), .sourceMobSlotID = 1};
    clip.mediaDescriptor = Descriptors::Providers::D10DescriptorProvider({25, 1}, 50'000'000);
    track.AddSegment(clip);
    track.AddSegment(MediaSegment::filler(5));
    // The pre-charge is stored but not played, so a clip of 60 plays 58 and the whole track 10 +
    // 58 + 5 = 73.
    track.setSegmentStartTime(2);
    return track;
}

std::vector<std::int64_t> activeDurations(const MediaTrack& track)
{
    std::vector<std::int64_t> durations;
    for (std::size_t i = 0; i < track.segments().size(); ++i)
        durations.push_back(track.computeSegmentActiveDuration(i));
    return durations;
}

// Trimming to 70 takes 3 from the last filler. Trimming to 40 drops that filler and leaves the
// clip 40 - 10 = 30. At 5 the clip remains with nothing to play.
TEST(MediaTrack, PlaysItsClipAfterThePreChargeAndTrimsFromTheEnd)
{
    const struct {
        std::int64_t duration;
        std::vector<std::int64_t> active;
    } cases[] = {
        {100, {10, 58, 5}}, {73, {10, 58, 5}}, {70, {10, 58, 2}}, {40, {10, 30}}, {5, {5, 0}}, {-3, {0}},
    };
    for (const auto& [duration, active] : cases) {
        SCOPED_TRACE(duration);
        MediaTrack track = paddedTrack();
        track.trimTo(duration);
        EXPECT_EQ(activeDurations(track), active);
        track.trimTo(duration + 20);
        EXPECT_EQ(activeDurations(track), active) << "a trimmed track does not grow again";
    }
    // The track has three segments, so index 3 is the first one out of range.
    EXPECT_THROW(paddedTrack().computeSegmentActiveDuration(3), Exceptions::IndexOutOfBounds);
}

TEST(MediaTrack, ForcedLengthsHoldOverWrittenOnesAndEstimatesOnlyFillTheUnknown)
{
    MediaTrack unknown = paddedTrack(unknownLength);
    EXPECT_EQ(activeDurations(unknown), (std::vector<std::int64_t>{10, unknownLength, 5}));
    unknown.trimTo(12);
    EXPECT_EQ(unknown.segments().size(), 3u) << "a track of unknown length is left as it is";
    EXPECT_EQ(unknown.storedDuration(), unknownLength);

    // An estimate counts stored units, so the pre-charge is taken off it: 30 - 2 = 28.
    unknown.SetEstimatedDuration(30);
    EXPECT_EQ(unknown.computeSegmentActiveDuration(1), 28);
    EXPECT_EQ(unknown.storedDuration(), 30);

    MediaTrack forced = paddedTrack();
    // The clip's length of 60 is known, so the estimate changes nothing, whereas the forced 20
    // below replaces it and plays 18.
    forced.SetEstimatedDuration(30);
    EXPECT_EQ(forced.computeSegmentActiveDuration(1), 58);
    forced.SetForceDuration(20);
    EXPECT_EQ(forced.computeSegmentActiveDuration(1), 18);
    EXPECT_EQ(forced.storedDuration(), 60) << "what the file holds";

    EXPECT_THROW(forced.AddSegment(forced.sourceClip()), Exceptions::OperationNotAllowed);
    EXPECT_THROW(MediaTrack({TrackKind::Sound, 0}, {25, 1}).sourceClip(), Exceptions::OperationNotAllowed);
}

} // namespace
} // namespace Moravel14::Zuvo::Generic
