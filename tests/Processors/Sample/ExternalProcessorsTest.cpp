/*
 * Checks the two processors that connect a pipeline with samples supplied or taken by a host
 * program. ExternalSourceProcessor reads host sources into registered sinks, and
 * ExternalTargetProcessor reads registered sources into the host's sinks or queues. Both are
 * driven by calls to nextIteration, which returns false once there is nothing more to do, and
 * their sources or sinks are registered before the first call. List-backed sources and collecting
 * sinks are shared between a test and the processor, so a test can add units or look at results
 * between passes. Further tests cover abort, refresh and refused set-ups.
 */
#include "DataIO/Interop.h"
#include "DataIO/PushPullAdapter.h"
#include "Model/AssetInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "PresetsAndOverrides/Parameters.h"
#include "Processors/Sample/ExternalSourceProcessor.h"
#include "Processors/Sample/ExternalTargetProcessor.h"
#include "Sample/SampleBasedInputAsset.h"
#include "Sample/SampleBasedPullOutputAsset.h"
#include "Sample/SampleBasedPushOutputAsset.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

#include <thread>

namespace {

using namespace Vantrel;
using namespace TestSupport;
using Processors::Sample::ExternalSourceProcessor;
using Processors::Sample::ExternalTargetProcessor;

// The position in the vector becomes the track index that registration and trackInfo use. It is
// independent of the track IDs given to the sample tracks.
AssetInfo_ptr assetOf(std::vector<EssenceTrackInfo_ptr> tracks)
{
    auto asset = std::make_shared<AssetInfo>();
    asset->m_tracks = std::move(tracks);
    return asset;
}

/// Picture, stereo sound, and mono sound.
AssetInfo_ptr threeTracks()
{
    return assetOf({samplePictureTrack(1), sampleSoundTrack(2, 2), sampleSoundTrack(3, 1)});
}

// Keeps the closing false as well, so the result has one entry per call. It returns only when the
// processor reports its end: with a source that stays open and empty it would loop forever, so the
// tests of waiting call nextIteration themselves.
std::vector<bool> iterateToTheEnd(Processors::ProcessorControl& control)
{
    std::vector<bool> results;
    while (results.emplace_back(control.nextIteration()))
        ;
    return results;
}

// Gives the three input tracks an empty, open source each. Tests fill them or mark them as ended,
// then register sinks for just the tracks that they want served.
class ExternalSource : public LibraryTest {
protected:
    ExternalSource() : input(threeTracks())
    {
        for (std::size_t track = 0; track < 3; ++track) {
            sources.push_back(std::make_shared<ListSource>());
            input.setTrackSource(track, sources.back());
        }
    }

    // Returns the sink that the processor was given, so the test sees units and the closed state
    // as the processor changes them.
    std::shared_ptr<CollectingSink> registerSink(ExternalSourceProcessor& processor, std::size_t track)
    {
        auto sink = std::make_shared<CollectingSink>();
        processor.registerOutputTrackSink(track, sink);
        return sink;
    }

    Sample::SampleBasedPullInputAsset input;
    // The same objects that the input holds. Assigning through a pointer changes the contents in
    // place, so a source can still be filled after the processor has been built.
    std::vector<std::shared_ptr<ListSource>> sources;
};

// The sources hold 3, 4 and 1 units, and only tracks 0 and 2 have sinks. Track 2 ends early
// without stopping track 0, and the unread track 1, the longest, does not prolong the run.
TEST_F(ExternalSource, ServesTheRegisteredTracksInLockstepUntilTheLastEnds)
{
    ExternalSourceProcessor processor(emptySession(), L"S", input);
    // The sinks are registered in descending order on purpose of the check: units have to follow
    // the track index and not the order of registration.
    const auto sink2 = registerSink(processor, 2);
    const auto sink0 = registerSink(processor, 0);
    *sources[0] = ListSource(numberedUnits(3, 0, 0));
    *sources[1] = ListSource(numberedUnits(4, 0, 1));
    *sources[2] = ListSource(numberedUnits(1, 0, 2));

    // Three passes deliver the units of track 0, and a fourth finds the end and returns false.
    // That is why there are four results but three processed edit units.
    EXPECT_THAT(iterateToTheEnd(processor), testing::ElementsAre(true, true, true, false));
    EXPECT_EQ(processor.processedEditUnitsCount(), 3u) << "the pass in which the last track ends does not count";
    EXPECT_EQ(sink0->units(), numberedUnits(3, 0, 0));
    EXPECT_EQ(sink2->units(), numberedUnits(1, 0, 2));
    EXPECT_TRUE(sink0->closed() && sink2->closed());
    EXPECT_EQ(sources[1]->remaining(), 4u) << "a track without a sink is never read";

    // Registration is closed once the iterations have begun, even for a track that has no sink
    // yet.
    EXPECT_THROW_MESSAGE(processor.registerOutputTrackSink(1, std::make_shared<CollectingSink>()),
                         Exceptions::InvalidState, L"already initialized");
}

// An empty unit and the end of a stream both carry no bytes, so the processor must ask the source
// whether it has ended and not judge by size.
TEST_F(ExternalSource, ForwardsAUnitWithoutBytesThatIsNotTheEnd)
{
    ExternalSourceProcessor processor(emptySession(), L"S", input);
    const auto sink = registerSink(processor, 0);
    sources[0]->push(DataIO::ElementUnit());
    sources[0]->push(unitOf({7}));
    sources[0]->setEnded(true);

    // The first pass forwards 0 bytes, the second 1 byte, and the third finds the end.
    EXPECT_THAT(iterateToTheEnd(processor), testing::ElementsAre(true, true, false));
    EXPECT_EQ(sink->sizes(), (std::vector<std::uint64_t>{0, 1}));
}

// Separates the return value from progress: true means only that the processor is not finished,
// while the count tells whether a unit has moved.
TEST_F(ExternalSource, WaitsForASourceThatHasNothingYet)
{
    ExternalSourceProcessor processor(emptySession(), L"S", input);
    const auto sink = registerSink(processor, 0);

    EXPECT_TRUE(processor.nextIteration()) << "an open source without units is not at its end";
    EXPECT_EQ(processor.processedEditUnitsCount(), 0u);
    EXPECT_FALSE(sink->closed());
    sources[0]->setEnded(true);
    EXPECT_FALSE(processor.nextIteration());
    EXPECT_TRUE(sink->closed());
}

// One sink is already closed by its own end when the abort comes, and the other is still open with
// 4 of its 5 units unread. The abort must close the open one and deliver nothing more.
TEST_F(ExternalSource, ClosesTheOpenSinksOnAbort)
{
    ExternalSourceProcessor processor(emptySession(), L"S", input);
    const auto sink0 = registerSink(processor, 0);
    const auto sink1 = registerSink(processor, 1);
    *sources[0] = ListSource(numberedUnits(5));
    sources[1]->setEnded(true);

    EXPECT_TRUE(processor.nextIteration());
    EXPECT_TRUE(sink1->closed());
    EXPECT_TRUE(processor.attemptToAbort());
    // The sink of track 0 is checked after this call, which returns false although its source
    // still has units.
    EXPECT_FALSE(processor.nextIteration());
    EXPECT_TRUE(sink0->closed());
    EXPECT_EQ(sink0->units().size(), 1u);
}

TEST_F(ExternalSource, RefusesWhatItCannotDo)
{
    ExternalSourceProcessor processor(emptySession(), L"S", input);
    EXPECT_FALSE(processor.nextIteration()) << "without sinks";
    // The valid indices are 0 to 2, so 3 is the first one outside.
    EXPECT_THROW_MESSAGE(processor.trackInfo(3), Exceptions::IndexOutOfBounds,
                         L"TrackIndex was bigger than tracks count.");
    EXPECT_THROW_MESSAGE(processor.forceDetectBoundedEditUnitSize({}), Exceptions::OperationNotAllowed,
                         L"ExternalSourceProcessor doesn't support the ForceDetectBoundedEditUnitSize option.");
    // Null means that there are no overrides and is accepted. Only an actual object is refused,
    // which the next step checks.
    processor.setOverrides(nullptr);
    try {
        processor.setOverrides(std::make_shared<PresetsAndOverrides::SourceOverrides>());
        ADD_FAILURE() << "source overrides of host samples taken";
    } catch (const Exceptions::OperationNotAllowed& refused) {
        EXPECT_STREQ(refused.message(), L"ExternalSourceProcessor doesn't support SourceOverrides.");
    }

    // The first processor has already been iterated, and a late registration is refused for that
    // reason alone. A new one lets the two messages about the sink itself come through.
    ExternalSourceProcessor fresh(emptySession(), L"S", input);
    registerSink(fresh, 0);
    EXPECT_THROW_MESSAGE(fresh.registerOutputTrackSink(0, std::make_shared<CollectingSink>()), Exceptions::InvalidState,
                         L"Track for given index was already assigned to an output sink.");
    EXPECT_THROW_MESSAGE(fresh.registerOutputTrackSink(1, nullptr), Exceptions::InvalidState,
                         L"Attempting to register a nullptr sink in ExternalSourceProcessor.");
}

// The processor fills in a missing pre-charge in its own description only. A value that is
// present, here 2/25 on track 1, is passed on as it is.
TEST_F(ExternalSource, GivesTracksWithoutAPreChargeOneOfZero)
{
    input.assetInfo()->m_tracks[1]->m_framePreCharge = Rational64(2, 25);
    const ExternalSourceProcessor processor(emptySession(), L"S", input);

    const AssetInfo_const_ptr output = processor.outputAssetInfo();
    EXPECT_EQ(output->m_tracks[0]->m_framePreCharge, Rational64(0, 1));
    EXPECT_EQ(output->m_tracks[1]->m_framePreCharge, Rational64(2, 25));
    EXPECT_FALSE(input.assetInfo()->m_tracks[0]->m_framePreCharge.has_value()) << "the input keeps its own";
}

/// Remembers the descriptions that it is told of.
struct DescriptionListener final : IMediaAssetDescriptionListener {
    void onMediaAssetDescriptionUpdated(const unsigned char* data, std::size_t size) override
    {
        // The size is passed along because the data comes as a pointer and a length, so the copy
        // does not depend on a terminating zero.
        descriptions.emplace_back(reinterpret_cast<const char*>(data), size);
    }
    std::vector<std::string> descriptions;
};

// Holds both ends of the target processor: the host's sinks, which receive the units, and the
// sources that feed it. Both lists are indexed like the tracks.
class ExternalTarget : public LibraryTest {
protected:
    /// A sink of the host at each index, in a push output.
    void mapSinks(Sample::SampleBasedPushOutputAsset& asset, std::size_t count)
    {
        for (std::size_t index = 0; index < count; ++index) {
            sinks.push_back(std::make_shared<CollectingSink>());
            // The asset takes the interface of the host side, so the collecting sink is wrapped,
            // while the list keeps the original for inspection.
            asset.setTrackSink(index, DataIO::adapt_sink(DataIO::ElementUnitSink_ptr(sinks.back())));
        }
    }

    /// A source for each track, which ends after its units.
    void feed(ExternalTargetProcessor& processor, const std::vector<Units>& units)
    {
        // Registers as many sources as there are unit lists, starting at index 0, so the lists
        // have to be in the order of the processor's tracks.
        for (std::size_t track = 0; track < units.size(); ++track) {
            sources.push_back(std::make_shared<ListSource>(units[track]));
            processor.registerInputTrackSource(track, sources.back());
        }
    }

    std::vector<std::shared_ptr<CollectingSink>> sinks;
    std::vector<std::shared_ptr<ListSource>> sources;
};

// The asset starts with a listener and no tracks. Building the processor hands it the target's
// tracks and tells the listener once, before any unit is written.
TEST_F(ExternalTarget, GivesAnUndescribedHostTheTargetsTracks)
{
    auto listener = Core::makeShared<DescriptionListener>();
    Sample::SampleBasedPushOutputAsset asset(listener);
    mapSinks(asset, 3);
    const AssetInfo_ptr tracks = sampleAsset();
    ExternalTargetProcessor processor(emptySession(), L"T", tracks, asset);

    EXPECT_EQ(asset.assetInfo(), tracks);
    ASSERT_EQ(listener->descriptions.size(), 1u);
    EXPECT_THAT(listener->descriptions[0], testing::HasSubstr("MediaAssetDescription"));
    feed(processor, {numberedUnits(2, 0, 0), numberedUnits(2, 0, 1), numberedUnits(2, 0, 2)});
    // Two units take two passes, and the second returns false although it still writes. Unlike the
    // source processor, the target needs no extra pass to find the end.
    EXPECT_THAT(iterateToTheEnd(processor), testing::ElementsAre(true, false));
    for (std::size_t track = 0; track < 3; ++track) {
        EXPECT_EQ(sinks[track]->units(), numberedUnits(2, 0, static_cast<std::uint8_t>(track)));
        EXPECT_TRUE(sinks[track]->closed());
    }
    EXPECT_NE(dynamic_cast<const ISampleBasedPushOutputAsset*>(processor.resultingAsset().get()), nullptr);
}

// The host lists sound before picture and the target lists them the other way round. Tracks are
// paired by essence kind, so target track 0 ends up in host sink 1 and track 1 in sink 0; the
// differing track IDs do not prevent it.
TEST_F(ExternalTarget, WritesEachTrackIntoTheHostsTrackOfItsKind)
{
    Sample::SampleBasedPushOutputAsset asset(assetOf({sampleSoundTrack(5, 2), samplePictureTrack(6)}));
    mapSinks(asset, 2);
    ExternalTargetProcessor processor(emptySession(), L"T", assetOf({samplePictureTrack(1), sampleSoundTrack(2, 2)}),
                                      asset);
    feed(processor, {numberedUnits(1, 0, 0), numberedUnits(1, 0, 1)});
    iterateToTheEnd(processor);

    EXPECT_EQ(sinks[1]->units(), numberedUnits(1, 0, 0)) << "the picture";
    EXPECT_EQ(sinks[0]->units(), numberedUnits(1, 0, 1)) << "the sound";
}

// The two refusals have different causes. A described host is matched by kind, and a picture finds
// no partner among two sound tracks. A host without a description has no kinds to match, so the
// number of sinks has to equal the number of tracks.
TEST_F(ExternalTarget, RefusesAHostLayoutThatDoesNotFit)
{
    Sample::SampleBasedPushOutputAsset sounds(assetOf({sampleSoundTrack(5, 2), sampleSoundTrack(6, 2)}));
    mapSinks(sounds, 2);
    EXPECT_THROW_MESSAGE(ExternalTargetProcessor(emptySession(), L"T", assetOf({samplePictureTrack(1)}), sounds),
                         Exceptions::InvalidStructure,
                         L"Failed to map incoming track info to a in-file track of the same essence kind.");

    // The braces matter: with parentheses the line would declare a function and not an object. The
    // typed null pointer stands for a host that has not described its tracks.
    Sample::SampleBasedPushOutputAsset undescribed{AssetInfo_const_ptr()};
    mapSinks(undescribed, 3);
    EXPECT_THROW_MESSAGE(ExternalTargetProcessor(emptySession(), L"T",
                                                 assetOf({samplePictureTrack(1), sampleSoundTrack(2, 2)}), undescribed),
                         Exceptions::InvalidElementLength,
                         L"Number of sources (2) doesn't match the number of configured sinks (3).");
}

// A track with a longer pre-charge starts earlier. The picture is two units ahead of the sound, so
// it is written alone for two passes, after which both advance together and end in the same pass.
TEST_F(ExternalTarget, DeliversThePreChargeFirst)
{
    Sample::SampleBasedPushOutputAsset asset{AssetInfo_const_ptr()};
    mapSinks(asset, 2);
    const AssetInfo_ptr tracks =
        assetOf({withPreCharge(*samplePictureTrack(1), 2), withPreCharge(*sampleSoundTrack(2, 2), 0)});
    ExternalTargetProcessor processor(emptySession(), L"T", tracks, asset);
    feed(processor, {numberedUnits(4, 0, 0), numberedUnits(2, 0, 1)});

    std::vector<std::pair<std::size_t, std::size_t>> written;
    // The body runs only after a pass that returned true, so the last pass leaves no entry. The
    // counts go (1, 0), (2, 0), (3, 1), and the unrecorded fourth pass brings the sound to its 2
    // units.
    while (processor.nextIteration())
        written.emplace_back(sinks[0]->units().size(), sinks[1]->units().size());
    EXPECT_THAT(written, testing::ElementsAre(std::pair(1, 0), std::pair(2, 0), std::pair(3, 1)));
    EXPECT_EQ(sinks[1]->units().size(), 2u);
}

// The opposite of the source processor, which forwards a unit without bytes: here it does not
// reach the host, and the unit after it is still written.
TEST_F(ExternalTarget, DropsEmptyUnits)
{
    Sample::SampleBasedPushOutputAsset asset{AssetInfo_const_ptr()};
    mapSinks(asset, 1);
    ExternalTargetProcessor processor(emptySession(), L"T", assetOf({sampleSoundTrack(2, 2)}), asset);
    auto source = std::make_shared<ListSource>();
    source->push(DataIO::ElementUnit());
    source->push(unitOf({1, 2}));
    source->setEnded(true);
    processor.registerInputTrackSource(0, source);

    iterateToTheEnd(processor);
    EXPECT_EQ(sinks[0]->units(), (Units{{1, 2}}));
}

// A write that waits on a full queue blocks the thread that iterates, so the abort has to come
// from another thread and has to wake it.
TEST_F(ExternalTarget, AbortReleasesAWriteThatWaitsForTheHost)
{
    Sample::SampleBasedPullOutputAsset asset(assetOf({sampleSoundTrack(2, 2)}));
    // A limit of one makes the queue fill with the first unit, so the blocked state is reached
    // without a reader.
    asset.setMaximumReadAhead(1);
    const DataIO::IQVSource_ptr hostSource = asset.trackSource(0);
    ExternalTargetProcessor processor(emptySession(), L"T", asset.assetInfo(), asset);
    // Each unit fills the queue of one edit unit, so the second write waits for a host that never reads.
    const Bytes big(4 << 20, 1);
    feed(processor, {{big, big, big}});

    // The loop runs on its own thread because it blocks in the second write. The objects that it
    // refers to are locals of the test and outlive it, as the thread is joined below.
    std::thread target([&] { iterateToTheEnd(processor); });
    // Waits until the processor reports that it is held up by the host, so that the abort meets a
    // waiting write and not one that is yet to come.
    while (!processor.isHangExternal())
        std::this_thread::yield();
    processor.attemptToAbort();
    // Returns only if the abort has released the write. The state is checked after it, when the
    // other thread can no longer change anything.
    target.join();
    EXPECT_FALSE(processor.isHangExternal());
    EXPECT_TRUE(hostSource->endOfStream()) << "the host's reader sees the end at once";
    EXPECT_FALSE(processor.nextIteration());
}

// Here the host pulls from queues. Breaking the iteration ends them so that waiting readers
// return, and the refresh opens the same queues again for the changed tracks.
TEST_F(ExternalTarget, TellsTheHostOfARefreshAndReopensItsQueues)
{
    // Takes the sources of all tracks again at each notification, so the length of the list also
    // tells how often the host was told: 3 after the first time, 6 after the second.
    struct TakeSources final : IMediaAssetDescriptionListener {
        void onMediaAssetDescriptionUpdated(const unsigned char*, std::size_t) override
        {
            for (std::size_t track = 0; track < asset->trackCount(); ++track)
                sources.push_back(asset->trackSource(track));
        }
        Sample::SampleBasedPullOutputAsset* asset = nullptr;
        std::vector<DataIO::IQVSource_ptr> sources;
    };
    auto taker = Core::makeShared<TakeSources>();
    Sample::SampleBasedPullOutputAsset asset(taker);
    // The asset needs the listener to be built, so the pointer back can only be set afterwards. It
    // must be set before the processor is made, whose constructor already sends the first
    // notification.
    taker->asset = &asset;
    ExternalTargetProcessor processor(emptySession(), L"T", sampleAsset(), asset);
    ASSERT_EQ(taker->sources.size(), 3u);

    processor.breakIteration();
    EXPECT_TRUE(taker->sources[0]->endOfStream()) << "a reader that waits sees the end";
    const SoundTrackInfo_ptr mono = sampleSoundTrack(2, 1);
    // The new tracks are passed between start and finish, by index. Only track 1 changes here,
    // from the sample asset's sound to mono, yet the host is told of all tracks again.
    processor.startRefresh();
    processor.refresh(1, mono);
    processor.finishRefresh();

    EXPECT_EQ(processor.trackInfo(1)->m_trackID, mono->m_trackID);
    EXPECT_EQ(std::dynamic_pointer_cast<const SoundTrackInfo>(processor.trackInfo(1))->m_channelsCount, 1u);
    EXPECT_EQ(taker->sources.size(), 6u) << "told once at the start and once after the refresh";
    // This is the source taken at the first notification, so a reader that kept it can go on after
    // the refresh.
    EXPECT_FALSE(taker->sources[0]->endOfStream()) << "reopened";
}

// The host exchanges its sinks while it is being told, so the processor has to look them up again
// after the notification. If it kept the earlier ones, the remaining units would go to sinks that
// the host has let go.
TEST_F(ExternalTarget, WritesIntoTheSinksThatAHostMapsWhenToldOfARefresh)
{
    /// Maps a new sink for every track each time it is told of the tracks.
    struct MapSinks final : IMediaAssetDescriptionListener {
        void onMediaAssetDescriptionUpdated(const unsigned char*, std::size_t) override
        {
            // Starts a new group for this notification, so the earlier sinks stay available for
            // comparison.
            std::vector<std::shared_ptr<CollectingSink>>& mapped = sinks.emplace_back();
            for (std::size_t track = 0; track < asset->trackCount(); ++track) {
                mapped.push_back(std::make_shared<CollectingSink>());
                asset->setTrackSink(track, DataIO::adapt_sink(DataIO::ElementUnitSink_ptr(mapped.back())));
            }
        }
        Sample::SampleBasedPushOutputAsset* asset = nullptr;
        std::vector<std::vector<std::shared_ptr<CollectingSink>>> sinks;
    };
    auto host = Core::makeShared<MapSinks>();
    Sample::SampleBasedPushOutputAsset asset(host);
    host->asset = &asset;
    ExternalTargetProcessor processor(emptySession(), L"T", sampleAsset(), asset);
    feed(processor, {numberedUnits(3, 0, 0), numberedUnits(3, 0, 1), numberedUnits(3, 0, 2)});
    // One pass before the refresh puts one unit into each sink of the first group, which leaves
    // two for the second.
    ASSERT_TRUE(processor.nextIteration());

    processor.startRefresh();
    processor.refresh(1, sampleSoundTrack(2, 1));
    processor.finishRefresh();
    iterateToTheEnd(processor);

    ASSERT_EQ(host->sinks.size(), 2u);
    for (std::size_t track = 0; track < 3; ++track) {
        const Units units = numberedUnits(3, 0, static_cast<std::uint8_t>(track));
        // The three units of a track are split without loss or repetition: the first in the old
        // sink, the other two in the new one. The old sink is not closed by the processor, as only
        // the sinks mapped last belong to the run that ends.
        EXPECT_EQ(host->sinks[0][track]->units(), Units(units.begin(), units.begin() + 1)) << track;
        EXPECT_FALSE(host->sinks[0][track]->closed()) << "let go by the host";
        EXPECT_EQ(host->sinks[1][track]->units(), Units(units.begin() + 1, units.end())) << track;
        EXPECT_TRUE(host->sinks[1][track]->closed()) << track;
    }
}

} // namespace
