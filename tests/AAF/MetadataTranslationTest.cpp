/*
 * Checks how AAFDescriptorCreator turns one track's description into an MXF descriptor. Both tests
 * fill in a sample track, have the creator translate it, cast the result to the expected concrete
 * class and compare its properties.
 */
#include "AAF/AAFDescriptorCreator.h"

#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/Media/Labels.h"
#include "platform/AAF/Descriptors/Descriptors.h"
#include "tests/Support/SampleAssets.h"

#include <gtest/gtest.h>

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace Structural = MXF::SDK::Metadata::Structural;
namespace Labels = Utilities::EssenceUtilities::Labels;
using MXF::SDK::Templates::Rational32;

// The encoding selects the descriptor's class, and the values set on the track must then appear in
// it.
TEST(AAFMetadataTranslation, TheTracksPictureDescriptionWinsOverTheFamilysDefaults)
{
    const PictureTrackInfo_ptr picture = samplePictureTrack(1);
    picture->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50;
    picture->m_editRate = {25, 1};
    picture->m_sampleRate = {25, 1};
    picture->m_storedWidth = 720;
    picture->m_storedHeight = 288;
    picture->m_displayWidth = 702;
    // Centres the display area: 9 + 702 + 9 gives the stored width of 720.
    picture->m_displayXOffset = 9;
    picture->m_displayAspectRatio = {4, 3};
    picture->m_colorPrimaries = Labels::SMPTE_Version_Mask;
    // Leaves the colour range out, and the descriptor must then lack it too.
    picture->m_cdciData = CDCIData{.m_colorSiting = 0, .m_blackRefLevel = 16, .m_whiteRefLevel = 235};
    picture->m_mediaFile = L"/media/Clip 01/picture.mxf";

    const auto descriptor = std::dynamic_pointer_cast<Structural::CDCIEssenceDescriptor>(
        AAF::AAFDescriptorCreator().createTrackDescriptor(*picture));
    // The cast gives null for any other class, so the test must stop here before using the
    // pointer.
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->storedWidth(), 720u);
    EXPECT_EQ(descriptor->storedHeight(), 288u);
    EXPECT_EQ(descriptor->displayWidth(), 702u);
    EXPECT_EQ(descriptor->displayXOffset(), 9);
    EXPECT_EQ(descriptor->aspectRatio(), Rational32(4, 3));
    EXPECT_EQ(descriptor->colorPrimaries(), Labels::SMPTE_Version_Mask);
    EXPECT_EQ(descriptor->blackRefLevel(), 16u);
    EXPECT_EQ(descriptor->whiteRefLevel(), 235u);
    EXPECT_FALSE(descriptor->colorRange());
    // The path becomes a file URL, so its space is escaped as %20.
    EXPECT_EQ(Moravel14::Zuvo::Generic::Descriptors::locatorAt(*descriptor, 0), L"file:///media/Clip%2001/picture.mxf");
}

TEST(AAFMetadataTranslation, SoundCountsInSamplesAndKeepsItsChannelStatus)
{
    const SoundTrackInfo_ptr sound = sampleSoundTrack(2, 1);
    sound->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
    // The descriptor must report the 48000/1 set below as its sample rate, not this 25/1.
    sound->m_sampleRate = {25, 1};
    sound->m_audioSamplingRate = {48000, 1};
    sound->m_audioRefLevel = -20;
    // Sets the first byte; the language zeroes the other 23.
    const std::uint8_t status[24] = {0x85};
    sound->m_aes3Data = AES3Data{{1}, {MXF::SDK::Types::DataStream(status, sizeof status)}};

    const auto descriptor = std::dynamic_pointer_cast<Structural::AES3AudioEssenceDescriptor>(
        AAF::AAFDescriptorCreator().createTrackDescriptor(*sound));
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->sampleRate(), Rational32(48000, 1));
    EXPECT_EQ(descriptor->audioRefLevel(), std::int8_t{-20});
    EXPECT_EQ(descriptor->channelStatusMode(), std::vector<std::uint8_t>{1});
    ASSERT_EQ(descriptor->fixedChannelStatusData().size(), 1u);
}

} // namespace
