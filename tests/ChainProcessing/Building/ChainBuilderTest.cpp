/*
 * Builds whole conversion chains with GenericChainBuilder between a test source and a test target,
 * runs them, and compares the units that arrive. Providers stands for both ends and its fields
 * steer what the target asks for, so a test sets those and the job's presets first and then calls
 * convert(). That sets up a new source, session and builder, hands each layer to the TurnTaker
 * before asking for the next, and runs the chain to its end. Marks on the units and the names in
 * each layer show which conversions were put in and where.
 */
#include "BuildingKit.h"

#include "ChainProcessing/Builder/GenericChainBuilder.h"
#include "ChainProcessing/FillEssence.h"
#include "ChainProcessing/Injectors/IChainInjector.h"
#include "ChainProcessing/Source/IChainSourceProvider.h"
#include "ChainProcessing/Strategies/TransformFactoryRegistry.h"
#include "ChainProcessing/Target/BaseChainTargetProvider.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Jobs/IAssetInfoExtractor.h"
#include "Jobs/MediaSessionGeneric.h"
#include "Model/DataTrackInfo.h"
#include "Processors/ISoundTransformFactory.h"
#include "platform/MXF/Types/FrameLayout.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"

#include <Vantrel/FileBasedAsset.h>

#include <optional>

namespace {

using namespace BuildingKit;
using namespace Vantrel::Exceptions;

// Units per track, unless a test passes its own.
constexpr std::size_t length = 4;

// The index goes into the content, so units that end up on the wrong track are noticed in a
// comparison.
Units unitsOfTrack(std::size_t index)
{
    return numberedUnits(length, 0, static_cast<std::uint8_t>(index));
}

// Works on a clone and leaves the given track alone. The wave data is built anew because it
// depends on the bit depth.
SoundTrackInfo_ptr withBits(const SoundTrackInfo& track, std::uint32_t bits)
{
    SoundTrackInfo_ptr copy = track.clone();
    copy->m_quantizationBits = bits;
    copy->m_waveData = SoundTrackInfoHandler::constructWaveData(track.m_audioSamplingRate, track.m_channelsCount, bits);
    return copy;
}

SoundTrackInfo_ptr mono(std::uint32_t trackID, std::uint32_t bits = 24)
{
    return withBits(*sampleSoundTrack(trackID, 1), bits);
}

/// Makes 24-bit sound: of 16 bits by a passive "q", of 32 bits by an active "P" that preloads.
class To24Bits final : public ISoundTransformFactory {
public:
    ISoundTransformFactory* clone() const override { return new To24Bits; }
    bool canRefresh() const override { return false; }
    std::list<SoundTrackInfo_ptr> capabilities(const SoundTrackInfo& input, const SoundTrackInfo*) const override
    {
        // Sound that already has 24 bits gets no offer, so it is never converted to itself.
        if (input.m_quantizationBits == 24)
            return {};
        return {withBits(input, 24)};
    }
    Processor_ptr createTransformProcessor(const MediaSessionInternal&, const wchar_t*,
                                           const UpstreamControls& controls, SoundTrackInfo_const_ptr input,
                                           SoundTrackInfo_const_ptr) const override
    {
        // The depth decides which kind of processor the builder has to place: one driven by its
        // feeder for 16 bits, or one with turns and a preload of its own for anything else.
        if (input->m_quantizationBits == 16)
            return std::make_shared<Passive>('q', input, withBits(*input, 24), controls);
        return std::make_shared<Active>('P', input, withBits(*input, 24), true);
    }
};

/// Offers track 0 in the given forms, if any.
class Source final : public TestSourceProcessor {
public:
    using TestSourceProcessor::TestSourceProcessor;

    std::vector<EssenceTrackInfo_const_ptr> outputCapabilities(std::size_t track) const override
    {
        // Without forms set by the test, and for other tracks, the base class answers.
        return track == 0 && !forms.empty() ? forms : TestSourceProcessor::outputCapabilities(track);
    }
    void defineOutput(std::size_t track, EssenceTrackInfo_const_ptr form) override
    {
        // Records the very object that the builder picked, so a test can compare pointers. The
        // asset must follow the choice, as it describes what this source puts out.
        chosen = form;
        m_asset->m_tracks[track] = withPreCharge(*form, 0);
    }

    std::vector<EssenceTrackInfo_const_ptr> forms;
    EssenceTrackInfo_const_ptr chosen;
};

class Target final : public TestTargetProcessor {
public:
    using TestTargetProcessor::TestTargetProcessor;

private:
    // Allows whatever it is asked about, including the channel structure that requestSound() puts
    // into the presets.
    bool isContainerConstraintAllowed(const ContainerConstraint&) const override { return true; }
};

/// Both ends of the chain. The target wants 24-bit sound.
struct Providers final : IChainSourceProvider, BaseChainTargetProvider {
    std::unique_ptr<IAssetInfoExtractor> createAssetInfoExtractor() const override { return nullptr; }
    SourcePushProcessor_ptr createSourceProcessor(const wchar_t*, const MediaSessionInternal&,
                                                  AssetInfo_const_ptr) const override
    {
        // Hands out the source that setUpWith() has made, which lets the test reach it before and
        // after the build.
        return source;
    }
    bool seekSupported() const override { return seekable; }

    void setup(const MediaSessionInternal&, const IMediaAsset&, const MediaParameters&) override {}
    bool trackKindSupported(TrackInfo::TrackType kind) const override
    {
        return !soundOnly || kind == TrackInfo::ASSETINFO_TRACKTYPE_SOUND;
    }
    void customizeTargetSoundTracks(SoundTrackMappings& mappings, std::size_t& tracksToAdd) const override
    {
        for (std::size_t index = 0; index < mappings.size(); ++index) {
            SoundTrackInfo_ptr& track = mappings[index].m_targetGroup.m_tracks.front();
            // The index counts sound tracks alone, not all tracks of the asset. A null target
            // track leaves that sound out; the others are set to 24 bits, which calls for a
            // conversion wherever the source has another depth.
            track = index == unwantedSound ? nullptr : withBits(*track, 24);
        }
        tracksToAdd = silentTracks;
    }
    bool requiresPCMMultiplexing(unsigned& channelsPerTrack, unsigned& numberOfTracks) const override
    {
        if (stereoTracks) {
            channelsPerTrack = 2;
            numberOfTracks = *stereoTracks;
        }
        // Zero tracks is still a request for multiplexing, which is why the optional and not its
        // number decides.
        return stereoTracks.has_value();
    }
    PullTargetProcessor_ptr createTargetProcessor(const wchar_t*, AssetInfo_const_ptr asset) override
    {
        // The asset is kept because its tracks are in the target's order, by which received() and
        // targetSound() count.
        targetAsset = asset;
        return target = std::make_shared<Target>(asset->m_tracks);
    }

    bool seekable = false;
    bool soundOnly = false;
    std::optional<std::size_t> unwantedSound;
    std::size_t silentTracks = 0;
    std::optional<unsigned> stereoTracks;

    std::shared_ptr<Source> source;
    std::shared_ptr<Target> target;
    AssetInfo_const_ptr targetAsset;
};

class ChainBuilding : public LibraryTest {
protected:
    ChainBuilding()
    {
        // The member that empties the registry is already constructed when this body runs, so
        // To24Bits is the only sound factory the builder can find.
        TransformFactoryRegistry<ISoundTransformFactory>::instance().add(std::make_shared<To24Bits>(), 0);
    }

    void requestSound(int tracks, int channelsPerTrack)
    {
        const std::string presets =
            "<TargetPresets xmlns='urn:ZUVO:Vantrel:PresetsAndOverrides'><ContainerConstraints><TargetAudioChannelStructure>"
            "<NumberOfAudioTracks>" +
            std::to_string(tracks) + "</NumberOfAudioTracks><ChannelsPerAudioTrack>" +
            std::to_string(channelsPerTrack) +
            "</ChannelsPerAudioTrack></TargetAudioChannelStructure></ContainerConstraints></TargetPresets>";
        // Has to come before setUpWith(), where the session is made from the job.
        targetFile.presetsAndOverrides(presets.c_str());
    }

    /// Starts on a new chain.
    void setUpWith(std::vector<EssenceTrackInfo_ptr> tracks, std::vector<Units> units = {})
    {
        const AssetInfo_ptr asset = assetOf(std::move(tracks));
        // Tracks for which the test gave no units get numbered ones by their own index: with units
        // for track 0 only, track 1 gets unitsOfTrack(1).
        while (units.size() < asset->m_tracks.size())
            units.push_back(unitsOfTrack(units.size()));
        ends->source = std::make_shared<Source>(*asset, units);
        // The old chain and builder are released before emplace() destroys the session they were
        // set up with.
        chain = {};
        builder = std::make_unique<GenericChainBuilder>(L"Chain", ends, ends);
        m_session.emplace(job);
        builder->setScrubbingMode(scrubbing);
        builder->setup(*m_session, asset);
    }

    void buildAndRun()
    {
        // add() returns once the layer is preloaded, without which buildNextLayer() refuses to go
        // on. The layer is emptied after each step, and the chain keeps its processors.
        for (LayerObjects layer; builder->buildNextLayer(layer); layer = {})
            chain.add(layer);
        chain.run();
    }

    void convert(std::vector<EssenceTrackInfo_ptr> tracks, std::vector<Units> units = {})
    {
        setUpWith(std::move(tracks), std::move(units));
        buildAndRun();
    }

    std::vector<Units> received() const
    {
        std::vector<Units> tracks;
        for (std::size_t index = 0; index < ends->targetAsset->m_tracks.size(); ++index)
            tracks.push_back(ends->target->received(index).units());
        return tracks;
    }

    const SoundTrackInfo& targetSound(std::size_t index) const
    {
        // Throws when there is no such track or when it is not sound, so a wrong index cannot pass
        // unnoticed.
        return dynamic_cast<const SoundTrackInfo&>(*ends->targetAsset->m_tracks.at(index));
    }

private:
    const ScopedEmptyRegistry<ISoundTransformFactory> m_onlyTestFactories;
    // Declared ahead of the builder and the chain and therefore destroyed after both.
    std::optional<Vantrel::Utilities::MediaSessionGeneric> m_session;

protected:
    JobDefinition job;
    // Refers into job, which has to be declared first.
    FileBasedAsset& targetFile = job.setupFileBasedTarget();
    bool scrubbing = false;
    const std::shared_ptr<Providers> ends = std::make_shared<Providers>();
    std::unique_ptr<GenericChainBuilder> builder;
    TurnTaker chain;
};

TEST_F(ChainBuilding, PassesTracksThroughInTheTargetsOrderWithNumberedChannels)
{
    convert({sampleSoundTrack(1, 2), plainPicture(2), mono(3)});
    EXPECT_EQ(chain.layers(), (Layers{L"<", L"", L">"}));
    // The source has stereo sound, picture, mono sound; the target puts the picture first and
    // keeps the order of the sounds.
    EXPECT_EQ(received(), (std::vector{unitsOfTrack(1), unitsOfTrack(0), unitsOfTrack(2)}));
    EXPECT_EQ(targetSound(1).m_channelData.at(1).channelOrder, 1u);
    EXPECT_EQ(targetSound(2).m_channelData.at(0).trackOrder, 1u);
    // Channels are counted on across tracks: the stereo track has 0 and 1, so the mono track's
    // only channel is 2, while its track order is 1.
    EXPECT_EQ(targetSound(2).m_channelData.at(0).channelOrder, 2u);
    EXPECT_FALSE(ends->target->activeConstraints());
}

TEST_F(ChainBuilding, RefusesToGoOnBeforeSetupOrPreload)
{
    LayerObjects layer;
    EXPECT_THROW_MESSAGE(GenericChainBuilder(L"", ends, ends).buildNextLayer(layer), InvalidState,
                         L"has not been setup yet.");
    EXPECT_EQ(&layer.listener(), &LayerObjects::Listener::DEFAULT);

    setUpWith({mono(1)});
    // The layer is built but never given to the chain, so its processors have had no turn and the
    // next call must refuse.
    ASSERT_TRUE(builder->buildNextLayer(layer));
    layer = {};
    EXPECT_THROW_MESSAGE(builder->buildNextLayer(layer), InvalidState, L" has not been preloaded.");

    scrubbing = true;
    EXPECT_THROW_MESSAGE(setUpWith({mono(1)}), NotImplemented, L"'Chain' in scrubbing mode as source does not");
    // With the source able to seek, the check gets as far as the target, which is then the one
    // named.
    ends->seekable = true;
    EXPECT_THROW_MESSAGE(setUpWith({mono(1)}), NotImplemented, L"'Chain' in scrubbing mode as target does not");
}

TEST_F(ChainBuilding, SoundTracksOfDifferentDepthLoseNothingWhileOnePreloads)
{
    convert({mono(1, 16), mono(2, 32), mono(3), mono(4, 16)});
    // Both 16-bit tracks share a layer of passive processors and the 32-bit one follows in a layer
    // of its own. While "P" waits for its first unit the source already pushes the other tracks
    // too, although no target exists yet, so their units have to be queued.
    EXPECT_EQ(chain.layers(), (Layers{L"<", L"qq", L"P", L"", L">"}));
    EXPECT_EQ(received(), (std::vector{marked(unitsOfTrack(0), "q"), marked(unitsOfTrack(1), "P"), unitsOfTrack(2),
                                       marked(unitsOfTrack(3), "q")}));
}

TEST_F(ChainBuilding, LeavesOutWhatTheTargetDoesNotWant)
{
    ends->soundOnly = true;
    // This is the sound with ID 2, the second track of the asset. The two that remain are the
    // tracks at 3 and 4.
    ends->unwantedSound = 0;
    convert({plainPicture(1), mono(2), sampleDataTrack(3), mono(4, 16), mono(5)});
    EXPECT_EQ(received(), (std::vector{marked(unitsOfTrack(3), "q"), unitsOfTrack(4)}));
}

TEST_F(ChainBuilding, TakesTheHostsSelectionAndPadsThat)
{
    struct LastTrackOnly final : ISourceCreationListener {
        void onSourceCreated(ITrackSelector& selector) override { selector.selectTrackByID(3); }
    };
    job.setupFileBasedInput().setSourceCreationListener(ISourceCreationListener_ptr(new LastTrackOnly));
    requestSound(2, 1);
    convert({plainPicture(1), mono(2), mono(3, 16)});
    // Only the track at index 2 was selected, and the preset wants two, so one is added. Its
    // silent units hold 1920 samples of three bytes, the same 24 bits as its neighbour.
    EXPECT_EQ(received(), (std::vector{marked(unitsOfTrack(2), "q"), Units(length, Bytes(1920 * 3, 0))}));
}

TEST_F(ChainBuilding, DropsOnlyTheExcessOfTracksThatLookAlike)
{
    requestSound(2, 1);
    // All four have the same ID, so the builder cannot tell by ID which to drop: that would lose
    // all or none. The first two stay.
    convert({mono(7), mono(7), mono(7), mono(7)});
    EXPECT_EQ(received(), (std::vector{unitsOfTrack(0), unitsOfTrack(1)}));
    EXPECT_EQ(ends->target->activeConstraints()->size(), 1u);
}

TEST_F(ChainBuilding, LeavesOutDataOfAnotherRateAndSaysSo)
{
    const DataTrackInfo_ptr data = sampleDataTrack(2);
    data->m_editRate = data->m_sampleRate = Core::RATE_2997;
    // Has to exist before the conversion to catch the warning.
    const LogCapture log;
    convert({plainPicture(1), data});
    EXPECT_EQ(received(), std::vector<Units>{unitsOfTrack(0)});
    EXPECT_TRUE(log.contains(LogCapture::Level::Warn, L"A data track is left out"));
}

TEST_F(ChainBuilding, AddsSilenceAtThePicturesRateToASourceWithoutSound)
{
    const PictureTrackInfo_ptr picture = plainPicture(1);
    picture->m_editRate = picture->m_sampleRate = 50;
    ends->silentTracks = 2;
    convert({picture});

    // At 50 units a second a unit holds 960 samples, half of the 1920 in the other tests. The two
    // bytes a sample show that these added tracks are not subject to the 24 bits set for mapped
    // ones.
    const Units silence(length, Bytes(960 * 2, 0));
    EXPECT_EQ(received(), (std::vector{unitsOfTrack(0), silence, silence}));
    EXPECT_EQ(targetSound(2).m_editRate, 50);
    // The picture has ID 1, so the second silent track ends up with 3.
    EXPECT_EQ(targetSound(2).m_trackID, 3u);
}

TEST_F(ChainBuilding, DrainsSoundForWhichNoMultiplexerIsRequested)
{
    ends->stereoTracks = 0;
    convert({plainPicture(1), mono(2, 16), mono(3, 32), mono(4)});
    EXPECT_EQ(received(), std::vector<Units>{unitsOfTrack(0)});
    // The layer just before the target has one drain for each sound track, which takes the units
    // that the target does not get.
    EXPECT_EQ(chain.layers().rbegin()[1], L"TrackDrain[0]TrackDrain[1]TrackDrain[2]");
}

TEST_F(ChainBuilding, InterleavesTheTracksThatAPresetKeepsAndQueuesNoOthers)
{
    // Each unit is one three-byte sample repeated 1920 times, so the order of the interleaving can
    // be read off the bytes.
    const auto framesOf = [](const Bytes& sample) { return Units(length, joined(Units(1920, sample))); };
    requestSound(1, 2);
    convert({mono(1), mono(2), mono(3), mono(4)},
            {framesOf({1, 2, 3}), framesOf({4, 5, 6}), framesOf({7, 7, 7}), framesOf({8, 8, 8})});
    EXPECT_EQ(chain.layers(), (Layers{L"<", L"", L"PCMMultiplexerProcessor[0]", L">"}));
    // The first two mono tracks become one stereo track whose frames alternate {1, 2, 3} and {4,
    // 5, 6}.
    EXPECT_EQ(received(), std::vector<Units>{framesOf({1, 2, 3, 4, 5, 6})});
    // Nobody would read a queue for the tracks left out, so none may be attached to the source.
    for (const std::size_t dropped : {2, 3})
        EXPECT_FALSE(std::dynamic_pointer_cast<DataIO::PushPullAdapter>(ends->source->outputTrackSink(dropped)));
}

TEST_F(ChainBuilding, ParsesDataOnTheSourcesThreadAndPutsItLast)
{
    const Units noPackets(length, Bytes{0, 0});
    // Data comes first in the source and last in the target. The picture's units are filled in by
    // setUpWith().
    convert({sampleDataTrack(1), plainPicture(2)}, {noPackets});
    EXPECT_EQ(chain.layers().at(1), L"DataTrackParser");
    EXPECT_EQ(received(), (std::vector{unitsOfTrack(1), noPackets}));
}

TEST_F(ChainBuilding, RefusesMultiplexesThatCannotBeMet)
{
    ends->stereoTracks = 1;
    // One track of two channels needs two mono sources, and there is one.
    EXPECT_THROW_MESSAGE(convert({mono(1)}), InvalidState,
                         L"produce 2 output channels, but for multiplexer[0] only 1 were");
    // Now there are enough channels, but the preset asks for two tracks where the target still
    // multiplexes into one.
    requestSound(2, 1);
    EXPECT_THROW_MESSAGE(convert({mono(1), mono(2)}), InvalidStructure,
                         L"requesting 2 audio tracks but the current target asset requires 1 audio tracks.");
}

TEST_F(ChainBuilding, PrefersACompressedFormThatTheTargetTakes)
{
    const PictureTrackInfo_ptr good = plainPicture(1);
    const EssenceTrackInfo_ptr raw = createFillTrackInfo(*good);
    const PictureTrackInfo_ptr segmented = good->clone();
    segmented->m_frameLayout = MXF::SDK::Metadata::Structural::FRAME_LAYOUT_SEGMENTED_FRAME;
    const auto choice = [&](std::vector<EssenceTrackInfo_const_ptr> forms) {
        setUpWith({raw});
        // Can only follow setUpWith(), which makes a new source, and must precede the first layer,
        // during which the builder chooses.
        ends->source->forms = std::move(forms);
        buildAndRun();
        return ends->source->chosen;
    };
    // Pointers are compared, so of two equal forms the first must win. The compressed form goes
    // before the raw one although raw is listed first.
    EXPECT_EQ(choice({raw, segmented, good, good->clone()}), good);
    // A segmented picture is passed over even though it is compressed; with nothing else on offer,
    // as below, the build fails.
    EXPECT_EQ(choice({segmented, raw}), raw);
    EXPECT_THROW_MESSAGE(choice({segmented, segmented}), Assertion,
                         L"doesn't support writing SegmentedFrame picture essence.");
}

TEST_F(ChainBuilding, KeepsTheCurrentFormOfSoundOrTakesTheCheapest)
{
    const EssenceTrackInfo_ptr current = withPreCharge(*mono(1, 16), 0);
    const EssenceTrackInfo_ptr free = mono(1);
    const auto choice = [&](std::vector<EssenceTrackInfo_const_ptr> forms) {
        setUpWith({current});
        ends->source->forms = std::move(forms);
        buildAndRun();
        return ends->source->chosen;
    };
    // The current form stays although it has 16 bits and needs the "q" conversion, which the
    // 24-bit form would not.
    EXPECT_EQ(choice({free, current}), current);
    // The current form is not on offer here. 32 bits would need "P" and 24 bits need nothing, so
    // the latter is cheaper.
    EXPECT_EQ(choice({mono(1, 32), free}), free);
}

TEST_F(ChainBuilding, RefusesPicturesThatNoContainerGets)
{
    const PictureTrackInfo_ptr picture = plainPicture(1);
    picture->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_HD;
    EXPECT_THROW_MESSAGE(convert({picture}), InvalidFormat, L"Only progressive full frame media");

    picture->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_VC3_1237;
    picture->m_editRate = picture->m_sampleRate = Core::RATE_2398;
    EXPECT_THROW_MESSAGE(convert({picture}), InvalidValue, L"Unsupported edit rate value '24000/1001' for QvxHD");
    // The same rate is accepted once the layout is full frame, so the refusal above depends on
    // both together.
    picture->m_frameLayout = MXF::SDK::Metadata::Structural::FRAME_LAYOUT_FULL_FRAME;
    EXPECT_NO_THROW(convert({picture}));

    EXPECT_THROW_MESSAGE(convert({plainPicture(1), plainPicture(2)}), InvalidStructure, L"multiple picture tracks.");
}

} // namespace
