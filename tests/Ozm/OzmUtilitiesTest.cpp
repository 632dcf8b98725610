#include "Ozm/OzmUtilities.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Model/AssetInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Ozm/COzmReadFileAccess.h"
#include "Ozm/OzmReadingObjectsContainer.h"
#include "Utilities/UzoUtils.h"
#include "tests/Ozm/TestClips.h"
#include "tests/Ozm/TestPlugin/VoskTestPlugin.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace Vantrel;
using namespace TestSupport;
using Vantrel::Ozm::COzmReadFileAccess;
using Vantrel::Ozm::OzmReadingObjectsContainer;
namespace OzmUtilities = Vantrel::Ozm::OzmUtilities;
using MXF::SDK::Types::UMID32;

std::wstring wide(const std::string& text)
{
    return Kiv::Utilities::StringHelper::stringToWstring(text);
}

TEST(OzmMobIDs, StringAndAAFFormsTurnBackIntoTheSameUMID)
{
    const UMID32 umid = testPackageUMID(7);
    const std::wstring text = OzmUtilities::UMID32ToMobIDString(umid);
    EXPECT_EQ(text.size(), 68u);
    EXPECT_EQ(text, L"060a2b340101010501010d4313-000000-a1b2c3d4e5f60718-293a4b5c6d7e-8f07");
    EXPECT_EQ(OzmUtilities::MobIDStringToUMID32(text.c_str()), umid);

    // AAF keeps the first three fields of the material number little-endian.
    const AAFMobID mobID = OzmUtilities::UMID32ToAAFMobId(umid);
    const std::uint8_t expected[] = {0xd4, 0xc3, 0xb2, 0xa1, 0xf6, 0xe5, 0x18, 0x07};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), mobID.bytes + 16));
    EXPECT_TRUE(std::equal(umid.rawBuffer(), umid.rawBuffer() + 16, mobID.bytes));
    EXPECT_TRUE(std::equal(umid.rawBuffer() + 24, umid.rawBuffer() + 32, mobID.bytes + 24));
    EXPECT_EQ(OzmUtilities::AAFMobIdToUMID32(mobID), umid);

    for (const std::wstring& wrong : {text.substr(1), text + L"0"})
        EXPECT_THROW_MESSAGE(OzmUtilities::MobIDStringToUMID32(wrong.c_str()), Exceptions::InvalidFormat,
                             L"MobID string length shall be equal to 68.");
}

TEST(OzmReadFileAccess, ReadsWhatIsThereAndOnlyItsOpenerMayOpenIt)
{
    startLibrary();
    TempDirectory folder;
    writeFile(folder.file("a"), "0123456789");
    writeFile(folder.file("b"), "abc");

    const UzoPtr<COzmReadFileAccess> access = Jovix::Uzo::makeComponent<COzmReadFileAccess>();
    EXPECT_TRUE(access->Read(5, nullptr, 0)) << "a read of nothing succeeds even when no file is open";
    char byte = 0;
    EXPECT_FALSE(access->Read(0, &byte, 1));
    EXPECT_FALSE(access->Open(L""));
    EXPECT_THROW(access->Open(wide(folder.file("missing"))), Exceptions::IOError);

    ASSERT_TRUE(access->Open(wide(folder.file("a"))));
    std::uint64_t size = 0;
    EXPECT_TRUE(access->GetSize(&size));
    EXPECT_EQ(size, 10u);
    char bytes[4] = {};
    EXPECT_TRUE(access->Read(6, bytes, 4));
    EXPECT_EQ(std::string(bytes, 4), "6789");
    EXPECT_FALSE(access->Read(8, bytes, 4)) << "past the end";
    EXPECT_EQ(std::wstring(access->GetFilename()), wide(folder.file("a")));

    // Once a plug-in holds it, the file stays.
    const UzoPtr<COzmReadFileAccess> plugin = access;
    EXPECT_FALSE(access->Open(wide(folder.file("b"))));
    EXPECT_TRUE(access->GetSize(&size));
    EXPECT_EQ(size, 10u);

    // Plug-ins read from their own threads; each read is one seek and one read.
    std::vector<std::thread> readers;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                char digit = 0;
                const int offset = (t + i) % 10;
                if (!plugin->Read(offset, &digit, 1) || digit != '0' + offset)
                    ++wrong;
            }
        });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);

    EXPECT_TRUE(access->Close());
    EXPECT_FALSE(access->GetSize(&size));
    EXPECT_EQ(size, 0u);
}

Vosk::IMAGEBUFFERDESCRIPTOR uyvy709()
{
    Vosk::IMAGEBUFFERDESCRIPTOR descriptor;
    descriptor.ePixelFormat = Vosk::VoskPixelFormat_UYVY;
    descriptor.width = 1920;
    descriptor.height = 1080;
    descriptor.eColorSpace = Vosk::VoskColorSpace_YUV709;
    descriptor.eChroma = Vosk::VoskChroma_422;
    descriptor.eCompType = Vosk::VoskComponentType_8Bit;
    descriptor.eTempFO = Vosk::VoskFieldOrder_Progressive;
    descriptor.eSpatFO = Vosk::VoskFieldOrder_Progressive;
    descriptor.eLineOrder = Vosk::VoskLineOrder_TopDown;
    return descriptor;
}

TEST(OzmBufferDescriptors, PicturesTheLibraryTakesBecomeUncompressedTracks)
{
    startLibrary();
    PictureTrackInfo track;
    ASSERT_TRUE(OzmUtilities::translateBufferDescriptor(uyvy709(), track));
    EXPECT_EQ(track.m_pictureEssenceEncoding, PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED);
    EXPECT_EQ(track.m_pixelFormat->componentOrder(), COMPONENTORDER_UYVY_4220);
    EXPECT_EQ(track.m_pixelFormat->componentType(), COMPONENTTYPE_8BIT);
    EXPECT_EQ(track.m_pixelFormat->colorModel(), COLORMODEL_YUV);
    EXPECT_EQ(track.m_frameLayout, 0);
    EXPECT_EQ(track.m_sampledTopness, 1);
    EXPECT_EQ(track.m_displayWidth, 1920u);
    EXPECT_EQ(track.m_storedHeight, 1080u);
    EXPECT_TRUE(track.m_colorPrimaries.has_value());
    EXPECT_FALSE(track.m_compressedData.has_value());

    struct FieldCase {
        std::int32_t spatial, temporal;
        std::uint8_t frameLayout, topness;
    };
    for (const FieldCase& field : {FieldCase{2, 2, 3, 1}, FieldCase{2, 1, 3, 2}, FieldCase{5, 1, 2, 1}}) {
        auto descriptor = uyvy709();
        descriptor.eSpatFO = field.spatial;
        descriptor.eTempFO = field.temporal;
        EXPECT_TRUE(OzmUtilities::translateBufferDescriptor(descriptor, track)) << field.spatial;
        EXPECT_EQ(track.m_frameLayout, field.frameLayout) << field.spatial;
        EXPECT_EQ(track.m_sampledTopness, field.topness) << field.spatial << L"/" << field.temporal;
    }
}

TEST(OzmBufferDescriptors, PicturesTheLibraryCannotTakeAreRefusedOrFail)
{
    startLibrary();
    struct Case {
        const char* what;
        void (*change)(Vosk::IMAGEBUFFERDESCRIPTOR&);
        const wchar_t* logged;
    };
    const Case refused[] = {
        {"unsupported pixel format", [](auto& d) { d.ePixelFormat = Vosk::VoskPixelFormat_YVYU; },
         L"descriptor.ePixelFormat = 4112"},
        {"unsupported component type", [](auto& d) { d.eCompType = Vosk::VoskComponentType_Float; },
         L"descriptor.eCompType = 64"},
        {"RGB colour space for any format", [](auto& d) { d.eColorSpace = Vosk::VoskColorSpace_RGBFullRange; },
         L"Colorspace value '2'"},
        {"YUV picture in an RGB space", [](auto& d) { d.eColorSpace = Vosk::VoskColorSpace_RGB709; },
         L"descriptor.eColorSpace = 1"},
        {"chroma of another order", [](auto& d) { d.eChroma = Vosk::VoskChroma_444; }, L"descriptor.eChroma = 4"},
        {"bottom-up lines", [](auto& d) { d.eLineOrder = Vosk::VoskLineOrder_BottomUp; }, L"descriptor.eLineOrder"},
        {"unknown field order", [](auto& d) { d.eSpatFO = d.eTempFO = Vosk::VoskFieldOrder_Unknown; },
         L"descriptor.eSpatFO = -1"},
        {"fields without a field order", [](auto& d) { d.eSpatFO = Vosk::VoskFieldOrder_SeparateTopFirst; },
         L"eSpatFO = 3, eTempFO = 0."},
        {"unset size", [](auto& d) { d.width = UINT32_MAX; }, L"unset rectangle sizes: Width = 4294967295"},
    };
    for (const Case& test : refused) {
        LogCapture log;
        auto descriptor = uyvy709();
        test.change(descriptor);
        PictureTrackInfo track;
        EXPECT_FALSE(OzmUtilities::translateBufferDescriptor(descriptor, track)) << test.what;
        EXPECT_TRUE(log.contains(test.logged)) << test.what;
    }

    auto descriptor = uyvy709();
    descriptor.ePixelFormat = 0x1234;
    PictureTrackInfo track;
    EXPECT_THROW_MESSAGE(OzmUtilities::translateBufferDescriptor(descriptor, track), Exceptions::NotImplemented,
                         L"eVoskPixelFormat = 4660 is not expected.");
    descriptor = uyvy709();
    descriptor.eSpatFO = 7;
    EXPECT_THROW_MESSAGE(OzmUtilities::translateBufferDescriptor(descriptor, track), Exceptions::NotImplemented,
                         L"eVoskFieldOrder_Spatial = 7 is not expected.");
}

TEST(OzmBufferDescriptors, SoundNeedsChannelsAndRoomForItsBits)
{
    startLibrary();
    Vosk::AUDIOBUFFERDESCRIPTOR descriptor;
    descriptor.eAudioFormat = Vosk::VoskAudioFormat_PCM;
    descriptor.NChannels = 2;
    descriptor.bitsPerSample = 24;
    descriptor.nChannelByteSize = 3;
    SoundTrackInfo track;
    ASSERT_TRUE(OzmUtilities::translateBufferDescriptor(descriptor, track));
    EXPECT_EQ(track.m_soundEssenceEncoding, SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED);
    EXPECT_EQ(track.m_soundEssenceWrapping, SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382);
    EXPECT_EQ(track.m_waveData->m_blockAlign, 6);
    EXPECT_EQ(track.m_channelsCount, 2u);

    descriptor.nChannelByteSize = 2;
    LogCapture log;
    EXPECT_FALSE(OzmUtilities::translateBufferDescriptor(descriptor, track));
    EXPECT_TRUE(log.contains(L"descriptor.nChannelByteSize = 2 is not supported"));
    descriptor.nChannelByteSize = 3;
    descriptor.eAudioFormat = Vosk::VoskAudioFormat_Float;
    EXPECT_FALSE(OzmUtilities::translateBufferDescriptor(descriptor, track));
    EXPECT_TRUE(log.contains(L"descriptor.eAudioFormat = 1"));
}

class OzmFramePreCharge : public ::testing::Test {
protected:
    OzmFramePreCharge()
    {
        registerTestPlugin();
        writeTestClip(m_folder.file("clip.vtc"), testPackageUMID(), "");
        m_asset = testClipAssetInfo(wide(m_folder.file("clip.vtc")), testPackageUMID());
    }
    ~OzmFramePreCharge() override { voskTestPluginSetAccessModes(7); }

    Rational64 preCharge(const Rational64& start, std::size_t track = 0)
    {
        return OzmUtilities::computeTrackFramePreCharge(m_container, start, m_asset->m_duration,
                                                        *m_asset->m_tracks[track], guid(), track);
    }

    static MXF::SDK::Types::UUID guid() { return Utilities::toMxfUuid(CLSID_VoskTestStreamHandler); }

    TempDirectory m_folder;
    AssetInfo_ptr m_asset;
    OzmReadingObjectsContainer m_container;
};

TEST_F(OzmFramePreCharge, IsTheDistanceToTheKeyPictureInEitherCodedMode)
{
    // Key pictures at 0, 12, 24 and 36.
    for (const std::uint32_t modes : {VoskAccessMode_SampleMapper, VoskAccessMode_CompressedSampleProvider}) {
        voskTestPluginSetAccessModes(modes);
        EXPECT_EQ(preCharge(Rational64(17, 25)), Rational64(5, 25)) << modes;
        EXPECT_EQ(preCharge(Rational64(24, 25)), Rational64(0)) << modes;
        EXPECT_EQ(preCharge(Rational64(47, 25)), Rational64(11, 25)) << modes;
    }
    EXPECT_EQ(preCharge(Rational64(17, 25), 1), Rational64(0)) << "every sound sample is a key sample";
    voskTestPluginSetAccessModes(VoskAccessMode_SampleProvider);
    EXPECT_EQ(preCharge(Rational64(17, 25)), Rational64(0)) << "decoded pictures need no lead-in";
}

TEST_F(OzmFramePreCharge, FollowsTheEssenceAcrossFillersAndItsOwnPreCharge)
{
    EssenceTrackInfo& picture = *m_asset->m_tracks[0];
    picture.m_preFillerLength = Rational64(10, 25);
    EXPECT_EQ(preCharge(Rational64(3, 25)), Rational64(0)) << "a start in the filler is the essence's start";
    EXPECT_EQ(preCharge(Rational64(15, 25)), Rational64(5, 25));
    picture.m_essencePreCharge = Rational64(2, 25);
    EXPECT_EQ(preCharge(Rational64(15, 25)), Rational64(7, 25));

    picture.m_postFillerLength = Rational64(5, 25);
    voskTestPluginSetAccessModes(0);
    EXPECT_EQ(preCharge(Rational64(45, 25)), Rational64(0)) << "a start in the trailing filler asks nothing";
}

TEST_F(OzmFramePreCharge, StreamsAreCreatedOncePerPackageAndNeedTheirFile)
{
    const auto first = m_container.streamInfo(m_asset->m_tracks[0]->m_mediaFile, guid(), testPackageUMID());
    EXPECT_EQ(m_container.streamInfo(L"/elsewhere", guid(), testPackageUMID()), first);
    EXPECT_EQ(m_container.streamSource(m_asset->m_tracks[0]->m_mediaFile),
              m_container.streamSource(m_asset->m_tracks[0]->m_mediaFile));

    EXPECT_THROW(m_container.streamInfo(wide(m_folder.file("missing.vtc")), guid(), testPackageUMID(2)),
                 Exceptions::IOError);
    EXPECT_THROW_MESSAGE(m_container.streamInfo(m_asset->m_tracks[0]->m_mediaFile, guid(), testPackageUMID(2)),
                         Exceptions::IOError, L"Could not get stream for a media file '");
}

} // namespace
