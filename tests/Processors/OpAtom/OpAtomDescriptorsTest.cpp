/*
 * Checks how a track's model becomes an OpAtom descriptor, and how that descriptor is then brought
 * into line with the track. The first tests pass a track to OpAtomDescriptorCreator and look at
 * the concrete descriptor type, found by a dynamic cast, or at the exception and its message. The
 * later ones create a descriptor, preset on it values that stand for what was read from the bit
 * stream, and dispatch a visitor built from the track over it. What the descriptor holds
 * afterwards, and what was logged, shows whether track or stream won.
 */
#include "Model/CompoundTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Processors/OpAtom/MetadataTranslationVisitors.h"
#include "Processors/OpAtom/OpAtomDescriptorCreator.h"
#include "Utilities/Media/Labels.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace Vantrel;
using namespace TestSupport;
namespace Structural = MXF::SDK::Metadata::Structural;
namespace Labels = Utilities::EssenceUtilities::Labels;
using Processors::OpAtom::OpAtomDescriptorCreator;

// The bit rate is filled in because the creator throws for MPEG audio without one, so a track from
// here gets as far as the choice of coding label.
SoundTrackInfo_ptr mpegAudio(SoundTrackInfo::SoundEssenceEncoding encoding)
{
    SoundTrackInfo_ptr sound = sampleSoundTrack(1, 2);
    sound->m_soundEssenceEncoding = encoding;
    sound->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2;
    sound->m_mpegAudioData = MPEGAudioData{256};
    return sound;
}

TEST(OpAtomDescriptorCreator, GivesLayerIIIItsOwnCodingLabel)
{
    // The cast also succeeds for types derived from the generic sound descriptor, so this test
    // fixes the label and not the exact class. The ASSERT on the result ends the test before a
    // null pointer would be dereferenced.
    const auto layer3 = std::dynamic_pointer_cast<Structural::GenericSoundEssenceDescriptor>(
        OpAtomDescriptorCreator().createTrackDescriptor(
            *mpegAudio(SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER3)));
    ASSERT_NE(layer3, nullptr);
    EXPECT_EQ(layer3->soundEssenceCompression(), Labels::MPEG1_LAYER3_SOUND_ESSENCE_CODING);

    const auto layer2 = std::dynamic_pointer_cast<Structural::GenericSoundEssenceDescriptor>(
        OpAtomDescriptorCreator().createTrackDescriptor(
            *mpegAudio(SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2)));
    ASSERT_NE(layer2, nullptr);
    // Layer II is compared only for inequality: the two layers must not share a label, but which
    // one Layer II gets is left open here.
    EXPECT_NE(layer2->soundEssenceCompression(), Labels::MPEG1_LAYER3_SOUND_ESSENCE_CODING);
}

TEST(OpAtomDescriptorCreator, RefusesWhatAnAtomFileCannotDescribe)
{
    // The pointer is const, the track behind it is not, so each case can take a sample track and
    // change just the field that makes it unacceptable.
    const SoundTrackInfo_ptr floating = sampleSoundTrack(1, 1);
    floating->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_LE;
    EXPECT_THROW_MESSAGE(OpAtomDescriptorCreator().createTrackDescriptor(*floating), Exceptions::InvalidFormat,
                         L"Sound track essence encoding wrapping to Zuvo OpAtom is not supported.");

    const SoundTrackInfo_ptr noBitRate = mpegAudio(SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2);
    // The assigned struct is present but has no bit rate in it, so this exercises the second half
    // of the condition in the message.
    noBitRate->m_mpegAudioData = MPEGAudioData{};
    EXPECT_THROW_MESSAGE(OpAtomDescriptorCreator().createTrackDescriptor(*noBitRate), Exceptions::InvalidStructure,
                         L"MPEGAudioData is expected to be non-null and to have MPEG audio bitrate set");

    const PictureTrackInfo_ptr proRes = samplePictureTrack(1);
    proRes->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_HQ;
    EXPECT_THROW_MESSAGE(OpAtomDescriptorCreator().createTrackDescriptor(*proRes), Exceptions::InvalidFormat,
                         L"Cannot create descriptor for media with essence encoding: ProRes 422 HQ.");

    const PictureTrackInfo_ptr d10 = samplePictureTrack(1);
    d10->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_D10_50;
    // This is 2^32, one more than 32 unsigned bits can hold. A plain cast to that width would turn
    // it into 0 and describe a stream without a bit rate, so the conversion has to throw instead.
    d10->m_videoBitRate = 4'294'967'296;
    EXPECT_THROW_MESSAGE(OpAtomDescriptorCreator().createTrackDescriptor(*d10), Exceptions::InvalidCast,
                         L"Type size exceeded when converting from unsigned value.");
}

TEST(OpAtomDescriptorCreator, ServesWhatOnlyAnAtomFileIsWrittenWith)
{
    // Each call uses a new creator, so a track can be edited between two calls and the second
    // result depends on the track alone.
    const auto describe = [](const EssenceTrackInfo& track) {
        return OpAtomDescriptorCreator().createTrackDescriptor(track);
    };
    const auto picture = [](PictureTrackInfo::PictureEssenceEncoding encoding) {
        PictureTrackInfo_ptr track = samplePictureTrack(1);
        track->m_pictureEssenceEncoding = encoding;
        return track;
    };

    // New PCM files are always wrapped by ST 382, so an ST 331 source just gets the plain PCM descriptor.
    const SoundTrackInfo_ptr st331 = sampleSoundTrack(2, 1);
    st331->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331;
    EXPECT_NE(std::dynamic_pointer_cast<Structural::WAVEAudioEssenceDescriptor>(describe(*st331)), nullptr);
    // In the MXF class model the AES3 descriptor is a kind of wave audio descriptor, so the check
    // above would not rule it out; this one does.
    EXPECT_EQ(std::dynamic_pointer_cast<Structural::AES3AudioEssenceDescriptor>(describe(*st331)), nullptr);

    // JPEG 2000: colour-difference components whatever the profile says, else RGB or XYZ components.
    const PictureTrackInfo_ptr cinema = picture(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_DIGITAL_CINEMA);
    // Layout 0 means full progressive frames. It is set first because the colour model is only
    // decisive for them, as the interlaced case further down shows.
    cinema->m_frameLayout = 0;
    EXPECT_NE(std::dynamic_pointer_cast<Structural::CDCIEssenceDescriptor>(describe(*cinema)), nullptr);
    cinema->m_compressedData->m_colorModel = COLORMODEL_RGB;
    EXPECT_NE(std::dynamic_pointer_cast<Structural::RGBAEssenceDescriptor>(describe(*cinema)), nullptr);
    // Without the struct there is no colour model to choose by, so a progressive picture is
    // refused rather than given a default descriptor.
    cinema->m_compressedData.reset();
    EXPECT_THROW_MESSAGE(describe(*cinema), Exceptions::InvalidStructure,
                         L"J2K picture track info shall have non-empty CompressedData struct.");
    // The compressed data is still missing here. Changing the layout alone turns the refusal into
    // a descriptor, which proves that the struct is not consulted for this layout.
    cinema->m_frameLayout = 1;
    EXPECT_NE(std::dynamic_pointer_cast<Structural::CDCIEssenceDescriptor>(describe(*cinema)), nullptr)
        << "interlaced pictures are described by their raster";

    // Unknown colour with alpha is taken for RGB; without alpha nothing tells.
    const PictureTrackInfo_ptr qvx =
        picture(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_QVXUNCOMPRESSED_STANDARD);
    qvx->m_compressedData->m_colorModel = COLORMODEL_UNKNOWN;
    EXPECT_THROW_MESSAGE(describe(*qvx), Exceptions::InvalidFormat,
                         L"Unsupported ColorModel 'Unknown' for QvxUncompressed.");
    // The colour model stays unknown from the refused call, so the alpha depth is the only thing
    // that changes the outcome.
    qvx->m_alphaSampleDepth = 8;
    EXPECT_NE(std::dynamic_pointer_cast<Structural::RGBAEssenceDescriptor>(describe(*qvx)), nullptr);

    // JFIF 14:1 exists in progressive 480 and 576 lines only; JFIF is always standard definition.
    const PictureTrackInfo_ptr jfif = picture(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_JFIF_14_1);
    // The sample track is interlaced with 576 lines, as the message shows, so it has to be refused
    // until the layout and the raster are changed below.
    EXPECT_THROW_MESSAGE(describe(*jfif), Exceptions::InvalidFormat, L"Unsupported JFIF signal standard '576i'.");
    jfif->m_frameLayout = 0;
    // Stored, sampled and displayed sizes are changed together so that the three rectangles agree.
    // With full frames the heights count all 576 lines, not those of one field.
    jfif->m_storedWidth = jfif->m_sampledWidth = jfif->m_displayWidth = 720;
    jfif->m_storedHeight = jfif->m_sampledHeight = jfif->m_displayHeight = 576;
    EXPECT_NE(std::dynamic_pointer_cast<Structural::CDCIEssenceDescriptor>(describe(*jfif)), nullptr);

    const auto compound = std::make_shared<CompoundTrackInfo>();
    EXPECT_THROW_MESSAGE(describe(*compound), Exceptions::InvalidFormat,
                         L"Cannot create descriptor for track of essence kind: Compound.");
}

TEST(OpAtomMetadataTranslation, ARepeatedVisitLeavesEachListEntryOnce)
{
    const PictureTrackInfo_ptr picture = samplePictureTrack(1);
    // Any two different labels would do: they serve only as distinguishable list entries, and
    // their meaning plays no part.
    picture->m_alternativeCenterCuts = {Labels::MPEG1_LAYER3_SOUND_ESSENCE_CODING, Labels::SMPTE_Version_Mask};
    const auto pictureDescriptor = Moravel14::Zuvo::Generic::Descriptors::create<Structural::CDCIEssenceDescriptor>();
    pictureDescriptor->storedWidth(1920u);
    pictureDescriptor->storedHeight(1080u);
    Processors::OpAtom::PictureMetadataTranslationVisitor pictureVisitor(picture);
    pictureVisitor.dispatch(*pictureDescriptor);
    // The second visit finds the lists already filled by the first. If it appended to them, the
    // two entries would become four.
    pictureVisitor.dispatch(*pictureDescriptor);
    EXPECT_EQ(pictureDescriptor->alternativeCenterCuts(), picture->m_alternativeCenterCuts);

    const SoundTrackInfo_ptr sound = sampleSoundTrack(2, 1);
    // An AES3 channel status block has 24 bytes per channel. Only the first is given; the language
    // sets the other 23 to zero.
    const std::uint8_t status[24] = {0x85};
    sound->m_aes3Data = AES3Data{{1, 2}, {MXF::SDK::Types::DataStream(status, sizeof status)}};
    const auto soundDescriptor =
        Moravel14::Zuvo::Generic::Descriptors::create<Structural::AES3AudioEssenceDescriptor>();
    Processors::OpAtom::SoundMetadataTranslationVisitor soundVisitor(sound);
    soundVisitor.dispatch(*soundDescriptor);
    soundVisitor.dispatch(*soundDescriptor);
    // Two modes and one status block go in, so a visitor that appended would leave four and two
    // after the second visit.
    EXPECT_EQ(soundDescriptor->channelStatusMode(), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(soundDescriptor->fixedChannelStatusData().size(), 1u);
}

TEST(OpAtomMetadataTranslation, KeepsTheTracksDisplayAndColoursOverTheStreamsAndSaysSo)
{
    const PictureTrackInfo_ptr picture = samplePictureTrack(1);
    picture->m_displayXOffset = 8;
    picture->m_colorPrimaries = Labels::MPEG1_LAYER3_SOUND_ESSENCE_CODING;
    const auto descriptor = Moravel14::Zuvo::Generic::Descriptors::create<Structural::CDCIEssenceDescriptor>();
    descriptor->storedWidth(1920u);
    descriptor->storedHeight(1080u);
    // Zero is a value that was read, not an absent one: it must lose to the track's 8 and still be
    // reported as a mismatch.
    descriptor->displayXOffset(0);
    descriptor->colorPrimaries(Labels::SMPTE_Version_Mask);
    // The track is given primaries but no coding equations. Keeping the stream's equations beside
    // the track's primaries would describe a mixture that neither source has, so this label is
    // expected to be cleared.
    descriptor->codingEquations(Labels::SMPTE_Version_Mask);

    // The capture has to exist before the visitor runs, since the warnings are logged during
    // dispatch.
    const LogCapture log(LogCapture::Level::Warn);
    Processors::OpAtom::PictureMetadataTranslationVisitor(picture).dispatch(*descriptor);
    EXPECT_EQ(descriptor->displayXOffset(), 8);
    EXPECT_TRUE(log.contains(L"The value of displayXOffset extracted from the bit stream (0) doesn't match the value "
                             L"from the input media (8)."));
    EXPECT_EQ(descriptor->colorPrimaries(), Labels::MPEG1_LAYER3_SOUND_ESSENCE_CODING);
    EXPECT_FALSE(descriptor->codingEquations()) << "the stream's labels go together";
    // Only the start of the message is compared; the text of the label that follows is left out.
    EXPECT_TRUE(log.contains(L"The value of ColorPrimaries extracted from the bit stream is '"));
}

TEST(OpAtomMetadataTranslation, WritesTheTracksLevelsAndTheDefaultsOnlyWhereAsked)
{
    using Levels = std::array<std::optional<std::uint32_t>, 3>;
    // Builds a new descriptor for each call, so no levels remain from an earlier visit. An empty
    // streamWhite stands for a stream that states no white level.
    const auto visited = [](const PictureTrackInfo_ptr& picture, std::optional<std::uint32_t> streamWhite) {
        const auto descriptor = Moravel14::Zuvo::Generic::Descriptors::create<Structural::CDCIEssenceDescriptor>();
        descriptor->storedWidth(1920u);
        descriptor->storedHeight(1080u);
        descriptor->whiteRefLevel(streamWhite);
        Processors::OpAtom::PictureMetadataTranslationVisitor(picture).dispatch(*descriptor);
        return descriptor;
    };
    // The order is black, white, colour range, and the expected Levels values below rely on it.
    const auto levels = [](const Structural::CDCIEssenceDescriptor& descriptor) {
        return Levels{descriptor.blackRefLevel(), descriptor.whiteRefLevel(), descriptor.colorRange()};
    };

    const PictureTrackInfo_ptr picture = samplePictureTrack(1);
    EXPECT_EQ(levels(*visited(picture, 235)), Levels{}) << "the stream's guess is dropped";
    {
        // The toggle holds until the closing brace, so the checks after the block run without the
        // defaults again.
        const ScopedFeature defaults(Utilities::Features::INSERT_DEFAULT_VIDEO_LEVELS);
        // One level from the stream is enough to hold the defaults back: 235 is kept and the other
        // two stay empty instead of being filled with 16 and 225.
        EXPECT_EQ(levels(*visited(picture, 235)), (Levels{std::nullopt, 235, std::nullopt}));
        // With no level from track or stream all three defaults go in. The range of 225 counts the
        // chroma codes from 16 to 240 inclusive: 240 - 16 + 1.
        EXPECT_EQ(levels(*visited(picture, std::nullopt)), (Levels{16, 235, 225})) << "8-bit video levels";
    }
    picture->m_cdciData = CDCIData{.m_blackRefLevel = 64};
    // The track names only black, yet the stream's 940 goes as well. Levels are taken from one
    // source as a set, never merged field by field.
    EXPECT_EQ(levels(*visited(picture, 940)), (Levels{64, std::nullopt, std::nullopt}));

    // Siting 4 is no longer defined, and AVC readers refuse it; other streams keep what they have.
    picture->m_cdciData = CDCIData{.m_colorSiting = 4};
    EXPECT_EQ(visited(picture, std::nullopt)->colorSiting(), std::uint8_t{4});
    // The track and its siting stay the same; only the encoding changes, so the rewrite to 0 can
    // be put down to AVC.
    picture->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_MAIN;
    const LogCapture log(LogCapture::Level::Warn);
    EXPECT_EQ(visited(picture, std::nullopt)->colorSiting(), std::uint8_t{0});
    EXPECT_TRUE(log.contains(L"Changing ColorSiting value from '0x04' in the input file to '0x00'"));

    // A ratio of nothing is "unknown" to readers as 0/0.
    picture->m_displayAspectRatio = {0, 1};
    EXPECT_EQ(visited(picture, std::nullopt)->aspectRatio(), MXF::SDK::Templates::Rational32(0, 0));
}

TEST(OpAtomMetadataTranslation, RefusesAFieldDominanceThatNamesNoField)
{
    const PictureTrackInfo_ptr picture = samplePictureTrack(1);
    const auto descriptor = Moravel14::Zuvo::Generic::Descriptors::create<Structural::CDCIEssenceDescriptor>();
    descriptor->storedWidth(1920u);
    descriptor->storedHeight(1080u);
    // One descriptor serves both passes, so the second also shows that 2 replaces the 1 written
    // before it.
    for (const std::uint8_t dominance : {1, 2}) {
        picture->m_fieldDominance = dominance;
        Processors::OpAtom::PictureMetadataTranslationVisitor(picture).dispatch(*descriptor);
        EXPECT_EQ(descriptor->fieldDominance(), dominance);
    }
    picture->m_fieldDominance = 3;
    // Constructed outside the checked expression, so the exception has to come from dispatch and
    // not from the constructor.
    Processors::OpAtom::PictureMetadataTranslationVisitor visitor(picture);
    EXPECT_THROW_MESSAGE(visitor.dispatch(*descriptor), Exceptions::InvalidFormat,
                         L"Unexpected FieldDominance value of 3.");
}

} // namespace
