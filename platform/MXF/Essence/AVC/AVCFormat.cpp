/*
 * Derives picture format, coding label, reorder depth and RP 2027 class from a parsed sequence
 * parameter set. The functions keep no state between calls: they read the set they are given and
 * look up constant tables, so their order does not matter. `isIntraProfile` settles both which
 * label row applies and whether frames can be reordered at all. `rp2027ClassOf` takes the frame
 * rate as an argument and does not look at the timing fields of the set.
 */
#include "platform/MXF/Essence/AVC/AVCFormat.h"

#include <algorithm>

namespace MXF::SDK::Essence::MPEG::AVC {
namespace {

using GenericContainer::pictureCodingLabel;
using GenericContainer::PictureFormat;
using Templates::Rational32;
using Templates::Rational64;

enum Profile : std::uint8_t {
    CAVLC444Intra = 44,
    Baseline = 66,
    Main = 77,
    Extended = 88,
    High = 100,
    High10 = 110,
    High422 = 122,
    High444 = 244,
};

struct ProfileLabel {
    Profile profile;
    bool intra;
    std::uint8_t version;
    std::uint32_t item;
};

// A row applies when both profile and `intra` match. High 10 with constraint flag 3 set ends at
// 0x01322001, without it at 0x01315001.
constexpr ProfileLabel profileLabels[] = {
    {Baseline, false, 0x0D, 0x01311001}, {Main, false, 0x0D, 0x01312001},         {Extended, false, 0x0D, 0x01313001},
    {High, false, 0x0D, 0x01314001},     {High10, false, 0x0D, 0x01315001},       {High422, false, 0x0D, 0x01316001},
    {High444, false, 0x0D, 0x01317001},  {High10, true, 0x0A, 0x01322001},        {High422, true, 0x0A, 0x01323001},
    {High444, true, 0x0D, 0x01324001},   {CAVLC444Intra, true, 0x0D, 0x01325001},
};

Types::UniversalLabel codingLabel(const SequenceParameterSet& sps)
{
    // Has to precede the table, where the plain Baseline row would match this set too.
    if (sps.profile_idc == Baseline && sps.constraintSetFlag(1))
        return pictureCodingLabel(0x0D, 0x01311101); // Constrained baseline.
    for (const ProfileLabel& row : profileLabels) {
        if (row.profile == sps.profile_idc && row.intra == isIntraProfile(sps))
            return pictureCodingLabel(row.version, row.item);
    }
    return pictureCodingLabel(0x0A, 0x01300000); // AVC of any kind.
}

/// 0 if the terms are 0 or too large.
Rational32 ratio(std::int64_t numerator, std::int64_t denominator)
{
    // Narrowing can change a value that does not fit 32-bit terms; comparing with the exact ratio
    // detects that.
    const Rational64 exact(numerator, denominator);
    const Rational32 narrow(exact);
    return denominator != 0 && narrow == exact ? narrow : 0;
}

/// Table A-1, for the levels up to the one named.
struct LevelLimit {
    std::uint8_t level_idc;
    std::uint32_t maxDpbMacroblocks;
};

// Has to stay in ascending order, since `reorderDepth` takes the first row that is not below the
// level of the set: level 40 uses the row of 41. The row of 255 ends the search for any 8-bit
// level.
constexpr LevelLimit levelLimits[] = {{10, 396},   {11, 900},   {20, 2376},  {21, 4752},   {30, 8100},   {31, 18000},
                                      {32, 20480}, {41, 32768}, {42, 34816}, {50, 110400}, {52, 184320}, {255, 696320}};

// `item` is a base to which `rp2027ClassOf` adds raster and rate. The coded sizes leave out the
// parameter sets.
struct RP2027Row {
    Profile profile;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t item;
    std::uint32_t codedSize60Hz;
    std::uint32_t codedSize50Hz;
};

constexpr RP2027Row rp2027Rows[] = {
    {High10, 1440, 1088, 0x01322100, 232'448, 280'576},
    {High10, 960, 720, 0x01322100, 116'224, 140'288},
    {High422, 1920, 1088, 0x01323100, 472'064, 568'320},
    {High422, 1280, 720, 0x01323100, 236'032, 284'160},
};

} // namespace

PictureFormat pictureFormatOf(const SequenceParameterSet& sps)
{
    constexpr std::uint8_t sitings420[] = {PictureFormat::VerticalMidpoint, PictureFormat::Quincunx,
                                           PictureFormat::CoSited};
    const VUIParameters& vui = sps.vui;
    PictureFormat format;
    format.width = sps.codedWidth();
    format.height = sps.codedHeight();
    const std::uint32_t x = sps.frame_crop_left_offset * sps.cropUnitX();
    const std::uint32_t y = sps.frame_crop_top_offset * sps.cropUnitY();
    // `readCropping` leaves at least one crop unit in each direction, so these differences stay
    // above 0. With a height of 1088, a vertical unit of 2 and a bottom offset of 4, 1080 lines
    // remain.
    format.display = {x, y, format.width - x - sps.frame_crop_right_offset * sps.cropUnitX(),
                      format.height - y - sps.frame_crop_bottom_offset * sps.cropUnitY()};
    if (!sps.frame_mbs_only_flag)
        format.scan = PictureFormat::Scan::Interlaced;
    // A frame lasts two ticks: a time_scale of 50 with 1 unit per tick gives 25. The 64-bit
    // operand keeps the doubling from overflowing.
    format.frameRate = ratio(vui.time_scale, 2 * std::int64_t{vui.num_units_in_tick});
    // Scales the shape of a sample to that of the picture: 4:3 samples at 1440x1080 give
    // 5760:3240, which is 16:9.
    format.aspectRatio = ratio(std::int64_t{vui.sar_width} * format.display->width,
                               std::int64_t{vui.sar_height} * format.display->height);
    format.depth = 8 + sps.bit_depth_luma_minus8;
    format.setChromaFormat(sps.chroma_format_idc);
    // The location was read without an upper bound, so it is checked before it becomes an index.
    if (const auto location = vui.chroma_sample_loc_type_top_field; location && sps.chroma_format_idc == 1)
        format.siting =
            *location < std::size(sitings420) ? sitings420[*location] : std::uint8_t{PictureFormat::Unknown};
    format.fullRange = vui.video_full_range_flag;
    format.color = {vui.colour_primaries, vui.transfer_characteristics, vui.matrix_coefficients};
    format.coding = codingLabel(sps);
    return format;
}

bool isIntraProfile(const SequenceParameterSet& sps)
{
    // High is left out on purpose of the flag test: constraint flag 3 does not make profile 100
    // intra here. CAVLC 4:4:4 Intra needs no flag.
    const bool hasIntraForm = sps.profile_idc == High10 || sps.profile_idc == High422 || sps.profile_idc == High444;
    return sps.profile_idc == CAVLC444Intra || (hasIntraForm && sps.constraintSetFlag(3));
}

unsigned reorderDepth(const SequenceParameterSet& sps)
{
    constexpr std::uint32_t maxDpbFrames = 16;
    // With picture order count type 2, output order equals decoding order.
    if (isIntraProfile(sps) || sps.pic_order_cnt_type == 2)
        return 0;
    const LevelLimit& limit = *std::find_if(std::begin(levelLimits), std::end(levelLimits),
                                            [&](const LevelLimit& row) { return sps.level_idc <= row.level_idc; });
    // Level 40 at 1920x1088 gives 32768 / (120 * 68) = 4 frames. This estimate counts only if the
    // VUI states no reorder depth; the cap of 16 holds for both.
    const std::uint32_t dpbFrames = limit.maxDpbMacroblocks / (sps.codedWidth() / 16 * (sps.codedHeight() / 16));
    const std::uint32_t inferred = std::max<std::uint32_t>(dpbFrames, sps.max_num_ref_frames);
    return std::min(sps.vui.max_num_reorder_frames.value_or(inferred), maxDpbFrames);
}

std::optional<RP2027Class> rp2027ClassOf(const SequenceParameterSet& sps, const Rational32& frameRate)
{
    constexpr std::uint32_t headerSize = 512;
    const bool is50Hz = frameRate == 25 || frameRate == 50;
    for (const RP2027Row& row : rp2027Rows) {
        if (row.profile != sps.profile_idc || row.width != sps.codedWidth() || row.height != sps.codedHeight())
            continue;
        // Interlaced 1920x1088 in High 4:2:2 at 25 Hz gives 0x01323100 + 1 + 1 and 512 + 568320 =
        // 568832 bytes. Rates other than 25 and 50 take the 60 Hz column.
        const std::uint32_t raster = row.height == 720 ? 8 : sps.frame_mbs_only_flag ? 3 : 1;
        return RP2027Class{pictureCodingLabel(0x0A, row.item + raster + (is50Hz ? 1 : 0)),
                           headerSize + (is50Hz ? row.codedSize50Hz : row.codedSize60Hz)};
    }
    return std::nullopt;
}

} // namespace MXF::SDK::Essence::MPEG::AVC
