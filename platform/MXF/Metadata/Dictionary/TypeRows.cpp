/*
 * Holds constant tables that describe the MXF metadata types and returns them as one span. Member
 * arrays come first, in three shapes that depend on the kind of type using them: name and type for
 * records, name and number for enumerations, name and label for extendible enumerations and weak
 * references. The type table at the end joins a label, a name and a kind with a base type, a size
 * or count, and one of those arrays. Types refer to each other by name in text, so a renamed type
 * has to be changed wherever it is quoted, including in the property tables of
 * SubDescriptorRows.cpp.
 */
#include "platform/MXF/Metadata/Dictionary/Rows.h"

namespace MXF::SDK::MetaMetadata::Rows {
namespace {

using enum TypeKind;

// clang-format off
constexpr Member auidMembers[] = {
    {"Data1", "UInt32"}, {"Data2", "UInt16"}, {"Data3", "UInt16"}, {"Data4", "UInt8Array8"},
};
// Field order is storage order. The sizes add up to 12 + 1 + 1 + 1 + 1 + 16 = 32 bytes, which is
// the length of a basic UMID. The material part is an AUID, itself 4 + 2 + 2 + 8 = 16 bytes, so it
// is read field by field and not as a raw block.
constexpr Member packageIDTypeMembers[] = {
    {"SMPTELabel", "UInt8Array12"}, {"length", "UInt8"}, {"instanceHigh", "UInt8"}, {"instanceMid", "UInt8"},
    {"instanceLow", "UInt8"}, {"material", "AUID"},
};
// Enumeration members leave the type slot empty with {} and fill the third slot with the number.
// Boolean is handled as such an enumeration over UInt8, so it takes one byte, and only 0 and 1
// have names.
constexpr Member booleanMembers[] = {
    {"False", {}, 0}, {"True", {}, 1},
};
// Used as the last field of ProductVersionType. The numbers are what a file stores, so existing
// ones must not be renumbered when a name is added.
constexpr Member productReleaseTypeMembers[] = {
    {"VersionUnknown", {}, 0}, {"VersionReleased", {}, 1}, {"VersionDebug", {}, 2}, {"VersionPatched", {}, 3},
    {"VersionBeta", {}, 4}, {"VersionPrivateBuild", {}, 5},
};
// Where a name ends in a number, that number equals the value. EightMillimeterFormat takes the
// place of 5, so TapeFormatType_6 still has the value 6.
constexpr Member tapeFormatTypeMembers[] = {
    {"TapeFormatNull", {}, 0}, {"TapeFormatType_1", {}, 1}, {"TapeFormatType_2", {}, 2}, {"TapeFormatType_3", {}, 3},
    {"TapeFormatType_4", {}, 4}, {"EightMillimeterFormat", {}, 5}, {"TapeFormatType_6", {}, 6},
};
// Value 0 is a named null entry, so a zero byte reads as no signal type and not as NTSC, which is
// 1.
constexpr Member videoSignalTypeMembers[] = {
    {"VideoSignalNull", {}, 0}, {"NTSCSignal", {}, 1}, {"PALSignal", {}, 2},
};
// The numbers differ from those of the tape format table: eight millimetre tape is 3 here and 5
// there, so a value from one type cannot be used as the other.
constexpr Member tapeCaseTypeMembers[] = {
    {"TapeCaseNull", {}, 0}, {"ThreeFourthInchVideoTape", {}, 1}, {"TapeCaseType_2", {}, 2},
    {"EightMillimeterVideoTape", {}, 3}, {"TapeCaseType_4", {}, 4}, {"CompactCassette", {}, 5}, {"DATCartridge", {}, 6},
    {"TapeCaseType_7", {}, 7},
};
// UnknownSiting is 255, the highest value a UInt8 can hold, and the values from 7 to 254 have no
// name. Zero means CoSiting, so a field that was merely cleared to zero claims a definite siting;
// an unknown one has to be written as 255.
constexpr Member colorSitingTypeMembers[] = {
    {"CoSiting", {}, 0}, {"HorizontalMidpoint", {}, 1}, {"ThreeTap", {}, 2}, {"Quincunx", {}, 3}, {"Rec601", {}, 4},
    {"LineAlternating", {}, 5}, {"VerticalMidpoint", {}, 6}, {"UnknownSiting", {}, 255},
};
// Zero means that no hint was given, so it should not be read as Proportional, which is 1.
constexpr Member editHintTypeMembers[] = {
    {"NoEditHint", {}, 0}, {"Proportional", {}, 1}, {"RelativeLeft", {}, 2}, {"RelativeRight", {}, 3},
    {"RelativeFixed", {}, 4},
};
constexpr Member fadeTypeMembers[] = {
    {"FadeNone", {}, 0}, {"FadeLinearAmp", {}, 1}, {"FadeLinearPower", {}, 2},
};
// FullFrame is 0, so this enumeration has no unknown or null entry: a zero byte is a real layout.
// MixedFields (3) and SeparateFields (1) are different cases and both involve fields.
constexpr Member layoutTypeMembers[] = {
    {"FullFrame", {}, 0}, {"SeparateFields", {}, 1}, {"OneField", {}, 2}, {"MixedFields", {}, 3},
    {"SegmentedFrame", {}, 4},
};
// There is no null entry, so 0 already means LTC. A missing source has to be expressed by leaving
// the property out, not by storing zero.
constexpr Member tcSourceMembers[] = {
    {"TimecodeLTC", {}, 0}, {"TimecodeVITC", {}, 1},
};
// Gives only the direction; the cadence is in the separate pulldown kind below, and both are
// needed to describe a conversion. Zero is a real direction, tape to film.
constexpr Member pulldownDirectionTypeMembers[] = {
    {"TapeToFilmSpeed", {}, 0}, {"FilmToTapeSpeed", {}, 1},
};
// Both TwoThreePD and TwentyFourToSixtyPD describe cadences by name only; the table holds no frame
// ratios, so code that converts positions has to supply them itself. As 0 is TwoThreePD, a zero
// byte does not mean that pulldown is absent.
constexpr Member pulldownKindTypeMembers[] = {
    {"TwoThreePD", {}, 0}, {"PALPD", {}, 1}, {"OneToOneNTSC", {}, 2}, {"OneToOnePAL", {}, 3}, {"VideoTapNTSC", {}, 4},
    {"OneToOneHDSixty", {}, 5}, {"TwentyFourToSixtyPD", {}, 6}, {"TwoToOnePD", {}, 7},
};
// The digits in the names are not the values: EtEdgenum4 is stored as 2 and EtEdgenum5 as 3. The
// numbering then jumps from 3 to 8, so the values cannot be derived from the position in the list.
constexpr Member edgeTypeMembers[] = {
    {"EtNull", {}, 0}, {"EdgeType_1", {}, 1}, {"EtEdgenum4", {}, 2}, {"EtEdgenum5", {}, 3}, {"EtHeaderSize", {}, 8},
};
// The value is a code, not the gauge: 35 mm film is 1 and 65 mm is 4, so comparing values does not
// compare film widths.
constexpr Member filmTypeMembers[] = {
    {"FtNull", {}, 0}, {"Ft35MM", {}, 1}, {"Ft16MM", {}, 2}, {"Ft8MM", {}, 3}, {"Ft65MM", {}, 4},
};
// Most values are ASCII letters: CompRed is 82 for R, CompGreen 71 for G and CompBlue 66 for B.
// The entries for least significant bits use the lower-case letter, which is 32 higher, so
// CompRedLSBs is 82 + 32 = 114. X, Y and Z for colour components would collide with letters
// already in use (88, 89 and 90), so they are raised by 128 to 216, 217 and 218. CompNone is the
// character 0, value 48, and differs from CompNull, the value 0 that fills unused entries of a
// layout.
constexpr Member rgbaComponentKindMembers[] = {
    {"CompNone", {}, 48}, {"CompAlpha", {}, 65}, {"CompBlue", {}, 66}, {"CompFill", {}, 70}, {"CompGreen", {}, 71},
    {"CompPalette", {}, 80}, {"CompRed", {}, 82}, {"CompNull", {}, 0}, {"CompRedLSBs", {}, 114},
    {"CompGreenLSBs", {}, 103}, {"CompBlueLSBs", {}, 98}, {"CompAlphaLSBs", {}, 97}, {"CompColorDifferenceU", {}, 85},
    {"CompColorDifferenceV", {}, 86}, {"CompComposite", {}, 87}, {"CompNonCoSitedLuma", {}, 88}, {"CompLuma", {}, 89},
    {"CompDepth", {}, 90}, {"CompColorDifferenceULSBs", {}, 117}, {"CompColorDifferenceVLSBs", {}, 118},
    {"CompCompositeLSBs", {}, 119}, {"CompNonCoSitedLumaLSBs", {}, 120}, {"CompLumaLSBs", {}, 121},
    {"CompDepthLSBs", {}, 122}, {"CompColorX", {}, 216}, {"CompColorY", {}, 217}, {"CompColorZ", {}, 218},
};
// The two values say which end of the alpha range is see-through. Swapping them inverts the matte,
// and a zero byte selects the minimum as transparent.
constexpr Member alphaTransparencyTypeMembers[] = {
    {"MinValueTransparent", {}, 0}, {"MaxValueTransparent", {}, 1},
};
// The value equals the field number, so field one is 1 and field two is 2. Code that indexes
// fields from zero must subtract one, and must handle 0 first because it means unspecified.
constexpr Member fieldNumberMembers[] = {
    {"UnspecifiedField", {}, 0}, {"FieldOne", {}, 1}, {"FieldTwo", {}, 2},
};
// The values have holes: 5, 6 and 10 to 14 are not named. Readers must look values up and must not
// use them as an index into a list of nine names, since MultiChannelMode is ninth but has the
// value 15, the largest that fits in four bits.
constexpr Member electroSpatialFormulationMembers[] = {
    {"ElectroSpatialFormulation_Default", {}, 0}, {"ElectroSpatialFormulation_TwoChannelMode", {}, 1},
    {"ElectroSpatialFormulation_SingleChannelMode", {}, 2}, {"ElectroSpatialFormulation_PrimarySecondaryMode", {}, 3},
    {"ElectroSpatialFormulation_StereophonicMode", {}, 4},
    {"ElectroSpatialFormulation_SingleChannelDoubleSamplingFrequencyMode", {}, 7},
    {"ElectroSpatialFormulation_StereoLeftChannelDoubleSamplingFrequencyMode", {}, 8},
    {"ElectroSpatialFormulation_StereoRightChannelDoubleSamplingFrequencyMode", {}, 9},
    {"ElectroSpatialFormulation_MultiChannelMode", {}, 15},
};
// The number in a reserved name is a running count and not the value: Emphasis_Reserved0 is 1 and
// Emphasis_Reserved3 is 5. Unknown (0) and None (4) are distinct, as the second states that no
// emphasis was applied. All eight values of a three-bit field are named.
constexpr Member emphasisTypeMembers[] = {
    {"Emphasis_Unknown", {}, 0}, {"Emphasis_Reserved0", {}, 1}, {"Emphasis_Reserved1", {}, 2},
    {"Emphasis_Reserved2", {}, 3}, {"Emphasis_None", {}, 4}, {"Emphasis_Reserved3", {}, 5}, {"Emphasis_15and50", {}, 6},
    {"Emphasis_ITU", {}, 7},
};
// Here the reserved names start at 4, so the value is the suffix plus 4: AuxBitsMode_Reserved2 is
// 6. The eight entries fill a three-bit range, and NotDefined at 0 is what a cleared field gives.
constexpr Member auxBitsModeTypeMembers[] = {
    {"AuxBitsMode_NotDefined", {}, 0}, {"AuxBitsMode_MainAudioSampleData", {}, 1},
    {"AuxBitsMode_SingleCoordinationSignal", {}, 2}, {"AuxBitsMode_UserDefined", {}, 3},
    {"AuxBitsMode_Reserved0", {}, 4}, {"AuxBitsMode_Reserved1", {}, 5}, {"AuxBitsMode_Reserved2", {}, 6},
    {"AuxBitsMode_Reserved3", {}, 7},
};
// Also serves as the element type of ChannelStatusModeArray, so one property can hold a list of
// modes, one byte per element.
constexpr Member channelStatusModeTypeMembers[] = {
    {"ChannelStatusMode_None", {}, 0}, {"ChannelStatusMode_Minimum", {}, 1}, {"ChannelStatusMode_Standard", {}, 2},
    {"ChannelStatusMode_Fixed", {}, 3}, {"ChannelStatusMode_Stream", {}, 4}, {"ChannelStatusMode_Essence", {}, 5},
};
// Values 0 to 15 are all named, which fills a four-bit field. Reserved names count from zero while
// their values start at 6, so UserDataMode_Reserved4 is 4 + 6 = 10. Like the channel status modes,
// the type is also used as an array element, in UserDataModeArray.
constexpr Member userDataModeTypeMembers[] = {
    {"UserDataMode_NotDefined", {}, 0}, {"UserDataMode_192BitBlockStructure", {}, 1}, {"UserDataMode_AES18", {}, 2},
    {"UserDataMode_UserDefined", {}, 3}, {"UserDataMode_IEC", {}, 4}, {"UserDataMode_Metadata", {}, 5},
    {"UserDataMode_Reserved0", {}, 6}, {"UserDataMode_Reserved1", {}, 7}, {"UserDataMode_Reserved2", {}, 8},
    {"UserDataMode_Reserved3", {}, 9}, {"UserDataMode_Reserved4", {}, 10}, {"UserDataMode_Reserved5", {}, 11},
    {"UserDataMode_Reserved6", {}, 12}, {"UserDataMode_Reserved7", {}, 13}, {"UserDataMode_Reserved8", {}, 14},
    {"UserDataMode_Reserved9", {}, 15},
};
// Zero stands for no named standard. The digits in the names are standard numbers and have no
// relation to the stored values, for example SMPTE 296M is stored as 5.
constexpr Member signalStandardTypeMembers[] = {
    {"SignalStandard_None", {}, 0}, {"SignalStandard_ITU601", {}, 1}, {"SignalStandard_ITU1358", {}, 2},
    {"SignalStandard_SMPTE347M", {}, 3}, {"SignalStandard_SMPTE274M", {}, 4}, {"SignalStandard_SMPTE296M", {}, 5},
    {"SignalStandard_SMPTE349M", {}, 6}, {"SignalStandard_SMPTE428_1", {}, 7},
};
// The eight values behave like three flags. Adding 1 means right to left, adding 2 means bottom to
// top, and adding 4 means that the vertical direction is scanned first. For example 6 = 4 + 2 is
// bottom to top first, then left to right. Any new value would have to go beyond 7, as this range
// is full.
constexpr Member scanningDirectionTypeMembers[] = {
    {"ScanningDirection_LeftToRightTopToBottom", {}, 0}, {"ScanningDirection_RightToLeftTopToBottom", {}, 1},
    {"ScanningDirection_LeftToRightBottomToTop", {}, 2}, {"ScanningDirection_RightToLeftBottomToTop", {}, 3},
    {"ScanningDirection_TopToBottomLeftToRight", {}, 4}, {"ScanningDirection_TopToBottomRightToLeft", {}, 5},
    {"ScanningDirection_BottomToTopLeftToRight", {}, 6}, {"ScanningDirection_BottomToTopRightToLeft", {}, 7},
};
// Estimated is 0, so a cleared field already makes a claim about tolerance; there is no entry for
// unknown.
constexpr Member toleranceModeTypeMembers[] = {
    {"ToleranceMode_Estimated", {}, 0}, {"ToleranceMode_Assumed", {}, 1}, {"ToleranceMode_Precise", {}, 2},
    {"ToleranceMode_Window", {}, 3}, {"ToleranceMode_Interpolated", {}, 4},
};
// General scanning values, kept apart from the AVC and HEVC types below. 3 means mixed here but
// interlaced frame pictures in the AVC type, so values must be mapped and not copied.
constexpr Member contentScanningTypeMembers[] = {
    {"ContentScanning_NotKnown", {}, 0}, {"ContentScanning_Progressive", {}, 1}, {"ContentScanning_Interlace", {}, 2},
    {"ContentScanning_Mixed", {}, 3},
};
// Splits interlaced coding into field pictures (2), frame pictures (3) and a mixture of both (4).
// To map onto the general scanning type above, all three become interlaced, value 2.
constexpr Member avcContentScanningTypeMembers[] = {
    {"AVCContentScanning_NotKnown", {}, 0}, {"AVCContentScanning_ProgressiveFramePicture", {}, 1},
    {"AVCContentScanning_InterlaceFieldPicture", {}, 2}, {"AVCContentScanning_InterlaceFramePicture", {}, 3},
    {"AVCContentScanning_Interlace_FrameFieldPicture", {}, 4},
};
// The numbers agree with the general content scanning type for progressive (1), interlaced (2) and
// mixed (3), but it remains a separate type with its own label.
constexpr Member mpeg4VisualCodedContentTypeMembers[] = {
    {"MPEG4VisualCodedContent_Unknown", {}, 0}, {"MPEG4VisualCodedContent_Progressive", {}, 1},
    {"MPEG4VisualCodedContent_Interlaced", {}, 2}, {"MPEG4VisualCodedContent_Mixed", {}, 3},
};
// The values are the wavelet index numbers of the VC-2 bitstream, so they can be compared with a
// decoded index directly and must not be reordered. Zero is a real filter, Deslauriers-Dubuc 9/7,
// and not a null entry. Used as the element type of VC2WaveletArray.
constexpr Member vc2WaveletTypeMembers[] = {
    {"VC2Wavelet_DeslauriersDubuc_9_7", {}, 0}, {"VC2Wavelet_LeGall_5_3", {}, 1},
    {"VC2Wavelet_DeslauriersDubuc_13_7", {}, 2}, {"VC2Wavelet_HaarNoShift", {}, 3},
    {"VC2Wavelet_HaarSingleShiftPerLevel", {}, 4}, {"VC2Wavelet_FidelityFilter", {}, 5},
    {"VC2Wavelet_Daubechies_9_7_IntegerApproximation", {}, 6},
};
// Values 0 to 2 mean the same as in the AVC type, but 3 and 4 have no counterpart here, so an AVC
// value above 2 cannot be carried over.
constexpr Member hevcCodedContentTypeMembers[] = {
    {"HEVCCodedContent_NotKnown", {}, 0}, {"HEVCCodedContent_ProgressiveFramePicture", {}, 1},
    {"HEVCCodedContent_InterlacedFieldPicture", {}, 2},
};
// From here on the members are identified by 16-byte labels and not numbers. The designated form
// skips the type and number slots, so no {} is needed, but C++ wants the names in the order in
// which the struct declares them, .name before .label. The type that uses this array is an
// extendible enumeration over AUID, so other labels can be met besides the single one listed. Its
// item 0101 starts a run that the plug-in and usage tables continue.
constexpr Member operationCategoryTypeMembers[] = {
    {.name = "OperationCategory_Effect", .label = "060e2b34.04010101.0d010102.01010100"_ul},
};
// Items run from 0101 to 0113 in hexadecimal, 19 entries, with 010f followed by 0110. The eighth
// byte, the registry version, varies from row to row (01, 06, 08, 0d and 0e), so a byte-for-byte
// comparison fails on a label that was written with another version although it names the same
// curve. The primaries and coding equations below use the same 04010101 branch and differ in the
// next byte: 01 here, 03 for primaries and 02 for equations.
constexpr Member transferCharacteristicTypeMembers[] = {
    {.name = "TransferCharacteristic_ITU470_PAL", .label = "060e2b34.04010101.04010101.01010000"_ul},
    {.name = "TransferCharacteristic_ITU709", .label = "060e2b34.04010101.04010101.01020000"_ul},
    {.name = "TransferCharacteristic_SMPTE240M", .label = "060e2b34.04010101.04010101.01030000"_ul},
    {.name = "TransferCharacteristic_274M_296M", .label = "060e2b34.04010101.04010101.01040000"_ul},
    {.name = "TransferCharacteristic_ITU1361", .label = "060e2b34.04010106.04010101.01050000"_ul},
    {.name = "TransferCharacteristic_linear", .label = "060e2b34.04010106.04010101.01060000"_ul},
    {.name = "TransferCharacteristic_SMPTE_DCDM", .label = "060e2b34.04010108.04010101.01070000"_ul},
    {.name = "TransferCharacteristic_IEC6196624_xvYCC", .label = "060e2b34.0401010d.04010101.01080000"_ul},
    {.name = "TransferCharacteristic_ITU2020", .label = "060e2b34.0401010e.04010101.01090000"_ul},
    {.name = "TransferCharacteristic_SMPTEST2084", .label = "060e2b34.0401010d.04010101.010a0000"_ul},
    {.name = "TransferCharacteristic_HLG_OETF", .label = "060e2b34.0401010d.04010101.010b0000"_ul},
    {.name = "TransferCharacteristic_Gamma_2_6", .label = "060e2b34.0401010d.04010101.010c0000"_ul},
    {.name = "TransferCharacteristic_sRGB", .label = "060e2b34.0401010d.04010101.010d0000"_ul},
    {.name = "TransferCharacteristic_ST2115_CameraLogS3", .label = "060e2b34.0401010d.04010101.010e0000"_ul},
    {.name = "TransferCharacteristic_ST2115_CameraLogV", .label = "060e2b34.0401010d.04010101.010f0000"_ul},
    {.name = "TransferCharacteristic_ST2115_CameraLogC2", .label = "060e2b34.0401010d.04010101.01100000"_ul},
    {.name = "TransferCharacteristic_ST2115_CameraLogC3", .label = "060e2b34.0401010d.04010101.01110000"_ul},
    {.name = "TransferCharacteristic_CinemaMezzanineLinear", .label = "060e2b34.0401010d.04010101.01120000"_ul},
    {.name = "TransferCharacteristic_CinemaMezzanineDCDM", .label = "060e2b34.0401010d.04010101.01130000"_ul},
};
// Continues the run with items 0102 to 0104, directly after the operation category at 0101. The
// neighbouring numbers belong to other types, so a label has to be checked against the right table
// and not against a range.
constexpr Member pluginCategoryTypeMembers[] = {
    {.name = "PluginCategory_Effect", .label = "060e2b34.04010101.0d010102.01010200"_ul},
    {.name = "PluginCategory_Codec", .label = "060e2b34.04010101.0d010102.01010300"_ul},
    {.name = "PluginCategory_Interpolation", .label = "060e2b34.04010101.0d010102.01010400"_ul},
};
// Takes items 0105 to 0109 of the same run. An extendible enumeration accepts labels outside this
// list, so code that switches on usage needs a branch for an unknown one.
constexpr Member usageTypeMembers[] = {
    {.name = "Usage_SubClip", .label = "060e2b34.04010101.0d010102.01010500"_ul},
    {.name = "Usage_AdjustedClip", .label = "060e2b34.04010101.0d010102.01010600"_ul},
    {.name = "Usage_TopLevel", .label = "060e2b34.04010101.0d010102.01010700"_ul},
    {.name = "Usage_LowerLevel", .label = "060e2b34.04010101.0d010102.01010800"_ul},
    {.name = "Usage_Template", .label = "060e2b34.04010101.0d010102.01010900"_ul},
};
// Fourteen entries, items 0301 to 030e, so the tenth is 030a. The names give a colour space but
// the table holds no chromaticities; those are expressed by types such as ColorPrimary. ITU709
// exists here, among the transfer curves and among the coding equations, with a different label
// each time.
constexpr Member colorPrimariesTypeMembers[] = {
    {.name = "ColorPrimaries_SMPTE170M", .label = "060e2b34.04010106.04010101.03010000"_ul},
    {.name = "ColorPrimaries_ITU470_PAL", .label = "060e2b34.04010106.04010101.03020000"_ul},
    {.name = "ColorPrimaries_ITU709", .label = "060e2b34.04010106.04010101.03030000"_ul},
    {.name = "ColorPrimaries_ITU2020", .label = "060e2b34.0401010d.04010101.03040000"_ul},
    {.name = "ColorPrimaries_SMPTE_DCDM", .label = "060e2b34.0401010d.04010101.03050000"_ul},
    {.name = "ColorPrimaries_P3D65", .label = "060e2b34.0401010d.04010101.03060000"_ul},
    {.name = "ColorPrimaries_ACES", .label = "060e2b34.0401010d.04010101.03070000"_ul},
    {.name = "ColorPrimaries_CinemaMezzanine", .label = "060e2b34.0401010d.04010101.03080000"_ul},
    {.name = "ColorPrimaries_P3D60", .label = "060e2b34.0401010d.04010101.03090000"_ul},
    {.name = "ColorPrimaries_P3DCI", .label = "060e2b34.0401010d.04010101.030a0000"_ul},
    {.name = "ColorPrimaries_ST2115_CameraGamutS3", .label = "060e2b34.0401010d.04010101.030b0000"_ul},
    {.name = "ColorPrimaries_ST2115_CameraGamutSC", .label = "060e2b34.0401010d.04010101.030c0000"_ul},
    {.name = "ColorPrimaries_ST2115_CameraGamutV", .label = "060e2b34.0401010d.04010101.030d0000"_ul},
    {.name = "ColorPrimaries_ST2115_CameraGamutC", .label = "060e2b34.0401010d.04010101.030e0000"_ul},
};
// Items 0201 to 0207. The suffixes NCL and ICtCp belong to different entries for the wide-gamut
// standards, so the primaries label alone does not tell which equations apply.
constexpr Member codingEquationsTypeMembers[] = {
    {.name = "CodingEquations_ITU601", .label = "060e2b34.04010101.04010101.02010000"_ul},
    {.name = "CodingEquations_ITU709", .label = "060e2b34.04010101.04010101.02020000"_ul},
    {.name = "CodingEquations_SMPTE240M", .label = "060e2b34.04010106.04010101.02030000"_ul},
    {.name = "CodingEquations_YCgCo", .label = "060e2b34.0401010d.04010101.02040000"_ul},
    {.name = "CodingEquations_GBR", .label = "060e2b34.0401010d.04010101.02050000"_ul},
    {.name = "CodingEquations_ITU2020_NCL", .label = "060e2b34.0401010d.04010101.02060000"_ul},
    {.name = "CodingEquations_ITU2100_ICtCp", .label = "060e2b34.0401010d.04010101.02070000"_ul},
};
// Uses branch 04100101, outside the colour branch of the tables above. The sub-descriptor table
// refers to this type for TargetFrameViewingEnvironment.
constexpr Member viewingEnvironmentTypeMembers[] = {
    {.name = "TheatricalViewingEnvironment", .label = "060e2b34.0401010d.04100101.01010000"_ul},
    {.name = "HDTVReferenceViewingEnvironment", .label = "060e2b34.0401010d.04100101.01020000"_ul},
    {.name = "HDRReferenceViewingEnvironment", .label = "060e2b34.0401010d.04100101.01030000"_ul},
};
// Two signed 32-bit values, 8 bytes in total. A rate of 29.97 is stored exactly as 30000 over
// 1001. Nothing in the table rules out a denominator of zero, so code that divides has to test for
// it.
constexpr Member rationalMembers[] = {
    {"Numerator", "Int32"}, {"Denominator", "Int32"},
};
// Four UInt16 values and one ProductReleaseType byte give 4 x 2 + 1 = 9 bytes. A reader must not
// assume padding to an even size, as a C++ struct with these fields would normally have.
constexpr Member productVersionTypeMembers[] = {
    {"major", "UInt16"}, {"minor", "UInt16"}, {"tertiary", "UInt16"}, {"patchLevel", "UInt16"},
    {"type", "ProductReleaseType"},
};
// Two signed bytes, so 2 bytes in all; version 1.3 is stored as 1 and 3. It is not a short form of
// ProductVersionType, whose parts are unsigned and twice as wide.
constexpr Member versionTypeMembers[] = {
    {"major", "Int8"}, {"minor", "Int8"},
};
// A code and a bit depth, one byte each. RGBALayout is a fixed array of 8 such pairs, 16 bytes.
// Ten-bit RGB is 82, 10, 71, 10, 66, 10 followed by ten zero bytes, and the first zero code,
// CompNull, shows where the used entries end.
constexpr Member rgbaComponentMembers[] = {
    {"Code", "RGBAComponentKind"}, {"Size", "UInt8"},
};
// The year is a signed 16-bit number and the other two are bytes, so the record takes 4 bytes.
// Only the year is affected by byte order.
constexpr Member dateStructMembers[] = {
    {"year", "Int16"}, {"month", "UInt8"}, {"day", "UInt8"},
};
// Four bytes. In MXF the fraction counts steps of 4 milliseconds, so half a second is 500 / 4 =
// 125 and the highest useful value is 249. Times finer than 4 milliseconds are lost when stored.
constexpr Member timeStructMembers[] = {
    {"hour", "UInt8"}, {"minute", "UInt8"}, {"second", "UInt8"}, {"fraction", "UInt8"},
};
// Nests the two records above, 4 + 4 = 8 bytes, with the date first. There is no field for a time
// zone.
constexpr Member timeStampMembers[] = {
    {"date", "DateStruct"}, {"time", "TimeStruct"},
};
// One entry per image component, 3 bytes each, so three components need 9 bytes of element data.
// Ssiz follows the JPEG 2000 header, where the low seven bits hold the bit depth minus one: 8-bit
// unsigned samples are stored as 7. XRSiz and YRSiz are the subsampling steps, with 1 for full
// resolution.
constexpr Member j2kComponentSizingMembers[] = {
    {"Ssiz", "UInt8"}, {"XRSiz", "UInt8"}, {"YRSiz", "UInt8"},
};
// Two UInt16 coordinates, 4 bytes. ThreeColorPrimaries repeats this record three times. The table
// gives no scale, so the raw integers are not the 0 to 1 chromaticities themselves.
constexpr Member colorPrimaryMembers[] = {
    {"X", "UInt16"}, {"Y", "UInt16"},
};
// Ccapi is a variable array inside a record, so this type has no fixed size and cannot be measured
// by adding up its members as with the other records. It stands last, which lets the fixed Pcap be
// read before the part whose length varies.
constexpr Member j2kExtendedCapabilitiesMembers[] = {
    {"Pcap", "UInt32"}, {"Ccapi", "UInt16Array"},
};
// The members of a weak reference are not fields but a path, read from the first to the last: a
// root object and then the properties to follow until the collection that holds the targets. This
// one goes from MetaDictionary to ClassDefinitions. Changing the order would describe another
// route. The root label has 027f where the class keys in SubDescriptorRows.cpp have 0253, so the
// two forms do not compare equal byte for byte.
constexpr Member classDefinitionWeakReferenceMembers[] = {
    {.name = "MetaDictionary", .label = "060e2b34.027f0101.0d010101.02250000"_ul},
    {.name = "ClassDefinitions", .label = "060e2b34.01010102.06010107.07000000"_ul},
};
// Starts at Preface and needs three steps, as the definitions sit inside the Dictionary object.
// The first two entries are repeated in the other dictionary paths; only the last property
// changes, here to item 0508.
constexpr Member containerDefinitionWeakReferenceMembers[] = {
    {.name = "Preface", .label = "060e2b34.027f0101.0d010101.01012f00"_ul},
    {.name = "Dictionary", .label = "060e2b34.01010102.06010104.02020000"_ul},
    {.name = "ContainerDefinitions", .label = "060e2b34.01010102.06010104.05080000"_ul},
};
// Differs from the container path only in its last step, item 0505. DataDefinitionWeakReference is
// also the element of a reference vector, and each element is resolved along this same path.
constexpr Member dataDefinitionWeakReferenceMembers[] = {
    {.name = "Preface", .label = "060e2b34.027f0101.0d010101.01012f00"_ul},
    {.name = "Dictionary", .label = "060e2b34.01010102.06010104.02020000"_ul},
    {.name = "DataDefinitions", .label = "060e2b34.01010102.06010104.05050000"_ul},
};
// Ends at item 0509. The reference names the InterpolationDefinition class, and the path has to
// end in the collection that holds objects of that class.
constexpr Member interpolationDefinitionWeakReferenceMembers[] = {
    {.name = "Preface", .label = "060e2b34.027f0101.0d010101.01012f00"_ul},
    {.name = "Dictionary", .label = "060e2b34.01010102.06010104.02020000"_ul},
    {.name = "InterpolationDefinitions", .label = "060e2b34.01010102.06010104.05090000"_ul},
};
// Passes through ContentStorageObject (item 0201) and not Dictionary (item 0202), because packages
// are content and not definitions. A resolver that assumed the dictionary for all Preface paths
// would miss them.
constexpr Member packageWeakReferenceMembers[] = {
    {.name = "Preface", .label = "060e2b34.027f0101.0d010101.01012f00"_ul},
    {.name = "ContentStorageObject", .label = "060e2b34.01010102.06010104.02010000"_ul},
    {.name = "Packages", .label = "060e2b34.01010102.06010104.05010000"_ul},
};
// Ends at item 0503. The vector type OperationDefinitionWeakReferenceVector uses this reference as
// its element, so the path serves single references and ordered lists alike.
constexpr Member operationDefinitionWeakReferenceMembers[] = {
    {.name = "Preface", .label = "060e2b34.027f0101.0d010101.01012f00"_ul},
    {.name = "Dictionary", .label = "060e2b34.01010102.06010104.02020000"_ul},
    {.name = "OperationDefinitions", .label = "060e2b34.01010102.06010104.05030000"_ul},
};
// Ends at item 0504, one above the operation definitions. Collected in
// ParameterDefinitionWeakReferenceSet, where order has no meaning, in contrast to the vector used
// for operations.
constexpr Member parameterDefinitionWeakReferenceMembers[] = {
    {.name = "Preface", .label = "060e2b34.027f0101.0d010101.01012f00"_ul},
    {.name = "Dictionary", .label = "060e2b34.01010102.06010104.02020000"_ul},
    {.name = "ParameterDefinitions", .label = "060e2b34.01010102.06010104.05040000"_ul},
};
// Two steps from the MetaDictionary, like the class path, but ending at item 08 instead of 07.
// Types are therefore found beside the classes and not in the Dictionary object of the Preface.
constexpr Member typeDefinitionWeakReferenceMembers[] = {
    {.name = "MetaDictionary", .label = "060e2b34.027f0101.0d010101.02250000"_ul},
    {.name = "TypeDefinitions", .label = "060e2b34.01010102.06010107.08000000"_ul},
};
// Ends at item 0507 in the dictionary. The name codec also appears in the plug-in category labels,
// but those are enumeration values and cannot be followed like this path.
constexpr Member codecDefinitionWeakReferenceMembers[] = {
    {.name = "Preface", .label = "060e2b34.027f0101.0d010101.01012f00"_ul},
    {.name = "Dictionary", .label = "060e2b34.01010102.06010104.02020000"_ul},
    {.name = "CodecDefinitions", .label = "060e2b34.01010102.06010104.05070000"_ul},
};
// Extends the class path by one step: properties belong to their class, so the resolver has to go
// through the ClassDefinitions collection and then into the Properties of the classes found there.
// This is the one path here that passes through two collections.
constexpr Member propertyDefinitionWeakReferenceMembers[] = {
    {.name = "MetaDictionary", .label = "060e2b34.027f0101.0d010101.02250000"_ul},
    {.name = "ClassDefinitions", .label = "060e2b34.01010102.06010107.07000000"_ul},
    {.name = "Properties", .label = "060e2b34.01010102.06010107.02000000"_ul},
};
// Four Rational values, 4 x 8 = 32 bytes, so positions and sizes can be fractions without
// rounding. Its row closes the type table and has a label without the 060e2b34 prefix found on the
// rows before it.
constexpr Member boundsBoxMembers[] = {
    {"PositionX", "Rational"}, {"PositionY", "Rational"}, {"Width", "Rational"}, {"Height", "Rational"},
};

// label, name, kind, base type or referenced class, size or count, members
constexpr Type rows[] = {
    {"060e2b34.01040101.01010100.00000000"_ul, "UInt8", UnsignedInteger, "", 1},
    {"060e2b34.01040101.01010200.00000000"_ul, "UInt16", UnsignedInteger, "", 2},
    {"060e2b34.01040101.01010300.00000000"_ul, "UInt32", UnsignedInteger, "", 4},
    {"060e2b34.01040101.01010400.00000000"_ul, "UInt64", UnsignedInteger, "", 8},
    {"060e2b34.01040101.01010500.00000000"_ul, "Int8", SignedInteger, "", 1},
    {"060e2b34.01040101.01010600.00000000"_ul, "Int16", SignedInteger, "", 2},
    {"060e2b34.01040101.01010700.00000000"_ul, "Int32", SignedInteger, "", 4},
    {"060e2b34.01040101.01010800.00000000"_ul, "Int64", SignedInteger, "", 8},
    {"060e2b34.01040101.01012001.00000000"_ul, "PositionType", Rename, "Int64"},
    {"060e2b34.01040101.01012002.00000000"_ul, "LengthType", Rename, "Int64"},
    {"060e2b34.01040101.01012003.00000000"_ul, "JPEGTableIDType", Rename, "Int32"},
    {"060e2b34.01040101.01012300.00000000"_ul, "PhaseFrameType", Rename, "Int32"},
    {"060e2b34.01040101.01030100.00000000"_ul, "AUID", Record, "", 0, auidMembers},
    {"060e2b34.01040101.01030200.00000000"_ul, "PackageIDType", Record, "", 0, packageIDTypeMembers},
    {"060e2b34.01040101.01030300.00000000"_ul, "UUID", FixedArray, "UInt8", 16},
    {"060e2b34.01040101.01040100.00000000"_ul, "Boolean", Enumeration, "UInt8", 0, booleanMembers},
    {"060e2b34.01040101.01100100.00000000"_ul, "Character", Character, "", 2},
    {"060e2b34.01040101.01100200.00000000"_ul, "UTF16String", String, "Character"},
    {"060e2b34.01040101.01100300.00000000"_ul, "Char", Character, "", 1},
    {"060e2b34.01040101.01100400.00000000"_ul, "ISO7", String, "Char"},
    {"060e2b34.01040101.02010101.00000000"_ul, "ProductReleaseType", Enumeration, "UInt8", 0, productReleaseTypeMembers},
    {"060e2b34.01040101.02010102.00000000"_ul, "TapeFormatType", Enumeration, "UInt8", 0, tapeFormatTypeMembers},
    {"060e2b34.01040101.02010103.00000000"_ul, "VideoSignalType", Enumeration, "UInt8", 0, videoSignalTypeMembers},
    {"060e2b34.01040101.02010104.00000000"_ul, "TapeCaseType", Enumeration, "UInt8", 0, tapeCaseTypeMembers},
    {"060e2b34.01040101.02010105.00000000"_ul, "ColorSitingType", Enumeration, "UInt8", 0, colorSitingTypeMembers},
    {"060e2b34.01040101.02010106.00000000"_ul, "EditHintType", Enumeration, "UInt8", 0, editHintTypeMembers},
    {"060e2b34.01040101.02010107.00000000"_ul, "FadeType", Enumeration, "UInt8", 0, fadeTypeMembers},
    {"060e2b34.01040101.02010108.00000000"_ul, "LayoutType", Enumeration, "UInt8", 0, layoutTypeMembers},
    {"060e2b34.01040101.02010109.00000000"_ul, "TCSource", Enumeration, "UInt8", 0, tcSourceMembers},
    {"060e2b34.01040101.0201010a.00000000"_ul, "PulldownDirectionType", Enumeration, "UInt8", 0, pulldownDirectionTypeMembers},
    {"060e2b34.01040101.0201010b.00000000"_ul, "PulldownKindType", Enumeration, "UInt8", 0, pulldownKindTypeMembers},
    {"060e2b34.01040101.0201010c.00000000"_ul, "EdgeType", Enumeration, "UInt8", 0, edgeTypeMembers},
    {"060e2b34.01040101.0201010d.00000000"_ul, "FilmType", Enumeration, "UInt8", 0, filmTypeMembers},
    {"060e2b34.01040101.0201010e.00000000"_ul, "RGBAComponentKind", Enumeration, "UInt8", 0, rgbaComponentKindMembers},
    {"060e2b34.01040101.02010120.00000000"_ul, "AlphaTransparencyType", Enumeration, "UInt8", 0, alphaTransparencyTypeMembers},
    {"060e2b34.01040101.02010121.00000000"_ul, "FieldNumber", Enumeration, "UInt8", 0, fieldNumberMembers},
    {"060e2b34.01040101.02010122.00000000"_ul, "ElectroSpatialFormulation", Enumeration, "UInt8", 0, electroSpatialFormulationMembers},
    {"060e2b34.01040101.02010123.00000000"_ul, "EmphasisType", Enumeration, "UInt8", 0, emphasisTypeMembers},
    {"060e2b34.01040101.02010124.00000000"_ul, "AuxBitsModeType", Enumeration, "UInt8", 0, auxBitsModeTypeMembers},
    {"060e2b34.01040101.02010125.00000000"_ul, "ChannelStatusModeType", Enumeration, "UInt8", 0, channelStatusModeTypeMembers},
    {"060e2b34.01040101.02010126.00000000"_ul, "UserDataModeType", Enumeration, "UInt8", 0, userDataModeTypeMembers},
    {"060e2b34.01040101.02010127.00000000"_ul, "SignalStandardType", Enumeration, "UInt8", 0, signalStandardTypeMembers},
    {"060e2b34.01040101.02010128.00000000"_ul, "ScanningDirectionType", Enumeration, "UInt8", 0, scanningDirectionTypeMembers},
    {"060e2b34.01040101.02010129.00000000"_ul, "ToleranceModeType", Enumeration, "UInt8", 0, toleranceModeTypeMembers},
    {"060e2b34.01040101.0201012a.00000000"_ul, "ContentScanningType", Enumeration, "UInt8", 0, contentScanningTypeMembers},
    {"060e2b34.01040101.0201012c.00000000"_ul, "AVCContentScanningType", Enumeration, "UInt8", 0, avcContentScanningTypeMembers},
    {"060e2b34.01040101.0201012d.00000000"_ul, "MPEG4VisualCodedContentType", Enumeration, "UInt8", 0, mpeg4VisualCodedContentTypeMembers},
    {"060e2b34.01040101.0201012e.00000000"_ul, "VC2WaveletType", Enumeration, "UInt8", 0, vc2WaveletTypeMembers},
    {"060e2b34.01040101.02010133.00000000"_ul, "HEVCCodedContentType", Enumeration, "UInt8", 0, hevcCodedContentTypeMembers},
    {"060e2b34.01040101.02020101.00000000"_ul, "OperationCategoryType", ExtendibleEnumeration, "AUID", 0, operationCategoryTypeMembers},
    {"060e2b34.01040101.02020102.00000000"_ul, "TransferCharacteristicType", ExtendibleEnumeration, "AUID", 0, transferCharacteristicTypeMembers},
    {"060e2b34.01040101.02020103.00000000"_ul, "PluginCategoryType", ExtendibleEnumeration, "AUID", 0, pluginCategoryTypeMembers},
    {"060e2b34.01040101.02020104.00000000"_ul, "UsageType", ExtendibleEnumeration, "AUID", 0, usageTypeMembers},
    {"060e2b34.01040101.02020105.00000000"_ul, "ColorPrimariesType", ExtendibleEnumeration, "AUID", 0, colorPrimariesTypeMembers},
    {"060e2b34.01040101.02020106.00000000"_ul, "CodingEquationsType", ExtendibleEnumeration, "AUID", 0, codingEquationsTypeMembers},
    {"060e2b34.01040101.02020108.00000000"_ul, "ViewingEnvironmentType", ExtendibleEnumeration, "AUID", 0, viewingEnvironmentTypeMembers},
    {"060e2b34.01040101.03010100.00000000"_ul, "Rational", Record, "", 0, rationalMembers},
    {"060e2b34.01040101.03010200.00000000"_ul, "ProductVersionType", Record, "", 0, productVersionTypeMembers},
    {"060e2b34.01040101.03010300.00000000"_ul, "VersionType", Record, "", 0, versionTypeMembers},
    {"060e2b34.01040101.03010400.00000000"_ul, "RGBAComponent", Record, "", 0, rgbaComponentMembers},
    {"060e2b34.01040101.03010500.00000000"_ul, "DateStruct", Record, "", 0, dateStructMembers},
    {"060e2b34.01040101.03010600.00000000"_ul, "TimeStruct", Record, "", 0, timeStructMembers},
    {"060e2b34.01040101.03010700.00000000"_ul, "TimeStamp", Record, "", 0, timeStampMembers},
    {"060e2b34.01040101.03010a00.00000000"_ul, "J2KComponentSizing", Record, "", 0, j2kComponentSizingMembers},
    {"060e2b34.01040101.03010c00.00000000"_ul, "ColorPrimary", Record, "", 0, colorPrimaryMembers},
    {"060e2b34.01040101.03010d00.00000000"_ul, "J2KExtendedCapabilities", Record, "", 0, j2kExtendedCapabilitiesMembers},
    {"060e2b34.01040101.04010100.00000000"_ul, "UInt8Array", VariableArray, "UInt8"},
    {"060e2b34.01040101.04010200.00000000"_ul, "UInt8Array12", FixedArray, "UInt8", 12},
    {"060e2b34.01040101.04010300.00000000"_ul, "Int32Array", VariableArray, "Int32"},
    {"060e2b34.01040101.04010400.00000000"_ul, "Int64Array", VariableArray, "Int64"},
    {"060e2b34.01040101.04010500.00000000"_ul, "UTF16StringArray", VariableArray, "Character"},
    {"060e2b34.01040101.04010600.00000000"_ul, "AUIDArray", VariableArray, "AUID"},
    {"060e2b34.01040101.04010800.00000000"_ul, "UInt8Array8", FixedArray, "UInt8", 8},
    {"060e2b34.01040101.04010900.00000000"_ul, "UInt32Array", VariableArray, "UInt32"},
    {"060e2b34.01040101.04010a00.00000000"_ul, "ChannelStatusModeArray", VariableArray, "ChannelStatusModeType"},
    {"060e2b34.01040101.04010b00.00000000"_ul, "UserDataModeArray", VariableArray, "UserDataModeType"},
    {"060e2b34.01040101.04011200.00000000"_ul, "UInt16Array", VariableArray, "UInt16"},
    {"060e2b34.01040101.04011400.00000000"_ul, "VC2WaveletArray", VariableArray, "VC2WaveletType"},
    {"060e2b34.01040101.04011500.00000000"_ul, "UUIDArray", VariableArray, "UUID"},
    {"060e2b34.01040101.04020100.00000000"_ul, "RGBALayout", FixedArray, "RGBAComponent", 8},
    {"060e2b34.01040101.04020200.00000000"_ul, "RationalArray", VariableArray, "Rational"},
    {"060e2b34.01040101.04020900.00000000"_ul, "J2KComponentSizingArray", VariableArray, "J2KComponentSizing"},
    {"060e2b34.01040101.04020a00.00000000"_ul, "ThreeColorPrimaries", FixedArray, "ColorPrimary", 3},
    {"060e2b34.01040101.04030100.00000000"_ul, "AUIDSet", Set, "AUID"},
    {"060e2b34.01040101.04030200.00000000"_ul, "UInt32Set", Set, "UInt32"},
    {"060e2b34.01040101.04100100.00000000"_ul, "DataValue", VariableArray, "UInt8"},
    {"060e2b34.01040101.04100200.00000000"_ul, "Stream", Stream},
    {"060e2b34.01040101.04100300.00000000"_ul, "Indirect", Indirect},
    {"060e2b34.01040101.04100400.00000000"_ul, "Opaque", Opaque},
    {"060e2b34.01040101.05010100.00000000"_ul, "ClassDefinitionWeakReference", WeakReference, "ClassDefinition", 0, classDefinitionWeakReferenceMembers},
    {"060e2b34.01040101.05010200.00000000"_ul, "ContainerDefinitionWeakReference", WeakReference, "ContainerDefinition", 0, containerDefinitionWeakReferenceMembers},
    {"060e2b34.01040101.05010300.00000000"_ul, "DataDefinitionWeakReference", WeakReference, "DataDefinition", 0, dataDefinitionWeakReferenceMembers},
    {"060e2b34.01040101.05010500.00000000"_ul, "InterpolationDefinitionWeakReference", WeakReference, "InterpolationDefinition", 0, interpolationDefinitionWeakReferenceMembers},
    {"060e2b34.01040101.05010600.00000000"_ul, "PackageWeakReference", WeakReference, "Package", 0, packageWeakReferenceMembers},
    {"060e2b34.01040101.05010700.00000000"_ul, "OperationDefinitionWeakReference", WeakReference, "OperationDefinition", 0, operationDefinitionWeakReferenceMembers},
    {"060e2b34.01040101.05010800.00000000"_ul, "ParameterDefinitionWeakReference", WeakReference, "ParameterDefinition", 0, parameterDefinitionWeakReferenceMembers},
    {"060e2b34.01040101.05010900.00000000"_ul, "TypeDefinitionWeakReference", WeakReference, "TypeDefinition", 0, typeDefinitionWeakReferenceMembers},
    {"060e2b34.01040101.05010b00.00000000"_ul, "CodecDefinitionWeakReference", WeakReference, "CodecDefinition", 0, codecDefinitionWeakReferenceMembers},
    {"060e2b34.01040101.05010c00.00000000"_ul, "PropertyDefinitionWeakReference", WeakReference, "PropertyDefinition", 0, propertyDefinitionWeakReferenceMembers},
    {"060e2b34.01040101.05020100.00000000"_ul, "ContentStorageStrongReference", StrongReference, "ContentStorage"},
    {"060e2b34.01040101.05020200.00000000"_ul, "DictionaryStrongReference", StrongReference, "Dictionary"},
    {"060e2b34.01040101.05020300.00000000"_ul, "EssenceDescriptorStrongReference", StrongReference, "EssenceDescriptor"},
    {"060e2b34.01040101.05020400.00000000"_ul, "NetworkLocatorStrongReference", StrongReference, "NetworkLocator"},
    {"060e2b34.01040101.05020500.00000000"_ul, "OperationGroupStrongReference", StrongReference, "OperationGroup"},
    {"060e2b34.01040101.05020600.00000000"_ul, "SegmentStrongReference", StrongReference, "Segment"},
    {"060e2b34.01040101.05020800.00000000"_ul, "SourceReferenceStrongReference", StrongReference, "SourceReference"},
    {"060e2b34.01040101.05020900.00000000"_ul, "ClassDefinitionStrongReference", StrongReference, "ClassDefinition"},
    {"060e2b34.01040101.05020a00.00000000"_ul, "CodecDefinitionStrongReference", StrongReference, "CodecDefinition"},
    {"060e2b34.01040101.05020b00.00000000"_ul, "ComponentStrongReference", StrongReference, "Component"},
    {"060e2b34.01040101.05020c00.00000000"_ul, "ContainerDefinitionStrongReference", StrongReference, "ContainerDefinition"},
    {"060e2b34.01040101.05020d00.00000000"_ul, "ControlPointStrongReference", StrongReference, "ControlPoint"},
    {"060e2b34.01040101.05020e00.00000000"_ul, "DataDefinitionStrongReference", StrongReference, "DataDefinition"},
    {"060e2b34.01040101.05020f00.00000000"_ul, "EssenceDataStrongReference", StrongReference, "EssenceData"},
    {"060e2b34.01040101.05021000.00000000"_ul, "IdentificationStrongReference", StrongReference, "Identification"},
    {"060e2b34.01040101.05021100.00000000"_ul, "InterpolationDefinitionStrongReference", StrongReference, "InterpolationDefinition"},
    {"060e2b34.01040101.05021200.00000000"_ul, "LocatorStrongReference", StrongReference, "Locator"},
    {"060e2b34.01040101.05021300.00000000"_ul, "PackageStrongReference", StrongReference, "Package"},
    {"060e2b34.01040101.05021400.00000000"_ul, "TrackStrongReference", StrongReference, "Track"},
    {"060e2b34.01040101.05021500.00000000"_ul, "OperationDefinitionStrongReference", StrongReference, "OperationDefinition"},
    {"060e2b34.01040101.05021600.00000000"_ul, "ParameterStrongReference", StrongReference, "Parameter"},
    {"060e2b34.01040101.05021700.00000000"_ul, "ParameterDefinitionStrongReference", StrongReference, "ParameterDefinition"},
    {"060e2b34.01040101.05021800.00000000"_ul, "PluginDefinitionStrongReference", StrongReference, "PluginDefinition"},
    {"060e2b34.01040101.05021900.00000000"_ul, "PropertyDefinitionStrongReference", StrongReference, "PropertyDefinition"},
    {"060e2b34.01040101.05021a00.00000000"_ul, "TaggedValueStrongReference", StrongReference, "TaggedValue"},
    {"060e2b34.01040101.05021b00.00000000"_ul, "TypeDefinitionStrongReference", StrongReference, "TypeDefinition"},
    {"060e2b34.01040101.05021c00.00000000"_ul, "KLVDataStrongReference", StrongReference, "KLVData"},
    {"060e2b34.01040101.05021d00.00000000"_ul, "FileDescriptorStrongReference", StrongReference, "FileDescriptor"},
    {"060e2b34.01040101.05021e00.00000000"_ul, "RIFFChunkStrongReference", StrongReference, "RIFFChunk"},
    {"060e2b34.01040101.05021f00.00000000"_ul, "DescriptiveFrameworkStrongReference", StrongReference, "DescriptiveFramework"},
    {"060e2b34.01040101.05022000.00000000"_ul, "KLVDataDefinitionStrongReference", StrongReference, "KLVDataDefinition"},
    {"060e2b34.01040101.05022100.00000000"_ul, "TaggedValueDefinitionStrongReference", StrongReference, "TaggedValueDefinition"},
    {"060e2b34.01040101.05022600.00000000"_ul, "SubDescriptorStrongReference", StrongReference, "SubDescriptor"},
    {"060e2b34.01040101.05022f00.00000000"_ul, "ApplicationPluginObjectStrongReference", StrongReference, "ApplicationPlugInObject"},
    {"060e2b34.01040101.05030e00.00000000"_ul, "ParameterDefinitionWeakReferenceSet", Set, "ParameterDefinitionWeakReference"},
    {"060e2b34.01040101.05031000.00000000"_ul, "PropertyDefinitionWeakReferenceSet", Set, "PropertyDefinitionWeakReference"},
    {"060e2b34.01040101.05040100.00000000"_ul, "OperationDefinitionWeakReferenceVector", VariableArray, "OperationDefinitionWeakReference"},
    {"060e2b34.01040101.05040200.00000000"_ul, "TypeDefinitionWeakReferenceVector", VariableArray, "TypeDefinitionWeakReference"},
    {"060e2b34.01040101.05040300.00000000"_ul, "DataDefinitionWeakReferenceVector", VariableArray, "DataDefinitionWeakReference"},
    {"060e2b34.01040101.05050100.00000000"_ul, "ClassDefinitionStrongReferenceSet", Set, "ClassDefinitionStrongReference"},
    {"060e2b34.01040101.05050200.00000000"_ul, "CodecDefinitionStrongReferenceSet", Set, "CodecDefinitionStrongReference"},
    {"060e2b34.01040101.05050300.00000000"_ul, "ContainerDefinitionStrongReferenceSet", Set, "ContainerDefinitionStrongReference"},
    {"060e2b34.01040101.05050400.00000000"_ul, "DataDefinitionStrongReferenceSet", Set, "DataDefinitionStrongReference"},
    {"060e2b34.01040101.05050500.00000000"_ul, "EssenceDataStrongReferenceSet", Set, "EssenceDataStrongReference"},
    {"060e2b34.01040101.05050600.00000000"_ul, "InterpolationDefinitionStrongReferenceSet", Set, "InterpolationDefinitionStrongReference"},
    {"060e2b34.01040101.05050700.00000000"_ul, "PackageStrongReferenceSet", Set, "PackageStrongReference"},
    {"060e2b34.01040101.05050800.00000000"_ul, "OperationDefinitionStrongReferenceSet", Set, "OperationDefinitionStrongReference"},
    {"060e2b34.01040101.05050900.00000000"_ul, "ParameterDefinitionStrongReferenceSet", Set, "ParameterDefinitionStrongReference"},
    {"060e2b34.01040101.05050a00.00000000"_ul, "PluginDefinitionStrongReferenceSet", Set, "PluginDefinitionStrongReference"},
    {"060e2b34.01040101.05050b00.00000000"_ul, "PropertyDefinitionStrongReferenceSet", Set, "PropertyDefinitionStrongReference"},
    {"060e2b34.01040101.05050c00.00000000"_ul, "TypeDefinitionStrongReferenceSet", Set, "TypeDefinitionStrongReference"},
    {"060e2b34.01040101.05050d00.00000000"_ul, "KLVDataDefinitionStrongReferenceSet", Set, "KLVDataDefinitionStrongReference"},
    {"060e2b34.01040101.05050e00.00000000"_ul, "TaggedValueDefinitionStrongReferenceSet", Set, "TaggedValueDefinitionStrongReference"},
    {"060e2b34.01040101.05051100.00000000"_ul, "ApplicationPluginObjectStrongReferenceSet", Set, "ApplicationPluginObjectStrongReference"},
    {"060e2b34.01040101.05060100.00000000"_ul, "ComponentStrongReferenceVector", VariableArray, "ComponentStrongReference"},
    {"060e2b34.01040101.05060200.00000000"_ul, "ControlPointStrongReferenceVector", VariableArray, "ControlPointStrongReference"},
    {"060e2b34.01040101.05060300.00000000"_ul, "IdentificationStrongReferenceVector", VariableArray, "IdentificationStrongReference"},
    {"060e2b34.01040101.05060400.00000000"_ul, "LocatorStrongReferenceVector", VariableArray, "LocatorStrongReference"},
    {"060e2b34.01040101.05060500.00000000"_ul, "TrackStrongReferenceVector", VariableArray, "TrackStrongReference"},
    {"060e2b34.01040101.05060600.00000000"_ul, "SegmentStrongReferenceVector", VariableArray, "SegmentStrongReference"},
    {"060e2b34.01040101.05060700.00000000"_ul, "SourceReferenceStrongReferenceVector", VariableArray, "SourceReferenceStrongReference"},
    {"060e2b34.01040101.05060800.00000000"_ul, "TaggedValueStrongReferenceVector", VariableArray, "TaggedValueStrongReference"},
    {"060e2b34.01040101.05060900.00000000"_ul, "KLVDataStrongReferenceVector", VariableArray, "KLVDataStrongReference"},
    {"060e2b34.01040101.05060a00.00000000"_ul, "ParameterStrongReferenceVector", VariableArray, "ParameterStrongReference"},
    {"060e2b34.01040101.05060b00.00000000"_ul, "FileDescriptorStrongReferenceVector", VariableArray, "FileDescriptorStrongReference"},
    {"060e2b34.01040101.05060c00.00000000"_ul, "RIFFChunkStrongReferenceVector", VariableArray, "RIFFChunkStrongReference"},
    {"060e2b34.01040101.05060e00.00000000"_ul, "SubDescriptorStrongReferenceVector", VariableArray, "SubDescriptorStrongReference"},
    {"060e2b34.01040101.05090400.00000000"_ul, "ApplicationPluginObjectGlobalReference", WeakReference, "ApplicationPlugInObject"},
    {"060e2b34.01040101.05090500.00000000"_ul, "DescriptiveMarkerGlobalReference", WeakReference, "DescriptiveMarker"},
    {"bafc0897.6a57773f.2ee31e61.d56d486e"_ul, "BoundsBox", Record, "", 0, boundsBoxMembers},
};
// clang-format on

} // namespace

// Gives the type rows in an order that follows the labels for nearly the whole table and not the
// dependencies. AUID comes early but uses UInt8Array8, and PackageIDType uses UInt8Array12, both
// of which have later rows, so names can be resolved only once the whole table has been read. The
// number column depends on the kind: bytes for integers and characters, elements for fixed arrays,
// and 0 where a member list follows. The two global reference rows are weak references without a
// path, so code that follows paths must accept an empty list.
std::span<const Type> types()
{
    // This rows array is separate from the one of the same name in SubDescriptorRows.cpp; each is
    // local to its own source file, so they clash if both files are compiled as one unit. The span
    // refers to static data and does not own it.
    return rows;
}

} // namespace MXF::SDK::MetaMetadata::Rows
