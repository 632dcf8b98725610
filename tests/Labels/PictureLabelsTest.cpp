/*
 * Checks how EncodingFormatInterpreter turns a label such as "XDCAM-HD 50 - 1080i/25" into a
 * target PictureTrackInfo, and how several picture formats are merged into one. A label names a
 * family and a class and may go on with a raster and an edit rate; where it does not, a source
 * track supplies them. Most tests are tables: targetOf computes the target, summaryOf flattens it
 * into one line of text, and that line is compared. Refused labels are checked by exception type
 * and message, and the rasters tried on the way are read from the log.
 */
#include "Handlers/PictureFormatMerge.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Text.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/EncodingFormatInterpreter.h>
#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gmock/gmock.h>

#include <algorithm>

namespace Vantrel {
namespace {

using namespace Exceptions;
using namespace TestSupport;
using Interpreter = ChainProcessing::EncodingFormatInterpreter;
using Handler = PictureTrackInfoHandler;
namespace Features = Utilities::Features;

using PictureLabels = LibraryTest;

// Values of m_frameLayout. With fields the stored height counts the lines of one field, with
// mixedFields those of the whole frame, so 1080i is 1920x540 in the first and 1920x1080 in the
// second. The layout 2 in some expected summaries has no name here.
constexpr std::uint8_t frame = 0;
constexpr std::uint8_t fields = 1;
constexpr std::uint8_t mixedFields = 3;

// With no source to fall back on, the label has to carry a raster and a rate; without them this
// throws InvalidLabel.
PictureTrackInfo_ptr targetOf(const std::wstring& label)
{
    return Interpreter::computeTargetPictureTrackInfo(label.c_str());
}

// Here the extension may be left out, and one that is given goes before the source's own raster
// and rate.
PictureTrackInfo_ptr targetOf(const PictureTrackInfo& source, const std::wstring& label)
{
    return Interpreter::computeTargetPictureTrackInfo(source, label.c_str());
}

/// 10-bit 4:2:2 in a codec that has any size.
PictureTrackInfo sourceOf(std::uint32_t width, std::uint32_t height, std::uint8_t layout, Rational32 rate)
{
    PictureTrackInfo track;
    track.m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_PRORES_422;
    // The numbers are the depth and the horizontal and vertical subsampling, so this track shows
    // as "YUV 10 2:1" in a summary.
    track.m_compressedData = CompressedData(COLORMODEL_YUV, 10, 2, 1);
    track.m_storedWidth = track.m_sampledWidth = track.m_displayWidth = width;
    // The height is set as stored: a caller that passes fields gives the lines of one field.
    track.m_storedHeight = track.m_sampledHeight = track.m_displayHeight = height;
    track.m_frameLayout = layout;
    track.m_editRate = rate;
    track.m_displayAspectRatio = Core::RATIO_16_9;
    return track;
}

/// "encoding, samples, stored size, display height + offset, frame layout, edit rate".
std::wstring summaryOf(const PictureTrackInfo& track)
{
    // The samples are read through Handler because some tracks here have no m_compressedData and
    // describe them by a pixel format. The pair after the depth is horizontal to vertical
    // subsampling: 2:1 is 4:2:2, 2:2 is 4:2:0, 4:1 is 4:1:1 and 1:1 is 4:4:4. The unary plus makes
    // the layout print as a number, not as a character.
    return KIV_TEXT(Kiv::Basic::enumToWString(track.m_pictureEssenceEncoding)
                    << L", " << Kiv::Basic::enumToWString(Handler::colorModel(track)) << L' '
                    << Handler::componentDepth(track) << L' ' << Handler::horizontalSubsampling(track) << L':'
                    << Handler::verticalSubsampling(track) << L", " << track.m_storedWidth << L'x'
                    << track.m_storedHeight << L", " << track.m_displayHeight << L'+' << track.m_displayYOffset << L", "
                    << +track.m_frameLayout << L", " << track.m_editRate);
}

/// Tries every named raster at every named rate, and lists what is accepted. "*" stands for all rates.
std::wstring extensionsOf(const wchar_t* base)
{
    std::wstring list;
    // The order of these two lists is the order in the result, so the expected strings have to
    // follow it.
    for (const wchar_t* raster :
         {L"480i", L"480p", L"576i", L"576p", L"720p", L"1080i", L"1080p", L"2k", L"UHDTV1", L"4k", L"UHDTV2"}) {
        std::wstring rates;
        for (const wchar_t* rate : {L"23.98", L"24", L"25", L"29.97", L"30", L"47.95", L"48", L"50", L"59.94", L"60"}) {
            // Just the two exceptions caught below count as a refusal; any other one leaves the
            // function and fails the test.
            try {
                targetOf(Interpreter::constructLabel(base, raster, rate));
                // The first rate brings the slash and later ones a comma, as in "/25,29.97".
                rates += KIV_TEXT((rates.empty() ? L"/" : L",") << rate);
            } catch (const InvalidFormat&) {
            } catch (const InvalidValue&) { // An SD raster at a rate of neither television system.
            }
        }
        if (!rates.empty())
            list += KIV_TEXT((list.empty() ? L"" : L" ")
                             << raster << (std::ranges::count(rates, L',') == 9 ? L"/*" : rates));
    }
    return list;
}

TEST(LabelText, SplitsAtTheFirstSeparatorAndJoins)
{
    using Split = std::pair<std::wstring, std::optional<std::wstring>>;
    // The separator is a hyphen with a space on both sides, and the first one counts; a bare
    // hyphen, as in "HQX-1080i", belongs to the name.
    EXPECT_EQ(Interpreter::parseLabel(L"A - B - C"), Split(L"A", L"B - C"));
    EXPECT_EQ(Interpreter::parseLabel(L"A - "), Split(L"A", L""));
    EXPECT_EQ(Interpreter::parseLabel(L"QvxHD HQX-1080i"), Split(L"QvxHD HQX-1080i", std::nullopt));
    EXPECT_EQ(Interpreter::labelBase(L" - 1080i/25"), L"");
    EXPECT_FALSE(Interpreter::labelContainsExtension(nullptr));
    EXPECT_EQ(Interpreter::constructLabel(L"QvxHD HQX", L"1080i", L"29.97"), L"QvxHD HQX - 1080i/29.97");
    // An empty extension and none at all are different: the first keeps the separator, and
    // parseLabel likewise gives an empty string for "A - " but no value for a label without a
    // separator.
    EXPECT_EQ(Interpreter::constructLabel(L"A", L""), L"A - ");
    EXPECT_EQ(Interpreter::constructLabel(L"A", std::nullopt), L"A");
}

TEST_F(PictureLabels, EachClassHasExactlyItsRastersAndRates)
{
    // These are pieces to be joined. hd ends in its 1080p rates so that fast can extend that list,
    // vc3 stops after "1080p/" so that each class can add its own rates, and imf and film begin
    // with the slash and follow a raster name.
    const std::wstring sd = L"480i/29.97 576i/25";
    const std::wstring hd = L"1080i/25,29.97 1080p/23.98,25,29.97";
    const std::wstring fast = L",50,59.94";
    const std::wstring vc3 = L"720p/23.98,25,29.97,30,47.95,48,50,59.94,60 1080i/25,29.97 1080p/";
    const std::wstring imf = L"/23.98,24,25,29.97,30,47.95,50,59.94,60";
    const std::wstring large = L"1080p/* 2k/* UHDTV1/* 4k/* UHDTV2/*";
    const std::wstring film = L"/23.98,24,25,29.97,30";

    // The classes of one row share one exact list, so a raster or rate gained fails the test just
    // as one lost does. The empty list of QvxUncompressed means that none of the 11 x 10
    // combinations is taken.
    const std::pair<std::vector<const wchar_t*>, std::wstring> cases[] = {
        {{L"AVC-Intra 50", L"AVC-Intra 100"}, L"720p/23.98,25,29.97,50,59.94 " + hd + fast},
        {{L"XAVC-Intra 50", L"XAVC-Long 25", L"XDCAM-HD 25", L"XDCAM-EX 25"}, hd},
        {{L"XAVC-Intra 100", L"AVC-LongG G6", L"AVC-LongG G12", L"AVC-LongG G25", L"XAVC-Long 50"},
         L"720p/50,59.94 " + hd + fast},
        {{L"XAVC-Intra 300-CBG", L"XAVC-Intra 480-VBR"},
         L"UHDTV1/23.98,25,29.97,50,59.94 4k/23.98,24,25,29.97,50,59.94"},
        {{L"AVC-LongG G50", L"XDCAM-HD 35"}, L"720p/50,59.94 " + hd},
        {{L"XAVC-Long 35"}, hd + fast},
        {{L"XDCAM-HD 18"}, L"1080i/25,29.97 1080p/23.98,25"},
        {{L"XDCAM-HD 50"}, L"720p/25,29.97,50,59.94 " + hd},
        {{L"XDCAM-EX 35"}, L"720p/23.98,25,29.97,50,59.94 " + hd},
        {{L"IEC-DV", L"DV-based 25", L"DV-based 50", L"IMX 30", L"IMX 40", L"IMX 50", L"JFIF 10:1", L"JFIF 10:1m",
          L"JFIF 15:1s"},
         sd},
        {{L"DV-based 100"}, L"720p/50,59.94 1080i/25,29.97"},
        {{L"QvxHD HQX", L"QvxHD HQ", L"QvxHD SQ"}, vc3 + L"*"},
        {{L"QvxHD TR"}, vc3 + L"23.98,24,25,29.97,30,47.95,48,60"},
        {{L"QvxHD 444", L"QvxHD LB"}, L"1080p/*"},
        {{L"QvxHR 444", L"QvxHR LB", L"ACES"}, L"480p/23.98,24,29.97,59.94 576p/23.98,24,25,50 720p/* " + large},
        {{L"QvxUncompressed"}, L""},
        {{L"ProRes 422"},
         L"480i/23.98,24,29.97,59.94 480p/23.98,24,29.97,59.94 576i/23.98,24,25,50 576p/23.98,24,25,50 720p/* "
         L"1080i/* " +
             large},
        {{L"JFIF 14:1"}, L"480p/23.98,24 576p/24,25"},
        {{L"J2K SD"}, L"480i/29.97 480p/23.98,24 576i/25 576p/24,25"},
        {{L"J2K HD"}, L"720p/23.98,25,29.97,50,59.94 1080i/25,29.97 1080p/23.98,24,25,29.97"},
        {{L"J2K DCI"}, L"2k/24,48 4k/24"},
        {{L"J2K IMF-YCrCb"}, L"1080p" + imf + L" 2k" + imf + L" UHDTV1" + imf},
        {{L"J2K IMF-RGB-10bit", L"J2K IMF-RGB-12bit"}, L"1080p" + imf + L" 2k" + imf + L" UHDTV1" + imf + L" 4k" + imf},
        {{L"H.264 800kbps"}, sd + L" 720p/23.98,25,29.97,50,59.94 1080i/25,29.97 1080p/23.98,24,25,29.97"},
        {{L"H.264 1.5/2Mbps"}, sd + L" 720p/50,59.94 1080i/25,29.97"},
        {{L"H.264 LB", L"H.264 SQ", L"H.264 HQ"}, L"480i/29.97 480p/* 576i/25 576p/* 720p/* 1080i/25,29.97 " + large},
        {{L"H.264 HQX"},
         L"720p" + film + L" 1080p" + film + L" 2k" + film + L" UHDTV1" + film + L" 4k" + film + L" UHDTV2" + film},
    };
    for (const auto& [bases, extensions] : cases) {
        for (const wchar_t* base : bases)
            EXPECT_EQ(extensionsOf(base), extensions) << std::wstring(base);
    }
}

TEST_F(PictureLabels, DescribeTheTargetAndAreFoundAgainFromIt)
{
    // The label alone decides here. For "XDCAM-HD 50 - 1080i/25" a field has 1080 / 2 = 540 lines,
    // stored as 544, the next multiple of 16. For "IMX 50 - 576i/25" the 288 displayed lines come
    // after an offset of 16, which fills the stored 304. Rows marked false have a target from
    // which no label is found again.
    const struct {
        const wchar_t* label;
        const wchar_t* summary;
        bool hasWayBack = true;
    } cases[] = {
        {L"XDCAM-HD 50 - 1080i/25", L"XDCAM-HD 50, YUV 8 2:1, 1920x544, 540+0, 1, 25/1"},
        {L"XDCAM-HD 18 - 1080p/23.98", L"XDCAM-HD 18, YUV 8 2:2, 1440x1088, 1080+0, 0, 24000/1001"},
        {L"XDCAM-EX 35 - 720p/50", L"XDCAM-EX 35, YUV 8 2:2, 1280x720, 720+0, 0, 50/1"},
        {L"IMX 50 - 576i/25", L"D10-type Stream 50, YUV 8 2:1, 720x304, 288+16, 1, 25/1"},
        {L"IMX 30 - 480i/29.97", L"D10-type Stream 30, YUV 8 2:1, 720x256, 243+13, 1, 30000/1001"},
        {L"IEC-DV - 576i/25", L"IEC-DV, YUV 8 2:2, 720x288, 288+0, 1, 25/1"},
        {L"IEC-DV - 480i/29.97", L"IEC-DV, YUV 8 4:1, 720x240, 240+0, 1, 30000/1001"},
        {L"DV-based 25 - 576i/25", L"DV-based 25, YUV 8 4:1, 720x288, 288+0, 1, 25/1"},
        {L"DV-based 100 - 720p/50", L"DV-based 100, YUV 10 2:1, 1280x720, 720+0, 0, 50/1"},
        {L"AVC-Intra 50 - 720p/25", L"AVC-Intra 50, YUV 10 2:2, 960x720, 720+0, 0, 25/1"},
        {L"AVC-Intra 100 - 1080i/25", L"AVC-Intra 100, YUV 10 2:1, 1920x544, 540+0, 1, 25/1"},
        {L"XAVC-Intra 50 - 1080p/25", L"XAVC-Intra 50, YUV 10 2:2, 1440x1088, 1080+0, 0, 25/1"},
        {L"XAVC-Intra 300 - 4k/24", L"AVC-Intra 4:2:2 Unconstrained, YUV 10 2:1, 4096x2160, 2160+0, 0, 24/1", false},
        {L"AVC-LongG G6 - 1080p/25", L"AVC-LongG High, YUV 8 2:2, 1920x1088, 1080+0, 0, 25/1", false},
        {L"QvxHD TR - 1080i/25", L"VC-3 1260, YUV 8 2:1, 1440x540, 540+0, 1, 25/1"},
        {L"QvxHD HQX - 720p/50", L"VC-3 1250, YUV 10 2:1, 1280x720, 720+0, 0, 50/1"},
        {L"QvxHD HQ - 1080i/25", L"VC-3 1243, YUV 8 2:1, 1920x540, 540+0, 1, 25/1"},
        {L"QvxHD SQ - 1080p/25", L"VC-3 1237, YUV 8 2:1, 1920x1080, 1080+0, 0, 25/1"},
        {L"QvxHD 444 - 1080p/25", L"VC-3 1256, RGB 10 1:1, 1920x1080, 1080+0, 0, 25/1"},
        {L"QvxHR HQX - UHDTV1/25", L"VC-3 1271, YUV 12 2:1, 3840x2160, 2160+0, 0, 25/1"},
        {L"QvxHR LB - 1000x500p/25", L"VC-3 1274, YUV 8 2:1, 1000x500, 500+0, 0, 25/1"},
        {L"JFIF 10:1 - 480i/29.97", L"JFIF 10:1, YUV 8 2:1, 720x248, 243+5, 1, 30000/1001"},
        {L"JFIF 15:1s - 576i/25", L"JFIF 15:1s, YUV 8 2:1, 352x296, 288+8, 2, 25/1"},
        {L"JFIF 14:1 - 480p/24", L"JFIF 14:1, YUV 8 2:1, 720x496, 486+10, 0, 24/1", false},
        {L"J2K SD - 480i/29.97", L"J2K SD, YUV 10 2:1, 720x248, 240+8, 1, 30000/1001"},
        {L"J2K DCI - 2k/24", L"J2K AMD 2K Digital Cinema Profile, XYZ 12 1:1, 2048x1080, 1080+0, 0, 24/1"},
        {L"J2K DCI - 1998x1080p/48", L"J2K AMD 2K Digital Cinema Profile, XYZ 12 1:1, 1998x1080, 1080+0, 0, 48/1"},
        {L"J2K DCI - 4096x1716/24", L"J2K AMD 4K Digital Cinema Profile, XYZ 12 1:1, 4096x1716, 1716+0, 0, 24/1"},
        {L"J2K IMF-YCrCb - 2k/25", L"J2K IMF 2K Single Tile Lossy Profile, YUV 10 2:1, 2048x1080, 1080+0, 0, 25/1"},
        {L"J2K IMF-RGB-12bit - 4k/24", L"J2K IMF 4K Single Tile Lossy Profile, RGB 12 1:1, 4096x2160, 2160+0, 0, 24/1"},
        {L"ProRes 422-HQ - 1080p/25", L"ProRes 422 HQ, YUV 8 2:1, 1920x1080, 1080+0, 0, 25/1", false},
        {L"ProRes 4444 - 1000x500i/25", L"ProRes 4444, YUV 8 1:1, 1000x250, 250+0, 1, 25/1", false},
        {L"ACES - 4k/24", L"ACES Monoscopic Uncompressed, RGB 253 1:1, 4096x2160, 2160+0, 0, 24/1"},
        {L"H.264 800kbps - 1080i/25", L"H.264 800 kbps, YUV 8 2:2, 480x270, 270+0, 2, 25/1"},
        {L"H.264 1.5/2Mbps - 576i/25", L"H.264 1500 kbps, YUV 8 2:2, 352x288, 288+0, 2, 25/1"},
        {L"H.264 1.5/2Mbps - 720p/50", L"H.264 2 Mbps, YUV 8 2:2, 320x360, 360+0, 0, 50/1"},
        {L"H.264 LB - 720p/50", L"AVC-LongG High, YUV 8 2:2, 640x360, 360+0, 0, 50/1", false},
        {L"H.264 SQ - 1920x1080i/25", L"AVC-LongG High, YUV 8 2:2, 960x544, 540+0, 0, 25/1", false},
        {L"H.264 HQ - 1080i/25", L"AVC-LongG High, YUV 8 2:2, 1920x544, 540+0, 0, 25/1", false},
        {L"H.264 HQX - UHDTV1/25", L"AVC-LongG High, YUV 8 2:2, 1920x1088, 1080+0, 0, 25/1", false},
    };
    for (const auto& [label, summary, hasWayBack] : cases) {
        const PictureTrackInfo_ptr target = targetOf(label);
        EXPECT_EQ(summaryOf(*target), summary);
        // The way back sees the track and not the label, so it can give the family and class but
        // not the extension.
        EXPECT_EQ(Interpreter::computeEncodingLabel(*target), hasWayBack ? Interpreter::labelBase(label) : L"");
    }

    EXPECT_EQ(targetOf(L"DV-based 50 - 576i/25")->m_sampledTopness, 2);
    // The rate of G12 depends on the raster: 24 Mbit/s at 1080p/59.94 and half of that at
    // 720p/59.94.
    EXPECT_EQ(targetOf(L"AVC-LongG G12 - 1080p/59.94")->m_videoBitRate, 24'000'000u);
    EXPECT_EQ(targetOf(L"AVC-LongG G12 - 720p/59.94")->m_videoBitRate, 12'000'000u);
    EXPECT_EQ(targetOf(L"XAVC-Long 35 - 1080p/50")->m_videoBitRate, 35'000'000u);
}

TEST_F(PictureLabels, FollowTheSource)
{
    // XDCAM-HD 25 has no 1080p/50, so 50 frames a second become 25 frames of two fields. QvxHR HQX
    // keeps the unnamed size 1000x600. ProRes 4444 takes 10 bits from the source, where the label
    // alone gave 8. H.264 HQX has no interlaced form, so 1080i turns into whole frames. The QvxHR
    // 444 row has an extension, and its 2k/24 wins over the 576i/25 of the source.
    const struct {
        PictureTrackInfo source;
        const wchar_t* label;
        const wchar_t* summary;
    } cases[] = {
        {sourceOf(3840, 2160, frame, 25), L"XDCAM-HD  50", L"XDCAM-HD 50, YUV 8 2:1, 1920x1088, 1080+0, 0, 25/1"},
        {sourceOf(1920, 1080, frame, 50), L"XDCAM-HD 25", L"XDCAM-HD 25, YUV 8 2:2, 1440x544, 540+0, 1, 25/1"},
        {sourceOf(1920, 1080, frame, 25), L"IMX 40", L"D10-type Stream 40, YUV 8 2:1, 720x304, 288+16, 1, 25/1"},
        {sourceOf(1000, 600, frame, 25), L"QvxHR HQX", L"VC-3 1271, YUV 10 2:1, 1000x600, 600+0, 0, 25/1"},
        {sourceOf(720, 288, fields, 25), L"QvxHR 444 - 2k/24", L"VC-3 1270, RGB 10 1:1, 2048x1080, 1080+0, 0, 24/1"},
        {sourceOf(1920, 540, fields, 25), L"QvxUncompressed",
         L"QvxUncompressed Standard Format, YUV 10 2:1, 1920x1080, 1080+0, 3, 25/1"},
        {sourceOf(1440, 540, fields, 25), L"ProRes 4444", L"ProRes 4444, YUV 10 1:1, 1920x540, 540+0, 1, 25/1"},
        // Both fields are kept, though the source counts its lines by the frame.
        {sourceOf(1920, 1080, mixedFields, 25), L"ProRes 422", L"ProRes 422, YUV 10 2:1, 1920x540, 540+0, 1, 25/1"},
        {sourceOf(1920, 540, fields, 25), L"H.264 HQX", L"AVC-LongG High, YUV 8 2:2, 1920x1088, 1080+0, 0, 25/1"},
        {sourceOf(1440, 1080, frame, 25), L"H.264 HQ", L"AVC-LongG High, YUV 8 2:2, 1280x720, 720+0, 0, 25/1"},
        {sourceOf(320, 180, frame, 50), L"H.264 800kbps", L"H.264 800 kbps, YUV 8 2:2, 320x180, 180+0, 0, 50/1"},
        {sourceOf(320, 360, frame, 50), L"H.264 1.5/2Mbps", L"H.264 2 Mbps, YUV 8 2:2, 320x360, 360+0, 0, 50/1"},
        {sourceOf(1920, 540, fields, 25), L"Uncompressed", L"Uncompressed, YUV 10 2:1, 1920x540, 540+0, 1, 25/1"},
        {*samplePictureTrack(1), L"Uncompressed MIXED_FIELDS", L"Uncompressed, YUV 8 2:1, 1920x1080, 1080+0, 3, 25/1"},
        {sourceOf(1920, 1080, mixedFields, 25), L"Uncompressed SEPARATE_FIELDS",
         L"Uncompressed, YUV 10 2:1, 1920x540, 540+0, 1, 25/1"},
    };
    for (const auto& [source, label, summary] : cases)
        EXPECT_EQ(summaryOf(*targetOf(source, label)), summary);

    PictureTrackInfo fixedPoint = sourceOf(1920, 1080, frame, 25);
    // The compressed description is dropped, so that the pixel format is what tells the samples;
    // the same label then leads to the fixed-point encoding.
    fixedPoint.m_compressedData.reset();
    fixedPoint.m_pixelFormat = createPixelFormat(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_SHORT_2_14);
    EXPECT_EQ(summaryOf(*targetOf(fixedPoint, L"QvxUncompressed")),
              L"QvxUncompressed Fixed-Point Format, YUV 254 2:1, 1920x1080, 1080+0, 0, 25/1");
}

/// The rasters that are tried for a label that none of them suits.
std::wstring rastersTriedFor(const PictureTrackInfo& source)
{
    // The capture has to be in place before the call, since the attempts are known only from what
    // is logged during it.
    const LogCapture log;
    // J2K DCI suits this purpose because it takes just 2k and 4k at cinema rates, so the search
    // runs through its candidates and ends in the exception.
    EXPECT_THROW(targetOf(source, L"J2K DCI"), InvalidFormat);
    std::wstring rasters;
    const std::wstring before = L"Transcode to J2K DCI from ";
    // Expects each info line to begin with the text in before. What is kept ends with the space in
    // front of "raster", and that space separates the entries, as in "1080i/29.97 480i/29.97 ".
    for (const std::wstring& line : log.lines(LogCapture::Level::Info))
        rasters += line.substr(before.size(), line.find(L"raster is not supported. ") - before.size());
    return rasters;
}

TEST_F(PictureLabels, TryTheNeighbouringRastersInOrder)
{
    EXPECT_EQ(rastersTriedFor(sourceOf(720, 576, frame, 25)), L"576p/25 ");
    EXPECT_EQ(rastersTriedFor(sourceOf(1920, 540, fields, Core::RATE_2997)), L"1080i/29.97 480i/29.97 ");
    // A size without a name is tried first as it is, then the named rasters.
    EXPECT_EQ(rastersTriedFor(sourceOf(2000, 600, fields, 25)), L"2000x600i/25 1080i/25 576i/25 ");
    // From a progressive source, interlaced rasters are tried at half the rate first, 25 / 2 =
    // 12.50, and then at the same rate.
    EXPECT_EQ(rastersTriedFor(sourceOf(1280, 700, frame, 25)), L"1280x700p/25 576i/12.50 576i/25 ");
    EXPECT_EQ(rastersTriedFor(sourceOf(1280, 720, frame, Core::RATE_5994)),
              L"720p/59.94 1080p/59.94 1080i/29.97 1080i/59.94 480i/29.97 576i/59.94 ");

    // Holds for the rest of the test. With the feature off the same-rate attempts are gone: a
    // source at 50 gives 1080i/25 but no 1080i/50.
    const ScopedFeature halfRateOnly(Features::ALLOW_SAMEEDITRATE_INTERLACING, false);
    EXPECT_EQ(rastersTriedFor(sourceOf(7680, 4320, frame, 50)),
              L"UHDTV2/50 4k/50 UHDTV1/50 2k/50 1080p/50 720p/50 1080i/25 576i/25 ");
    // Taller than 4k but narrower than 2k: of the large rasters only UHDTV1 is tried after its own
    // size.
    EXPECT_EQ(rastersTriedFor(sourceOf(2000, 2200, frame, 50)),
              L"2000x2200p/50 UHDTV1/50 1080p/50 720p/50 1080i/25 576i/25 ");
}

TEST_F(PictureLabels, DependOnTheirToggles)
{
    // With the first three toggles off, a raster that the class otherwise has is refused like one
    // it never had. The last two refuse the label with a message about the toggle.
    const struct {
        const wchar_t* feature;
        const wchar_t* label;
        const wchar_t* message;
    } cases[] = {
        {Features::KX_AVC_RP2027, L"AVC-Intra 100 - 1080p/50", L"from 1080p/50 raster is not supported. "},
        {Features::KX_AVC_RP2027, L"XAVC-Intra 100 - 720p/50", L"from 720p/50 raster is not supported. "},
        {Features::KX_MPEG2, L"XDCAM-HD 35 - 720p/50", L"from 720p/50 raster is not supported. "},
        {Features::KX_PRORES, L"ProRes 422 - 720p/50", L"ProRes support was not toggled in configuration."},
        {Features::KX_AVC_HIGHRES_PROXY, L"H.264 LB - 720p/50", L"H264 Hi-res Proxy support was not toggled"},
    };
    for (const auto& [feature, label, message] : cases) {
        // Lives for one row, so that a row is tested with just its own toggle off.
        const ScopedFeature off(feature, false);
        EXPECT_THROW_MESSAGE(targetOf(label), InvalidFormat, message);
    }
}

template <typename Exception>
void expectRefusals(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> labelsAndMessages)
{
    // The source is plain 1080i/25, so a label without an extension still gets a raster, and what
    // is refused is the label.
    const PictureTrackInfo source = sourceOf(1920, 540, fields, 25);
    for (const auto& [label, message] : labelsAndMessages) {
        // The rows share one assertion, so the trace is what tells which label failed.
        SCOPED_TRACE(::testing::PrintToString(label));
        EXPECT_THROW_MESSAGE(targetOf(source, label), Exception, message);
    }
}

TEST_F(PictureLabels, WrongOnesSayWhatIsWrong)
{
    // These labels have the wrong shape or a class their family does not know. The two spaces in
    // "IMX  50" are part of the case, as is the missing rate in "576i".
    expectRefusals<InvalidLabel>({
        {L"", L"'<family> <class>' designation. (i.e. separated by a single space ' ')."},
        {L"IMX  50 - 576i/25", L"single space ' ') and not \"IMX  50 - 576i/25\"."},
        {L"IMX 50 - 576i", L"Expecting a label extension to be a '<raster type>/<edit rate>' designation."},
        {L"AVC-Intra 200", L"Invalid encoding class label \"200\" for AVC-Intra encoding family."},
        {L"IEC-DV 25", L"Invalid encoding class label \"25\" IEC-DV target format computation."},
        {L"XDCAM-EX 50", L"Invalid labelClass for XDCAM_EX target computation."},
        {L"Uncompressed - 1080i/25", L"'Uncompressed <class>' designation"},
        {L"UncompressedX", L"Unrecognized EncodingLabel: 'UncompressedX'."},
        {L"Uncompressed Interlaced", L"Unrecognized Uncompressed label : 'Interlaced'."},
    });
    // Names, rasters and rates are matched exactly: "imx" and "576I" fail on case, "25.00" and "25
    // " on their spelling. The second hyphen in "ACES - -5x1080p/25" is a sign, since the label
    // was split at the first separator.
    expectRefusals<InvalidValue>({
        {L"imx 50", L"Unsupported encoding family name \"imx\" from JobDefinition encoding label."},
        {L"IMX 50 - 576I/26", L"Unsupported raster type in Encoding label extension. The label gives '576I'."},
        // A size with a side that is no number is quoted whole, as the host wrote it.
        {L"ACES - x1080p/25", L"Unsupported raster type in Encoding label extension. The label gives 'x1080p'."},
        {L"XDCAM-HD 50 - 1080x/25", L"Unsupported raster type in Encoding label extension. The label gives '1080x'."},
        {L"ACES - -5x1080p/25", L"Unsupported raster type in Encoding label extension. The label gives '-5x1080p'."},
        {L"ACES - 99999999999x1080p/25",
         L"Unsupported raster type in Encoding label extension. The label gives '99999999999x1080p'."},
        {L"IMX 50 - 576i/25.00", L"Unsupported edit rate in Encoding label extension. The label gives '25.00'."},
        {L"IEC-DV - 576i/25 ", L"Unsupported edit rate in Encoding label extension. The label gives '25 '."},
    });
    // "QvxHD XYZ" shows which check comes first: with 2k/25 the raster is refused, and without an
    // extension, where 1080i/25 from the source is fine for QvxHD, the class is. An unknown class
    // does not give the same exception in each family: InvalidLabel for AVC-Intra 200,
    // InvalidFormat for XAVC-Long 10, NotImplemented for XDCAM-HD 60.
    expectRefusals<InvalidFormat>({
        {L"QvxHR LB - 1080i/29.97", L"Transcode to QvxHR LB from 1080i/29.97 raster is not supported. "},
        {L"QvxHD XYZ - 2k/25", L"Transcode to QvxHD XYZ from 2k/25 raster is not supported. "},
        {L"QvxHD XYZ", L"Invalid encoding class label \"XYZ\" for QvxHD encoding family."},
        {L"XAVC-Long 10", L"Invalid encoding class label \"10\" for AVC-LongG encoding family."},
        {L"J2K XL", L"Support for the encoding class label \"XL\" is not implemented for J2K encoding family."},
        {L"J2K HD - 1920x1080/25", L"from 1920x1080/25 raster is not supported. "},
        {L"IMX 50 - 1080i/25", L"Cannot encode IMX 50 at the requested signal standard 1080i."},
        // A raster that stands for no standard of the target is refused as the label names it.
        {L"ACES - 1920x1080p/25", L"Transcode to ACES  from 1920x1080p/25 raster is not supported. "},
        {L"QvxHR HQ - 1920x1080p/25", L"Transcode to QvxHR HQ from 1920x1080p/25 raster is not supported. "},
        {L"H.264 HQX - 576p/25", L"Transcode to H.264 HQX from 576p/25 raster is not supported. "},
        {L"ACES - 0x0p/25", L"Failed to compute input picture stored width based on its signal standard: Invalid."},
        {L"H.264 HQX - 1080i/25", L"Transcoding to H.264 HQX interlaced is not supported"},
    });
    // A size without i or p says nothing about the scan. J2K DCI takes "4096x1716/24" all the
    // same, but ACES needs to know it.
    expectRefusals<InvalidState>(
        {{L"ACES - 1000x500/25", L"Failed to detect input picture scan from frame layout: 255."}});
    // A family's name alone, as families of one kind of coding take it, is refused as each family refuses a class
    // that it does not know, and is then told that it names none.
    for (const wchar_t* family : {L"XDCAM-HD", L"AVC-Intra", L"QvxHD", L"IMX", L"J2K", L"ProRes", L"DV-based"}) {
        SCOPED_TRACE(::testing::PrintToString(family));
        try {
            targetOf(sourceOf(1920, 540, fields, 25), family);
            ADD_FAILURE() << "taken";
        } catch (const Exceptions::BaseException& failure) {
            const std::wstring message = failure.message();
            EXPECT_THAT(message,
                        testing::AnyOf(testing::StartsWith(L"Invalid encoding class label \"\" for "),
                                       testing::StartsWith(L"Support for the encoding class label \"\" is not")));
            EXPECT_THAT(message, testing::EndsWith(L". The encoding label names no class: give one after the family's "
                                                   L"name and a space."));
        }
    }
    expectRefusals<NotImplemented>({
        {L"XDCAM-HD 60", L"Support for the encoding class label \"60\" is not implemented for XDCAM-HD."},
        {L"Uncompressed FULL_FRAME", L"Conversion to 'FULL_FRAME' from SEPARATE_FIELDS'is not supported."},
        {L"Uncompressed SINGLE_FIELD", L"Conversion to 'SINGLE_FIELD' is not supported."},
    });
    // The same kind of label works with a source; without one there is nothing to take the raster
    // from.
    EXPECT_THROW_MESSAGE(targetOf(L"QvxHD HQX"), InvalidLabel, L"(separated by a ' - ') and not \"QvxHD HQX\".");
    // 1081 lines cannot be split into two equal fields, while 1080 gives 540 for each.
    EXPECT_THROW_MESSAGE(targetOf(sourceOf(1920, 1081, mixedFields, 25), L"Uncompressed SEPARATE_FIELDS"),
                         OperationNotAllowed,
                         L"Cannot convert uneven stored height rectangle (1081) from MIXED_FIELDS");
}

PictureTrackInfo_ptr merged(const PictureTrackInfo& first, const PictureTrackInfo& second)
{
    // The order matters, as the result starts from the first format. The 50 is the edit rate of
    // the result, whatever the rates of the formats are.
    const PictureTrackInfo* const formats[] = {&first, &second};
    return mergePictureFormats(formats, 50);
}

TEST(PictureFormatMerge, KeepsTheMostOfEachFormat)
{
    PictureTrackInfo small = sourceOf(1280, 720, frame, 25);
    // Only this format gets a transfer characteristic, while both get color primaries: the merge
    // keeps the second and drops the first.
    small.m_transferCharacteristic.emplace();
    small.m_colorPrimaries.emplace();
    PictureTrackInfo large = sourceOf(1920, 1080, frame, 25);
    large.m_colorPrimaries.emplace();
    // A ratio of 0 counts as not given, so it does not clash with 16/9, which is kept.
    large.m_displayAspectRatio = 0;

    const PictureTrackInfo_ptr alike = merged(small, large);
    // The stored size grows to the larger format's 1920x1080, the display height stays at the 720
    // of the first, and the rate is the 50 passed in.
    EXPECT_EQ(summaryOf(*alike), L"ProRes 422, YUV 10 2:1, 1920x1080, 720+0, 0, 50/1");
    EXPECT_EQ(alike->m_displayAspectRatio, Core::RATIO_16_9);
    EXPECT_FALSE(alike->m_transferCharacteristic);
    EXPECT_TRUE(alike->m_colorPrimaries);

    // A first format that has a pixel format gains depth and chroma too.
    large.m_compressedData = CompressedData(COLORMODEL_RGB, 12, 1, 1);
    // The first format is 10-bit 4:2:2 with a pixel format, the second 12-bit 4:4:4 with
    // compressed data. The result describes its samples the way the first does but takes depth,
    // chroma and color model from the second.
    const PictureTrackInfo_ptr unlike = merged(*uncompressedPictureFormat(small), large);
    EXPECT_FALSE(unlike->m_compressedData);
    EXPECT_TRUE(*unlike->m_pixelFormat == PixelFormat(COMPONENTORDER_BGR_4440, COMPONENTTYPE_USHORT_12_4));

    large.m_alphaSampleDepth = 8;
    // The index counts from zero, so clip [1] is the second format.
    EXPECT_THROW_MESSAGE(merged(small, large), InvalidStructure, L"Difference found at clip [1].");
    // The alpha depth still differs, yet the message is about the aspect ratio, so that is checked
    // earlier.
    large.m_displayAspectRatio = Core::RATIO_4_3;
    EXPECT_THROW_MESSAGE(merged(small, large), NotImplemented,
                         L"Clip[1] has aspect ratio '4/3' used, while all previous clips used '16/9'.");
}

TEST(PictureFormatMerge, DoesNotSetAFormatAgainstItsOwnValidBox)
{
    PictureTrackInfo format = sourceOf(1920, 1080, frame, 25);
    // The box is twice as wide as it is high. The uncompressed format takes this 2 as its aspect
    // ratio in place of 16/9 and drops the box, so that the ratio and a box cannot contradict each
    // other.
    format.m_validBox = BoundsBox{-2, -1, 4, 2};
    const PictureTrackInfo_ptr uncompressed = uncompressedPictureFormat(format);
    EXPECT_EQ(uncompressed->m_displayAspectRatio, 2);
    EXPECT_FALSE(uncompressed->m_validBox);
}

} // namespace
} // namespace Vantrel
