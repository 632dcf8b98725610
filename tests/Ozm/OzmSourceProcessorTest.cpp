#include "Processors/Ozm/OzmSourceProcessor.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Model/AssetInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Ozm/OzmMediaSession.h"
#include "tests/Ozm/TestClips.h"
#include "tests/Ozm/TestPlugin/VoskTestPlugin.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/InputMediaCut.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using namespace Vantrel;
using namespace TestSupport;
using Processors::Ozm::OzmSourceProcessor;

Bytes bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

Units pictures(const std::vector<std::string>& all, std::size_t first, std::size_t count)
{
    Units units;
    for (std::size_t i = first; i < first + count && i < all.size(); ++i)
        units.push_back(bytesOf(all[i]));
    return units;
}

Bytes pcm(std::uint64_t firstSample, std::uint64_t samples)
{
    return bytesOf(clipMedia().pcm.substr(6 * firstSample, 6 * samples));
}

class OzmSourceProcessorTest : public ::testing::Test {
protected:
    OzmSourceProcessorTest()
    {
        registerTestPlugin();
        writeTestClip(clipPath(), testPackageUMID(), "");
    }
    ~OzmSourceProcessorTest() override { voskTestPluginSetAccessModes(7); }

    std::string clipPath() const { return m_folder.file("clip.vtc"); }

    bool withPicture = true;

    /// A processor over the clip, in the modes given, with a cut of whole frames when `cutLength` is positive.
    OzmSourceProcessor& processor(std::uint32_t modes, long long cutIn = 0, long long cutLength = 0,
                                  const std::function<void(AssetInfo&)>& change = {})
    {
        voskTestPluginSetAccessModes(modes);
        JobDefinition job;
        FileBasedAsset& input = job.setupFileBasedInput();
        input.assetKind(AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET);
        input.metaFilePath(L"clip.aaf");
        if (cutLength > 0)
            job.setCutInfo(Core::makeShared<InputMediaCut>(Core::Rational(cutIn, 25), Core::Rational(cutLength, 25)));
        m_session = std::make_unique<Ozm::OzmMediaSession>(job);
        const AssetInfo_ptr asset = testClipAssetInfo(Kiv::Utilities::StringHelper::stringToWstring(clipPath()),
                                                      testPackageUMID(), withPicture);
        if (change)
            change(*asset);
        m_processor = std::make_unique<OzmSourceProcessor>(L"Ozm", *m_session, asset);
        return *m_processor;
    }

    TempDirectory m_folder;
    std::unique_ptr<Ozm::OzmMediaSession> m_session;
    std::unique_ptr<OzmSourceProcessor> m_processor;
};

TEST_F(OzmSourceProcessorTest, DeliversTheCodedPicturesAndTheSoundInBothCodedModes)
{
    const ClipMedia& media = clipMedia();
    for (const std::uint32_t mode : {VoskAccessMode_SampleMapper, VoskAccessMode_CompressedSampleProvider}) {
        OzmSourceProcessor& source = processor(mode);
        ProcessorHarness harness(source);
        harness.run();
        EXPECT_EQ(harness.output(0).units(), pictures(media.pictures, 0, 50)) << mode;
        EXPECT_EQ(harness.output(1).bytes(), pcm(0, 96000)) << mode;
        EXPECT_EQ(harness.output(1).sizes(), std::vector<std::uint64_t>(50, 11520)) << "an edit unit at a time";
        EXPECT_TRUE(harness.output(0).closed());
        EXPECT_EQ(source.processedEditUnitsCount(), 50u);
        EXPECT_EQ(*source.trackInfo(0)->m_framePreCharge, Rational64(0));
    }
}

TEST_F(OzmSourceProcessorTest, DeliversDecodedPicturesInSampleProviderMode)
{
    const ClipMedia& media = clipMedia();
    OzmSourceProcessor& source = processor(VoskAccessMode_SampleProvider);
    ProcessorHarness harness(source);
    harness.preload();
    const auto picture = std::dynamic_pointer_cast<const PictureTrackInfo>(source.trackInfo(0));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->m_pictureEssenceEncoding, PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED);
    EXPECT_EQ(picture->m_pixelFormat->componentOrder(), COMPONENTORDER_UYVY_4220);
    EXPECT_EQ(picture->m_displayAspectRatio, Rational32(4, 3)) << "completed from the clip's track";
    EXPECT_EQ(picture->m_packageUID, testPackageUMID());
    EXPECT_EQ(source.outputCapabilities(0).size(), 1u) << "the YVYU format is not offered";
    harness.run();
    EXPECT_EQ(harness.output(0).units(), pictures(media.decodedPictures, 0, 50));
    EXPECT_EQ(harness.output(1).bytes(), pcm(0, 96000));
}

TEST_F(OzmSourceProcessorTest, OffersEveryModeAndReadsTheCompressedOneFirst)
{
    OzmSourceProcessor& source = processor(7);
    ProcessorHarness harness(source);
    harness.preload();
    const auto capabilities = source.outputCapabilities(0);
    ASSERT_EQ(capabilities.size(), 3u);
    EXPECT_EQ(capabilities[0], capabilities[2]) << "both coded modes deliver the clip's own track";
    EXPECT_EQ(std::dynamic_pointer_cast<const PictureTrackInfo>(capabilities[1])->m_pictureEssenceEncoding,
              PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED);

    LogCapture log;
    source.defineOutput(0, capabilities[1]);
    EXPECT_TRUE(log.contains(L"Using 'Sample Provider' mode, capability '")) << "chosen: decoded pictures";
    EXPECT_THROW_MESSAGE(source.defineOutput(0, source.outputCapabilities(1)[0]), Exceptions::OperationNotAllowed,
                         L"that is not listed.");
    harness.run();
    EXPECT_EQ(harness.output(0).units(), pictures(clipMedia().decodedPictures, 0, 50));
}

TEST_F(OzmSourceProcessorTest, CutsAtTheSameFramesInEveryMode)
{
    const ClipMedia& media = clipMedia();
    // From 17 for 10 frames; the key picture before 17 is 12.
    for (const std::uint32_t mode : {VoskAccessMode_SampleMapper, VoskAccessMode_CompressedSampleProvider}) {
        OzmSourceProcessor& source = processor(mode, 17, 10);
        ProcessorHarness harness(source);
        harness.run();
        EXPECT_EQ(*source.trackInfo(0)->m_framePreCharge, Rational64(5, 25)) << mode;
        EXPECT_EQ(harness.output(0).units(), pictures(media.pictures, 12, 15)) << mode;
        EXPECT_EQ(harness.output(1).bytes(), pcm(17 * 1920, 10 * 1920)) << mode;
    }
    OzmSourceProcessor& source = processor(VoskAccessMode_SampleProvider, 17, 10);
    ProcessorHarness harness(source);
    harness.run();
    EXPECT_EQ(harness.output(0).units(), pictures(media.decodedPictures, 17, 10));
    EXPECT_EQ(harness.output(1).bytes(), pcm(17 * 1920, 10 * 1920));
}

TEST_F(OzmSourceProcessorTest, CutsAfterALeadingFillerAndIntoTheEssencePreCharge)
{
    // Five frames of filler before the pictures, whose essence starts two pictures before the track's zero.
    const auto shifted = [](AssetInfo& asset) {
        asset.m_duration = Rational64(55, 25);
        asset.m_tracks[0]->m_preFillerLength = Rational64(5, 25);
        asset.m_tracks[0]->m_essencePreCharge = Rational64(2, 25);
        asset.m_tracks[1]->m_postFillerLength = Rational64(5, 25);
    };
    const ClipMedia& media = clipMedia();
    // The cut's first picture is 22 - 5 + 2 = 19, whose key picture is 12.
    for (const std::uint32_t mode : {VoskAccessMode_SampleMapper, VoskAccessMode_CompressedSampleProvider}) {
        OzmSourceProcessor& source = processor(mode, 22, 10, shifted);
        ProcessorHarness harness(source);
        harness.run();
        EXPECT_EQ(*source.trackInfo(0)->m_framePreCharge, Rational64(7, 25)) << mode;
        EXPECT_EQ(harness.output(0).units(), pictures(media.pictures, 12, 17)) << mode;
        EXPECT_EQ(harness.output(1).bytes(), pcm(22 * 1920, 10 * 1920)) << mode;
    }
    OzmSourceProcessor& source = processor(VoskAccessMode_SampleProvider, 22, 10, shifted);
    ProcessorHarness harness(source);
    harness.run();
    EXPECT_EQ(harness.output(0).units(), pictures(media.decodedPictures, 19, 10));
}

TEST_F(OzmSourceProcessorTest, ATrackWithMorePreChargePushesItsSurplusFirst)
{
    // From 17: the pictures start at the key picture 12, five units ahead of the sound.
    OzmSourceProcessor& source = processor(VoskAccessMode_SampleMapper, 17, 10);
    ProcessorHarness harness(source);
    harness.preload();
    for (std::size_t step = 1; step <= 7; ++step) {
        ASSERT_TRUE(harness.step());
        EXPECT_EQ(harness.output(0).units().size(), step) << step;
        EXPECT_EQ(harness.output(1).units().size(), step > 5 ? step - 5 : 0) << step;
    }
    harness.run();
    EXPECT_EQ(harness.output(0).units(), pictures(clipMedia().pictures, 12, 15));
    EXPECT_EQ(harness.output(1).bytes(), pcm(17 * 1920, 10 * 1920));
}

TEST_F(OzmSourceProcessorTest, ReadsSoundOnlyInTheWrappingsItKnows)
{
    using Sound = SoundTrackInfo;
    const auto withSound = [](Sound::SoundEssenceEncoding encoding, Sound::SoundEssenceWrapping wrapping) {
        return [=](AssetInfo& asset) {
            auto sound = std::dynamic_pointer_cast<Sound>(asset.m_tracks[1]);
            sound->m_soundEssenceEncoding = encoding;
            sound->m_soundEssenceWrapping = wrapping;
        };
    };
    // Unwrapped, the sound comes as the mapper gives it, still every sample.
    {
        OzmSourceProcessor& source = processor(VoskAccessMode_SampleMapper, 0, 0,
                                               withSound(Sound::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED,
                                                         Sound::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331));
        ProcessorHarness harness(source);
        harness.run();
        EXPECT_EQ(harness.output(1).bytes(), pcm(0, 96000));
    }
    const struct {
        Sound::SoundEssenceEncoding encoding;
        Sound::SoundEssenceWrapping wrapping;
        const wchar_t* message;
    } refused[] = {
        {Sound::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2, Sound::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382,
         L"Only uncompressed or Dolby E audio media is currently supported in the OzmSourceProcessor."},
        {Sound::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED, Sound::ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2,
         L"The only sound essence encoding supported is uncompressed"},
    };
    for (const auto& sound : refused) {
        OzmSourceProcessor& source =
            processor(VoskAccessMode_SampleMapper, 0, 0, withSound(sound.encoding, sound.wrapping));
        EXPECT_THROW_MESSAGE(ProcessorHarness(source).preload(), Exceptions::NotImplemented, sound.message);
    }
}

TEST_F(OzmSourceProcessorTest, DecodedSoundFollowsTheCadenceOfItsEditRate)
{
    withPicture = false;
    writeTestClip(clipPath(), testPackageUMID(), "", false);
    OzmSourceProcessor& source = processor(VoskAccessMode_SampleProvider, 0, 0, [](AssetInfo& asset) {
        asset.m_duration = Rational64(60 * 1001, 30000);
        asset.m_tracks[0]->m_editRate = Rational32(30000, 1001);
    });
    ProcessorHarness harness(source);
    harness.run();
    const std::vector<std::uint64_t> sizes = harness.output(0).sizes();
    ASSERT_GE(sizes.size(), 5u);
    EXPECT_EQ(std::vector<std::uint64_t>(sizes.begin(), sizes.begin() + 5),
              (std::vector<std::uint64_t>{1602 * 6, 1602 * 6, 1601 * 6, 1602 * 6, 1601 * 6}));
    EXPECT_EQ(harness.output(0).bytes(), pcm(0, 96000)) << "to the end of the stream, the last unit short";
}

TEST_F(OzmSourceProcessorTest, AnAbortClosesTheSinksAndEnds)
{
    OzmSourceProcessor& source = processor(7);
    ProcessorHarness harness(source);
    harness.preload();
    EXPECT_TRUE(harness.step());
    EXPECT_TRUE(source.attemptToAbort());
    EXPECT_FALSE(harness.step());
    EXPECT_TRUE(harness.output(0).closed());
    EXPECT_TRUE(harness.output(1).closed());
    EXPECT_EQ(harness.output(0).units().size(), 1u);
}

TEST_F(OzmSourceProcessorTest, RefusesTracksThatNoModeCanRead)
{
    EXPECT_THROW_MESSAGE(ProcessorHarness(processor(0)).preload(), Exceptions::OperationNotAllowed,
                         L"Cannot find supported access mode for track index 0.");
    EXPECT_THROW_MESSAGE(ProcessorHarness(processor(8)).preload(), Exceptions::OperationNotAllowed,
                         L"is not supported in either Sample Mapper or Sample Provider");

    LogCapture log;
    OzmSourceProcessor& unknown =
        processor(VoskAccessMode_SampleMapper | VoskAccessMode_CompressedSampleProvider, 0, 0, [](AssetInfo& asset) {
            std::dynamic_pointer_cast<PictureTrackInfo>(asset.m_tracks[0])->m_pictureEssenceEncoding =
                PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN;
        });
    EXPECT_THROW_MESSAGE(ProcessorHarness(unknown).preload(), Exceptions::OperationNotAllowed,
                         L"Track with index 0 is not supported in either Sample Mapper or Sample Provider or "
                         L"Compressed Sample Provider modes.");
    EXPECT_TRUE(log.contains(L"Rejecting Sample Mapper mode for track index 0 as essence encoding is unknown."));
    EXPECT_TRUE(log.contains(L"Rejecting Compressed Sample Provider mode for track id = 1 as essence encoding is "
                             L"unknown."));
}

TEST_F(OzmSourceProcessorTest, ATrackWithoutASinkIsNotRead)
{
    OzmSourceProcessor& source = processor(VoskAccessMode_SampleMapper);
    ProcessorHarness harness(source);
    harness.connectOnly({1});
    harness.run();
    EXPECT_EQ(harness.output(1).bytes(), pcm(0, 96000));
    EXPECT_EQ(source.processedEditUnitsCount(), 50u) << "the progress of the tracks that are read";
}

TEST_F(OzmSourceProcessorTest, FindsTheLargestEditUnitOfTheTracksItIsAskedFor)
{
    std::uint64_t largest = 0;
    bool allEqual = true;
    for (const std::string& picture : clipMedia().pictures) {
        allEqual = allEqual && picture.size() == clipMedia().pictures.front().size();
        largest = std::max<std::uint64_t>(largest, picture.size());
    }
    ASSERT_FALSE(allEqual);

    OzmSourceProcessor& deep = processor(VoskAccessMode_SampleMapper);
    deep.forceDetectBoundedEditUnitSize({});
    ProcessorHarness(deep).preload();
    EXPECT_EQ(deep.outputAssetInfo()->m_tracks[0]->m_boundedEditUnitSize, largest);
    EXPECT_EQ(deep.outputAssetInfo()->m_tracks[1]->m_boundedEditUnitSize, 6u) << "one sample of both channels";

    OzmSourceProcessor& shallow = processor(VoskAccessMode_SampleMapper);
    shallow.forceDetectBoundedEditUnitSize({{TrackInfo::ASSETINFO_TRACKTYPE_PICTURE, false}});
    ProcessorHarness(shallow).preload();
    EXPECT_EQ(shallow.outputAssetInfo()->m_tracks[0]->m_boundedEditUnitSize, 0u) << "the pictures differ in size";
    EXPECT_EQ(shallow.outputAssetInfo()->m_tracks[1]->m_boundedEditUnitSize, 0u) << "sound is not examined";
}

TEST_F(OzmSourceProcessorTest, ReturningToTheCodedModeReadsFromTheCut)
{
    OzmSourceProcessor& source = processor(7, 17, 10);
    ProcessorHarness harness(source);
    harness.preload();
    const auto capabilities = source.outputCapabilities(0);
    source.defineOutput(0, capabilities[1]);
    source.defineOutput(0, capabilities[2]);
    harness.run();
    EXPECT_EQ(harness.output(0).units(), pictures(clipMedia().pictures, 12, 15));
}

TEST_F(OzmSourceProcessorTest, TruncatedMediaEndsTheTrackAndNoMediaFailsIt)
{
    const std::uintmax_t size = std::filesystem::file_size(clipPath());
    std::filesystem::resize_file(clipPath(), size - 40 * 1000);
    {
        OzmSourceProcessor& source = processor(VoskAccessMode_SampleMapper);
        ProcessorHarness harness(source);
        LogCapture log;
        harness.run();
        EXPECT_TRUE(log.contains(L"Truncated media was detected as OzmSourceProcessor could not read sample for "
                                 L"track index '1'"));
        EXPECT_TRUE(harness.output(1).closed());
        EXPECT_LT(harness.output(1).bytes().size(), 96000u * 6);
        EXPECT_EQ(harness.output(0).units().size(), 50u);
    }

    writeTestClip(clipPath(), testPackageUMID(), "");
    std::filesystem::resize_file(clipPath(), sizeof(VoskTestClipHeader) + 2 * sizeof(VoskTestTrackRecord) +
                                                 (50 + 96000) * sizeof(VoskTestSampleRecord));
    OzmSourceProcessor& source = processor(VoskAccessMode_SampleMapper);
    ProcessorHarness harness(source);
    EXPECT_THROW_MESSAGE(harness.run(), Exceptions::IOError, L"Could not read any sample for track index 0.");
}

} // namespace
