/*
 * Parses sequence and picture parameter sets from a bit reader into plain structures. The two
 * `load` functions walk the syntax in stream order and hand optional parts to helpers, which
 * advance the same reader. No field has a fixed position, so even values that nobody needs must be
 * consumed with their exact length, or everything after them is misread. Codes that must stay in
 * range go through `readBounded`, which throws and thereby abandons the whole set.
 */
#include "platform/MXF/Essence/AVC/ParameterSets.h"

#include "platform/MXF/Types/Enforce.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <string>

namespace MXF::SDK::Essence::MPEG::AVC {
namespace {

using DataIO::BitReader;

// For these profiles chroma format, bit depths and scaling lists follow the set's ID. A profile
// missing here would have those bits taken for log2_max_frame_num_minus4 and what comes after.
constexpr std::uint8_t profilesWithChromaFormat[] = {44, 83, 86, 100, 110, 118, 122, 128, 134, 135, 138, 139, 144, 244};

/// Well above the highest level, and small enough for sums and products of sizes to stay within 32 bits.
constexpr std::uint32_t maxSizeInMacroblocks = 2047;
// The largest picture has 2048 * 2048 = 4194304 map units.
constexpr std::uint32_t maxMapUnits = (maxSizeInMacroblocks + 1) * (maxSizeInMacroblocks + 1);

/// Table E-1, by aspect_ratio_idc.
constexpr std::uint8_t sampleAspectRatios[][2] = {
    {0, 0},   {1, 1},   {12, 11}, {10, 11}, {16, 11},  {40, 33}, {24, 11}, {20, 11}, {32, 11},
    {80, 33}, {18, 11}, {15, 11}, {64, 33}, {160, 99}, {4, 3},   {3, 2},   {2, 1},
};
// Announces that width and height follow explicitly, 16 bits each.
constexpr unsigned extendedSampleAspectRatio = 255;

// The codes are differences, and `scale` wraps modulo 256 as the standard asks. When it reaches 0
// the stream holds no more codes for this list, so the loop has to stop early: a first difference
// of -8 ends the list after one code.
void skipScalingList(BitReader& reader, int size)
{
    std::uint8_t scale = 8;
    for (int i = 0; i < size && scale != 0; ++i)
        scale += static_cast<std::uint8_t>(reader.readSignedExpGolomb());
}

void readChromaFormat(BitReader& reader, SequenceParameterSet& sps)
{
    sps.chroma_format_idc = readBounded(reader, 3, "chroma_format_idc");
    if (sps.chroma_format_idc == 3)
        sps.separate_colour_plane_flag = reader.readFlag();
    // Allows depths from 8 to 14 bits.
    sps.bit_depth_luma_minus8 = readBounded(reader, 6, "bit_depth_luma_minus8");
    sps.bit_depth_chroma_minus8 = readBounded(reader, 6, "bit_depth_chroma_minus8");
    reader.skipBits(1); // qpprime_y_zero_transform_bypass_flag
    sps.seq_scaling_matrix_present_flag = reader.readFlag();
    if (!sps.seq_scaling_matrix_present_flag)
        return;
    // The first six lists are 4x4 and the others 8x8; 4:4:4 has six of the latter instead of two.
    // A list whose flag is 0 takes up no further bits.
    for (int list = 0; list < (sps.chroma_format_idc == 3 ? 12 : 8); ++list) {
        if (reader.readFlag())
            skipScalingList(reader, list < 6 ? 16 : 64);
    }
}

// Type 2 has no fields of its own, so nothing more is read for it.
void readPictureOrder(BitReader& reader, SequenceParameterSet& sps)
{
    sps.pic_order_cnt_type = readBounded(reader, 2, "pic_order_cnt_type");
    if (sps.pic_order_cnt_type == 0) {
        sps.log2_max_pic_order_cnt_lsb_minus4 = readBounded(reader, 12, "log2_max_pic_order_cnt_lsb_minus4");
    } else if (sps.pic_order_cnt_type == 1) {
        sps.delta_pic_order_always_zero_flag = reader.readFlag();
        sps.offset_for_non_ref_pic = reader.readSignedExpGolomb();
        sps.offset_for_top_to_bottom_field = reader.readSignedExpGolomb();
        // The count comes first in the stream and sizes the vector; the bound of 255 also limits
        // the allocation.
        sps.offset_for_ref_frame.resize(readBounded(reader, 255, "num_ref_frames_in_pic_order_cnt_cycle"));
        for (std::int32_t& offset : sps.offset_for_ref_frame)
            offset = reader.readSignedExpGolomb();
    }
}

// Needs chroma format, picture size and frame_mbs_only_flag in `sps` already, as the crop units
// and coded size depend on them. The bounds leave at least one unit uncropped: 1920 samples in
// units of 2 allow a sum of left and right of at most 959.
void readCropping(BitReader& reader, SequenceParameterSet& sps)
{
    const std::uint32_t width = sps.codedWidth() / sps.cropUnitX() - 1;
    const std::uint32_t height = sps.codedHeight() / sps.cropUnitY() - 1;
    sps.frame_crop_left_offset = readBounded(reader, width, "frame_crop_left_offset");
    sps.frame_crop_right_offset = readBounded(reader, width - sps.frame_crop_left_offset, "frame_crop_right_offset");
    sps.frame_crop_top_offset = readBounded(reader, height, "frame_crop_top_offset");
    sps.frame_crop_bottom_offset = readBounded(reader, height - sps.frame_crop_top_offset, "frame_crop_bottom_offset");
}

// Codes from 17 to 254 leave the ratio in `vui` as it was. Code 0, meaning unspecified, stores
// 0:0.
void readSampleAspectRatio(BitReader& reader, VUIParameters& vui)
{
    const unsigned aspect_ratio_idc = reader.readBits(8);
    if (aspect_ratio_idc == extendedSampleAspectRatio) {
        vui.sar_width = reader.readBits(16);
        vui.sar_height = reader.readBits(16);
    } else if (aspect_ratio_idc < std::size(sampleAspectRatios)) {
        vui.sar_width = sampleAspectRatios[aspect_ratio_idc][0];
        vui.sar_height = sampleAspectRatios[aspect_ratio_idc][1];
    }
}

void readVideoSignalType(BitReader& reader, VUIParameters& vui)
{
    reader.skipBits(3); // video_format
    vui.video_full_range_flag = reader.readFlag();
    if (reader.readFlag()) {
        vui.colour_primaries = reader.readBits(8);
        vui.transfer_characteristics = reader.readBits(8);
        vui.matrix_coefficients = reader.readBits(8);
    }
}

/// Gives the highest bit rate of the HRD parameters (E.1.2), or 0 if their flag says that there are none.
std::uint64_t readHypotheticalDecoder(BitReader& reader)
{
    if (!reader.readFlag())
        return 0;
    const unsigned schedules = readBounded(reader, 31, "cpb_cnt_minus1") + 1;
    const unsigned bit_rate_scale = reader.readBits(4);
    reader.skipBits(4); // cpb_size_scale
    std::uint64_t bitRate = 0;
    for (unsigned i = 0; i < schedules; ++i) {
        // Computed in 64 bits because a 32-bit code may be shifted by up to 21. A code of 781249
        // with scale 0 gives 781250 << 6 = 50000000 bits per second. The added 1 keeps the result
        // above 0, so 0 can stand for absent parameters.
        bitRate = std::max(bitRate, (std::uint64_t{reader.readExpGolomb()} + 1) << (6 + bit_rate_scale));
        reader.readExpGolomb(); // cpb_size_value_minus1
        reader.skipBits(1);     // cbr_flag
    }
    reader.skipBits(std::uint64_t{4} * 5); // The lengths of the fields of the timing messages.
    return bitRate;
}

void readDecoderLimits(BitReader& reader, VUIParameters& vui)
{
    const std::uint64_t nalBitRate = readHypotheticalDecoder(reader);
    const std::uint64_t vclBitRate = readHypotheticalDecoder(reader);
    // The NAL rate is preferred, as it covers the whole stream of NAL units and not just the coded
    // slices. The result is 0 only if both parameter blocks are absent, which is exactly when
    // low_delay_hrd_flag is absent too.
    vui.maximumBitRate = nalBitRate != 0 ? nalBitRate : vclBitRate;
    if (vui.maximumBitRate != 0)
        reader.skipBits(1); // low_delay_hrd_flag
    reader.skipBits(1);     // pic_struct_present_flag
    if (reader.readFlag()) {
        reader.skipBits(1); // motion_vectors_over_pic_boundaries_flag
        // Two size limits and two motion vector ranges, none of them kept.
        for (int limit = 0; limit < 4; ++limit)
            reader.readExpGolomb();
        // Stays empty if the restriction flag is 0, in which case `reorderDepth` infers a depth.
        // The value is not bounded here; `reorderDepth` caps it.
        vui.max_num_reorder_frames = reader.readExpGolomb();
        reader.readExpGolomb(); // max_dec_frame_buffering
    }
}

// Each optional group is preceded by its own presence flag, so the order of these tests is the
// order of the stream.
void readVUI(BitReader& reader, VUIParameters& vui)
{
    if (reader.readFlag())
        readSampleAspectRatio(reader, vui);
    if (reader.readFlag())
        reader.skipBits(1); // overscan_appropriate_flag
    if (reader.readFlag())
        readVideoSignalType(reader, vui);
    if (reader.readFlag()) {
        vui.chroma_sample_loc_type_top_field = reader.readExpGolomb();
        // The location for the bottom field, which is not kept.
        reader.readExpGolomb();
    }
    if (reader.readFlag()) {
        vui.num_units_in_tick = reader.readBits(32);
        vui.time_scale = reader.readBits(32);
        vui.fixed_frame_rate_flag = reader.readFlag();
    }
    readDecoderLimits(reader, vui);
}

// Called only with more than one slice group. Just the map type and the change rate are kept; the
// rest is read to reach the fields behind it.
void readSliceGroups(BitReader& reader, PictureParameterSet& pps)
{
    const auto skipCodes = [&](unsigned count) {
        while (count-- > 0)
            reader.readExpGolomb();
    };
    pps.slice_group_map_type = readBounded(reader, 6, "slice_group_map_type");
    switch (pps.slice_group_map_type) {
    case 0: skipCodes(pps.num_slice_groups_minus1 + 1); break;
    case 1: break;
    // A pair of corners for each group but the last, which is the background.
    case 2: skipCodes(2 * pps.num_slice_groups_minus1); break;
    case 6:
        // One group number per map unit, in as many bits as the highest number needs: with 3
        // groups num_slice_groups_minus1 is 2, which takes 2 bits.
        reader.skipBits(std::uint64_t{readBounded(reader, maxMapUnits, "pic_size_in_map_units_minus1") + 1} *
                        std::bit_width(pps.num_slice_groups_minus1));
        break;
    // Types 3 to 5, as `readBounded` has refused anything above 6.
    default:
        reader.skipBits(1); // slice_group_change_direction_flag
        pps.slice_group_change_rate_minus1 = readBounded(reader, maxMapUnits, "slice_group_change_rate_minus1");
    }
}

} // namespace

// Accepts `maximum` itself. `field` serves only to name the culprit in the message of the
// exception.
std::uint32_t readBounded(BitReader& reader, std::uint32_t maximum, const char* field)
{
    const std::uint32_t value = reader.readExpGolomb();
    if (value > maximum)
        throw Exceptions::InvalidFormat("AVC " + std::string(field) + " is out of range: " + std::to_string(value) +
                                        ".");
    return value;
}

SequenceParameterSet SequenceParameterSet::load(BitReader& reader)
{
    SequenceParameterSet sps;
    sps.profile_idc = reader.readBits(8);
    sps.constraintFlags = reader.readBits(8);
    sps.level_idc = reader.readBits(8);
    sps.seq_parameter_set_id = readBounded(reader, 31, "seq_parameter_set_id");
    if (std::count(std::begin(profilesWithChromaFormat), std::end(profilesWithChromaFormat), sps.profile_idc))
        readChromaFormat(reader, sps);
    sps.log2_max_frame_num_minus4 = readBounded(reader, 12, "log2_max_frame_num_minus4");
    readPictureOrder(reader, sps);
    sps.max_num_ref_frames = readBounded(reader, 16, "max_num_ref_frames");
    reader.skipBits(1); // gaps_in_frame_num_value_allowed_flag
    sps.pic_width_in_mbs_minus1 = readBounded(reader, maxSizeInMacroblocks, "pic_width_in_mbs_minus1");
    sps.pic_height_in_map_units_minus1 = readBounded(reader, maxSizeInMacroblocks, "pic_height_in_map_units_minus1");
    sps.frame_mbs_only_flag = reader.readFlag();
    // The flag exists in the stream only if field coding is possible.
    if (!sps.frame_mbs_only_flag)
        sps.mb_adaptive_frame_field_flag = reader.readFlag();
    reader.skipBits(1); // direct_8x8_inference_flag
    if (reader.readFlag())
        readCropping(reader, sps);
    if (reader.readFlag())
        readVUI(reader, sps.vui);
    reader.alignToByte();
    return sps;
}

// Does not need the sequence set that it refers to. Reading ends before the optional 8x8 transform
// fields, whose number of scaling lists would depend on that set's chroma format.
PictureParameterSet PictureParameterSet::load(BitReader& reader)
{
    PictureParameterSet pps;
    pps.pic_parameter_set_id = readBounded(reader, 255, "pic_parameter_set_id");
    pps.seq_parameter_set_id = readBounded(reader, 31, "seq_parameter_set_id");
    pps.entropy_coding_mode_flag = reader.readFlag();
    // Together with the other presence flags here, decides which fields a slice header contains.
    pps.bottom_field_pic_order_in_frame_present_flag = reader.readFlag();
    pps.num_slice_groups_minus1 = readBounded(reader, 7, "num_slice_groups_minus1");
    if (pps.num_slice_groups_minus1 > 0)
        readSliceGroups(reader, pps);
    pps.num_ref_idx_l0_default_active_minus1 = readBounded(reader, 31, "num_ref_idx_l0_default_active_minus1");
    pps.num_ref_idx_l1_default_active_minus1 = readBounded(reader, 31, "num_ref_idx_l1_default_active_minus1");
    pps.weighted_pred_flag = reader.readFlag();
    pps.weighted_bipred_idc = reader.readBits(2);
    reader.readSignedExpGolomb(); // pic_init_qp_minus26
    reader.readSignedExpGolomb(); // pic_init_qs_minus26
    reader.readSignedExpGolomb(); // chroma_qp_index_offset
    pps.deblocking_filter_control_present_flag = reader.readFlag();
    reader.skipBits(1); // constrained_intra_pred_flag
    pps.redundant_pic_cnt_present_flag = reader.readFlag();
    reader.alignToByte();
    return pps;
}

} // namespace MXF::SDK::Essence::MPEG::AVC
