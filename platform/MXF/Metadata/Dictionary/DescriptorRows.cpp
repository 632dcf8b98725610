/*
 * Holds the compile-time tables from which the metadata dictionary learns its descriptor classes.
 * Each property array lists the properties that one class adds, and the class table at the end
 * joins a set key, a symbol and a parent's symbol to such an array, or to none where the class
 * adds nothing. descriptorClasses() hands that table to Dictionary::Builder, which merges it with
 * three other groups of classes. Types and parents are given as names, so a misspelt one still
 * compiles and then throws NotFound while the dictionary is being built. Inherited properties are
 * not repeated in a child's array; they are reached through the parent link.
 */
#include "platform/MXF/Metadata/Dictionary/Rows.h"

namespace MXF::SDK::MetaMetadata::Rows {
namespace {

// clang-format off
// label, symbol, AAF name, local tag, type, flags
constexpr Property essenceDescriptorProperties[] = {
    {"060e2b34.01010102.06010104.06030000"_ul, "Locators", "Locator", 0x2f01, "LocatorStrongReferenceVector"},
    {"060e2b34.01010109.06010104.06100000"_ul, "SubDescriptors", sameName, dynamic, "SubDescriptorStrongReferenceVector"},
};

// SampleRate and EssenceLength carry only requiredInAAF, so the builder sets isRequiredInAAF and
// leaves isRequiredInMXF false: an MXF set may lack them. The last two rows have labels outside
// the 060e2b34 prefix, yet lookup clears the version byte in them too. 993cde6e.b6357b33 is
// therefore indexed as 993cde6e.b6357b00, and two labels of this kind must differ in some other
// byte to stay apart.
constexpr Property fileDescriptorProperties[] = {
    {"060e2b34.01010101.04060101.00000000"_ul, "SampleRate", sameName, 0x3001, "Rational", requiredInAAF},
    {"060e2b34.01010101.04060102.00000000"_ul, "EssenceLength", "Length", 0x3002, "LengthType", requiredInAAF},
    {"060e2b34.01010102.06010104.01020000"_ul, "ContainerFormat", sameName, 0x3004, "ContainerDefinitionWeakReference"},
    {"060e2b34.01010102.06010104.01030000"_ul, "Codec", "CodecDefinition", 0x3005, "CodecDefinitionWeakReference"},
    {"060e2b34.01010105.06010103.05000000"_ul, "LinkedTrackID", "LinkedSlotID", 0x3006, "UInt32"},
    {"993cde6e.b6357b33.68f72332.c5504f9e"_ul, "ZuvoMediaContainer", extension, dynamic, "UTF16String"},
    {"a0e6d6ab.9773f959.5f62aa45.df9d4d6e"_ul, "ZuvoMediaContainerGUID", extension, dynamic, "UUID"},
};

// The AAF name "Summary" also occurs in the TIFF and WAVE tables. That is allowed because no index
// is built on AAF names. The symbol AIFCSummary must stay unique among the properties of all
// classes, since propertiesBySymbol is one map and keeps the first entry it gets for a key.
constexpr Property aifcDescriptorProperties[] = {
    {"060e2b34.01010102.03030302.02000000"_ul, "AIFCSummary", "Summary", 0x3101, "DataValue", required},
};

// The static tags here run from 0x3201 to 0x321a without a gap but not in order: 0x3219 and 0x321a
// stand between 0x3210 and 0x3211. Look through the whole table before giving out a tag. The order
// of rows is kept in ClassDefinition::properties but has no effect on lookup. Sampled and display
// offsets are Int32 and may be negative, whereas the active offsets are UInt32. From ActiveHeight
// on, the rows are extensions with dynamic tags, so they can be found by label or symbol but not
// by a static tag.
constexpr Property pictureDescriptorProperties[] = {
    {"060e2b34.01010102.04010601.00000000"_ul, "PictureCompression", "Compression", 0x3201, "AUID"},
    {"060e2b34.01010101.04010502.01000000"_ul, "StoredHeight", sameName, 0x3202, "UInt32", required},
    {"060e2b34.01010101.04010502.02000000"_ul, "StoredWidth", sameName, 0x3203, "UInt32", required},
    {"060e2b34.01010101.04010501.07000000"_ul, "SampledHeight", sameName, 0x3204, "UInt32"},
    {"060e2b34.01010101.04010501.08000000"_ul, "SampledWidth", sameName, 0x3205, "UInt32"},
    {"060e2b34.01010101.04010501.09000000"_ul, "SampledXOffset", sameName, 0x3206, "Int32"},
    {"060e2b34.01010101.04010501.0a000000"_ul, "SampledYOffset", sameName, 0x3207, "Int32"},
    {"060e2b34.01010101.04010501.0b000000"_ul, "DisplayHeight", sameName, 0x3208, "UInt32"},
    {"060e2b34.01010101.04010501.0c000000"_ul, "DisplayWidth", sameName, 0x3209, "UInt32"},
    {"060e2b34.01010101.04010501.0d000000"_ul, "DisplayXOffset", sameName, 0x320a, "Int32"},
    {"060e2b34.01010101.04010501.0e000000"_ul, "DisplayYOffset", sameName, 0x320b, "Int32"},
    {"060e2b34.01010101.04010301.04000000"_ul, "FrameLayout", sameName, 0x320c, "LayoutType", required},
    {"060e2b34.01010102.04010302.05000000"_ul, "VideoLineMap", sameName, 0x320d, "Int32Array", required},
    {"060e2b34.01010101.04010101.01000000"_ul, "ImageAspectRatio", sameName, 0x320e, "Rational", required},
    {"060e2b34.01010102.05200102.00000000"_ul, "AlphaTransparency", sameName, 0x320f, "AlphaTransparencyType"},
    {"060e2b34.01010102.04010201.01010200"_ul, "TransferCharacteristic", sameName, 0x3210, "TransferCharacteristicType"},
    {"060e2b34.01010109.04010201.01060100"_ul, "ColorPrimaries", sameName, 0x3219, "ColorPrimariesType"},
    {"060e2b34.01010102.04010201.01030100"_ul, "CodingEquations", sameName, 0x321a, "CodingEquationsType"},
    {"060e2b34.01010102.04180101.00000000"_ul, "ImageAlignmentFactor", sameName, 0x3211, "UInt32"},
    {"060e2b34.01010102.04010301.06000000"_ul, "FieldDominance", sameName, 0x3212, "FieldNumber"},
    {"060e2b34.01010102.04180102.00000000"_ul, "ImageStartOffset", "FieldStartOffset", 0x3213, "UInt32"},
    {"060e2b34.01010102.04180103.00000000"_ul, "ImageEndOffset", "FieldEndOffset", 0x3214, "UInt32"},
    {"060e2b34.01010105.04050113.00000000"_ul, "SignalStandard", sameName, 0x3215, "SignalStandardType"},
    {"060e2b34.01010105.04010302.08000000"_ul, "StoredF2Offset", sameName, 0x3216, "Int32"},
    {"060e2b34.01010105.04010302.07000000"_ul, "DisplayF2Offset", sameName, 0x3217, "Int32"},
    {"060e2b34.01010105.04010302.09000000"_ul, "ActiveFormatDescriptor", sameName, 0x3218, "UInt8"},
    {"060e2b34.0101010e.04010501.13000000"_ul, "ActiveHeight", extension, dynamic, "UInt32"},
    {"060e2b34.0101010e.04010501.14000000"_ul, "ActiveWidth", extension, dynamic, "UInt32"},
    {"060e2b34.0101010e.04010501.15000000"_ul, "ActiveXOffset", extension, dynamic, "UInt32"},
    {"060e2b34.0101010e.04010501.16000000"_ul, "ActiveYOffset", extension, dynamic, "UInt32"},
    {"060e2b34.0101010e.04010302.0b000000"_ul, "AlternativeCenterCuts", extension, dynamic, "AUIDSet"},
    {"060e2b34.0101010e.04200401.01010000"_ul, "MasteringDisplayPrimaries", extension, dynamic, "ThreeColorPrimaries"},
    {"060e2b34.0101010e.04200401.01020000"_ul, "MasteringDisplayWhitePointChromaticity", extension, dynamic, "ColorPrimary"},
    {"060e2b34.0101010e.04200401.01030000"_ul, "MasteringDisplayMaximumLuminance", extension, dynamic, "UInt32"},
    {"060e2b34.0101010e.04200401.01040000"_ul, "MasteringDisplayMinimumLuminance", extension, dynamic, "UInt32"},
    {"88dd3aa4.efba640f.c57d37ab.14cb4288"_ul, "ZuvoSourceBox", extension, dynamic, "BoundsBox"},
    {"8db732bb.27092603.0c349a44.ea5a480b"_ul, "ZuvoEssenceBox", extension, dynamic, "BoundsBox"},
    {"88cc5772.3e8c129a.b4dc35bf.1ef74990"_ul, "ZuvoValidBox", extension, dynamic, "BoundsBox"},
    {"ae78fb25.44c426fe.555c76b1.a7374ee4"_ul, "ZuvoAlphaPremultiplied", extension, dynamic, "Boolean"},
    {"acae56d0.b25e6762.e911f06a.974f49c0"_ul, "ZuvoVCID", extension, dynamic, "UInt32"},
};

// These properties also reach MPEGVideoDescriptor and VC1VideoDescriptor, which name
// CDCIDescriptor as their parent, so a change here alters three classes. HorizontalSubsampling is
// marked required while VerticalSubsampling is not, so a reader has to be ready for the second to
// be missing. PaddingBits is the one signed number in the table.
constexpr Property cdciDescriptorProperties[] = {
    {"060e2b34.01010102.04010503.0a000000"_ul, "ComponentDepth", "ComponentWidth", 0x3301, "UInt32", required},
    {"060e2b34.01010101.04010501.05000000"_ul, "HorizontalSubsampling", sameName, 0x3302, "UInt32", required},
    {"060e2b34.01010101.04010501.06000000"_ul, "ColorSiting", sameName, 0x3303, "ColorSitingType"},
    {"060e2b34.01010101.04010503.03000000"_ul, "BlackRefLevel", "BlackReferenceLevel", 0x3304, "UInt32"},
    {"060e2b34.01010101.04010503.04000000"_ul, "WhiteRefLevel", "WhiteReferenceLevel", 0x3305, "UInt32"},
    {"060e2b34.01010102.04010503.05000000"_ul, "ColorRange", sameName, 0x3306, "UInt32"},
    {"060e2b34.01010102.04180104.00000000"_ul, "PaddingBits", sameName, 0x3307, "Int16"},
    {"060e2b34.01010102.04010501.10000000"_ul, "VerticalSubsampling", sameName, 0x3308, "UInt32"},
    {"060e2b34.01010102.04010503.07000000"_ul, "AlphaSampleDepth", "AlphaSamplingWidth", 0x3309, "UInt32"},
    {"060e2b34.01010105.03010201.0a000000"_ul, "ReversedByteOrder", sameName, 0x330b, "Boolean"},
};

// PixelLayout and PaletteLayout share the type RGBALayout, but only PixelLayout is required. The
// component and alpha limits are optional as well. Picture sizes and the frame layout are not
// listed because they come from PictureDescriptor, the parent.
constexpr Property rgbaDescriptorProperties[] = {
    {"060e2b34.01010102.04010503.06000000"_ul, "PixelLayout", sameName, 0x3401, "RGBALayout", required},
    {"060e2b34.01010102.04010503.08000000"_ul, "Palette", sameName, 0x3403, "DataValue"},
    {"060e2b34.01010102.04010503.09000000"_ul, "PaletteLayout", sameName, 0x3404, "RGBALayout"},
    {"060e2b34.01010105.04010404.01000000"_ul, "ScanningDirection", sameName, 0x3405, "ScanningDirectionType"},
    {"060e2b34.01010105.04010503.0b000000"_ul, "ComponentMaxRef", sameName, 0x3406, "UInt32"},
    {"060e2b34.01010105.04010503.0c000000"_ul, "ComponentMinRef", sameName, 0x3407, "UInt32"},
    {"060e2b34.01010105.04010503.0d000000"_ul, "AlphaMaxRef", sameName, 0x3408, "UInt32"},
    {"060e2b34.01010105.04010503.0e000000"_ul, "AlphaMinRef", sameName, 0x3409, "UInt32"},
};

// Belongs to TIFFDescriptor, a direct child of FileDescriptor. TIFFPictureEssenceDescriptor is a
// different class under PictureDescriptor with no properties of its own, and it inherits nothing
// from this table. Here too the AAF name "Summary" maps to a symbol with a prefix, TIFFSummary, to
// keep symbols unique.
constexpr Property tiffDescriptorProperties[] = {
    {"060e2b34.01010102.05020103.01010000"_ul, "IsUniform", sameName, 0x3701, "Boolean", required},
    {"060e2b34.01010101.06080201.00000000"_ul, "IsContiguous", sameName, 0x3702, "Boolean", required},
    {"060e2b34.01010101.04010302.03000000"_ul, "LeadingLines", sameName, 0x3703, "Int32"},
    {"060e2b34.01010101.04010302.04000000"_ul, "TrailingLines", sameName, 0x3704, "Int32"},
    {"060e2b34.01010102.05020103.01020000"_ul, "JPEGTableID", sameName, 0x3705, "JPEGTableIDType"},
    {"060e2b34.01010102.03030302.03000000"_ul, "TIFFSummary", "Summary", 0x3706, "DataValue", required},
};

// WAVEDescriptor and WAVEPCMDescriptor are not related by inheritance: this one hangs directly
// below FileDescriptor, the other below SoundDescriptor. A WAVEDescriptor therefore has
// WAVESummary but no ChannelCount or BlockAlign among its own or inherited properties.
constexpr Property waveDescriptorProperties[] = {
    {"060e2b34.01010102.03030302.01000000"_ul, "WAVESummary", "Summary", 0x3801, "DataValue", required},
};

// FilmDescriptor descends from EssenceDescriptor and not from FileDescriptor, so it has no
// SampleRate or EssenceLength. FrameRate is a plain UInt32 here and not a Rational like
// SampleRate. No row has a flag, so every property is optional. Three symbols differ from their
// AAF names: FilmStockKind, for example, is "Model" in AAF, a name that TapeFormulation uses as
// well.
constexpr Property filmDescriptorProperties[] = {
    {"060e2b34.01010102.04100103.01080000"_ul, "FilmFormat", sameName, 0x3901, "FilmType"},
    {"060e2b34.01010102.04010802.03000000"_ul, "FrameRate", sameName, 0x3902, "UInt32"},
    {"060e2b34.01010102.04100103.01030000"_ul, "PerforationsPerFrame", sameName, 0x3903, "UInt8"},
    {"060e2b34.01010102.04100103.02030000"_ul, "FilmAspectRatio", sameName, 0x3904, "Rational"},
    {"060e2b34.01010102.04100103.01060100"_ul, "FilmStockManufacturer", "Manufacturer", 0x3905, "UTF16String"},
    {"060e2b34.01010102.04100103.01050100"_ul, "FilmStockKind", "Model", 0x3906, "UTF16String"},
    {"060e2b34.01010102.04100103.01040100"_ul, "FilmFormatName", "FilmGaugeFormat", 0x3907, "UTF16String"},
    {"060e2b34.01010102.04100103.01070100"_ul, "FilmBatchNumber", sameName, 0x3908, "UTF16String"},
};

// Like film, tape sits directly below EssenceDescriptor and has optional properties only.
// TapeCapacity has the AAF name "Length", which EssenceLength also has, but the types differ:
// UInt32 here and LengthType there. Code that goes by AAF names must therefore know the class
// before it picks a property.
constexpr Property tapeDescriptorProperties[] = {
    {"060e2b34.01010102.04100101.01010000"_ul, "TapeFormFactor", "FormFactor", 0x3a01, "TapeCaseType"},
    {"060e2b34.01010102.04010401.01000000"_ul, "VideoSignal", sameName, 0x3a02, "VideoSignalType"},
    {"060e2b34.01010102.0d010101.01010100"_ul, "TapeFormat", sameName, 0x3a03, "TapeFormatType"},
    {"060e2b34.01010102.04100101.03000000"_ul, "TapeCapacity", "Length", 0x3a04, "UInt32"},
    {"060e2b34.01010102.04100101.04010000"_ul, "TapeManufacturer", "ManufacturerID", 0x3a05, "UTF16String"},
    {"060e2b34.01010102.04100101.02010000"_ul, "TapeFormulation", "Model", 0x3a06, "UTF16String"},
    {"060e2b34.01010102.04100101.06010000"_ul, "TapeBatchNumber", sameName, 0x3a07, "UTF16String"},
    {"060e2b34.01010102.04100101.05010000"_ul, "TapeStock", sameName, 0x3a08, "UTF16String"},
};

// The tags starting with 0x3d are shared out among this table and those for WAVEPCM, AES3 and BWF
// import, with gaps filled from one another: 0x3d07 is here, 0x3d08 in AES3, 0x3d09 in WAVEPCM,
// and 0x3d0c here again. A new tag must be checked against all four, because propertiesByTag
// ignores a second property with a tag it already holds. The type name "ElectroSpatialFormulation"
// is spelt with a capital S, unlike the symbol in the same row, and type names are matched
// exactly.
constexpr Property soundDescriptorProperties[] = {
    {"060e2b34.01010105.04020301.01010000"_ul, "AudioSampleRate", "AudioSamplingRate", 0x3d03, "Rational", required},
    {"060e2b34.01010104.04020301.04000000"_ul, "Locked", sameName, 0x3d02, "Boolean"},
    {"060e2b34.01010101.04020101.03000000"_ul, "AudioReferenceLevel", "AudioRefLevel", 0x3d04, "Int8"},
    {"060e2b34.01010101.04020101.01000000"_ul, "ElectrospatialFormulation", "ElectroSpatial", 0x3d05, "ElectroSpatialFormulation"},
    {"060e2b34.01010105.04020101.04000000"_ul, "ChannelCount", "Channels", 0x3d07, "UInt32", required},
    {"060e2b34.01010104.04020303.04000000"_ul, "QuantizationBits", sameName, 0x3d01, "UInt32", required},
    {"060e2b34.01010105.04020701.00000000"_ul, "DialNorm", sameName, 0x3d0c, "Int8"},
    {"060e2b34.01010102.04020402.00000000"_ul, "SoundCompression", "Compression", 0x3d06, "AUID"},
    {"060e2b34.0101010e.04020101.07000000"_ul, "ReferenceAudioAlignmentLevel", extension, dynamic, "Int8"},
    {"060e2b34.0101010e.04020101.06000000"_ul, "ReferenceImageEditRate", extension, dynamic, "Rational"},
};

// DataEssenceDescriptor is concrete and also the parent of the text, VBI, ANC and other data
// descriptors, so this one optional property is available to all of them through the parent chain.
constexpr Property dataEssenceDescriptorProperties[] = {
    {"060e2b34.01010103.04030302.00000000"_ul, "DataEssenceCoding", sameName, 0x3e01, "AUID"},
};

// MultipleDescriptor is itself a FileDescriptor, so isA() accepts it wherever a FileDescriptor is
// asked for, including as an element of this vector. Code that walks FileDescriptors should expect
// nesting.
constexpr Property multipleDescriptorProperties[] = {
    {"060e2b34.01010104.06010104.060b0000"_ul, "FileDescriptors", sameName, 0x3f01, "FileDescriptorStrongReferenceVector", required},
};

// Shows that a static tag and AAF baseline membership are independent. These rows are extensions,
// so isAAFBaseline is false, yet they have tags from 0x3501 to 0x3504 and are found through
// propertiesByTag. Only DateTimeKind is required, and only in MXF.
constexpr Property dateTimeDescriptorProperties[] = {
    {"060e2b34.01010105.04040102.01000000"_ul, "DateTimeRate", extension, 0x3501, "Rational"},
    {"060e2b34.01010105.04040102.02000000"_ul, "DateTimeDropFrame", extension, 0x3502, "Boolean"},
    {"060e2b34.01010105.04040102.03000000"_ul, "DateTimeEmbedded", extension, 0x3503, "Boolean"},
    {"060e2b34.01010105.04040102.04000000"_ul, "DateTimeKind", extension, 0x3504, "AUID", requiredInMXF},
};

// The class row for AES3PCMDescriptor names WAVEPCMDescriptor as parent although that row comes
// after it. This works because the builder declares all classes before it links any parent. The
// full chain is WAVEPCMDescriptor, SoundDescriptor, FileDescriptor, EssenceDescriptor,
// InterchangeObject, so the required BlockAlign and AverageBytesPerSecond apply here without being
// listed.
constexpr Property aes3pcmDescriptorProperties[] = {
    {"060e2b34.01010105.04020501.06000000"_ul, "Emphasis", sameName, 0x3d0d, "EmphasisType"},
    {"060e2b34.01010105.04020302.03000000"_ul, "BlockStartOffset", sameName, 0x3d0f, "UInt16"},
    {"060e2b34.01010105.04020501.01000000"_ul, "AuxBitsMode", sameName, 0x3d08, "AuxBitsModeType"},
    {"060e2b34.01010105.04020501.02000000"_ul, "ChannelStatusMode", sameName, 0x3d10, "ChannelStatusModeArray"},
    {"060e2b34.01010105.04020501.03000000"_ul, "FixedChannelStatusData", sameName, 0x3d11, "UInt8Array"},
    {"060e2b34.01010105.04020501.04000000"_ul, "UserDataMode", sameName, 0x3d12, "UserDataModeArray"},
    {"060e2b34.01010105.04020501.05000000"_ul, "FixedUserData", sameName, 0x3d13, "UInt8Array"},
};

// Also inherited by AES3PCMDescriptor. BlockAlign and AverageBytesPerSecond are required, while
// the whole group of peak envelope properties is optional. PeakEnvelopeData has the type Stream,
// unlike the numbers around it that describe it.
constexpr Property wavepcmDescriptorProperties[] = {
    {"060e2b34.01010105.04020302.01000000"_ul, "BlockAlign", sameName, 0x3d0a, "UInt16", required},
    {"060e2b34.01010105.04020302.02000000"_ul, "SequenceOffset", sameName, 0x3d0b, "UInt8"},
    {"060e2b34.01010105.04020303.05000000"_ul, "AverageBytesPerSecond", "AverageBPS", 0x3d09, "UInt32", required},
    {"060e2b34.01010107.04020101.05000000"_ul, "ChannelAssignment", sameName, 0x3d32, "AUID"},
    {"060e2b34.01010108.04020301.06000000"_ul, "PeakEnvelopeVersion", sameName, 0x3d29, "UInt32"},
    {"060e2b34.01010108.04020301.07000000"_ul, "PeakEnvelopeFormat", sameName, 0x3d2a, "UInt32"},
    {"060e2b34.01010108.04020301.08000000"_ul, "PointsPerPeakValue", sameName, 0x3d2b, "UInt32"},
    {"060e2b34.01010108.04020301.09000000"_ul, "PeakEnvelopeBlockSize", sameName, 0x3d2c, "UInt32"},
    {"060e2b34.01010108.04020301.0a000000"_ul, "PeakChannels", sameName, 0x3d2d, "UInt32"},
    {"060e2b34.01010108.04020301.0b000000"_ul, "PeakFrames", sameName, 0x3d2e, "UInt32"},
    {"060e2b34.01010108.04020301.0c000000"_ul, "PeakOfPeaksPosition", sameName, 0x3d2f, "PositionType"},
    {"060e2b34.01010108.04020301.0d000000"_ul, "PeakEnvelopeTimestamp", sameName, 0x3d30, "TimeStamp"},
    {"060e2b34.01010108.04020301.0e000000"_ul, "PeakEnvelopeData", sameName, 0x3d31, "Stream"},
};

// AuxiliaryDescriptor is a PhysicalDescriptor and so has no file properties such as
// ContainerFormat. It must not be confused with AuxDataEssenceDescriptor, which is a
// DataEssenceDescriptor and gets nothing from this table.
constexpr Property auxiliaryDescriptorProperties[] = {
    {"060e2b34.01010107.04090201.00000000"_ul, "MIMEType", "MimeType", 0x4e11, "UTF16String", required},
    {"060e2b34.01010108.04090300.00000000"_ul, "CharSet", sameName, 0x4e12, "UTF16String"},
};

// Although the tags begin with 0x3d like those of the sound descriptors, BWFImportDescriptor is no
// SoundDescriptor: its chain is ImportDescriptor, PhysicalDescriptor, EssenceDescriptor. The tag's
// first byte therefore says nothing reliable about the class that owns a property.
// UnknownBWFChunks differs from the other rows in that it refers to further sets instead of
// holding a value.
constexpr Property bwfImportDescriptorProperties[] = {
    {"060e2b34.01010105.04020302.05000000"_ul, "QltyFileSecurityReport", sameName, 0x3d15, "UInt32"},
    {"060e2b34.01010105.04020302.06000000"_ul, "QltyFileSecurityWave", sameName, 0x3d16, "UInt32"},
    {"060e2b34.01010105.04020502.01010000"_ul, "BextCodingHistory", sameName, 0x3d21, "UTF16String"},
    {"060e2b34.01010105.04020502.02010000"_ul, "QltyBasicData", sameName, 0x3d22, "UTF16String"},
    {"060e2b34.01010105.04020502.03010000"_ul, "QltyStartOfModulation", sameName, 0x3d23, "UTF16String"},
    {"060e2b34.01010105.04020502.04010000"_ul, "QltyQualityEvent", sameName, 0x3d24, "UTF16String"},
    {"060e2b34.01010105.04020502.05010000"_ul, "QltyEndOfModulation", sameName, 0x3d25, "UTF16String"},
    {"060e2b34.01010105.04020502.06010000"_ul, "QltyQualityParameter", sameName, 0x3d26, "UTF16String"},
    {"060e2b34.01010105.04020502.07010000"_ul, "QltyOperatorComment", sameName, 0x3d27, "UTF16String"},
    {"060e2b34.01010105.04020502.08010000"_ul, "QltyCueSheet", sameName, 0x3d28, "UTF16String"},
    {"060e2b34.01010108.06010104.060f0000"_ul, "UnknownBWFChunks", sameName, 0x3d33, "RIFFChunkStrongReferenceVector"},
};

// The opposite case to DateTimeDescriptor: these properties are AAF baseline but have no static
// tag, so findProperty() with a tag can't find them and a label is needed. The symbols have no
// prefix, so SingleSequence, IdenticalGOP and MaxGOP are taken for the whole dictionary.
constexpr Property mpegVideoDescriptorProperties[] = {
    {"060e2b34.01010105.04010602.01020000"_ul, "SingleSequence", sameName, dynamic, "Boolean"},
    {"060e2b34.01010105.04010602.01030000"_ul, "ConstantBPictureCount", sameName, dynamic, "Boolean"},
    {"060e2b34.01010105.04010602.01040000"_ul, "CodedContentScanning", sameName, dynamic, "ContentScanningType"},
    {"060e2b34.01010105.04010602.01050000"_ul, "LowDelay", sameName, dynamic, "Boolean"},
    {"060e2b34.01010105.04010602.01060000"_ul, "ClosedGOP", sameName, dynamic, "Boolean"},
    {"060e2b34.01010105.04010602.01070000"_ul, "IdenticalGOP", sameName, dynamic, "Boolean"},
    {"060e2b34.01010105.04010602.01080000"_ul, "MaxGOP", sameName, dynamic, "UInt16"},
    {"060e2b34.01010105.04010602.01090000"_ul, "MaxBPictureCount", sameName, dynamic, "UInt16"},
    {"060e2b34.01010105.04010602.010b0000"_ul, "BitRate", sameName, dynamic, "UInt32"},
    {"060e2b34.01010105.04010602.010a0000"_ul, "ProfileAndLevel", sameName, dynamic, "UInt8"},
};

// Reaches XMLDescriptor and HTMLParsedTextDescriptor by way of SGMLDescriptor, which adds nothing
// of its own but must stay in the class table, as both name it as their parent.
constexpr Property parsedTextDescriptorProperties[] = {
    {"060e2b34.01010108.04090401.00000000"_ul, "MIMEEncoding", extension, 0x5212, "UTF16String"},
};

// NamespaceURIs is an array of strings, while NamespaceURI in the timed text table is a single
// string. The two symbols differ by one letter, and a mix-up gives a property of the wrong type
// instead of an error.
constexpr Property xmlDescriptorProperties[] = {
    {"060e2b34.01010108.01020104.01000000"_ul, "DefaultNamespaceURI", extension, 0x5401, "UTF16String", requiredInMXF},
    {"060e2b34.01010108.01020106.01000000"_ul, "NamespaceURIs", extension, 0x5402, "UTF16StringArray"},
    {"060e2b34.01010108.01030606.01000000"_ul, "NamespacePrefixes", extension, 0x5403, "UTF16StringArray"},
};

// Belongs to HTMLParsedTextDescriptor, which is abstract and descends from DataEssenceDescriptor.
// HTMLDescriptor is a separate concrete class directly under FileDescriptor, without own
// properties.
constexpr Property htmlParsedTextDescriptorProperties[] = {
    {"060e2b34.01010108.01030604.01000000"_ul, "HTMLDOCTYPE", extension, 0x5501, "UTF16String", requiredInMXF},
};

// Both stream PIDs are required in MXF, so a set with only one of them is incomplete.
constexpr Property rp217DescriptorProperties[] = {
    {"060e2b34.01010109.01030406.00000000"_ul, "RP217DataStreamPID", extension, 0x5601, "UInt16", requiredInMXF},
    {"060e2b34.01010109.01030407.00000000"_ul, "RP217VideoStreamPID", extension, 0x5602, "UInt16", requiredInMXF},
};

// The two rows differ in their third column: the bit rate is AAF baseline, the channel assignment
// an extension. Baseline membership is thus decided for each property by itself and not taken over
// from the class, which is baseline here.
constexpr Property mpegAudioDescriptorProperties[] = {
    {"060e2b34.0101010a.04020403.01020000"_ul, "MPEGAudioBitRate", sameName, dynamic, "UInt32"},
    {"060e2b34.0101010e.04020403.01050000"_ul, "MPEGAudioChannelAssignment", extension, dynamic, "AUID"},
};

// The VC1 prefix is needed, not decoration: without it SingleSequence, IdenticalGOP and MaxGOP
// would repeat symbols of the MPEG video table, and whichever was declared second would be missing
// from propertiesBySymbol. Profile and level are two properties here, whereas MPEG video holds
// both in one UInt8. Nothing in the table is required.
constexpr Property vc1VideoDescriptorProperties[] = {
    {"060e2b34.0101010c.04010604.01000000"_ul, "VC1InitializationMetadata", extension, dynamic, "Stream"},
    {"060e2b34.0101010c.04010604.02000000"_ul, "VC1SingleSequence", extension, dynamic, "Boolean"},
    {"060e2b34.0101010c.04010604.03000000"_ul, "VC1CodedContentType", extension, dynamic, "ContentScanningType"},
    {"060e2b34.0101010c.04010604.04000000"_ul, "VC1IdenticalGOP", extension, dynamic, "Boolean"},
    {"060e2b34.0101010c.04010604.05000000"_ul, "VC1MaxGOP", extension, dynamic, "UInt16"},
    {"060e2b34.0101010c.04010604.06000000"_ul, "VC1BPictureCount", extension, dynamic, "UInt16"},
    {"060e2b34.0101010c.04010604.07000000"_ul, "VC1AverageBitRate", extension, dynamic, "UInt32"},
    {"060e2b34.0101010c.04010604.08000000"_ul, "VC1MaximumBitRate", extension, dynamic, "UInt32"},
    {"060e2b34.0101010c.04010604.09000000"_ul, "VC1Profile", extension, dynamic, "UInt8"},
    {"060e2b34.0101010c.04010604.0a000000"_ul, "VC1Level", extension, dynamic, "UInt8"},
};

// DCTimedTextDescriptor is an extension and yet concrete, so isAAFBaseline does not tell whether a
// class can be instantiated. The label of NamespaceURI differs from those of DefaultNamespaceURI
// and NamespaceURIs in a single byte, 05 against 04 and 06, so take care when copying rows.
constexpr Property dcTimedTextDescriptorProperties[] = {
    {"060e2b34.0101010c.01011512.00000000"_ul, "ResourceID", extension, dynamic, "UUID", requiredInMXF},
    {"060e2b34.0101010c.04090500.00000000"_ul, "UCSEncoding", extension, dynamic, "UTF16String", requiredInMXF},
    {"060e2b34.01010108.01020105.01000000"_ul, "NamespaceURI", extension, dynamic, "UTF16String", requiredInMXF},
    {"060e2b34.0101010e.03010102.02160000"_ul, "RFC5646LanguageTagList", extension, dynamic, "UTF16String"},
    {"060e2b34.0101010e.06010102.04000000"_ul, "DisplayType", extension, dynamic, "UTF16String"},
    {"060e2b34.0101010e.06010102.05000000"_ul, "IntrinsicPictureResolution", extension, dynamic, "UTF16String"},
    {"060e2b34.0101010e.06010102.06000000"_ul, "ZpositionInUse", extension, dynamic, "UInt8"},
};

// STLDescriptor has EventTextDescriptor as its parent, so both of these required properties apply
// to it as well.
constexpr Property eventTextDescriptorProperties[] = {
    {"060e2b34.0101010e.03020108.01000000"_ul, "EventTextKind", extension, dynamic, "AUID", requiredInMXF},
    {"060e2b34.0101010d.03010102.02150000"_ul, "EventTextLanguageCode", extension, dynamic, "UTF16String", requiredInMXF},
};

// Only what STL adds to event text. A check for missing properties has to climb the parent chain,
// or it would ask for this timecode and overlook EventTextKind and EventTextLanguageCode.
constexpr Property stlDescriptorProperties[] = {
    {"060e2b34.0101010e.07020102.02020000"_ul, "STLReferencePointTimecode", extension, dynamic, "PositionType", requiredInMXF},
};

// Block align, average bytes per second and sequence offset have the same types as in the WAVEPCM
// table, but MGASoundEssenceDescriptor derives directly from SoundDescriptor. Code that looks for
// BlockAlign will not find it in such a set and must use these symbols. The class key ends in 06,
// a byte that lookup does compare.
constexpr Property mgaSoundEssenceDescriptorProperties[] = {
    {"060e2b34.0101010e.04020304.01000000"_ul, "MGASoundEssenceBlockAlign", extension, dynamic, "UInt16", requiredInMXF},
    {"060e2b34.0101010e.04020304.02000000"_ul, "MGASoundEssenceAverageBytesPerSecond", extension, dynamic, "UInt32", requiredInMXF},
    {"060e2b34.0101010e.04020304.03000000"_ul, "MGASoundEssenceSequenceOffset", extension, dynamic, "UInt8"},
};

// set key, symbol, AAF name, parent, concreteness, own properties
constexpr Class rows[] = {
    {"060e2b34.02530101.0d010101.01012400"_ul, "EssenceDescriptor", sameName, "InterchangeObject", abstract, essenceDescriptorProperties},
    {"060e2b34.02530101.0d010101.01012500"_ul, "FileDescriptor", sameName, "EssenceDescriptor", abstract, fileDescriptorProperties},
    {"060e2b34.02530101.0d010101.01012600"_ul, "AIFCDescriptor", sameName, "FileDescriptor", concrete, aifcDescriptorProperties},
    {"060e2b34.02530101.0d010101.01012700"_ul, "PictureDescriptor", "DigitalImageDescriptor", "FileDescriptor", abstract, pictureDescriptorProperties},
    {"060e2b34.02530101.0d010101.01012800"_ul, "CDCIDescriptor", sameName, "PictureDescriptor", concrete, cdciDescriptorProperties},
    {"060e2b34.02530101.0d010101.01012900"_ul, "RGBADescriptor", sameName, "PictureDescriptor", concrete, rgbaDescriptorProperties},
    {"060e2b34.02530101.0d010101.01012a00"_ul, "HTMLDescriptor", sameName, "FileDescriptor", concrete},
    {"060e2b34.02530101.0d010101.01012b00"_ul, "TIFFDescriptor", sameName, "FileDescriptor", concrete, tiffDescriptorProperties},
    {"060e2b34.02530101.0d010101.01012c00"_ul, "WAVEDescriptor", sameName, "FileDescriptor", concrete, waveDescriptorProperties},
    {"060e2b34.02530101.0d010101.01012d00"_ul, "FilmDescriptor", sameName, "EssenceDescriptor", concrete, filmDescriptorProperties},
    {"060e2b34.02530101.0d010101.01012e00"_ul, "TapeDescriptor", sameName, "EssenceDescriptor", concrete, tapeDescriptorProperties},
    {"060e2b34.02530101.0d010101.01014200"_ul, "SoundDescriptor", sameName, "FileDescriptor", concrete, soundDescriptorProperties},
    {"060e2b34.02530101.0d010101.01014300"_ul, "DataEssenceDescriptor", sameName, "FileDescriptor", concrete, dataEssenceDescriptorProperties},
    {"060e2b34.02530101.0d010101.01014400"_ul, "MultipleDescriptor", sameName, "FileDescriptor", concrete, multipleDescriptorProperties},
    {"060e2b34.02530101.0d010101.01014600"_ul, "DateTimeDescriptor", extension, "FileDescriptor", abstract, dateTimeDescriptorProperties},
    {"060e2b34.02530101.0d010101.01014700"_ul, "AES3PCMDescriptor", sameName, "WAVEPCMDescriptor", concrete, aes3pcmDescriptorProperties},
    {"060e2b34.02530101.0d010101.01014800"_ul, "WAVEPCMDescriptor", "PCMDescriptor", "SoundDescriptor", concrete, wavepcmDescriptorProperties},
    {"060e2b34.02530101.0d010101.01014900"_ul, "PhysicalDescriptor", sameName, "EssenceDescriptor", abstract},
    {"060e2b34.02530101.0d010101.01014a00"_ul, "ImportDescriptor", sameName, "PhysicalDescriptor", concrete},
    {"060e2b34.02530101.0d010101.01014b00"_ul, "RecordingDescriptor", sameName, "PhysicalDescriptor", concrete},
    {"060e2b34.02530101.0d010101.01014e00"_ul, "AuxiliaryDescriptor", sameName, "PhysicalDescriptor", concrete, auxiliaryDescriptorProperties},
    {"060e2b34.02530101.0d010101.01015000"_ul, "BWFImportDescriptor", sameName, "ImportDescriptor", concrete, bwfImportDescriptorProperties},
    {"060e2b34.02530101.0d010101.01015100"_ul, "MPEGVideoDescriptor", sameName, "CDCIDescriptor", concrete, mpegVideoDescriptorProperties},
    {"060e2b34.02530101.0d010101.01015200"_ul, "ParsedTextDescriptor", extension, "DataEssenceDescriptor", abstract, parsedTextDescriptorProperties},
    {"060e2b34.02530101.0d010101.01015300"_ul, "SGMLDescriptor", extension, "ParsedTextDescriptor", abstract},
    {"060e2b34.02530101.0d010101.01015400"_ul, "XMLDescriptor", extension, "SGMLDescriptor", abstract, xmlDescriptorProperties},
    {"060e2b34.02530101.0d010101.01015500"_ul, "HTMLParsedTextDescriptor", extension, "SGMLDescriptor", abstract, htmlParsedTextDescriptorProperties},
    {"060e2b34.02530101.0d010101.01015600"_ul, "RP217Descriptor", extension, "DataEssenceDescriptor", abstract, rp217DescriptorProperties},
    {"060e2b34.02530101.0d010101.01015b00"_ul, "VBIDataDescriptor", sameName, "DataEssenceDescriptor", concrete},
    {"060e2b34.02530101.0d010101.01015c00"_ul, "ANCDataDescriptor", sameName, "DataEssenceDescriptor", concrete},
    {"060e2b34.02530101.0d010101.01015d00"_ul, "DCPCMSoundDescriptor", extension, "SoundDescriptor", abstract},
    {"060e2b34.02530101.0d010101.01015e00"_ul, "MPEGAudioDescriptor", sameName, "SoundDescriptor", concrete, mpegAudioDescriptorProperties},
    {"060e2b34.02530101.0d010101.01015f00"_ul, "VC1VideoDescriptor", extension, "CDCIDescriptor", abstract, vc1VideoDescriptorProperties},
    {"060e2b34.02530101.0d010101.01016400"_ul, "DCTimedTextDescriptor", extension, "DataEssenceDescriptor", concrete, dcTimedTextDescriptorProperties},
    {"060e2b34.02530101.0d010101.01016900"_ul, "TIFFPictureEssenceDescriptor", extension, "PictureDescriptor", abstract},
    {"060e2b34.02530101.0d010101.01016f00"_ul, "EventTextDescriptor", extension, "DataEssenceDescriptor", abstract, eventTextDescriptorProperties},
    {"060e2b34.02530101.0d010101.01017000"_ul, "STLDescriptor", extension, "EventTextDescriptor", abstract, stlDescriptorProperties},
    {"060e2b34.02530101.0d010101.01017300"_ul, "AuxDataEssenceDescriptor", extension, "DataEssenceDescriptor", abstract},
    {"060e2b34.02530101.0d010101.01017b00"_ul, "IABEssenceDescriptor", extension, "SoundDescriptor", concrete},
    {"060e2b34.02530101.0d010101.01018106"_ul, "MGASoundEssenceDescriptor", extension, "SoundDescriptor", concrete, mgaSoundEssenceDescriptorProperties},
    {"060e2b34.02530101.0d010101.0101810a"_ul, "SupplementalDataEssenceDescriptor", extension, "DataEssenceDescriptor", concrete},
};
// clang-format on

} // namespace

// Gives a view of the class table, not a copy. The tables have static storage duration, so the
// view, the property arrays it leads to and the literals used as map keys outlive every
// dictionary. Rows may stand in any order, since parents are resolved by symbol later, but each
// symbol must be unique among all groups of classes.
std::span<const Class> descriptorClasses()
{
    // The span takes its length from the array, so a new row needs no count to be updated.
    return rows;
}

} // namespace MXF::SDK::MetaMetadata::Rows
