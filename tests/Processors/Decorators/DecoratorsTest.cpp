/*
 * Drives the track decorators around in-memory sources and compares what each sink collects with
 * the units the source was given. One fixture stacks five decorators, so that a track index seen
 * at the selector is translated on its way through the inserter and the remover to the source. The
 * other fixture wraps a source in the inserter alone, to test how long added tracks run. Tests set
 * up removals and selections first, preload where descriptions must already exist, and then run
 * the harness, which pushes the units into its sinks.
 */
#include "DataIO/Sources/SilenceSoundElementUnitSource.h"
#include "Model/DataTrackInfo.h"
#include "Processors/Decorators/SourceProcessorMetadataModifier.h"
#include "Processors/Decorators/SourceProcessorTrackInserter.h"
#include "Processors/Decorators/SourceProcessorTrackRemover.h"
#include "Processors/Decorators/TrackSelectorDecorator.h"
#include "Processors/Decorators/ZuvoFramingBoxesInserter.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TestProcessors.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::Exceptions;
using namespace Vantrel::Processors;
using namespace Vantrel::Processors::Decorators;
using testing::ElementsAre;

namespace {

using TrackIDs = std::vector<std::uint32_t>;

constexpr std::size_t unitsPerTrack = 10;

// The source and the expectations both build their units here from the track's ID, so a track that
// reaches the wrong sink shows up as a difference in content.
Units unitsOfTrack(std::uint32_t trackID)
{
    return numberedUnits(unitsPerTrack, 0, trackID);
}

/// A picture track with the ID 10, and sound tracks with the IDs 11 to 17.
AssetInfo_ptr eightTracks()
{
    const auto asset = std::make_shared<AssetInfo>();
    asset->m_tracks.push_back(samplePictureTrack(10));
    // Each ID is the track's index plus 10, so index 2 is ID 12. The expected lists in the tests
    // below depend on this.
    for (std::uint32_t id = 11; id <= 17; ++id)
        asset->m_tracks.push_back(sampleSoundTrack(id, 1));
    return asset;
}

// The source is returned without a preload. Tests that need its descriptions before the run
// preload it themselves.
std::shared_ptr<TestSourceProcessor> sourceOf(const AssetInfo& asset)
{
    std::vector<Units> units;
    for (const auto& track : asset.m_tracks)
        units.push_back(unitsOfTrack(track->m_trackID));
    return std::make_shared<TestSourceProcessor>(asset, units);
}

/// The IDs of the output's tracks, which the asset information must list too.
TrackIDs trackIDsOf(const SourcePushProcessor& processor)
{
    TrackIDs ofOutput;
    for (std::size_t index = 0; index < processor.pushOutput().trackCount(); ++index)
        ofOutput.push_back(processor.pushOutput().trackInfo(index)->m_trackID);
    TrackIDs ofAsset;
    const AssetInfo_const_ptr asset = processor.outputAssetInfo();
    for (const auto& track : asset->m_tracks)
        ofAsset.push_back(track->m_trackID);
    // A mismatch here is recorded without ending the test, so the caller still gets the output's
    // IDs for its own comparison.
    EXPECT_EQ(ofAsset, ofOutput);
    return ofOutput;
}

bool hasAllBoxes(const EssenceTrackInfo& track)
{
    // The cast is to a reference, so a track that is no picture track throws std::bad_cast instead
    // of returning false.
    const auto& picture = dynamic_cast<const PictureTrackInfo&>(track);
    return picture.m_sourceBox && picture.m_essenceBox && picture.m_validBox;
}

/// All five decorators around a source that is not preloaded, as a chain stacks them.
class DecoratorStack : public testing::Test {
protected:
    void addSilence()
    {
        const SoundTrackInfo_ptr track = sampleSoundTrack(1, 1);
        // Set only so that the check after addTrack can show that the inserter clears it, in the
        // very object it was handed.
        track->m_physicalSourceTrackIDs = {3};
        m_inserter->addTrack(std::make_shared<DataIO::SilenceSoundElementUnitSource>(*track), track);
        EXPECT_TRUE(track->m_physicalSourceTrackIDs.empty());
    }

    // Position in the list is the output's index. Outputs beyond the end of the list are not
    // looked at.
    void expectUnitsOfSourceTracks(const TrackIDs& ids)
    {
        for (std::size_t index = 0; index < ids.size(); ++index)
            EXPECT_EQ(m_harness.output(index).units(), unitsOfTrack(ids[index])) << index;
    }

    // The members are built in this order, each from those above it, and destroyed in reverse, so
    // the harness goes before the selector and the source. Keep the order when adding a layer.
    const AssetInfo_ptr m_asset = eightTracks();
    const std::shared_ptr<TestSourceProcessor> m_source = sourceOf(*m_asset);
    const std::shared_ptr<SourceProcessorTrackRemover> m_remover =
        std::make_shared<SourceProcessorTrackRemover>(std::make_shared<ZuvoFramingBoxesInserter>(m_source));
    const std::shared_ptr<SourceProcessorTrackInserter> m_inserter =
        std::make_shared<SourceProcessorTrackInserter>(m_remover);
    const std::shared_ptr<SourceProcessorMetadataModifier> m_modifier =
        std::make_shared<SourceProcessorMetadataModifier>(m_inserter);
    // The selector gets the description of all eight tracks, whatever the remover hides later and
    // the inserter adds.
    TrackSelectorDecorator m_selector{m_modifier, *m_asset};
    ProcessorHarness m_harness{m_selector};
};

} // namespace

TEST_F(DecoratorStack, EachSinkReceivesTheTrackThatItsIndexDescribes)
{
    const LogCapture log;
    // Indexes count in the source and do not shift after a removal: 5 and 2 are the IDs 15 and 12,
    // and a second removal of 5 is refused although six tracks remain.
    m_remover->removeTrack(5);
    m_remover->removeTrack(2);
    EXPECT_THROW_MESSAGE(m_remover->removeTrack(5), InvalidState, L"already removed. Received '5'.");
    m_harness.run();

    const TrackIDs remaining{10, 11, 13, 14, 16, 17};
    EXPECT_EQ(trackIDsOf(m_selector), remaining);
    expectUnitsOfSourceTracks(remaining);
    // Output 2 is now the source's index 3, ID 13, while the source's own index 2 is left without
    // a sink.
    EXPECT_EQ(m_selector.pushOutput().outputTrackSink(2).get(), &m_harness.output(2));
    EXPECT_EQ(m_source->outputTrackSink(2), nullptr);
    EXPECT_EQ(m_selector.processorControl().processedEditUnitsCount(), unitsPerTrack);
    EXPECT_THAT(log.lines(), ElementsAre(L"Processing started at the TrackSelectorDecorator. No track was selected, "
                                         L"all tracks are enabled."));

    EXPECT_EQ(m_selector.outputCapabilities(2), std::vector{m_source->trackInfo(3)});
    EXPECT_NO_THROW(m_selector.defineOutput(2, m_source->trackInfo(3)));
    // Six tracks remain, at the indexes 0 to 5, so 6 is the first one out of bounds.
    EXPECT_THROW_MESSAGE(m_remover->pushOutput().trackInfo(6), IndexOutOfBounds, L"Invalid trackIndex passed.");
}

TEST_F(DecoratorStack, ForwardsSettingsAndFailuresOfTheSource)
{
    const auto overrides = std::make_shared<PresetsAndOverrides::SourceOverrides>();
    const BoundsDetectionRules rules{{TrackInfo::ASSETINFO_TRACKTYPE_SOUND, true}};
    m_selector.setOverrides(overrides);
    m_selector.forceDetectBoundedEditUnitSize(rules);

    EXPECT_EQ(m_source->overrides(), overrides);
    EXPECT_EQ(m_source->boundsDetectionRules(), rules);
    EXPECT_THROW_MESSAGE(m_selector.seek(1), NotImplemented, L"does not support seeking.");
    // The source's name is followed by a suffix from the boxes inserter and one from the modifier.
    // The other three layers add nothing.
    EXPECT_STREQ(m_selector.objectName(), L"TestSource_ZuvoFramingBoxesInserter_MetadataModifier");
}

TEST_F(DecoratorStack, SelectsByIDAmongTheTracksThatTheRemoverLeft)
{
    const LogCapture log;
    // With ID 10 hidden, the IDs 11 to 17 move to the indexes 0 to 6. Selecting 17, 12 and then
    // index 1, which is 12 again, gives the indexes 1 and 6: sorted, and without the duplicate.
    m_remover->removeTrack(0);
    m_selector.selectTrackByID(17);
    m_selector.selectTrackByID(12);
    m_selector.selectTrack(1);
    EXPECT_THROW_MESSAGE(m_selector.selectTrackByID(99), NotFound, L"The given track ID 99 in");
    m_harness.run();

    EXPECT_THAT(trackIDsOf(m_selector), ElementsAre(12, 17));
    expectUnitsOfSourceTracks({12, 17});
    EXPECT_THAT(log.lines(),
                ElementsAre(L"Processing started at the TrackSelectorDecorator. Selected track indexes: 1 6."));
    // Once the run has started, the selection is fixed, by index as well as by ID.
    EXPECT_THROW(m_selector.selectTrack(0), InvalidState);
    EXPECT_THROW(m_selector.selectTrackByID(11), InvalidState);
}

TEST_F(DecoratorStack, IDOfAHiddenTrackIsNotFoundAsSoonAsTheSourceCanTell)
{
    m_remover->removeTrack(0);
    // Accepted because ID 10 is in the description given to the selector and the source is not
    // preloaded yet. After the preload the same call fails, and the run fails on the selection
    // made here.
    m_selector.selectTrackByID(10);
    m_source->preload();
    EXPECT_THROW(m_selector.selectTrackByID(10), NotFound);
    EXPECT_THROW_MESSAGE(m_harness.run(), NotFound, L"The given track ID 10 in");
}

TEST_F(DecoratorStack, SilenceAddedLaterPassesBehindTheSelection)
{
    m_selector.selectTrack(3);
    m_harness.preload();
    addSilence();
    addSilence();
    m_harness.run();

    // Both silent tracks were passed in with the ID 1. The inserter renumbers them from the
    // highest ID present, 17, to 18 and 19.
    EXPECT_THAT(trackIDsOf(m_selector), ElementsAre(13, 18, 19));
    expectUnitsOfSourceTracks({13});
    for (const std::size_t added : {1, 2}) {
        EXPECT_EQ(m_harness.output(added).units(), Units(unitsPerTrack, Bytes(1920 * 3)));
        EXPECT_TRUE(m_harness.output(added).closed());
    }
    // The inserter lists the eight source tracks at 0 to 7 and the silence at 8 and 9, so the
    // selector's output 2 is its track 9.
    EXPECT_EQ(m_selector.outputCapabilities(2), std::vector{m_inserter->pushOutput().trackInfo(9)});
    EXPECT_THROW_MESSAGE(m_selector.pushOutput().trackInfo(3), IndexOutOfBounds, L"Only 3 tracks are available.");
}

TEST_F(DecoratorStack, IndexBeyondTheSourceNeverSelectsAnAddedTrack)
{
    // The selection itself is not refused. Index 8 then becomes the silent track's index in the
    // inserter, yet the selector counts only the eight original tracks and throws when its output
    // is asked for.
    m_selector.selectTrack(8);
    m_harness.preload();
    addSilence();
    const wchar_t* const beyond =
        L"Mapped track index 8 from selected source track indexes out of bounds in TrackSelectorDecorator. Only 8 "
        L"original input tracks are available. The source creation listener selected it, and tracks are counted from "
        L"0 among those of the kinds that the target takes.";
    EXPECT_THROW_MESSAGE(m_selector.pushOutput().trackInfo(0), IndexOutOfBounds, beyond);
    EXPECT_THROW_MESSAGE(m_selector.outputAssetInfo(), IndexOutOfBounds, beyond);
}

TEST_F(DecoratorStack, CustomisedCopiesReplaceTheSourcesDescriptionsDownstreamOnly)
{
    m_harness.preload();
    EXPECT_THROW(m_modifier->customizeOutputTrackInfo(8), IndexOutOfBounds);
    // Before the first customisation, and after the refused one, the modifier hands on the output
    // of the layer below as the same object.
    EXPECT_EQ(&m_modifier->pushOutput(), &m_inserter->pushOutput());

    m_modifier->customizeOutputAssetInfo().m_materialName = L"Renamed";
    m_modifier->customizeOutputTrackInfo(1).m_trackID = 41;
    // A second call for the same index returns the copy made by the first, so 41 becomes 42 rather
    // than 11 becoming 12.
    ++m_modifier->customizeOutputTrackInfo(1).m_trackID;
    m_harness.run();

    EXPECT_THAT(trackIDsOf(m_selector), ElementsAre(10, 42, 12, 13, 14, 15, 16, 17));
    EXPECT_EQ(m_selector.outputAssetInfo()->m_materialName, L"Renamed");
    EXPECT_EQ(m_source->trackInfo(1)->m_trackID, 11u);
    EXPECT_FALSE(m_source->outputAssetInfo()->m_materialName);
    // Only the description changes: the output now labelled 42 still carries the units made for ID
    // 11.
    expectUnitsOfSourceTracks({10, 11});
}

TEST(FramingBoxesInserter, CompletesPictureTracksInCopiesAndOnlyWhereNeeded)
{
    const auto source = sourceOf(*eightTracks());
    source->preload();
    const ZuvoFramingBoxesInserter boxes(source);
    EXPECT_TRUE(hasAllBoxes(*boxes.pushOutput().trackInfo(0)));
    EXPECT_EQ(*boxes.outputAssetInfo()->m_tracks[0], *boxes.pushOutput().trackInfo(0));
    EXPECT_FALSE(hasAllBoxes(*source->trackInfo(0)));
    // Compared as pointers: a sound track needs no boxes and is passed on uncopied.
    EXPECT_EQ(boxes.pushOutput().trackInfo(1), source->trackInfo(1));
    EXPECT_THROW_MESSAGE(boxes.pushOutput().trackInfo(8), IndexOutOfBounds, L"Requested track index is greater");

    // This source starts from the completed description, so nothing is left to add and the
    // decorator returns the source's own objects.
    const auto complete = sourceOf(*boxes.outputAssetInfo());
    complete->preload();
    const ZuvoFramingBoxesInserter idle(complete);
    EXPECT_EQ(idle.outputAssetInfo(), complete->outputAssetInfo());
    EXPECT_EQ(idle.pushOutput().trackInfo(0), complete->trackInfo(0));
}

namespace {

/// A source with the IDs 1, 5 and 2, whose tracks have 7, 10 and 5 units and the second a pre-charge of 2.
class TrackInserter : public testing::Test {
protected:
    static std::shared_ptr<TestSourceProcessor> makeSource()
    {
        AssetInfo asset;
        asset.m_tracks = {sampleSoundTrack(1, 1), withPreCharge(*samplePictureTrack(5), 2), sampleDataTrack(2)};
        const auto source = std::make_shared<TestSourceProcessor>(
            asset, std::vector{numberedUnits(7), numberedUnits(10), numberedUnits(5)});
        source->preload();
        return source;
    }

    // The added tracks take the indexes 3 and 4 behind the three of the source, one with far more
    // units than needed and one with too few.
    TrackInserter()
    {
        m_inserter.addTrack(m_longFill, sampleSoundTrack(1, 1));
        m_inserter.addTrack(std::make_shared<ListSource>(numberedUnits(4)), sampleSoundTrack(1, 1));
    }

    const std::shared_ptr<TestSourceProcessor> m_source = makeSource();
    const std::shared_ptr<ListSource> m_longFill = std::make_shared<ListSource>(numberedUnits(100));
    SourceProcessorTrackInserter m_inserter{m_source};
    ProcessorHarness m_harness{m_inserter};
};

} // namespace

TEST_F(TrackInserter, AddedTracksMatchTheLongestTrackBeyondItsPreCharge)
{
    m_harness.run();
    EXPECT_THAT(trackIDsOf(m_inserter), ElementsAre(1, 5, 2, 6, 7));
    EXPECT_EQ(m_harness.output(1).units(), numberedUnits(10));
    // The second source track counts 10 - 2 = 8 units without its pre-charge, more than the 7 and
    // 5 of the others, so the long fill is cut at 8. The short one ends after its own 4.
    EXPECT_EQ(m_harness.output(3).units(), numberedUnits(8));
    EXPECT_EQ(m_harness.output(4).units(), numberedUnits(4));
    EXPECT_TRUE(m_harness.output(3).closed() && m_harness.output(4).closed());
    EXPECT_THROW(m_inserter.pushOutput().outputTrackSink(5), IndexOutOfBounds);
}

TEST_F(TrackInserter, KeepsPaceWithWhicheverTracksAreConnected)
{
    m_harness.connectOnly({2, 4}).run();
    EXPECT_EQ(m_harness.output(4).units(), numberedUnits(4));
    // Output 3 has no sink, yet its fill is still read in step with the connected source track of
    // 5 units: 100 - 5 = 95.
    EXPECT_EQ(m_longFill->remaining(), 95u);
}

TEST_F(TrackInserter, KeepsPaceWithATrackWhoseSinkWasReplaced)
{
    // The harness then puts its own sink in place of this one. The added track must follow the new
    // sink's track and stop after 7 units.
    m_inserter.pushOutput().registerOutputTrackSink(0, std::make_shared<CollectingSink>());
    m_harness.connectOnly({0, 3}).run();
    EXPECT_EQ(m_harness.output(0).units(), numberedUnits(7));
    EXPECT_EQ(m_harness.output(3).units(), numberedUnits(7));
}

TEST_F(TrackInserter, AbortStopsTheSourceAndTheAddedTracks)
{
    m_harness.step();
    EXPECT_TRUE(m_inserter.processorControl().attemptToAbort());
    EXPECT_FALSE(m_harness.step());
    EXPECT_EQ(m_harness.output(3).units(), numberedUnits(1));
}

TEST_F(TrackInserter, RefusesASourceTrackWithoutAPreCharge)
{
    // Changes the description that the source shares with the inserter, so the run finds the
    // second track without a pre-charge and stops before giving it a sink.
    m_source->outputAssetInfo()->m_tracks[1]->m_framePreCharge.reset();
    EXPECT_THROW_MESSAGE(m_harness.run(), InvalidValue, L"Frame precharge was not set in track '1'.");
    EXPECT_EQ(m_source->outputTrackSink(1), nullptr);
}
