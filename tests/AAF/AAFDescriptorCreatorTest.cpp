/*
 * Checks how the fields of a track are turned into an AAF file descriptor, and which tracks are
 * refused. Sample tracks are altered field by field and passed through one helper; the first test
 * then casts the result down to the class it expects and looks at labels and sizes, while the
 * second runs a table of refusals and compares error code and message. Values that a test leaves
 * alone come from the samples, so a change to those can move the expectations here.
 */
#include "AAF/AAFDescriptorCreator.h"

#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "Utilities/Media/Labels.h"
#include "Utilities/Media/PictureEssenceCodingMapping.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>

#include <functional>

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace Structural = MXF::SDK::Metadata::Structural;
using Picture = PictureTrackInfo;
using Sound = SoundTrackInfo;

// Uses a new creator for every call, so nothing carries over between descriptions. The result has
// the base type, which is why callers cast it, and exceptions pass through to them.
std::shared_ptr<Structural::FileDescriptor> describe(const EssenceTrackInfo& track)
{
    return AAF::AAFDescriptorCreator().createTrackDescriptor(track);
}

// Replaces the encoding alone. The remaining fields stay as the sample has them, and some
// expectations rest on that, such as the 540 sampled lines of the XDCAM case.
PictureTrackInfo_ptr pictureOf(Picture::PictureEssenceEncoding encoding)
{
    PictureTrackInfo_ptr picture = samplePictureTrack(1);
    picture->m_pictureEssenceEncoding = encoding;
    return picture;
}

TEST(AAFDescriptorCreator, ChoosesTheFamilysDescriptorAndItsLabels)
{
    const SoundTrackInfo_ptr aes3 = sampleSoundTrack(2, 2);
    aes3->m_soundEssenceWrapping = Sound::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
    EXPECT_TRUE(std::dynamic_pointer_cast<Structural::AES3AudioEssenceDescriptor>(describe(*aes3)));
    // The same track is changed and described again: with WAV wrapping it must give the WAVE
    // class, although it gave the AES3 class a moment ago.
    aes3->m_soundEssenceEncoding = Sound::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_LE;
    aes3->m_soundEssenceWrapping = Sound::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
    EXPECT_TRUE(std::dynamic_pointer_cast<Structural::WAVEAudioEssenceDescriptor>(describe(*aes3)));

    const SoundTrackInfo_ptr layer3 = sampleSoundTrack(2, 2);
    layer3->m_soundEssenceEncoding = Sound::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER3;
    // The bitrate has to be there before the track is described; the refusals below include an
    // MPEG track without it.
    layer3->m_mpegAudioData.emplace().m_mpegAudioBitrate = 192;
    // The cast accepts classes derived from this one too, so the coding label is what the case
    // pins down.
    const auto mpeg = std::dynamic_pointer_cast<Structural::GenericSoundEssenceDescriptor>(describe(*layer3));
    ASSERT_TRUE(mpeg);
    EXPECT_EQ(mpeg->soundEssenceCompression(), Utilities::EssenceUtilities::Labels::MPEG1_LAYER3_SOUND_ESSENCE_CODING);

    // XDCAM-HD 25 of 1440 in fields is Main Profile at High-1440; in full-width frames it is 4:2:2 at High.
    const PictureTrackInfo_ptr xdcam = pictureOf(Picture::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25);
    xdcam->m_storedWidth = 1440;
    auto mpeg2 = std::dynamic_pointer_cast<Structural::MPEG2VideoDescriptor>(describe(*xdcam));
    ASSERT_TRUE(mpeg2);
    // In this byte the upper digit 4 is Main Profile and the lower digit 6 is the High-1440 level.
    // The 0x82 further down has its top bit set, which marks the 4:2:2 values that do not split
    // into digits this way.
    EXPECT_EQ(mpeg2->profileAndLevel(), 0x46);
    EXPECT_EQ(mpeg2->sampledHeight(), 540u);
    xdcam->m_storedWidth = 1920;
    xdcam->m_frameLayout = 0;
    mpeg2 = std::dynamic_pointer_cast<Structural::MPEG2VideoDescriptor>(describe(*xdcam));
    EXPECT_EQ(mpeg2->profileAndLevel(), 0x82);

    const PictureTrackInfo_ptr vc3 = pictureOf(Picture::ASSETINFO_PICTUREESSENCEENCODING_VC3_1237);
    vc3->m_storedWidth = 1920;
    vc3->m_storedHeight = 1080;
    vc3->m_frameLayout = 0;
    const auto coded = std::dynamic_pointer_cast<Structural::GenericPictureEssenceDescriptor>(describe(*vc3));
    ASSERT_TRUE(coded);
    // The expected label is computed from the same track, so this holds the creator to the shared
    // mapping and not to one fixed label.
    EXPECT_EQ(coded->pictureEssenceCoding(), Utilities::Media::PictureEssenceCodingMapping::computeEssenceCoding(*vc3));

    const PictureTrackInfo_ptr d10 = pictureOf(Picture::ASSETINFO_PICTUREESSENCEENCODING_D10_50);
    // The largest rate that fits 32 bits must pass. The last refusal below takes the next value, 1
    // << 32, and must fail, so the two together fix the limit.
    d10->m_videoBitRate = UINT32_MAX;
    EXPECT_NO_THROW(describe(*d10));
}

TEST(AAFDescriptorCreator, RefusesWhatAnAAFCannotDescribe)
{
    // Applies a change to a finished track and hands the same track back, so that a table row can
    // hold a one-off alteration as a single expression.
    const auto track = [](std::function<void(EssenceTrackInfo&)> change, EssenceTrackInfo_ptr base) {
        change(*base);
        return base;
    };
    const auto picture = [](Picture::PictureEssenceEncoding encoding) {
        return EssenceTrackInfo_ptr(pictureOf(encoding));
    };
    // Sets encoding and wrapping together, since some refusals depend on the pair: uncompressed
    // sound is turned down here for its ST 331 wrapping, though the first test describes it in
    // another.
    const auto sound = [](Sound::SoundEssenceEncoding encoding, Sound::SoundEssenceWrapping wrapping) {
        SoundTrackInfo_ptr sound = sampleSoundTrack(2, 2);
        sound->m_soundEssenceEncoding = encoding;
        sound->m_soundEssenceWrapping = wrapping;
        return EssenceTrackInfo_ptr(sound);
    };
    const auto compound = std::make_shared<CompoundTrackInfo>();
    // The id reappears in the expected message, which shows that a refusal names its track.
    compound->m_trackID = 7;
    const auto vbi = sampleDataTrack(3);
    vbi->m_dataEssenceEncodingFamily = DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_UNKNOWN;

    const struct {
        EssenceTrackInfo_ptr track;
        // A table cannot hold exception types, so a row takes the code from a throwaway exception
        // of the expected type and the loop compares codes.
        int errorCode;
        // A part of the message is enough. The J2K row stops before the name of the encoding, and
        // the average bit rate of 50000000 in an AVC-Intra row is not set here but comes with the
        // sample.
        std::wstring text;
    } cases[] = {
        {compound, Exceptions::TypeNotSupported(L"").errorCode(), L"Unable to create descriptor for track with id 7"},
        {vbi, Exceptions::InvalidFormat(L"").errorCode(), L"Data track essence encoding wrapping"},
        {sound(Sound::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED, Sound::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331),
         Exceptions::InvalidFormat(L"").errorCode(), L"ST-331 wrapped uncompressed audio is not supported."},
        {sound(Sound::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2, Sound::ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2),
         Exceptions::InvalidStructure(L"").errorCode(), L"to have MPEG audio bitrate set for MPEG sound track info."},
        {sound(Sound::ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC, Sound::ASSETINFO_SOUNDESSENCEWRAPPING_UNKNOWN),
         Exceptions::InvalidFormat(L"").errorCode(), L"Sound track essence encoding wrapping"},
        {picture(Picture::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_444_UNCONSTRAINED),
         Exceptions::InvalidFormat(L"").errorCode(), L"Unexpected AVC-Intra picture essence encoding: 72."},
        {picture(Picture::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED),
         Exceptions::InvalidFormat(L"").errorCode(), L"having max bit rate of 0 and average bit rate of 50000000."},
        {picture(Picture::ASSETINFO_PICTUREESSENCEENCODING_JFIF_14_1), Exceptions::InvalidFormat(L"").errorCode(),
         L"Unsupported JFIF picture essence encoding: 63."},
        {picture(Picture::ASSETINFO_PICTUREESSENCEENCODING_MJPEG_FORMAT_A), Exceptions::InvalidFormat(L"").errorCode(),
         L"Unsupported JFIF picture essence encoding: 65."},
        {picture(Picture::ASSETINFO_PICTUREESSENCEENCODING_PRORES_422), Exceptions::InvalidFormat(L"").errorCode(),
         L"Cannot create descriptor for media with essence encoding: ProRes 422."},
        {picture(Picture::ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_2K_LOSSY),
         Exceptions::InvalidFormat(L"").errorCode(), L"Cannot create descriptor for media with essence encoding: "},
        {track([](EssenceTrackInfo& t) { static_cast<PictureTrackInfo&>(t).m_videoBitRate = 1ull << 32; },
               picture(Picture::ASSETINFO_PICTUREESSENCEENCODING_D10_50)),
         Exceptions::InvalidCast(L"").errorCode(), L"Type size exceeded when converting from unsigned value."},
    };
    for (const auto& [trackInfo, errorCode, text] : cases) {
        SCOPED_TRACE(testing::Message() << text);
        try {
            describe(*trackInfo);
            // Reached when nothing was thrown. It records the failure without throwing, so the
            // loop goes on to the remaining rows.
            ADD_FAILURE() << "described";
        } catch (const Exceptions::BaseException& failure) {
            EXPECT_EQ(failure.errorCode(), errorCode);
            // IsSubstring takes the part first and the whole second; swapped, the check would fail
            // for any message longer than its row's text.
            EXPECT_PRED_FORMAT2(testing::IsSubstring, text, std::wstring(failure.message()));
        }
    }
}

} // namespace
