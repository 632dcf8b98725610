/*
 * Checks how the tracks that a host asks for replace the targets that the chain computed, when
 * output goes to the host as samples and not to a file. A test wraps the host's tracks in a push
 * or pull asset, gets a provider that is set up for it, and passes mappings through the customize
 * methods, which change them in place. Sound may be merged or split to fit the host's channel
 * counts, while picture and data tracks are paired one to one in order. An asset without a
 * description leaves the computed targets as they are.
 */
#include "ChainProcessing/Target/ChainTargetProviderFactory.h"
#include "Model/AssetInfo.h"
#include "Model/DataTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Sample/SampleBasedPullOutputAsset.h"
#include "Sample/SampleBasedPushOutputAsset.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/MediaParameters.h>

#include <gtest/gtest.h>

namespace {

using namespace Vantrel;
using namespace Vantrel::ChainProcessing;
using namespace TestSupport;

/// The tracks that a host asks for.
AssetInfo_ptr hostTracks(std::vector<EssenceTrackInfo_ptr> tracks)
{
    auto asset = std::make_shared<AssetInfo>();
    asset->m_tracks = std::move(tracks);
    return asset;
}

SoundTrackInfo_ptr sound(std::uint32_t channels, int samplingRate = 48'000)
{
    // The first argument keeps the host's tracks apart from the sources, which are made with 1.
    SoundTrackInfo_ptr track = sampleSoundTrack(10 + channels, channels);
    track->m_audioSamplingRate = samplingRate;
    return track;
}

/// One mapping for each source of so many channels, whose target the chain computed like it.
SoundTrackMappings soundMappings(std::initializer_list<std::uint32_t> sourceChannels)
{
    SoundTrackMappings mappings;
    for (const std::uint32_t channels : sourceChannels)
        mappings.emplace_back(sampleSoundTrack(1, channels), sampleSoundTrack(1, channels));
    return mappings;
}

/// For each mapping, its sources' channels and its targets' channels.
using Layout = std::vector<std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>>;

// Reduces mappings to channel counts, so that one comparison covers how many mappings there are
// and what is grouped in them. Two mono sources merged into a stereo target read {{1, 1}, {2}}. A
// source without a target shows as an empty second list; a null track in a list would be
// dereferenced here.
Layout layoutOf(const SoundTrackMappings& mappings)
{
    Layout layout;
    for (const SoundTrackMapping& mapping : mappings) {
        auto& [sources, targets] = layout.emplace_back();
        for (const auto& source : mapping.m_sourceGroup.m_tracks)
            sources.push_back(source->m_channelsCount);
        for (const auto& target : mapping.m_targetGroup.m_tracks)
            targets.push_back(target->m_channelsCount);
    }
    return layout;
}

class ExternalTargetProvider : public LibraryTest {
protected:
    std::unique_ptr<IChainTargetProvider> providerFor(const Sample::SampleBasedOutputAsset& asset)
    {
        std::unique_ptr<IChainTargetProvider> provider = ChainTargetProviderFactory::create(asset);
        // A provider has to be set up before it can create a target processor, which the last test
        // checks by leaving this step out.
        provider->setup(emptySession(), asset, MediaParameters());
        return provider;
    }
};

TEST_F(ExternalTargetProvider, ServesPushAndPullOutputsThatCanScrub)
{
    // The braces matter: with parentheses the line would declare a function instead of an asset.
    // The null pointer stands for a host that describes no tracks.
    const Sample::SampleBasedPushOutputAsset push{AssetInfo_const_ptr()};
    Sample::SampleBasedPullOutputAsset pull{AssetInfo_const_ptr()};
    pull.setFillersSupported(false);

    const std::unique_ptr<IChainTargetProvider> pushProvider = providerFor(push);
    EXPECT_TRUE(pushProvider->scrubbingSupported());
    EXPECT_TRUE(pushProvider->fillerSupported());
    // The answer follows the flag that was set on the asset, so it is not fixed for the kind of
    // provider.
    EXPECT_FALSE(providerFor(pull)->fillerSupported());
}

TEST_F(ExternalTargetProvider, LeavesTheTracksAloneWithoutADescription)
{
    const Sample::SampleBasedPullOutputAsset asset{AssetInfo_const_ptr()};
    const std::unique_ptr<IChainTargetProvider> provider = providerFor(asset);

    SoundTrackMappings sounds = soundMappings({1, 1});
    // Starts at a value that cannot be the result, so that the 0 below shows that the provider
    // wrote it.
    std::size_t silentTracks = 7;
    provider->customizeTargetSoundTracks(sounds, silentTracks);
    EXPECT_EQ(layoutOf(sounds), (Layout{{{1}, {1}}, {{1}, {1}}}));
    EXPECT_EQ(silentTracks, 0u);

    PictureTrackMappings pictures{{samplePictureTrack(1), samplePictureTrack(1)}};
    // Remembers the address, because an equal copy in its place would go unnoticed if only the
    // fields were compared.
    const PictureTrackInfo* const computed = pictures[0].m_targetGroup.m_tracks[0].get();
    provider->customizeTargetPictureTracks(pictures);
    EXPECT_EQ(pictures[0].m_targetGroup.m_tracks[0].get(), computed);
}

TEST_F(ExternalTargetProvider, RegroupsSoundToTheHostsTracks)
{
    // Regrouping changes the number of mappings or of targets in them: two mono sources for a
    // stereo track become one mapping, and a stereo source for two mono tracks keeps one mapping
    // with two targets. Where sources and host tracks match one to one, a surplus on either side
    // is tolerated: a third source gets an empty target list, and a second host track is ignored.
    const struct {
        const char* name;
        std::vector<EssenceTrackInfo_ptr> host;
        std::initializer_list<std::uint32_t> sources;
        Layout expected;
    } cases[] = {
        {"two mono sources into one stereo track", {sound(2)}, {1, 1}, {{{1, 1}, {2}}}},
        {"a stereo source into two mono tracks", {sound(1), sound(1)}, {2}, {{{2}, {1, 1}}}},
        {"more sources than host tracks", {sound(1), sound(1)}, {1, 1, 1}, {{{1}, {1}}, {{1}, {1}}, {{1}, {}}}},
        {"host tracks left over without regrouping", {sound(1), sound(1)}, {1}, {{{1}, {1}}}},
    };
    for (const auto& c : cases) {
        const Sample::SampleBasedPushOutputAsset asset(hostTracks(c.host));
        SoundTrackMappings mappings = soundMappings(c.sources);
        std::size_t silentTracks = 0;
        providerFor(asset)->customizeTargetSoundTracks(mappings, silentTracks);
        EXPECT_EQ(layoutOf(mappings), c.expected) << c.name;
    }
}

TEST_F(ExternalTargetProvider, RefusesSoundThatCannotBeRegrouped)
{
    // In the last case the two mono sources are used up by the first stereo track and nothing is
    // left for the second. This differs from the tolerated surplus above, where no regrouping took
    // place. In the first case one stereo source would have to be split into tracks of 48,000 and
    // 96,000 samples a second.
    const struct {
        const char* name;
        std::vector<EssenceTrackInfo_ptr> host;
        std::initializer_list<std::uint32_t> sources;
        const wchar_t* message;
    } cases[] = {
        {"tracks of two sampling rates", {sound(1), sound(1, 96'000)}, {2}, L"Re-muxing source sound track"},
        {"too few sources for a wide track", {sound(2)}, {1}, L"Source doesn't have enough sound tracks"},
        {"host tracks left after regrouping", {sound(2), sound(2)}, {1, 1}, L"Source doesn't have enough sound"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to whatever fails inside the loop body.
        SCOPED_TRACE(c.name);
        const Sample::SampleBasedPushOutputAsset asset(hostTracks(c.host));
        SoundTrackMappings mappings = soundMappings(c.sources);
        std::size_t silentTracks = 0;
        EXPECT_THROW_MESSAGE(providerFor(asset)->customizeTargetSoundTracks(mappings, silentTracks),
                             Exceptions::InvalidStructure, c.message);
    }
}

TEST_F(ExternalTargetProvider, GivesPictureAndDataTracksTheHostsInOrder)
{
    const Sample::SampleBasedPullOutputAsset asset(hostTracks({samplePictureTrack(7), sampleDataTrack(8)}));
    const std::unique_ptr<IChainTargetProvider> provider = providerFor(asset);

    PictureTrackMappings pictures{{samplePictureTrack(1), samplePictureTrack(1)},
                                  {samplePictureTrack(2), samplePictureTrack(2)}};
    provider->customizeTargetPictureTracks(pictures);
    // The number 7 belongs to the host's track, so the computed target was replaced and not
    // adjusted. The second mapping keeps its place with a null target, unlike sound, where the
    // list becomes empty.
    EXPECT_EQ(pictures[0].m_targetGroup.m_tracks[0]->m_trackID, 7u);
    EXPECT_EQ(pictures[1].m_targetGroup.m_tracks[0], nullptr) << "no second host picture track";

    DataTrackMappings data{{sampleDataTrack(3), sampleDataTrack(3)}};
    provider->customizeTargetDataTracks(data);
    // The data track stands second in the host's list but is the first of its kind, so tracks are
    // counted per kind.
    EXPECT_EQ(data[0].m_targetGroup.m_tracks[0]->m_trackID, 8u);

    const Sample::SampleBasedPullOutputAsset twoPictures(hostTracks({samplePictureTrack(7), samplePictureTrack(8)}));
    PictureTrackMappings one{{samplePictureTrack(1), samplePictureTrack(1)}};
    // Too few host pictures leave a null target, but too many are an error, since the host would
    // wait for a picture that no source delivers.
    EXPECT_THROW_MESSAGE(providerFor(twoPictures)->customizeTargetPictureTracks(one), Exceptions::InvalidStructure,
                         L"Source doesn't have enough picture tracks to map to the specified external sample-based "
                         L"target ones.");
}

TEST_F(ExternalTargetProvider, NeedsASampleBasedOutput)
{
    const Sample::SampleBasedPushOutputAsset asset{AssetInfo_const_ptr()};
    // Created without the fixture's helper, which would already have called setup.
    std::unique_ptr<IChainTargetProvider> provider = ChainTargetProviderFactory::create(asset);
    EXPECT_THROW_MESSAGE(provider->createTargetProcessor(L"Chain", hostTracks({})), Exceptions::InvalidState,
                         L"ExternalChainTargetProvider has not yet been set up.");

    const FileBasedAsset file;
    EXPECT_THROW_MESSAGE(provider->setup(emptySession(), file, MediaParameters()), Exceptions::InvalidFormat,
                         L"ExternalChainTargetProvider requires a SampleBasedPushOutputAsset as an input.");
}

} // namespace
