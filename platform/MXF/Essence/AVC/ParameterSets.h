#pragma once

#include "platform/MXF/DataIO/BitReader.h"
#include "platform/MXF/Types/SharedPtr.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace MXF::SDK::Essence::MPEG::AVC {

/// Video usability information (E.1.1). What the stream leaves out has the value that the standard infers.
struct VUIParameters {
    std::uint16_t sar_width = 0; ///< Also for an aspect_ratio_idc of Table E-1; 0 if unspecified.
    std::uint16_t sar_height = 0;
    bool video_full_range_flag = false;
    std::uint8_t colour_primaries = 2;
    std::uint8_t transfer_characteristics = 2;
    std::uint8_t matrix_coefficients = 2;
    std::optional<std::uint8_t> chroma_sample_loc_type_top_field;
    std::uint32_t num_units_in_tick = 0; ///< 0 without timing information.
    std::uint32_t time_scale = 0;
    bool fixed_frame_rate_flag = false;
    std::uint64_t maximumBitRate = 0; ///< Bits a second by the NAL, or else the VCL, HRD parameters; 0 without.
    std::optional<std::uint32_t> max_num_reorder_frames;
};

/// 7.3.2.1.1.
struct SequenceParameterSet {
    /// Reads from just after the NAL unit header; a value out of range throws `InvalidFormat`.
    static SequenceParameterSet load(DataIO::BitReader& reader);

    std::uint8_t profile_idc = 0;
    std::uint8_t constraintFlags = 0; ///< The whole byte; constraint_set0_flag is its highest bit.
    std::uint8_t level_idc = 0;
    std::uint8_t seq_parameter_set_id = 0;
    std::uint8_t chroma_format_idc = 1;
    bool separate_colour_plane_flag = false;
    std::uint8_t bit_depth_luma_minus8 = 0;
    std::uint8_t bit_depth_chroma_minus8 = 0;
    bool seq_scaling_matrix_present_flag = false;
    std::uint8_t log2_max_frame_num_minus4 = 0;
    std::uint8_t pic_order_cnt_type = 0;
    std::uint8_t log2_max_pic_order_cnt_lsb_minus4 = 0;
    bool delta_pic_order_always_zero_flag = false;
    std::int32_t offset_for_non_ref_pic = 0;
    std::int32_t offset_for_top_to_bottom_field = 0;
    std::vector<std::int32_t> offset_for_ref_frame;
    std::uint8_t max_num_ref_frames = 0;
    std::uint32_t pic_width_in_mbs_minus1 = 0;
    std::uint32_t pic_height_in_map_units_minus1 = 0;
    bool frame_mbs_only_flag = true;
    bool mb_adaptive_frame_field_flag = false;
    std::uint32_t frame_crop_left_offset = 0;
    std::uint32_t frame_crop_right_offset = 0;
    std::uint32_t frame_crop_top_offset = 0;
    std::uint32_t frame_crop_bottom_offset = 0;
    VUIParameters vui;

    bool constraintSetFlag(unsigned index) const { return constraintFlags >> (7 - index) & 1; }
    unsigned chromaArrayType() const { return separate_colour_plane_flag ? 0 : chroma_format_idc; }

    /// Of the whole frame in luma samples, before cropping.
    std::uint32_t codedWidth() const { return 16 * (pic_width_in_mbs_minus1 + 1); }
    std::uint32_t codedHeight() const { return (frame_mbs_only_flag ? 16 : 32) * (pic_height_in_map_units_minus1 + 1); }

    /// The luma samples that one step of a crop offset stands for.
    std::uint32_t cropUnitX() const { return chromaArrayType() == 1 || chromaArrayType() == 2 ? 2 : 1; }
    std::uint32_t cropUnitY() const { return (chromaArrayType() == 1 ? 2 : 1) * (frame_mbs_only_flag ? 1 : 2); }
};

/// 7.3.2.2, as far as slice headers depend on it: the optional fields of the high profiles are left unread.
struct PictureParameterSet {
    /// Reads from just after the NAL unit header; a value out of range throws `InvalidFormat`.
    static PictureParameterSet load(DataIO::BitReader& reader);

    std::uint8_t pic_parameter_set_id = 0;
    std::uint8_t seq_parameter_set_id = 0;
    bool entropy_coding_mode_flag = false;
    bool bottom_field_pic_order_in_frame_present_flag = false;
    std::uint8_t num_slice_groups_minus1 = 0;
    std::uint8_t slice_group_map_type = 0;
    std::uint32_t slice_group_change_rate_minus1 = 0;
    std::uint8_t num_ref_idx_l0_default_active_minus1 = 0;
    std::uint8_t num_ref_idx_l1_default_active_minus1 = 0;
    bool weighted_pred_flag = false;
    std::uint8_t weighted_bipred_idc = 0;
    bool deblocking_filter_control_present_flag = false;
    bool redundant_pic_cnt_present_flag = false;
};

/// The sets in force, by their ids.
using SequenceParameterSetMap = std::map<std::uint8_t, Templates::SharedPtr<SequenceParameterSet>>;
using PictureParameterSetMap = std::map<std::uint8_t, Templates::SharedPtr<PictureParameterSet>>;

// The bytes of a NAL unit come as a sequence of pieces, each a contiguous sequence of bytes, where it spans blocks.

/// Appends the bytes of all pieces to `to`.
template <class Bytes>
void appendBytes(const Bytes& bytes, std::vector<std::uint8_t>& to)
{
    for (const auto& piece : bytes)
        to.insert(to.end(), piece.begin(), piece.end());
}

/// Whether the pieces of `bytes` hold `known` and no more, or with `zerosAfter` no more than zero bytes after it.
template <class Bytes>
bool holdsBytes(const Bytes& bytes, std::span<const std::uint8_t> known, bool zerosAfter = false)
{
    std::size_t at = 0;
    for (const auto& piece : bytes) {
        // As unsigned bytes: a piece of chars would compare those above 0x7F as negative numbers.
        const auto* next = reinterpret_cast<const std::uint8_t*>(std::to_address(piece.begin()));
        const auto size = static_cast<std::size_t>(piece.end() - piece.begin());
        const std::size_t compared = std::min(size, known.size() - at);
        if (!std::equal(next, next + compared, known.begin() + at))
            return false;
        if (compared < size &&
            (!zerosAfter || std::any_of(next + compared, next + size, [](std::uint8_t b) { return b != 0; })))
            return false;
        at += compared;
    }
    return at == known.size();
}

/// The set that was parsed last, with the bytes of its NAL unit. Intra-coded streams repeat the same sets in every
/// picture, and a set depends on nothing but its bytes, so the same bytes again need no parsing.
template <class Set>
class LastParsedSet {
public:
    /// The set of the NAL unit `bytes`, parsed by `parse` unless they are those of the last set.
    template <class Bytes, class Parse>
    Templates::SharedPtr<Set> take(const Bytes& bytes, Parse&& parse)
    {
        m_repeated = m_set && holdsBytes(bytes, m_bytes);
        if (m_repeated)
            return m_set;
        m_set.reset();
        auto set = std::make_shared<Set>(parse());
        m_bytes.clear();
        appendBytes(bytes, m_bytes);
        return m_set = std::move(set);
    }

    /// Whether the last `take` was given the bytes of the set before.
    bool repeated() const { return m_repeated; }

private:
    std::vector<std::uint8_t> m_bytes;
    Templates::SharedPtr<Set> m_set;
    bool m_repeated = false;
};

/// Reads ue(v) and throws `InvalidFormat`, naming the field, if it is above the maximum.
std::uint32_t readBounded(DataIO::BitReader& reader, std::uint32_t maximum, const char* field);

} // namespace MXF::SDK::Essence::MPEG::AVC
