/*
 * Checks the rules that derive a target from its source: the order of the tracks, start timecodes
 * and names, picture and sound formats, edit unit bounds, fill for gaps and buffer sizes. Most
 * tests start from a small sample asset, change the fields that a rule depends on and compare the
 * result with figures worked out by hand. The fixtures keep presets and mappings between calls, so
 * later steps in a test build on earlier ones. Several tests also check that the source is left
 * unchanged, because the rules are expected to work on copies.
 */
#include "BuildingKit.h"

#include "ChainProcessing/Builder/ConvertedRange.h"
#include "ChainProcessing/Builder/EditUnitBounds.h"
#include "ChainProcessing/Builder/SoundTrackStructure.h"
#include "ChainProcessing/Builder/TargetAssetInfo.h"
#include "ChainProcessing/Builder/TargetTrackInfo.h"
#include "ChainProcessing/FillEssence.h"
#include "DataIO/IdealPPASize.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Model/DataTrackInfo.h"
#include "PresetsAndOverrides/Parameters.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/InputMediaCut.h>
#include <Vantrel/JobDefinition.h>
#include <Vantrel/MediaParameters.h>

namespace {

using namespace BuildingKit;
using namespace Vantrel::Exceptions;
using namespace Vantrel::PresetsAndOverrides;
using MXF::SDK::Utils::TimeCode;

constexpr std::uint64_t mebibyte = 1 << 20;

// Each pair is a track order and a channel order, stored in the order given, so that a test can
// list channels unsorted.
SoundTrackInfo_ptr soundWithChannels(std::uint32_t id, std::initializer_list<std::pair<int, int>> channels)
{
    SoundTrackInfo_ptr track = sampleSoundTrack(id, channels.size());
    for (const auto& [trackOrder, channelOrder] : channels) {
        track->m_channelData.emplace_back().trackOrder = trackOrder;
        track->m_channelData.back().channelOrder = channelOrder;
    }
    return track;
}

SoundTrackInfo_ptr mpegSound(std::uint32_t channels)
{
    SoundTrackInfo_ptr track = sampleSoundTrack(1, channels);
    track->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2;
    track->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2;
    track->m_quantizationBits = 16;
    // Compressed sound has no wave data; its MPEG data takes that place. Tests of silence and fill
    // depend on this difference.
    track->m_waveData.reset();
    track->m_mpegAudioData = MPEGAudioData{192'000};
    return track;
}

TEST(TargetInputs, ArePicturesThenSoundByLowestChannelThenTheRest)
{
    // The outputs are listed in the wrong order on purpose. Track order counts before channel
    // order, so the lowest channel of track 2 is (2, 4), not (3, 1). That puts it ahead of track 3
    // with (2, 5).
    ChainTrackOutputs outputs{{sampleDataTrack(4), nullptr},
                              {soundWithChannels(3, {{2, 5}}), nullptr},
                              {soundWithChannels(2, {{3, 1}, {2, 9}, {2, 4}}), nullptr},
                              {samplePictureTrack(1), nullptr}};
    std::vector<std::uint32_t> ids;
    for (const ChainTrackOutput& input : collectTargetInputs(outputs))
        ids.push_back(input.m_trackInfo->m_trackID);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 3, 4}));

    // Track 2 already holds channel (2, 4), and a channel may belong to one track only.
    outputs.push_back({soundWithChannels(5, {{2, 4}}), nullptr});
    EXPECT_THROW_MESSAGE(collectTargetInputs(outputs), Assertion,
                         L"(TrackIndex: 2, ChannelIndex: 4) belongs to a different");
}

/// A source at 25 that starts at 10:00:00:00, two seconds into its physical source, if it has one.
class TargetAsset : public ::testing::Test {
protected:
    void addPhysicalSource(bool withTracks)
    {
        auto timecode = std::make_shared<PhysicalSourceTimecodeTrackInfo>();
        timecode->m_editRate = 25;
        timecode->m_trackID = 9;
        // 899,950 is 50 frames, or two seconds at 25, before the 900,000 frames that make ten
        // hours.
        timecode->m_timecode = {25, 899'950, false};
        source->m_sourceInfo.m_physicalSourceTimecodeTrack = timecode;
        // With tracks the physical source counts as a real one and keeps its timecode. Without
        // them it is a made-up one, which may move along with the start of the target.
        if (withTracks)
            AssetInfoHandler::populatePhysicalSource(*source);
    }

    AssetInfo_ptr target(Rational32 editRate, std::optional<TimeCode> presetStart = {})
    {
        const EssenceTrackInfo_ptr picture = source->m_tracks.front()->clone();
        // Both rates change together on a clone, so the source stays at 25 whatever target rate is
        // asked for.
        picture->m_editRate = picture->m_sampleRate = editRate;
        // Written on every call, so a preset start from an earlier call does not linger. Other
        // preset fields do stay set.
        presets.m_containerParameters.m_startOfMedia = presetStart;
        return createTargetAssetInfo({picture}, *source, job, &presets);
    }

    const AssetInfo_ptr source = assetOf({samplePictureTrack(1)});
    JobDefinition job;
    TargetPresets presets;
};

TEST_F(TargetAsset, WithoutPhysicalSourceCountsAtTheTargetRate)
{
    // Ten hours at 50 are 10 * 3600 * 50 = 1,800,000 frames: the clock reading is kept and the
    // count is converted.
    EXPECT_EQ(target(50)->m_startTimecode, TimeCode(50, 1'800'000, false));
    // 29.97 rounds to 30, so a preset at 30 fits and is taken over as it is, while the preset at
    // 25 below is refused.
    EXPECT_EQ(target(Core::RATE_2997, TimeCode(30, 7, true))->m_startTimecode, TimeCode(30, 7, true));
    EXPECT_THROW_MESSAGE(target(Core::RATE_2997, TimeCode(25, 0, false)), OperationNotAllowed,
                         L"target preset '25' being not equal to the rounded target edit rate '30000/1001'");
}

TEST_F(TargetAsset, WithAPhysicalSourceKeepsTheClockReadingAtItsRate)
{
    addPhysicalSource(true);
    const TimeCode tenHours(25, 900'000, false);
    EXPECT_EQ(target(50)->m_startTimecode, tenHours);
    // The preset counts at 50, the physical source at 25. Both read ten hours, so the result is
    // 900,000 at 25.
    EXPECT_EQ(target(50, TimeCode(50, 1'800'000, false))->m_startTimecode, tenHours);
    EXPECT_EQ(target(50, TimeCode(25, 5, false))->m_startTimecode, TimeCode(25, 5, false));
    EXPECT_EQ(
        target(50, TimeCode(25, 5, false))->m_sourceInfo.m_physicalSourceTimecodeTrack->m_timecode.toFrameCounter(),
        899'950);
    // A preset at 24 matches neither the target rate of 50 nor the 25 of the physical source.
    EXPECT_THROW(target(50, TimeCode(24, 0, false)), OperationNotAllowed);
    EXPECT_THROW_MESSAGE(target(50, TimeCode(25, 0, true)), InvalidValue, L"DropFrame flag");
}

TEST_F(TargetAsset, MovesAMadeUpPhysicalSourceWithThePresetStart)
{
    addPhysicalSource(false);
    const AssetInfo_ptr moved = target(25, TimeCode(25, 1000, false));
    EXPECT_EQ(moved->m_startTimecode.toFrameCounter(), 1000);
    // The distance of 50 frames between the two is preserved: 1000 - 50 = 950.
    EXPECT_EQ(moved->m_sourceInfo.m_physicalSourceTimecodeTrack->m_timecode.toFrameCounter(), 950);
    // The target must have its own copy of the timecode track, or the source would have moved with
    // it.
    EXPECT_EQ(source->m_sourceInfo.m_physicalSourceTimecodeTrack->m_timecode.toFrameCounter(), 899'950);
}

TEST_F(TargetAsset, IsNamedByPresetThenTapeThenSource)
{
    source->m_materialName = L"Clip";
    source->m_sourceInfo.m_physicalSourceName = L"Reel";
    // A physical source name is present, but it does not count until the descriptor says that the
    // source is a tape.
    EXPECT_EQ(target(25)->m_materialName, L"Clip");
    source->m_sourceInfo.m_physicalSourceDescriptor = SourceInfo::TapeDescriptor;
    EXPECT_EQ(target(25)->m_materialName, L"Reel");
    presets.m_containerParameters.m_materialName = L"News";
    EXPECT_EQ(target(25)->m_materialName, L"News");
}

TEST(TargetPicture, FromRGBGetsTheMatrixOfItsRasterAndTheSourcesAlpha)
{
    const PictureTrackInfo_ptr rgb = plainPicture(1);
    rgb->m_compressedData = CompressedData(COLORMODEL_RGB, 8, 1, 1);
    rgb->m_alphaSampleDepth = 8;
    rgb->m_alphaPremultiplied = true;
    const PictureTrackInfo_ptr hd = createTargetPictureTrackInfo(*rgb, L"AVC-Intra 100", nullptr, 0);
    EXPECT_EQ(PictureTrackInfoHandler::colorRec(*hd), ColorRec::Rec709);
    // The source had 8 bits of alpha. The depth changes with the target format, while the
    // premultiplied flag is carried over.
    EXPECT_EQ(hd->m_alphaSampleDepth, 10u);
    EXPECT_EQ(hd->m_alphaPremultiplied, true);

    // Shrinks the same RGB picture to 720 by 288, so the raster is what moves the result from
    // Rec709 to Rec601.
    rgb->m_storedWidth = rgb->m_sampledWidth = rgb->m_displayWidth = 720;
    rgb->m_storedHeight = rgb->m_sampledHeight = rgb->m_displayHeight = 288;
    EXPECT_EQ(PictureTrackInfoHandler::colorRec(*createTargetPictureTrackInfo(*rgb, L"DV-based 50", nullptr, 0)),
              ColorRec::Rec601);
}

class SoundStructure : public ::testing::Test {
protected:
    void map(std::size_t count, const SoundTrackInfo_ptr& source, const SoundTrackInfo_ptr& target)
    {
        // Cloning gives each mapping tracks of its own, so fitting one cannot change another or
        // the samples of the fixture.
        for (std::size_t index = 0; index < count; ++index)
            mappings.emplace_back(source->clone(), target->clone());
    }

    void fit(std::uint32_t tracks, std::uint32_t channelsPerTrack, std::size_t containerWants = 0)
    {
        TargetAudioChannelStructure structure;
        structure.m_numberOfAudioTracks = tracks;
        structure.m_channelsPerAudioTrack = channelsPerTrack;
        // The silent and dropped lists are never cleared here, so they collect the results of all
        // calls in a test.
        fitSoundTrackStructure(mappings, &structure, containerWants, silent, dropped);
    }

    const SoundTrackInfo& lastTarget() const { return *mappings.back().m_targetGroup.m_tracks.front(); }

    const SoundTrackInfo_ptr mono = sampleSoundTrack(1, 1);
    const SoundTrackInfo_ptr stereo = sampleSoundTrack(1, 2);
    SoundTrackMappings mappings;
    std::vector<SoundTrackInfo_ptr> silent;
    std::vector<SoundTrackInfo_const_ptr> dropped;
};

TEST_F(SoundStructure, DropsWholeTracksFromTheEnd)
{
    map(4, stereo, stereo);
    const SoundTrackInfo_const_ptr last = mappings.back().m_sourceGroup.m_tracks.front();
    // Four stereo tracks carry eight channels and four are wanted, so two tracks go. The last one
    // is dropped first, and the 5 of the container brings no silence here.
    fit(2, 2, 5);
    EXPECT_EQ(mappings.size(), 2u);
    EXPECT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped.front(), last);
    EXPECT_TRUE(silent.empty());
    // Three channels cannot be reached from two stereo tracks without splitting one, and only
    // whole tracks may go.
    EXPECT_THROW_MESSAGE(fit(1, 3), OperationNotAllowed, L"removing channels out of source sound tracks");
}

TEST_F(SoundStructure, AddsMonoSilenceInTheTargetsSampleFormat)
{
    stereo->m_quantizationBits = 16;
    stereo->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331;
    map(1, stereo, mono);
    // Two tracks of two channels make four. The mono target already provides one, so three silent
    // ones are added, and the 7 of the container adds no more.
    fit(2, 2, 7);
    ASSERT_EQ(silent.size(), 3u);
    // The mapping refers to the very track in the silent list, not to a copy, so whoever provides
    // the silence can find it by pointer.
    EXPECT_EQ(mappings.back().m_sourceGroup.m_tracks.front(), silent.back());
    EXPECT_EQ(silent[0]->m_soundEssenceWrapping, SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382);
    EXPECT_EQ(silent[0]->m_quantizationBits, 24u);
    EXPECT_EQ(silent[0]->m_channelsCount, 1u);
    // 24 bits in one channel are 3 bytes, at 48,000 samples a second 144,000 bytes. The 16 bits of
    // the source play no part.
    EXPECT_EQ(silent[0]->m_waveData, (WaveData{3, 144'000}));
}

TEST_F(SoundStructure, WiderTargetsGetOnlyTheTracksThatTheContainerWants)
{
    map(1, mpegSound(2), mpegSound(2));
    EXPECT_THROW_MESSAGE(fit(2, 2), OperationNotAllowed, L"require '2' channels per track");
    // One track of two channels is already there, so the structure is met and the added track
    // comes from the container. The refused call above has left nothing in the silent list.
    fit(1, 2, 1);
    ASSERT_EQ(silent.size(), 1u);
    EXPECT_EQ(silent[0]->m_soundEssenceEncoding, SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED);
    // Silence is produced as PCM and encoded to the target's format: 2 channels of 2 bytes are 4,
    // times 48,000 gives 192,000 bytes a second.
    EXPECT_EQ(silent[0]->m_waveData, (WaveData{4, 192'000}));
    SoundTrackInfo_ptr expected = mpegSound(2);
    expected->m_framePreCharge = 0; // Silence keeps pace with the others from the cut on.
    EXPECT_TRUE(lastTarget() == *expected);

    map(1, mpegSound(1), mpegSound(1));
    fitSoundTrackStructure(mappings, nullptr, 1, silent, dropped);
    EXPECT_EQ(lastTarget().m_channelsCount, 1u);
    // Half of the 192,000 that mpegSound sets: the figure follows the number of channels, and the
    // last target is mono.
    EXPECT_EQ(lastTarget().m_mpegAudioData, MPEGAudioData{96'000});
}

TargetPresets presetsWith(ContainerTemplate wanted)
{
    const auto constraint = std::make_shared<ContainerConstraintTemplate>();
    constraint->m_template = wanted;
    TargetPresets presets;
    presets.m_containerConstraints = {constraint};
    return presets;
}

// Replaces whatever modifiers the presets had with a single one for data tracks.
void boundData(TargetPresets& presets, std::uint32_t size)
{
    presets.m_trackParameters.m_trackInfoModifiers = {std::make_shared<DataTrackInfoModifier>()};
    presets.m_trackParameters.m_trackInfoModifiers[0]->m_boundedEditUnitSize = size;
}

TEST(EditUnitBounds, AreSearchedOnlyWhereTheTargetWouldLackThem)
{
    const AssetInfo_ptr asset = assetOf({samplePictureTrack(1), sampleDataTrack(2)});
    FileBasedAsset target;
    const auto request = [&](const TargetPresets& presets) {
        // A new source for each request, as the rules are stored in it. The two empty lists stand
        // for its two tracks, which need no units here.
        TestSourceProcessor source(*asset, {{}, {}});
        applyBoundsDetectionLogicIfNeeded(source, *asset, &presets);
        adjustForCBEWrapping(source, *asset, &presets, target);
        return source.boundsDetectionRules();
    };
    EXPECT_FALSE(request({}));
    EXPECT_EQ(request(presetsWith(ContainerTemplate::SONY_XDCAM)),
              (BoundsDetectionRules{{TrackInfo::ASSETINFO_TRACKTYPE_DATA, true}}));

    TargetPresets constantSize = presetsWith(ContainerTemplate::REQUEST_CBE_WRAPPING);
    boundData(constantSize, 4096);
    // Empty rules are not the same as no rules. The preset already bounds the data track, so
    // nothing is left to search for, but the request itself is made.
    EXPECT_EQ(request(constantSize), BoundsDetectionRules{});
    // The lambda holds the target by reference, so the label applies to the next request, which
    // then sets no rules at all.
    target.videoTemplate(L"AVC-Intra 100");
    EXPECT_FALSE(request(constantSize));
}

TEST(EditUnitBounds, OfThePresetsApplyEvenWhenTooSmall)
{
    const DataTrackInfo_ptr data = sampleDataTrack(2);
    data->m_boundedEditUnitSize = 8192;
    std::vector<EssenceTrackInfo_const_ptr> tracks{samplePictureTrack(1), data};
    TargetPresets presets;
    boundData(presets, 4096);

    // Has to exist before the call whose warning it is to catch.
    const LogCapture log;
    applyBoundedEditUnitSizeTargetPreset(tracks, &presets);
    EXPECT_EQ(tracks[0]->m_boundedEditUnitSize, 0u);
    EXPECT_EQ(tracks[1]->m_boundedEditUnitSize, 4096u);
    // The entry in the list is replaced by a changed copy. The track that the caller holds keeps
    // its 8192.
    EXPECT_EQ(data->m_boundedEditUnitSize, 8192u);
    EXPECT_TRUE(
        log.contains(LogCapture::Level::Warn, L"value 4096 which less than calculated 8192 in track with index 1."));
}

TEST(Fill, IsNeededOnlyWhereTheCutReachesAGap)
{
    const AssetInfo_ptr asset = assetOf({samplePictureTrack(1), sampleSoundTrack(2, 1)});
    EXPECT_FALSE(needsFill(*asset, convertedRange(*asset, nullptr)));

    // These lengths are in seconds: the sound has a gap up to second 2 and another one over the
    // last three seconds.
    asset->m_tracks[1]->m_preFillerLength = 2;
    asset->m_tracks[1]->m_postFillerLength = 3;
    const auto needsFillIn = [&](Core::Rational start, Core::Rational length) {
        const InputMediaCut cut(start, length);
        return needsFill(*asset, convertedRange(*asset, &cut));
    };
    EXPECT_FALSE(needsFillIn({2, 1}, {5, 1}));
    // 2 + 5.01 ends 0.01 seconds into the gap, and a frame at 25 lasts 0.04, so no frame of fill
    // is reached.
    EXPECT_FALSE(needsFillIn({2, 1}, {501, 100})) << "less than a frame too long";
    // Starts at 1.96 seconds, one frame before the first gap ends.
    EXPECT_TRUE(needsFillIn({49, 25}, {1, 1}));
    // A length of -1 runs to the end and so into the last gap. Once the duration is unknown too,
    // as below, that end cannot be placed and no fill is asked for.
    EXPECT_TRUE(needsFillIn({2, 1}, {-1, 1}));
    asset->m_duration = -1;
    EXPECT_FALSE(needsFillIn({2, 1}, {-1, 1}));
}

TEST(Fill, StandsInForCompressedTracksUncompressed)
{
    EXPECT_THROW_MESSAGE(createFillElementUnitSource(*mpegSound(2)), InvalidFormat, L"for non-PCM sound.");
    // createFillTrackInfo first turns the track into PCM, which the unit source accepts. One unit
    // is 48,000 / 25 = 1920 samples of 4 bytes, all zero.
    EXPECT_EQ(bytesOf(*createFillElementUnitSource(*createFillTrackInfo(*mpegSound(2)))->read()), Bytes(1920 * 4, 0));

    EXPECT_THROW_MESSAGE(createFillElementUnitSource(*samplePictureTrack(1)), InvalidFormat,
                         L"for compressed picture.");
    EXPECT_EQ(createFillElementUnitSource(*createFillTrackInfo(*samplePictureTrack(1)))->read()->size(),
              1920u * 1088 * 2);

    const DataTrackInfo_ptr lines = sampleDataTrack(1);
    lines->m_dataEssenceEncodingFamily = DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_VBI;
    EXPECT_THROW_MESSAGE(createFillTrackInfo(*lines), InvalidFormat, L"encoding family: VBI.");
}

TEST(IdealPPASize, FollowsTheTrackAndHoldsAtLeastOnePicture)
{
    const PictureTrackInfo_ptr compressed = samplePictureTrack(1);
    EXPECT_EQ(DataIO::idealPPASize(*compressed), 128 * mebibyte);
    // 250,000 bytes for each picture, or 6,250,000 a second at 25.
    EXPECT_EQ(DataIO::idealPPASize(*compressed, 2), 500'000u);
    // The largest possible count must end at the upper limit and not wrap around to a small size.
    EXPECT_EQ(DataIO::idealPPASize(*compressed, UINT64_MAX), 128 * mebibyte);
    compressed->m_editRate = Core::RATE_2997;
    // 6,250,000 * 1001 / 30,000 is 208,541.67, and the fraction is cut off.
    EXPECT_EQ(DataIO::idealPPASize(*compressed, 1), 208'541u);

    EXPECT_EQ(DataIO::idealPPASize(*sampleSoundTrack(1, 1)), 16 * mebibyte);
    // Ten units of 1920 samples with 3 bytes each.
    EXPECT_EQ(DataIO::idealPPASize(*sampleSoundTrack(1, 1), 10), 57'600u);

    // A raw picture of this size takes 10,240 * 3840 * 2 bytes, or 75 MiB. The sizes expected
    // below hold four and two whole pictures, and both go beyond the 128 MiB seen for the
    // compressed track.
    compressed->m_storedWidth = 10'240;
    compressed->m_storedHeight = 3840;
    const EssenceTrackInfo_ptr huge = createFillTrackInfo(*compressed);
    EXPECT_EQ(DataIO::idealPPASize(*huge), 300 * mebibyte);
    EXPECT_EQ(DataIO::idealPPASize(*huge, 4), 150 * mebibyte);
}

} // namespace
