#pragma once

#include "platform/MXF/DataIO/BitReader.h"

#include <cstdint>

/// The syntax of H.264. Fields have the names that the standard gives them.
namespace MXF::SDK::Essence::MPEG::AVC {

/// Table 7-1.
enum class NalUnitType : std::uint8_t {
    Slice = 1,
    PartitionA = 2,
    PartitionB = 3,
    PartitionC = 4,
    IDRSlice = 5,
    SEI = 6,
    SequenceParameterSet = 7,
    PictureParameterSet = 8,
    AccessUnitDelimiter = 9,
    EndOfSequence = 10,
    EndOfStream = 11,
    FillerData = 12,
    SequenceParameterSetExtension = 13,
    Prefix = 14,
    Reserved18 = 18,
    AuxiliarySlice = 19,
};

/// The byte that follows a start code.
struct NalUnitHeader {
    std::uint8_t nal_ref_idc = 0;
    NalUnitType nal_unit_type{};

    static constexpr NalUnitHeader fromByte(std::uint8_t byte)
    {
        return {static_cast<std::uint8_t>(byte >> 5 & 3), static_cast<NalUnitType>(byte & 0x1F)};
    }

    static NalUnitHeader load(DataIO::BitReader& reader) { return fromByte(reader.readBits(8)); }

    constexpr bool isIDR() const { return nal_unit_type == NalUnitType::IDRSlice; }

    /// Whether the unit starts with the header of a slice of the primary picture.
    constexpr bool hasSliceHeader() const
    {
        return isIDR() || nal_unit_type == NalUnitType::Slice || nal_unit_type == NalUnitType::PartitionA;
    }
};

} // namespace MXF::SDK::Essence::MPEG::AVC
