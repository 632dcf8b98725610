/*
 * Checks how one picture format is found for all the clips of an edit track, and which metadata
 * their sources are then to be read with. EditTrackPictureMezzanine takes a track and a target
 * label and gives the format and, where clips lack colours or an aspect ratio, a rule that fills
 * these in. PictureMetadataOverrideRule and PictureColorLevels are also driven directly, without a
 * track. The clips come from formats computed from labels and then altered, so each case differs
 * from the target in just the property under test.
 */
#include "EditList/Mezzanine/EditTrackPictureMezzanine.h"
#include "EditList/Mezzanine/PictureColorLevels.h"
#include "EditList/Mezzanine/PictureMetadataOverrideRule.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Model/AssetInfo.h"
#include "PresetsAndOverrides/Parameters.h"
#include "Utilities/Media/Labels.h"
#include "tests/EditList/EditListBuilders.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/EncodingFormatInterpreter.h>
#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::EditList;
using namespace Vantrel::Exceptions;
using ChainProcessing::EncodingFormatInterpreter;
using Handler = PictureTrackInfoHandler;
using Level = Kiv::Log::Level;
using Rational32 = MXF::SDK::Templates::Rational<int>;

namespace {

constexpr const wchar_t* targetLabel = L"QvxHD SQ - 1080p/25";

/// The format of a label, as a 16:9 source in it describes itself.
PictureTrackInfo_ptr formatOf(const wchar_t* label)
{
    PictureTrackInfo_ptr format = EncodingFormatInterpreter::computeTargetPictureTrackInfo(label);
    format->m_displayAspectRatio = {16, 9};
    return format;
}

// Changes the format it is given and returns the same object, so a caller that still needs the
// original passes a clone. The three colour properties are cleared first, and with NotSet they
// stay empty.
PictureTrackInfo_ptr inRec(PictureTrackInfo_ptr format, ColorRec rec)
{
    format->m_signalStandard.reset();
    format->m_colorPrimaries.reset();
    format->m_codingEquations.reset();
    if (rec != ColorRec::NotSet)
        Handler::setColorRec(*format, rec);
    return format;
}

// The counter gives successive clips the source names 01 to 09, then 00, then 01 again. Ten clips
// in a row thus have different sources, which is more than a track here holds.
EditClip_ptr clipOfFormat(const PictureTrackInfo_ptr& format, Rational64 length)
{
    static int sources = 0;
    return clipOf(describedSource(L"0" + std::to_wstring(++sources % 10), format), 0, 0, length);
}

class PictureMezzanine : public LibraryTest {};

} // namespace

TEST_F(PictureMezzanine, PassesThroughWhenEnoughOfTheMaterialAlreadyHasTheTargetFormat)
{
    const PictureTrackInfo_ptr target = formatOf(targetLabel);
    const PictureTrackInfo_ptr longGOP = formatOf(L"XDCAM-HD 50 - 1080p/25");
    LogCapture log(Level::Info);

    // The filler between the clips does not count against passing through: the log speaks of all
    // the source material, although a sixth of the track is fill.
    const EditTrack_ptr all = trackOf(1, 25, {clipOfFormat(target, 2), fillerOf(1), clipOfFormat(target, 3)});
    const EditTrackPictureMezzanine whole(*all, targetLabel, nullptr);
    EXPECT_EQ(whole.format()->m_pictureEssenceEncoding, target->m_pictureEssenceEncoding);
    EXPECT_EQ(whole.sourceOverrideRule(), nullptr);
    EXPECT_TRUE(log.contains(Level::Info, L"to pass through all the source material."));

    // One unit of ten is exactly a tenth and still passes through. With one of eleven, below, the
    // share is about 0.09 and the format becomes an uncompressed one.
    const EditTrack_ptr tenth = trackOf(1, 25, {clipOfFormat(target, 1), clipOfFormat(longGOP, 9)});
    const EditTrackPictureMezzanine part(*tenth, targetLabel, nullptr);
    EXPECT_EQ(part.format()->m_pictureEssenceEncoding, target->m_pictureEssenceEncoding);
    EXPECT_TRUE(log.contains(Level::Info, L"to pass through part of the source material."));

    // Below a tenth, and where a long-GOP clip has the target's format, the encoder's input is the mezzanine.
    const EditTrack_ptr less = trackOf(1, 25, {clipOfFormat(target, 1), clipOfFormat(longGOP, 10)});
    const EditTrackPictureMezzanine uncompressed(*less, targetLabel, nullptr);
    EXPECT_FALSE(Handler::isCompressed(*uncompressed.format()));
    EXPECT_TRUE(log.contains(Level::Info, L"Computed picture track mezzanine format: "));
    const EditTrack_ptr onlyLongGOP = trackOf(1, 25, {clipOfFormat(longGOP, 1)});
    // The label is the clip's own here, so the share would be the whole track: what rules out
    // passing through is the long-GOP coding. The temporary mezzanine lives until the end of the
    // full expression, so its format can be read in it.
    EXPECT_FALSE(
        Handler::isCompressed(*EditTrackPictureMezzanine(*onlyLongGOP, L"XDCAM-HD 50 - 1080p/25", nullptr).format()));
}

TEST_F(PictureMezzanine, RefusesTracksThatCannotShareOneFormat)
{
    const PictureTrackInfo_ptr target = formatOf(targetLabel);
    PictureTrackInfo_ptr narrow = target->clone();
    narrow->m_displayAspectRatio = {4, 3};
    const EditTrack_ptr mixed = trackOf(1, 25, {clipOfFormat(target, 1), clipOfFormat(narrow, 1)});
    EXPECT_THROW_MESSAGE(EditTrackPictureMezzanine(*mixed, targetLabel, nullptr), NotImplemented,
                         L"Clip[1] has aspect ratio '4/3' used, while all previous clips used '16/9'.");

    // A label without raster and rate leaves these to the source, which works with a single source
    // clip only. Even two clips of one format are refused, while a filler beside one clip does no
    // harm.
    const EditTrack_ptr two = trackOf(1, 25, {clipOfFormat(target, 1), clipOfFormat(target, 1)});
    EXPECT_THROW_MESSAGE(EditTrackPictureMezzanine(*two, L"QvxHD SQ", nullptr), InvalidFormat,
                         L"based on a non-extended label 'QvxHD SQ' as there were multiple source clips");
    const EditTrack_ptr one = trackOf(1, 25, {fillerOf(1), clipOfFormat(target, 1)});
    EXPECT_EQ(EditTrackPictureMezzanine(*one, L"QvxHD SQ", nullptr).format()->m_storedWidth, 1920u);

    // Only source clips add to the length that is checked, so a filler of length 1 still gives
    // zero. With the shorter label the same track fails on the search for a source clip instead,
    // which gives another exception type.
    const EditTrack_ptr fillers = trackOf(1, 25, {fillerOf(1)});
    EXPECT_THROW_MESSAGE(EditTrackPictureMezzanine(*fillers, targetLabel, nullptr), InvalidElementLength,
                         L"trackLength > 0: EditTrack has zero length.");
    EXPECT_THROW_MESSAGE(EditTrackPictureMezzanine(*fillers, L"QvxHD SQ", nullptr), InvalidStructure,
                         L"EditTrack doesn't have any source clips.");
    EXPECT_THROW_MESSAGE(EditTrackPictureMezzanine(*trackOf(1, 25, {}), targetLabel, nullptr), InvalidFormat,
                         L"EditTrack doesn't have any clips.");
    EXPECT_THROW_MESSAGE(EditTrackPictureMezzanine(*two, L"", nullptr), InvalidValue,
                         L"Vantrel requires non-empty Video Template set to compute picture track mezzanine format.");
    // The clip number in the message counts fillers too: the sound clip is the second segment and
    // is reported as 1.
    const EditTrack_ptr sound =
        trackOf(1, 25, {fillerOf(1), clipOf(describedSource(L"01", sampleSoundTrack(1, 2)), 0, 0, 1)});
    EXPECT_THROW_MESSAGE(EditTrackPictureMezzanine(*sound, targetLabel, nullptr), InvalidFormat,
                         L"Failed to query source PictureTrackInfo from clip 1.");
}

TEST_F(PictureMezzanine, TheFirstSourceClipSetsTheAlphaWhereverItStands)
{
    PictureTrackInfo_ptr withAlpha = formatOf(targetLabel);
    withAlpha->m_alphaSampleDepth = 8;
    const EditTrack_ptr track = trackOf(1, 25, {fillerOf(2), clipOfFormat(withAlpha, 1)});
    const EditTrackPictureMezzanine mezzanine(*track, targetLabel, nullptr);
    // The clip decides that there is alpha, while its depth is taken from the components of the
    // target's format.
    EXPECT_EQ(mezzanine.format()->m_alphaSampleDepth, Handler::componentDepth(*formatOf(targetLabel)));

    // The first mezzanine is already computed, so a new one must be built to see the added clip.
    // That clip is at index 2, after the filler and the clip with alpha.
    track->appendClip(clipOfFormat(formatOf(targetLabel), 1));
    EXPECT_THROW_MESSAGE(EditTrackPictureMezzanine(*track, targetLabel, nullptr), InvalidStructure,
                         L"mixing clips signaling active alpha with those without one. Difference found at clip [2].");
}

TEST_F(PictureMezzanine, TheMostCommonColoursWinAndClipsWithoutThemAreFilledIn)
{
    const PictureTrackInfo_ptr target = formatOf(targetLabel);
    PictureTrackInfo_ptr bare = inRec(target->clone(), ColorRec::NotSet);
    // An aspect ratio of 0 stands for one that the source does not state, and so does not clash
    // with the 16:9 of the others.
    bare->m_displayAspectRatio = 0;
    // Length decides, not the number of clips: Rec. 709 and Rec. 601 have one clip each, but 10
    // units stand against 5. The clip without colours has no say.
    const EditTrack_ptr track =
        trackOf(1, 25,
                {clipOfFormat(inRec(target->clone(), ColorRec::Rec709), 10),
                 clipOfFormat(inRec(target->clone(), ColorRec::Rec601), 5), clipOfFormat(bare, 1)});
    const EditTrackPictureMezzanine mezzanine(*track, targetLabel, nullptr);
    EXPECT_EQ(Handler::colorRec(*mezzanine.format()), ColorRec::Rec709);
    EXPECT_EQ(Handler::displayAspectRatio(*mezzanine.format()), Rational32(16, 9));

    // The third source is to be read with those colours and that ratio.
    const auto rule = std::dynamic_pointer_cast<PictureMetadataOverrideRule>(mezzanine.sourceOverrideRule());
    ASSERT_TRUE(rule);
    // Clip 2 is the bare one. The checks below rely on the order of the modifiers, colours first
    // and aspect ratio second.
    const auto modifiers =
        rule->createSourceOverrides(*track->clip(2)->source()).m_trackParameters.m_trackInfoModifiers;
    ASSERT_EQ(modifiers.size(), 2u);
    const auto& color = dynamic_cast<const PresetsAndOverrides::PictureTrackInfoModifier&>(*modifiers[0]);
    EXPECT_EQ(color.m_colorPrimaries, inRec(target->clone(), ColorRec::Rec709)->m_colorPrimaries);
    EXPECT_EQ(color.m_codingEquations, inRec(target->clone(), ColorRec::Rec709)->m_codingEquations);
    const auto& ratio = dynamic_cast<const PresetsAndOverrides::PictureTrackInfoModifier&>(*modifiers[1]);
    EXPECT_EQ(ratio.m_imageAspectRatio, Rational32(16, 9));
    EXPECT_FALSE(ratio.m_modificationScope);

    // With 5 units on each side the tie goes to Rec. 601, although the Rec. 709 clip comes first.
    // Both clips state their colours and ratio, so there is nothing to fill in and no rule is
    // made.
    const EditTrack_ptr even = trackOf(1, 25,
                                       {clipOfFormat(inRec(target->clone(), ColorRec::Rec709), 5),
                                        clipOfFormat(inRec(target->clone(), ColorRec::Rec601), 5)});
    EXPECT_EQ(Handler::colorRec(*EditTrackPictureMezzanine(*even, targetLabel, nullptr).format()), ColorRec::Rec601);
    EXPECT_EQ(EditTrackPictureMezzanine(*even, targetLabel, nullptr).sourceOverrideRule(), nullptr);
}

TEST(PictureOverrideRule, FillsOnlyWhatIsMissingAndKeepsEachModifierToItsTrack)
{
    PictureTrackInfo_ptr reference = inRec(samplePictureTrack(1), ColorRec::Rec709);
    PictureMetadataOverrideRule rule;
    rule.setReferenceFormat(reference);

    // Primaries of no recommendation still are colour information.
    const PictureTrackInfo_ptr own = inRec(samplePictureTrack(1), ColorRec::NotSet);
    own->m_colorPrimaries = Utilities::EssenceUtilities::Labels::COLOR_PRIMARIES_P3D65;
    ASSERT_EQ(Handler::colorRec(*own), ColorRec::Unknown);
    // Getting back the same pointer shows that a format with nothing missing is not even copied.
    // Its colours count as Unknown, which is different from NotSet, and only NotSet is filled.
    EXPECT_EQ(rule.overrideClipTrackInfo(own, 0), own);
    PictureTrackInfo_ptr boxed = inRec(samplePictureTrack(1), ColorRec::NotSet);
    boxed->m_displayAspectRatio = 0;
    // The box alone would suggest 4:3, as 1440 by 1080 reduces to that, yet the ratio filled in is
    // the reference's 16:9.
    boxed->m_validBox = BoundsBox{0, 0, 1440, 1080};
    const PictureTrackInfo_const_ptr filled = rule.overrideClipTrackInfo(boxed, 3);
    EXPECT_NE(filled, boxed);
    EXPECT_EQ(Handler::colorRec(*filled), ColorRec::Rec709);
    EXPECT_EQ(filled->m_displayAspectRatio, Rational32(16, 9));
    // The input stays as it was, since the filled format is a copy: an override must not alter
    // what the source says about itself.
    EXPECT_EQ(boxed->m_displayAspectRatio, Rational32(0));

    // A sound track, then a picture with colours of its own and one without colours or aspect ratio.
    auto asset = std::make_shared<AssetInfo>();
    PictureTrackInfo_ptr plain = inRec(samplePictureTrack(3), ColorRec::NotSet);
    plain->m_displayAspectRatio = 0;
    asset->m_tracks = {sampleSoundTrack(1, 2), inRec(samplePictureTrack(2), ColorRec::Rec601), plain};
    // A minimal source that only hands out the prepared asset, so the rule can be tested without a
    // file or a track.
    struct Source final : IEditSource {
        AssetInfo_const_ptr m_asset;
        EditSourceID m_id;
        AssetInfo_const_ptr extract() const override { return m_asset; }
        const EditSourceID& id() const override { return m_id; }
    } source;
    source.m_asset = asset;
    const auto modifiers = rule.createSourceOverrides(source).m_trackParameters.m_trackInfoModifiers;
    // Only the last track gets modifiers, one for colours and one for the ratio. Their scope is
    // its position in m_tracks counted from zero, thus 2, and not the 3 that it was made with.
    // Without a scope they would also reach the Rec. 601 picture.
    ASSERT_EQ(modifiers.size(), 2u);
    for (const auto& modifier : modifiers)
        EXPECT_EQ(modifier->m_modificationScope, PresetsAndOverrides::ModificationScope{2});

    // A reference without colours fills none.
    rule.setReferenceFormat(inRec(samplePictureTrack(1), ColorRec::NotSet));
    // The new reference replaces the old one and still has an aspect ratio, so of the two
    // modifiers only that one remains.
    EXPECT_EQ(rule.createSourceOverrides(source).m_trackParameters.m_trackInfoModifiers.size(), 1u);
}

TEST_F(PictureMezzanine, GivesClipsWhoseChromaIsResampledTheSitingOfTheScaler)
{
    // Black level, white level and range are the same in each format made here, so the siting is
    // the only colour level that can make clips clash.
    const auto sited = [](const wchar_t* label, std::uint8_t siting) {
        PictureTrackInfo_ptr format = formatOf(label);
        format->m_cdciData = CDCIData{siting, 16, 235, 225};
        return format;
    };
    // 4:2:0 pictures between the lines beside 4:2:2 co-sited, as Rec. 601 sites them, and at a vertical midpoint,
    // which 4:2:2 has on every line: others' files of each, all co-sited once in 4:2:2.
    const PictureTrackInfo_ptr between = sited(L"XDCAM-HD 35 - 1080i/25", 6);
    const EditTrack_ptr mixed = trackOf(
        1, 25,
        {clipOfFormat(between, 2), fillerOf(1), clipOfFormat(sited(L"XDCAM-HD 50 - 1080i/25", 0), 2),
         clipOfFormat(sited(L"XDCAM-HD 50 - 1080i/25", 4), 2), clipOfFormat(sited(L"AVC-Intra 100 - 1080i/25", 6), 2)});
    EXPECT_NO_THROW(EditTrackPictureMezzanine(*mixed, L"QvxHD HQ - 1080i/25", nullptr));

    // In 4:2:0 the 4:2:2 pictures are resampled between the lines, but co-sited 4:2:0 ones keep their siting.
    const EditTrack_ptr clash = trackOf(1, 25,
                                        {clipOfFormat(between, 2), clipOfFormat(sited(L"XDCAM-HD 50 - 1080i/25", 0), 2),
                                         fillerOf(1), clipOfFormat(sited(L"XDCAM-HD 35 - 1080i/25", 0), 2)});
    EXPECT_THROW_MESSAGE(
        EditTrackPictureMezzanine(*clash, L"XDCAM-HD 35 - 1080i/25", nullptr), InvalidStructure,
        L"Target value: 6 Clip value: 0. Clip [3] has its colour difference samples co-sited (0) in "
        L"the target's subsampling, which keeps them where they are, and clip [0], whose siting the "
        L"track took, sited at a vertical midpoint (6): a track states one siting. Render the clips of "
        L"each siting apart, or into a target of a subsampling that none of them has, which resamples "
        L"them all.");
    // The clip refused may be the one resampled: it was said to keep its siting.
    const EditTrack_ptr resampledClash =
        trackOf(1, 25,
                {clipOfFormat(sited(L"XDCAM-HD 35 - 1080i/25", 0), 2), clipOfFormat(between, 2),
                 clipOfFormat(sited(L"XDCAM-HD 50 - 1080i/25", 0), 2)});
    EXPECT_THROW_MESSAGE(EditTrackPictureMezzanine(*resampledClash, L"XDCAM-HD 35 - 1080i/25", nullptr),
                         InvalidStructure,
                         L"Clip [1] has its colour difference samples sited at a vertical midpoint (6) in the target's "
                         L"subsampling, which keeps them where they are, and clip [0], whose siting the track took, "
                         L"co-sited (0)");
    // Both clips state 0, yet they clash: the 4:2:2 one is resampled to 4:2:0 and ends at 6, while
    // the first keeps its 0. What is compared is the siting after scaling and not the stated one.
    const EditTrack_ptr scaledClash = trackOf(
        1, 25,
        {clipOfFormat(sited(L"XDCAM-HD 35 - 1080i/25", 0), 2), clipOfFormat(sited(L"XDCAM-HD 50 - 1080i/25", 0), 2)});
    EXPECT_THROW_MESSAGE(EditTrackPictureMezzanine(*scaledClash, L"XDCAM-HD 35 - 1080i/25", nullptr), InvalidStructure,
                         L"Clip [1] has its colour difference samples sited at a vertical midpoint (6) once the scaler "
                         L"resamples them to the target's subsampling, and clip [0], whose siting the track took, "
                         L"co-sited (0)");
}

TEST(PictureColorLevels, LevelsWidenToCoverEveryClip)
{
    // The levels are given in the order siting, black, white, range, with empty braces for a value
    // that the clip does not state. The depth matters, as levels are converted between depths
    // before they are compared.
    const auto yuv = [](std::uint32_t depth, CDCIData levels) {
        PictureTrackInfo_ptr format = samplePictureTrack(1);
        format->m_compressedData->m_componentDepth = depth;
        format->m_cdciData = levels;
        return format;
    };
    LogCapture log(Level::Warn);
    PictureTrackInfo_ptr target = yuv(8, {0, 16, 235, 225});
    std::optional<std::size_t> sitingClip;
    // Black takes the lower value, 8 instead of 16, and white the higher, 240 instead of 235. The
    // clip states no range, so 225 stays, and its siting of 4 is accepted beside the target's 0.
    PictureColorLevels::adjustTargetCDCIData(1, yuv(8, {4, 8, 240, {}}), target, sitingClip);
    EXPECT_EQ(*target->m_cdciData, (CDCIData{0, 8, 240, 225}));
    EXPECT_TRUE(log.contains(Level::Warn, L"Changing Black Ref Level value for the target from 16 to 8 of clip [1]."));

    // In 8 bits the 10-bit levels are a quarter: 64 becomes 16 and 920 becomes 230. Both lie
    // within 8 to 240, so the target stays as it is, and the warnings give the converted values.
    PictureColorLevels::adjustTargetCDCIData(2, yuv(10, {255, 64, 920, {}}), target, sitingClip);
    EXPECT_EQ(*target->m_cdciData, (CDCIData{0, 8, 240, 225}));
    EXPECT_TRUE(log.contains(Level::Warn, L"Kept Black Ref Level value 8 for the target. Clip [2] has 16."));
    EXPECT_TRUE(log.contains(Level::Warn, L"Kept White Ref Level value 240 for the target. Clip [2] has 230."));

    EXPECT_THROW_MESSAGE(PictureColorLevels::adjustTargetCDCIData(3, yuv(8, {1, {}, {}, {}}), target, sitingClip),
                         InvalidStructure,
                         L"Not all clips have the same Color Siting value. Difference found at clip [3]. Target value: "
                         L"0 Clip value: 1. Clip [3] has its colour difference samples sited at a midpoint across (1) "
                         L"in the target's subsampling, which keeps them where they are, and the target's presets "
                         L"give co-sited (0)");
    // No clip has given the target its siting so far, as it had one from the start. That is why
    // the message above names the target's presets and not a clip.
    EXPECT_EQ(sitingClip, std::nullopt);
    PictureTrackInfo_ptr unsited = yuv(8, {255, {}, {}, {}});
    // A target sited 255 takes the siting of the clip, and the index of that clip is kept so that
    // a later refusal can name it.
    PictureColorLevels::adjustTargetCDCIData(4, yuv(8, {1, {}, {}, {}}), unsited, sitingClip);
    EXPECT_EQ(unsited->m_cdciData->m_colorSiting, 1);
    EXPECT_EQ(sitingClip, 4u);

    // The first levels are taken as they are, without a word.
    log.clear();
    PictureTrackInfo_ptr empty = samplePictureTrack(1);
    // From 10 to 8 bits, 64 becomes 16 and 940 becomes 235. The range counts its levels including
    // both ends, so 897 becomes 896 / 4 + 1 = 225 and not 224.
    PictureColorLevels::adjustTargetCDCIData(0, yuv(10, {0, 64, 940, 897}), empty, sitingClip);
    EXPECT_EQ(*empty->m_cdciData, (CDCIData{0, 16, 235, 225}));
    EXPECT_TRUE(log.lines(Level::Warn).empty());
}
