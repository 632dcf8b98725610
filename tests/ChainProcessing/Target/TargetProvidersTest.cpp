/*
 * Checks what a target of a given file kind demands of its tracks, and which MXF writer is chosen
 * for them. The first fixture sets up a provider for an asset kind and lets it change mappings in
 * place: sound is split into mono tracks, silence is asked for, data tracks are dropped, and an
 * injector for the head frame is added. Its tests also cover the tracks and kinds that are
 * refused. The second fixture skips the providers, hands finished track lists to the MXF factory
 * and tells the writers apart by their names.
 */
#include "ChainProcessing/Injectors/CombinedChainInjector.h"
#include "ChainProcessing/Injectors/HeadFrameExtractorChainInjector.h"
#include "ChainProcessing/Target/ChainTargetProviderFactory.h"
#include "ChainProcessing/Target/MXFTargetProcessorFactory.h"
#include "Model/AssetInfo.h"
#include "Model/DataTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/MediaParameters.h>

#include <gtest/gtest.h>

namespace {

using namespace Vantrel;
using namespace Vantrel::ChainProcessing;
using namespace TestSupport;

// The tests share one asset, which providerFor rewrites for each provider. As a member it outlives
// the providers that a test creates from it.
class TargetProvider : public LibraryTest {
protected:
    /// A provider for a target of that kind, set up.
    std::unique_ptr<IChainTargetProvider> providerFor(AssetKind kind, const std::string& presets = "")
    {
        // Kind and presets are both set on each call, so a case in a loop does not inherit the
        // presets of the case before it. The kind has to be set before the provider is created,
        // because the factory chooses by it.
        target.assetKind(kind);
        target.presetsAndOverrides(presets.c_str());
        std::unique_ptr<IChainTargetProvider> provider = ChainTargetProviderFactory::create(target);
        provider->setup(emptySession(), target, MediaParameters());
        return provider;
    }

    /// One mapping of a source of so many channels to a target that the chain computed like it.
    static SoundTrackMapping mappingOf(std::uint32_t channels)
    {
        // Two separate sample tracks, so that splitting or rewrapping the target does not reach
        // the source.
        return {sampleSoundTrack(1, channels), sampleSoundTrack(1, channels)};
    }

    // Lists the channel counts of the targets across the mappings in one row, so that six mono
    // targets from one source and two from another read as eight ones. The targets must not be
    // null.
    static std::vector<std::uint32_t> targetChannels(const SoundTrackMappings& mappings)
    {
        std::vector<std::uint32_t> channels;
        for (const SoundTrackMapping& mapping : mappings) {
            for (const SoundTrackInfo_ptr& target : mapping.m_targetGroup.m_tracks)
                channels.push_back(target->m_channelsCount);
        }
        return channels;
    }

    FileBasedAsset target;
};

TEST_F(TargetProvider, ExistsOnlyForKindsThatCanBeWritten)
{
    for (const AssetKind kind :
         {AssetKind::UNKNOWN_MEDIA_ASSET, AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET,
          AssetKind::OZMFI_LINKED_MASTER_CLIP_MEDIA_ASSET, AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET}) {
        target.assetKind(kind);
        // A kind that cannot be written gives null and no exception, so callers have to test the
        // result.
        EXPECT_EQ(ChainTargetProviderFactory::create(target), nullptr) << int(kind);
    }
    // IMF gets a provider even while its feature is off; the refusal comes from setup, as the IMF
    // test below shows.
    for (const AssetKind kind : {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET,
                                 AssetKind::WAVE_MEDIA_ASSET, AssetKind::IMF_MEDIA_ASSET}) {
        target.assetKind(kind);
        EXPECT_NE(ChainTargetProviderFactory::create(target), nullptr) << int(kind);
    }
}

TEST_F(TargetProvider, OfOp1aRoundsTheMonoTracksUpWithSilence)
{
    // The rows lead to totals of 2, 2, 2, 4, 8, 8, 16 and 48 tracks. Five tracks ask for three
    // silent ones to make 8, and nine ask for seven to make 16. Above that the total does not keep
    // doubling: 33 and 15 make 48, not 64. Even a file without sound gets two silent tracks.
    const struct {
        std::size_t tracks;
        std::size_t silent;
    } cases[] = {{0, 2}, {1, 1}, {2, 0}, {3, 1}, {5, 3}, {8, 0}, {9, 7}, {33, 15}};
    const auto provider = providerFor(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    for (const auto& [tracks, silent] : cases) {
        SoundTrackMappings mappings(tracks, mappingOf(1));
        std::size_t silentTracks = 0;
        provider->customizeTargetSoundTracks(mappings, silentTracks);
        EXPECT_EQ(silentTracks, silent) << tracks << " tracks";
    }
}

TEST_F(TargetProvider, OfOp1aSplitsSoundIntoMonoTracksAndKeepsAChannellessSourceAlone)
{
    const auto provider = providerFor(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    SoundTrackMappings mappings = {mappingOf(6), mappingOf(0), mappingOf(1)};
    std::size_t silentTracks = 0;
    provider->customizeTargetSoundTracks(mappings, silentTracks);

    ASSERT_EQ(mappings.size(), 3u);
    // The six channels give six mono tracks, and the source without channels and the mono source
    // give one each: 6 + 1 + 1 = 8. The new tracks are added as targets inside their mapping, so
    // there are still three mappings.
    EXPECT_EQ(targetChannels(mappings), std::vector<std::uint32_t>(8, 1));
    EXPECT_EQ(mappings[1].m_sourceGroup.m_tracks.size(), 1u);
    // The wave data is made anew for one channel: 3 bytes a sample, where a block of all six
    // channels took 18.
    EXPECT_EQ(mappings[0].m_targetGroup.m_tracks[5]->m_waveData->m_blockAlign, 3);
    // Silence is counted after the split: eight tracks need none, though there were only three
    // mappings.
    EXPECT_EQ(silentTracks, 0u);
}

// D-10 holds its sound in one AES3 element an edit unit: a D-10 target takes the source's elements whole only where the
// elements that it makes of them hold what they do, and keeps mono tracks for anything that could change them.
TEST_F(TargetProvider, OfOp1aTakesD10SoundWholeOnlyWhereItsElementsHoldTheSame)
{
    using P = PictureTrackInfo;
    // A track whose samples are already wrapped in the AES3 elements that D-10 uses; the plain
    // sample track is not.
    const auto aes3 = [](std::uint32_t channels, std::uint32_t bits) {
        SoundTrackInfo_ptr track = sampleSoundTrack(2, channels);
        track->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331;
        track->m_quantizationBits = bits;
        return track;
    };
    // Changes the track that it is given and returns the same object, which is harmless here
    // because a fresh track is passed each time.
    const auto at = [](SoundTrackInfo_ptr track, Rational32 editRate) {
        track->m_editRate = editRate;
        return track;
    };
    const std::string sdf = presetsDocument("<ContainerConstraints><ContainerConstraintTemplate><TemplateName>ARD/ZDF "
                                            "SDF</TemplateName></ContainerConstraintTemplate></ContainerConstraints>");
    constexpr auto d10 = P::ASSETINFO_PICTUREESSENCEENCODING_D10_50;
    const std::string none;
    // The first three rows are taken whole. The others depart from them in the source, the target,
    // the pictures, the data flag or the presets, and expect mono tracks. Three channels fail
    // although source and target agree, since the element would be filled up to four and no longer
    // hold what the source's does. A channel structure of eight fails as well, even though it asks
    // for as many channels as there are.
    const struct {
        const char* layout;
        SoundTrackInfo_ptr source;
        SoundTrackInfo_ptr target;
        P::PictureEssenceEncoding pictures;
        bool withData;
        std::string presets;
        bool whole;
    } cases[] = {
        {"eight channels of 16 bits", aes3(8, 16), aes3(8, 16), d10, false, none, true},
        {"four of 24 at 30000/1001", at(aes3(4, 24), {30000, 1001}), at(aes3(4, 24), {30000, 1001}),
         P::ASSETINFO_PICTUREESSENCEENCODING_D10_30, false, none, true},
        {"two", aes3(2, 16), aes3(2, 16), d10, false, none, true},
        {"three, made up to four with silence", aes3(3, 16), aes3(3, 16), d10, false, none, false},
        {"16 bits made 24", aes3(8, 16), aes3(8, 24), d10, false, none, false},
        {"fewer channels", aes3(8, 16), aes3(4, 16), d10, false, none, false},
        {"another edit rate", aes3(8, 16), at(aes3(8, 16), {50, 1}), d10, false, none, false},
        {"mono tracks", aes3(8, 16), sampleSoundTrack(2, 8), d10, false, none, false},
        {"a source of Wave", sampleSoundTrack(2, 8), sampleSoundTrack(2, 8), d10, false, none, false},
        {"pictures of XDCAM-HD", aes3(8, 16), aes3(8, 16), P::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, false, none,
         false},
        {"beside data", aes3(8, 16), aes3(8, 16), d10, true, none, false},
        {"a channel structure", aes3(8, 16), aes3(8, 16), d10, false, presetsDocument(channelStructure(8, 1)), false},
        {"a container template", aes3(8, 16), aes3(8, 16), d10, false, sdf, false},
    };
    // Within the loop, target is the track of the row and hides the fixture's asset of the same
    // name, which providerFor goes on to set.
    for (const auto& [layout, source, target, pictures, withData, presets, whole] : cases) {
        const auto provider = providerFor(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, presets);
        PictureTrackInfo_ptr picture = samplePictureTrack(1);
        picture->m_pictureEssenceEncoding = pictures;
        // The same picture serves as source and target, since the question here is only how it is
        // coded.
        const PictureTrackMappings mappings = {{picture, picture}};
        EXPECT_EQ(provider->takesSoundTrackWhole(*source, *target, mappings, withData), whole) << layout;
    }
    const PictureTrackInfo_ptr picture = samplePictureTrack(1);
    picture->m_pictureEssenceEncoding = d10;
    // These are the tracks of the first row, which OP1a takes whole, so the refusal is due to the
    // Wave target alone.
    EXPECT_FALSE(providerFor(AssetKind::WAVE_MEDIA_ASSET)
                     ->takesSoundTrackWhole(*aes3(8, 16), *aes3(8, 16), {{picture, picture}}, false));
}

TEST_F(TargetProvider, OfOp1aScalesTheMPEGBitRateOnlyForAKnownChannelCount)
{
    const auto provider = providerFor(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    SoundTrackMappings mappings = {mappingOf(4), mappingOf(0)};
    for (SoundTrackMapping& mapping : mappings)
        mapping.m_targetGroup.m_tracks[0]->m_mpegAudioData = MPEGAudioData{384'000};
    std::size_t silentTracks = 0;
    provider->customizeTargetSoundTracks(mappings, silentTracks);

    // The rate covers the whole track, so each of the four mono tracks gets its share: 384,000 / 4
    // = 96,000.
    EXPECT_EQ(mappings[0].m_targetGroup.m_tracks[3]->m_mpegAudioData->m_mpegAudioBitrate, 96'000u);
    // With no channel count there is nothing to divide by, and the one target keeps the full rate.
    EXPECT_EQ(mappings[1].m_targetGroup.m_tracks[0]->m_mpegAudioData->m_mpegAudioBitrate, 384'000u);
}

TEST_F(TargetProvider, OfOpAtomSplitsSoundIntoMonoTracksWithoutDividingByAMissingChannelCount)
{
    const auto provider = providerFor(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    SoundTrackMappings mappings = {mappingOf(6), mappingOf(0), mappingOf(2)};
    mappings[0].m_targetGroup.m_tracks[0]->m_soundEssenceWrapping =
        SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331;
    mappings[1].m_targetGroup.m_tracks[0]->m_mpegAudioData = MPEGAudioData{384'000};
    mappings[2].m_targetGroup.m_tracks[0]->m_mpegAudioData = MPEGAudioData{384'000};
    std::size_t silentTracks = 0;
    provider->customizeTargetSoundTracks(mappings, silentTracks);

    // OpAtom gets no silence: these nine tracks stay nine, where the OP1a table above asks for
    // seven more to make 16.
    EXPECT_EQ(targetChannels(mappings), std::vector<std::uint32_t>(6 + 1 + 2, 1));
    // A mono track cannot stay in the element that carried all six channels, so the split changes
    // the wrapping along with the block size.
    EXPECT_EQ(mappings[0].m_targetGroup.m_tracks[5]->m_soundEssenceWrapping,
              SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382);
    EXPECT_EQ(mappings[0].m_targetGroup.m_tracks[5]->m_waveData->m_blockAlign, 3);
    EXPECT_EQ(mappings[1].m_targetGroup.m_tracks[0]->m_mpegAudioData->m_mpegAudioBitrate, 384'000u);
    // Two channels share the rate: 384,000 / 2 = 192,000. The source without a channel count keeps
    // all of it.
    EXPECT_EQ(mappings[2].m_targetGroup.m_tracks[1]->m_mpegAudioData->m_mpegAudioBitrate, 192'000u);
    EXPECT_EQ(silentTracks, 0u);
}

TEST_F(TargetProvider, OfOpAtomSplitsADolbyEPairUnlessTheSettingKeepsIt)
{
    // Builds a new pair for each half of the test, because the provider changes the mapping that
    // it is given.
    const auto dolbyEPair = [] {
        SoundTrackMapping mapping = mappingOf(2);
        for (SoundTrackInfo_ptr& track : mapping.m_targetGroup.m_tracks) {
            track->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_DOLBY_E;
            track->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331;
        }
        return SoundTrackMappings{mapping};
    };
    std::size_t silentTracks = 0;
    {
        // This half runs without the setting and ends its own scope before the setting is made, so
        // its provider is gone by then.
        const auto provider = providerFor(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        SoundTrackMappings mappings = dolbyEPair();
        provider->customizeTargetSoundTracks(mappings, silentTracks);
        EXPECT_EQ(targetChannels(mappings), std::vector<std::uint32_t>(2, 1));
        for (const SoundTrackInfo_ptr& track : mappings[0].m_targetGroup.m_tracks) {
            EXPECT_EQ(track->m_soundEssenceWrapping, SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382);
            EXPECT_EQ(track->m_waveData->m_blockAlign, 3);
        }
    }
    // Made before the provider, so that the setting is in force whenever the provider comes to
    // read it.
    const ScopedSettings keepsPairs(
        "<SoundProcessing><PreserveOpAtomDolbyEChannelStructure>true</PreserveOpAtomDolbyEChannelStructure>"
        "</SoundProcessing>");
    const auto provider = providerFor(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    SoundTrackMappings mappings = dolbyEPair();
    provider->customizeTargetSoundTracks(mappings, silentTracks);
    EXPECT_EQ(targetChannels(mappings), std::vector<std::uint32_t>{2});
    EXPECT_EQ(mappings[0].m_targetGroup.m_tracks[0]->m_soundEssenceWrapping,
              SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331);
    // With the pair kept, a block still holds both channels: 2 * 3 = 6 bytes. The original
    // wrapping stays for the same reason.
    EXPECT_EQ(mappings[0].m_targetGroup.m_tracks[0]->m_waveData->m_blockAlign, 6);
}

TEST_F(TargetProvider, OfOpAtomRefusesWhatAnAtomFileCannotHoldAndDropsDataButAncillaryData)
{
    const auto provider = providerFor(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    EXPECT_TRUE(provider->fillerSupported());
    EXPECT_NO_THROW(provider->validateTargetTrack(*sampleSoundTrack(1, 1)));
    // An atom file holds one mono track, so a wider one has to be split by
    // customizeTargetSoundTracks before it is validated. A count of zero is refused with a
    // different exception type.
    EXPECT_THROW_MESSAGE(provider->validateTargetTrack(*sampleSoundTrack(1, 2)), Exceptions::NotImplemented,
                         L"Cannot pass a multi-channel audio essence into the OpAtom target processor.");
    EXPECT_THROW_MESSAGE(provider->validateTargetTrack(*sampleSoundTrack(1, 0)), Exceptions::OperationNotAllowed,
                         L"Unexpected sound track with '0' channels.");
    // The refusal depends on coding, height and edit rate together, so the test sets the three of
    // them.
    const PictureTrackInfo_ptr dvcProHD = samplePictureTrack(1);
    dvcProHD->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100;
    dvcProHD->m_displayHeight = 720;
    dvcProHD->m_editRate = {25, 1};
    EXPECT_THROW_MESSAGE(provider->validateTargetTrack(*dvcProHD), Exceptions::InvalidFormat,
                         L"DVCPRO HD 720p having edit rate 25/1 is not supported for OP Atom container.");

    const DataTrackInfo_ptr vbi = sampleDataTrack(3);
    vbi->m_dataEssenceEncodingFamily = DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_VBI;
    EXPECT_THROW_MESSAGE(provider->validateTargetTrack(*vbi), Exceptions::InvalidFormat,
                         L"Vantrel doesn't support writing data essence track with encoding 'VBI' to OpAtom.");
    const DataTrackInfo_ptr anc = sampleDataTrack(4);
    anc->m_dataEssenceEncodingFamily = DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC;
    // The targets are clones, so that clearing one cannot be confused with a change to its source.
    DataTrackMappings mappings = {{vbi, vbi->clone()}, {anc, anc->clone()}};
    provider->customizeTargetDataTracks(mappings);
    // Validation would throw for this track, but customizing drops it quietly: the target becomes
    // null in its place, and the source stays mapped.
    EXPECT_EQ(mappings[0].m_targetGroup.m_tracks[0], nullptr);
    EXPECT_EQ(mappings[0].m_sourceGroup.m_tracks[0], vbi);
    EXPECT_NE(mappings[1].m_targetGroup.m_tracks[0], nullptr);
}

TEST_F(TargetProvider, OfOpAtomTakesTheHeadFrameOfTheOnePictureTrack)
{
    const auto provider = providerFor(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    const PictureTrackInfo_ptr picture = samplePictureTrack(1);
    std::unique_ptr<IChainInjector> injector;
    // The injector is passed by reference and may be empty, in which case the provider puts its
    // own there.
    provider->customizePictureProcessingInjector({{picture, picture->clone()}}, injector);
    EXPECT_NE(dynamic_cast<HeadFrameExtractorChainInjector*>(injector.get()), nullptr);

    // An injector that takes no extension runs first, and the extractor after it.
    auto* earlier = new CombinedChainInjector();
    injector.reset(earlier);
    provider->customizePictureProcessingInjector({{picture, picture->clone()}}, injector);
    const auto* combined = dynamic_cast<CombinedChainInjector*>(injector.get());
    ASSERT_NE(combined, nullptr);
    // The earlier injector is itself a CombinedChainInjector, so the cast alone would also succeed
    // if nothing had been added. The count and the address of the first nested one show that it
    // was wrapped in a new one.
    ASSERT_EQ(combined->nestedInjectorsCount(), 2u);
    EXPECT_EQ(&combined->nestedInjector(0), earlier);
    EXPECT_NE(dynamic_cast<const HeadFrameExtractorChainInjector*>(&combined->nestedInjector(1)), nullptr);

    // A head frame would lose its transparency.
    const PictureTrackInfo_ptr withAlpha = samplePictureTrack(2);
    // A sample depth above zero marks the picture as having an alpha channel. The provider then
    // adds no extractor, and the empty injector stays empty.
    withAlpha->m_alphaSampleDepth = 8;
    std::unique_ptr<IChainInjector> untouched;
    provider->customizePictureProcessingInjector({{withAlpha, withAlpha->clone()}}, untouched);
    EXPECT_EQ(untouched, nullptr);

    // The one-picture rule is checked when the injector is customized, even if an injector is
    // already in place.
    EXPECT_THROW_MESSAGE(provider->customizePictureProcessingInjector(
                             {{picture, picture->clone()}, {picture, picture->clone()}}, injector),
                         Exceptions::InvalidStructure,
                         L"Vantrel doesn't support wrapping multiple picture tracks to OpAtom.");
}

TEST_F(TargetProvider, OfWaveMakesMonoPCMAndAsksForSilenceToFillThePresetsTracks)
{
    // The structure of 2 and 2 comes to four mono tracks, the number that the silence is measured
    // against below.
    const auto provider = providerFor(AssetKind::WAVE_MEDIA_ASSET, presetsDocument(channelStructure(2, 2)));
    SoundTrackMappings mappings = {mappingOf(3), mappingOf(0)};
    mappings[0].m_targetGroup.m_tracks[0]->m_soundEssenceWrapping =
        SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331;
    mappings[0].m_targetGroup.m_tracks[0]->m_mpegAudioData = MPEGAudioData{};
    std::size_t silentTracks = 0;
    provider->customizeTargetSoundTracks(mappings, silentTracks);

    // Three channels give three tracks and the source without channels gives one: 3 + 1 = 4. That
    // fills the presets' four tracks, so no silence is asked for.
    EXPECT_EQ(targetChannels(mappings), std::vector<std::uint32_t>(4, 1));
    for (const SoundTrackInfo_ptr& track : mappings[0].m_targetGroup.m_tracks) {
        EXPECT_EQ(track->m_soundEssenceWrapping, SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382);
        EXPECT_FALSE(track->m_mpegAudioData);
        // One channel of 3 bytes at 48,000 samples a second makes 3 * 48,000 = 144,000 bytes a
        // second.
        EXPECT_EQ(track->m_waveData, (WaveData{3, 144'000}));
    }
    EXPECT_EQ(silentTracks, 0u);

    // New mappings are needed, since the first call has already split the old ones. Three tracks
    // out of four leave one to be silent.
    mappings = {mappingOf(3)};
    provider->customizeTargetSoundTracks(mappings, silentTracks);
    EXPECT_EQ(silentTracks, 1u);
}

TEST_F(TargetProvider, OfWaveTakesOnlyIntegerPCM)
{
    const auto provider = providerFor(AssetKind::WAVE_MEDIA_ASSET);
    EXPECT_FALSE(provider->trackKindSupported(TrackInfo::ASSETINFO_TRACKTYPE_PICTURE));
    // Two channels pass here, while the OpAtom provider refuses them.
    EXPECT_NO_THROW(provider->validateTargetTrack(*sampleSoundTrack(1, 2)));

    const SoundTrackInfo_ptr sound = sampleSoundTrack(1, 1);
    sound->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2;
    EXPECT_THROW_MESSAGE(provider->validateTargetTrack(*sound), Exceptions::OperationNotAllowed,
                         L"Wave target is only allowed for uncompressed audio. Give the target no audio label, or a "
                         L"PCM one, for the sound to be written as PCM.");
    // Float samples are uncompressed and are refused all the same, with a message of their own,
    // because the file is written with integer samples.
    sound->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_LE;
    EXPECT_THROW_MESSAGE(
        provider->validateTargetTrack(*sound), Exceptions::OperationNotAllowed,
        L"Wave target is only allowed for uncompressed PCM or AIFF. It writes integer samples, so give "
        L"the target no audio label, or the label PCM.");
    // Pictures are turned away twice: the kind is reported as unsupported, and a track that is
    // passed on regardless makes validation throw.
    EXPECT_THROW_MESSAGE(provider->validateTargetTrack(*samplePictureTrack(1)), Exceptions::OperationNotAllowed,
                         L"Track with type 'Picture' was found while creating wave target processor.");
}

TEST_F(TargetProvider, OfIMFNeedsItsToggleAndAnIMFAsset)
{
    EXPECT_THROW_MESSAGE(
        providerFor(AssetKind::IMF_MEDIA_ASSET), Exceptions::OperationNotAllowed,
        L"IMF package creation is experimental and not enabled in the default configuration settings.");

    // The feature has to be on before setup, which is where the first attempt failed.
    const ScopedFeature imf(Utilities::Features::ENABLE_IMF);
    const auto provider = providerFor(AssetKind::IMF_MEDIA_ASSET);
    // Setup looks at the asset it is given and not at the one the provider was created for, so
    // changing the kind in between is enough to be refused.
    target.assetKind(AssetKind::WAVE_MEDIA_ASSET);
    EXPECT_THROW_MESSAGE(provider->setup(emptySession(), target, MediaParameters()), Exceptions::InvalidFormat,
                         L"IMFChainTargetProvider requires an IMF file based asset as an input.");
}

/// The writer that the factory picks for a target: the suffix of its name.
class WriterChoice : public LibraryTest {
protected:
    // Sets what the targets of these tests have in common. The folder is declared before the
    // target and so is removed after it.
    WriterChoice()
    {
        target.setUserProductInfo(testProduct());
        target.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        target.pushBackMediaFilePath(wide(folder.file("out.mxf")).c_str());
    }

    // Creates the real writer for the tracks and returns its name from the first underscore on,
    // such as "_MXFTargetProcessorDV". The writer is a temporary and is gone before the next call
    // uses the same path. Errors that the factory finds in the tracks come out of here as
    // exceptions.
    std::wstring writerFor(const std::vector<EssenceTrackInfo_ptr>& tracks, const std::string& presets = "")
    {
        target.presetsAndOverrides(presets.c_str());
        auto assetInfo = std::make_shared<AssetInfo>();
        assetInfo->m_tracks = tracks;
        assetInfo->m_startTimecode = {25, 0, false};
        assetInfo->m_duration = 1;
        const std::wstring name =
            MXFTargetProcessorFactory().create(emptySession(), L"Job", target, assetInfo)->objectName();
        // The job's name must not contain an underscore, or the cut would begin inside it. A name
        // with no underscore at all would make substr throw std::out_of_range.
        return name.substr(name.find(L'_'));
    }

    static PictureTrackInfo_ptr picture(PictureTrackInfo::PictureEssenceEncoding encoding)
    {
        PictureTrackInfo_ptr track = samplePictureTrack(1);
        track->m_pictureEssenceEncoding = encoding;
        return track;
    }

    static std::vector<EssenceTrackInfo_ptr> withMonoTracks(EssenceTrackInfo_ptr first, std::size_t count)
    {
        std::vector<EssenceTrackInfo_ptr> tracks = {std::move(first)};
        for (std::size_t index = 0; index < count; ++index)
            tracks.push_back(sampleSoundTrack(index + 2, 1));
        return tracks;
    }

    const TempDirectory folder;
    FileBasedAsset target;
};

TEST_F(WriterChoice, FollowsThePictureCoding)
{
    using P = PictureTrackInfo;
    // Several codings can share a writer, as the two intra-frame ones of AVC and XAVC do. VC-3 has
    // none of its own and gets the generic writer, whose name has no ending after "Processor".
    const struct {
        P::PictureEssenceEncoding encoding;
        const wchar_t* writer;
    } cases[] = {
        {P::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50, L"_MXFTargetProcessorDV"},
        {P::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100, L"_MXFTargetProcessorAVC"},
        {P::ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100, L"_MXFTargetProcessorAVC"},
        {P::ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH_422, L"_MXFTargetProcessorAVCLongGOP"},
        {P::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, L"_MXFTargetProcessorXDCAM"},
        {P::ASSETINFO_PICTUREESSENCEENCODING_D10_50, L"_MXFTargetProcessorIMX"},
        {P::ASSETINFO_PICTUREESSENCEENCODING_J2K_HD, L"_MXFTargetProcessorJ2K"},
        {P::ASSETINFO_PICTUREESSENCEENCODING_VC3_1242, L"_MXFTargetProcessor"},
    };
    // Two mono tracks are few enough for the D-10 writer, which is picky about sound, so the
    // picture alone decides here.
    for (const auto& [encoding, writer] : cases)
        EXPECT_EQ(writerFor(withMonoTracks(picture(encoding), 2)), writer) << int(encoding);
}

TEST_F(WriterChoice, LooksForThePictureBehindTheSoundAndTakesTheGenericWriterWithout)
{
    // The sample picture calls for the XDCAM writer. It stands second in the list, so the search
    // goes past the sound track.
    EXPECT_EQ(writerFor({sampleSoundTrack(1, 1), samplePictureTrack(2)}), L"_MXFTargetProcessorXDCAM");
    EXPECT_EQ(writerFor({sampleSoundTrack(1, 1), sampleSoundTrack(2, 1)}), L"_MXFTargetProcessor");

    const SoundTrackInfo_ptr layerII = sampleSoundTrack(2, 2);
    layerII->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2;
    // The same picture with Layer II sound gets the generic writer, so the coding of the sound can
    // overrule that of the picture.
    EXPECT_EQ(writerFor({samplePictureTrack(1), layerII}), L"_MXFTargetProcessor");
}

TEST_F(WriterChoice, TakesTheD10WriterOnlyForWhatItsSoundElementHolds)
{
    const auto d10 = [] { return picture(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_D10_50); };
    EXPECT_EQ(writerFor(withMonoTracks(d10(), 8)), L"_MXFTargetProcessorIMX");
    // Eight mono tracks still fit the D-10 sound element. The ninth does not, and the whole file
    // goes to the generic writer.
    EXPECT_EQ(writerFor(withMonoTracks(d10(), 9)), L"_MXFTargetProcessor");

    std::vector<EssenceTrackInfo_ptr> withData = withMonoTracks(d10(), 2);
    // A data track is enough to rule out the D-10 writer, even with only two sound tracks.
    withData.push_back(sampleDataTrack(9));
    EXPECT_EQ(writerFor(withData), L"_MXFTargetProcessor");

    // A channel structure does not rule this writer out in itself: four tracks are accepted and
    // three are not, although both structures match their number of mono tracks. Without presets,
    // two and eight tracks were accepted.
    EXPECT_EQ(writerFor(withMonoTracks(d10(), 4), presetsDocument(channelStructure(4, 1))), L"_MXFTargetProcessorIMX");
    EXPECT_EQ(writerFor(withMonoTracks(d10(), 3), presetsDocument(channelStructure(3, 1))), L"_MXFTargetProcessor");
}

TEST_F(WriterChoice, RefusesTracksOfDifferentEditRates)
{
    const SoundTrackInfo_ptr sound = sampleSoundTrack(2, 1);
    sound->m_editRate = {50, 1};
    // The picture comes first and sets 25/1, so the sound track is the one reported as different.
    // The exception leaves writerFor before there is a writer to name.
    EXPECT_THROW_MESSAGE(writerFor({samplePictureTrack(1), sound}), Exceptions::InvalidFormat,
                         L"Target track has edit rate 50/1 which is different to other's 25/1");
}

} // namespace
