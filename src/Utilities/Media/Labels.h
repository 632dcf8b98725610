/*
 * Builds 16-byte SMPTE universal labels as compile-time constants, so no start-up order between
 * source files matters. A `Node` supplies the bytes that a branch of a register shares, and a call
 * on it adds a version and a four-byte item; `fromHalves` then lays two 64-bit halves out as
 * bytes. The masks come from the same function: bits set to 1 are compared, the others ignored.
 * Versions differ even inside a family, so a label from a file needs a mask without byte 7 unless
 * the version is meant to count.
 */
#pragma once

#include "platform/MXF/Types/UniversalLabel.h"

#include <array>
#include <cstdint>

/// The universal labels that the library reads and writes, and the masks that compare a label with a family.
/// A label's version byte is the one met in files, whatever version a register lists.
namespace Vantrel::Utilities::EssenceUtilities::Labels {

using Label = MXF::SDK::Types::UniversalLabel;

namespace Private {

/// The label whose bytes 0 to 7 are `high` and 8 to 15 `low`, most significant byte first.
constexpr Label fromHalves(std::uint64_t high, std::uint64_t low)
{
    // Index i counts from the least significant byte: i = 0 fills bytes 7 and 15, and i = 7 fills
    // bytes 0 and 8. The cast drops the bits above the lowest eight.
    std::array<std::uint8_t, 16> bytes{};
    for (unsigned i = 0; i < 8; ++i) {
        bytes[7 - i] = static_cast<std::uint8_t>(high >> (8 * i));
        bytes[15 - i] = static_cast<std::uint8_t>(low >> (8 * i));
    }
    return Label(bytes);
}

/// A node of a register: it fixes all but a label's version (byte 7) and its item (bytes 12 to 15).
struct Node {
    // Both members are 64 bits wide because they are shifted inside 64-bit halves; `path << 32`
    // would be undefined for a 32-bit type.
    std::uint64_t category; ///< Byte 4.
    std::uint64_t path;     ///< Bytes 8 to 11.

    // The constant leaves bytes 4 and 7 at zero, so the category and the version can be or-ed in.
    // `trackKind(0x01, 0x01'00'00'00)` gives 06 0e 2b 34 04 01 01 01, then 01 03 02 02 01 00 00
    // 00. An item must be written with all four bytes, since a shorter literal would slide to the
    // right.
    constexpr Label operator()(std::uint8_t version, std::uint32_t item) const
    {
        return fromHalves(0x06'0e'2b'34'00'01'01'00 | category << 24 | version, path << 32 | item);
    }
};

// Nodes whose path begins with 0e or 0f are private or experimental. They may reuse the items of a
// registered node, and then only bytes 8 to 11 keep the labels apart.
inline constexpr Node trackKind{0x04, 0x01'03'02'02};
inline constexpr Node container{0x04, 0x0d'01'03'01};
inline constexpr Node pictureCoding{0x04, 0x04'01'02'02};
inline constexpr Node sonyPictureCoding{0x04, 0x0e'06'41'02};
inline constexpr Node zuvoPictureCoding{0x04, 0x0e'04'02'01};
// Uncompressed and compressed sound differ in byte 11 alone.
inline constexpr Node uncompressedSoundCoding{0x04, 0x04'02'02'01};
inline constexpr Node compressedSoundCoding{0x04, 0x04'02'02'02};
inline constexpr Node experimentalSoundCoding{0x04, 0x0f'02'02'02};
inline constexpr Node color{0x04, 0x04'01'01'01};
// The one node with category 01, which SMPTE ST 336 gives to dictionary items; 04 marks labels.
// Its results name a metadata property and are not values of it.
inline constexpr Node pictureProperty{0x01, 0x04'01'02'01};
inline constexpr Node sonyColor{0x04, 0x0e'06'04'01};
inline constexpr Node zuvoColor{0x04, 0x0e'04'05'01};

// Byte 14 is ignored but byte 15 is still compared: the items 02 06 01 00 and 02 06 03 00 match
// each other, while a different last byte does not.
inline constexpr Label exceptVersionAndByte14 = fromHalves(0xffffffffffffff00, 0xffffffffffff00ff);
inline constexpr Label exceptVersionAndLastTwo = fromHalves(0xffffffffffffff00, 0xffffffffffff0000);
inline constexpr Label exceptVersionAndLast = fromHalves(0xffffffffffffff00, 0xffffffffffffff00);
inline constexpr Label exceptVersion = fromHalves(0xffffffffffffff00, 0xffffffffffffffff);
// Compares the lower half of byte 13 and bytes 14 and 15, nothing before them, so not even the
// SMPTE prefix has to agree.
inline constexpr Label lastTwentyBits = fromHalves(0x0000000000000000, 0x00000000000fffff);
// The one mask that also compares the version.
inline constexpr Label everything = fromHalves(0xffffffffffffffff, 0xffffffffffffffff);
// The cut runs through byte 13: its upper half is compared, its lower half is not.
inline constexpr Label exceptVersionAndLastTwentyBits = fromHalves(0xffffffffffffff00, 0xfffffffffff00000);
inline constexpr Label exceptVersionAndLastThree = fromHalves(0xffffffffffffff00, 0xffffffffff000000);

} // namespace Private

// Built directly from halves, since a `Node` would put the SMPTE prefix into the first bytes.
inline constexpr Label NULL_UL = Private::fromHalves(0, 0);

// Data definitions of tracks.
inline constexpr Label PICTURE_ESSENCE_TRACK_UL = Private::trackKind(0x01, 0x01'00'00'00);
// Only byte 12 tells the three track kinds apart: 01 picture, 02 sound, 03 data.
inline constexpr Label SOUND_ESSENCE_TRACK_UL = Private::trackKind(0x01, 0x02'00'00'00);
inline constexpr Label DATA_ESSENCE_TRACK_UL = Private::trackKind(0x01, 0x03'00'00'00);

// Essence containers: the MXF generic container and its mappings.
inline constexpr Label BWAVE_ESSENCE_CONTAINER_UL = Private::container(0x01, 0x02'06'01'00);
// Byte 13 names the mapping: 01 for D-10, 02 DV, 04 MPEG elementary streams, 06 AES3 and BWF, 0c
// JPEG 2000, 0d VBI, 0e ancillary data, 11 VC-3 and 7f multiple wrappings. Byte 14 holds the
// variant within it. A new label has to keep that division, because the container masks cut
// between these bytes.
inline constexpr Label MXF_GC_FRAME_WRAPPED_AES3_AUDIO_DATA_UL = Private::container(0x01, 0x02'06'03'00);
// The DV variants are numbered in byte 14: 01 to 04 and 3f for the IEC kinds, 40 and 41 for
// DV-based 25 Mbit/s, 50 and 51 for 50, and 60 to 63 for 100. Under
// `DV_ESSENCE_CONTAINER_GENERIC_UL_MASK` they all match this label; the implementation mask tells
// them apart.
inline constexpr Label DV_ESSENCE_CONTAINER_GENERIC_UL = Private::container(0x01, 0x02'02'00'00);
inline constexpr Label DV_ESSENCE_CONTAINER_IEC_DV_25MBPS_525_I_UL = Private::container(0x01, 0x02'02'01'00);
inline constexpr Label DV_ESSENCE_CONTAINER_IEC_DV_25MBPS_625_I_UL = Private::container(0x01, 0x02'02'02'00);
inline constexpr Label DV_ESSENCE_CONTAINER_IEC_DV_25MBPS_525_I_322M_COMPAT_UL =
    Private::container(0x01, 0x02'02'03'00);
inline constexpr Label DV_ESSENCE_CONTAINER_IEC_DV_25MBPS_625_I_322M_COMPAT_UL =
    Private::container(0x01, 0x02'02'04'00);
inline constexpr Label DV_ESSENCE_CONTAINER_IEC_DV_UNDEFINED_UL = Private::container(0x01, 0x02'02'3f'00);
inline constexpr Label DV_ESSENCE_CONTAINER_DV_BASED_25MBPS_525_I_UL = Private::container(0x01, 0x02'02'40'00);
inline constexpr Label DV_ESSENCE_CONTAINER_DV_BASED_25MBPS_625_I_UL = Private::container(0x01, 0x02'02'41'00);
inline constexpr Label DV_ESSENCE_CONTAINER_DV_BASED_50MBPS_525_I_UL = Private::container(0x01, 0x02'02'50'00);
inline constexpr Label DV_ESSENCE_CONTAINER_DV_BASED_50MBPS_625_I_UL = Private::container(0x01, 0x02'02'51'00);
inline constexpr Label DV_ESSENCE_CONTAINER_DV_BASED_100MBPS_1080_5994_I_UL = Private::container(0x01, 0x02'02'60'00);
inline constexpr Label DV_ESSENCE_CONTAINER_DV_BASED_100MBPS_1080_50_I_UL = Private::container(0x01, 0x02'02'61'00);
inline constexpr Label DV_ESSENCE_CONTAINER_DV_BASED_100MBPS_720_5994_P_UL = Private::container(0x01, 0x02'02'62'00);
inline constexpr Label DV_ESSENCE_CONTAINER_DV_BASED_100MBPS_720_50_P_UL = Private::container(0x01, 0x02'02'63'00);
// The only container here whose last byte is not 00. `GENERIC_ESSENCE_CONTAINER_UL_MASK` compares
// that byte but not byte 14, so a label with a value other than 60 there still matches.
inline constexpr Label MPEG_ES_VIDEO_SID_0_CONTAINER_UL = Private::container(0x02, 0x02'04'60'01);
inline constexpr Label MULTIPLE_WRAPPINGS_CONTAINER_UL = Private::container(0x03, 0x02'7f'01'00);
inline constexpr Label VC3_ESSENCE_CONTAINER_UL = Private::container(0x0a, 0x02'11'01'00);
// Frame and clip wrapping differ in byte 14, which `J2K_ESSENCE_CONTAINER_UL_MASK` ignores; code
// that needs the wrapping must look at that byte.
inline constexpr Label J2K_FRAME_WRAPPED_ESSENCE_CONTAINER_UL = Private::container(0x07, 0x02'0c'01'00);
inline constexpr Label J2K_CLIP_WRAPPED_ESSENCE_CONTAINER_UL = Private::container(0x07, 0x02'0c'02'00);
inline constexpr Label ANC_ESSENCE_CONTAINER_UL = Private::container(0x09, 0x02'0e'00'00);
inline constexpr Label VBI_ESSENCE_CONTAINER_UL = Private::container(0x09, 0x02'0d'00'00);
inline constexpr Label MXF_GC_SMPTE_D_10_Mappings_UL = Private::container(0x01, 0x02'01'00'00);

// Picture essence codings.
inline constexpr Label D10_50MBPS_25I_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x01, 0x01'02'01'01);
// Byte 15 combines bit rate and frame rate: 01 and 02 are 50 Mbit/s at 25 and 30 frames, 03 and 04
// are 40 Mbit/s, 05 and 06 are 30 Mbit/s. `D10_PICTURE_ESSENCE_CODING_UL_MASK` therefore keeps the
// last byte.
inline constexpr Label D10_50MBPS_30I_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x01, 0x01'02'01'02);
inline constexpr Label D10_40MBPS_25I_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x01, 0x01'02'01'03);
inline constexpr Label D10_40MBPS_30I_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x01, 0x01'02'01'04);
inline constexpr Label D10_30MBPS_25I_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x01, 0x01'02'01'05);
inline constexpr Label D10_30MBPS_30I_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x01, 0x01'02'01'06);
// Byte 13 is 00 without DV compression, 01 for IEC DV and 02 for DV-based; byte 14 counts the
// formats within each.
inline constexpr Label DV_COMPRESSION_NOT_USED_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x01, 0x02'00'00'00);
inline constexpr Label DV_COMPRESSION_IEC_DV_25MBPS_UNDEFINED_UL = Private::pictureCoding(0x01, 0x02'01'00'00);
inline constexpr Label DV_COMPRESSION_IEC_DV_25MBPS_525_I_5994_UL = Private::pictureCoding(0x01, 0x02'01'01'00);
inline constexpr Label DV_COMPRESSION_IEC_DV_25MBPS_625_I_50_UL = Private::pictureCoding(0x01, 0x02'01'02'00);
inline constexpr Label DV_COMPRESSION_IEC_DV_25MBPS_525_I_5994_RQ_UL = Private::pictureCoding(0x01, 0x02'01'03'00);
inline constexpr Label DV_COMPRESSION_IEC_DV_25MBPS_625_I_50_RQ_UL = Private::pictureCoding(0x01, 0x02'01'04'00);
inline constexpr Label DV_COMPRESSION_DV_BASED_UNDEFINED_UL = Private::pictureCoding(0x01, 0x02'02'00'00);
inline constexpr Label DV_COMPRESSION_DV_BASED_25MBPS_525_I_5994_UL = Private::pictureCoding(0x01, 0x02'02'01'00);
inline constexpr Label DV_COMPRESSION_DV_BASED_25MBPS_625_I_50_UL = Private::pictureCoding(0x01, 0x02'02'02'00);
inline constexpr Label DV_COMPRESSION_DV_BASED_50MBPS_525_I_5994_UL = Private::pictureCoding(0x01, 0x02'02'03'00);
inline constexpr Label DV_COMPRESSION_DV_BASED_50MBPS_625_I_50_UL = Private::pictureCoding(0x01, 0x02'02'04'00);
inline constexpr Label DV_COMPRESSION_DV_BASED_100MBPS_1080_I_5994_UL = Private::pictureCoding(0x01, 0x02'02'05'00);
inline constexpr Label DV_COMPRESSION_DV_BASED_100MBPS_1080_I_50_UL = Private::pictureCoding(0x01, 0x02'02'06'00);
inline constexpr Label DV_COMPRESSION_DV_BASED_100MBPS_720_P_5994_UL = Private::pictureCoding(0x01, 0x02'02'07'00);
inline constexpr Label DV_COMPRESSION_DV_BASED_100MBPS_720_P_50_UL = Private::pictureCoding(0x01, 0x02'02'08'00);
// In the MPEG-2 labels below, byte 13 gives profile and level (02 to 05) and byte 14 the kind of
// pictures: 00 for the node itself, 02 I-frame, 03 long GOP, 04 no I-frame. The three HL and H14
// family masks drop bytes 14 and 15, so the variants match their node.
inline constexpr Label MPEG_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x03, 0x01'00'00'00);
// The version is 01 here but 03 in the three variants, so a comparison that includes byte 7 would
// separate them from their node.
inline constexpr Label MPEG_2_422P_ML_NODE_UL = Private::pictureCoding(0x01, 0x01'02'00'00);
inline constexpr Label MPEG_2_422P_ML_I_Frame_UL = Private::pictureCoding(0x03, 0x01'02'02'00);
inline constexpr Label MPEG_2_422P_ML_Long_GOP_UL = Private::pictureCoding(0x03, 0x01'02'03'00);
inline constexpr Label MPEG_2_422P_ML_No_I_Frame_UL = Private::pictureCoding(0x03, 0x01'02'04'00);
inline constexpr Label MPEG_2_MP_HL_NODE_UL = Private::pictureCoding(0x03, 0x01'03'00'00);
inline constexpr Label MPEG_2_MP_HL_I_Frame_UL = Private::pictureCoding(0x03, 0x01'03'02'00);
inline constexpr Label MPEG_2_MP_HL_Long_GOP_UL = Private::pictureCoding(0x03, 0x01'03'03'00);
inline constexpr Label MPEG_2_MP_HL_No_I_Frame_UL = Private::pictureCoding(0x03, 0x01'03'04'00);
inline constexpr Label MPEG_2_422P_HL_NODE_UL = Private::pictureCoding(0x03, 0x01'04'00'00);
inline constexpr Label MPEG_2_422P_HL_I_Frame_UL = Private::pictureCoding(0x03, 0x01'04'02'00);
inline constexpr Label MPEG_2_422P_HL_Long_GOP_UL = Private::pictureCoding(0x03, 0x01'04'03'00);
inline constexpr Label MPEG_2_422P_HL_No_I_Frame_UL = Private::pictureCoding(0x03, 0x01'04'04'00);
inline constexpr Label MPEG_2_MP_H14_NODE_UL = Private::pictureCoding(0x08, 0x01'05'00'00);
inline constexpr Label MPEG_2_MP_H14_I_Frame_UL = Private::pictureCoding(0x08, 0x01'05'02'00);
inline constexpr Label MPEG_2_MP_H14_Long_GOP_UL = Private::pictureCoding(0x08, 0x01'05'03'00);
inline constexpr Label MPEG_2_MP_H14_No_I_Frame_UL = Private::pictureCoding(0x08, 0x01'05'04'00);
// Byte 13 is the compression ID less 1234: 1235 gives 01, 1250 gives 16, which is hex 10, and 1274
// gives hex 28. The version follows no such rule; it is 0a for some IDs and 0d for others.
inline constexpr Label VC3_COMPRESSION_ID_1235_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0a, 0x71'01'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1237_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0a, 0x71'03'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1238_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0a, 0x71'04'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1241_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0a, 0x71'07'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1242_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0a, 0x71'08'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1243_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0a, 0x71'09'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1244_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0d, 0x71'0a'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1250_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0a, 0x71'10'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1251_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0a, 0x71'11'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1252_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0a, 0x71'12'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1253_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0a, 0x71'13'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1256_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0d, 0x71'16'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1258_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0d, 0x71'18'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1259_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0d, 0x71'19'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1260_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0d, 0x71'1a'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1270_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0d, 0x71'24'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1271_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0d, 0x71'25'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1272_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0d, 0x71'26'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1273_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0d, 0x71'27'00'00);
inline constexpr Label VC3_COMPRESSION_ID_1274_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x0d, 0x71'28'00'00);
// `QVXUNCOMPRESSED_PICTURE_ESSENCE_CODING_UL_MASK` compares every byte, so a label with a version
// other than 0d does not match these two.
inline constexpr Label QVXUNCOMPRESSED_STANDARDFORMAT_PICTURE_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0d, 0x03'07'01'00);
inline constexpr Label QVXUNCOMPRESSED_FIXEDPOINTFORMAT_PICTURE_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0d, 0x03'07'02'00);
// Byte 14 separates the digital cinema group (01) from the 2K (02) and 4K (03) IMF profiles, and
// byte 15 picks the profile. The undefined coding and the first digital cinema profile, 03 01 01
// 00 and 03 01 01 01, differ in the last byte only, so a mask without it would merge them.
inline constexpr Label J2K_UNDEFINED_PICTURE_ESSENCE_CODING_UL = Private::pictureCoding(0x07, 0x03'01'01'00);
inline constexpr Label J2K_DIGITAL_CINEMA_PROFILE_PICTURE_ESSENCE_CODING_UL =
    Private::pictureCoding(0x07, 0x03'01'01'01);
inline constexpr Label J2K_AMD_2K_DIGITAL_CINEMA_PROFILE_PICTURE_ESSENCE_CODING_UL =
    Private::pictureCoding(0x09, 0x03'01'01'03);
inline constexpr Label J2K_AMD_4K_DIGITAL_CINEMA_PROFILE_PICTURE_ESSENCE_CODING_UL =
    Private::pictureCoding(0x09, 0x03'01'01'04);
inline constexpr Label J2K_UNDEFINED_DIGITAL_CINEMA_PROFILE_PICTURE_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0a, 0x03'01'01'7f);
inline constexpr Label J2K_IMF_2K_SINGLE_TILE_LOSSY_ML_4_SL_2_PICTURE_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0d, 0x03'01'02'0a);
inline constexpr Label J2K_IMF_2K_SINGLE_TILE_LOSSY_ML_5_SL_3_PICTURE_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0d, 0x03'01'02'0e);
inline constexpr Label J2K_IMF_4K_SINGLE_TILE_LOSSY_ML_6_SL_3_PICTURE_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0d, 0x03'01'03'12);
inline constexpr Label J2K_IMF_4K_SINGLE_TILE_LOSSY_ML_7_SL_4_PICTURE_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0d, 0x03'01'03'18);
// Byte 14 counts the six variants from 01 to 06. The private labels for the same variants further
// down use the same numbers, with 11 instead of 06 in byte 13.
inline constexpr Label PRORES_422_PROXY_UL = Private::pictureCoding(0x0d, 0x03'06'01'00);
inline constexpr Label PRORES_422_LT_UL = Private::pictureCoding(0x0d, 0x03'06'02'00);
inline constexpr Label PRORES_422_UL = Private::pictureCoding(0x0d, 0x03'06'03'00);
inline constexpr Label PRORES_422_HQ_UL = Private::pictureCoding(0x0d, 0x03'06'04'00);
inline constexpr Label PRORES_4444_UL = Private::pictureCoding(0x0d, 0x03'06'05'00);
inline constexpr Label PRORES_4444_XQ_UL = Private::pictureCoding(0x0d, 0x03'06'06'00);
// Intra codings carry 32 in byte 13 and predictive ones 31. Among the intra codings, byte 14 ends
// in 0 for an unconstrained profile and in 1 for a fixed class: 21 for 50 Mbit/s and 31 for 100.
// Byte 12 is 01 as in the MPEG-2 labels, so byte 13 is needed to tell the two standards apart.
inline constexpr Label AVC_INTRA_COMPRESSION_HIGH_10_UNCONSTRAINED_UL = Private::pictureCoding(0x0a, 0x01'32'20'01);
// Byte 15 states raster, scan and rate, with the same code in both classes: 01 and 02 for 1080i at
// 59.94 and 50, 03 and 04 for 1080p at 29.97 and 25, 08 and 09 for 720p at 59.94 and 50.
inline constexpr Label AVC_INTRA_COMPRESSION_50MBPS_1080_I_5994_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0a, 0x01'32'21'01);
inline constexpr Label AVC_INTRA_COMPRESSION_50MBPS_1080_I_50_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0a, 0x01'32'21'02);
inline constexpr Label AVC_INTRA_COMPRESSION_50MBPS_1080_P_2997_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0a, 0x01'32'21'03);
inline constexpr Label AVC_INTRA_COMPRESSION_50MBPS_1080_P_25_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0a, 0x01'32'21'04);
inline constexpr Label AVC_INTRA_COMPRESSION_50MBPS_720_P_5994_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0a, 0x01'32'21'08);
inline constexpr Label AVC_INTRA_COMPRESSION_50MBPS_720_P_50_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0a, 0x01'32'21'09);
inline constexpr Label AVC_INTRA_COMPRESSION_HIGH_422_UNCONSTRAINED_UL = Private::pictureCoding(0x0a, 0x01'32'30'01);
inline constexpr Label AVC_INTRA_COMPRESSION_100MBPS_1080_I_5994_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0a, 0x01'32'31'01);
inline constexpr Label AVC_INTRA_COMPRESSION_100MBPS_1080_I_50_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0a, 0x01'32'31'02);
inline constexpr Label AVC_INTRA_COMPRESSION_100MBPS_1080_P_2997_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0a, 0x01'32'31'03);
inline constexpr Label AVC_INTRA_COMPRESSION_100MBPS_1080_P_25_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0a, 0x01'32'31'04);
inline constexpr Label AVC_INTRA_COMPRESSION_100MBPS_720_P_5994_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0a, 0x01'32'31'08);
inline constexpr Label AVC_INTRA_COMPRESSION_100MBPS_720_P_50_ESSENCE_CODING_UL =
    Private::pictureCoding(0x0a, 0x01'32'31'09);
inline constexpr Label AVC_INTRA_COMPRESSION_HIGH_444_UNCONSTRAINED_UL = Private::pictureCoding(0x0d, 0x01'32'40'01);
inline constexpr Label AVC_INTRA_COMPRESSION_CAVLC_444_UNCONSTRAINED_UL = Private::pictureCoding(0x0d, 0x01'32'50'01);
// Byte 14 alone tells the predictive profiles apart; 10 and 11 are baseline and constrained
// baseline.
inline constexpr Label AVC_PREDICTIVE_COMPRESSION_BASELINE_UNCONSTRAINED_UL =
    Private::pictureCoding(0x0d, 0x01'31'10'01);
inline constexpr Label AVC_PREDICTIVE_COMPRESSION_CONSTRAINED_BASELINE_UNCONSTRAINED_UL =
    Private::pictureCoding(0x0d, 0x01'31'11'01);
inline constexpr Label AVC_PREDICTIVE_COMPRESSION_MAIN_UNCONSTRAINED_UL = Private::pictureCoding(0x0d, 0x01'31'20'01);
inline constexpr Label AVC_PREDICTIVE_COMPRESSION_EXTENDED_UNCONSTRAINED_UL =
    Private::pictureCoding(0x0d, 0x01'31'30'01);
inline constexpr Label AVC_PREDICTIVE_COMPRESSION_HIGH_UNCONSTRAINED_UL = Private::pictureCoding(0x0d, 0x01'31'40'01);
inline constexpr Label AVC_PREDICTIVE_COMPRESSION_HIGH_10_UNCONSTRAINED_UL =
    Private::pictureCoding(0x0d, 0x01'31'50'01);
inline constexpr Label AVC_PREDICTIVE_COMPRESSION_HIGH_422_UNCONSTRAINED_UL =
    Private::pictureCoding(0x0d, 0x01'31'60'01);
inline constexpr Label AVC_PREDICTIVE_COMPRESSION_HIGH_444_UNCONSTRAINED_UL =
    Private::pictureCoding(0x0d, 0x01'31'70'01);
inline constexpr Label ACES_MONOSCOPIC_UNCOMPRESSED_CODING = Private::pictureCoding(0x0d, 0x03'04'01'00);
inline constexpr Label ACES_MONOSCOPIC_UNCOMPRESSED_WITH_ALPHA_CODING = Private::pictureCoding(0x0d, 0x03'04'02'00);

// Picture codings under Sony's private node.
inline constexpr Label SONY_PRIVATE_MPEG_2_MP_HL_LongGOP_OverCrank_UL = Private::sonyPictureCoding(0x03, 0x01'03'03'01);
// The items repeat those of the registered long-GOP labels with 01 instead of 00 in byte 15: 01 05
// 03 01 against 01 05 03 00. The family masks compare bytes 8 to 11 and so do not match these with
// the registered nodes. `MPEG_PICTURE_ESSENCE_CODING_UL_MASK` skips the node and sees only the
// different last byte.
inline constexpr Label SONY_PRIVATE_MPEG_2_MP_H14_LongGOP_OverCrank_UL =
    Private::sonyPictureCoding(0x03, 0x01'05'03'01);
inline constexpr Label SONY_PRIVATE_MPEG_2_422P_HL_LongGOP_OverCrank_UL =
    Private::sonyPictureCoding(0x03, 0x01'04'03'01);

// Picture codings under Zuvo's private node.
inline constexpr Label ZUVO_PROPRIETARY_JFIF_10_1_720x243_5994_I = Private::zuvoPictureCoding(0x01, 0x02'01'01'03);
// In these JFIF labels byte 14 follows the part of the name after `JFIF`: 01 for 10_1, 02 for
// 15_1s, 03 for 14_1 and 04 for 10_1m. Byte 15 tells the rasters apart.
inline constexpr Label ZUVO_PROPRIETARY_JFIF_10_1_720x288_50_I = Private::zuvoPictureCoding(0x01, 0x02'01'01'04);
inline constexpr Label ZUVO_PROPRIETARY_JFIF_10_1m_288x243_2997_I = Private::zuvoPictureCoding(0x01, 0x02'01'04'01);
inline constexpr Label ZUVO_PROPRIETARY_JFIF_10_1m_288x288_25_I = Private::zuvoPictureCoding(0x01, 0x02'01'04'02);
inline constexpr Label ZUVO_PROPRIETARY_JFIF_14_1_720x486_P = Private::zuvoPictureCoding(0x01, 0x02'01'03'07);
inline constexpr Label ZUVO_PROPRIETARY_JFIF_14_1_720x576_P = Private::zuvoPictureCoding(0x01, 0x02'01'03'08);
inline constexpr Label ZUVO_PROPRIETARY_JFIF_15_1s_352x243_2997_I = Private::zuvoPictureCoding(0x01, 0x02'01'02'01);
inline constexpr Label ZUVO_PROPRIETARY_JFIF_15_1s_352x288_25_I = Private::zuvoPictureCoding(0x01, 0x02'01'02'02);
// The node and byte 13 differ from the registered labels, and
// `PRORES_PICTURE_ESSENCE_CODING_UL_MASK` compares both, so a reader has to test for each family
// separately.
inline constexpr Label ZUVO_PROPRIETARY_PRORES_422_PROXY_UL = Private::zuvoPictureCoding(0x01, 0x02'11'01'00);
inline constexpr Label ZUVO_PROPRIETARY_PRORES_422_LT_UL = Private::zuvoPictureCoding(0x01, 0x02'11'02'00);
inline constexpr Label ZUVO_PROPRIETARY_PRORES_422_UL = Private::zuvoPictureCoding(0x01, 0x02'11'03'00);
inline constexpr Label ZUVO_PROPRIETARY_PRORES_422_HQ_UL = Private::zuvoPictureCoding(0x01, 0x02'11'04'00);
inline constexpr Label ZUVO_PROPRIETARY_PRORES_4444_UL = Private::zuvoPictureCoding(0x01, 0x02'11'05'00);
inline constexpr Label ZUVO_PROPRIETARY_PRORES_4444_XQ_UL = Private::zuvoPictureCoding(0x01, 0x02'11'06'00);
inline constexpr Label ZUVO_COMPRESSED_PICTURE_UNDEFINED_CODING_UL = Private::zuvoPictureCoding(0x01, 0x02'7f'00'00);

// Uncompressed sound codings.
inline constexpr Label SMPTE382_UNCOMPRESSED_SOUND_ESSENCE_CODING_UL =
    Private::uncompressedSoundCoding(0x0a, 0x01'00'00'00);
// Byte 12 separates these two from the ST 382 coding: 7e and 7f against 01.
// `GENERIC_UNCOMPRESSED_SOUND_CODING_MASK` compares nothing after that byte, which is enough here.
inline constexpr Label AIFF_UNCOMPRESSED_SOUND_CODING = Private::uncompressedSoundCoding(0x0a, 0x7e'00'00'00);
inline constexpr Label UNDEFINED_UNCOMPRESSED_SOUND_CODING = Private::uncompressedSoundCoding(0x0a, 0x7f'00'00'00);

// Compressed sound codings.
inline constexpr Label MPEG1_LAYER2_SOUND_ESSENCE_CODING = Private::compressedSoundCoding(0x01, 0x03'02'05'00);
inline constexpr Label MPEG1_LAYER3_SOUND_ESSENCE_CODING = Private::compressedSoundCoding(0x0d, 0x04'01'03'00);
// Byte 13 is the MPEG generation, 03 for MPEG-2 and 04 for MPEG-4, and byte 14 the AAC variant, so
// `MPEG_AAC_SOUND_ESSENCE_CODING_MASK` keeps both and drops only the version and byte 15.
inline constexpr Label MPEG2_AAC_LC_SOUND_ESSENCE_CODING = Private::compressedSoundCoding(0x0d, 0x04'03'01'00);
inline constexpr Label MPEG2_AAC_LC_SBR_SOUND_ESSENCE_CODING = Private::compressedSoundCoding(0x0d, 0x04'03'02'00);
inline constexpr Label MPEG4_AAC_LC_SOUND_ESSENCE_CODING = Private::compressedSoundCoding(0x0d, 0x04'04'01'00);
inline constexpr Label MPEG4_AAC_LC_SBR_SOUND_ESSENCE_CODING = Private::compressedSoundCoding(0x0d, 0x04'04'02'00);
inline constexpr Label MPEG4_AAC_SBR_PS_SOUND_ESSENCE_CODING = Private::compressedSoundCoding(0x0d, 0x04'04'03'00);
// Shares 03 02 with MPEG-1 layer 2; byte 14, 1c against 05, is what separates them.
inline constexpr Label DOLBY_E_SOUND_ESSENCE_CODING = Private::compressedSoundCoding(0x01, 0x03'02'1c'00);
// The experimental sound coding below has the same version and item. Only byte 8, 04 here and 0f
// there, distinguishes the two, so a mask for either must cover it.
inline constexpr Label ALAW_CODED_AUDIO_DEFAULT = Private::compressedSoundCoding(0x03, 0x03'01'01'00);

// A sound coding under the experimental node.
inline constexpr Label SONY_PLUGIN_EXPERIMENTAL_UNCOMPRESSED_SOUND_CODING =
    Private::experimentalSoundCoding(0x03, 0x03'01'01'00);

// Transfer characteristics, coding equations and colour primaries.
inline constexpr Label TRANSFER_CHARACTERISTIC_ITU470_PAL = Private::color(0x01, 0x01'01'00'00);
// Byte 12 gives the kind: 01 transfer characteristic, 02 coding equations, 03 primaries; byte 13
// numbers the values within it. `TRANSFER_CHARACTERISTIC_UL_MASK` compares both bytes, so the same
// number under another kind, such as 01 02 and 02 02 for ITU-R 709, does not match.
inline constexpr Label TRANSFER_CHARACTERISTIC_ITU709 = Private::color(0x01, 0x01'02'00'00);
inline constexpr Label TRANSFER_CHARACTERISTIC_SMPTE240M = Private::color(0x01, 0x01'03'00'00);
inline constexpr Label TRANSFER_CHARACTERISTIC_SMPTE274M_296M = Private::color(0x01, 0x01'04'00'00);
inline constexpr Label TRANSFER_CHARACTERISTIC_ITU1361 = Private::color(0x06, 0x01'05'00'00);
inline constexpr Label TRANSFER_CHARACTERISTIC_LINEAR = Private::color(0x06, 0x01'06'00'00);
inline constexpr Label TRANSFER_CHARACTERISTIC_SMPTE_DC28_DCDM = Private::color(0x08, 0x01'07'00'00);
inline constexpr Label TRANSFER_CHARACTERISTIC_IEC6196624_xvYCC = Private::color(0x0d, 0x01'08'00'00);
inline constexpr Label TRANSFER_CHARACTERISTIC_ITU2020 = Private::color(0x0e, 0x01'09'00'00);
inline constexpr Label TRANSFER_CHARACTERISTIC_SMPTE_ST_2084 = Private::color(0x0d, 0x01'0a'00'00);
inline constexpr Label TRANSFER_CHARACTERISTIC_ARIB_B67 = Private::color(0x0d, 0x01'0b'00'00);
inline constexpr Label CODING_EQUATIONS_ITU601 = Private::color(0x01, 0x02'01'00'00);
inline constexpr Label CODING_EQUATIONS_ITU709 = Private::color(0x01, 0x02'02'00'00);
inline constexpr Label CODING_EQUATIONS_SMPTE240M = Private::color(0x06, 0x02'03'00'00);
inline constexpr Label CODING_EQUATIONS_YCgCo = Private::color(0x0d, 0x02'04'00'00);
inline constexpr Label CODING_EQUATIONS_GBR = Private::color(0x0d, 0x02'05'00'00);
inline constexpr Label CODING_EQUATIONS_SMPTERP224_ITU_BT2020_NCL = Private::color(0x0d, 0x02'06'00'00);
inline constexpr Label COLOR_PRIMARIES_SMPTE170M = Private::color(0x06, 0x03'01'00'00);
inline constexpr Label COLOR_PRIMARIES_ITU470_PAL = Private::color(0x06, 0x03'02'00'00);
inline constexpr Label COLOR_PRIMARIES_ITU709 = Private::color(0x06, 0x03'03'00'00);
inline constexpr Label COLOR_PRIMARIES_ITU2020 = Private::color(0x0d, 0x03'04'00'00);
inline constexpr Label COLOR_PRIMARIES_SMPTE_DCDM = Private::color(0x0d, 0x03'05'00'00);
inline constexpr Label COLOR_PRIMARIES_P3D65 = Private::color(0x0d, 0x03'06'00'00);
inline constexpr Label COLOR_PRIMARIES_ACES_V1_AP0 = Private::color(0x0d, 0x03'07'00'00);

// Properties of the generic picture essence descriptor.
inline constexpr Label CODING_EQUATIONS_GENERICPICTUREDESCRIPTOR_ELEMENT_UL =
    Private::pictureProperty(0x02, 0x01'03'01'00);
inline constexpr Label COLOR_PRIMARIES_GENERICPICTUREDESCRIPTOR_ELEMENT_UL =
    Private::pictureProperty(0x09, 0x01'06'01'00);

// Colour primaries under Sony's private node.
inline constexpr Label COLOR_PRIMARIES_SONY_SGAMUT3 = Private::sonyColor(0x06, 0x01'03'01'04);
// This label and the one before it differ in byte 15 only, 05 against 04, so a comparison that
// drops the last byte cannot tell them apart.
inline constexpr Label COLOR_PRIMARIES_SONY_SGAMUT3_CINE = Private::sonyColor(0x06, 0x01'03'01'05);

// Colour labels under Zuvo's private node; registered ones have since replaced them.
inline constexpr Label ZUVO_PROPRIETARY_TRANSFER_CHARACTERISTIC_SRGB = Private::zuvoColor(0x03, 0x01'03'00'00);
// Byte 12 uses the kinds of the registered node, 01 to 03, but byte 13 has numbers of its own: ST
// 2084 is 06 here and 0a there. A conversion must map label by label and cannot just exchange the
// node.
inline constexpr Label ZUVO_PROPRIETARY_TRANSFER_CHARACTERISTIC_SMPTE_RP431 = Private::zuvoColor(0x03, 0x01'05'00'00);
inline constexpr Label ZUVO_PROPRIETARY_TRANSFER_CHARACTERISTIC_SMPTE_ST2084 = Private::zuvoColor(0x03, 0x01'06'00'00);
inline constexpr Label ZUVO_PROPRIETARY_TRANSFER_CHARACTERISTIC_ARIB_B67 = Private::zuvoColor(0x03, 0x01'08'00'00);
inline constexpr Label ZUVO_PROPRIETARY_CODING_EQUATIONS_ITU_2020 = Private::zuvoColor(0x03, 0x02'01'00'00);
inline constexpr Label ZUVO_PROPRIETARY_COLOR_PRIMARIES_SMPTE_RP431 = Private::zuvoColor(0x03, 0x03'01'00'00);
inline constexpr Label ZUVO_PROPRIETARY_COLOR_PRIMARIES_SONY_SGAMUT3 = Private::zuvoColor(0x03, 0x03'02'00'00);
inline constexpr Label ZUVO_PROPRIETARY_COLOR_PRIMARIES_SONY_SGAMUT3_CINE = Private::zuvoColor(0x03, 0x03'03'00'00);
inline constexpr Label ZUVO_PROPRIETARY_COLOR_PRIMARIES_ACES_V1_AP0 = Private::zuvoColor(0x03, 0x03'04'00'00);

// Masks for `compareMasked`. The MPEG and AVC masks tell a family's members apart only once the family is known.
inline constexpr Label GENERIC_ESSENCE_CONTAINER_UL_MASK = Private::exceptVersionAndByte14;
inline constexpr Label DV_ESSENCE_CONTAINER_GENERIC_UL_MASK = Private::exceptVersionAndLastTwo;
inline constexpr Label VC3_ESSENCE_CONTAINER_UL_MASK = Private::exceptVersionAndLastTwo;
inline constexpr Label J2K_ESSENCE_CONTAINER_UL_MASK = Private::exceptVersionAndLastTwo;
inline constexpr Label MXF_GC_SMPTE_D_10_Mappings_UL_MASK = Private::exceptVersionAndLastTwo;
// Byte 13 stays compared, which keeps MP@HL (03), 422P@HL (04) and MP@H14 (05) apart.
inline constexpr Label MPEG_2_MP_HL_CODING_UL_MASK = Private::exceptVersionAndLastTwo;
inline constexpr Label MPEG_2_422P_HL_CODING_UL_MASK = Private::exceptVersionAndLastTwo;
inline constexpr Label MPEG_2_MP_H14_CODING_UL_MASK = Private::exceptVersionAndLastTwo;
// Byte 13 carries the compression ID, so this mask still tells one ID from another.
inline constexpr Label VC3_PICTURE_ESSENCE_CODING_UL_MASK = Private::exceptVersionAndLastTwo;
inline constexpr Label TRANSFER_CHARACTERISTIC_UL_MASK = Private::exceptVersionAndLastTwo;
// Adds byte 14 to what the generic DV mask compares: the 1080-line containers for 59.94 (60) and
// 50 (61) match under the generic mask and differ here.
inline constexpr Label DV_ESSENCE_CONTAINER_IMPLEMENTATION_UL_MASK = Private::exceptVersionAndLast;
inline constexpr Label DV_ESSENCE_COMPRESSION_UL_MASK = Private::exceptVersionAndLast;
inline constexpr Label MPEG1_LAYER2_SOUND_ESSENCE_CODING_MASK = Private::exceptVersionAndLast;
inline constexpr Label MPEG1_LAYER3_SOUND_ESSENCE_CODING_MASK = Private::exceptVersionAndLast;
inline constexpr Label MPEG_AAC_SOUND_ESSENCE_CODING_MASK = Private::exceptVersionAndLast;
inline constexpr Label ALAW_CODED_AUDIO_DEFAULT_MASK = Private::exceptVersionAndLast;
inline constexpr Label DATA_ESSENCE_CONTAINER_UL_MASK = Private::exceptVersion;
inline constexpr Label D10_PICTURE_ESSENCE_CODING_UL_MASK = Private::exceptVersion;
inline constexpr Label J2K_PICTURE_ESSENCE_CODING_UL_MASK = Private::exceptVersion;
inline constexpr Label PRORES_PICTURE_ESSENCE_CODING_UL_MASK = Private::exceptVersion;
inline constexpr Label DOLBY_E_SOUND_ESSENCE_CODING_MASK = Private::exceptVersion;
inline constexpr Label SMPTE_Version_Mask = Private::exceptVersion;
// Labels of other kinds can share the last twenty bits: `MPEG_2_MP_HL_NODE_UL` and
// `TRANSFER_CHARACTERISTIC_SMPTE240M` both end in hex 30000. The family therefore has to be
// established first, with a mask that covers the node.
inline constexpr Label MPEG_PICTURE_ESSENCE_CODING_UL_MASK = Private::lastTwentyBits;
/// Compares the MPEG-2 video node of a label, whatever its profile, level and pictures (bytes 13 to 15).
inline constexpr Label MPEG_2_VIDEO_CODING_UL_MASK = Private::exceptVersionAndLastThree;
// The lower half of byte 13 still parts intra (2) from predictive (1): 2 20 01 is intra High 10
// and 1 20 01 predictive Main.
inline constexpr Label AVC_PICTURE_ESSENCE_CODING_UL_MASK = Private::lastTwentyBits;
inline constexpr Label QVXUNCOMPRESSED_PICTURE_ESSENCE_CODING_UL_MASK = Private::everything;
// Byte 12 and the upper half of byte 13 must match, so 01 00 00 00 and 01 0f ff ff count as one
// coding, while 7e in byte 12 does not.
inline constexpr Label SMPTE382_UNCOMPRESSED_SOUND_ESSENCE_CODING_UL_MASK = Private::exceptVersionAndLastTwentyBits;
inline constexpr Label GENERIC_UNCOMPRESSED_SOUND_CODING_MASK = Private::exceptVersionAndLastThree;

} // namespace Vantrel::Utilities::EssenceUtilities::Labels
