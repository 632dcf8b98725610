/*
 * Pins down the text that ComparisonTools produces for unequal assets, tracks and mob information.
 * Most of the cases sit in one table, where a single change is made to a fresh asset and the
 * report against an untouched one must match word for word. The report() helper runs every
 * comparison with and without an output stream, so the verdict and the text can't drift apart. The
 * remaining tests cover tracks of different types, the choice of overload and values that have no
 * name.
 */
#include "Model/Comparison/ComparisonTools.h"
#include "Model/CompoundTrackInfo.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/IPAMInfo.h>

#include <gmock/gmock.h>

#include <functional>
#include <sstream>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using MXF::SDK::Types::DataStream;
using Utilities::ComparisonTools;

/// The report, after checking that the answers with and without it agree with it.
template <class Left, class Right>
std::wstring report(const Left& lhs, const Right& rhs)
{
    // EXPECT is used because the fatal ASSERT macros of GoogleTest compile only in functions that
    // return void. An empty text has to mean equality, so a difference that is found but not
    // described fails here, whatever the caller expects.
    std::wostringstream out;
    const bool equal = ComparisonTools::compare(lhs, rhs, &out);
    EXPECT_EQ(equal, out.str().empty());
    EXPECT_EQ(equal, ComparisonTools::compare(lhs, rhs));
    return out.str();
}

// Like soundOf(), this depends on the track order of sampleAsset(). The cast throws std::bad_cast
// if another type of track is there, so a case can't change the wrong one.
PictureTrackInfo& pictureOf(AssetInfo& asset)
{
    return dynamic_cast<PictureTrackInfo&>(*asset.m_tracks[0]);
}

SoundTrackInfo& soundOf(AssetInfo& asset)
{
    return dynamic_cast<SoundTrackInfo&>(*asset.m_tracks[1]);
}

// Fills in the optional records so that the cases have something to change or remove. The valid
// box stays unset for the case that needs a record on the right side only. Two calls have to give
// equal but independent assets, as one serves as the original and the other gets changed.
AssetInfo_ptr assetWithAllRecords()
{
    AssetInfo_ptr asset = sampleAsset();
    asset->m_taggedValues = {{L"Scene", L"1"}};
    pictureOf(*asset).m_sourceBox.emplace();
    pictureOf(*asset).m_cdciData = CDCIData{65, 16, 235, 225};
    pictureOf(*asset).m_pixelFormat = createPixelFormat(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT);
    soundOf(*asset).m_audioRefLevel = -20;
    soundOf(*asset).m_mpegAudioData = MPEGAudioData{128};
    soundOf(*asset).m_aes3Data = AES3Data{{1}, {DataStream(std::vector<std::uint8_t>{0x01, 0xab})}};
    return asset;
}

TEST(Comparison, EachKindOfDifferenceHasItsLine)
{
    // The original is on the left, so "rhs" in a message means the changed asset. Every line ends
    // with a line break. An empty text marks a field that this comparison passes over: the active
    // width and the timecode track of the physical source can change without a report. Where two
    // lists differ in size, the sizes are reported and their elements aren't compared, since an
    // index would no longer pair matching entries.
    const std::pair<std::function<void(AssetInfo&)>, const wchar_t*> cases[] = {
        {[](AssetInfo& a) { pictureOf(a).m_activeWidth = 5; }, L""},
        {[](AssetInfo& a) { a.m_sourceInfo.m_physicalSourceTimecodeTrack.reset(); }, L""},
        {[](AssetInfo& a) {
             // Two changes give two lines, so the comparison doesn't stop at the first difference.
             // The track comes before the material name, and the texts are told apart by case.
             pictureOf(a).m_storedWidth = 1440;
             a.m_materialName = L"clip";
         },
         L"PictureTrackInfo::m_storedWidth differs: 1920 vs. 1440\n"
         L"AssetInfo::m_materialName differs: \"Clip\" vs. \"clip\"\n"},
        {[](AssetInfo& a) { a.m_containerKind = AssetKind::IMF_MEDIA_ASSET; },
         L"AssetInfo::m_containerKind differs: 2 vs. 7\n"},
        {[](AssetInfo& a) { a.m_startTimecode += 1; },
         L"AssetInfo::m_startTimecode differs: 10:00:00:00@25 vs. 10:00:00:01@25\n"},
        {[](AssetInfo& a) { a.m_sourceInfo.m_physicalSourceDescriptor = SourceInfo::ImportDescriptor; },
         L"SourceInfo::m_physicalSourceDescriptor differs: TapeDescriptor vs. ImportDescriptor\n"},
        {[](AssetInfo& a) { pictureOf(a).m_cdciData->m_colorSiting = 66; },
         L"PictureTrackInfo::m_colorSiting differs: 65 vs. 66\n"},
        {[](AssetInfo& a) { soundOf(a).m_audioRefLevel = 0; }, L"SoundTrackInfo::m_audioRefLevel differs: -20 vs. 0\n"},
        {[](AssetInfo& a) { pictureOf(a).m_cdciData.reset(); },
         L"PictureTrackInfo::m_cdciData is nullptr on rhs side, but not on lhs side.\n"},
        {[](AssetInfo& a) { pictureOf(a).m_validBox.emplace(); },
         L"PictureTrackInfo::ValidBox is nullptr on lhs side, but not on rhs side.\n"},
        {[](AssetInfo& a) {
             // The source box was created without values, and its position then reads 0/1.
             pictureOf(a).m_sourceBox->m_positionX = {1, 2};
         },
         L"PictureTrackInfo::SourceBoxPositionX differs: 0/1 vs. 1/2\n"},
        {[](AssetInfo& a) {
             // Only the component type changes, yet the report prints the whole format on both
             // sides.
             pictureOf(a).m_pixelFormat = createPixelFormat(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_V210);
         },
         L"PictureTrackInfo::m_pixelFormat differs: { UYVY 4220/8 bit } vs. { UYVY 4220/v210 }\n"},
        {[](AssetInfo& a) { soundOf(a).m_mpegAudioData.emplace(); },
         L"MPEGAudioData::m_mpegAudioBitrate differs: 128 vs. <nullopt>\n"},
        {[](AssetInfo& a) { soundOf(a).m_aes3Data->m_fixedChannelStatusDataVector[0] = {}; },
         L"AES3Data::m_fixedChannelStatusDataVector[0] differs:\n01ab vs. \n"},
        {[](AssetInfo& a) { soundOf(a).m_physicalSourceTrackIDs[1] = 9; },
         L"EssenceTrackInfo::m_physicalSourceTrackIDs[1] differs: 4 vs. 9\n"},
        {[](AssetInfo& a) { a.m_taggedValues[0].m_value = L"2"; },
         L"AssetInfo::m_taggedValues[0]::m_value differs: \"1\" vs. \"2\"\n"},
        {[](AssetInfo& a) { a.m_taggedValues.clear(); },
         L"AssetInfo::m_taggedValues size differs: 1 vs. 0\n"
         L"Different size of vector 'AssetInfo::m_taggedValues', bypassing value comparison.\n"},
        {[](AssetInfo& a) { a.m_tracks[1].reset(); },
         L"Track at index 1 is nullptr on rhs side, but not on lhs side.\n"},
        {[](AssetInfo& a) { a.m_tracks.erase(a.m_tracks.begin()); },
         L"AssetInfo::m_tracks.size () differs: 3 vs. 2\n"
         L"AssetInfo structures have a different count of tracks, bypassing track comparison.\n"},
        {[](AssetInfo& a) {
             // Takes the last label of the map, which must have a link to a soundfield group in
             // the sample for this line to appear.
             a.m_multiChannelAudioInfo->audioChannelMap().rbegin()->second->m_soundfieldGroupLinkID.reset();
         },
         L"MCAAudioChannelLabelInfo::m_soundfieldGroupLinkID is nullptr on rhs side, but not on lhs side.\n"},
        {[](AssetInfo& a) { a.m_multiChannelAudioInfo = std::make_shared<MultiChannelAudioInfo>(); },
         L"MultiChannelAudioInfo::audioChannelMap ().size differs: 2 vs. 0\n"
         L"MultiChannelAudioInfo::soundfieldGroupMap ().size differs: 1 vs. 0\n"
         L"MultiChannelAudioInfo::groupOfSoundfieldGroupsMap ().size differs: 1 vs. 0\n"},
    };
    const AssetInfo_ptr original = assetWithAllRecords();
    for (const auto& [change, expected] : cases) {
        // A new asset for each case keeps the changes from adding up.
        const AssetInfo_ptr changed = assetWithAllRecords();
        change(*changed);
        EXPECT_EQ(report(*original, *changed), expected);
    }
}

TEST(Comparison, TracksOfDifferentKindsAreComparedAsFarAsTheyAgree)
{
    // The common part is still compared, so the track type and the sample rate get their lines
    // before the type-specific part is given up. The track IDs are both 1 and add no line.
    EXPECT_EQ(
        report(*samplePictureTrack(1), *sampleSoundTrack(1, 2)),
        L"TrackInfo::m_trackType differs: Picture vs. Sound\n"
        L"EssenceTrackInfo::m_sampleRate differs: 25/1 vs. 48000/1\n"
        L"Tracks are not both of type PictureTrackInfo, so comparison of specific track type cannot be performed.\n");

    CompoundTrackInfo left;
    left.m_soundInfo = sampleSoundTrack(1, 2);
    // The copy must own its sound track. If both sides shared one, setting 16 bits would change
    // the left side as well and the report would be empty, not 24 vs. 16.
    CompoundTrackInfo right = left;
    right.m_soundInfo->m_quantizationBits = 16;
    EXPECT_EQ(report(left, right), L"SoundTrackInfo::m_quantizationBits differs: 24 vs. 16\n");
}

TEST(Comparison, OnlyThePhysicalSourceOverloadSeesTimecodes)
{
    // The pointer is copied out of a temporary asset and keeps the track alive after that asset is
    // gone.
    const auto left = sampleAsset()->m_sourceInfo.m_physicalSourceTimecodeTrack;
    const auto right = left->clone();
    right->m_timecode += 1;
    // Passing pointers picks another overload than passing the objects, and that one doesn't look
    // at the timecode. The last check compares with a plain PhysicalSourceTrackInfo made from the
    // left track, which differs in type alone.
    EXPECT_EQ(report(left.get(), right.get()), L"");
    EXPECT_THAT(report(*left, *right), testing::StartsWith(L"PhysicalSourceTimecodeTrackInfo::m_timecode differs"));
    EXPECT_THAT(report(*left, PhysicalSourceTrackInfo(*left)), testing::StartsWith(L"Tracks are not both of type"));
}

TEST(Comparison, MobInformationIsComparedByItsTexts)
{
    const auto left = IPAMInfo::create();
    left->tapeName(L"A");
    // The clone is equal at first and must be independent, because the new tape name may show on
    // the right side only.
    const auto right = left->clone();
    EXPECT_EQ(report(*left, *right), L"");
    right->tapeName(L"B");
    EXPECT_EQ(report(*left, *right), L"PAMInfo::m_tapeName differs: \"A\" vs. \"B\"\n");
}

TEST(Comparison, ANamelessValueFailsOnlyTheReport)
{
    const PictureTrackInfo left;
    PictureTrackInfo right;
    // Equality compares the values and needs no names, so it simply answers false. The report has
    // to turn 200 into a name and throws.
    right.m_pictureEssenceEncoding = static_cast<PictureTrackInfo::PictureEssenceEncoding>(200);
    EXPECT_FALSE(left == right);
    EXPECT_THROW(left.dumpDifferences(right), Exceptions::InvalidValue);
}

} // namespace
