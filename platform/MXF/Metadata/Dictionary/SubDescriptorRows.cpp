/*
 * Holds constant tables that describe the MXF sub-descriptor classes and hands them out as one
 * span. Property arrays come first, and the class table at the end names one beside each class
 * that adds properties of its own, so a property array must stand above that table. Parents and
 * property types are given as text, with the types matching names in TypeRows.cpp, and nothing
 * here checks the spelling. A class lists only what it adds; the rest comes from following the
 * parent name upwards, and SubDescriptor itself points to InterchangeObject, which has no row in
 * this table.
 */
#include "platform/MXF/Metadata/Dictionary/Rows.h"

namespace MXF::SDK::MetaMetadata::Rows {
namespace {

// clang-format off
// label, symbol, AAF name, local tag, type, flags
constexpr Property jpeg2000SubDescriptorProperties[] = {
    {"060e2b34.0101010a.04010603.01000000"_ul, "Rsiz", sameName, dynamic, "UInt16", required},
    {"060e2b34.0101010a.04010603.02000000"_ul, "Xsiz", sameName, dynamic, "UInt32", required},
    {"060e2b34.0101010a.04010603.03000000"_ul, "Ysiz", sameName, dynamic, "UInt32", required},
    {"060e2b34.0101010a.04010603.04000000"_ul, "XOsiz", sameName, dynamic, "UInt32", required},
    {"060e2b34.0101010a.04010603.05000000"_ul, "YOsiz", sameName, dynamic, "UInt32", required},
    {"060e2b34.0101010a.04010603.06000000"_ul, "XTsiz", sameName, dynamic, "UInt32", required},
    {"060e2b34.0101010a.04010603.07000000"_ul, "YTsiz", sameName, dynamic, "UInt32", required},
    {"060e2b34.0101010a.04010603.08000000"_ul, "XTOsiz", sameName, dynamic, "UInt32", required},
    {"060e2b34.0101010a.04010603.09000000"_ul, "YTOsiz", sameName, dynamic, "UInt32", required},
    {"060e2b34.0101010a.04010603.0a000000"_ul, "Csiz", sameName, dynamic, "UInt16", required},
    {"060e2b34.0101010a.04010603.0b000000"_ul, "PictureComponentSizing", sameName, dynamic, "J2KComponentSizingArray", required},
    {"060e2b34.0101010a.04010603.0c000000"_ul, "CodingStyleDefault", sameName, dynamic, "DataValue"},
    {"060e2b34.0101010a.04010603.0d000000"_ul, "QuantizationDefault", sameName, dynamic, "DataValue"},
    {"060e2b34.0101010e.04010603.0e000000"_ul, "J2CLayout", sameName, dynamic, "RGBALayout"},
    {"060e2b34.0101010e.04010603.0f000000"_ul, "J2KExtendedCapabilities", extension, dynamic, "J2KExtendedCapabilities"},
    {"060e2b34.0101010e.04010603.10000000"_ul, "J2KProfile", extension, dynamic, "UInt16Array"},
    {"060e2b34.0101010e.04010603.11000000"_ul, "J2KCorrespondingProfile", extension, dynamic, "UInt16Array"},
};

// The three labels come from unrelated branches (01011513, 04090201 and 01030404), so none can be
// worked out by counting on from its neighbour. The resource is tied to its data by two separate
// values: the UUID names it, and the UInt32 EssenceStreamID gives the number of the stream that
// carries its bytes. All three are flagged requiredInMXF, a flag that in these tables appears just
// on extension rows, while plain required appears just on sameName rows.
constexpr Property dcTimedTextResourceSubDescriptorProperties[] = {
    {"060e2b34.0101010c.01011513.00000000"_ul, "AncillaryResourceID", extension, dynamic, "UUID", requiredInMXF},
    {"060e2b34.01010107.04090201.00000000"_ul, "MIMEType", extension, dynamic, "UTF16String", requiredInMXF},
    {"060e2b34.01010104.01030404.00000000"_ul, "EssenceStreamID", extension, dynamic, "UInt32", requiredInMXF},
};

// The labels run without a gap from 0202 to 020b in hexadecimal, so 0209 is followed by 020a, not
// 0210. No row has a flag, so each value may be left out, and a missing Boolean is not the same as
// a stored False. MPEG4VisualCodedContentType is both the property symbol and the name of its
// type; the two live in different tables and do not clash.
constexpr Property mpeg4VisualSubDescriptorProperties[] = {
    {"060e2b34.0101010d.04010602.02020000"_ul, "MPEG4VisualSingleSequence", sameName, dynamic, "Boolean"},
    {"060e2b34.0101010d.04010602.02030000"_ul, "MPEG4VisualConstantBVOPs", sameName, dynamic, "Boolean"},
    {"060e2b34.0101010d.04010602.02040000"_ul, "MPEG4VisualCodedContentType", sameName, dynamic, "MPEG4VisualCodedContentType"},
    {"060e2b34.0101010d.04010602.02050000"_ul, "MPEG4VisualLowDelay", sameName, dynamic, "Boolean"},
    {"060e2b34.0101010d.04010602.02060000"_ul, "MPEG4VisualClosedGOV", sameName, dynamic, "Boolean"},
    {"060e2b34.0101010d.04010602.02070000"_ul, "MPEG4VisualIdenticalGOV", sameName, dynamic, "Boolean"},
    {"060e2b34.0101010d.04010602.02080000"_ul, "MPEG4VisualMaxGOV", sameName, dynamic, "UInt16"},
    {"060e2b34.0101010d.04010602.02090000"_ul, "MPEG4VisualBVOPCount", sameName, dynamic, "UInt16"},
    {"060e2b34.0101010d.04010602.020a0000"_ul, "MPEG4VisualProfileAndLevel", sameName, dynamic, "UInt8"},
    {"060e2b34.0101010d.04010602.020b0000"_ul, "MPEG4VisualBitRate", sameName, dynamic, "UInt32"},
};

// These rows reach further than one class: the audio channel, soundfield group, group of
// soundfield groups and IAB label classes name this class as parent, and the MGA soundfield label
// inherits them through the soundfield group. A flag changed here therefore changes what all of
// those must carry. MCALabelDictionaryID is an AUID while MCALinkID is a UUID: both take 16 bytes,
// but AUID is a record with multi-byte integers, which are subject to byte order, and UUID is a
// plain run of bytes. Rows are not in label order, since item 05 stands second.
constexpr Property mcaLabelSubDescriptorProperties[] = {
    {"060e2b34.0101010e.01030701.01000000"_ul, "MCALabelDictionaryID", sameName, dynamic, "AUID", required},
    {"060e2b34.0101010e.01030701.05000000"_ul, "MCALinkID", sameName, dynamic, "UUID", required},
    {"060e2b34.0101010e.01030701.02000000"_ul, "MCATagSymbol", sameName, dynamic, "UTF16String", required},
    {"060e2b34.0101010e.01030701.03000000"_ul, "MCATagName", sameName, dynamic, "UTF16String"},
    {"060e2b34.0101010e.0103040a.00000000"_ul, "MCAChannelID", sameName, dynamic, "UInt32"},
    {"060e2b34.0101010d.03010102.03150000"_ul, "RFC5646SpokenLanguage", sameName, dynamic, "ISO7"},
    {"060e2b34.0101010e.01051000.00000000"_ul, "MCATitle", sameName, dynamic, "UTF16String"},
    {"060e2b34.0101010e.01051100.00000000"_ul, "MCATitleVersion", sameName, dynamic, "UTF16String"},
    {"060e2b34.0101010e.01051200.00000000"_ul, "MCATitleSubVersion", sameName, dynamic, "UTF16String"},
    {"060e2b34.0101010e.01051300.00000000"_ul, "MCAEpisode", sameName, dynamic, "UTF16String"},
    {"060e2b34.0101010e.01040105.00000000"_ul, "MCAPartitionKind", sameName, dynamic, "UTF16String"},
    {"060e2b34.0101010e.01040106.00000000"_ul, "MCAPartitionNumber", sameName, dynamic, "UTF16String"},
    {"060e2b34.0101010e.03020102.20000000"_ul, "MCAAudioContentKind", sameName, dynamic, "UTF16String"},
    {"060e2b34.0101010e.03020102.21000000"_ul, "MCAAudioElementKind", sameName, dynamic, "UTF16String"},
    {"060e2b34.0101010e.03020102.22000000"_ul, "MCAContent", extension, dynamic, "UTF16String"},
    {"060e2b34.0101010e.03020102.23000000"_ul, "MCAUseClass", extension, dynamic, "UTF16String"},
    {"060e2b34.0101010e.03020102.24000000"_ul, "MCAContentSubtype", extension, dynamic, "UTF16String"},
    {"060e2b34.0101010e.03020102.25000000"_ul, "MCAContentDifferentiator", extension, dynamic, "UTF16String"},
    {"060e2b34.0101010e.03020102.26000000"_ul, "MCASpokenLanguageAttribute", extension, dynamic, "ISO7"},
    {"060e2b34.0101010e.03020102.27000000"_ul, "RFC5646AdditionalSpokenLanguages", extension, dynamic, "ISO7"},
    {"060e2b34.0101010e.03020102.28000000"_ul, "MCAAdditionalLanguageAttributes", extension, dynamic, "ISO7"},
};

// Item 06 sits in the same 01030701 branch as the label, link and tag rows of the parent table,
// which use 01, 02, 03 and 05. A new property in that branch must avoid the numbers taken by
// subclasses as well. The value is a bare UUID, meant to equal the MCALinkID of a soundfield group
// label, so no reference type guards the link. It is optional, because a channel need not belong
// to a group.
constexpr Property audioChannelLabelSubDescriptorProperties[] = {
    {"060e2b34.0101010e.01030701.06000000"_ul, "SoundfieldGroupLinkID", sameName, dynamic, "UUID"},
};

// Takes item 04 of the branch shared with the parent table. The type is an array where the channel
// label has a single UUID, because one soundfield group can belong to several groups at once; each
// element is 16 bytes, so two links hold 32 bytes of element data.
constexpr Property soundfieldGroupLabelSubDescriptorProperties[] = {
    {"060e2b34.0101010e.01030701.04000000"_ul, "GroupOfSoundfieldGroupsLinkID", sameName, dynamic, "UUIDArray"},
};

// Item numbers have gaps (0105, 0112 and 0113 are not used here), so a new row needs its
// registered label rather than the next free number. AVCDecodingDelay is the single required row;
// a writer that leaves out everything else still has to supply it. The last row has a label
// without the 060e2b34 prefix that begins SMPTE labels, so code that recognises properties by that
// prefix would pass over it. The bit rates are UInt32, and the GOP size and B picture count are
// UInt16, which caps them at 65535.
constexpr Property avcSubDescriptorProperties[] = {
    {"060e2b34.0101010e.04010606.01030000"_ul, "AVCConstantBPictureFlag", sameName, dynamic, "Boolean"},
    {"060e2b34.0101010e.04010606.01040000"_ul, "AVCCodedContentKind", sameName, dynamic, "AVCContentScanningType"},
    {"060e2b34.0101010e.04010606.01060000"_ul, "AVCClosedGOPIndicator", sameName, dynamic, "Boolean"},
    {"060e2b34.0101010e.04010606.01070000"_ul, "AVCIdenticalGOPIndicator", sameName, dynamic, "Boolean"},
    {"060e2b34.0101010e.04010606.01080000"_ul, "AVCMaximumGOPSize", sameName, dynamic, "UInt16"},
    {"060e2b34.0101010e.04010606.01090000"_ul, "AVCMaximumBPictureCount", sameName, dynamic, "UInt16"},
    {"060e2b34.0101010e.04010606.010a0000"_ul, "AVCProfile", sameName, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.010b0000"_ul, "AVCMaximumBitRate", sameName, dynamic, "UInt32"},
    {"060e2b34.0101010e.04010606.010c0000"_ul, "AVCProfileConstraint", sameName, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.010d0000"_ul, "AVCLevel", sameName, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.010e0000"_ul, "AVCDecodingDelay", sameName, dynamic, "UInt8", required},
    {"060e2b34.0101010e.04010606.010f0000"_ul, "AVCMaximumRefFrames", sameName, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.01100000"_ul, "AVCSequenceParameterSetFlag", sameName, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.01110000"_ul, "AVCPictureParameterSetFlag", sameName, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.01140000"_ul, "AVCAverageBitRate", sameName, dynamic, "UInt32"},
    {"a753d538.e262f96c.b4371e61.25494c55"_ul, "ZuvoAVCSliceCount", extension, dynamic, "UInt16"},
};

// The two labels differ in branch and also in their eighth byte, 0e against 0d. In SMPTE labels
// that byte is the registry version, so it has to be copied row by row and not assumed equal
// within a table. The class row marks this class abstract although it has properties of its own.
constexpr Property stlSubDescriptorProperties[] = {
    {"060e2b34.0101010e.03020108.02000000"_ul, "STLLineNumber", extension, dynamic, "UInt8", requiredInMXF},
    {"060e2b34.0101010d.03010102.02150000"_ul, "EventTextLanguageCode", extension, dynamic, "UTF16String", requiredInMXF},
};

// Both values are AUIDs, so they carry identifiers and not small enumeration numbers, and this
// table does not list which identifiers are valid. StereoscopicEyeID must be present and the
// coding may be absent. The class is marked abstract in the class table.
constexpr Property operationsStereoscopicSubDescriptorProperties[] = {
    {"060e2b34.0101010e.01030703.01000000"_ul, "StereoscopicEyeID", extension, dynamic, "AUID", requiredInMXF},
    {"060e2b34.0101010e.01030703.02000000"_ul, "StereoscopicDataEssenceCoding", extension, dynamic, "AUID"},
};

// Version, profile and level are four separate one-byte values and all are needed in MXF; the rest
// may be missing. VC2WaveletArray holds VC2WaveletType elements, each stored as a UInt8, so a
// sequence using LeGall 5/3 and then Haar without shift has the element bytes 1 and 3. The last
// two Booleans state facts about the whole stream, so leaving them out says nothing, whereas False
// is a definite statement.
constexpr Property vc2SubDescriptorProperties[] = {
    {"060e2b34.0101010e.04010607.01000000"_ul, "VC2MajorVersion", extension, dynamic, "UInt8", requiredInMXF},
    {"060e2b34.0101010e.04010607.02000000"_ul, "VC2MinorVersion", extension, dynamic, "UInt8", requiredInMXF},
    {"060e2b34.0101010e.04010607.03000000"_ul, "VC2Profile", extension, dynamic, "UInt8", requiredInMXF},
    {"060e2b34.0101010e.04010607.04000000"_ul, "VC2Level", extension, dynamic, "UInt8", requiredInMXF},
    {"060e2b34.0101010e.04010607.05000000"_ul, "VC2WaveletFilters", extension, dynamic, "VC2WaveletArray"},
    {"060e2b34.0101010e.04010607.06000000"_ul, "VC2SequenceHeadersIdentical", extension, dynamic, "Boolean"},
    {"060e2b34.0101010e.04010607.07000000"_ul, "VC2EditUnitsAreCompleteSequences", extension, dynamic, "Boolean"},
};

// Here the item number is the last byte of the third group, not the first byte of the fourth as in
// many tables above: 05310209 is followed by 0531020a, and later numbers jump to 27, 36 and 37.
// The actual peak luminance is a flat UInt8Array that carries no shape, so the row count is a
// property of its own and the two have to be written together to be usable. Luminance limits are
// Rational here, unlike the UInt32 limits in the ACES table.
constexpr Property dmcvtTargetSubDescriptorProperties[] = {
    {"060e2b34.0101010e.05310201.00000000"_ul, "DMCVTApplicationIdentifier", extension, dynamic, "UInt8", requiredInMXF},
    {"060e2b34.0101010e.05310202.00000000"_ul, "DMCVTApplicationVersionNumber", extension, dynamic, "UInt8", requiredInMXF},
    {"060e2b34.0101010e.05310203.00000000"_ul, "DMCVTBackwardsVersion", extension, dynamic, "UInt8"},
    {"060e2b34.0101010e.05310209.00000000"_ul, "DMCVTTargetedSystemDisplayPrimaries", extension, dynamic, "RationalArray"},
    {"060e2b34.0101010e.0531020a.00000000"_ul, "DMCVTTargetedSystemDisplayWhitePointChromaticity", extension, dynamic, "RationalArray"},
    {"060e2b34.0101010e.0531020b.00000000"_ul, "DMCVTTargetedSystemDisplayMaximumLuminance", extension, dynamic, "Rational"},
    {"060e2b34.0101010e.0531020c.00000000"_ul, "DMCVTTargetedSystemDisplayMinimumLuminance", extension, dynamic, "Rational"},
    {"060e2b34.0101010e.05310227.00000000"_ul, "DMCVTTargetedSystemDisplaySignalFormat", extension, dynamic, "UInt8"},
    {"060e2b34.0101010e.05310236.00000000"_ul, "DMCVTTargetedSystemDisplayActualPeakLuminance", extension, dynamic, "UInt8Array"},
    {"060e2b34.0101010e.05310237.00000000"_ul, "DMCVTRowsInTargetedSystemDisplayActualPeakLuminance", extension, dynamic, "UInt8"},
};

// Items 02 to 04 of branch 04010608 are used here, and item 01 belongs to the VC5 CDCI table
// below, so the two classes share one number range. The component pattern reuses RGBALayout, a
// fixed array of 8 two-byte entries, so it takes 16 bytes even when fewer components are
// described. Black and white levels are optional and independent of each other.
constexpr Property vc5BayerPictureEssenceSubDescriptorProperties[] = {
    {"060e2b34.0101010e.04010608.02000000"_ul, "VC5BayerComponentPattern", extension, dynamic, "RGBALayout", requiredInMXF},
    {"060e2b34.0101010e.04010608.03000000"_ul, "VC5BayerComponentBlackLevel", extension, dynamic, "UInt32"},
    {"060e2b34.0101010e.04010608.04000000"_ul, "VC5BayerComponentWhiteLevel", extension, dynamic, "UInt32"},
};

// The one value is flagged requiredInMXF. Its class has SubDescriptor as parent, not the Bayer
// class, so none of the Bayer properties are inherited in spite of the shared label branch.
constexpr Property vc5cdciPictureEssenceSubDescriptorProperties[] = {
    {"060e2b34.0101010e.04010608.01000000"_ul, "VC5AlphaSampling", extension, dynamic, "UInt16", requiredInMXF},
};

// The rows are not in label order, as item 0104 comes before 0103. A search that relies on sorted
// labels would not work on these arrays without sorting first. Both values are single bytes and
// optional.
constexpr Property aacSubDescriptorProperties[] = {
    {"060e2b34.0101010e.04020403.01040000"_ul, "AACSamplingFrequency", extension, dynamic, "UInt8"},
    {"060e2b34.0101010e.04020403.01030000"_ul, "AACChannelConfiguration", extension, dynamic, "UInt8"},
};

// The primaries are a fixed array of three ColorPrimary records, each two UInt16 values, so they
// take 3 x 4 = 12 bytes, while the white point is a single record of 4 bytes. Nothing is flagged
// as required, so a set of this class with none of these five properties is still allowed by the
// table. The target frame table below can name one such set through its instance ID.
constexpr Property acesPictureSubDescriptorProperties[] = {
    {"060e2b34.0101010e.0401060a.01000000"_ul, "ACESAuthoringInformation", extension, dynamic, "UTF16String"},
    {"060e2b34.0101010e.0401060a.02000000"_ul, "ACESMasteringDisplayPrimaries", extension, dynamic, "ThreeColorPrimaries"},
    {"060e2b34.0101010e.0401060a.03000000"_ul, "ACESMasteringDisplayWhitePointChromaticity", extension, dynamic, "ColorPrimary"},
    {"060e2b34.0101010e.0401060a.04000000"_ul, "ACESMasteringDisplayMaximumLuminance", extension, dynamic, "UInt32"},
    {"060e2b34.0101010e.0401060a.05000000"_ul, "ACESMasteringDisplayMinimumLuminance", extension, dynamic, "UInt32"},
};

// ACESPictureSubDescriptorInstanceID is typed as a plain UUID and not as a reference, so the table
// does not record that it points to an ACES picture set; code that copies sets and gives them new
// instance IDs has to update this value itself. Transfer characteristic, primaries and viewing
// environment use label-valued types from TypeRows.cpp, so they hold 16-byte labels and not
// numbers. The frame index is UInt64, while the component reference levels and the stream ID are
// UInt32. Only the last two rows may be left out.
constexpr Property targetFrameSubDescriptorProperties[] = {
    {"060e2b34.0101010e.04010609.01000000"_ul, "TargetFrameAncillaryResourceID", extension, dynamic, "UUID", requiredInMXF},
    {"060e2b34.0101010e.04010609.02000000"_ul, "MediaType", extension, dynamic, "UTF16String", requiredInMXF},
    {"060e2b34.0101010e.04010609.03000000"_ul, "TargetFrameIndex", extension, dynamic, "UInt64", requiredInMXF},
    {"060e2b34.0101010e.04010609.04000000"_ul, "TargetFrameTransferCharacteristic", extension, dynamic, "TransferCharacteristicType", requiredInMXF},
    {"060e2b34.0101010e.04010609.05000000"_ul, "TargetFrameColorPrimaries", extension, dynamic, "ColorPrimariesType", requiredInMXF},
    {"060e2b34.0101010e.04010609.06000000"_ul, "TargetFrameComponentMaxRef", extension, dynamic, "UInt32", requiredInMXF},
    {"060e2b34.0101010e.04010609.07000000"_ul, "TargetFrameComponentMinRef", extension, dynamic, "UInt32", requiredInMXF},
    {"060e2b34.0101010e.04010609.08000000"_ul, "TargetFrameEssenceStreamID", extension, dynamic, "UInt32", requiredInMXF},
    {"060e2b34.0101010e.04010609.09000000"_ul, "ACESPictureSubDescriptorInstanceID", extension, dynamic, "UUID"},
    {"060e2b34.0101010e.04010609.0a000000"_ul, "TargetFrameViewingEnvironment", extension, dynamic, "ViewingEnvironmentType"},
};

// Shares branch 04010606 with the AVC table and is told apart by the next byte, 02 instead of 01:
// the maximum bit rate is 010b there and 020b here. The match is not complete, because items 12
// and 13, which the AVC table skips, are in use here, and HEVCProfileConstraint is UInt16 where
// AVCProfileConstraint is UInt8. Names ending in Minus1 follow the codec syntax and store one less
// than the real amount, so a HEVCTileColumnsMinus1 of 3 means four columns and 0 means one. Only
// the decoding delay has to be present.
constexpr Property hevcSubDescriptorProperties[] = {
    {"060e2b34.0101010e.04010606.02030000"_ul, "HEVCConstantBPictureFlag", extension, dynamic, "Boolean"},
    {"060e2b34.0101010e.04010606.02040000"_ul, "HEVCCodedContentKind", extension, dynamic, "HEVCCodedContentType"},
    {"060e2b34.0101010e.04010606.02060000"_ul, "HEVCClosedGOPIndicator", extension, dynamic, "Boolean"},
    {"060e2b34.0101010e.04010606.02070000"_ul, "HEVCIdenticalGOPIndicator", extension, dynamic, "Boolean"},
    {"060e2b34.0101010e.04010606.02080000"_ul, "HEVCMaximumGOPSize", extension, dynamic, "UInt16"},
    {"060e2b34.0101010e.04010606.02090000"_ul, "HEVCMaximumBPictureCount", extension, dynamic, "UInt16"},
    {"060e2b34.0101010e.04010606.020a0000"_ul, "HEVCProfile", extension, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.020b0000"_ul, "HEVCMaximumBitRate", extension, dynamic, "UInt32"},
    {"060e2b34.0101010e.04010606.020c0000"_ul, "HEVCProfileConstraint", extension, dynamic, "UInt16"},
    {"060e2b34.0101010e.04010606.020d0000"_ul, "HEVCLevel", extension, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.020e0000"_ul, "HEVCDecodingDelay", extension, dynamic, "UInt8", requiredInMXF},
    {"060e2b34.0101010e.04010606.020f0000"_ul, "HEVCMaximumRefFrames", extension, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.02100000"_ul, "HEVCSequenceParameterSetFlag", extension, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.02110000"_ul, "HEVCPictureParameterSetFlag", extension, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.02120000"_ul, "HEVCTier", extension, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.02130000"_ul, "HEVCVideoParameterSetFlag", extension, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.02140000"_ul, "HEVCAverageBitRate", extension, dynamic, "UInt32"},
    {"060e2b34.0101010e.04010606.02150000"_ul, "HEVCCTUSize", extension, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.02160000"_ul, "HEVCTileUniformSpacingFlag", extension, dynamic, "Boolean"},
    {"060e2b34.0101010e.04010606.02170000"_ul, "HEVCTileColumnsMinus1", extension, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.02180000"_ul, "HEVCTileRowsMinus1", extension, dynamic, "UInt8"},
    {"060e2b34.0101010e.04010606.02190000"_ul, "HEVCTileWidthMinus1", extension, dynamic, "UInt16Array"},
    {"060e2b34.0101010e.04010606.021a0000"_ul, "HEVCTileHeightMinus1", extension, dynamic, "UInt16Array"},
    {"060e2b34.0101010e.04010606.021b0000"_ul, "HEVCNumberOfPPSs", extension, dynamic, "UInt8"},
};

// The short suffixes are field names of the JPEG XS codestream headers. Wf and Hf are UInt16, so
// neither can exceed 65535, unlike the UInt32 Xsiz and Ysiz of the JPEG 2000 table. Nc is a
// separate count beside the component table, which is only a byte array to this dictionary, so
// agreement between the two is not expressed here. The first six rows are needed in MXF and the
// last three are optional.
constexpr Property jpegxsSubDescriptorProperties[] = {
    {"060e2b34.0101010e.0401060b.01000000"_ul, "JPEGXSPpih", extension, dynamic, "UInt16", requiredInMXF},
    {"060e2b34.0101010e.0401060b.02000000"_ul, "JPEGXSPlev", extension, dynamic, "UInt16", requiredInMXF},
    {"060e2b34.0101010e.0401060b.03000000"_ul, "JPEGXSWf", extension, dynamic, "UInt16", requiredInMXF},
    {"060e2b34.0101010e.0401060b.04000000"_ul, "JPEGXSHf", extension, dynamic, "UInt16", requiredInMXF},
    {"060e2b34.0101010e.0401060b.05000000"_ul, "JPEGXSNc", extension, dynamic, "UInt8", requiredInMXF},
    {"060e2b34.0101010e.0401060b.06000000"_ul, "JPEGXSComponentTable", extension, dynamic, "UInt8Array", requiredInMXF},
    {"060e2b34.0101010e.0401060b.07000000"_ul, "JPEGXSCw", extension, dynamic, "UInt16"},
    {"060e2b34.0101010e.0401060b.08000000"_ul, "JPEGXSHsl", extension, dynamic, "UInt16"},
    {"060e2b34.0101010e.0401060b.09000000"_ul, "JPEGXSMaximumBitrate", extension, dynamic, "UInt32"},
};

// FFV1InitializationMetadata is an opaque byte array at this level: its length varies and the
// dictionary does not describe what lies inside. None of the rows has a flag, so a reader must be
// ready for each of them to be missing, including the version numbers.
constexpr Property ffv1PictureSubDescriptorProperties[] = {
    {"060e2b34.0101010e.0401060c.01000000"_ul, "FFV1InitializationMetadata", extension, dynamic, "UInt8Array"},
    {"060e2b34.0101010e.0401060c.02000000"_ul, "FFV1IdenticalGOP", extension, dynamic, "Boolean"},
    {"060e2b34.0101010e.0401060c.03000000"_ul, "FFV1MaxGOP", extension, dynamic, "UInt16"},
    {"060e2b34.0101010e.0401060c.04000000"_ul, "FFV1MaximumBitRate", extension, dynamic, "UInt32"},
    {"060e2b34.0101010e.0401060c.05000000"_ul, "FFV1Version", extension, dynamic, "UInt16"},
    {"060e2b34.0101010e.0401060c.06000000"_ul, "FFV1MicroVersion", extension, dynamic, "UInt16"},
};

// All four rows must be present. The payload labels use AUIDArray, which keeps order and allows
// repeats, in contrast to the AUIDSet chosen for the S-ADM profile labels below. The index and the
// identifier are one byte each, so neither can go beyond 255.
constexpr Property mgaAudioMetadataSubDescriptorProperties[] = {
    {"060e2b34.0101010e.04020305.01000000"_ul, "MGALinkID", extension, dynamic, "UUID", requiredInMXF},
    {"060e2b34.0101010e.04020305.02000000"_ul, "MGAAudioMetadataIndex", extension, dynamic, "UInt8", requiredInMXF},
    {"060e2b34.0101010e.04020305.03000000"_ul, "MGAAudioMetadataIdentifier", extension, dynamic, "UInt8", requiredInMXF},
    {"060e2b34.0101010e.04020305.04000000"_ul, "MGAAudioMetadataPayloadULArray", extension, dynamic, "AUIDArray", requiredInMXF},
};

// The class table gives this class SoundfieldGroupLabelSubDescriptor as parent, which in turn has
// MCALabelSubDescriptor. A set can thus hold these 4 properties, 1 from the soundfield group and
// 21 from the label class, 26 before anything higher up is added. The section link is a UUID of
// the same type as MGALinkID above, so the two can be matched only by equal value. The ADM
// identifiers are text and optional.
constexpr Property mgaSoundfieldGroupLabelSubDescriptorProperties[] = {
    {"060e2b34.0101010e.04020306.01000000"_ul, "MGAMetadataSectionLinkID", extension, dynamic, "UUID", requiredInMXF},
    {"060e2b34.0101010e.04020306.02000000"_ul, "ADMAudioProgrammeID", extension, dynamic, "UTF16String"},
    {"060e2b34.0101010e.04020306.03000000"_ul, "ADMAudioContentID", extension, dynamic, "UTF16String"},
    {"060e2b34.0101010e.04020306.04000000"_ul, "ADMAudioObjectID", extension, dynamic, "UTF16String"},
};

// The profile labels are an AUIDSet, so their order carries no meaning and code must not depend on
// it. The list may be absent, but the section link may not.
constexpr Property sadmAudioMetadataSubDescriptorProperties[] = {
    {"060e2b34.0101010e.04020307.01000000"_ul, "SADMMetadataSectionLinkID", extension, dynamic, "UUID", requiredInMXF},
    {"060e2b34.0101010e.04020307.02000000"_ul, "SADMProfileLevelULBatch", extension, dynamic, "AUIDSet"},
};

// The class is concrete and also serves as a parent, so these rows apply to sets of the plain
// class and to the device class below. The sample rate is a Rational so that a rate such as
// 30000/1001 stays exact; it is optional, while the URI and the linked stream ID are not. The
// three labels come from different branches.
constexpr Property dataStreamSubDescriptorProperties[] = {
    {"060e2b34.0101010e.04061003.00000000"_ul, "DataStreamSchemeURI", extension, dynamic, "UTF16String", requiredInMXF},
    {"060e2b34.0101010e.06010102.07000000"_ul, "LinkedDataStreamID", extension, dynamic, "UUID", requiredInMXF},
    {"060e2b34.0101010e.04060103.00000000"_ul, "DataStreamSampleRate", extension, dynamic, "Rational"},
};

// These add to the data stream rows inherited from the parent. A device set therefore has six
// values flagged requiredInMXF: the four strings here plus the scheme URI and the linked stream
// ID. DeviceVersion is free text and not a ProductVersionType record, so versions cannot be
// compared by number without parsing.
constexpr Property dataStreamDeviceSubDescriptorProperties[] = {
    {"060e2b34.0101010e.05010206.01000000"_ul, "DeviceCreatorName", extension, dynamic, "UTF16String", requiredInMXF},
    {"060e2b34.0101010e.05010206.02000000"_ul, "DeviceProductName", extension, dynamic, "UTF16String", requiredInMXF},
    {"060e2b34.0101010e.05010206.03000000"_ul, "DeviceVersion", extension, dynamic, "UTF16String", requiredInMXF},
    {"060e2b34.0101010e.05010206.04000000"_ul, "DeviceInstanceIdentifier", extension, dynamic, "UTF16String", requiredInMXF},
};

// set key, symbol, AAF name, parent, concreteness, own properties
constexpr Class rows[] = {
    {"060e2b34.02530101.0d010101.01015900"_ul, "SubDescriptor", sameName, "InterchangeObject", abstract},
    {"060e2b34.02530101.0d010101.01015a00"_ul, "JPEG2000SubDescriptor", sameName, "SubDescriptor", concrete, jpeg2000SubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01016300"_ul, "StereoscopicPictureSubDescriptor", extension, "SubDescriptor", abstract},
    {"060e2b34.02530101.0d010101.01016500"_ul, "DCTimedTextResourceSubDescriptor", extension, "SubDescriptor", concrete, dcTimedTextResourceSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01016700"_ul, "ContainerConstraintsSubDescriptor", sameName, "SubDescriptor", concrete},
    {"060e2b34.02530101.0d010101.01016800"_ul, "MPEG4VisualSubDescriptor", sameName, "SubDescriptor", concrete, mpeg4VisualSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01016a00"_ul, "MCALabelSubDescriptor", sameName, "SubDescriptor", abstract, mcaLabelSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01016b00"_ul, "AudioChannelLabelSubDescriptor", sameName, "MCALabelSubDescriptor", concrete, audioChannelLabelSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01016c00"_ul, "SoundfieldGroupLabelSubDescriptor", sameName, "MCALabelSubDescriptor", concrete, soundfieldGroupLabelSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01016d00"_ul, "GroupOfSoundfieldGroupsLabelSubDescriptor", sameName, "MCALabelSubDescriptor", concrete},
    {"060e2b34.02530101.0d010101.01016e00"_ul, "AVCSubDescriptor", sameName, "SubDescriptor", concrete, avcSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01017100"_ul, "STLSubDescriptor", extension, "SubDescriptor", abstract, stlSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01017200"_ul, "OperationsStereoscopicSubDescriptor", extension, "SubDescriptor", abstract, operationsStereoscopicSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01017400"_ul, "VC2SubDescriptor", extension, "SubDescriptor", abstract, vc2SubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01017500"_ul, "DMCVTTargetSubDescriptor", extension, "SubDescriptor", concrete, dmcvtTargetSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01017600"_ul, "VC5BayerPictureEssenceSubDescriptor", extension, "SubDescriptor", abstract, vc5BayerPictureEssenceSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01017700"_ul, "VC5CDCIPictureEssenceSubDescriptor", extension, "SubDescriptor", abstract, vc5cdciPictureEssenceSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01017800"_ul, "AACSubDescriptor", extension, "SubDescriptor", abstract, aacSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01017900"_ul, "ACESPictureSubDescriptor", extension, "SubDescriptor", concrete, acesPictureSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01017a00"_ul, "TargetFrameSubDescriptor", extension, "SubDescriptor", concrete, targetFrameSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01017c00"_ul, "IABSoundfieldLabelSubDescriptor", extension, "MCALabelSubDescriptor", concrete},
    {"060e2b34.02530101.0d010101.01018101"_ul, "HEVCSubDescriptor", extension, "SubDescriptor", concrete, hevcSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01018102"_ul, "JPEGXSSubDescriptor", extension, "SubDescriptor", concrete, jpegxsSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01018103"_ul, "FFV1PictureSubDescriptor", extension, "SubDescriptor", concrete, ffv1PictureSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01018107"_ul, "MGAAudioMetadataSubDescriptor", extension, "SubDescriptor", concrete, mgaAudioMetadataSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01018108"_ul, "MGASoundfieldGroupLabelSubDescriptor", extension, "SoundfieldGroupLabelSubDescriptor", concrete, mgaSoundfieldGroupLabelSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.01018109"_ul, "SADMAudioMetadataSubDescriptor", extension, "SubDescriptor", concrete, sadmAudioMetadataSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.0101810b"_ul, "DataStreamSubDescriptor", extension, "SubDescriptor", concrete, dataStreamSubDescriptorProperties},
    {"060e2b34.02530101.0d010101.0101810c"_ul, "DataStreamDeviceSubDescriptor", extension, "DataStreamSubDescriptor", concrete, dataStreamDeviceSubDescriptorProperties},
};
// clang-format on

} // namespace

// Gives the class rows in table order, where each parent that has a row here comes before its
// children: MCALabelSubDescriptor before the label classes, DataStreamSubDescriptor before the
// device class. Keep that order when adding a row, so that a single pass can link them. The keys
// contain 0253, which in MXF marks a local set with two-byte tags and two-byte lengths, so one
// property value can hold at most 65535 bytes. Up to IABSoundfieldLabelSubDescriptor the number is
// in the next-to-last key byte; from HEVCSubDescriptor on, that byte is 81 and the last byte
// counts.
std::span<const Class> subDescriptorClasses()
{
    // The array turns into a span without copying, and its length is taken from the array, so a
    // new row needs no change here. The array has static storage, so the view stays valid for the
    // whole run, and callers can only read through it.
    return rows;
}

} // namespace MXF::SDK::MetaMetadata::Rows
