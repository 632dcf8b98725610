/*
 * Maps a picture track to the numeric id of its compressed format. `computeVCID` first looks for
 * the encoding in a table of ids that depend on nothing else, then hands the track to the rule of
 * its family, which chooses by raster, edit rate, bit rate, subsampling or frame layout. Rules
 * that look up a rate use `findByRate`, which yields `noVCID` on a miss, or `requireByRate`, which
 * throws instead. The code reads constant tables, keeps no state and leaves the track unchanged.
 */
#include "Utilities/Media/ZuvoVCIDUtils.h"

#include "Core/Rates.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Utilities/Media/ChromaSubsampling.h"

#include <array>

namespace Vantrel::Utilities::Media {

namespace {

using namespace Core;
using namespace MXF::SDK::Metadata::Structural;
using Encoding = PictureTrackInfo::PictureEssenceEncoding;
using enum PictureTrackInfo::PictureEssenceEncoding;
using Handler = PictureTrackInfoHandler;
using VCID = std::uint32_t;

constexpr VCID noVCID = 0;

// The default id fills the slots that a shorter list leaves open in `RateVCIDs`. A rate that
// happened to equal such a slot's default would yield `noVCID`, the same as a rate that is not
// found. The array holds six rates, which the J2K HD list uses up, so a seventh needs a larger
// array.
struct RateVCID {
    Rational32 editRate;
    VCID vcid = noVCID;
};
using RateVCIDs = std::array<RateVCID, 6>;

struct FixedVCID {
    Encoding encoding;
    VCID vcid;
};

// Encodings whose id follows from the encoding alone, whatever the raster or rate. For the VC-3
// rows the id equals the compression ID; 1270 to 1274 are absent, so they pass on to the later
// steps of `computeVCID`.
constexpr FixedVCID fixedVCIDs[] = {
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1235, 1235}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1237, 1237},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1238, 1238}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1241, 1241},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1242, 1242}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1243, 1243},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1244, 1244}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1250, 1250},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1251, 1251}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1252, 1252},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1253, 1253}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1256, 1256},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1258, 1258}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1259, 1259},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1260, 1260}, {ASSETINFO_PICTUREESSENCEENCODING_D10_30, 162},
    {ASSETINFO_PICTUREESSENCEENCODING_D10_40, 161},    {ASSETINFO_PICTUREESSENCEENCODING_D10_50, 160},
    {ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1, 75},  {ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1M, 110},
    {ASSETINFO_PICTUREESSENCEENCODING_JFIF_15_1S, 78},
};

// Stored heights in whole macroblocks.
constexpr std::uint32_t padded540 = 544;
constexpr std::uint32_t padded1080 = 1088;

// Rounds the stored height up to a multiple of 16, so that tracks with the exact height and tracks
// with whole macroblocks compare equal: 1080 gives 1095 / 16 * 16 = 1088, as 1088 itself does, 540
// gives 544, and 720 stays 720 because it is 45 * 16.
std::uint32_t paddedHeight(const PictureTrackInfo& track)
{
    return (track.m_storedHeight + 15) / 16 * 16;
}

/// `noVCID` for a rate that is not listed.
VCID findByRate(const PictureTrackInfo& track, const RateVCIDs& choices)
{
    for (const RateVCID& choice : choices) {
        if (choice.editRate == track.m_editRate)
            return choice.vcid;
    }
    return noVCID;
}

VCID requireByRate(const PictureTrackInfo& track, const RateVCIDs& choices, const std::wstring& failure)
{
    const VCID vcid = findByRate(track, choices);
    if (vcid == noVCID)
        KIV_THROW(InvalidValue, failure);
    return vcid;
}

// The bit rate must match exactly: 50'000'000 gives 160, while 49'999'999 throws. The three ids
// are those that `fixedVCIDs` gives the D10 encodings of 50, 40 and 30.
VCID mpeg2IFrameVCID(const PictureTrackInfo& track)
{
    switch (track.m_videoBitRate) {
    case 30'000'000: return 162;
    case 40'000'000: return 161;
    case 50'000'000: return 160;
    default: KIV_THROW(InvalidValue, L"Invalid video bitrate for MPEG_2_422P_ML_IFrame");
    }
}

// The picture shapes that the long-GOP table tells apart. `HalfHeight` is a progressive track
// stored with 540 lines, which differs from `Interlaced`; `HalfHeight1440` arises only for XDCAM
// HD 25. No row has `Other`, so it ends as a failed lookup.
enum class Raster { Interlaced, HalfHeight, HalfHeight1440, Progressive1080, Progressive720, Other };

struct LongGOPFormat {
    Encoding encoding;
    Raster raster;
    const wchar_t* name; ///< As the message about an edit rate without an id has it.
    RateVCIDs vcids;
};

// Shared by the HD 35 and EX 35 rows, so at 720p both encodings give the same ids.
constexpr RateVCIDs xdcam35At720p{
    {{RATE_2398, 4087}, {RATE_25, 4089}, {RATE_2997, 4088}, {RATE_50, 4086}, {RATE_5994, 4085}}};

// clang-format off
constexpr LongGOPFormat longGOPFormats[] = {
    {ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_LONG_GOP, Raster::Interlaced, L"1080i",
     {{{RATE_2997, 4037}, {RATE_25, 4038}}}},
    {ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_LONG_GOP, Raster::Progressive720, L"720p",
     {{{RATE_2398, 4040}, {RATE_5994, 4041}, {RATE_50, 4042}}}},

    {ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_LONG_GOP, Raster::Interlaced, L"1080i",
     {{{RATE_2997, 4031}, {RATE_25, 4032}}}},
    {ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_LONG_GOP, Raster::Progressive1080, L"1080p",
     {{{RATE_2398, 4033}}}},
    {ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_LONG_GOP, Raster::Progressive720, L"720p",
     {{{RATE_2398, 4034}, {RATE_5994, 4035}, {RATE_50, 4036}}}},

    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18, Raster::Interlaced, L"HD 18 1080i",
     {{{RATE_25, 4049}, {RATE_2997, 4050}}}},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18, Raster::HalfHeight, L"HD 18 1080p Half-Height",
     {{{RATE_2398, 4053}, {RATE_25, 4056}, {RATE_2997, 4102}}}},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18, Raster::Progressive1080, L"HD 18 1080p",
     {{{RATE_2398, 4051}, {RATE_25, 4070}}}},

    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25, Raster::Interlaced, L"HD 25 1080i",
     {{{RATE_25, 4003}, {RATE_2997, 4004}}}},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25, Raster::HalfHeight1440, L"HD 25 1440x1080p Half-Height",
     {{{RATE_2398, 4104}, {RATE_24, 4100}, {RATE_25, 4103}, {RATE_2997, 4099}}}},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25, Raster::HalfHeight, L"HD 25 1920x1080p Half-Height",
     {{{RATE_2398, 4094}, {RATE_24, 4093}, {RATE_25, 4095}, {RATE_2997, 4097}}}},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25, Raster::Progressive1080, L"HD 25 1080p",
     {{{RATE_2398, 4052}, {RATE_25, 4071}, {RATE_2997, 4105}}}},

    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35, Raster::Interlaced, L"HD 35 1080i",
     {{{RATE_25, 4043}, {RATE_2997, 4044}}}},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35, Raster::Progressive1080, L"HD 35 1080p",
     {{{RATE_2398, 4045}, {RATE_25, 4072}, {RATE_2997, 4090}}}},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35, Raster::Progressive720, L"EX 35 720p", xdcam35At720p},

    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Raster::Interlaced, L"HD 50 1080i",
     {{{RATE_25, 4074}, {RATE_2997, 4073}}}},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Raster::Progressive1080, L"HD 50 1080p",
     {{{RATE_2398, 4077}, {RATE_25, 4076}, {RATE_2997, 4075}}}},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Raster::Progressive720, L"HD 50 720p",
     {{{RATE_25, 4091}, {RATE_2997, 4092}, {RATE_50, 4079}, {RATE_5994, 4078}}}},

    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35, Raster::Interlaced, L"EX 35 1080i",
     {{{RATE_25, 4081}, {RATE_2997, 4080}}}},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35, Raster::Progressive1080, L"EX 35 1080p",
     {{{RATE_2398, 4084}, {RATE_25, 4083}, {RATE_2997, 4082}}}},
    {ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35, Raster::Progressive720, L"EX 35 720p", xdcam35At720p},
};
// clang-format on

Raster longGOPRaster(const PictureTrackInfo& track)
{
    // Interlacing decides before the height is looked at, so an interlaced track is `Interlaced`
    // whether it stores 540 or 1080 lines.
    if (Handler::interlaced(track))
        return Raster::Interlaced;
    // XDCAM HD 25 has separate half-height ids for a width of 1440: at 25 fps 1440x540 gives 4103
    // and 1920x540 gives 4095. For another encoding the width is ignored, so XDCAM HD 18 at
    // 1440x540 is plain `HalfHeight`.
    const bool hasOwn1440Ids = track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25;
    switch (paddedHeight(track)) {
    case padded540: return hasOwn1440Ids && track.m_storedWidth == 1440 ? Raster::HalfHeight1440 : Raster::HalfHeight;
    case padded1080: return Raster::Progressive1080;
    case 720: return Raster::Progressive720;
    default: return Raster::Other;
    }
}

const LongGOPFormat* findLongGOPFormat(const PictureTrackInfo& track)
{
    const Raster raster = longGOPRaster(track);
    for (const LongGOPFormat& format : longGOPFormats) {
        if (format.encoding == track.m_pictureEssenceEncoding && format.raster == raster)
            return &format;
    }
    return nullptr;
}

VCID mpeg2HighLevelVCID(const PictureTrackInfo& track)
{
    if (const LongGOPFormat* format = findLongGOPFormat(track))
        return requireByRate(track, format->vcids, KIV_TEXT(L"Invalid edit rate for MPEG2_422P_HL " << format->name));
    // Reached only by progressive tracks, as both encodings have an interlaced row. The 422P
    // encoding at 1080p ends here too, for the table gives it only 1080i and 720p.
    KIV_THROW(InvalidValue, L"Invalid stored height for MPEG2_422P_HL");
}

VCID xdcamVCID(const PictureTrackInfo& track, const wchar_t* name)
{
    if (const LongGOPFormat* format = findLongGOPFormat(track))
        return requireByRate(track, format->vcids,
                             KIV_TEXT(L"Unsupported edit rate for XDCAM " << format->name << L"."));
    // The five XDCAM encodings each have an interlaced row, so a track without a format is
    // progressive. At any raster but 720p the message is about its height.
    if (longGOPRaster(track) != Raster::Progressive720)
        KIV_THROW(InvalidValue, L"Unsupported stored height for XDCAM " << name << L".");
    if (track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18)
        KIV_THROW(InvalidFormat, L"XDCAM HD 18 720p is not supported.");
    // HD 35, HD 50 and EX 35 have 720p rows and HD 18 has just been ruled out, which leaves only
    // HD 25 here.
    KIV_THROW(InvalidValue, L"XDCAM HD 25 720p is not supported.");
}

VCID dv25VCID(const PictureTrackInfo& track)
{
    // The subsampling picks the pair of ids and the scan picks within it: 4:1:1 gives 140
    // interlaced and 143 progressive, 4:2:0 gives 141 and 144. Any other subsampling throws.
    const ChromaSubsampling subsampling{Handler::horizontalSubsampling(track), Handler::verticalSubsampling(track)};
    if (subsampling == SUBSAMPLING_411)
        return Handler::interlaced(track) ? 140 : 143;
    if (subsampling == SUBSAMPLING_420)
        return Handler::interlaced(track) ? 141 : 144;
    KIV_THROW(InvalidValue, L"Invalid chroma subsampling for DVCAM/DVCPRO25");
}

VCID dv100VCID(const PictureTrackInfo& track)
{
    // Compares the height as stored, without rounding to macroblocks, so 544 lines throw here
    // although `paddedHeight` would treat them as 540.
    switch (track.m_storedHeight) {
    case 540:
        return requireByRate(track, {{{RATE_25, 2400}, {RATE_2997, 2401}}},
                             KIV_TEXT(L"Invalid edit rate " << track.m_editRate << L" for DVCPROHD format."));
    // Unlike the 540-line case, a 720-line track at an unlisted rate gets `noVCID` instead of an
    // exception.
    case 720: return findByRate(track, {{{RATE_5994, 2402}, {RATE_50, 2403}}});
    default: KIV_THROW(InvalidValue, L"Invalid stored height " << track.m_storedHeight << L" for DVCPROHD format.");
    }
}

constexpr const wchar_t* j2kFailure = L"Unexpected/unsupported combination of encoding label and edit rate.";

VCID j2kHDVCID(const PictureTrackInfo& track)
{
    const bool is720 = track.m_storedHeight == 720;
    // Fields take precedence over the height, which counts only for full frames. A height other
    // than 720 or 1080 must yield `noVCID` and not throw, because the list below evaluates this
    // for 25 and 29.97 whatever the track's rate: a full-frame track of 1088 lines still gets 561
    // at 50, but fails at 25.
    const auto byRaster = [&](VCID fields, VCID frame720, VCID frame1080) {
        if (track.m_frameLayout != FRAME_LAYOUT_FULL_FRAME)
            return fields;
        return is720 ? frame720 : track.m_storedHeight == 1080 ? frame1080 : noVCID;
    };
    const RateVCIDs vcids{{
        {RATE_2398, is720 ? 564u : 551u},
        {RATE_24, 560},
        {RATE_25, byRaster(557, 563, 559)},
        {RATE_2997, byRaster(550, 562, 558)},
        {RATE_50, 561},
        {RATE_5994, 552},
    }};
    return requireByRate(track, vcids, j2kFailure);
}

VCID j2kSDVCID(const PictureTrackInfo& track)
{
    // Matters only at 24, where it picks 565 over 566. Either height is enough, the displayed 486
    // or the stored 496. At 25 the frame layout decides instead, and 23.98 and 29.97 have one id
    // each.
    const bool is525 = track.m_displayHeight == 486 || track.m_storedHeight == 496;
    const RateVCIDs vcids{{
        {RATE_2398, 554},
        {RATE_24, is525 ? 565u : 566u},
        {RATE_25, track.m_frameLayout == FRAME_LAYOUT_FULL_FRAME ? 556u : 555u},
        {RATE_2997, 553},
    }};
    return requireByRate(track, vcids, j2kFailure);
}

/// The ids of one AVC-Intra class, and how the warning about a progressive rate without one ends.
struct IntraClass {
    const wchar_t* family;
    RateVCIDs interlaced;
    RateVCIDs progressive1080;
    RateVCIDs progressive720;
    const wchar_t* warning1080;
    const wchar_t* warning720;
};

constexpr IntraClass avcIntra50{
    L"AVC-Intra",
    {{{RATE_2997, 3405}, {RATE_25, 3406}}},
    {{{RATE_25, 3407}, {RATE_2997, 3408}, {RATE_2398, 3409}}},
    {{{RATE_50, 3400}, {RATE_2997, 3401}, {RATE_25, 3402}, {RATE_2398, 3403}, {RATE_5994, 3404}}},
    L"AVCI 1080p picture essence coding.",
    L"AVCI 720p picture essence coding.",
};

constexpr IntraClass avcIntra100{
    L"AVC-Intra",
    {{{RATE_2997, 3415}, {RATE_25, 3416}}},
    {{{RATE_25, 3417}, {RATE_2997, 3418}, {RATE_2398, 3419}}},
    {{{RATE_50, 3410}, {RATE_2997, 3411}, {RATE_25, 3412}, {RATE_2398, 3413}, {RATE_5994, 3414}}},
    avcIntra50.warning1080,
    avcIntra50.warning720,
};

constexpr IntraClass xavcIntra50{
    L"XAVC-Intra",
    {{{RATE_2997, 3421}, {RATE_25, 3420}}},
    {{{RATE_2997, 3424}, {RATE_25, 3423}, {RATE_2398, 3422}}},
    {{{RATE_50, 3438}, {RATE_5994, 3439}}},
    L"XAVC-Intra 50 1080p picture essence coding.",
    L"XAVC-Intra 720p picture essence coding",
};

// The 720p ids are those of class 50, so at that raster the two XAVC classes share 3438 and 3439.
// At 1080p this class also has ids for 50 and 59.94, which class 50 lacks.
constexpr IntraClass xavcIntra100{
    L"XAVC-Intra",
    {{{RATE_2997, 3426}, {RATE_25, 3425}}},
    {{{RATE_2997, 3429}, {RATE_25, 3428}, {RATE_2398, 3427}, {RATE_50, 3430}, {RATE_5994, 3431}}},
    xavcIntra50.progressive720,
    L"XAVC-Intra 100 1080p picture essence coding.",
    xavcIntra50.warning720,
};

// Chooses the list by scan and height, then the id by rate. Failures are of two kinds: an
// interlaced rate or height without an id throws, as does an unknown progressive height, while an
// unlisted progressive rate is logged and gives `noVCID`.
VCID intraClassVCID(const PictureTrackInfo& track, const IntraClass& intraClass)
{
    const bool interlaced = Handler::interlaced(track);
    const std::uint32_t height = paddedHeight(track);
    // An interlaced track must store the lines of one field, so 1080i is matched at 540 or 544
    // lines, and an interlaced track with 1080 stored lines throws below.
    if (interlaced && height == padded540) {
        return requireByRate(track, intraClass.interlaced,
                             KIV_TEXT(L"Invalid edit rate of " << track.m_editRate << L" for " << intraClass.family
                                                               << L" 1080i picture essence coding."));
    }

    // XAVC wider than 1920 is no match for the 1080p ids: 2048x1080 makes `is1080` false, and as
    // its padded height is not 720 either, it throws below.
    const bool is1080 = height == padded1080 && !(Handler::isXAVCIntra(track) && track.m_storedWidth > 1920);
    if (interlaced || (!is1080 && height != 720)) {
        KIV_THROW(InvalidValue, L"Invalid stored height of " << track.m_storedHeight << L" for " << intraClass.family
                                                             << (interlaced ? L" interlaced" : L" progressive")
                                                             << L" picture essence coding.");
    }

    const VCID vcid = findByRate(track, is1080 ? intraClass.progressive1080 : intraClass.progressive720);
    if (vcid == noVCID) {
        VANTREL_LOG_WARN(L"No VCID for edit rate of " << track.m_editRate << L" for "
                                                      << (is1080 ? intraClass.warning1080 : intraClass.warning720));
    }
    return vcid;
}

// For heights and rates at which the layout tells two ids apart. Only single fields and full
// frames have one; every other layout throws, with `format` naming the height and rate in the
// message.
VCID requireByLayout(const PictureTrackInfo& track, VCID singleField, VCID fullFrame, const wchar_t* format)
{
    switch (track.m_frameLayout) {
    case FRAME_LAYOUT_SINGLE_FIELD: return singleField;
    case FRAME_LAYOUT_FULL_FRAME: return fullFrame;
    default: KIV_THROW(InvalidValue, L"Invalid framelayout for " << format << L" in h264 800kbits");
    }
}

VCID proxy800VCID(const PictureTrackInfo& track)
{
    switch (track.m_storedHeight) {
    case 180:
        return requireByRate(
            track, {{{RATE_5994, 3474}, {RATE_50, 3475}, {RATE_2398, 3488}, {RATE_25, 3489}, {RATE_2997, 3490}}},
            L"Invalid rate for stored height 180 in h264 800kbits");
    case 240:
        return requireByRate(track, {{{RATE_2997, 3470}, {RATE_2398, 3480}, {RATE_24, 3481}}},
                             L"Invalid rate for stored height 120 in h264 800kbits");
    // At 25 and 29.97 the layout chooses: single fields at 25 give 3473, full frames 3486. These
    // two rates must be tested before the list, which does not hold them and would throw.
    case 270:
        if (track.m_editRate == RATE_25)
            return requireByLayout(track, 3473, 3486, L"given stored height 270 and editRate 25");
        if (track.m_editRate == RATE_2997)
            return requireByLayout(track, 3472, 3487, L"given stored height 270 and editRate 2997");
        return requireByRate(track, {{{RATE_2398, 3484}, {RATE_24, 3485}}},
                             L"Invalid rate for stored height 270 in h264 800kbits");
    case 288:
        if (track.m_editRate == RATE_25)
            return requireByLayout(track, 3471, 3483, L"stored height 144 and editRate 25");
        return requireByRate(track, {{{RATE_24, 3482}}}, L"Invalid rate for stored height 288 in h264 800kbits");
    default: KIV_THROW(InvalidValue, L"Invalid stored height for h264 800kbits");
    }
}

VCID proxy1500VCID(const PictureTrackInfo& track)
{
    if (track.m_storedHeight == 240 && track.m_editRate == RATE_2997)
        return 3491;
    if (track.m_storedHeight == 288 && track.m_editRate == RATE_25)
        return 3492;
    KIV_THROW(InvalidValue,
              L"Unable to compute VCID for h264 1500kbits with given stored height / edit rate combination.");
}

VCID proxy2000VCID(const PictureTrackInfo& track)
{
    switch (track.m_storedHeight) {
    case 270:
        return requireByRate(track, {{{RATE_2997, 3476}, {RATE_25, 3477}}},
                             L"Invalid rate for stored height 270 in h264 2000kbits");
    case 360:
        return requireByRate(track, {{{RATE_5994, 3478}, {RATE_50, 3479}}},
                             L"Invalid rate for stored height 360 in h264 2000kbits");
    default: KIV_THROW(InvalidValue, L"Invalid stored height for h264 2000kbits");
    }
}

/// The families that the numbering leaves out, save for the members that have a rule of their own.
bool isUnnumbered(const PictureTrackInfo& track)
{
    // Asked only after the switch in `computeVCID`: by then members with ids, such as J2K HD or
    // AVC-Intra 100, have returned or thrown, so what remains of these families has no id.
    return track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN || Handler::isQvxHR(track) ||
           Handler::isQvxUncompressed(track) || Handler::isJ2K(track) || Handler::isAVCIntra(track) ||
           Handler::isAVCLongGOP(track) || Handler::isProRes(track);
}

} // namespace

// Looks in the fixed table first, so an encoding listed there never reaches the switch. An
// encoding with a case ends inside the switch, by a return or an exception; only those without one
// fall through to the last test.
std::uint32_t ZuvoVCIDUtils::computeVCID(const PictureTrackInfo& track)
{
    for (const auto& [encoding, vcid] : fixedVCIDs) {
        if (encoding == track.m_pictureEssenceEncoding)
            return vcid;
    }

    switch (track.m_pictureEssenceEncoding) {
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML:
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML_I_FRAME: return mpeg2IFrameVCID(track);
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML_LONG_GOP:
        return requireByRate(track, {{{RATE_2997, 4021}, {RATE_25, 4022}}}, L"Invalid edit rate for MPEG2_422P_ML");
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML_NO_I_FRAME:
        KIV_THROW(NotImplemented, L"MPEG-2 No I-Frames picture essence coding is not supported.");
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_I_FRAME:
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_I_FRAME:
        KIV_THROW(NotImplemented, L"MPEG-2 HighLevel I-Frame Only picture essence coding is not supported.");
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_LONG_GOP:
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_LONG_GOP: return mpeg2HighLevelVCID(track);
    case ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18: return xdcamVCID(track, L"HD 18");
    case ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25: return xdcamVCID(track, L"HD 25");
    case ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35: return xdcamVCID(track, L"HD 35");
    case ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50: return xdcamVCID(track, L"HD 50");
    case ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35: return xdcamVCID(track, L"EX 35");
    case ASSETINFO_PICTUREESSENCEENCODING_IEC_DV:
    case ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25: return dv25VCID(track);
    case ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50: return Handler::interlaced(track) ? 142 : 147;
    case ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100: return dv100VCID(track);
    case ASSETINFO_PICTUREESSENCEENCODING_J2K_HD: return j2kHDVCID(track);
    case ASSETINFO_PICTUREESSENCEENCODING_J2K_SD: return j2kSDVCID(track);
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50: return intraClassVCID(track, avcIntra50);
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100: return intraClassVCID(track, avcIntra100);
    case ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50: return intraClassVCID(track, xavcIntra50);
    case ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100: return intraClassVCID(track, xavcIntra100);
    case ASSETINFO_PICTUREESSENCEENCODING_H264_800KBPS: return proxy800VCID(track);
    case ASSETINFO_PICTUREESSENCEENCODING_H264_1500KBPS: return proxy1500VCID(track);
    case ASSETINFO_PICTUREESSENCEENCODING_H264_2MBPS: return proxy2000VCID(track);
    default: break;
    }

    // Tells apart two reasons for having no rule: a family known to be unnumbered gives 0, and any
    // other encoding throws, so a newly added one fails until it gets a rule.
    if (!isUnnumbered(track))
        KIV_THROW(NotImplemented, L"VCID computation is not implemented for current picture essence coding");
    return noVCID;
}

} // namespace Vantrel::Utilities::Media
