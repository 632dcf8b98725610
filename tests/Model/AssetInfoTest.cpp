/*
 * Checks how the model's assets, tracks and sources behave as values: the names of their
 * enumerations, cloning, comparing, copying a format and casting. Most tests take a sample object,
 * change one part and look at what equality, the text of the differences or the cast makes of it.
 * The objects are held by shared pointers, so comparing two pointers asks whether they are the
 * same object, while comparing what they point to asks whether the contents are equal.
 */
#include "Model/AssetInfo.h"

#include "Model/DataTrackInfo.h"
#include "Model/Host/MediaParametersNames.h"
#include "Model/TrackCast.h"
#include "PresetsAndOverrides/ContainerTemplate.h"
#include "PresetsAndOverrides/DeviceType.h"
#include "Utilities/AES3ChannelStatusDataBitOrdering.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>

namespace Vantrel {
namespace {

using namespace TestSupport;
using Kiv::Basic::enumToWString;
using Kiv::Basic::wstringToEnum;

// Either part may be null. The parts are taken over and not cloned, so the compound track refers
// to the caller's own objects, which the cast test relies on when it compares pointers.
CompoundTrackInfo_ptr compoundTrack(PictureTrackInfo_ptr picture, SoundTrackInfo_ptr sound)
{
    auto track = std::make_shared<CompoundTrackInfo>();
    track->m_pictureInfo = std::move(picture);
    track->m_soundInfo = std::move(sound);
    return track;
}

template <typename E>
void expectDistinctNamesFromZeroTo(int last)
{
    // Going to the name and back also shows that the names are distinct: if two values shared one,
    // the name could lead back to only one of them.
    for (int number = 0; number <= last; ++number)
        EXPECT_EQ(wstringToEnum<E>(enumToWString(static_cast<E>(number))), static_cast<E>(number));
    // The value after the last must have no name, so a value added to an enumeration fails here
    // until its number below is raised.
    EXPECT_THROW(enumToWString(static_cast<E>(last + 1)), Exceptions::InvalidValue) << typeid(E).name();
}

TEST(EnumNames, EveryValueHasANameOfItsOwn)
{
    // The argument is the highest value and not the count: 3 stands for four names, and 0 for a
    // single one.
    expectDistinctNamesFromZeroTo<AssetKind>(3);
    expectDistinctNamesFromZeroTo<TrackInfo::TrackType>(5);
    expectDistinctNamesFromZeroTo<PictureTrackInfo::PictureEssenceEncoding>(90);
    expectDistinctNamesFromZeroTo<ColorModel>(3);
    expectDistinctNamesFromZeroTo<ComponentOrder>(19);
    expectDistinctNamesFromZeroTo<ComponentType>(9);
    expectDistinctNamesFromZeroTo<SoundTrackInfo::SoundEssenceEncoding>(13);
    expectDistinctNamesFromZeroTo<SoundTrackInfo::SoundEssenceWrapping>(4);
    expectDistinctNamesFromZeroTo<DataTrackInfo::DataEssenceEncodingFamily>(3);
    expectDistinctNamesFromZeroTo<DataTrackInfo::DataEssenceEncoding>(1);
    expectDistinctNamesFromZeroTo<SourceInfo::DescriptorType>(1);
    expectDistinctNamesFromZeroTo<MediaParameters::PhysicalSourceMobDescriptorType>(1);
    expectDistinctNamesFromZeroTo<PresetsAndOverrides::ContainerTemplate>(11);
    expectDistinctNamesFromZeroTo<PresetsAndOverrides::DeviceType>(0);
    expectDistinctNamesFromZeroTo<Utilities::AES3ChannelStatusDataBitOrdering>(2);
    // The round trip holds for any spelling, so this line pins one name down.
    EXPECT_STREQ(enumToWString(AssetKind::IMF_MEDIA_ASSET), L"IMF");
}

TEST(EnumNames, OnlyExactNamesAndKnownValuesConvert)
{
    // Wrong case, a trailing blank, a cut-off name and an empty text: nothing is folded, trimmed
    // or completed.
    for (const std::wstring text : {L"uyvy 4220", L"UYVY 4220 ", L"UYVY", L""}) {
        EXPECT_THROW_MESSAGE(wstringToEnum<ComponentOrder>(text), Exceptions::InvalidValue,
                             L"Unknown enumeration string '" + text + L"' received for enum '");
    }
    // The message prints the value as an unsigned 32-bit number, so -1 appears as 4294967295.
    EXPECT_THROW_MESSAGE(enumToWString(ColorModel{-1}), Exceptions::InvalidValue,
                         L"Unknown enumeration entry '4294967295' received for enum '");
}

TEST(AssetInfo, ACloneSharesNothingThatCanChangeButTheLabels)
{
    const AssetInfo_ptr asset = sampleAsset();
    // The sample asset has three tracks, so this one gets index 3, which the change below uses. It
    // puts a picture and a sound track one level deeper, where a shallow clone would still share
    // them.
    asset->m_tracks.push_back(compoundTrack(samplePictureTrack(4), sampleSoundTrack(5, 2)));
    const AssetInfo_ptr copy = asset->clone();
    EXPECT_EQ(copy->dumpDifferences(*asset), L"");

    // The contents were found equal above; here the pointers must differ, as a shared track would
    // let a change in the copy reach the original.
    for (std::size_t i = 0; i < asset->m_tracks.size(); ++i)
        EXPECT_NE(copy->m_tracks[i], asset->m_tracks[i]);
    EXPECT_NE(copy->m_sourceInfo.m_physicalSourceTracks[0], asset->m_sourceInfo.m_physicalSourceTracks[0]);
    EXPECT_NE(copy->m_sourceInfo.m_physicalSourceTimecodeTrack, asset->m_sourceInfo.m_physicalSourceTimecodeTrack);
    EXPECT_NE(copy->m_multiChannelAudioInfo, asset->m_multiChannelAudioInfo);
    EXPECT_EQ(copy->m_multiChannelAudioInfo->audioChannelMap(), asset->m_multiChannelAudioInfo->audioChannelMap());

    dynamic_cast<CompoundTrackInfo&>(*copy->m_tracks[3]).m_pictureInfo->m_storedWidth = 1440;
    EXPECT_FALSE(*copy == *asset);
    // The object asked comes first in the text, so the original's 1920 stands before the copy's
    // 1440. It also shows that the original kept its width.
    EXPECT_EQ(asset->dumpDifferences(*copy), L"PictureTrackInfo::m_storedWidth differs: 1920 vs. 1440\n");
}

TEST(TrackInfo, EqualityFollowsTheDynamicTypeOfTheLeftTrack)
{
    // Compares through a reference to the base class, so a change in a derived class is noticed
    // only if the comparison follows the object's own type. The result is true only when both the
    // operator and the text of differences report the change.
    const auto differsWhen = [](auto track, auto change) {
        const auto other = track->clone();
        const TrackInfo& base = *track;
        EXPECT_TRUE(base == *other);
        change(*other);
        return base != *other && !base.dumpDifferences(*other).empty();
    };
    EXPECT_TRUE(differsWhen(samplePictureTrack(1), [](auto& track) { track.m_vcid = 1; }));
    EXPECT_TRUE(differsWhen(sampleSoundTrack(1, 2), [](auto& track) { track.m_audioRefLevel = 0; }));
    EXPECT_TRUE(differsWhen(sampleDataTrack(1), [](auto& track) { track.m_dataEssenceEncodingFamily = {}; }));
    EXPECT_TRUE(differsWhen(compoundTrack(samplePictureTrack(1), {}), [](auto& track) { track.m_pictureInfo = {}; }));
    EXPECT_FALSE(*samplePictureTrack(1) == *sampleSoundTrack(1, 2));

    // The number of a physical timecode track takes no part in its equality.
    PhysicalSourceTimecodeTrackInfo renumbered;
    renumbered.m_physicalTrackNumber = 7;
    EXPECT_TRUE(renumbered == PhysicalSourceTimecodeTrackInfo());
}

TEST(TrackInfo, CopyingAFormatKeepsTheTracksIdentity)
{
    PictureTrackInfo picture;
    picture.m_trackID = 9;
    picture.m_mediaFile = L"/target.mxf";
    // The sample track has no field dominance, so the copy must clear this value and not merely
    // overwrite fields that are set.
    picture.m_fieldDominance = 2;
    picture.copyPictureInfoFrom(*samplePictureTrack(1));
    // Copying a track onto itself must leave it as it is.
    picture.copyPictureInfoFrom(picture);
    EXPECT_EQ(picture.m_trackID, 9u);
    EXPECT_EQ(picture.m_mediaFile, L"/target.mxf");
    EXPECT_EQ(picture.m_storedWidth, 1920u);
    EXPECT_FALSE(picture.m_fieldDominance);

    SoundTrackInfo sound;
    // For a sound track the edit rate counts as its own and not as part of the format, so it
    // survives the copy.
    sound.m_editRate = 50;
    sound.copySoundInfoFrom(*sampleSoundTrack(2, 6));
    EXPECT_EQ(sound.m_editRate, 50);
    EXPECT_EQ(sound.m_waveData->m_blockAlign, 18);
}

TEST(TrackInfo, CastSeesThroughACompoundTrackWithOnePart)
{
    const PictureTrackInfo_ptr picture = samplePictureTrack(1);
    const SoundTrackInfo_ptr sound = sampleSoundTrack(2, 2);
    // Each row has a track and the result expected of either cast. A compound track with both
    // parts gives null for both, even though it holds a part of the type asked for, and a null
    // track gives null.
    const struct {
        EssenceTrackInfo_const_ptr track;
        PictureTrackInfo_const_ptr asPicture;
        SoundTrackInfo_const_ptr asSound;
    } cases[] = {
        {picture, picture, nullptr},
        {sound, nullptr, sound},
        {compoundTrack(picture, nullptr), picture, nullptr},
        {compoundTrack(nullptr, sound), nullptr, sound},
        {compoundTrack(picture, sound), nullptr, nullptr},
        {sampleDataTrack(3), nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const auto& [track, asPicture, asSound] : cases) {
        EXPECT_EQ(qv_track_cast<PictureTrackInfo>(track), asPicture);
        EXPECT_EQ(qv_track_cast<SoundTrackInfo>(track), asSound);
        // The overload for plain pointers must agree with the one for shared pointers, down to the
        // same object.
        EXPECT_EQ(qv_track_cast<PictureTrackInfo>(track.get()), asPicture.get());
        EXPECT_EQ(qv_track_cast<SoundTrackInfo>(track.get()), asSound.get());
    }
}

TEST(SourceInfo, AssignmentAppendsTracksAndKeepsAnUnmatchedTimecodeTrack)
{
    SourceInfo source = sampleAsset()->m_sourceInfo;
    SourceInfo other;
    // Has one track, but neither a timecode track nor a name.
    other.m_physicalSourceTracks = {std::make_shared<PhysicalSourceTrackInfo>()};

    source = other;
    // Assigning to itself must not append its own tracks. Doubling would make the count even, so
    // the 5 below, four of the sample and one of the other, shows that nothing was added.
    source = std::as_const(source);
    EXPECT_EQ(source.m_physicalSourceTracks.size(), 5u);
    // The other source had no timecode track to put in its place, so this one stays, whereas the
    // name is replaced by the other's missing one.
    EXPECT_TRUE(source.m_physicalSourceTimecodeTrack);
    EXPECT_FALSE(source.m_physicalSourceName);
}

} // namespace
} // namespace Vantrel
