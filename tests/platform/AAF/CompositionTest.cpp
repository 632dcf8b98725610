#include "platform/AAF/Authoring/Composition.h"
#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Descriptors/Providers.h"
#include "platform/AAF/Helper.h"
#include "platform/AAF/Mobs/CompositionMobIF.h"

#include <gtest/gtest.h>

namespace Moravel14::Zuvo::Generic {
namespace {

namespace Providers = Descriptors::Providers;

constexpr Rational32 frames{25, 1};
constexpr Rational32 samples{48000, 1};

/// A master clip of one picture track, and a composition whose picture plays it twice, once through an effect, and
/// whose sound, counted in samples, plays another clip that the file does not hold.
std::vector<std::uint8_t> savedEdit(const MobID& master, const MobID& absent, const MobID& edit)
{
    PhysicalMobDescription tape{.mobName = L"TAPE", .tracks = {{TrackKind::Picture, 1, 1}}};
    Filelist clip(TimeCode(25, false, 0), L"Clip", frames, tape);
    clip.SetID(master);
    MediaSegment picture{.length = 100, .sourceMobID = tape.mobID, .sourceMobSlotID = 1};
    picture.mediaDescriptor = Providers::DVDescriptorProvider(frames, Providers::DVClass::DVBased50);
    clip.insertTrack(MediaTrack({TrackKind::Picture, 0}, frames)).AddSegment(picture);

    const auto played = [](const MobID& mob, std::int64_t start, std::int64_t length, bool effect = false) {
        return MediaSegment{.length = length,
                            .sourceMobID = mob,
                            .sourceMobSlotID = 1,
                            .sourceStartTime = start,
                            .isEffectApplied = effect};
    };
    Composition composition{.mobID = edit, .name = L"Edit"};
    composition.tracks.push_back(
        {TrackKind::Picture, frames, {MediaSegment::filler(10), played(master, 5, 20), played(master, 40, 30, true)}});
    composition.tracks.push_back(
        {TrackKind::Sound, samples, {MediaSegment::filler(19'200), played(absent, 4'800, 48'001)}});
    composition.timecode = TimeCode(25, false, 90'000);

    ContainerIF container;
    clip.PutIntoFile(container);
    composition.PutIntoFile(container);
    return container.serialize();
}

TEST(CompositionTest, CountsWhatItsTracksPlayInFramesOfTheComposition)
{
    const MobID master = MobID::createUnique(), absent = MobID::createUnique(), edit = MobID::createUnique();
    const std::unique_ptr<ContainerIF> container =
        CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(savedEdit(master, absent, edit));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetPrimaryMobID(), edit);
    ASSERT_EQ(container->GetCompositionMobIDs(), std::vector{edit});
    const auto& mob = dynamic_cast<const CompositionMobIF&>(*container->GetMob(edit));
    EXPECT_EQ(mob.GetEditRate(), frames);
    EXPECT_EQ(mob.GetTimeCode().Position64(), 90'000);

    // The effect is left out of the segments but counted by the playlist.
    const std::vector<SlotID> slots = mob.GetSlotIDs();
    const std::vector<MediaSegment> picture = mob.GetSegments(slots.at(0));
    ASSERT_EQ(picture.size(), 2u);
    EXPECT_TRUE(picture[0].isFiller());
    EXPECT_EQ(picture[1].sourceMobID, master);
    EXPECT_EQ(picture[1].sourceStartTime, 5);

    // 19200 samples are 10 frames; the clip's end is rounded where it falls, and 2.5 frames away from zero.
    const std::vector<MediaSegment> sound = mob.GetSegments(slots.at(1));
    ASSERT_EQ(sound.size(), 2u);
    EXPECT_EQ(sound[0].length, 10);
    EXPECT_EQ(sound[1].length, 25);
    EXPECT_EQ(sound[1].sourceStartTime, 3);

    const Playlist playlist = mob.GetPlaylist();
    const Playlist::Track* pictureTrack = playlist.GetTrack({TrackKind::Picture, 0});
    ASSERT_NE(pictureTrack, nullptr);
    ASSERT_EQ(pictureTrack->segments.size(), 3u);
    const std::int64_t offsets[] = {0, 10, 30};
    const MobID masters[] = {NULL_MOB_ID, master, NULL_MOB_ID};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pictureTrack->segments[i].compositionOffset, offsets[i]) << i;
        EXPECT_EQ(pictureTrack->segments[i].masterMobID, masters[i]) << i;
    }
    const Playlist::Track* soundTrack = playlist.GetTrack({TrackKind::Sound, 0});
    ASSERT_NE(soundTrack, nullptr);
    ASSERT_EQ(soundTrack->segments.size(), 2u);
    EXPECT_EQ(soundTrack->segments[1].masterMobID, absent);
    EXPECT_EQ(soundTrack->segments[1].compositionOffset, 10);
    EXPECT_EQ(playlist.GetTrack({TrackKind::Data, 0}), nullptr);
}

} // namespace
} // namespace Moravel14::Zuvo::Generic
