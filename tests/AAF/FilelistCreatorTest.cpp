/*
 * Checks the file list that AAF::FilelistCreator makes from a sample asset: its tracks, physical
 * source, durations, attributes, sound labels and refusals. Each test takes its own sample asset,
 * mostly adjusts it, and reads the Built that build() returns. build() sets the policy and state
 * flags on a new creator before asking for the list, and ProvidedDescriptors supplies the
 * descriptors. Several tests change the same asset or policy again between builds, so their steps
 * depend on their order.
 */
#include "AAF/FilelistCreator.h"

#include "AAF/IAAFDescriptorCreator.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/Descriptors/Providers.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>
#include <Vantrel/FileWritingPolicy.h>

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace Moravel = Moravel14::Zuvo::Generic;
namespace Providers = Moravel::Descriptors::Providers;
namespace Structural = MXF::SDK::Metadata::Structural;
using Moravel::TrackIndex, Moravel::TrackKind;
using MXF::SDK::Templates::Rational32;
using MXF::SDK::Types::UMID32;
using MXF::SDK::Types::UniversalLabel;

/// The descriptors of the layer's own providers, or none at all.
class ProvidedDescriptors final : public AAF::IAAFDescriptorCreator {
public:
    explicit ProvidedDescriptors(bool givesNothing = false) : m_givesNothing(givesNothing) {}

    // Chooses the provider by the type tag alone. Picture and data take the track's edit rate,
    // while sound uses a fixed 48000/1 and takes just the channel count from the track.
    std::shared_ptr<Moravel::Descriptors::FileDescriptor>
    createTrackDescriptor(const EssenceTrackInfo& track) const override
    {
        if (m_givesNothing)
            return nullptr;
        switch (track.m_trackType) {
        case TrackInfo::ASSETINFO_TRACKTYPE_PICTURE:
            return Providers::DVDescriptorProvider(track.m_editRate, Providers::DVClass::DVBased50);
        case TrackInfo::ASSETINFO_TRACKTYPE_SOUND:
            // The cast is unchecked, so a track tagged as sound must really be a SoundTrackInfo.
            return Providers::PCMDescriptorProvider({48000, 1}, 24,
                                                    static_cast<const SoundTrackInfo&>(track).m_channelsCount);
        default: return Providers::DataDescriptorProvider(track.m_editRate, Providers::DataKind::ANC);
        }
    }

private:
    bool m_givesNothing;
};

struct Built {
    std::unique_ptr<Moravel::Filelist> filelist;
    // Starts at -2 to show whether the creator wrote a value; -1 would not do, as it already
    // stands for an unknown duration.
    long long ewcMaxDuration = -2;

    const Moravel::MediaTrack& track(std::size_t index) const { return filelist->tracks().at(index); }
};

// Uses a new creator, so no setting carries over between calls. Mind the adjacent flags:
// ewcFinished precedes snapshotMode, and swapping them still compiles.
Built build(const AssetInfo& asset, const FileWritingPolicy* policy = nullptr, bool keepFileMobIDs = false,
            bool ewcFinished = false, bool snapshotMode = false)
{
    AAF::FilelistCreator creator;
    creator.setFileWritingPolicy(policy);
    creator.setEWCFinished(ewcFinished);
    creator.setSnapshotMode(snapshotMode);
    Built built;
    built.filelist = creator.createFilelist(ProvidedDescriptors(), asset, built.ewcMaxDuration, keepFileMobIDs);
    return built;
}

/// The length that the master mob would give a source clip that the writer found to hold three units.
std::int64_t playedOnceWritten(const Moravel::MediaTrack& track)
{
    Moravel::MediaTrack written = track;
    written.sourceClip().length = 3;
    // Turns the clip's address into its index, which works because sourceClip() refers to an
    // element of segments(). With one leading filler the index is 1. It also fits the copy, whose
    // segments stand in the same order.
    const std::size_t clip = &track.sourceClip() - track.segments().data();
    return written.computeSegmentActiveDuration(clip);
}

// A sound track's index is the sum of the channels in the sound tracks before it, while picture
// tracks count one by one. Kinds are counted apart, so tracks in between do not disturb the sum.
TEST(FilelistCreator, NumbersTheTracksOfEachKindByChannelInTheAssetsOrder)
{
    const AssetInfo_ptr asset = sampleAsset();
    asset->m_multiChannelAudioInfo.reset();
    asset->m_tracks = {sampleSoundTrack(1, 4), samplePictureTrack(2), sampleSoundTrack(3, 2),
                       sampleSoundTrack(4, 0), sampleDataTrack(5),    samplePictureTrack(6)};
    const Built built = build(*asset);

    // The second sound track starts at 4 because the first holds channels 0 to 3. A sound track
    // without channels becomes kind Other.
    const struct {
        TrackIndex index;
        std::uint32_t channels;
    } expected[] = {{{TrackKind::Sound, 0}, 4}, {{TrackKind::Picture, 0}, 1}, {{TrackKind::Sound, 4}, 2},
                    {{TrackKind::Other, 0}, 0}, {{TrackKind::Data, 0}, 1},    {{TrackKind::Picture, 1}, 1}};
    ASSERT_EQ(built.filelist->tracks().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(built.track(i).trackIndex(), expected[i].index);
        EXPECT_EQ(built.track(i).monoChannelsCount(), expected[i].channels);
        EXPECT_EQ(built.track(i).editRate(), asset->m_tracks[i]->m_editRate);
    }
}

TEST(FilelistCreator, StartsAtTheAssetsPlaceInItsPhysicalSourceAndNamesItsMobs)
{
    const AssetInfo_ptr asset = sampleAsset();
    // Moves the start on by 25 frames. The starting timecode is then expected to be 25, not an
    // absolute time, while the tape keeps its own 10 * 3600 * 25 = 900000 frames.
    asset->m_startTimecode = MXF::SDK::Utils::TimeCode(25, asset->m_startTimecode.toFrameCounter() + 25, false);
    const Built built = build(*asset);
    const Moravel::Filelist& filelist = *built.filelist;

    EXPECT_EQ(filelist.GetStartingTC(), Moravel::TimeCode(25, false, 25, Rational32(25)));
    EXPECT_EQ(filelist.GetID(), Moravel::MobID(numberedUMID(3)));
    EXPECT_EQ(filelist.name(), L"Clip");
    EXPECT_EQ(filelist.projectEditRate(), Rational32(25));

    const Moravel::PhysicalMobDescription& physical = filelist.physicalMobDescription();
    EXPECT_EQ(physical.kind, Moravel::PhysicalMobDescription::Kind::Tape);
    EXPECT_EQ(physical.mobID, Moravel::MobID(numberedUMID(2)));
    EXPECT_EQ(physical.mobName, L"Tape 1");
    EXPECT_EQ(physical.timecode, Moravel::TimeCode(25, false, 10 * 3600 * 25, Rational32(25)));
    // Holds kind, slot and number. Numbers restart for each kind, so the sound tracks in slots 3
    // and 4 are 1 and 2. The timecode track comes last despite its lowest slot.
    const std::vector<std::tuple<TrackKind, std::uint32_t, std::uint32_t>> tracks = {{TrackKind::Picture, 2, 1},
                                                                                     {TrackKind::Sound, 3, 1},
                                                                                     {TrackKind::Sound, 4, 2},
                                                                                     {TrackKind::Data, 5, 1},
                                                                                     {TrackKind::Timecode, 1, 1}};
    ASSERT_EQ(physical.tracks.size(), tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const auto& [kind, slotID, number] = physical.tracks[i];
        EXPECT_EQ(std::tuple(kind, slotID, number), tracks[i]) << i;
    }

    for (const Moravel::MediaTrack& track : filelist.tracks())
        EXPECT_EQ(track.sourceClip().sourceMobID, physical.mobID);
    EXPECT_EQ(built.track(0).sourceClip().sourceSlotIDs(), std::vector<Moravel::SlotID>{2});
    // A sound clip of two channels names one source slot per channel, here the physical sound
    // slots listed above.
    EXPECT_EQ(built.track(1).sourceClip().monoSourceSlotIDs, (std::vector<Moravel::SlotID>{3, 4}));
}

// Building the same asset twice shows that missing identities are made anew each time, not derived
// from the asset.
TEST(FilelistCreator, GivesMobsWithoutAnIdentityANewOne)
{
    const AssetInfo_ptr asset = sampleAsset();
    asset->m_materialID = UMID32();
    asset->m_sourceInfo.m_physicalSourceID = UMID32();
    asset->m_sourceInfo.m_physicalSourceDescriptor = SourceInfo::ImportDescriptor;
    asset->m_sourceInfo.m_physicalSourceTracks.clear();
    asset->m_tracks.front()->m_physicalSourceTrackIDs.clear();
    const Built first = build(*asset);
    const Built second = build(*asset);

    EXPECT_TRUE(first.filelist->GetID());
    EXPECT_NE(first.filelist->GetID(), second.filelist->GetID());
    const Moravel::PhysicalMobDescription& physical = first.filelist->physicalMobDescription();
    EXPECT_EQ(physical.kind, Moravel::PhysicalMobDescription::Kind::Import);
    EXPECT_TRUE(physical.mobID);
    EXPECT_NE(physical.mobID, second.filelist->physicalMobDescription().mobID);
    ASSERT_EQ(physical.tracks.size(), 1u);
    EXPECT_EQ(physical.tracks.front().kind, TrackKind::Timecode);
    EXPECT_EQ(first.track(0).sourceClip().sourceMobSlotID, Moravel::MediaSegment::noSourceSlot);
    EXPECT_NE(first.track(0).ownerMobID(), second.track(0).ownerMobID());
}

TEST(FilelistCreator, KeepsTheFileMobIDsOfThePackagesWhenAsked)
{
    const AssetInfo_ptr asset = sampleAsset();
    for (std::uint8_t i = 0; i < asset->m_tracks.size(); ++i)
        asset->m_tracks[i]->m_packageUID = numberedUMID(10 + i);
    const Built built = build(*asset, nullptr, true);
    for (std::uint8_t i = 0; i < asset->m_tracks.size(); ++i)
        EXPECT_EQ(built.track(i).ownerMobID(), Moravel::MobID(numberedUMID(10 + i)));

    // One null ID is enough to refuse the whole list, even though the first track's is valid.
    asset->m_tracks[1]->m_packageUID = UMID32();
    EXPECT_THROW_MESSAGE(build(*asset, nullptr, true), Exceptions::InvalidValue,
                         L"keepFileMobID requires m_packageUID to be non-null");
}

// Filler lengths are given in seconds and come out in edit units: at 25 units per second, 1/25 s
// is 1 unit and 2/5 s is 10.
TEST(FilelistCreator, SurroundsTheMediaWithItsFillers)
{
    const AssetInfo_ptr asset = sampleAsset();
    asset->m_tracks[0]->m_preFillerLength = {1, 25};
    asset->m_tracks[0]->m_postFillerLength = {2, 5};
    // A zero length must add no segment, so the sound track keeps its clip alone.
    asset->m_tracks[1]->m_preFillerLength = 0;
    const Built built = build(*asset);

    const std::vector<Moravel::MediaSegment>& picture = built.track(0).segments();
    ASSERT_EQ(picture.size(), 3u);
    EXPECT_TRUE(picture[0].isFiller());
    EXPECT_EQ(picture[0].length, 1);
    EXPECT_FALSE(picture[1].isFiller());
    EXPECT_EQ(picture[1].length, Moravel::unknownLength);
    EXPECT_EQ(picture[2].length, 10);
    EXPECT_EQ(built.track(1).segments().size(), 1u);
}

// Tells two effects apart. A forced duration wins over the three units in the file, so 250 is
// played. An estimate is merely stored beforehand, and 3 is played once written.
TEST(FilelistCreator, ForcesAndEstimatesDurationsAsThePolicyAndStateSay)
{
    // Without a policy, snapshot mode forces the duration; with one optimized for reading while
    // writing, the finished flag does. The fifth row sets both flags but lacks that option, so
    // nothing is forced. Encoding the expected duration gives the estimate. At 25 units per
    // second, 7750 is 310 seconds, 300 more than the clip's ten.
    const struct {
        bool hasPolicy, readWhileWrite, expected, snapshot, finished;
        std::int64_t played;      // once the file holds three units
        std::int64_t stored;      // before it holds any
        long long ewcMaxDuration; // -2 when left alone
    } cases[] = {
        {false, false, false, true, false, 250, 250, -2}, {false, false, false, false, false, 3, -1, -2},
        {true, true, false, false, true, 250, 250, 7750}, {true, true, false, false, false, 3, -1, 7750},
        {true, false, false, true, true, 3, -1, -2},      {true, false, true, false, false, 3, 250, -2},
        {true, true, true, false, false, 3, 250, 7750},
    };
    const AssetInfo_ptr asset = sampleAsset();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hasPolicy << c.readWhileWrite << c.expected << c.snapshot << c.finished);
        FileWritingPolicy policy;
        policy.setOptimizeForReadWhileWrite(c.readWhileWrite);
        policy.setEncodeExpectedDuration(c.expected);
        // Here finished goes before snapshot, the reverse of their order in the table.
        const Built built = build(*asset, c.hasPolicy ? &policy : nullptr, false, c.finished, c.snapshot);
        EXPECT_EQ(playedOnceWritten(built.track(0)), c.played);
        EXPECT_EQ(built.track(0).storedDuration(), c.stored);
        EXPECT_EQ(built.ewcMaxDuration, c.ewcMaxDuration);
        EXPECT_EQ(built.filelist->ewcState().has_value(), c.ewcMaxDuration != -2);
    }
}

TEST(FilelistCreator, LimitsAGrowingClipByThePolicyOrItsDuration)
{
    FileWritingPolicy policy;
    policy.setOptimizeForReadWhileWrite(true);
    const AssetInfo_ptr asset = sampleAsset();

    // With the duration unknown, the limit becomes 180000 units, two hours at 25 per second, and
    // the known and stored durations stay unknown.
    asset->m_duration = -1;
    Built built = build(*asset, &policy);
    EXPECT_EQ(built.ewcMaxDuration, 180'000);
    EXPECT_EQ(built.filelist->ewcState()->maximumDuration, 180'000);
    EXPECT_EQ(built.filelist->ewcState()->knownDuration, Moravel::unknownLength);
    EXPECT_EQ(built.track(0).storedDuration(), Moravel::unknownLength);

    asset->m_duration = 10;
    // 60 seconds at 25 units give 1500. The policy's maximum replaces the limit derived from the
    // asset, which is 7750 for the same 250 units above.
    policy.setMaximumDuration({60, 1});
    built = build(*asset, &policy);
    EXPECT_EQ(built.ewcMaxDuration, 1500);
    EXPECT_EQ(built.filelist->ewcState()->knownDuration, 250);
    EXPECT_FALSE(built.filelist->ewcState()->serializesKnownDuration);
    {
        const ScopedFeature known(Utilities::Features::OPATOM_SERIALIZE_EWC_KNOWN_DURATION);
        EXPECT_TRUE(build(*asset, &policy).filelist->ewcState()->serializesKnownDuration);
    }

    // The setter stands outside the check, so it must accept the zero denominator; the refusal
    // comes from the build.
    policy.setMaximumDuration({60, 0});
    EXPECT_THROW_MESSAGE(build(*asset, &policy), Exceptions::InvalidValue, L"cannot have zero denoinator.");
}

// An asset without tracks still yields a file list. Attributes keep the order of the tagged
// values, so Take is at index 1.
TEST(FilelistCreator, GivesTheTaggedValuesAsUserAttributes)
{
    const AssetInfo_ptr asset = sampleAsset();
    asset->m_tracks.clear();
    asset->m_taggedValues = {{L"Scene", L"12"}, {L"Take", L"3"}};
    const Built built = build(*asset);
    EXPECT_TRUE(built.filelist->tracks().empty());
    ASSERT_EQ(built.filelist->attributes().size(), 2u);
    const Moravel::MobAttribute& take = built.filelist->attributes()[1];
    EXPECT_EQ(take.group, Moravel::userAttributeGroup);
    EXPECT_EQ(take.name, L"Take");
    EXPECT_EQ(take.value, Moravel::MobAttribute::Value(L"3"));

    asset->m_taggedValues.emplace_back(L"", L"x");
    EXPECT_THROW_MESSAGE(build(*asset), Exceptions::InvalidValue, L"User tag name shall not be empty.");
}

// Link IDs form a chain: the channel points to its group, 100, and the group to its parent, 200.
// The descriptor lists them from the channels upwards.
TEST(FilelistCreator, LabelsEachSoundDescriptorWithItsChannelsThenTheirGroups)
{
    const AssetInfo_ptr asset = sampleAsset();
    const Built built = build(*asset);
    const Moravel::Descriptors::FileDescriptor& descriptor = *built.track(1).sourceClip().mediaDescriptor;

    const std::vector<Structural::SubDescriptor*> labels = descriptor.linkedSubDescriptors();
    ASSERT_EQ(labels.size(), 4u);
    // A label of another kind or in another place makes its cast null, and the assertion below
    // stops the test before it is dereferenced.
    const auto* left = dynamic_cast<const Structural::AudioChannelLabelSubDescriptor*>(labels[0]);
    const auto* right = dynamic_cast<const Structural::AudioChannelLabelSubDescriptor*>(labels[1]);
    const auto* group = dynamic_cast<const Structural::SoundfieldGroupLabelSubDescriptor*>(labels[2]);
    const auto* parent = dynamic_cast<const Structural::GroupOfSoundfieldGroupsLabelSubDescriptor*>(labels[3]);
    ASSERT_TRUE(left && right && group && parent);
    EXPECT_EQ(left->mcaTagSymbol(), L"ch1");
    EXPECT_EQ(right->mcaChannelID(), 2u);
    EXPECT_EQ(right->soundfieldGroupLinkID(), numberedUUID(100));
    EXPECT_EQ(group->mcaLinkID(), numberedUUID(100));
    EXPECT_EQ(group->groupOfSoundfieldGroupsLinkID(), std::vector{numberedUUID(200)});
    EXPECT_EQ(parent->mcaTagSymbol(), L"ggMPg");
    EXPECT_FALSE(parent->mcaTagName().has_value());
    EXPECT_TRUE(built.track(0).sourceClip().mediaDescriptor->linkedSubDescriptors().empty());

    asset->m_multiChannelAudioInfo.reset();
    EXPECT_TRUE(build(*asset).track(1).sourceClip().mediaDescriptor->linkedSubDescriptors().empty());
}

TEST(FilelistCreator, GivesEveryDescriptorTheLegacyContainerLabelWhenToggled)
{
    const AssetInfo_ptr asset = sampleAsset();
    // Copied by value because the Built it comes from is a temporary, gone after this statement.
    // It must be read before the feature is set.
    const UniversalLabel providers = *build(*asset).track(0).sourceClip().mediaDescriptor->essenceContainer();
    // Makes sure the provider's label differs to begin with; otherwise the loop below could pass
    // without the toggle having any effect.
    EXPECT_NE(providers, Moravel::Descriptors::legacyEssenceContainer);

    const ScopedFeature legacy(Utilities::Features::MORAVEL14_LEGACY_ESSENCE_CONTAINER_LABEL);
    const Built built = build(*asset);
    for (const Moravel::MediaTrack& track : built.filelist->tracks())
        EXPECT_EQ(track.sourceClip().mediaDescriptor->essenceContainer(), Moravel::Descriptors::legacyEssenceContainer);
}

// Each case spoils one thing. Those that alter an asset take a fresh one, so that an earlier
// change cannot cause the wrong error.
TEST(FilelistCreator, RefusesWhatItCannotDescribe)
{
    long long unused = 0;
    // Replaces build() here, because that helper has no way to ask for null descriptors.
    const auto refuses = [&](const AssetInfo& asset, const FileWritingPolicy* policy = nullptr,
                             bool givesNothing = false) {
        AAF::FilelistCreator creator;
        creator.setFileWritingPolicy(policy);
        creator.createFilelist(ProvidedDescriptors(givesNothing), asset, unused, false);
    };
    const AssetInfo_ptr asset = sampleAsset();

    FileWritingPolicy cached;
    cached.setUseDirectFileIO(false);
    EXPECT_THROW_MESSAGE(refuses(*asset, &cached), Exceptions::OperationNotAllowed,
                         L"Setting UseDirectFileIO option to false is not allowed");
    EXPECT_THROW_MESSAGE(refuses(*asset, nullptr, true), Exceptions::InvalidStructure,
                         L"Couldn't create Moravel14::MediaDescriptor for track id '1'.");

    const AssetInfo_ptr compound = sampleAsset();
    compound->m_tracks.push_back(std::make_shared<CompoundTrackInfo>());
    EXPECT_THROW_MESSAGE(refuses(*compound), Exceptions::Assertion, L"Unexpected trackType at this stage of 2 ");

    const AssetInfo_ptr odd = sampleAsset();
    odd->m_sourceInfo.m_physicalSourceTracks[1]->m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND;
    EXPECT_THROW_MESSAGE(refuses(*odd), Exceptions::InvalidFormat,
                         L"Unexpected physical track info of type 'Compound'.");

    const AssetInfo_ptr timeless = sampleAsset();
    // Source tracks may be empty, as the import case shows, but a missing timecode track is
    // refused.
    timeless->m_sourceInfo.m_physicalSourceTimecodeTrack.reset();
    EXPECT_THROW(refuses(*timeless), Exceptions::InvalidState);
}

} // namespace
