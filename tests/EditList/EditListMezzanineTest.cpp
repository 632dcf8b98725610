/*
 * Checks how an edit list is reduced to one asset description with a track for each edit track
 * that can be kept. composition() supplies a picture, a sound and a data track, and the rate of
 * the last data clip decides whether that track survives once a target is given. The constructors
 * do the work and throw, so the tests build a mezzanine and then read its asset or format.
 * Building one with a target can also take tracks out of the edit list passed in, so each such
 * case starts from a new list.
 */
#include "EditList/Mezzanine/EditListInfoMezzanine.h"
#include "EditList/Mezzanine/EditTrackPictureMezzanine.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Model/AssetInfo.h"
#include "Model/DataTrackInfo.h"
#include "tests/EditList/EditListBuilders.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/EncodingFormatInterpreter.h>
#include <Vantrel/Exceptions.h>
#include <Vantrel/FileBasedAsset.h>

#include <gmock/gmock.h>

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::EditList;
using namespace Vantrel::Exceptions;
using Rational32 = MXF::SDK::Templates::Rational<int>;

namespace {

constexpr const wchar_t* pictureLabel = L"QvxHD SQ - 1080p/25";

// Each call has to give an object of its own: a test shrinks one result to 1280x720 and still
// expects a width of 1920 from the next.
PictureTrackInfo_ptr pictureFormat()
{
    PictureTrackInfo_ptr format =
        ChainProcessing::EncodingFormatInterpreter::computeTargetPictureTrackInfo(pictureLabel);
    format->m_displayAspectRatio = {16, 9};
    return format;
}

DataTrackInfo_ptr dataAt(int rate)
{
    DataTrackInfo_ptr data = sampleDataTrack(3);
    // Both rates are set because the tests see them apart: the edit rate of a mezzanine track
    // follows the edit track, while its sampling rate comes from a clip.
    data->m_editRate = data->m_sampleRate = rate;
    return data;
}

/// Picture for 10 s, sound at 48 kHz for 8 s, and data whose second clip runs at `secondDataRate`.
EditListInfo_ptr composition(int secondDataRate)
{
    const auto picture = describedSource(L"01", pictureFormat());
    SoundTrackInfo_ptr sound = sampleSoundTrack(2, 2);
    return editListOf({
        trackOf(1, 25, {clipOf(picture, 0, 0, 4), fillerOf(6)}),
        trackOf(2, 48'000, {clipOf(describedSource(L"02", sound), 0, 0, 8)}),
        trackOf(3, 25,
                {clipOf(describedSource(L"03", dataAt(25)), 0, 0, 5),
                 clipOf(describedSource(L"04", dataAt(secondDataRate)), 0, 0, 5)}),
    });
}

class EditListMezzanine : public LibraryTest {};

} // namespace

TEST_F(EditListMezzanine, WithoutATargetEachTrackKeepsItsRate)
{
    const EditListInfo_ptr editList = composition(30);
    const EditListInfoMezzanine mezzanine(*editList);
    const AssetInfo& asset = *mezzanine.assetInfo();
    EXPECT_EQ(asset.m_containerKind, AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET);
    EXPECT_EQ(asset.m_startTimecode.toFrameCounter(), editList->startTimeCode().toFrameCounter());
    // The tracks last 4 + 6 = 10, 8 and 5 + 5 = 10 seconds, so the asset takes the 8 of the sound
    // track.
    EXPECT_EQ(asset.m_duration, Rational64(8));
    ASSERT_EQ(asset.m_tracks.size(), 3u);
    EXPECT_EQ(asset.m_tracks[0]->m_editRate, Rational32(25));
    EXPECT_EQ(asset.m_tracks[1]->m_editRate, Rational32(48'000));
    EXPECT_EQ(asset.m_tracks[2]->m_editRate, Rational32(25));
    // Without a target the data clips' rates are not compared: the last clip's sampling rate stays.
    EXPECT_EQ(asset.m_tracks[2]->m_sampleRate, Rational32(30));
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(asset.m_tracks[i]->m_trackID, i + 1);
        EXPECT_EQ(asset.m_tracks[i]->m_framePreCharge, Rational64(0));
    }
    // The clips' common format, with the edit track's rate.
    const auto picture = std::dynamic_pointer_cast<const PictureTrackInfo>(asset.m_tracks[0]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->m_pictureEssenceEncoding, pictureFormat()->m_pictureEssenceEncoding);
    EXPECT_TRUE(mezzanine.sourceOverrideRules().empty());
}

TEST_F(EditListMezzanine, WithATargetAllTracksRunAtOneRateAndWhatCannotBeCarriedIsDropped)
{
    FileBasedAsset target;
    target.videoTemplate(pictureLabel);
    target.audioTemplate(L"PCM");

    // The capture has to exist before the mezzanine is built, as the warnings are written during
    // construction.
    const LogCapture log(Kiv::Log::Level::Warn);
    const EditListInfo_ptr editList = composition(30);
    // The data clips run at 25 and 30, so they disagree with each other and the whole track is
    // dropped, not just the second clip.
    const EditListInfoMezzanine mezzanine(*editList, target);
    const AssetInfo& asset = *mezzanine.assetInfo();
    ASSERT_EQ(asset.m_tracks.size(), 2u);
    EXPECT_EQ(asset.m_tracks[0]->m_editRate, Rational32(25));
    EXPECT_EQ(asset.m_tracks[1]->m_editRate, Rational32(25));
    EXPECT_EQ(asset.m_tracks[1]->m_trackID, 2u);
    EXPECT_EQ(asset.m_duration, Rational64(8));
    // The edit list loses the track too, so that its tracks and the mezzanine's correspond.
    ASSERT_EQ(editList->tracksCount(), 2u);
    EXPECT_EQ(editList->track(1)->trackID(), 2u);
    EXPECT_TRUE(log.contains(L"Mixing EditClips having different edit rates is not supported. Discarding data track "
                             L"from the output."));

    // A data track at another rate than the rest goes as well.
    const EditListInfo_ptr slowData = composition(30);
    // With the clip at 25 erased, the one left has nothing to disagree with, and the track fails
    // on the comparison of its 30 with the target's 25.
    slowData->track(2)->eraseClip(0);
    const EditListInfoMezzanine withoutData(*slowData, target);
    EXPECT_EQ(withoutData.assetInfo()->m_tracks.size(), 2u);
    EXPECT_EQ(slowData->tracksCount(), 2u);
    EXPECT_TRUE(log.contains(L"Composition data track's source edit rate 30/1 doesn't match target required edit rate "
                             L"25/1. Discarding data track from the output."));

    // Both data clips run at 25 here, as does the target, so nothing is dropped.
    const EditListInfo_ptr kept = composition(25);
    EXPECT_EQ(EditListInfoMezzanine(*kept, target).assetInfo()->m_tracks.size(), 3u);
}

TEST_F(EditListMezzanine, RefusesTracksWithoutClipsOrOfNoKnownKind)
{
    const EditListInfo_ptr fillers = editListOf({trackOf(1, 25, {fillerOf(1)})});
    EXPECT_THROW_MESSAGE(EditListInfoMezzanine{*fillers}, InvalidFormat,
                         L"Unsupported EditTrack track type 5: the edit track with ID '1' holds fillers alone, and a "
                         L"track's kind of essence is known only from its clips.");
    const EditListInfo_ptr empty = editListOf({trackOf(1, 25, {})});
    EXPECT_THROW_MESSAGE(EditListInfoMezzanine{*empty}, InvalidElement, L"EditTrack without clips is not supported.");

    // Clips are counted from 0, so clip 1 is the second; the first has already made this a data
    // track.
    const EditListInfo_ptr mixedData =
        editListOf({trackOf(3, 25,
                            {clipOf(describedSource(L"03", dataAt(25)), 0, 0, 1),
                             clipOf(describedSource(L"04", pictureFormat()), 0, 0, 1)})});
    EXPECT_THROW_MESSAGE(EditListInfoMezzanine{*mixedData}, InvalidFormat,
                         L"Failed to query source DataTrackInfo from clip 1.");
}

TEST_F(EditListMezzanine, DurationIsTheShortestTrackThatHasALength)
{
    const auto picture = describedSource(L"01", pictureFormat());
    // A zero length is passed over instead of counting as the shortest: of 0, 10 and 8 the result
    // is 8.
    const EditListInfo_ptr editList =
        editListOf({trackOf(1, 25, {clipOf(picture, 0, 0, 0)}), trackOf(2, 25, {clipOf(picture, 0, 0, 10)}),
                    trackOf(3, 25, {clipOf(picture, 0, 0, 8)})});
    EXPECT_EQ(EditListInfoMezzanine(*editList).assetInfo()->m_duration, Rational64(8));
    // With no length above zero in any track, the duration is -1 and not 0.
    const EditListInfo_ptr nothing = editListOf({trackOf(1, 25, {clipOf(picture, 0, 0, 0)})});
    EXPECT_EQ(EditListInfoMezzanine(*nothing).assetInfo()->m_duration, Rational64(-1));
}

TEST_F(EditListMezzanine, PictureFormatsMergeWithoutALabel)
{
    PictureTrackInfo_ptr small = pictureFormat();
    small->m_storedWidth = 1280;
    small->m_storedHeight = 720;
    // The filler in front has no format and is skipped; the two other clips, 1280 and 1920 wide,
    // merge to 1920. The result carries the edit track's rate of 50.
    const EditTrack_ptr track = trackOf(1, 50,
                                        {fillerOf(1), clipOf(describedSource(L"01", small), 0, 0, 1),
                                         clipOf(describedSource(L"02", pictureFormat()), 0, 0, 1)});
    const EditTrackPictureMezzanine merged(*track);
    EXPECT_EQ(merged.format()->m_storedWidth, 1920u);
    EXPECT_EQ(merged.format()->m_editRate, Rational32(50));
    EXPECT_EQ(merged.sourceOverrideRule(), nullptr);

    // The filler counts towards the position, so the appended sound clip is clip 3.
    track->appendClip(clipOf(describedSource(L"03", sampleSoundTrack(1, 2)), 0, 0, 1));
    EXPECT_THROW_MESSAGE(EditTrackPictureMezzanine{*track}, InvalidFormat,
                         L"Failed to query source PictureTrackInfo from clip 3.");

    // Built from a format instead of a track, the mezzanine gives an uncompressed form of it, with
    // its pixel format set.
    const EditTrackPictureMezzanine uncompressed(*pictureFormat());
    EXPECT_FALSE(PictureTrackInfoHandler::isCompressed(*uncompressed.format()));
    EXPECT_TRUE(uncompressed.format()->m_pixelFormat);
}
