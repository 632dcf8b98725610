/*
 * Checks PictureTrackInfoHandler's rules for a single picture track: what its encoding implies,
 * which signal and bit rate follow, how geometry and color levels are carried to another picture,
 * how wrong values are mended and how far two pictures are apart. Most tests are tables whose rows
 * start from picture() or raw() and change only what the rule depends on. The mending functions
 * take a flag: with true they throw at a value they would change, with false they change it. Tests
 * therefore often check, mend and check again on the same track.
 */
#include "Core/Rates.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Text.h"
#include "Utilities/Media/Labels.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

#include <array>
#include <tuple>

namespace {

using namespace Vantrel;
using namespace Vantrel::Exceptions;
using namespace Vantrel::Utilities::EssenceUtilities::Labels;
using Handler = PictureTrackInfoHandler;
using Encoding = PictureTrackInfo::PictureEssenceEncoding;
using testing::ElementsAre;
using TestSupport::LogCapture;

// Numbers of the frame layouts as the track stores them. In the four layouts other than frame and
// mixed, heights are not to be taken as those of a whole frame without looking at the layout
// first.
constexpr std::uint8_t frame = 0;
constexpr std::uint8_t fields = 1;
constexpr std::uint8_t singleField = 2;
constexpr std::uint8_t mixed = 3;
constexpr std::uint8_t segmented = 4;
constexpr std::uint8_t noLayout = 255;
constexpr std::nullopt_t none = std::nullopt;

/// 8-bit 4:2:2 at 16:9, with three equal rectangles.
PictureTrackInfo picture(const wchar_t* encoding, std::uint32_t width = 1920, std::uint32_t height = 1080,
                         std::uint8_t layout = frame, Rational32 rate = 25)
{
    // Stored, sampled and display sizes agree and the offsets stay as constructed, so a test that
    // needs blanking or padding changes one of them afterwards. The encoding is looked up by its
    // text.
    PictureTrackInfo track;
    track.m_pictureEssenceEncoding = Kiv::Basic::wstringToEnum<Encoding>(encoding);
    track.m_editRate = rate;
    track.m_frameLayout = layout;
    track.m_storedWidth = track.m_sampledWidth = track.m_displayWidth = width;
    track.m_storedHeight = track.m_sampledHeight = track.m_displayHeight = height;
    track.m_displayAspectRatio = {16, 9};
    track.m_compressedData = CompressedData(COLORMODEL_YUV, 8, 2, 1);
    return track;
}

// The compressed data is removed because an uncompressed picture describes its samples by the
// pixel format instead. picture() with "Uncompressed" alone has no pixel format, which the
// distance tests make use of.
PictureTrackInfo raw(ComponentOrder order = COMPONENTORDER_UYVY_4220, ComponentType type = COMPONENTTYPE_8BIT)
{
    PictureTrackInfo track = picture(L"Uncompressed");
    track.m_compressedData.reset();
    track.m_pixelFormat = createPixelFormat(order, type);
    return track;
}

/// The runs of encoding numbers for which a predicate holds, as "4-18 30".
template <class Predicate>
std::string encodingsWhere(Predicate holds)
{
    // The loop runs to 91, one past the last encoding, so that a run reaching 90 is closed like
    // the others; the predicate is not asked about 91. For 4 to 18, "4" is written at 4 and "-18"
    // at 19, while a run of one value gets no end.
    std::string runs;
    bool inRun = false;
    PictureTrackInfo track;
    for (int value = 0, first = 0; value <= 91; ++value) {
        track.m_pictureEssenceEncoding = static_cast<Encoding>(value);
        const bool now = value <= 90 && holds(track);
        if (now && !inRun)
            runs += (runs.empty() ? "" : " ") + std::to_string(first = value);
        if (!now && inRun && value - 1 > first)
            runs += "-" + std::to_string(value - 1);
        inRun = now;
    }
    return runs;
}

// Only the encoding of the track is varied, so the lists show what follows from the encoding
// alone. A new encoding shifts or extends these runs and needs its place in both tables.
TEST(PictureEncodings, PredicatesAndFamiliesCoverTheirValues)
{
    const std::pair<bool (*)(const PictureTrackInfo&), const char*> predicates[] = {
        {Handler::isCompressed, "0-1 3-90"},
        {Handler::isQvxHD, "4-18"},
        {Handler::isQvxHR, "19-23"},
        {Handler::isQvxUncompressed, "24-25"},
        {Handler::isD10Video, "26-28"},
        {Handler::isD10Compatible, "26-28 30 35"},
        {Handler::isMPEG2, "26-43"},
        {Handler::isXDCAM, "39-43"},
        {Handler::isXDCAMLike, "34 36"},
        {Handler::isDV, "44-47"},
        {Handler::isJ2K, "48-60"},
        {Handler::isJFIF, "61-65"},
        {Handler::isMJPEG, "65"},
        {Handler::isAVCIntra, "66-67 70-73"},
        {Handler::isXAVCIntra, "68-69"},
        {Handler::isAVCLongGOP, "74-81"},
        {Handler::isH264, "82-84"},
        {Handler::isLongGOP, "31 34 36 39-43 74-84"},
        {Handler::isProRes, "85-90"},
        {Handler::isACES, "3"},
        {Handler::allowedAsIMFTrack, "48-60 85-90"},
    };
    for (const auto& [predicate, expected] : predicates)
        EXPECT_EQ(encodingsWhere(predicate), expected);

    // A family's number is its position in the list. Encoding 1 is left out because it belongs to
    // no family and makes the call throw; the other numbers from 0 to 90 appear in exactly one
    // entry.
    int family = 0;
    for (const char* expected :
         {"3", "4-23", "24-25", "44-47", "48-60", "61-65", "26-43", "66-84", "85-90", "2", "0"}) {
        const auto isOfFamily = [&](const PictureTrackInfo& track) {
            return track.m_pictureEssenceEncoding != 1 && Handler::essenceEncodingFamily(track) == family;
        };
        EXPECT_EQ(encodingsWhere(isOfFamily), expected);
        ++family;
    }
    EXPECT_THROW_MESSAGE(Handler::essenceEncodingFamily(picture(L"Abstract")), NotImplemented, L"value: 1");
    // Here the encoding does not suffice: the same one at 1920x1080 is not the 4k kind.
    EXPECT_TRUE(Handler::isXAVCIntra4k(picture(L"AVC-Intra 4:2:2 Unconstrained", 3840, 2160)));
    EXPECT_FALSE(Handler::isXAVCIntra4k(picture(L"AVC-Intra 4:2:2 Unconstrained")));
}

TEST(PictureSamples, DepthsAndBufferSizes)
{
    PictureTrackInfo track = raw(COMPONENTORDER_RGBA_4444, COMPONENTTYPE_FLOAT);
    EXPECT_EQ(Handler::bitsPerComponent(track), 32u);
    track.m_compressedData = CompressedData(COLORMODEL_YUV, 0, 2, 0);
    track.m_alphaSampleDepth = 8;
    EXPECT_EQ(Handler::bitsPerComponent(track), 8u);
    EXPECT_EQ(Handler::chromaComplexity(track), 0u);
    track.m_compressedData->m_componentDepth = 40;
    EXPECT_THROW_MESSAGE(Handler::bitsPerComponent(track), InvalidValue, L"Value '40' is not allowed");

    track = raw();
    // Changing to fields halves the stored height to 540, yet the buffer holds both fields and
    // keeps the size of a frame, at two bytes per pixel. A single field needs half of it.
    Handler::setFrameLayout(track, fields);
    EXPECT_EQ(Handler::uncompressedBufferSize(track), 1920u * 1080 * 2);
    Handler::setFrameLayout(track, singleField);
    EXPECT_EQ(Handler::uncompressedBufferSize(track), 1920u * 540 * 2);
    // 1920 * 2'000'000 * 2 is 7'680'000'000 bytes, more than 32 bits can count, and has to be
    // refused instead of wrapping round.
    track.m_storedHeight = 2'000'000;
    EXPECT_THROW(Handler::uncompressedBufferSize(track), InvalidFormat);
}

// The same 1080 lines can be stored as 1080 in a frame or 540 in each field, so layout and height
// are read together. D10 is recognized by its 304 stored lines, of which 16 are blanking. Small
// H.264 pictures get the standard of the raster they are scaled from: 320x180 is a quarter of
// 1280x720 each way.
TEST(PictureSignals, FollowRasterScanAndRate)
{
    const std::pair<PictureTrackInfo, const wchar_t*> cases[] = {
        {picture(L"Uncompressed", 720, 243, fields, Core::RATE_2997), L"480i"},
        {picture(L"Uncompressed", 720, 243, fields, Core::RATE_2398), L"480i"},
        {picture(L"Uncompressed", 720, 576, frame, 24), L"576p"},
        {picture(L"Uncompressed", 720, 245, fields, 24), L"Invalid"},
        {picture(L"D10-type Stream 50", 720, 304, fields), L"576i"},
        {picture(L"Uncompressed", 1280, 720), L"720p"},
        {picture(L"Uncompressed", 1920, 540, fields), L"1080i"},
        {picture(L"XDCAM-HD 25", 1440, 540), L"1080p"},
        {picture(L"Uncompressed", 2048, 1080), L"2k"},
        {picture(L"Uncompressed", 3840, 2160), L"UHDTV1"},
        {picture(L"Uncompressed", 4096, 2160), L"4k"},
        {picture(L"Uncompressed", 4000, 2160), L"Invalid"},
        {picture(L"Uncompressed", 7680, 4320), L"UHDTV2"},
        {picture(L"J2K Digital Cinema Profile"), L"Invalid"},
        {picture(L"H.264 800 kbps", 320, 180), L"720p"},
        {picture(L"H.264 800 kbps", 480, 270, singleField), L"1080i"},
    };
    for (const auto& [track, expected] : cases)
        EXPECT_EQ(KIV_TEXT(Handler::signalStandard(track)), expected) << Handler::formatDescription(track);

    // What gives "Invalid" for an uncompressed picture is an exception for DV, whose signal has to
    // be known. The rate counts too: exactly 30 is refused with 240 lines, where 30/1.001 belongs.
    EXPECT_THROW_MESSAGE(Handler::signalStandard(picture(L"IEC-DV", 720, 245, fields, 24)), InvalidValue, L"24fps SD");
    EXPECT_THROW_MESSAGE(Handler::signalStandard(picture(L"IEC-DV", 720, 240, fields, 30)), InvalidValue, L"edit rate");
    EXPECT_THROW_MESSAGE(Handler::signalStandard(picture(L"H.264 2 Mbps", 640, 1000)), InvalidFormat, L"'1000'");
}

// The rate is the frame size in bytes times 8 times the edit rate, or a fixed figure for the
// encoding. For JFIF it grows with the lines: 9'597'806 * 576 / 486 is 11'375'177. A result of 0
// says that no rate is known, as for DV-based 100 with 720 lines at 30 fps.
TEST(PictureSignals, BitRatesFollowFromTheEncoding)
{
    // A DV frame has 120,000 bytes with 525 lines and 144,000 with 625, and twice or four times that in the higher
    // classes.
    const std::pair<PictureTrackInfo, double> cases[] = {
        {picture(L"IEC-DV"), 144'000 * 8 * 25},
        {picture(L"DV-based 25", 720, 480, frame, Core::RATE_2997), 120'000 * 8 * 30 / 1.001},
        {picture(L"DV-based 50", 720, 480, frame, Core::RATE_2997), 240'000 * 8 * 30 / 1.001},
        {picture(L"DV-based 100", 960, 720, frame, Core::RATE_5994), 240'000 * 8 * 60 / 1.001},
        {picture(L"DV-based 100", 960, 720, frame, 30), 0},
        {picture(L"VC-3 1235"), 183'501'000},
        {picture(L"AVC-Intra 100", 1920, 540, fields), 113'767'000},
        {picture(L"JFIF 14:1", 720, 486, frame, 24), 9'597'806},
        {picture(L"JFIF 14:1", 720, 576, frame, 24), 11'375'177},
        {picture(L"M-JPEG Format A"), 0},
    };
    // A tolerance of one bit is needed as the rates over 1.001 are not whole numbers.
    for (const auto& [track, expected] : cases)
        EXPECT_NEAR(Handler::videoBitrate(track), expected, 1) << Handler::formatDescription(track);

    EXPECT_THROW_MESSAGE(Handler::videoBitrate(picture(L"JFIF 10:1", 720, 288, fields, 50)), InvalidValue,
                         L"edit rate");
    EXPECT_THROW_MESSAGE(Handler::videoBitrate(picture(L"JFIF 14:1", 720, 288, fields, 24)), InvalidValue,
                         L"signal standard");
}

// From frame to fields the heights and the vertical offset are halved, a negative offset included:
// 1080 becomes 540 and -8 becomes -4.
TEST(PictureGeometry, ALayoutChangeConvertsAllHeightsOrNone)
{
    PictureTrackInfo source = picture(L"Uncompressed");
    source.m_displayYOffset = -8;
    source.m_activeHeight = 800;
    PictureTrackInfo target = source;
    ASSERT_TRUE(Handler::setFrameLayout(target, fields));
    EXPECT_EQ(std::tuple(target.m_storedHeight, target.m_displayHeight, target.m_displayYOffset),
              std::tuple(540, 540, -4));

    Handler::transformActiveAreaRectangle(source, target);
    EXPECT_EQ(target.m_activeHeight, 400u);
    // The active area is carried over only while the pictures differ by their layout. With another
    // display width it no longer describes the target and is cleared.
    target.m_displayWidth = 1280;
    Handler::transformActiveAreaRectangle(source, target);
    EXPECT_FALSE(target.m_activeHeight);

    // 1079 lines cannot be halved, so no height is converted at all. The layout is set
    // nevertheless, and the false result is the only sign that the heights still belong to the old
    // layout.
    source.m_displayHeight = 1079;
    EXPECT_FALSE(Handler::setFrameLayout(source, fields));
    EXPECT_EQ(std::tuple(source.m_frameLayout, source.m_storedHeight), std::tuple(fields, 1080));
}

// A box is scaled by the change of its own rectangle: the stored height grows from 1080 to 1200,
// so the source box grows from 90 to 90 * 1200 / 1080 = 100, while the essence box keeps its size.
TEST(PictureGeometry, BoxesAreRecomputedFromTheChangedRectangleOutwards)
{
    PictureTrackInfo source = picture(L"Uncompressed");
    source.m_validBox = BoundsBox{0, 0, 160, 90};
    Handler::fillAbsentGeometryBoxes(source);
    EXPECT_EQ(source.m_sourceBox, source.m_validBox);

    PictureTrackInfo padded = source;
    padded.m_storedHeight = 1200;
    Handler::transformGeometryBoxes(source, padded, false);
    EXPECT_EQ(padded.m_essenceBox, source.m_essenceBox);
    EXPECT_EQ(padded.m_sourceBox, (BoundsBox{0, 0, 160, 100}));

    source.m_sourceBox.reset();
    PictureTrackInfo narrow = source;
    // Two negative terms cancel out, so this is 4:3. As long as boxes are present they decide the
    // aspect ratio, which is why 16:9 is still reported until the boxes are transformed. A box the
    // source does not have stays absent.
    Handler::setAspectRatio(narrow, -8, -6);
    EXPECT_EQ(Handler::displayAspectRatio(narrow), Core::RATIO_16_9);
    Handler::transformGeometryBoxes(source, narrow, false);
    EXPECT_EQ(Handler::displayAspectRatio(narrow), Core::RATIO_4_3);
    EXPECT_TRUE(narrow.m_essenceBox);
    EXPECT_FALSE(narrow.m_sourceBox);
    EXPECT_THROW(Handler::setAspectRatio(narrow, 4, 0), InvalidValue);
}

// An entry is the first picture line of each field, with 0 for the second when there is only one.
// Blanking stored above the picture moves it up: with 16 lines, 23 and 336 become 7 and 320. DV
// starts its second field at 335. A raster without a known map gives zeros.
TEST(PictureGeometry, LineMaps)
{
    PictureTrackInfo withBlanking = picture(L"Uncompressed", 720, 288, fields);
    withBlanking.m_displayYOffset = 16;
    std::pair<PictureTrackInfo, std::array<std::int32_t, 2>> cases[] = {
        {picture(L"Uncompressed"), {42, 0}},
        {picture(L"Uncompressed", 1280, 720), {26, 0}},
        {picture(L"Uncompressed", 1000, 1080), {0, 0}},
        {picture(L"Uncompressed", 1920, 1080, mixed), {21, 584}},
        {picture(L"Uncompressed", 720, 243, fields), {20, 283}},
        {picture(L"Uncompressed", 720, 288, singleField), {23, 0}},
        {withBlanking, {7, 320}},
        {picture(L"DV-based 50", 720, 288, fields), {23, 335}},
        {picture(L"DV-based 100", 1920, 540, fields), {21, 584}},
    };
    const PictureTrackInfo otherRaster = picture(L"Uncompressed", 64, 64);
    for (auto& [track, expected] : cases) {
        track.m_videoLineMap = {1, 2};
        // A copy of the track as source means that nothing changed, so even an unusual map such as
        // 1 and 2 must be kept. Only a different raster leads to the map being worked out anew.
        Handler::transformVideoLineMap(PictureTrackInfo(track), track);
        EXPECT_THAT(track.m_videoLineMap, ElementsAre(1, 2));
        Handler::transformVideoLineMap(otherRaster, track);
        EXPECT_EQ(track.m_videoLineMap, expected) << Handler::formatDescription(track);
    }
}

// Levels that fit another depth are rescaled as a set: 16, 235 and 225 at 10 bits become 64, 940
// and (225 - 1) * 4 + 1 = 897. A mixture that fits no depth, such as 16 and 940, is left alone,
// while one that exceeds the depth is emptied. Results beyond 32 bits stop at UINT32_MAX. Some
// encodings have narrower bounds: VC-3 allows a range of 255, and DV keeps away from the outermost
// codes, with 1 to 254 at 8 bits.
TEST(ColorLevels, AreBroughtToTheDepthAndBoundsOfTheEncoding)
{
    const struct {
        const wchar_t* encoding;
        std::uint32_t depth;
        CDCIData given;
        CDCIData fixed;
    } cases[] = {
        {L"Uncompressed", 10, {none, 16, 235, 225}, {none, 64, 940, 897}},
        {L"Uncompressed", 8, {4, 64, 940, none}, {4, 16, 235, none}},
        {L"Uncompressed", 10, {none, 0, 255, 256}, {none, 0, 1023, 1024}},
        {L"Uncompressed", 10, {none, 64, 1023, none}, {none, 64, 1023, none}},
        {L"Uncompressed", 10, {none, 16, 940, none}, {none, 16, 940, none}},
        {L"Uncompressed", 8, {none, 16, 235, 300}, {}},
        {L"Uncompressed", 6, {none, 4, 235, none}, {}},
        {L"Uncompressed", 254, {none, 0, 255, 256}, {none, 0, UINT32_MAX, UINT32_MAX}},
        {L"Uncompressed", 255, {none, 16, 235, 225}, {none, 16, 235, 225}},
        {L"VC-3 1238", 8, {none, 0, 255, 256}, {none, 0, 255, 255}},
        {L"VC-3 1238", 8, {none, 16, 235, 256}, {none, 16, 235, 255}},
        {L"ProRes 4444", 12, {none, 0, 255, 256}, {none, 0, 4095, 4089}},
        {L"XDCAM-HD 50", 8, {none, 0, 255, none}, {}},
        {L"DV-based 50", 8, {none, 0, 255, none}, {none, 1, 254, none}},
        {L"DV-based 100", 10, {none, 64, 1023, none}, {none, 64, 1019, none}},
    };
    for (const auto& each : cases) {
        PictureTrackInfo track = picture(each.encoding);
        track.m_compressedData->m_componentDepth = each.depth;
        track.m_cdciData = each.given;
        SCOPED_TRACE(&each - cases);
        // A check is expected to throw exactly where the table shows a change, and must leave the
        // given levels untouched. After mending, the same check has to pass.
        if (each.given != each.fixed) {
            EXPECT_THROW(Handler::fixColorLevels(track, true), InvalidFormat);
        }
        EXPECT_EQ(track.m_cdciData, each.given);
        Handler::fixColorLevels(track, false);
        EXPECT_EQ(track.m_cdciData, each.fixed);
        EXPECT_NO_THROW(Handler::fixColorLevels(track, true));
    }

    // A depth that DV does not have cannot be mended, so this throws although the call is asked to
    // mend.
    PictureTrackInfo dv = picture(L"IEC-DV");
    dv.m_compressedData->m_componentDepth = 12;
    dv.m_cdciData.emplace();
    EXPECT_THROW_MESSAGE(Handler::fixColorLevels(dv, false), InvalidFormat, L"depth of 12 bits for DV");
}

TEST(ColorLevels, FollowAPictureToAnotherDepthAndModel)
{
    // A reference level is scaled and cut down: 1019 / 4 gives 254. A color range counts the codes
    // from end to end, so one is taken off before scaling and added after it: (898 - 1) / 4 + 1
    // gives 225.
    EXPECT_EQ(Handler::transformMaxRefLevel(10, 8, 1019), 254u);
    EXPECT_EQ(Handler::transformColorRange(10, 8, 898), 225u);
    EXPECT_EQ(Handler::transformColorRange(8, 10, 256), 1023u);
    EXPECT_EQ(Handler::transformColorRange(8, 64, 225), UINT32_MAX);

    // Full range levels move from one model to the other with the depth, 255 at 8 bits becoming
    // 1023 at 10, and the levels of the old model are removed. RGB has no color range to offer, so
    // that member stays empty.
    PictureTrackInfo rgb = raw(COMPONENTORDER_RGBA_4444);
    rgb.m_rgbaData = RGBAData{0, 255, 0, 255};
    PictureTrackInfo yuv = raw(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_V210);
    yuv.m_rgbaData = rgb.m_rgbaData;
    Handler::transformColorLevels(rgb, yuv);
    EXPECT_EQ(yuv.m_cdciData, (CDCIData{none, 0, 1023, none}));
    EXPECT_FALSE(yuv.m_rgbaData);
    EXPECT_TRUE(Handler::isVideoFullRange(yuv));

    yuv.m_cdciData = Handler::constructDefaultCDCIData(yuv);
    PictureTrackInfo deep = raw(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_SHORT);
    Handler::transformColorLevels(yuv, deep);
    // From 10 to 16 bits the factor is 64: 64 * 64 = 4096, 940 * 64 = 60160 and (897 - 1) * 64 + 1
    // = 57345. The color range belongs to the test for legal range, as changing it alone makes the
    // answer false.
    EXPECT_EQ(deep.m_cdciData, (CDCIData{none, 4096, 60160, 57345}));
    EXPECT_TRUE(Handler::isVideoLegalRange(deep));
    deep.m_cdciData->m_colorRange = 65535;
    EXPECT_FALSE(Handler::isVideoLegalRange(deep));

    Handler::transformColorLevels(yuv, rgb);
    // The first pair holds the levels of the components and the second those of alpha. With alpha
    // still at 0 to 255 the picture does not count as legal range.
    EXPECT_EQ(rgb.m_rgbaData, (RGBAData{16, 235, 0, 255}));
    EXPECT_FALSE(Handler::isVideoLegalRange(rgb));
    rgb.m_alphaSampleDepth = 8;
    EXPECT_EQ(Handler::constructDefaultRGBAData(rgb), (RGBAData{16, 235, 16, 235}));
}

TEST(ColorLevels, ASitingFollowsThePicturesWhereTheirChromaIsResampled)
{
    // The scaler sites the chroma it resamples co-sited across, between the lines where they are subsampled.
    struct Case {
        ComponentOrder source, target;
        std::optional<std::uint8_t> given, carried;
    };
    // A given siting is replaced only where the subsampling changes, even if it was 255: 4:2:0 to
    // 4:2:2 gives 0 and the reverse gives 6. An absent siting stays absent, and between equal
    // formats the value is kept.
    const Case cases[] = {
        {COMPONENTORDER_YUV_4200_PLANAR, COMPONENTORDER_UYVY_4220, 6, 0},
        {COMPONENTORDER_YUV_4200_PLANAR, COMPONENTORDER_UYVY_4220, 255, 0},
        {COMPONENTORDER_YUV_4200_PLANAR, COMPONENTORDER_UYVY_4220, none, none},
        {COMPONENTORDER_UYVY_4220, COMPONENTORDER_YUV_4200_PLANAR, 0, 6},
        {COMPONENTORDER_UYVY_4220, COMPONENTORDER_UYVY_4220, 4, 4},
        {COMPONENTORDER_YUV_4200_PLANAR, COMPONENTORDER_YUV_4200_PLANAR, 6, 6},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(&each - cases);
        PictureTrackInfo source = raw(each.source);
        source.m_cdciData = CDCIData{each.given, 16, 235, 225};
        // The target starts as a copy of its source, as a transcode's does, but ten bits deep.
        PictureTrackInfo target = source;
        target.m_pixelFormat = createPixelFormat(each.target, COMPONENTTYPE_SHORT);
        Handler::transformColorLevels(source, target);
        EXPECT_EQ(target.m_cdciData->m_colorSiting, each.carried);
        EXPECT_EQ(target.m_cdciData->m_whiteRefLevel, 60160u);

        // The second round keeps the depth at 8 bits, so the siting must follow the chroma even
        // when no level has to be rescaled.
        target = source;
        target.m_pixelFormat = createPixelFormat(each.target, COMPONENTTYPE_8BIT);
        Handler::transformColorLevels(source, target);
        EXPECT_EQ(target.m_cdciData->m_colorSiting, each.carried);
    }
}

// colorRec() reads only labels, so without any it answers NotSet, whereas identifyColorRec() goes
// on to the signal; a signal standard stored in the track counts before the raster. Null primaries
// are treated as absent and leave the decision to the equations, but primaries that match no known
// set give Unknown despite them.
TEST(ColorLabels, PrimariesDecideThenEquationsThenTheSignal)
{
    PictureTrackInfo track = picture(L"Uncompressed");
    EXPECT_EQ(Handler::colorRec(track), ColorRec::NotSet);
    EXPECT_EQ(Handler::identifyColorRec(track), ColorRec::Rec709);
    track.m_signalStandard = 1;
    EXPECT_EQ(Handler::identifyColorRec(track), ColorRec::Rec601);
    Handler::setColorRec(track, ColorRec::Rec2020);
    track.m_colorPrimaries = NULL_UL;
    EXPECT_EQ(Handler::colorRec(track), ColorRec::Rec2020);
    track.m_colorPrimaries = COLOR_PRIMARIES_SMPTE_DCDM;
    EXPECT_EQ(Handler::colorRec(track), ColorRec::Unknown);
    EXPECT_THROW(Handler::setColorRec(track, ColorRec::Unknown), InvalidValue);

    PictureTrackInfo rgb = raw(COMPONENTORDER_RGB_4440);
    Handler::setColorRec(rgb, ColorRec::Rec709);
    EXPECT_EQ(rgb.m_colorPrimaries.value().toString(), L"06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00");
    // Coding equations describe the step from RGB to YUV, so an RGB picture gets none.
    EXPECT_FALSE(rgb.m_codingEquations);
}

TEST(ColorLabels, ObsoleteNullAndContradictoryOnesAreMended)
{
    PictureTrackInfo track = picture(L"Uncompressed");
    track.m_transferCharacteristic = ZUVO_PROPRIETARY_TRANSFER_CHARACTERISTIC_SRGB;
    (*track.m_transferCharacteristic)[Label::versionByte] = 9;
    // The proprietary label is still recognized with another version byte and is replaced by the
    // standard one. The primaries contradict the coding equations and give way to them.
    track.m_codingEquations = CODING_EQUATIONS_ITU709;
    track.m_colorPrimaries = COLOR_PRIMARIES_ITU470_PAL;
    const LogCapture log;
    Handler::fixColorDescription(track, false);
    EXPECT_EQ(track.m_transferCharacteristic, TRANSFER_CHARACTERISTIC_ITU709);
    EXPECT_EQ(track.m_colorPrimaries, COLOR_PRIMARIES_ITU709);
    EXPECT_TRUE(
        log.contains(L"Detected Zuvo Proprietary Transfer Characteristic sRGB label {06.0e.2b.34.04.01.01.09."));

    track.m_codingEquations = NULL_UL;
    Handler::fixColorDescription(track, false);
    EXPECT_FALSE(track.m_codingEquations);
}

/// Stored, sampled and display size, then the display offset.
using Axis = std::array<std::int64_t, 4>;

PictureTrackInfo withAxes(const wchar_t* encoding, std::uint8_t layout, const Axis& x, const Axis& y)
{
    PictureTrackInfo track = picture(encoding, 0, 0, layout);
    std::tie(track.m_storedWidth, track.m_sampledWidth, track.m_displayWidth, track.m_displayXOffset) =
        std::tuple_cat(x);
    std::tie(track.m_storedHeight, track.m_sampledHeight, track.m_displayHeight, track.m_displayYOffset) =
        std::tuple_cat(y);
    return track;
}

// Each encoding prescribes its stored size, and sampled and display sizes follow from it. Coding
// in blocks of 16 lines makes 1080 into 1088 and 540 into 544. Blanking above the picture becomes
// the offset, as in 304 = 288 + 16 and 256 = 243 + 13. If the width is scaled, the display follows
// in proportion: 1264 and 8 times 1920 / 1280 are 1896 and 12. Otherwise a rectangle is cut to the
// one around it, so 720 less an offset of 8 leaves 712. A display width of UINT32_MAX must be cut
// as well, though adding 8 wraps round in 32 bits.
TEST(PictureFix, RectanglesFollowTheRuleOfTheirEncoding)
{
    const struct {
        const wchar_t* encoding;
        std::uint8_t layout;
        Axis x, y, fixedX, fixedY;
    } cases[] = {
        {L"XDCAM-HD 35", frame, {1920}, {1080, 0, 0, 8}, {1440, 1440, 1440}, {1088, 1080, 1080}},
        {L"AVC-LongG High", fields, {1920}, {540}, {1920, 1920, 1920}, {544, 540, 540}},
        {L"VC-3 1235", frame, {1920}, {1088, 0, 0, 12}, {1920, 1920, 1920}, {1088, 1088, 1080, 8}},
        {L"VC-3 1244", fields, {1920}, {540}, {1440, 1440, 1440}, {540, 540, 540}},
        {L"AVC-Intra 50", frame, {1280}, {720}, {960, 960, 960}, {720, 720, 720}},
        {L"D10-type Stream 50", fields, {720}, {304}, {720, 720, 720}, {304, 304, 288, 16}},
        {L"D10-type Stream 30", fields, {720}, {256}, {720, 720, 720}, {256, 256, 243, 13}},
        {L"DV-based 100", fields, {1280, 1280, 1264, 8}, {540}, {1920, 1920, 1896, 12}, {540, 540, 540}},
        {L"DV-based 100", fields, {1440}, {544, 540, 540}, {1920, 1920, 1920}, {540, 540, 540}},
        {L"DV-based 100", frame, {1440}, {1088}, {1920, 1920, 1920}, {1080, 1080, 1080}},
        {L"ProRes 422", frame, {720, 736, 720, 8}, {576}, {720, 720, 712, 8}, {576, 576, 576}},
        {L"ProRes 422", frame, {720, 720, UINT32_MAX, 8}, {576}, {720, 720, 712, 8}, {576, 576, 576}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(&each - cases);
        PictureTrackInfo track = withAxes(each.encoding, each.layout, each.x, each.y);
        EXPECT_THROW(Handler::fixPictureRectangle(track, true), InvalidFormat);
        Handler::fixPictureRectangle(track, false);
        // Comparing whole tracks also shows that nothing but the rectangles was changed.
        EXPECT_EQ(track.dumpDifferences(withAxes(each.encoding, each.layout, each.fixedX, each.fixedY)), L"");
        EXPECT_NO_THROW(Handler::fixPictureRectangle(track, true));
    }
}

// These are refused even when mending is allowed, because no sensible size can be derived: no
// width at all, an offset that leaves no line of 576, or a stored size that the encoding does not
// have.
TEST(PictureFix, ImpossibleRectanglesAreRefused)
{
    std::pair<PictureTrackInfo, const wchar_t*> cases[] = {
        {withAxes(L"ProRes 422", frame, {}, {576}), L"Both sampled width and stored width is 0."},
        {withAxes(L"ProRes 422", frame, {720}, {576, 0, 0, 576}), L"Unexpected Display Y Offset."},
        {withAxes(L"D10-type Stream 50", fields, {720}, {300}), L"Unsupported stored height value = 300."},
        {withAxes(L"DV-based 100", fields, {1280}, {543}), L"Unsupported DV-based 100 stored height value = 543."},
        {withAxes(L"DV-based 100", fields, {0, 1280}, {540}), L"stored width"},
    };
    for (auto& [track, message] : cases)
        EXPECT_THROW_MESSAGE(Handler::fix(track, false), InvalidFormat, message);
}

// The depth goes from 10 to 8 and the bit rate is filled in without a line in the log, whereas the
// four listed values are reported. The layout is mended first, and only then is it clear that a
// frame has no field dominance. Removing an alpha depth of 0 takes the premultiplied flag with it.
TEST(PictureFix, OnlyValuesFromTheFileAreReportedWhenReplaced)
{
    PictureTrackInfo track = picture(L"XDCAM-HD 50", 1920, 1088, noLayout);
    track.m_sampledHeight = track.m_displayHeight = 1080;
    track.m_compressedData->m_componentDepth = 10;
    track.m_fieldDominance = 1;
    track.m_alphaSampleDepth = 0;
    track.m_alphaPremultiplied = true;

    const LogCapture log;
    Handler::fix(track, false);
    EXPECT_EQ(track.m_videoBitRate, 50'000'000u);
    EXPECT_EQ(Handler::componentDepth(track), 8u);
    EXPECT_THAT(log.lines(),
                ElementsAre(L"Fixing 'FrameLayout' extracted from file. Was '255'; setting to '0'.",
                            L"Fixing 'FieldDominance' extracted from file. Was '1'; setting to '<nullptr>'.",
                            L"Fixing 'AlphaSampleDepth' extracted from file. Was '0'; setting to '<nullptr>'.",
                            L"Fixing 'AlphaPremultiplied' extracted from file. Was 'true'; setting to '<nullptr>'."));

    // The track has been mended already, so this one value is what the check stumbles on.
    track.m_fieldDominance = 2;
    EXPECT_THROW_MESSAGE(Handler::fix(track, true), InvalidFormat,
                         L"Found incorrect value of '2' for FieldDominance. Expected '<nullptr>'.");
}

// The value 2 applies to DV with 240 or 288 lines in fields. The same encoding stored as whole
// frames gets 1, and so do DV-based 100 with 540 lines and D10.
TEST(PictureFix, SDDVStoresItsFirstFieldSecondWhateverWasRead)
{
    const struct {
        const wchar_t* encoding;
        std::uint32_t width, height;
        std::uint8_t layout, topness;
    } cases[] = {
        {L"IEC-DV", 720, 288, fields, 2},        {L"DV-based 25", 720, 240, fields, 2},
        {L"DV-based 50", 720, 288, fields, 2},   {L"DV-based 50", 720, 576, frame, 1},
        {L"DV-based 100", 1920, 540, fields, 1}, {L"D10-type Stream 50", 720, 304, fields, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(&each - cases);
        PictureTrackInfo track = picture(each.encoding, each.width, each.height, each.layout);
        // No file gives it: a check of what was read does not refuse it.
        EXPECT_NO_THROW(Handler::fixSampledTopness(track, true));
        EXPECT_EQ(track.m_sampledTopness, each.topness);
        // A value that is wrong for the first three rows shows that the full fix() replaces it
        // too.
        track.m_sampledTopness = 1;
        Handler::fix(track, false);
        EXPECT_EQ(track.m_sampledTopness, each.topness);
    }
}

// D10 has a constant rate, so the file's figure is overruled. H.264 keeps what it is given and
// takes the nominal 2'000'000 only for 0. For ProRes an unset rate becomes 0, since its rate
// varies and there is no figure to fill in.
TEST(PictureFix, OnlyAVCAndVariableRatesKeepTheBitRateOfTheFile)
{
    const std::tuple<const wchar_t*, std::uint64_t, std::uint64_t> cases[] = {
        {L"D10-type Stream 40", 12'345, 40'000'000},
        {L"H.264 2 Mbps", 12'345, 12'345},
        {L"H.264 2 Mbps", 0, 2'000'000},
        {L"ProRes 422", 12'345, 12'345},
        {L"ProRes 422", PictureTrackInfo::UNSET_BITRATE, 0},
    };
    for (const auto& [encoding, given, fixed] : cases) {
        PictureTrackInfo track = picture(encoding);
        track.m_videoBitRate = given;
        Handler::fixVideoBitrate(track, false);
        EXPECT_EQ(track.m_videoBitRate, fixed) << encoding;
    }
}

// Distances have a direction, from the picture at hand to the one wanted. An uncompressed picture
// without a pixel format is put very far away with 10'000, while for a compressed one the pixel
// format costs nothing.
TEST(PictureDistances, PixelFormatsChromaAndLayouts)
{
    const PictureTrackInfo v210 = raw(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_V210);
    EXPECT_EQ(Handler::computePixelFormatDistance(raw(), v210), 400u);
    EXPECT_EQ(Handler::computePixelFormatDistance(v210, raw(COMPONENTORDER_YUYV_4220)), 350u);
    EXPECT_EQ(Handler::computePixelFormatDistance(v210, raw(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_USHORT_12_4)),
              100u);
    EXPECT_EQ(Handler::computePixelFormatDistance(picture(L"Uncompressed"), raw()), 10'000u);
    EXPECT_EQ(Handler::computePixelFormatDistance(picture(L"ProRes 422"), raw()), 0u);

    EXPECT_EQ(Handler::computeChromaDistance(raw(COMPONENTORDER_YUV_4440), raw()), 300u);
    EXPECT_EQ(Handler::computeChromaDistance(raw(COMPONENTORDER_YUV_4200_PLANAR), raw(COMPONENTORDER_YUV_4440)), 800u);

    const std::uint8_t layouts[] = {frame, fields, singleField, mixed, segmented, noLayout};
    // Rows are the layout at hand and columns the one wanted, in the order of the list above:
    // frame to fields costs 10, but fields to frame 100. The empty last row and the zeros in the
    // last column say that an unset layout costs nothing on either side.
    const std::uint32_t expected[6][6] = {
        {0, 10, 10, 10, 10, 0},   {100, 0, 1, 10, 1, 0}, {100, 10, 0, 10, 100, 0},
        {100, 10, 10, 0, 100, 0}, {10, 1, 1, 10, 0, 0},  {},
    };
    for (int from = 0; from < 6; ++from) {
        for (int to = 0; to < 6; ++to) {
            const auto distance = Handler::computeFrameLayoutDistance(picture(L"Uncompressed", 8, 8, layouts[from]),
                                                                      picture(L"Uncompressed", 8, 8, layouts[to]));
            EXPECT_EQ(distance, expected[from][to]) << from << " to " << to;
        }
    }
}

// The wanted picture is the second argument, and what it leaves unset adds nothing, even if the
// candidate has it. Sampled topness and field dominance are set in the first comparison and still
// give 0.
TEST(PictureDistances, TheSumCountsOnlyWhatIsWanted)
{
    PictureTrackInfo candidate = raw();
    Handler::setColorRec(candidate, ColorRec::Rec601);
    candidate.m_alphaSampleDepth = 8;
    PictureTrackInfo wanted;
    wanted.m_sampledTopness = 0;
    wanted.m_fieldDominance = 1;
    EXPECT_EQ(Handler::computeUncompressedDistance(candidate, wanted), 0u);

    wanted = raw();
    Handler::setFrameLayout(wanted, fields);
    // Only the layout counts here. The field heights of 540 are not held against the candidate's
    // 1080, as they describe the same lines.
    EXPECT_EQ(Handler::computeUncompressedDistance(candidate, wanted), 10u);
    wanted.m_displayWidth = 1918;
    wanted.m_displayXOffset = 2;
    wanted.m_displayAspectRatio = {4, 3};
    Handler::setColorRec(wanted, ColorRec::Rec709);
    // The product is the two missing columns times the 1080 lines of a whole frame, although the
    // wanted picture stores 540 lines per field.
    EXPECT_EQ(Handler::computeUncompressedDistance(candidate, wanted), 10u + 2 + 2 * 1080 + 1 + 100 + 100);
}

// The fingerprint is wider than 32 bits and depends on the pixel format as well, as UYVY and YUYV
// of the same size must differ. The text shows the display offset before the display size and
// names Rec 709 from the primaries alone. Sampled topness appears with its initial value of 1,
// which nothing here sets.
TEST(PictureDescriptions, FingerprintAndText)
{
    PictureTrackInfo track = picture(L"VC-3 1235", 1920, 1088);
    track.m_displayHeight = 1080;
    track.m_displayYOffset = 8;
    track.m_alphaSampleDepth = 8;
    track.m_fieldDominance = 1;
    track.m_colorPrimaries = COLOR_PRIMARIES_ITU709;

    // Worked out with Python's struct and zlib.
    EXPECT_EQ(Handler::computeCRC(track), 0x17701f2d84u);
    EXPECT_NE(Handler::computeCRC(raw()), Handler::computeCRC(raw(COMPONENTORDER_YUYV_4220)));
    EXPECT_EQ(Handler::formatDescription(track),
              L"VC-3 1235, 25/1, 1920x1088 (display: 0x8 -> 1920x1080), full frame, 16x9, color model YUV (Rec 709), "
              L"4:2:2, 8bit, Alpha 8bit, Field Dominance 1, Sampled Topness 1");
}

} // namespace
