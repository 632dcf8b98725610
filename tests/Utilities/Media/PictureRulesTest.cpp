/*
 * Checks the rules that derive frame sizes, bit rates, labels and VCIDs from a picture track, and
 * those that correct what a track states. Most tests describe a track as a Format, which track()
 * expands into the PictureTrackInfo that the rules take. Where ffmpeg can produce the same
 * essence, its output supplies the expected size or label; elsewhere the expected values are
 * literals. The rules work on one picture at a time, but warnings go to a queue shared by the
 * process, which the test that counts them has to empty first.
 */
#include "Utilities/Media/AVCIntraUtils.h"
#include "Utilities/Media/EssenceUtilities.h"
#include "Utilities/Media/Labels.h"
#include "Utilities/Media/PictureEssenceCodingMapping.h"
#include "Utilities/Media/QvxUtils.h"
#include "Utilities/Media/ZuvoVCIDUtils.h"
#include "Utilities/WarningQueue.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/FfmpegNames.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

namespace {

using namespace Vantrel;
using namespace Vantrel::Core;
using namespace Vantrel::Exceptions;
using namespace Vantrel::Utilities;
using Mapping = Media::PictureEssenceCodingMapping;
using Encoding = PictureTrackInfo::PictureEssenceEncoding;
using enum PictureTrackInfo::PictureEssenceEncoding;
using Media::ZuvoVCIDUtils;

/// What the rules look at. The frame layout is 0 for full frames, 1 for separate fields and 2 for a single field.
struct Format {
    // The tables below fill these fields by position, so a new field belongs at the end, with a
    // default. Width and height are zero where a case leaves them out.
    Encoding encoding;
    std::uint32_t width;
    std::uint32_t height;
    Rational32 rate;
    std::uint8_t frameLayout = 0;
    std::uint64_t bitRate = PictureTrackInfo::UNSET_BITRATE;
    // 8-bit with chroma halved horizontally only, that is 4:2:2. Cases for 4:2:0 pass samples420,
    // which halves it vertically too.
    CompressedData samples{COLORMODEL_YUV, 8, 2, 1};
};

const CompressedData samples420{COLORMODEL_YUV, 8, 2, 2};

// Stored and displayed sizes are set alike, and the height goes in as given. A format with
// separate fields is therefore stated by its field height: 1080i is 540 with layout 1.
PictureTrackInfo track(const Format& format)
{
    PictureTrackInfo track;
    track.m_pictureEssenceEncoding = format.encoding;
    track.m_storedWidth = track.m_displayWidth = format.width;
    track.m_storedHeight = track.m_displayHeight = format.height;
    track.m_editRate = format.rate;
    track.m_frameLayout = format.frameLayout;
    track.m_videoBitRate = format.bitRate;
    track.m_compressedData = format.samples;
    track.m_displayAspectRatio = RATIO_16_9;
    return track;
}

// `size` ends up inside the description of the colour source, so it can carry further options of
// that source, as "1280x720:r=50" does for the frame rate.
std::string encodedFrame(const std::string& name, const std::string& size, const std::string& options)
{
    return TestSupport::readFile(TestSupport::cachedFixture(name, "ffmpeg -v error -f lavfi -i color=s=" + size +
                                                                      " -frames:v 1 " + options + " \"$OUT\""));
}

/// The picture essence coding (local tag 0x3201) that ffmpeg writes.
Mapping::Label writtenLabel(const std::string& name, const std::string& size, const std::string& options)
{
    const std::string file = encodedFrame(name, size, options);
    // The bytes are the tag, the length 0x0010 and the first two bytes of a SMPTE label; matching
    // all six makes a chance hit elsewhere in the file unlikely. The length argument is needed
    // because of the zero byte among them.
    const std::size_t item = file.find(std::string("\x32\x01\x00\x10\x06\x0e", 6));
    // Four bytes on, past the two of the tag and the two of the length, the 16-byte label begins.
    return Mapping::Label(reinterpret_cast<const std::uint8_t*>(&file.at(item + 4)));
}

TEST(FrameSizes, AreThoseOfRealFrames)
{
    // The rawvideo format adds no container bytes, so the size of the file is the size of the one
    // encoded frame.
    const auto vc3 = [](const std::string& profile, const std::string& size) {
        return encodedFrame(profile + size + ".vc3", size,
                            "-pix_fmt yuv422p -c:v " + TestSupport::Ffmpeg::vc3 + " -profile:v " + profile +
                                " -f rawvideo")
            .size();
    };
    EXPECT_EQ(computeFrameSizeQVX(track({ASSETINFO_PICTUREESSENCEENCODING_VC3_1272, 3840, 2160, 25})),
              vc3("3", "3840x2160"));
    EXPECT_EQ(computeFrameSizeQVX(track({ASSETINFO_PICTUREESSENCEENCODING_VC3_1273, 2048, 858, 25})),
              vc3("2", "2048x858"));
    EXPECT_EQ(computeFrameSizeQVX(track({ASSETINFO_PICTUREESSENCEENCODING_VC3_1274, 1280, 720, 25})),
              vc3("1", "1280x720"));
    // Without a raster the computed size stops at a floor of 8192 bytes instead of falling to
    // zero.
    EXPECT_EQ(computeFrameSizeQVX(track({ASSETINFO_PICTUREESSENCEENCODING_VC3_1274, 0, 0, 25})), 8192u);

    const std::string intra =
        encodedFrame("class100.h264", "1280x720:r=50", "-pix_fmt yuv422p10le -c:v libx264 -avcintra-class 100");
    EXPECT_EQ(AVCIntraUtils::computeVideoBitrateAVCIntra(
                  track({ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100, 1280, 720, 50})),
              (intra.size() * 8 * 50 + 999) / 1000 * 1000);
}

TEST(FrameSizes, GiveBitRatesInWholeKilobits)
{
    // A 1920x1080 frame of VC-3 1235 has 917,504 bytes. Times 8 and 30000/1001 that is about
    // 219,980,979 bit/s, rounded up to the next thousand.
    EXPECT_EQ(computeVideoBitrateQVX(track({ASSETINFO_PICTUREESSENCEENCODING_VC3_1235, 1920, 1080, RATE_2997})),
              219'981'000u);
    // A rate with a zero denominator yields 0 and not a division by zero.
    EXPECT_EQ(computeVideoBitrateQVX(track({ASSETINFO_PICTUREESSENCEENCODING_VC3_1235, 1920, 1080, {1, 0}})), 0u);
    EXPECT_EQ(AVCIntraUtils::computeVideoBitrateXAVCIntra(
                  track({ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50, 960, 720, RATE_5994})),
              55'978'000u);
    EXPECT_THROW_MESSAGE(AVCIntraUtils::computeVideoBitrateAVCIntra(
                             track({ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50, 720, 576, 25})),
                         InvalidFormat, L"with class 50 ");
    // 30 Mbit/s at 30000/1001 frames per second leave 30,000,000 / 8 * 1001 / 30000 = 125,125
    // bytes for a frame. IMX has no 50 Hz format, for which the answer is 0.
    EXPECT_EQ(EssenceUtilities::GetMaximumIMXFrameSize(ASSETINFO_PICTUREESSENCEENCODING_D10_30, RATE_2997), 125'125u);
    EXPECT_EQ(EssenceUtilities::GetMaximumIMXFrameSize(ASSETINFO_PICTUREESSENCEENCODING_D10_50, RATE_50), 0u);
}

TEST(AVCIntraUtils, AnUnconstrainedTrackIsConstrainedWhenFormatAndFrameSizeFit)
{
    const auto constrained = [](std::uint32_t height, std::uint8_t layout, Rational32 rate, std::uint32_t bytes) {
        PictureTrackInfo picture =
            track({ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED, 1920, height, rate, layout});
        // track() gives 8-bit samples, so the 10 bits that these formats need are set here.
        picture.m_compressedData->m_componentDepth = 10;
        picture.m_boundedEditUnitSize = bytes;
        return AVCIntraUtils::rp2027Constrained(picture);
    };
    // 569,344 bytes is the largest frame that still fits this format, and one byte more fails. A
    // size of 0 fails too, as does 24 frames per second, and 540 lines pass only as separate
    // fields.
    EXPECT_TRUE(constrained(1080, 0, 25, 569'344));
    EXPECT_TRUE(constrained(540, 1, 25, 1));
    EXPECT_FALSE(constrained(1080, 0, 25, 569'345));
    EXPECT_FALSE(constrained(1080, 0, 25, 0));
    EXPECT_FALSE(constrained(1080, 0, 24, 1));
    EXPECT_FALSE(constrained(540, 0, 25, 1));
}

TEST(AVCIntraUtils, KnowsThe4KClasses)
{
    using namespace AVCIntraUtils;
    PictureTrackInfo cinema = track({ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED, 4096, 2160, 24});
    // The CBG class has a fixed size for its edit units, while the VBR class has no bound and
    // gives 0.
    EXPECT_EQ(computeBoundedEditUnitSize(cinema, L"XAVC-Intra 480-CBG - 2160p"), 2'009'600u);
    EXPECT_EQ(computeBoundedEditUnitSize(cinema, L"XAVC-Intra 480-VBR"), 0u);
    EXPECT_FALSE(isXAVC4KIntraProfile(
        track({ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED, 3840, 2160, 24}), L"XAVC-Intra 480-VBR"));
    // The limit itself still counts as a match, and one bit per second more does not.
    cinema.m_maxBitRate = 240'058'368;
    EXPECT_TRUE(hasSonyXAVCIntra4KBitRate(cinema));
    ++cinema.m_maxBitRate;
    EXPECT_FALSE(hasSonyXAVCIntra4KBitRate(cinema));

    // The limit grows with the nominal frame rate: 600,145,920 / 60 is 10,002,432 bits a frame,
    // which makes 250,060,800 at 25 and 240,058,368 at 24.
    EXPECT_EQ(xavc4KIntraProfileMaxBitRate(RATE_5994, L"XAVC-Intra 300-VBR"), 600'145'920u);
    EXPECT_THROW(xavc4KIntraProfileMaxBitRate(25, L"XAVC-Intra 100"), InvalidLabel);
    // A stated rate matches down to 95 percent of the limit: 250,060,800 * 0.95 = 237,557,760. One
    // bit per second below that, there is no match.
    EXPECT_EQ(getMatchingXAVC4KIntraProfileMaxBitRate(25, 237'557'760), 250'060'800u);
    EXPECT_FALSE(getMatchingXAVC4KIntraProfileMaxBitRate(25, 237'557'759));
    EXPECT_STREQ(computeLabelForXAVC4KIntraProfileMaxBitRate(479'969'280), L"XAVC-Intra 480-CBG");
    EXPECT_THROW(computeLabelForXAVC4KIntraProfileMaxBitRate(240'058'369), InvalidValue);
}

TEST(ActiveFormatDescription, OnlyTheOldLayoutIsConverted)
{
    // The capture has to exist before the first call, since the test also requires that a value in
    // the current layout logs nothing.
    const TestSupport::LogCapture log;
    EXPECT_EQ(EssenceUtilities::normalizeAFDFromOldVersion(0x48, RATIO_16_9), 0x48);
    EXPECT_TRUE(log.lines().empty());
    // The old layout holds the code in the low four bits, the new one three bits higher, with 0x04
    // as the flag for 16:9. Code 8 thus becomes 0x40, or 0x44 for a 16:9 picture.
    EXPECT_EQ(EssenceUtilities::normalizeAFDFromOldVersion(0x08, RATIO_4_3), 0x40);
    EXPECT_EQ(EssenceUtilities::normalizeAFDFromOldVersion(0x08, RATIO_16_9), 0x44);
    // The old value has a 16:9 flag of its own, 0x10, which outweighs the 4:3 passed in. The log
    // message below gives both values in decimal.
    EXPECT_EQ(EssenceUtilities::normalizeAFDFromOldVersion(0x18, RATIO_4_3), 0x44);
    EXPECT_TRUE(log.contains(L"from '24' to '68'."));
}

TEST(PictureEssenceCoding, LabelsThatFFmpegWritesMapToTheirEncodingAndBack)
{
    const Mapping::Label longGOP =
        writtenLabel("label-mpeg2.mxf", "1920x1080", "-pix_fmt yuv422p -c:v mpeg2video -g 12");
    // The label alone yields a general MPEG-2 encoding. Only with the bit rate of 50 Mbit/s can
    // refineEncoding settle on XDCAM HD 50, and that encoding must lead back to the label it came
    // from.
    PictureTrackInfo picture = track({Mapping::getMPEGEssenceEncoding(longGOP), 1920, 1080, 25, 0, 50'000'000});
    Mapping::refineEncoding(picture);
    EXPECT_EQ(picture.m_pictureEssenceEncoding, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50);
    EXPECT_EQ(ZuvoVCIDUtils::computeVCID(picture), 4076u);
    EXPECT_EQ(Mapping::computeEssenceCoding(picture), longGOP);

    const Mapping::Label vc3 = writtenLabel("label-vc3.mxf", "1920x1080",
                                            "-pix_fmt yuv422p10le -c:v " + TestSupport::Ffmpeg::vc3 + " -b:v 185M");
    EXPECT_EQ(Mapping::getVC3CompressionID(vc3), ASSETINFO_PICTUREESSENCEENCODING_VC3_1235);
    EXPECT_EQ(Mapping::computeEssenceCoding(track({ASSETINFO_PICTUREESSENCEENCODING_VC3_1235, 1920, 1080, 25})), vc3);

    const Mapping::Label dv = writtenLabel("label-dv50.mxf", "720x576", "-pix_fmt yuv422p -c:v dvvideo");
    EXPECT_EQ(Mapping::getDVCompressionID(dv), ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50);
    // The 576 lines are stated as two fields of 288, and the label must still be the one that
    // ffmpeg wrote.
    EXPECT_EQ(Mapping::computeEssenceCoding(track({ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50, 720, 288, 25, 1})),
              dv);
}

TEST(PictureEssenceCoding, EveryEncodingWithALabelOfItsOwnIsReadBack)
{
    // Each row is a run of consecutive enumerators and the function that reads their labels. An
    // enumerator added inside a run is tested without further change, so it needs a label that its
    // reader knows. D10 has two rows because two readers understand its labels.
    const struct {
        Encoding first, last;
        Encoding (*read)(const Mapping::Label&);
    } families[] = {
        {ASSETINFO_PICTUREESSENCEENCODING_VC3_1235, ASSETINFO_PICTUREESSENCEENCODING_VC3_1274,
         Mapping::getVC3CompressionID},
        {ASSETINFO_PICTUREESSENCEENCODING_QVXUNCOMPRESSED_STANDARD,
         ASSETINFO_PICTUREESSENCEENCODING_QVXUNCOMPRESSED_FIXEDPOINT, Mapping::getQvxUncompressedFormat},
        {ASSETINFO_PICTUREESSENCEENCODING_D10_30, ASSETINFO_PICTUREESSENCEENCODING_D10_50,
         Mapping::getMPEGEssenceEncoding},
        {ASSETINFO_PICTUREESSENCEENCODING_D10_30, ASSETINFO_PICTUREESSENCEENCODING_D10_50,
         Mapping::getD10CompressionID},
        {ASSETINFO_PICTUREESSENCEENCODING_IEC_DV, ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100,
         Mapping::getDVCompressionID},
        {ASSETINFO_PICTUREESSENCEENCODING_J2K_UNDEFINED, ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_4K_LOSSY,
         Mapping::getJ2KCompressionID},
        {ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50, ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100,
         Mapping::getAVCCompressionID},
        {ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_420_UNCONSTRAINED,
         ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH_444, Mapping::getAVCCompressionID},
        {ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_PROXY, ASSETINFO_PICTUREESSENCEENCODING_PRORES_4444_XQ,
         Mapping::getProResCompressionID},
    };
    for (const auto& [first, last, read] : families) {
        for (int encoding = first; encoding <= last; ++encoding) {
            // Both rates are tried because a label can differ between 25 and 29.97 frames per
            // second while the encoding read from it must not. value() throws if an encoding has
            // no label, which fails the test.
            for (const Rational32 rate : {RATE_25, RATE_2997})
                EXPECT_EQ(read(Mapping::computeEssenceCoding(track({Encoding{encoding}, 1920, 540, rate, 1})).value()),
                          encoding);
        }
    }
    EXPECT_EQ(Mapping::getMPEGEssenceEncoding(EssenceUtilities::Labels::MPEG_2_MP_HL_I_Frame_UL),
              ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN);
    // An encoding without a label gives an empty result, whereas the cases below, whose format or
    // encoding is not supported, throw.
    EXPECT_FALSE(Mapping::computeEssenceCoding(track({ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED})));
    EXPECT_THROW_MESSAGE(Mapping::computeEssenceCoding(track({ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_I_FRAME})),
                         NotImplemented, L"D10 picture essence coding: 35.");
    EXPECT_THROW_MESSAGE(
        Mapping::computeEssenceCoding(track({ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100, 1280, 720, 24})),
        InvalidLabel, L"AVC-Intra 100 format: 1280x720.");
    EXPECT_THROW_MESSAGE(
        Mapping::computeEssenceCoding(track({ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50, 1440, 1080, 24})),
        InvalidLabel, L"AVC-Intra 501080p format: 24/1.");
}

TEST(PictureEssenceCoding, GenericEncodingsAreRefinedByTheirFormat)
{
    constexpr Encoding mainProfile = ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_LONG_GOP;
    const std::pair<Format, Encoding> cases[] = {
        {{mainProfile, 1440, 540, 25, 1, 17'500'000, samples420}, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18},
        {{mainProfile, 1920, 540, 25, 0, 25'000'000, samples420}, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25},
        {{mainProfile, 1920, 540, 25, 1, 25'000'000, samples420}, mainProfile},
        {{mainProfile, 1280, 720, 50, 0, 35'000'000, samples420}, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35},
        {{mainProfile, 1440, 540, 25, 1, 40'000'000, samples420}, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35},
        {{ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_H14_LONG_GOP, 1440, 540, 25, 1, 25'000'000, samples420},
         ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25},
        {{ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_CONSTRAINED_BASELINE, 352, 288, 25, 0, 1'500'000, samples420},
         ASSETINFO_PICTUREESSENCEENCODING_H264_1500KBPS},
        {{ASSETINFO_PICTUREESSENCEENCODING_J2K_UNDEFINED, 1280, 720, 25}, ASSETINFO_PICTUREESSENCEENCODING_J2K_HD},
        {{ASSETINFO_PICTUREESSENCEENCODING_J2K_UNDEFINED, 720, 296, 25, 1}, ASSETINFO_PICTUREESSENCEENCODING_J2K_SD},
    };
    WarningHelper::WarningQueue& warnings = WarningHelper::WarningQueue::getInstance();
    // Warnings left by earlier tests would spoil the count, so the shared queue is drained first.
    while (warnings.popWarning()) {
    }
    for (const auto& [format, refined] : cases) {
        PictureTrackInfo picture = track(format);
        Mapping::refineEncoding(picture);
        EXPECT_EQ(picture.m_pictureEssenceEncoding, refined);
    }
    EXPECT_TRUE(warnings.popWarning()) << "for 40 Mbit/s";
    // Finding the queue empty now proves that none of the other cases warned.
    EXPECT_FALSE(warnings.popWarning());

    PictureTrackInfo film = track({ASSETINFO_PICTUREESSENCEENCODING_J2K_UNDEFINED, 1280, 720, 24});
    EXPECT_THROW_MESSAGE(Mapping::refineEncoding(film), InvalidFormat,
                         L"Progressive J2K media with stored height = 720 and edit rate = 24/1 is not supported.");
}

TEST(ChromaSubsampling, ImplausibleValuesAreFixed)
{
    const struct {
        void (*fix)(PictureTrackInfo&);
        Encoding encoding;
        Rational32 rate;
        std::pair<std::uint32_t, std::uint32_t> stated, fixed;
    } cases[] = {
        {Mapping::refineEncoding, ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25, 25, {2, 2}, {2, 2}},
        {Mapping::refineEncoding, ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25, RATE_2997, {2, 2}, {4, 1}},
        {Mapping::refineEncoding, ASSETINFO_PICTUREESSENCEENCODING_IEC_DV, 25, {2, 1}, {2, 2}},
        {updateQvxHDChromaSubSampling, ASSETINFO_PICTUREESSENCEENCODING_VC3_1256, 25, {2, 1}, {1, 1}},
        {updateQvxHRChromaSubSampling, ASSETINFO_PICTUREESSENCEENCODING_VC3_1271, 25, {1, 1}, {2, 1}},
        {updateQvxHRChromaSubSampling, ASSETINFO_PICTUREESSENCEENCODING_VC3_1270, 25, {1, 1}, {1, 1}},
    };
    for (const auto& [fix, encoding, rate, stated, fixed] : cases) {
        PictureTrackInfo picture =
            track({encoding, 0, 0, rate, 0, 0, {COLORMODEL_YUV, 8, stated.first, stated.second}});
        fix(picture);
        // The unary plus turns the enumerator into an integer, so that a failure prints its
        // number.
        EXPECT_EQ(picture.m_compressedData, CompressedData(COLORMODEL_YUV, 8, fixed.first, fixed.second)) << +encoding;
    }
}

TEST(VCID, FollowsEncodingRasterAndRate)
{
    const std::pair<Format, std::uint32_t> numbered[] = {
        {{ASSETINFO_PICTUREESSENCEENCODING_VC3_1260}, 1260},
        {{ASSETINFO_PICTUREESSENCEENCODING_VC3_1272}, 0},
        {{ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML_I_FRAME, 720, 304, 25, 1, 40'000'000}, 161},
        {{ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_LONG_GOP, 1920, 1080, RATE_2398}, 4033},
        {{ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25, 1440, 540, 24}, 4100},
        {{ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25, 1920, 540, 24}, 4093},
        {{ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35, 1280, 720, RATE_5994}, 4085},
        {{ASSETINFO_PICTUREESSENCEENCODING_IEC_DV, 720, 288, 25, 1, 0, samples420}, 141},
        {{ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100, 960, 720, 25}, 0},
        {{ASSETINFO_PICTUREESSENCEENCODING_J2K_HD, 1920, 540, RATE_2997, 1}, 550},
        {{ASSETINFO_PICTUREESSENCEENCODING_J2K_SD, 720, 592, 24}, 566},
        {{ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50, 1440, 540, 25, 1}, 3406},
        {{ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100, 1920, 1080, 50}, 0},
        {{ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100, 1920, 1080, 50}, 3430},
        {{ASSETINFO_PICTUREESSENCEENCODING_H264_800KBPS, 480, 270, 25, 2}, 3473},
    };
    for (const auto& [format, vcid] : numbered)
        EXPECT_EQ(ZuvoVCIDUtils::computeVCID(track(format)), vcid);

    // Unlike the formats that yield 0, these contradict what the rules for their encoding accept.
    // The message is checked as well, because the exception type alone would not show which rule
    // refused.
    const std::pair<Format, std::wstring> refused[] = {
        {{ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_LONG_GOP, 1920, 1080, 25},
         L"Invalid stored height for MPEG2_422P_HL"},
        {{ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25, 1920, 540, 50},
         L"Unsupported edit rate for XDCAM HD 25 1920x1080p Half-Height."},
        {{ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, 1920, 540, 0, 1},
         L"Unsupported edit rate for XDCAM HD 50 1080i."},
        {{ASSETINFO_PICTUREESSENCEENCODING_J2K_HD, 2048, 858, 25}, L"combination of encoding label and edit rate."},
        {{ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50, 2048, 1080, 25},
         L"Invalid stored height of 1080 for XAVC-Intra progressive"},
        {{ASSETINFO_PICTUREESSENCEENCODING_H264_800KBPS, 352, 288, 25, 1},
         L"Invalid framelayout for stored height 144 and editRate 25 in h264 800kbits"},
    };
    for (const auto& [format, message] : refused)
        EXPECT_THROW_MESSAGE(ZuvoVCIDUtils::computeVCID(track(format)), InvalidValue, message);
    // An encoding that the VCID rules do not cover at all is told apart from a bad format by
    // another exception type.
    EXPECT_THROW(ZuvoVCIDUtils::computeVCID(track({ASSETINFO_PICTUREESSENCEENCODING_JFIF_14_1})), NotImplemented);
}

} // namespace
