/*
 * Checks when the OpAtom track writers accept or refuse an edit unit, and which of them put the
 * pre-charge into the track origin. The first test takes writers whose limit is already reached: a
 * unit that breaks a rule throws, while one that passes gets false back. The second builds writers
 * directly and reads only the origin flag, which depends on the kind of track, its encoding and a
 * feature toggle.
 */
#include "Model/DataTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Processors/OpAtom/MoravelTrackWriters.h"
#include "platform/AAF/Authoring/MediaTrack.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gtest/gtest.h>

namespace {

using namespace Vantrel;
using namespace Vantrel::Processors::OpAtom;
using namespace TestSupport;
using Moravel14::Zuvo::Generic::MediaTrack;
using Moravel14::Zuvo::Generic::TrackKind;
using Slice = MXF::SDK::DataIO::Slice;

class OpAtomTrackWriter : public LibraryTest {
protected:
    /// A writer whose limit is reached, so that a unit that passes its rules is refused without a file.
    template <class Writer, class Track>
    std::unique_ptr<Writer> full(std::shared_ptr<Track> track)
    {
        auto writer = std::make_unique<Writer>(std::move(track), mediaTrack);
        // With a limit of 0 and no units written, the limit is reached at once. It has to be set
        // before the first writeEditUnit call.
        writer->m_maxEditUnits = 0;
        return writer;
    }

    static SoundTrackInfo_ptr sound(SoundTrackInfo::SoundEssenceEncoding encoding, int editRate)
    {
        SoundTrackInfo_ptr track = sampleSoundTrack(1, 1);
        track->m_soundEssenceEncoding = encoding;
        track->m_editRate = editRate;
        return track;
    }

    // Writers for pictures, sound and data all get this same media track. The rate that the MPEG
    // audio checks vary is the sound track's own m_editRate, not the 25/1 here.
    MediaTrack mediaTrack{{TrackKind::Sound, 0}, {25, 1}};
};

TEST_F(OpAtomTrackWriter, RefusesMissingUnitsWhereTheEssenceHasNoEmptyOnes)
{
    // An optional that holds an empty slice is not the same as one that holds nothing. The checks
    // use both forms, and both count as a missing unit.
    const std::optional<Slice> empty = Slice();
    EXPECT_THROW_MESSAGE(full<MoravelPictureTrackWriter>(samplePictureTrack(1))->writeEditUnit(empty),
                         Exceptions::IOError, L"Empty edit unit is not expected to be written to the picture track.");
    EXPECT_THROW_MESSAGE(full<MoravelDataTrackWriter>(sampleDataTrack(1))->writeEditUnit(std::nullopt),
                         Exceptions::IOError, L"Empty edit unit is not expected to be written to the data track.");
    const auto pcm =
        full<MoravelSoundTrackWriter>(sound(SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED, 25));
    EXPECT_THROW_MESSAGE(pcm->writeEditUnit(empty), Exceptions::IOError,
                         L"Empty edit unit is not expected to be written to the uncompressed sound track.");

    // Above 30 units a second an MPEG audio frame may end in the next unit, which then holds none.
    const auto mpeg25 =
        full<MoravelSoundTrackWriter>(sound(SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2, 25));
    EXPECT_THROW_MESSAGE(mpeg25->writeEditUnit(std::nullopt), Exceptions::NotEnoughData,
                         L"MoravelOpAtomTargetProcessor::nextIteration - zero slice retrieved");
    const auto mpeg50 =
        full<MoravelSoundTrackWriter>(sound(SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2, 50));
    // A Layer II frame has 1152 samples, which is 24 ms at 48 kHz. A unit lasts 20 ms at 50 a
    // second, so one without a frame is normal; at 25 a second it lasts 40 ms and a missing frame
    // is an error.
    EXPECT_FALSE(mpeg50->writeEditUnit(std::nullopt));
    const auto dolbyE =
        full<MoravelSoundTrackWriter>(sound(SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_DOLBY_E, 25));
    // Dolby E may have empty units even at 25 a second, so the result is false and not an
    // exception.
    EXPECT_FALSE(dolbyE->writeEditUnit(empty));

    const auto picture = full<MoravelPictureTrackWriter>(samplePictureTrack(1));
    EXPECT_FALSE(picture->writeEditUnit(Slice::zeroed(16)));
    EXPECT_EQ(picture->m_writtenEditUnits, 0u) << "nothing is written beyond the limit";
}

TEST_F(OpAtomTrackWriter, PutsThePreChargeIntoTheTrackOriginForAVCLongGOPAndXDCAMOnlyWhenAsked)
{
    const PictureTrackInfo_ptr avc = samplePictureTrack(1);
    avc->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH;
    EXPECT_TRUE(MoravelPictureTrackWriter(avc, mediaTrack).setPrechargeAsTrackOrigin());

    const PictureTrackInfo_ptr xdcam = samplePictureTrack(1);
    EXPECT_FALSE(MoravelPictureTrackWriter(xdcam, mediaTrack).setPrechargeAsTrackOrigin());
    {
        const ScopedFeature withOrigin(Utilities::Features::SET_XDCAM_PRECHARGE_WITH_ORIGIN);
        EXPECT_TRUE(MoravelPictureTrackWriter(xdcam, mediaTrack).setPrechargeAsTrackOrigin());
        // The toggle is still on, which shows that it affects picture tracks only.
        EXPECT_FALSE(MoravelSoundTrackWriter(sampleSoundTrack(2, 1), mediaTrack).setPrechargeAsTrackOrigin());
        EXPECT_FALSE(MoravelDataTrackWriter(sampleDataTrack(3), mediaTrack).setPrechargeAsTrackOrigin());
    }

    // Being AVC is not enough for the flag: the intra class of AVC does without it, with the
    // toggle off again.
    const PictureTrackInfo_ptr intra = samplePictureTrack(1);
    intra->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100;
    EXPECT_FALSE(MoravelPictureTrackWriter(intra, mediaTrack).setPrechargeAsTrackOrigin());
}

} // namespace
