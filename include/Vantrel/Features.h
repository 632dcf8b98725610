#pragma once

/// The names of the library's feature toggles, each with what it does when active.
/// The default settings document gives their initial values.
namespace Vantrel::Utilities::Features {

/// A progressive source may be made interlaced without changing its edit rate.
inline constexpr wchar_t ALLOW_SAMEEDITRATE_INTERLACING[] = L"ALLOW_SAMEEDITRATE_INTERLACING";
/// Accepts rendered effects in OP-Atom media that have no timecode track.
inline constexpr wchar_t ALLOW_TIMECODELESS_PRECOMPUTES[] = L"ALLOW_TIMECODELESS_PRECOMPUTES";
/// Plug-in volumes do not list clips that lack a picture track.
inline constexpr wchar_t OZM_DISABLE_CLIPS_WITHOUT_VIDEO[] = L"OZM_DISABLE_CLIPS_WITHOUT_VIDEO";
/// The AVC encoder states the colour description in the VUI.
inline constexpr wchar_t KX_AVC_ENCODE_VUI_COLOR[] = L"KX_AVC_ENCODE_VUI_COLOR";
/// Makes the high-resolution H.264 proxy encodings available.
inline constexpr wchar_t KX_AVC_HIGHRES_PROXY[] = L"KX_AVC_HIGHRES_PROXY";
/// Kestrix codes AVC-Intra and XAVC-Intra classes 50 and 100.
inline constexpr wchar_t KX_AVC_RP2027[] = L"KX_AVC_RP2027";
/// A partial AVC copy starts on an IDR picture, which the GOP closer makes of its first I picture.
inline constexpr wchar_t KX_CUTTER[] = L"KX_CUTTER";
/// Kestrix, not Pellion, codes DV-DIF.
inline constexpr wchar_t KX_DV[] = L"KX_DV";
/// Kestrix, not Pellion, codes JFIF.
inline constexpr wchar_t KX_JFIF[] = L"KX_JFIF";
/// Kestrix, not Pellion, codes MPEG-1 Layer II. Decides at start-up which sound factories exist.
inline constexpr wchar_t KX_MPEG_1_LAYER_II[] = L"KX_MPEG_1_LAYER_II";
/// Kestrix codes MPEG-1 Layer III.
inline constexpr wchar_t KX_MPEG_1_LAYER_III[] = L"KX_MPEG_1_LAYER_III";
/// Kestrix, not Pellion, codes MPEG-2.
inline constexpr wchar_t KX_MPEG2[] = L"KX_MPEG2";
/// Makes the predictive intra codec family available.
inline constexpr wchar_t KX_PRORES[] = L"KX_PRORES";
/// The AVC-Intra normaliser also repairs runs of IDR pictures whose idr_pic_id is always 0.
inline constexpr wchar_t ENABLE_IDR_PIC_ID_ZERO_FIXER[] = L"ENABLE_IDR_PIC_ID_ZERO_FIXER";
/// Allows reading and writing IMF packages.
inline constexpr wchar_t ENABLE_IMF[] = L"ENABLE_IMF";
/// OP-Atom picture descriptors carry the legacy essence-container label.
inline constexpr wchar_t MORAVEL14_LEGACY_ESSENCE_CONTAINER_LABEL[] = L"MORAVEL14_LEGACY_ESSENCE_CONTAINER_LABEL";
/// An OP1a clip is named after its file, not after its material package.
inline constexpr wchar_t IGNORE_MXF_OP1A_MATERIAL_PACKAGE_NAME[] = L"IGNORE_MXF_OP1A_MATERIAL_PACKAGE_NAME";
/// Descriptors get default video levels when the source states none.
inline constexpr wchar_t INSERT_DEFAULT_VIDEO_LEVELS[] = L"INSERT_DEFAULT_VIDEO_LEVELS";
/// RP 2027 media in OP1a has a CDCI descriptor with an AVC sub-descriptor, not an MPEG-2 video descriptor.
inline constexpr wchar_t OP1A_RP2027_CDCI_DESCRIPTOR[] = L"OP1A_RP2027_CDCI_DESCRIPTOR";
/// The last index entries of an OP1a file get no body partition of their own before the footer.
inline constexpr wchar_t OP1A_DO_NOT_SERIALIZE_LAST_INDEX_SEGMENT_BEFORE_FOOTER[] =
    L"OP1A_DO_NOT_SERIALIZE_LAST_INDEX_SEGMENT_BEFORE_FOOTER";
/// Every AVC-Intra edit unit of OP-Atom media carries its SPS and PPS.
inline constexpr wchar_t OPATOM_AVC_INTRA_HEADERS_ON_ALL_FRAMES[] = L"OPATOM_AVC_INTRA_HEADERS_ON_ALL_FRAMES";
/// While OP-Atom media is edited during capture, the index table comes before the essence.
inline constexpr wchar_t OPATOM_EWC_CBE_INDEX_PRECEDES_ESSENCE[] = L"OPATOM_EWC_CBE_INDEX_PRECEDES_ESSENCE";
/// OP-Atom file names hold 8-byte hashes, not 4-byte ones.
inline constexpr wchar_t OPATOM_MEDIA_STORAGE_EXTENDED_NAME_ID[] = L"OPATOM_MEDIA_STORAGE_EXTENDED_NAME_ID";
/// Retries the move of a finished OP-Atom file to its final folder.
inline constexpr wchar_t OPATOM_MEDIA_WRITER_RETRY_FINAL_FILE_MOVE[] = L"OPATOM_MEDIA_WRITER_RETRY_FINAL_FILE_MOVE";
/// OP-Atom files in progress state the duration -1, not 12 hours.
inline constexpr wchar_t OPATOM_SERIALIZE_DISTINGUISHED_DURATION[] = L"OPATOM_SERIALIZE_DISTINGUISHED_DURATION";
/// AAF files in progress state the duration that is known so far.
inline constexpr wchar_t OPATOM_SERIALIZE_EWC_KNOWN_DURATION[] = L"OPATOM_SERIALIZE_EWC_KNOWN_DURATION";
/// An AAF and its MXF files must agree on the timecode of the physical source.
inline constexpr wchar_t OPATOM_VALIDATE_PHYSICAL_TIMECODE_IDENTITY[] = L"OPATOM_VALIDATE_PHYSICAL_TIMECODE_IDENTITY";
/// MPEG-2 that is wrapped as SMPTE RDD 9 must not contain a sequence end code.
inline constexpr wchar_t RDD9_ENFORCE_SEQUENCE_ENCODE_ABSENCE[] = L"RDD9_ENFORCE_SEQUENCE_ENCODE_ABSENCE";
/// OP1a index segments that end with a variable-size element state VBEByteCount.
inline constexpr wchar_t SERIALIZE_VBE_BYTE_COUNT[] = L"SERIALIZE_VBE_BYTE_COUNT";
/// OP-Atom states XDCAM pre-charge as the file mob's origin, not as an offset from the master mob.
inline constexpr wchar_t SET_XDCAM_PRECHARGE_WITH_ORIGIN[] = L"SET_XDCAM_PRECHARGE_WITH_ORIGIN";
/// Processes 32-bit float sound. Decides at start-up whether the converters exist.
inline constexpr wchar_t SUPPORT_32BIT_FLOAT_AUDIO[] = L"SUPPORT_32BIT_FLOAT_AUDIO";
/// Media locations are written as file URLs, not as paths.
inline constexpr wchar_t UNIFORM_MEDIA_LOCATORS[] = L"UNIFORM_MEDIA_LOCATORS";
/// OP1a targets get default SMPTE ST 377-4 multichannel labels.
inline constexpr wchar_t SYNTHETIC_MCA_GENERATION_FOR_NAB2019[] = L"SYNTHETIC_MCA_GENERATION_FOR_NAB2019";

} // namespace Vantrel::Utilities::Features
