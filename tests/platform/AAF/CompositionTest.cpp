/*
 * Builds compositions and master clips in memory, serializes them to AAF bytes, opens those bytes
 * again and checks what the reading side reports. Each test puts a clip and a composition into one
 * container, some then alter the stored metadata to hold values that the authoring types were not
 * given, and the container is then serialized and reopened. The checks cover conversion of track
 * times to the composition's rate, the playlist, and the 2^48 limit on stored times. A time past a
 * limit is refused when it is asked for, not when the container is opened.
 */
#include "platform/AAF/Authoring/Composition.h"
#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Descriptors/Providers.h"
#include "platform/AAF/Helper.h"
#include "platform/AAF/Mobs/CompositionMobIF.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/AAF/Types/ObjectModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace Moravel14::Zuvo::Generic {
namespace {

namespace Providers = Descriptors::Providers;

// One second is 25 frames or 48000 samples, so a frame is 1920 samples, the divisor behind the
// expected sound times below.
constexpr Rational32 frames{25, 1};
constexpr Rational32 samples{48000, 1};

/// A master clip of 100 frames on one picture track.
Filelist pictureClip(const MobID& master)
{
    // The clip needs a source to refer to: the picture segment below names this tape by its mob
    // ID, so both must use the same object.
    PhysicalMobDescription tape{.mobName = L"TAPE", .tracks = {{TrackKind::Picture, 1, 1}}};
    Filelist clip(TimeCode(25, false, 0), L"Clip", frames, tape);
    // The caller chooses the ID, so that a composition can refer to the clip and a test can look
    // it up after reading.
    clip.SetID(master);
    MediaSegment picture{.length = 100, .sourceMobID = tape.mobID, .sourceMobSlotID = 1};
    picture.mediaDescriptor = Providers::DVDescriptorProvider(frames, Providers::DVClass::DVBased50);
    // The segment is added to the track that insertTrack returns, the one inside the clip, not to
    // the temporary passed in.
    clip.insertTrack(MediaTrack({TrackKind::Picture, 0}, frames)).AddSegment(picture);
    return clip;
}

/// A master clip of one picture track, and a composition whose picture plays it twice, once through an effect, and
/// whose sound, counted in samples, plays another clip that the file does not hold.
std::vector<std::uint8_t> savedEdit(const MobID& master, const MobID& absent, const MobID& edit)
{
    const Filelist clip = pictureClip(master);
    // Unlike the function of the same name further down, this one can mark a segment as played
    // through an effect.
    const auto played = [](const MobID& mob, std::int64_t start, std::int64_t length, bool effect = false) {
        return MediaSegment{.length = length,
                            .sourceMobID = mob,
                            .sourceMobSlotID = 1,
                            .sourceStartTime = start,
                            .isEffectApplied = effect};
    };
    Composition composition{.mobID = edit, .name = L"Edit"};
    // The picture runs for 60 frames: filler from 0, the plain clip from 10 and the effect from
    // 30. Both uses stay within the clip's 100 frames, ending at 25 and 70 of the source.
    composition.tracks.push_back(
        {TrackKind::Picture, frames, {MediaSegment::filler(10), played(master, 5, 20), played(master, 40, 30, true)}});
    // The clip starts at sample 19200, a whole frame, but its source start and its end fall
    // between frames, so both need rounding when they are read.
    composition.tracks.push_back(
        {TrackKind::Sound, samples, {MediaSegment::filler(19'200), played(absent, 4'800, 48'001)}});
    // At 25 frames a second, 90000 frames are one hour.
    composition.timecode = TimeCode(25, false, 90'000);

    ContainerIF container;
    clip.PutIntoFile(container);
    composition.PutIntoFile(container);
    return container.serialize();
}

TEST(CompositionTest, CountsWhatItsTracksPlayInFramesOfTheComposition)
{
    // The IDs are made here and passed in, so that what is read back can be compared with them.
    const MobID master = MobID::createUnique(), absent = MobID::createUnique(), edit = MobID::createUnique();
    const std::unique_ptr<ContainerIF> container =
        CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(savedEdit(master, absent, edit));
    ASSERT_NE(container, nullptr);
    // The composition is the primary mob although the clip was put into the container before it.
    EXPECT_EQ(container->GetPrimaryMobID(), edit);
    ASSERT_EQ(container->GetCompositionMobIDs(), std::vector{edit});
    // The cast to a reference throws if the mob is not read as a composition, which fails the test
    // before anything else is asked of it.
    const auto& mob = dynamic_cast<const CompositionMobIF&>(*container->GetMob(edit));
    EXPECT_EQ(mob.GetEditRate(), frames);
    EXPECT_EQ(mob.GetTimeCode().Position64(), 90'000);

    // The effect is left out of the segments but counted by the playlist.
    const std::vector<SlotID> slots = mob.GetSlotIDs();
    const std::vector<MediaSegment> picture = mob.GetSegments(slots.at(0));
    // A size check that stops the test has to come before the elements are indexed.
    ASSERT_EQ(picture.size(), 2u);
    EXPECT_TRUE(picture[0].isFiller());
    EXPECT_EQ(picture[1].sourceMobID, master);
    EXPECT_EQ(picture[1].sourceStartTime, 5);

    // 19200 samples are 10 frames; the clip's end is rounded where it falls, and 2.5 frames away from zero.
    const std::vector<MediaSegment> sound = mob.GetSegments(slots.at(1));
    ASSERT_EQ(sound.size(), 2u);
    // The clip spans samples 19200 to 67201, that is frames 10 to 35.0005. The end rounds to 35,
    // and the length is the difference, 25. Its source start, 4800 samples, is 2.5 frames and
    // becomes 3.
    EXPECT_EQ(sound[0].length, 10);
    EXPECT_EQ(sound[1].length, 25);
    EXPECT_EQ(sound[1].sourceStartTime, 3);

    const Playlist playlist = mob.GetPlaylist();
    const Playlist::Track* pictureTrack = playlist.GetTrack({TrackKind::Picture, 0});
    ASSERT_NE(pictureTrack, nullptr);
    ASSERT_EQ(pictureTrack->segments.size(), 3u);
    // Each offset is the sum of the lengths before it: 0, then 10, then 10 + 20.
    const std::int64_t offsets[] = {0, 10, 30};
    // The effect has the null ID as its master, as the filler does, yet it keeps its place in the
    // track.
    const MobID masters[] = {NULL_MOB_ID, master, NULL_MOB_ID};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pictureTrack->segments[i].compositionOffset, offsets[i]) << i;
        EXPECT_EQ(pictureTrack->segments[i].masterMobID, masters[i]) << i;
    }
    const Playlist::Track* soundTrack = playlist.GetTrack({TrackKind::Sound, 0});
    ASSERT_NE(soundTrack, nullptr);
    ASSERT_EQ(soundTrack->segments.size(), 2u);
    // A clip whose master the file does not hold is still listed under the ID that the composition
    // names.
    EXPECT_EQ(soundTrack->segments[1].masterMobID, absent);
    EXPECT_EQ(soundTrack->segments[1].compositionOffset, 10);
    // A track that the composition lacks gives a null pointer, so callers have to test the result
    // before using it.
    EXPECT_EQ(playlist.GetTrack({TrackKind::Data, 0}), nullptr);
}

MediaSegment played(const MobID& mob, std::int64_t start, std::int64_t length)
{
    return {.length = length, .sourceMobID = mob, .sourceMobSlotID = 1, .sourceStartTime = start};
}

/// The first picture slot of a mob, as it is stored before the file is saved.
Structural::TimelineTrack& storedSlot(ContainerIF& container, const MobID& mob)
{
    // The reference returned points into the container's own metadata, so a change made through it
    // is part of the next serialize. It must not outlive the container.
    for (Structural::GenericPackage* package :
         Structural::findPreface(container.metadata())->contentStorage()->packages()) {
        // A package without an ID is compared as the null mob ID, so it cannot match a real one.
        if (MobID(package->packageUID().value_or(NULL_MOB_ID.umid())) == mob)
            return *package->tracks.ofClass<Structural::TimelineTrack>().front();
    }
    throw std::logic_error("no such mob");
}

/// Stores the start of a mob's timecode as it is given: the layer writes a time of day, and files of other writers
/// may hold any count.
void storeTimecodeStart(ContainerIF& container, const MobID& mob, std::int64_t start)
{
    for (Structural::GenericPackage* package :
         Structural::findPreface(container.metadata())->contentStorage()->packages()) {
        if (MobID(package->packageUID().value_or(NULL_MOB_ID.umid())) != mob)
            continue;
        // The timecode component lies somewhere below the package, so the whole tree that it owns
        // is searched. The first one found is changed and the search ends; a mob without one leads
        // to the exception at the end.
        for (MXF::SDK::Metadata::MetadataSet* set : MXF::SDK::Metadata::ownedTree(*package)) {
            if (auto* timecode = dynamic_cast<Structural::TimecodeComponent*>(set)) {
                timecode->startTimecode(start);
                return;
            }
        }
    }
    throw std::logic_error("no timecode of such a mob");
}

/// Times that the layer cannot count, each a refusal that names where it lies and what it is, where the slot is
/// asked for; the clip that the same file holds is read as ever.
TEST(CompositionTest, RefusesASlotWhoseTimesCannotBeCountedNamingTheTime)
{
    // The limit itself is still accepted, as a later test shows, so the length case goes one above
    // it.
    constexpr std::int64_t limit = std::int64_t{1} << 48;
    struct Case {
        const char* name;
        // The first two members describe what is authored and, if needed, what is changed in the
        // stored slot afterwards. An empty function means that the authored segments alone produce
        // the fault.
        std::vector<MediaSegment> segments;
        std::function<void(Structural::TimelineTrack&)> change;
        // The @ holds the place of the mob's ID, which is known only once the composition exists.
        // Each text needs one, since the replacement below throws if it finds none.
        std::wstring fault;
    };
    const MobID master = MobID::createUnique();
    // Components count from 0 and slots from 1. In the fourth case each length is exactly 2^48 and
    // so allowed alone, but the second component ends at 2^49, 562949953421312. The last case
    // shows the sign moved to the numerator: 25/-1 is reported as -25/1.
    const Case cases[] = {
        {"a length beyond 2^48",
         {MediaSegment::filler(10), played(master, 0, limit + 1)},
         {},
         L"Component 1 of slot 1 of the mob 'Edit' @ has the length 281474976710657, beyond the 2^48"},
        {"a negative length",
         {played(master, 0, 20)},
         [](Structural::TimelineTrack& slot) {
             // The stored component is altered directly; the segment authored for this case has
             // the ordinary length 20.
             dynamic_cast<Structural::Sequence&>(*slot.segment()).structuralComponents().front()->duration(-5);
         },
         L"Component 0 of slot 1 of the mob 'Edit' @ has the length -5, which is negative."},
        {"a source clip from INT64_MIN",
         {MediaSegment::filler(10), played(master, std::numeric_limits<std::int64_t>::min(), 20)},
         {},
         L"Component 1 of slot 1 of the mob 'Edit' @ plays its source from edit unit -9223372036854775808, beyond"},
        {"components that end beyond 2^48 together",
         {played(master, 0, limit), played(master, 0, limit)},
         {},
         L"Component 1 of slot 1 of the mob 'Edit' @ ends at edit unit 562949953421312, beyond"},
        {"an origin of INT64_MAX",
         {played(master, 0, 20)},
         [](Structural::TimelineTrack& slot) { slot.origin(std::numeric_limits<std::int64_t>::max()); },
         L"The origin of slot 1 of the mob 'Edit' @ is 9223372036854775807, beyond"},
        {"a negative edit rate",
         {played(master, 0, 20)},
         [](Structural::TimelineTrack& slot) { slot.editRate(Rational32(25, -1)); },
         L"Slot 1 of the mob 'Edit' @ has the negative edit rate -25/1."},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        Composition composition{.name = L"Edit"};
        composition.tracks.push_back({TrackKind::Picture, frames, one.segments});
        ContainerIF written;
        pictureClip(master).PutIntoFile(written);
        composition.PutIntoFile(written);
        // The change has to come after PutIntoFile, when the slot exists, and before serialize, so
        // that the reopened bytes carry it.
        if (one.change)
            one.change(storedSlot(written, composition.mobID));
        const std::unique_ptr<ContainerIF> container =
            CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(written.serialize());
        ASSERT_NE(container, nullptr);

        const MobIF& mob = *container->GetMob(composition.mobID);
        std::wstring fault = one.fault;
        fault.replace(fault.find(L'@'), 1, composition.mobID.to_string());
        // The segments, the length and the playlist all depend on the slot's times, so each way of
        // asking must give the same refusal. An exception of another type is not caught and fails
        // the test.
        for (const std::function<void()>& use : std::initializer_list<std::function<void()>>{
                 [&] { mob.GetSegments(1); }, [&] { mob.GetLength(); },
                 [&] { dynamic_cast<const CompositionMobIF&>(mob).GetPlaylist(); }}) {
            try {
                use();
                ADD_FAILURE() << "not refused";
            } catch (const Exceptions::InvalidFile& failure) {
                EXPECT_NE(std::wstring(failure.what()).find(fault), std::wstring::npos) << failure.what();
            }
        }
        // The fault stays with its own mob: the clip beside it still has its 100 frames.
        EXPECT_EQ(container->GetMob(master)->GetLength(), 100);
    }
}

// Both stored numbers are acceptable by themselves; only the conversion between the rates makes
// the time too large.
TEST(CompositionTest, RefusesATimeThatComesToMoreThan2To60UnitsAtTheCompositionsRate)
{
    const MobID master = MobID::createUnique();
    Composition composition{.name = L"Edit"};
    composition.tracks.push_back({TrackKind::Picture, frames, {played(master, 0, 20)}});
    // One unit at this rate lasts 2147483647 seconds. 100000000 of them make about 2.1 * 10^17
    // seconds, or 5.4 * 10^18 frames at 25 a second, while 2^60 is about 1.15 * 10^18.
    composition.tracks.push_back({TrackKind::Sound, {1, 2'147'483'647}, {played(master, 0, 100'000'000)}});
    ContainerIF written;
    pictureClip(master).PutIntoFile(written);
    composition.PutIntoFile(written);
    const std::unique_ptr<ContainerIF> container =
        CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(written.serialize());
    ASSERT_NE(container, nullptr);

    try {
        // The sound is slot 2, as the second track of the composition.
        container->GetMob(composition.mobID)->GetSegments(2);
        ADD_FAILURE() << "not refused";
    } catch (const Exceptions::InvalidFile& failure) {
        EXPECT_STREQ(failure.what(), L"100000000 edit units at the rate 1/2147483647 are more than 2^60 edit units at "
                                     L"the rate 25/1.");
    }
}

// The limit is inclusive in both directions: the track's end is exactly 2^48, and the source start
// and timecode are exactly -2^48.
TEST(CompositionTest, ReadsTimesUpTo2To48AsTheyAreStored)
{
    constexpr std::int64_t limit = std::int64_t{1} << 48;
    const MobID master = MobID::createUnique();
    Composition composition{.name = L"Edit", .timecode = TimeCode(25, false, 0)};
    // The lengths 2^48 - 10 and 10 add up to the limit, so the last component ends on it, not past
    // it.
    composition.tracks.push_back(
        {TrackKind::Picture, frames, {played(master, -limit, limit - 10), MediaSegment::filler(10)}});
    ContainerIF written;
    pictureClip(master).PutIntoFile(written);
    composition.PutIntoFile(written);
    storeTimecodeStart(written, composition.mobID, -limit);
    const std::unique_ptr<ContainerIF> container =
        CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(written.serialize());
    ASSERT_NE(container, nullptr);

    const MobIF& mob = *container->GetMob(composition.mobID);
    EXPECT_EQ(mob.GetLength(), limit);
    EXPECT_EQ(mob.GetTimeCode().Position64(), -limit);
    const std::vector<MediaSegment> segments = mob.GetSegments(1);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].sourceStartTime, -limit);
    EXPECT_EQ(segments[0].length, limit - 10);
}

// The length is the sum of the components, 10 + 20 = 30, and the duration stored in the sequence
// around them is ignored.
TEST(CompositionTest, LastsAsLongAsItsComponentsWhateverItsSequenceSays)
{
    const MobID master = MobID::createUnique();
    // The stated durations are too short, too long and beyond the 2^48 limit. Even the last is not
    // refused, because it is not used.
    for (const std::int64_t stated : {std::int64_t{0}, std::int64_t{40}, std::int64_t{1} << 62}) {
        SCOPED_TRACE(stated);
        Composition composition{.name = L"Edit"};
        composition.tracks.push_back({TrackKind::Picture, frames, {MediaSegment::filler(10), played(master, 0, 20)}});
        ContainerIF written;
        pictureClip(master).PutIntoFile(written);
        composition.PutIntoFile(written);
        storedSlot(written, composition.mobID).segment()->duration(stated);
        const std::unique_ptr<ContainerIF> container =
            CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(written.serialize());
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->GetMob(composition.mobID)->GetLength(), 30);
    }
}

// A bad timecode start spoils only the questions about the timecode; the picture slot of the same
// mob can still be measured.
TEST(CompositionTest, RefusesATimecodeThatStartsBeyond2To48WhereItIsAskedFor)
{
    const MobID master = MobID::createUnique();
    Composition composition{.name = L"Edit", .timecode = TimeCode(25, false, 0)};
    composition.tracks.push_back({TrackKind::Picture, frames, {played(master, 0, 20)}});
    ContainerIF written;
    pictureClip(master).PutIntoFile(written);
    composition.PutIntoFile(written);
    // The composition was given a timecode above because this helper throws when it finds none to
    // change.
    storeTimecodeStart(written, composition.mobID, std::int64_t{1} << 60);
    const std::unique_ptr<ContainerIF> container =
        CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(written.serialize());
    ASSERT_NE(container, nullptr);

    const MobIF& mob = *container->GetMob(composition.mobID);
    EXPECT_EQ(mob.GetLength(), 20);
    try {
        mob.GetTimeCode();
        ADD_FAILURE() << "not refused";
    } catch (const Exceptions::InvalidFile& failure) {
        EXPECT_NE(std::wstring(failure.what())
                      .find(L"The timecode of slot 2 of the mob 'Edit' " + composition.mobID.to_string() +
                            L" starts at frame 1152921504606846976, beyond"),
                  std::wstring::npos)
            << failure.what();
    }
    // Even asking whether there is a timecode reads its start, so callers must expect the
    // exception here too.
    EXPECT_THROW(mob.HasTimeCode(), Exceptions::InvalidFile);
}

} // namespace
} // namespace Moravel14::Zuvo::Generic
