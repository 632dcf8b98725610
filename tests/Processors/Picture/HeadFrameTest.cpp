/*
 * Sends picture tracks through the head frame extractor and checks the JPEG it writes, the images
 * it announces to an observer, and that the essence passes through unchanged. The fixture gives
 * each test a temporary folder, an observer and a way to build an extractor for a frame offset. To
 * find out which frame was taken, the tests decode the JPEG with ffmpeg and look for the source
 * frame with the smallest mean difference. Other tests cover format ratings, refused input and the
 * factories that offer the extractor, and the last one repeats the search on compressed clips.
 */
#include "ChainProcessing/Injectors/HeadFrameExtractorChainInjector.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Text.h"
#include "Model/SoundTrackInfo.h"
#include "Model/TrackCast.h"
#include "Processors/Picture/ColorspaceConversionProcessor.h"
#include "Processors/Picture/FakeInterlaceProcessor.h"
#include "Processors/Picture/HeadFrameExtractorProcessor.h"
#include "Processors/Picture/HeadFrameImage.h"
#include "Processors/Picture/InterlaceProcessor.h"
#include "Processors/Picture/RasterConversionProcessor.h"
#include "Utilities/QVPathUtils.h"
#include "tests/Processors/Picture/PictureTracks.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/Op1aInput.h"
#include "tests/Support/ProcessLimits.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace PictureTests;
using namespace TestSupport;
using namespace Vantrel::Exceptions;
using namespace Vantrel::Processors;
using namespace MXF::SDK::Metadata::Structural;

namespace {

using Handler = PictureTrackInfoHandler;

/// Frames that differ from each other, in full-level BGRA.
const std::string moving = "testsrc2=size=1920x1080:rate=25";

// Keeps each announced image with its sender, in the order of the announcements.
struct Observer {
    void onImage(const void* sender, const Kiv::DataIO::BufferHolder& jpeg)
    {
        senders.push_back(sender);
        // The bytes are copied, so the test can compare them later without relying on the buffer
        // after the call.
        images.emplace_back(jpeg.ptr(), jpeg.ptr() + jpeg.size());
    }

    std::vector<const void*> senders;
    std::vector<Bytes> images;
};

Bytes fileBytes(const std::string& path)
{
    const std::string text = readFile(path);
    return Bytes(text.begin(), text.end());
}

std::string probedSize(const std::string& path)
{
    // Prints width and height with a comma and a line break, which is why the expected strings end
    // in one.
    return outputOf("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 " +
                    shellQuoted(path));
}

/// The image as raw pixels.
Bytes decoded(const std::string& path, const std::string& pixelFormat)
{
    // The raw file goes next to the image, and -y replaces the one of an earlier call. The caller
    // picks a pixel format whose levels need no conversion, or the comparison would measure that
    // too.
    const std::string raw = path + ".raw";
    outputOf("ffmpeg -v error -i " + shellQuoted(path) + " -pix_fmt " + pixelFormat + " -f rawvideo -y " +
             shellQuoted(raw));
    return fileBytes(raw);
}

// Each test gets its own fixture and thus an empty folder. This matters because an extractor
// leaves an image that is already there, so a leftover would be checked in place of the new one.
class HeadFrame : public LibraryTest {
protected:
    std::unique_ptr<HeadFrameExtractorProcessor> extractor(const PictureTrackInfo_ptr& track, std::uint64_t offset,
                                                           const MediaSessionInternal& session = emptySession())
    {
        auto processor = std::make_unique<HeadFrameExtractorProcessor>(session, L"HeadFrameExtractorProcessor",
                                                                       UpstreamControls{}, targetPath(), offset, track);
        // The delegate keeps the address of m_observer. The fixture owns it and the test body owns
        // the processor, so the observer outlives each processor it is registered with.
        processor->headFrameExtractedEvent().registerObserver(
            Core::Delegate<Kiv::DataIO::BufferHolder>::create<&Observer::onImage>(&m_observer));
        return processor;
    }

    std::wstring targetPath() const { return wide(m_folder.file("clip001.mxf")); }
    // The target path serves as a folder, and its name without the extension becomes the name of
    // the image. The tests don't create that folder, so the extractor has to.
    std::string imagePath() const { return m_folder.file("clip001.mxf/clip001.jpg"); }

    TempDirectory m_folder;
    Observer m_observer;
};

} // namespace

TEST_F(HeadFrame, WritesTheFirstFrameAndThenTheHeadFrameAndPassesTheEssenceOn)
{
    const PictureTrackInfo_ptr track = uncompressed(COMPONENTORDER_BGRA_4444, COMPONENTTYPE_8BIT, {1920, 1080});
    // At 25 units a second, 2/25 of a second is two units. The head frame offset counts from the
    // end of this pre-charge.
    track->m_framePreCharge = Rational64(2, 25);
    const Units frames = ffmpegFrames(moving, "bgra", 9);
    const auto processor = extractor(track, 5);
    ProcessorHarness harness(*processor);
    // The extractor is a tap: what comes out has to equal the input in content, number and order.
    EXPECT_EQ(harness.process(frames), frames);

    // The head frame is 400 wide, and 16:9 makes it 400 * 9 / 16 = 225 high.
    EXPECT_EQ(probedSize(imagePath()), "400,225\n");
    // The first image is a stand-by taken from the first frame, and the second replaces it once
    // the chosen frame arrives. The file must therefore equal the second.
    ASSERT_EQ(m_observer.images.size(), 2u);
    EXPECT_EQ(m_observer.senders[0], processor.get());
    EXPECT_EQ(m_observer.images[1], fileBytes(imagePath()));
    using std::filesystem::perms;
    const perms executable = perms::owner_exec | perms::group_exec | perms::others_exec;
    EXPECT_EQ(std::filesystem::status(imagePath()).permissions() & executable, perms::none);

    // After the pre-charge of two units, frame 5 is unit 7.
    const Bytes scaled = ffmpegFiltered(moving, "scale=400:225:flags=lanczos", "bgra", 9);
    const std::size_t size = 400 * 225 * 4;
    const auto frame = [&](int index) {
        return Bytes(scaled.begin() + index * size, scaled.begin() + (index + 1) * size);
    };
    const Bytes image = decoded(imagePath(), "bgra");
    std::vector<double> differences;
    for (int index = 0; index < 9; ++index)
        differences.push_back(meanDifference(image, frame(index)));
    // The closest frame identifies the one taken, which holds despite JPEG loss and a different
    // scaler. The limit below then makes sure that the closest is also a real match.
    EXPECT_EQ(std::min_element(differences.begin(), differences.end()) - differences.begin(), 7);
    EXPECT_LT(differences[7], 3.0);
    outputOf("ffmpeg -v error -i " + shellQuoted(imagePath()) + " -y " + shellQuoted(testing::TempDir() + "head.png"));
}

TEST_F(HeadFrame, KeepsFrameZeroWhenTheHeadFrameLiesBeyondTheEnd)
{
    // Already in the head-frame format: no transforms, and the file URL is read as the folder.
    const PictureTrackInfo_ptr track = uncompressed(COMPONENTORDER_YVU_4220_PLANAR, COMPONENTTYPE_8BIT, {400, 225});
    // testsrc2 makes even heights only.
    const Units frames = ffmpegFrames("testsrc2=size=400x224,scale=400:225", "yuv422p", 4);
    // Built by hand because the helper passes a plain path, while here the folder comes as a file
    // URL. No observer is registered, so the test reads the file.
    auto processor = std::make_unique<HeadFrameExtractorProcessor>(
        emptySession(), L"HeadFrameExtractorProcessor", UpstreamControls{},
        Utilities::QVPathUtils::encodeFileURL(targetPath().c_str()), 1000, track);
    // Compares the pointers: the extractor uses the given track itself when there is nothing to
    // transform.
    EXPECT_EQ(processor->headFrameTrackInfo(), track);
    ProcessorHarness harness(*processor);
    EXPECT_EQ(harness.process(frames), frames);

    // The planes are handed over as Y, V, U: ffmpeg's U plane comes second, so it is shown as V.
    Bytes swapped = frames[0];
    // In 4:2:2 each chroma plane has half as many samples as luma: 90000 and 45000 here. Swapping
    // the two ranges behind the luma turns ffmpeg's plane order into the one the JPEG shows.
    const std::size_t luma = 400 * 225, chroma = luma / 2;
    std::swap_ranges(swapped.begin() + luma, swapped.begin() + luma + chroma, swapped.begin() + luma + chroma);
    // JPEG samples have full levels; read them as they are.
    const Bytes image = decoded(imagePath(), "yuvj422p");
    EXPECT_LT(meanDifference(image, swapped), 3.0);
    // Guards the check above: if the chroma planes hardly differed, both orders would pass. The
    // margin of one level shows that the order was really told apart.
    EXPECT_GT(meanDifference(image, frames[0]), meanDifference(image, swapped) + 1.0);
}

TEST_F(HeadFrame, RefusesAFrameTooShortForItsPlanes)
{
    const PictureTrackInfo_ptr track = uncompressed(COMPONENTORDER_YVU_4220_PLANAR, COMPONENTTYPE_8BIT, {400, 225});
    const auto processor = extractor(track, 0);
    ProcessorHarness harness(*processor);
    // One byte less than the 180000 that luma and two half-size chroma planes need. The frame has
    // to be refused before an image is announced.
    EXPECT_THROW_MESSAGE(harness.process({Bytes(400 * 225 * 2 - 1)}), InvalidFormat,
                         L"HeadFrameExtractor received a buffer that doesn't fit the associated picture track info.");
    EXPECT_TRUE(m_observer.images.empty());
}

TEST_F(HeadFrame, WithoutDescriptorsFailsWithAnErrorOfTheLibrarysOwnThatNamesTheLimit)
{
    // True where the test has been handed to a child process, which does the work below. Using up
    // the descriptors here would disturb the rest of the test run.
    if (TestSupport::DescriptorsRunOut::leftToAChild())
        return;
    // The first head frame of the process opens the image library, and every one opens its file.
    const PictureTrackInfo_ptr track = uncompressed(COMPONENTORDER_YVU_4220_PLANAR, COMPONENTTYPE_8BIT, {400, 225});
    // The frames, the processor and the harness are made while descriptors are available, since
    // running ffmpeg needs some. What fails afterwards is then the extraction itself.
    const Units frames = ffmpegFrames("testsrc2=size=400x224,scale=400:225", "yuv422p", 1);
    const auto processor = extractor(track, 0);
    ProcessorHarness harness(*processor);
    // Holds the descriptors until the end of the scope, so it has to come right before the call
    // under test.
    const DescriptorsRunOut runOut;
    EXPECT_THROW_MESSAGE(harness.process(frames), BaseException,
                         L": Too many open files (the process has no file descriptor left: all " +
                             std::to_wstring(runOut.limit()) + L" that its limit allows are open).");
}

TEST_F(HeadFrame, RatesSmallPicturesFarAboveLargeOnes)
{
    int complexity = -1;
    const PictureTrackInfo_ptr hd = uncompressed(COMPONENTORDER_BGRA_4444, COMPONENTTYPE_8BIT, {1920, 1080});
    ASSERT_TRUE(HeadFrameExtractorProcessor::formatSupported(hd, complexity));
    // The rating is an out parameter, and 0x3FFFFFFF is the boundary between the two groups. A
    // picture narrower than the 400 pixels of a head frame has to land at or above it, although it
    // is still supported.
    EXPECT_LT(complexity, 0x3FFFFFFF);

    PictureTrackInfo_ptr small = uncompressed(COMPONENTORDER_BGRA_4444, COMPONENTTYPE_8BIT, {320, 240});
    small->m_displayAspectRatio = {4, 3};
    ASSERT_TRUE(HeadFrameExtractorProcessor::formatSupported(small, complexity));
    EXPECT_GE(complexity, 0x3FFFFFFF);

    PictureTrackInfo_ptr sd = uncompressed(COMPONENTORDER_BGRA_4444, COMPONENTTYPE_8BIT, {720, 576});
    sd->m_displayAspectRatio = {4, 3};
    // The display aspect ratio decides the height, not the raster: 4:3 gives 400 * 3 / 4 = 300,
    // whereas 720 by 576 pixels would give 320. For 2.39:1 the exact height is 167.36, and 167 is
    // used.
    EXPECT_EQ(headFrameHeight(headframeAspectRatio(*sd)), 300u);
    sd->m_displayAspectRatio = {239, 100};
    EXPECT_EQ(headFrameHeight(headframeAspectRatio(*sd)), 167u);

    PictureTrackInfo_ptr shapeless = uncompressed(COMPONENTORDER_BGRA_4444, COMPONENTTYPE_8BIT, {0, 0});
    // With no raster and a ratio of zero there is nothing left to derive a shape from.
    shapeless->m_displayAspectRatio = {0, 1};
    EXPECT_THROW_MESSAGE(HeadFrameExtractorProcessor::formatSupported(shapeless, complexity), InvalidFormat,
                         L"Failed to detect input picture aspect ratio.");

    // Cloned, so that the invalid layout doesn't reach the track rated above.
    PictureTrackInfo_ptr unset = hd->clone();
    unset->m_frameLayout = 255;
    EXPECT_THROW_MESSAGE(HeadFrameExtractorProcessor::formatSupported(unset, complexity), InvalidFormat,
                         L"Unexpected source frame layout value '255' at HeadFrameExtractorProcessor.");
}

TEST_F(HeadFrame, TakesAnInterlacedYUVFrameFromOneField)
{
    const PictureTrackInfo_ptr track = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {1920, 1080});
    track->m_frameLayout = FRAME_LAYOUT_MIXED_FIELDS;
    const std::string bars = "smptehdbars=size=1920x1080";
    const auto processor = extractor(track, 0);
    ProcessorHarness harness(*processor);
    const Units frames = ffmpegFrames(bars, "uyvy422", 2);
    EXPECT_EQ(harness.process(frames), frames);
    // With offset 0 the first frame is already the head frame, so it is announced once and not a
    // second time.
    ASSERT_EQ(m_observer.images.size(), 1u);
    EXPECT_EQ(probedSize(imagePath()), "400,225\n");
    // The JPEG carries the picture's samples as they are, video levels included.
    const Bytes expected = ffmpegFiltered(bars, "scale=400:225", "yuv422p", 1);
    EXPECT_LT(meanDifference(decoded(imagePath(), "yuvj422p"), expected), 2.0);
    outputOf("ffmpeg -v error -i " + shellQuoted(imagePath()) + " -y " +
             shellQuoted(testing::TempDir() + "headyuv.png"));
}

TEST_F(HeadFrame, IsOfferedByItsInjectorsForPictureTracksOnly)
{
    const PictureTrackInfo_ptr track = uncompressed(COMPONENTORDER_BGRA_4444, COMPONENTTYPE_8BIT, {1920, 1080});
    ChainProcessing::HeadFrameExtractorInjectorExtension extension(emptySession(), targetPath(), 3);
    // The start values differ, so the comparison below can't pass if neither call writes its
    // rating.
    int complexity = -1, expected = -2;
    ASSERT_TRUE(extension.inputSupported(track, complexity));
    ASSERT_TRUE(HeadFrameExtractorProcessor::formatSupported(track, expected));
    EXPECT_EQ(complexity, expected);

    const Processor_ptr processor = extension.createProcessor(track, {});
    EXPECT_STREQ(processor->objectName(), L"HeadFrameExtractorProcessor");
    EXPECT_NE(dynamic_cast<IHeadFrameExtractor*>(processor.get()), nullptr);

    const auto sound = std::make_shared<SoundTrackInfo>();
    // The query answers no for a sound track, while asking for a processor anyway is an error.
    EXPECT_FALSE(extension.inputSupported(sound, complexity));
    EXPECT_THROW_MESSAGE(extension.createProcessor(sound, {}), InvalidValue,
                         L"HeadFrameExtractor factory function was expecting picture track info handler.");
}

TEST_F(HeadFrame, FindsThePictureTransformsRegisteredAfterTheCodecLayersInTheirOrder)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < ChainProcessing::PictureProcessingStrategy::transformFactories(); ++i) {
        // Factories before the first of the four are skipped, and the first other one after them
        // ends the walk. The names therefore match only if the four are registered next to each
        // other, once each and in this order.
        const auto* factory = ChainProcessing::PictureProcessingStrategy::transformFactoryAt(i);
        if (dynamic_cast<const ColorspaceConversionProcessorFactory*>(factory))
            names.push_back("colour space");
        else if (dynamic_cast<const FakeInterlaceProcessorFactory*>(factory))
            names.push_back("fake interlace");
        else if (dynamic_cast<const InterlaceProcessorFactory*>(factory))
            names.push_back("interlace");
        else if (dynamic_cast<const RasterConversionProcessorFactory*>(factory))
            names.push_back("raster");
        else if (names.empty())
            continue;
        else
            break;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"colour space", "fake interlace", "interlace", "raster"}));
}

class CompressedHeadFrame : public HeadFrame, public testing::WithParamInterface<ClipCoding> {};

// The extractor gets the stored elements and has to decode them itself, while ffmpeg decodes the
// same file for comparison. The elements must still pass through unchanged, and the image must
// show the same frame for each coding.
TEST_P(CompressedHeadFrame, DecodesTheChosenFrameOfTheTrack)
{
    const std::string path = op1aClip({.coding = GetParam(), .frames = 12, .soundTracks = 0});
    Op1aInput input(path);
    // The description as read from the file, so the extractor is tested with the values a real
    // input gives it.
    const EssenceTrackInfo_const_ptr stored = AssetInfoHandler::pictureTrack(input.description(), 0);
    const std::vector<Op1aInput::Elements> tracks = input.readAll();
    Units elements;
    for (const std::string& element : tracks.at(0))
        elements.emplace_back(element.begin(), element.end());

    // The luma of ffmpeg's pictures of the display window, at the size of the head frame. Both keep video levels.
    const auto& picture = *qv_track_cast<PictureTrackInfo>(stored);
    const std::size_t width = 400, height = headFrameHeight(headframeAspectRatio(picture));
    // The window is width:height:x:y for ffmpeg's crop filter. The multiplier turns the vertical
    // offsets into lines of the full frame, because ffmpeg hands out whole frames even where the
    // track describes fields.
    const std::string window =
        narrow(KIV_TEXT(picture.m_displayWidth << L':' << Handler::uncompressedDisplayBufferHeight(picture) << L":0:"
                                               << Handler::frameHeightMultiplier(picture) *
                                                      (picture.m_sampledYOffset + picture.m_displayYOffset)));
    const TempDirectory folder;
    outputOf("ffmpeg -v error -i " + shellQuoted(path) + " -vf crop=" + window + ",scale=" + std::to_string(width) +
             ":" + std::to_string(height) + " -pix_fmt yuv422p -f rawvideo -y " +
             shellQuoted(folder.file("frames.raw")));
    const std::string all = readFile(folder.file("frames.raw"));
    const std::size_t luma = width * height;

    // Frames of the pre-charge come before frame 0: a long-GOP decoder drops them, intra-coded ones are never sent.
    for (const int preCharge : {0, 2}) {
        m_observer = {};
        // An extractor leaves a head frame that is there already as it is.
        std::filesystem::remove(imagePath());
        const auto track = qv_track_cast<PictureTrackInfo>(withPreCharge(*stored, preCharge));
        // Here the extractor gets the session of the opened clip instead of the empty one that the
        // uncompressed tests use.
        const auto processor = extractor(track, 5, input.session);
        ProcessorHarness harness(*processor);
        EXPECT_EQ(harness.process(elements), elements);
        ASSERT_EQ(m_observer.images.size(), 2u) << preCharge;
        EXPECT_EQ(probedSize(imagePath()), std::to_string(width) + "," + std::to_string(height) + "\n");

        const Bytes image = decoded(imagePath(), "yuvj422p");
        std::vector<double> differences;
        // A 4:2:2 picture takes twice its luma, so each step moves on by one picture. Chroma is
        // left out of the comparison.
        for (std::size_t start = 0; start + 2 * luma <= all.size(); start += 2 * luma)
            differences.push_back(meanDifference(Bytes(image.begin(), image.begin() + luma),
                                                 Bytes(all.begin() + start, all.begin() + start + luma)));
        // Checked first because the lines below index the list, and a missing picture would shift
        // the position that is found.
        ASSERT_EQ(differences.size(), 12u);
        // Offset 5 counts after the pre-charge, so the match is element 5 without one and element
        // 7 with two units.
        EXPECT_EQ(std::min_element(differences.begin(), differences.end()) - differences.begin(), 5 + preCharge);
        EXPECT_LT(differences[5 + preCharge], 3.0) << preCharge;
    }
}

// The first coding is long-GOP and the others are intra-coded, so both ways of treating the
// pre-charge are covered.
INSTANTIATE_TEST_SUITE_P(Codings, CompressedHeadFrame,
                         testing::Values(ClipCoding::MPEG2HD422, ClipCoding::D10, ClipCoding::DV50));
