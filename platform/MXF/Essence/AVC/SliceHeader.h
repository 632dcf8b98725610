#pragma once

#include "platform/MXF/Essence/AVC/AVCBitSliceReader.h"
#include "platform/MXF/Essence/AVC/NalUnitHeader.h"
#include "platform/MXF/Essence/AVC/ParameterSets.h"

#include <cstdint>

namespace MXF::SDK::Essence::MPEG::AVC {

/// slice_type modulo 5.
enum class SliceType : std::uint8_t { P, B, I, SP, SI };

/// 7.3.3.
struct SliceHeader {
    /// Reads the whole header, from just after the NAL unit header, and leaves the reader at the first bit after it.
    /// Throws `InvalidFormat` for a value out of range or a parameter set that is not in the maps.
    static SliceHeader load(AVCBitSliceReader& reader, const NalUnitHeader& nal,
                            const SequenceParameterSetMap& sequenceSets, const PictureParameterSetMap& pictureSets);

    NalUnitHeader nal;
    std::uint32_t first_mb_in_slice = 0;
    SliceType slice_type = SliceType::I;
    std::uint8_t pic_parameter_set_id = 0;
    std::uint16_t frame_num = 0;
    bool field_pic_flag = false;
    bool bottom_field_flag = false;
    std::uint16_t idr_pic_id = 0;
    std::uint16_t pic_order_cnt_lsb = 0;
    std::int32_t delta_pic_order_cnt_bottom = 0;
    std::int32_t delta_pic_order_cnt[2] = {};
    std::uint8_t redundant_pic_cnt = 0;

    bool resetsReferences = false; ///< It has a memory_management_control_operation of 5.
    BitPosition idrPicIdPosition;  ///< Only in an IDR slice.
    BitPosition end;
    Templates::SharedPtr<const SequenceParameterSet> sequenceSet;

    bool isIntra() const { return slice_type == SliceType::I || slice_type == SliceType::SI; }
};

} // namespace MXF::SDK::Essence::MPEG::AVC
