/*
 * Checks how the Kestrix and Pellion managers translate between picture tracks and codec formats:
 * what they offer for a track, which pairs they map or refuse, and what the drivers built from a
 * mapping produce. A test typically turns a label into a target track, asks a manager for matching
 * formats, creates a mapping from one of them and runs units through transform. Decoding starts
 * from the track that an encoder filled in, from a label's track, or from one read out of an OP1a
 * file. Both managers are shared by the whole program, so the test that takes Kestrix down has to
 * start the codec layer again before it ends.
 */
#include "DataFormats/Pellion/PictureFormats.h"
#include "DataFormats/KXDataFormatManager.h"
#include "DataFormats/Kestrix/KXDataFormatManagerSingleton.h"
#include "DataFormats/Kestrix/KXPixelFormat.h"
#include "DataFormats/Kestrix/PictureNodes.h"
#include "DataFormats/Kestrix/UncompressedPictureTracks.h"
#include "DataFormats/QPDataFormatManager.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Text.h"
#include "Library/CodecLayer.h"
#include "Model/CompoundTrackInfo.h"
#include "Utilities/Media/Labels.h"
#include "Utilities/UzoUtils.h"
#include "platform/Codecs/Pellion/Components.h"
#include "tests/DataFormats/Drivers.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/Op1aTarget.h"

#include <Vantrel/EncodingFormatInterpreter.h>
#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gmock/gmock.h>

#include <algorithm>

namespace Vantrel::Processors {
namespace {

using namespace Exceptions;
using namespace MXF::SDK::Metadata::Structural;
using namespace TestSupport;
using namespace Utilities::EssenceUtilities::Labels;
using CodecHarness::joined;
using CodecHarness::probe;
using CodecHarness::Units;
using Handler = PictureTrackInfoHandler;
using testing::ElementsAre;
using testing::IsEmpty;
using Tracks = std::list<PictureTrackInfo_ptr>;

// The reference stays bound to one object while a test below unregisters and restarts the
// components behind it. That test relies on this: the same object first offers nothing and then
// offers formats again.
const KXDataFormatManager& kestrix = KXDataFormatManager::instance();
const QPDataFormatManager& pellion = QPDataFormatManager::instance();

// Returns a copy, so that a test can change fields of its track before handing it to a manager.
PictureTrackInfo trackOf(const wchar_t* label)
{
    return *ChainProcessing::EncodingFormatInterpreter::computeTargetPictureTrackInfo(label);
}

PictureTrackInfo trackOfFile(const std::string& path)
{
    // Track 0 is tried as a compound track first, because the picture is then described inside it.
    // Only when that gives null is it read as a plain picture track.
    const AssetInfo_ptr asset = describeOp1a(path);
    const CompoundTrackInfo_ptr compound = AssetInfoHandler::compoundTrack(*asset, 0);
    return compound ? *compound->m_pictureInfo : *AssetInfoHandler::pictureTrack(*asset, 0);
}

PictureTrackInfo uncompressed(ComponentOrder order, ComponentType type, std::uint32_t width, std::uint32_t height)
{
    PictureTrackInfo track;
    track.m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED;
    track.m_pixelFormat = createPixelFormat(order, type);
    // Stored, sampled and displayed sizes are the same, so no stored line or column lies outside
    // the picture and a buffer holds nothing else.
    track.m_storedWidth = track.m_sampledWidth = track.m_displayWidth = width;
    track.m_storedHeight = track.m_sampledHeight = track.m_displayHeight = height;
    track.m_frameLayout = FRAME_LAYOUT_FULL_FRAME;
    track.m_editRate = 25;
    return track;
}

// Fills the whole buffer with 0x80. That is close to the middle of the range for 8-bit samples
// and, as 0x8080, for 16-bit integer words, and it is neutral as chroma, so one fill serves
// packed, planar, RGB and YUV integer formats alike.
std::string greyPicture(const PictureTrackInfo& format)
{
    return std::string(Handler::uncompressedBufferSize(format), '\x80');
}

/// Two grey pictures in the first format that the encoder takes.
Units encodeGrey(const PictureTrackInfo& target, const wchar_t* label)
{
    // front() needs a list that is not empty, so this works just for a target and label for which
    // the manager has a preset. A test that expects no offer has to query the manager itself.
    const PictureTrackInfo source = *kestrix.queryEncodeSourceCapabilities(target, label).front();
    return transform(kestrix.createEncodeMapping(source, target, label), Units(2, greyPicture(source)));
}

// Keeps the order of the tracks, so a comparison with ElementsAre also checks the order in which
// formats are offered.
std::vector<std::wstring> pixelFormatsOf(const std::vector<PictureTrackInfo_ptr>& tracks)
{
    std::vector<std::wstring> texts;
    for (const PictureTrackInfo_ptr& track : tracks)
        texts.push_back(track->m_pixelFormat->to_string());
    return texts;
}

using KestrixPictures = LibraryTest;
using PellionPictures = LibraryTest;

// Decodes three frames of each coding and compares them byte for byte with the raw video that
// ffmpeg makes of the same file. The comparison is wrapped in EXPECT_TRUE, so a mismatch does not
// print whole frames.
TEST_F(KestrixPictures, FilesOfAnotherWriterDecodeToThePixelsThatFfmpegFinds)
{
    // The second value is passed to ffmpeg as -pix_fmt. It has to agree in subsampling and depth
    // with the offer picked below, since ffmpeg converts to whatever is asked and a different
    // format would show up as wrong pixels.
    const std::pair<ClipCoding, const char*> cases[] = {
        {ClipCoding::MPEG2HD422, "yuv422p"},
        {ClipCoding::D10, "yuv422p"},
        {ClipCoding::DV25, "yuv420p"},
        {ClipCoding::DV50, "yuv422p"},
        {ClipCoding::AVCLongGOP, "yuv420p"},
        {ClipCoding::VC3, "yuv422p"},
        {ClipCoding::AVCIntra100, "yuv422p10le"},
        {ClipCoding::ProRes, "yuv422p10le"},
    };
    for (const auto& [coding, pixelFormat] : cases) {
        SCOPED_TRACE(static_cast<int>(coding));
        const std::string path = op1aClip({.coding = coding, .frames = 3});
        const PictureTrackInfo source = trackOfFile(path);
        const Tracks offers = kestrix.queryDecodeTargetCapabilities(source);
        // ffmpeg writes three planes with the lines of both fields interleaved. Packed offers,
        // offers with two planes and offers with separate fields hold the same picture in another
        // byte order, so they cannot be compared and are passed over.
        const auto woven = std::ranges::find_if(offers, [](const PictureTrackInfo_ptr& offer) {
            return offer->m_pixelFormat->planes() == 3 && offer->m_frameLayout != FRAME_LAYOUT_SEPARATE_FIELDS;
        });
        ASSERT_NE(woven, offers.end());

        std::string expected = outputOf("ffmpeg -v error -i " + shellQuoted(path) + " -map 0:v -pix_fmt " +
                                        pixelFormat + " -f rawvideo -");
        // ffmpeg keeps 10-bit samples in the low bits of a 16-bit word, while this component type
        // has them in the high bits. Shifting by 6 lines them up: 940, or 0x03AC, becomes 0xEB00.
        if (Handler::componentType(**woven) == COMPONENTTYPE_USHORT_10_6) {
            for (std::uint16_t& word :
                 std::span(reinterpret_cast<std::uint16_t*>(expected.data()), expected.size() / 2))
                word <<= 6;
        }
        EXPECT_TRUE(joined(transform(kestrix.createDecodeMapping(source, **woven), streamPackets(path, 0))) ==
                    expected);
    }
}

// Goes through each source format offered for a label, encodes one grey picture from it, and
// decodes the result into each format offered for the track that came out. Sizes are compared, not
// pixels, so an error in colour would pass here.
TEST_F(KestrixPictures, DriversTakeAndMakeBuffersOfTheSizeThatTheTracksDescribe)
{
    for (const wchar_t* label :
         {L"IMX 30 - 480i/29.97", L"DV-based 25 - 480i/29.97", L"DV-based 100 - 720p/50", L"XDCAM-HD 35 - 1080i/25",
          L"AVC-Intra 50 - 720p/25", L"H.264 800kbps - 1080i/25", L"QvxHD TR - 720p/50", L"QvxHR 444 - 500x250p/25",
          L"JFIF 10:1 - 480i/29.97", L"JFIF 15:1s - 576i/25", L"J2K SD - 480i/29.97", L"ProRes 4444 - 500x252i/25",
          L"ACES - 250x100p/24"}) {
        SCOPED_TRACE(testing::Message() << label);
        const PictureTrackInfo target = trackOf(label);
        for (const PictureTrackInfo_ptr& source : kestrix.queryEncodeSourceCapabilities(target, label)) {
            const KXPictureMapping_ptr encoder = kestrix.createEncodeMapping(*source, target, label);
            const Units coded = transform(encoder, {greyPicture(*source)});
            // Decoding is queried with the track that the encoder filled in and not with the
            // wanted target, so the test also shows that the filled track is complete enough to
            // find a decoder.
            const PictureTrackInfo& made = *encoder->filledTargetTrackInfo();
            const Tracks offers = kestrix.queryDecodeTargetCapabilities(made);
            // Without this check an empty list would skip the loop below, and the label would pass
            // with nothing decoded.
            EXPECT_FALSE(offers.empty());
            for (const PictureTrackInfo_ptr& decoded : offers) {
                // One picture went in, so the joined output has to come to exactly one buffer,
                // however many units the decoder delivers it in.
                EXPECT_EQ(joined(transform(kestrix.createDecodeMapping(made, *decoded), coded)).size(),
                          Handler::uncompressedBufferSize(*decoded));
            }
        }
    }
}

// A D10 track and the first format offered for it map in both directions. Small departures from
// that pair give a null mapping or an empty list, not an exception.
TEST_F(KestrixPictures, OnlyAnExactFormatHasAMapping)
{
    const wchar_t* label = L"IMX 50 - 576i/25";
    PictureTrackInfo d10 = trackOf(label);
    // Set to something other than the expected result: a mapping that merely copied this field
    // from the source track would fail the check for 0 below.
    d10.m_framePreCharge = 1;
    const PictureTrackInfo offered = *kestrix.queryDecodeTargetCapabilities(d10).front();
    // Has to exist before the mappings are created, because the lines that they log are checked
    // afterwards.
    const LogCapture log;

    EXPECT_EQ(kestrix.createDecodeMapping(d10, offered)->filledTargetTrackInfo()->m_framePreCharge, 0);
    EXPECT_THAT(kestrix.createEncodeMapping(offered, d10, label)->filledTargetTrackInfo()->m_videoLineMap,
                ElementsAre(7, 320));
    EXPECT_TRUE(log.contains(L"KXDataFormatManager::createEncodeMapping, found mapping:\nSource DataFormat:\n<"));
    // The native format describes one field, so the 576 lines of the picture give a stored height
    // of 576 / 2 = 288.
    EXPECT_EQ(kestrix.queryNativeCompressedTrackInfo(d10)->m_storedHeight, 288u);

    PictureTrackInfo wider = offered;
    // Two columns and not one, so the width stays even as halved chroma needs. What is refused is
    // the difference from the offered format.
    wider.m_storedWidth += 2;
    EXPECT_FALSE(kestrix.createDecodeMapping(d10, wider));
    // The offered track is uncompressed, so it has no native compressed form and the answer is
    // null.
    EXPECT_FALSE(kestrix.queryNativeCompressedTrackInfo(offered));
    EXPECT_THAT(kestrix.queryEncodeSourceCapabilities(d10, L""), IsEmpty());
    EXPECT_THAT(kestrix.queryEncodeSourceCapabilities(d10, L"QvxHD HQX"), IsEmpty());
    // This label leads to the preset 'm2v/xdcam/hd/25', which the codec layer then refuses for an
    // interlaced picture of 720x576. The refusal comes back as an empty list, and the reason is
    // found just in the two log lines checked next.
    EXPECT_THAT(kestrix.queryEncodeSourceCapabilities(d10, L"XDCAM-EX 25"), IsEmpty());
    EXPECT_TRUE(log.contains(L"operating pointfor the preset 'm2v/xdcam/hd/25' and query: <"));
    EXPECT_TRUE(log.contains(LogCapture::Level::Warn, L"cannot code 720x576i")) << "the codec layer's own line";
}

// Puts Rec. 2020 primaries and the ST 2084 transfer curve on the target and reads back from the
// coded stream what the encoder was told. H.264 is examined through the probe, ProRes through the
// bytes of its frame header.
TEST_F(KestrixPictures, TheEncoderIsToldTheColoursAndTheFieldOrder)
{
    const auto withColors = [](const wchar_t* label) {
        PictureTrackInfo track = trackOf(label);
        track.m_colorPrimaries = COLOR_PRIMARIES_ITU2020;
        track.m_transferCharacteristic = TRANSFER_CHARACTERISTIC_SMPTE_ST_2084;
        track.m_codingEquations = TRANSFER_CHARACTERISTIC_ITU709; // A label of the wrong kind.
        return track;
    };
    const auto avcColors = [&](const wchar_t* label, const wchar_t* family, bool toggle) {
        // The toggle is set before the encoder is created and holds until the lambda returns, so
        // encoding and probing both happen under it and the next call starts from the earlier
        // state.
        const ScopedFeature vui(Utilities::Features::KX_AVC_ENCODE_VUI_COLOR, toggle);
        return probe("-f h264", joined(encodeGrey(withColors(label), family)), "stream=color_primaries,color_transfer");
    };
    const LogCapture log;
    EXPECT_EQ(avcColors(L"XAVC-Long 50 - 720p/50", L"XAVC-Long 50", false), "unknown,unknown\n");
    // The probe prints the transfer curve before the primaries, whatever the order in which they
    // were asked for.
    EXPECT_EQ(avcColors(L"XAVC-Long 50 - 720p/50", L"XAVC-Long 50", true), "smpte2084,bt2020\n");
    // The mislabelled coding equations are logged and left out. The other two colour values still
    // reach the stream, as the line above shows.
    EXPECT_TRUE(log.contains(L"Found unrecognized CodingEquations - cannot forge it to KX query: "));
    // Their presets send the encoder no colours, toggle or not; the VUI keeps the aspect ratio and the timing.
    EXPECT_EQ(avcColors(L"AVC-LongG G12 - 720p/50", L"AVC-LongG G12", true), "unknown,unknown\n");
    // The toggle is on here too, so a preset that leaves the colours out takes precedence over it.
    EXPECT_EQ(avcColors(L"AVC-Intra 50 - 720p/50", L"AVC-Intra 50", true), "unknown,unknown\n");

    // SMPTE RDD 36: byte 20 holds the interlace mode (2 is bottom field first), 22 and 23 the colour codes.
    PictureTrackInfo proRes = withColors(L"ProRes 4444 - 320x240i/25");
    proRes.m_sampledTopness = 2;
    const std::string frame = encodeGrey(proRes, L"ProRes 4444").at(0);
    // The shift comes before the mask, so this takes bits 2 and 3: 0xC8 gives 2. The plus signs
    // turn char into int, so that the vector holds numbers. In the colour codes 9 stands for Rec.
    // 2020 primaries and 16 for the ST 2084 curve.
    EXPECT_THAT((std::vector{frame[20] >> 2 & 3, +frame[22], +frame[23]}), ElementsAre(2, 9, 16));

    proRes.m_alphaSampleDepth = 16;
    proRes.m_alphaPremultiplied = true;
    // Premultiplied alpha makes the query throw, where a label that does not fit gives an empty
    // list. Callers have to be ready for both.
    EXPECT_THROW_MESSAGE(kestrix.queryEncodeSourceCapabilities(proRes, L"ProRes 4444"), OperationNotAllowed,
                         L"Vantrel doesn't support encoding essence that has pre-multiplied alpha.");
}

TEST_F(KestrixPictures, TheIdentifyQueryDescribesSamplesAndFields)
{
    PictureTrackInfo track = trackOf(L"QvxHR 444 - 1080p/25");
    track.m_alphaSampleDepth = 8;
    // The layout is a flat list of pairs, a component letter followed by its depth in bits. Alpha
    // has its own depth field in the track and is appended after the colours, so 12-bit colour can
    // go with 8-bit alpha.
    EXPECT_THAT(*createPictureIdentifyQuery(track)->Find<std::vector<std::uint8_t>>("PixelLayout"),
                ElementsAre('R', 12, 'G', 12, 'B', 12, 'A', 8));

    track = trackOf(L"H.264 800kbps - 576i/25");
    // The label is interlaced, yet the query describes the samples as full frames.
    EXPECT_EQ(createPictureIdentifyQuery(track)->Find<std::uint8_t>("FrameLayout"), FRAME_LAYOUT_FULL_FRAME);
    // More than an unsigned 32-bit number can hold (4,294,967,295). The query throws and does not
    // pass on the wrapped value, which would be 705,032,704.
    track.m_maxBitRate = 5'000'000'000;
    EXPECT_THROW(createPictureIdentifyQuery(track), InvalidType);
    track.m_compressedData.reset();
    // Without compressed data the answer is null. The bit rate is still too large at this point,
    // so the missing data must be noticed before the rate is converted.
    EXPECT_FALSE(createPictureIdentifyQuery(track));
}

// Sends one small picture of a single colour through layout changes, padded rows and a change of
// colour model. A flat colour survives chroma subsampling without loss, so the results can be
// compared exactly except for RGB.
TEST_F(KestrixPictures, ConversionsChangeLayoutRowPaddingAndColourModel)
{
    // The red of 75 % bars in Rec. 709.
    PictureTrackInfo source = uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, 20, 2);
    Handler::setColorRec(source, ColorRec::Rec709);
    // Four bytes hold U, Y, V, Y for two pixels: 109, 51, 212, 51. Twenty such groups make the 40
    // pixels of a picture of 20x2.
    const Units red{joined(Units(20, "\x6D\x33\xD4\x33"))};
    const auto as = [](ComponentOrder order, ComponentType type) { return uncompressed(order, type, 20, 2); };

    // Subsampling by two both ways leaves 40 bytes of luma and 10x1 = 10 bytes for each chroma
    // plane, 60 in all.
    const std::string planar = std::string(40, '\x33') + std::string(10, '\x6D') + std::string(10, '\xD4');
    const PictureTrackInfo yuv420 = as(COMPONENTORDER_YUV_4200_PLANAR, COMPONENTTYPE_8BIT);
    EXPECT_THAT(transform(kestrix.createFilterMapping(source, yuv420), red), ElementsAre(planar));
    EXPECT_EQ(
        transform(kestrix.createFilterMapping(yuv420, as(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT)), {planar}),
        red);

    // Padded rows survive the way through a track and back.
    PictureTrackInfo padded = yuv420;
    // Rows of 32, 16 and 16 bytes take the place of 20, 10 and 10. The picture then takes 2 * 32 +
    // 16 + 16 = 96 bytes where the tight one takes 60.
    padded.m_pixelFormat = std::make_shared<KXPixelFormat>(
        codecs::fourcc("yu12"), CompressedData(COLORMODEL_YUV, 8, 2, 2), std::vector<std::uint64_t>{32, 16, 16}, "yuv");
    const Units withPadding = transform(kestrix.createFilterMapping(source, padded), red);
    EXPECT_EQ(withPadding.at(0).size(), Handler::uncompressedBufferSize(padded));
    // Going back to tight rows has to drop the padding again. A filter that ignored the row sizes
    // of its source would mix padding into the picture.
    EXPECT_THAT(transform(kestrix.createFilterMapping(padded, yuv420), withPadding), ElementsAre(planar));

    const PictureTrackInfo rgb = as(COMPONENTORDER_RGB_4440, COMPONENTTYPE_8BIT);
    const std::string pixel = transform(kestrix.createColorModelConversionMapping(source, rgb), red).at(0).substr(0, 3);
    // In video range 75 % is 16 + 0.75 * 219 = 180.25, and the two absent colours sit at 16. The
    // tolerance of 2 leaves room for rounding. The cast is needed because 180 is negative in a
    // signed char.
    EXPECT_NEAR(static_cast<unsigned char>(pixel[0]), 180, 2);
    EXPECT_NEAR(pixel[1], 16, 2);
    EXPECT_NEAR(pixel[2], 16, 2);

    // A filter mapping changes the layout within one colour model. The same pair was accepted just
    // above as a colour model conversion.
    EXPECT_FALSE(kestrix.createFilterMapping(source, rgb));
    Handler::setColorRec(source, ColorRec::Rec2020);
    // Just the colour standard of the source has changed since the conversion that worked, so that
    // alone is enough to refuse it.
    EXPECT_FALSE(kestrix.createColorModelConversionMapping(source, rgb));
    const LogCapture log;
    // This component order has no Kestrix counterpart, which gives an empty list and a log line,
    // not an exception.
    EXPECT_THAT(kestrix.queryFilterTargetCapabilities(as(COMPONENTORDER_YUYV_4220, COMPONENTTYPE_8BIT)), IsEmpty());
    EXPECT_TRUE(log.contains(L"' into corresponding Kestrix pixel format."));
}

// Builds a format node field by field and reads it after each step, so the order of the steps
// matters. Missing or malformed fields throw, while a complete format that does not suit the track
// gives an empty list.
TEST(KestrixFormats, AreReadIntoTracksOrRefused)
{
    using namespace codecs;
    const PictureTrackInfo track = uncompressed(COMPONENTORDER_YUV_4220_PLANAR, COMPONENTTYPE_8BIT, 1000, 10);
    const NIBPtr<IKXNode> format = createUncompressedVideoKXNode(track);
    // The format is captured by reference, so each call sees the fields set up to then. Aligned
    // rows are asked for, which is why several row sizes come back further down.
    const auto read = [&](const PictureTrackInfo& reference) {
        return pixelFormatsOf(queryTransformMappingCaps(*format, reference, {.m_alignedRowBytes = true}));
    };

    EXPECT_THROW_MESSAGE(read(track), InvalidElement, L"doesn't contain video color node.");
    const NIBPtr<IKXNode> color = format->AddChild(node_video_color);
    color->SetField(vclr_color_model, "yu");
    EXPECT_THROW_MESSAGE(read(track), InvalidFormat, L"Invalid colormodel detected");
    color->SetField(vclr_color_model, "yuv");
    EXPECT_THROW_MESSAGE(read(track), InvalidElement, L"video color node doesn't contain color depth field.");
    color->SetField(vclr_color_depth, std::vector<std::uint8_t>{8, 8, 8});
    color->SetField(vclr_horizontal_subs, std::vector<std::uint8_t>{1, 2, 1});
    // The two chroma planes disagree in their horizontal subsampling, and no vertical subsampling
    // has been set yet. That is answered with an empty list.
    EXPECT_THAT(read(track), IsEmpty());

    color->SetField(vclr_horizontal_subs, std::vector<std::uint8_t>{1, 2, 2});
    color->SetField(vclr_vertical_subs, std::vector<std::uint8_t>{1, 1, 1});
    // The tight rows of 1000, 500 and 500 bytes come first, then the same rows rounded up to
    // multiples of 8, 16 and 32. With 16, for example, 1000 becomes 1008 and 500 becomes 512.
    EXPECT_THAT(read(track), ElementsAre(track.m_pixelFormat->to_string(), L"yu16 { 1000, 504, 504 }",
                                         L"yu16 { 1008, 512, 512 }", L"yu16 { 1024, 512, 512 }"));
    PictureTrackInfo withAlpha = uncompressed(COMPONENTORDER_UYAVYA_4224, COMPONENTTYPE_8BIT, 1000, 10);
    withAlpha.m_alphaSampleDepth = 8;
    // The node describes no alpha, so it cannot serve a track that has some, even though the
    // picture size is the same.
    EXPECT_THAT(read(withAlpha), IsEmpty());
    EXPECT_THAT(read(uncompressed(COMPONENTORDER_YUV_4220_PLANAR, COMPONENTTYPE_8BIT, 0, 10)), IsEmpty());
}

/// Stands in for a component of the host's that does not start.
class RefusingManager : public Jovix::Uzo::Implements<codecs::IKXDataFormatManager> {
    using Point = ConstNIBPtr<codecs::IKXOperatingPoint>;
    using Node = codecs::IKXNode;

    // This answer is what makes the start fail. The other methods have to be there for the class
    // to be complete, and they report failure as well.
    bool Initialize(std::string_view) override { return false; }
    UzoResult Identify(const Node&, Point&) const override { return UzoResult_Failed; }
    UzoResult ForgeEncodeOP(std::string_view, const Node&, Point&) const override { return UzoResult_Failed; }
    UzoResult QueryEncodeChoices(std::string_view, const Node&, ConstNIBPtr<Node>&) const override
    {
        return UzoResult_Failed;
    }
};

// Covers two ways of not starting: a manager component that refuses, which throws, and a missing
// host component, which is merely logged. In both cases no manager may be left behind, and queries
// on the shared object have to give empty lists.
TEST_F(KestrixPictures, NothingIsOfferedWhenKestrixDoesNotStart)
{
    const PictureTrackInfo d10 = trackOf(L"IMX 50 - 576i/25");
    const auto registry = uzoQuery<Jovix::Uzo::IComponentRegistry>(Utilities::uzoComponentFactory());
    const LogCapture log;

    // Registered under the identifier of the real manager component, so that the next start finds
    // this class.
    registry->registerClass(Jovix::Uzo::componentClass<RefusingManager>(codecs::UzoCompID_KXDataFormatManager, L"No"));
    EXPECT_THROW_MESSAGE(KXDataFormatManager::initialize(), IOError, L"Failed to initialize NIB DFM.");
    EXPECT_TRUE(KXDataFormatManagerSingleton::instance().isNull());

    registry->unregisterClass(codecs::UzoCompID_KXHost);
    // Without the host, Kestrix counts as absent and not as broken, so the program can go on
    // without its formats.
    EXPECT_NO_THROW(KXDataFormatManager::initialize());
    EXPECT_TRUE(log.contains(L"Failed to query KXMaster component."));
    EXPECT_THAT(kestrix.queryDecodeTargetCapabilities(d10), IsEmpty());
    EXPECT_THAT(
        kestrix.queryFilterTargetCapabilities(uncompressed(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, 16, 16)),
        IsEmpty());

    // Later tests in the same process use the same components, so they have to be brought back
    // here. The checks above are EXPECT and not ASSERT, so this line is reached even when one of
    // them fails.
    Utilities::startCodecLayer();
    EXPECT_FALSE(kestrix.queryDecodeTargetCapabilities(d10).empty());
}

// Separates the two ways in which Pellion says no: a track that matches no format gives a null
// mapping, while a compressed track in place of an uncompressed one, or the reverse, throws.
TEST_F(PellionPictures, DescribeTheirFormatsAndRefuseTracksOfTheWrongKind)
{
    PictureTrackInfo d10 = trackOf(L"IMX 50 - 576i/25");
    d10.m_vcid = 9999; // Unknown, so the computed one is tried.
    const PictureTrackInfo native = *pellion.queryNativeCompressedTrackInfo(d10);
    // The unknown identifier has been replaced by the computed 160. The height is that of one
    // field, 304 lines, which is 16 more than the 288 that Kestrix reports for the same label.
    EXPECT_EQ(KIV_TEXT(native.m_vcid << L' ' << native.m_storedWidth << L'x' << native.m_storedHeight), L"160 720x304");

    const PictureTrackInfo offered = *pellion.queryDecodeTargetCapabilities(d10).front();
    const QPPictureMapping_ptr mapping = pellion.createDecodeMapping(d10, offered);
    EXPECT_FALSE(QPDataFormatManager::isLongGOP(*mapping->compressedDataFormat()));
    // The question makes sense for compressed formats alone. The uncompressed side throws, so a
    // caller that mixes up the two formats does not get a plausible false.
    EXPECT_THROW(QPDataFormatManager::isLongGOP(*mapping->uncompressedDataFormat()), InvalidValue);

    PictureTrackInfo other = offered;
    // Nothing but the pixel format differs from the offered track, and both directions are refused
    // for it.
    other.m_pixelFormat = createPixelFormat(COMPONENTORDER_YUYV_4220, COMPONENTTYPE_8BIT);
    EXPECT_FALSE(pellion.createDecodeMapping(d10, other));
    EXPECT_FALSE(pellion.createEncodeMapping(other, d10));
    EXPECT_THROW_MESSAGE(pellion.createEncodeMapping(offered, offered), InvalidValue,
                         L"Target picture track info is expected to be compressed");
    EXPECT_THROW_MESSAGE(pellion.createDecodeMapping(d10, d10), InvalidValue,
                         L"Desired target picture track info is expected to be uncompressed");

    // Outside its numbering, where the identifier cannot even be computed, it has nothing and leaves them to Kestrix.
    for (const wchar_t* label : {L"ACES - 250x100p/24", L"ProRes 422-HQ - 1080i/25"}) {
        EXPECT_THAT(pellion.queryEncodeSourceCapabilities(trackOf(label)), IsEmpty()) << label;
        EXPECT_THAT(pellion.queryDecodeTargetCapabilities(trackOf(label)), IsEmpty()) << label;
        EXPECT_FALSE(kestrix.queryEncodeSourceCapabilities(trackOf(label), label).empty()) << label;
    }
}

TEST_F(PellionPictures, KeepTheFieldOrderOfTheSource)
{
    const auto decodesBottomFirst = [](const wchar_t* label, std::uint8_t topness, std::uint8_t dominance) {
        PictureTrackInfo source = trackOf(label);
        source.m_sampledTopness = topness;
        source.m_fieldDominance = dominance;
        const PictureTrackInfo decoded = *pellion.queryDecodeTargetCapabilities(source).front();
        // The bottom field comes first when exactly one of the two values is 2: with topness 1 and
        // dominance 2 the first field holds the top lines, but the second field leads. Comparing
        // this way allows the decoded track to express the same order with another pair of values.
        return (decoded.m_sampledTopness == 2) != (decoded.m_fieldDominance == 2);
    };
    EXPECT_TRUE(decodesBottomFirst(L"DV-based 50 - 576i/25", 1, 2));
    EXPECT_TRUE(decodesBottomFirst(L"XDCAM-HD 50 - 1080i/25", 1, 2));
    EXPECT_TRUE(decodesBottomFirst(L"XDCAM-HD 50 - 1080i/25", 2, 1));
    EXPECT_FALSE(decodesBottomFirst(L"XDCAM-HD 50 - 1080i/25", 1, 1));

    const PictureTrackInfo target = trackOf(L"XDCAM-HD 50 - 1080i/25");
    PictureTrackInfo source = *pellion.queryEncodeSourceCapabilities(target).front();
    EXPECT_TRUE(QPDataFormatManager::isLongGOP(*pellion.createEncodeMapping(source, target)->compressedDataFormat()));
    source.m_fieldDominance = 2;
    // The source now leads with its other field. The mapping is refused, so fields cannot be coded
    // in the wrong order unnoticed.
    EXPECT_FALSE(pellion.createEncodeMapping(source, target));
}

// Starts from a format that the decoder does offer, changes some of its parameters and reads it
// back into a track. The text that comes out gives stored height, offset of the picture, topness,
// component order and colour standard.
TEST_F(PellionPictures, FormatsThatItsOwnCodecsDoNotOfferAreReadToo)
{
    using namespace Pellion;
    const PictureTrackInfo d10 = trackOf(L"IMX 50 - 480i/29.97");
    const QPPictureMapping_ptr mapping =
        pellion.createDecodeMapping(d10, *pellion.queryDecodeTargetCapabilities(d10).front());
    const auto readWith = [&](std::initializer_list<std::pair<Key, std::uint32_t>> changes) -> std::wstring {
        // The changes go into a clone, because the mapping keeps its format and the changes of one
        // call would otherwise still be there in the next.
        const UzoPtr<IDataFormat> format = mapping->uncompressedDataFormat()->Clone();
        for (const auto& [key, value] : changes)
            format->SetParameter(key, value);
        PictureTrackInfo track = d10;
        // False means that the parameters do not make up a usable track. A component type that is
        // not expected at all throws instead, and both outcomes are checked below.
        if (!fillUncompressedPictureTrackInfoCore(track, *format, *mapping->compressedDataFormat(), d10))
            return L"unusable";
        return KIV_TEXT(track.m_storedHeight << L'+' << track.m_displayYOffset << L' ' << +track.m_sampledTopness
                                             << L' ' << Kiv::Basic::enumToWString(Handler::componentOrder(track))
                                             << L' ' << Handler::colorRec(track));
    };

    // Mixed fields give 512 stored lines with the picture starting at 26, which leaves 512 - 26 =
    // 486. The next case has no extra lines and stores the fields apart, so its height is 486 / 2
    // = 243 and its offset 0.
    EXPECT_EQ(readWith({{kBufferFieldOrder, kFields_MixedUpper}}), L"512+26 1 UYVY 4220 Rec NotSet");
    EXPECT_EQ(readWith({{kBufferFieldOrder, kFields_SeparateLower},
                        {kRasterGeometryType, kRaster_Standard},
                        {kColorSpace, kColorSpace_RGB709},
                        {kChromaSubSampling, kChroma_4444},
                        {kColorComponentOrder, kOrder_BGRA}}),
              L"243+0 2 BGRA 4444 Rec 709");
    // The component order alone is not enough: the colour space and the chroma subsampling are
    // still those of the UYVY format, and the three contradict each other.
    EXPECT_EQ(readWith({{kColorComponentOrder, kOrder_BGRA}}), L"unusable");
    EXPECT_EQ(readWith({{kBufferFieldOrder, kFields_FullFrame}}), L"unusable");
    EXPECT_EQ(readWith({{kComponentType, kComponent_Packed10Bit}}), L"unusable");
    EXPECT_THROW_MESSAGE(readWith({{kComponentType, kComponent_10Bit}}), NotImplemented,
                         L"Current ComponentType is not expected");
    // A fresh format does not have the parameter at all, which gives another exception than the
    // uncompressed format that answers it with no.
    EXPECT_THROW_MESSAGE(QPDataFormatManager::isLongGOP(*createDataFormat()), OperationNotAllowed,
                         L"IDataFormat::GetParameter (kIsCompressed) failed");
}

} // namespace
} // namespace Vantrel::Processors
