/*
 * Holds the table of structural classes, with the properties each class declares itself, as
 * constant data from which the dictionary is built. Each property array is named by one class row,
 * and `structureClasses()` hands out the class rows; inherited properties are not repeated but
 * follow from the parent symbol. Parents and types are given as text, so a misspelt symbol
 * compiles and can only show up when the names are resolved. The flags are bits: `required |
 * unique` is 3 | 4 = 7, and a row without flags is optional in both formats. A symbol must stay
 * unique across classes because look-up by symbol takes no class, whereas an AAF name such as
 * "Value" or "Name" recurs in several classes.
 */
#include "platform/MXF/Metadata/Dictionary/Rows.h"

namespace MXF::SDK::MetaMetadata::Rows {
namespace {

// clang-format off
// label, symbol, AAF name, local tag, type, flags
constexpr Property interchangeObjectProperties[] = {
    {"060e2b34.01010101.01011502.00000000"_ul, "InstanceID", extension, 0x3c0a, "UUID"},
    {"060e2b34.01010102.06010104.01010000"_ul, "ObjectClass", "ObjClass", 0x0101, "ClassDefinitionWeakReference", requiredInAAF},
    {"060e2b34.01010102.05200701.08000000"_ul, "LinkedGenerationID", "Generation", 0x0102, "AUID"},
    {"060e2b34.0101010c.06010104.020e0000"_ul, "ApplicationPlugInObjects", extension, dynamic, "ApplicationPluginObjectStrongReferenceSet"},
};

// Segments inherit these, and so does Transition, which derives from Component directly. The
// length is optional at this level, so code that sums durations must cope with a component that
// has none.
constexpr Property componentProperties[] = {
    {"060e2b34.01010102.04070100.00000000"_ul, "ComponentDataDefinition", "DataDefinition", 0x0201, "DataDefinitionWeakReference", required},
    {"060e2b34.01010102.07020201.01030000"_ul, "ComponentLength", "Length", 0x0202, "LengthType"},
    {"060e2b34.01010102.03010210.04000000"_ul, "ComponentKLVData", "KLVData", 0x0203, "KLVDataStrongReferenceVector"},
    {"060e2b34.01010107.03020102.16000000"_ul, "ComponentUserComments", "UserComments", 0x0204, "TaggedValueStrongReferenceVector"},
    {"060e2b34.01010107.03010210.08000000"_ul, "ComponentAttributes", "Attributes", 0x0205, "TaggedValueStrongReferenceVector"},
};

// The AAF name "Start" also belongs to a property of Timecode. Only the symbols, EdgeCodeStart and
// StartTimecode, tell the two apart without knowing the class.
constexpr Property edgeCodeProperties[] = {
    {"060e2b34.01010102.01040901.00000000"_ul, "EdgeCodeStart", "Start", 0x0401, "PositionType", required},
    {"060e2b34.01010102.04100103.01090000"_ul, "EdgeCodeFilmFormat", "FilmKind", 0x0402, "FilmType", required},
    {"060e2b34.01010101.04100103.01020000"_ul, "EdgeCodeFormat", "CodeFormat", 0x0403, "EdgeType", required},
    {"060e2b34.01010102.01030201.02000000"_ul, "EdgeCodeHeader", "Header", 0x0404, "DataValue"},
};

// SourceReference is abstract, so the objects found here belong to a concrete descendant such as
// SourceClip. Choices is a vector and must be present; StillFrame is a single optional reference.
constexpr Property essenceGroupProperties[] = {
    {"060e2b34.01010102.06010104.06010000"_ul, "Choices", sameName, 0x0501, "SourceReferenceStrongReferenceVector", required},
    {"060e2b34.01010102.06010104.02080000"_ul, "StillFrame", sameName, 0x0502, "SourceReferenceStrongReference"},
};

// The position is required in AAF alone (flag value 2), so an MXF event without one is still
// complete. GPITrigger, CommentMarker and the markers below CommentMarker inherit both rows.
constexpr Property eventProperties[] = {
    {"060e2b34.01010102.07020103.03030000"_ul, "EventPosition", "Position", 0x0601, "PositionType", requiredInAAF},
    {"060e2b34.01010102.05300404.01000000"_ul, "EventComment", "Comment", 0x0602, "UTF16String"},
};

// The tag cannot be worked out from the class key. EdgeCode has 04 in its key and tags of the form
// 0x04xx, but GPITrigger has 07 and 0x0801, and EssenceData has 23 and 0x2701. Copy tags from the
// register instead of deriving them.
constexpr Property gpiTriggerProperties[] = {
    {"060e2b34.01010101.05300401.00000000"_ul, "ActiveState", sameName, 0x0801, "Boolean", required},
};

// DescriptiveMarker derives from CommentMarker and so inherits this annotation as well as the
// event position and comment.
constexpr Property commentMarkerProperties[] = {
    {"060e2b34.01010102.06010104.020a0000"_ul, "AnnotationSource", "Annotation", 0x0901, "SourceReferenceStrongReference"},
};

// Only the operation itself is required, so a group without inputs or parameters is valid.
// Operation is a weak reference: it points to a definition held elsewhere, while the input
// segments belong to the group. Rendering here is an object; the property that AAF calls
// "Rendering" on a composition is a package ID with another symbol.
constexpr Property operationGroupProperties[] = {
    {"060e2b34.01010102.05300506.00000000"_ul, "Operation", sameName, 0x0b01, "OperationDefinitionWeakReference", required},
    {"060e2b34.01010102.06010104.06020000"_ul, "InputSegments", sameName, 0x0b02, "SegmentStrongReferenceVector"},
    {"060e2b34.01010102.06010104.060a0000"_ul, "Parameters", sameName, 0x0b03, "ParameterStrongReferenceVector"},
    {"060e2b34.01010102.0530050c.00000000"_ul, "BypassOverride", sameName, 0x0b04, "UInt32"},
    {"060e2b34.01010102.06010104.02060000"_ul, "Rendering", sameName, 0x0b05, "SourceReferenceStrongReference"},
};

// Despite its symbol and AAF name, this vector holds segments and not Track objects. The "Slots"
// of a package, by contrast, are real tracks with IDs and names.
constexpr Property nestedScopeProperties[] = {
    {"060e2b34.01010102.06010104.06070000"_ul, "NestedScopeTracks", "Slots", 0x0c01, "SegmentStrongReferenceVector", required},
};

// The four rows are required together, since the phase has a meaning only along with the kind and
// direction of the pulldown. There is exactly one input, hence a single reference and not a
// vector.
constexpr Property pulldownProperties[] = {
    {"060e2b34.01010102.06010104.02070000"_ul, "InputSegment", sameName, 0x0d01, "SegmentStrongReference", required},
    {"060e2b34.01010102.05401001.02000000"_ul, "PulldownKind", sameName, 0x0d02, "PulldownKindType", required},
    {"060e2b34.01010102.05401001.01000000"_ul, "PulldownDirection", sameName, 0x0d03, "PulldownDirectionType", required},
    {"060e2b34.01010102.05401001.03000000"_ul, "PhaseFrame", sameName, 0x0d04, "PhaseFrameType", required},
};

// Both values are unsigned, so a reference counts in one direction only and cannot be negative.
// They are relative to where the reference stands, so moving it to another scope or track can
// change its target.
constexpr Property scopeReferenceProperties[] = {
    {"060e2b34.01010102.06010103.03000000"_ul, "RelativeScope", sameName, 0x0e01, "UInt32", required},
    {"060e2b34.01010102.06010103.04000000"_ul, "RelativeTrack", "RelativeSlot", 0x0e02, "UInt32", required},
};

// The chosen segment is kept apart from the alternates, so code that visits the owned segments has
// to follow both properties. The alternates may be absent.
constexpr Property selectorProperties[] = {
    {"060e2b34.01010102.06010104.02090000"_ul, "SelectedSegment", "Selected", 0x0f01, "SegmentStrongReference", required},
    {"060e2b34.01010102.06010104.06080000"_ul, "AlternateSegments", "Alternates", 0x0f02, "SegmentStrongReferenceVector"},
};

// The elements are components, not segments. That is what lets a Transition stand in a sequence:
// it derives from Component directly and therefore cannot be used where a segment is asked for, as
// in TrackSegment or SelectedSegment.
constexpr Property sequenceProperties[] = {
    {"060e2b34.01010102.06010104.06090000"_ul, "ComponentObjects", "Components", 0x1001, "ComponentStrongReferenceVector", required},
};

// The track ID is required but the package ID is not, so a reader must handle a reference that
// names only a track. The 07 and 08 that end the second group of the last two labels are registry
// versions. Look-ups ignore them, so two rows that differed only there would collide.
constexpr Property sourceReferenceProperties[] = {
    {"060e2b34.01010102.06010103.01000000"_ul, "SourcePackageID", "SourceID", 0x1101, "PackageIDType"},
    {"060e2b34.01010102.06010103.02000000"_ul, "SourceTrackID", "SourceMobSlotID", 0x1102, "UInt32", required},
    {"060e2b34.01010107.06010103.07000000"_ul, "ChannelIDs", sameName, 0x1103, "UInt32Array"},
    {"060e2b34.01010108.06010103.08000000"_ul, "MonoSourceTrackIDs", "MonoSourceSlotIDs", 0x1104, "UInt32Array"},
};

// A clip without StartPosition or fades is complete. The fade rows use the same types, LengthType
// and FadeType, as the default fade of CompositionPackage, so the values of both can be handled
// alike.
constexpr Property sourceClipProperties[] = {
    {"060e2b34.01010102.07020103.01040000"_ul, "StartPosition", "StartTime", 0x1201, "PositionType"},
    {"060e2b34.01010102.07020201.01050200"_ul, "FadeInLength", sameName, 0x1202, "LengthType"},
    {"060e2b34.01010101.05300501.00000000"_ul, "FadeInType", sameName, 0x1203, "FadeType"},
    {"060e2b34.01010102.07020201.01050300"_ul, "FadeOutLength", sameName, 0x1204, "LengthType"},
    {"060e2b34.01010101.05300502.00000000"_ul, "FadeOutType", sameName, 0x1205, "FadeType"},
};

// Both anchors are optional. The parent, TextClip, adds no properties, so what else an HTML clip
// has comes from SourceReference and Component.
constexpr Property htmlClipProperties[] = {
    {"060e2b34.01010102.05300601.01000000"_ul, "BeginAnchor", sameName, 0x1401, "UTF16String"},
    {"060e2b34.01010102.05300602.01000000"_ul, "EndAnchor", sameName, 0x1402, "UTF16String"},
};

// The start is a frame count and not a formatted time: 01:00:00:00 at 25 frames per second is 3600
// * 25 = 90000. The rate is a whole number, so 29.97 is stored as 30, and DropFrame tells whether
// frame numbers are skipped. The count cannot be turned into a time without the other two rows,
// hence all are required.
constexpr Property timecodeProperties[] = {
    {"060e2b34.01010102.07020103.01050000"_ul, "StartTimecode", "Start", 0x1501, "PositionType", required},
    {"060e2b34.01010102.04040101.02060000"_ul, "FramesPerSecond", "FPS", 0x1502, "UInt16", required},
    {"060e2b34.01010101.04040101.05000000"_ul, "DropFrame", "Drop", 0x1503, "Boolean", required},
};

// Here the timecode is recorded data in a stream, with its own sample rate, and not a computed
// start and rate. The class is abstract; TimecodeStream12M is the concrete class that inherits
// these rows.
constexpr Property timecodeStreamProperties[] = {
    {"060e2b34.01010102.04040101.02010000"_ul, "TimecodeStreamSampleRate", "SampleRate", 0x1601, "Rational", required},
    {"060e2b34.01010102.04070300.00000000"_ul, "TimecodeStreamData", "Source", 0x1602, "Stream", required},
    {"060e2b34.01010101.04040201.00000000"_ul, "TimecodeSource", "SourceType", 0x1603, "TCSource", required},
};

// Adds to the three required rows of TimecodeStream, so a complete set of this class has four
// required properties of its own line besides those of Component.
constexpr Property timecodeStream12MProperties[] = {
    {"060e2b34.01010101.04040101.04000000"_ul, "IncludeSync", sameName, 0x1701, "Boolean", required},
};

// The operation group is owned by the transition, as its type is a strong reference. The cut point
// is a position within the transition and tells where to cut if the effect cannot be played.
constexpr Property transitionProperties[] = {
    {"060e2b34.01010102.06010104.02050000"_ul, "TransitionOperation", "OperationGroup", 0x1801, "OperationGroupStrongReference", required},
    {"060e2b34.01010102.07020103.01060000"_ul, "CutPoint", sameName, 0x1802, "PositionType", required},
};

// Both collections are sets, so the order of their elements carries no meaning and must not be
// relied on. The packages must be present, but a file whose essence lies elsewhere needs no
// essence data objects.
constexpr Property contentStorageProperties[] = {
    {"060e2b34.01010102.06010104.05010000"_ul, "Packages", "Mobs", 0x1901, "PackageStrongReferenceSet", required},
    {"060e2b34.01010102.06010104.05020000"_ul, "EssenceDataObjects", "EssenceData", 0x1902, "EssenceDataStrongReferenceSet"},
};

// The value is Indirect, which means that it carries its own type along with its bytes. The time
// is a rational and not a count of edit units, so it must not be compared directly with a
// PositionType.
constexpr Property controlPointProperties[] = {
    {"060e2b34.01010102.0530050d.00000000"_ul, "ControlPointValue", "Value", 0x1a02, "Indirect", required},
    {"060e2b34.01010102.07020103.10020100"_ul, "ControlPointTime", "Time", 0x1a03, "Rational", required},
    {"060e2b34.01010102.05300508.00000000"_ul, "EditHint", sameName, 0x1a04, "EditHintType"},
};

// The package ID is both required and the unique identifier, 3 | 4 = 7. The stream is required in
// AAF only, since MXF keeps essence in partitions and finds it by the two stream IDs. The static
// tags fall into three ranges, 0x27, 0x2b and 0x3f, so the class cannot be told from the high byte
// of a tag. Rows marked `dynamic` have the tag 0, which several properties share and which
// therefore identifies none.
constexpr Property essenceDataProperties[] = {
    {"060e2b34.01010102.06010106.01000000"_ul, "LinkedPackageID", "MobID", 0x2701, "PackageIDType", required | unique},
    {"060e2b34.01010102.04070200.00000000"_ul, "EssenceStream", "Data", 0x2702, "Stream", requiredInAAF},
    {"060e2b34.01010102.06010102.01000000"_ul, "SampleIndex", sameName, 0x2b01, "Stream"},
    {"060e2b34.01010104.01030404.00000000"_ul, "EssenceStreamID", extension, 0x3f07, "UInt32"},
    {"060e2b34.01010104.01030405.00000000"_ul, "IndexStreamID", extension, 0x3f06, "UInt32"},
    {"060e2b34.0101010e.04040504.00000000"_ul, "PrecedingIndexTable", extension, dynamic, "Boolean"},
    {"060e2b34.0101010e.04060207.00000000"_ul, "SingularPartitionUsage", extension, dynamic, "Boolean"},
    {"060e2b34.0101010e.04040505.00000000"_ul, "FollowingIndexTable", extension, dynamic, "Boolean"},
    {"060e2b34.0101010e.04040506.00000000"_ul, "IsSparse", extension, dynamic, "Boolean"},
};

// The two formats ask for different things here. ByteOrder and Dictionary are required in AAF
// alone, while OperationalPattern, EssenceContainers and DescriptiveSchemes are required in MXF
// alone yet still have an AAF name. Being required in AAF and being part of its baseline are thus
// separate facts, and a validator must check the flag of the format at hand.
constexpr Property prefaceProperties[] = {
    {"060e2b34.01010101.03010201.02000000"_ul, "ByteOrder", sameName, 0x3b01, "Int16", requiredInAAF},
    {"060e2b34.01010102.07020110.02040000"_ul, "FileLastModified", "LastModified", 0x3b02, "TimeStamp", required},
    {"060e2b34.01010102.06010104.02010000"_ul, "ContentStorageObject", "Content", 0x3b03, "ContentStorageStrongReference", required},
    {"060e2b34.01010102.06010104.02020000"_ul, "Dictionary", sameName, 0x3b04, "DictionaryStrongReference", requiredInAAF},
    {"060e2b34.01010102.03010201.05000000"_ul, "FormatVersion", "Version", 0x3b05, "VersionType", required},
    {"060e2b34.01010102.06010104.06040000"_ul, "IdentificationList", sameName, 0x3b06, "IdentificationStrongReferenceVector", required},
    {"060e2b34.01010102.03010201.04000000"_ul, "ObjectModelVersion", sameName, 0x3b07, "UInt32"},
    {"060e2b34.01010104.06010104.01080000"_ul, "PrimaryPackage", "PrimaryMob", 0x3b08, "PackageWeakReference"},
    {"060e2b34.01010105.01020203.00000000"_ul, "OperationalPattern", sameName, 0x3b09, "AUID", requiredInMXF},
    {"060e2b34.01010105.01020210.02010000"_ul, "EssenceContainers", sameName, 0x3b0a, "AUIDSet", requiredInMXF},
    {"060e2b34.01010105.01020210.02020000"_ul, "DescriptiveSchemes", sameName, 0x3b0b, "AUIDSet", requiredInMXF},
    {"060e2b34.0101010e.04040503.00000000"_ul, "IsRIPPresent", extension, dynamic, "Boolean"},
    {"060e2b34.01010101.0d010801.01010000"_ul, "Specification_Identifiers", extension, dynamic, "AUIDSet"},
    {"060e2b34.0101010e.01020210.02040000"_ul, "ConformsToSpecifications", extension, dynamic, "AUIDSet"},
};

// LinkedGenerationID of InterchangeObject refers to GenerationID here by equal value: both are
// plain AUIDs and not typed references, so changing one breaks the link without any reference
// becoming invalid. The version string is required, but the structured version is not, so do not
// count on the latter. InstanceID of InterchangeObject has the tag 0x3c0a, directly after this
// range, and must not be reused for a new row.
constexpr Property identificationProperties[] = {
    {"060e2b34.01010102.05200701.02010000"_ul, "ApplicationSupplierName", "CompanyName", 0x3c01, "UTF16String", required},
    {"060e2b34.01010102.05200701.03010000"_ul, "ApplicationName", "ProductName", 0x3c02, "UTF16String", required},
    {"060e2b34.01010102.05200701.04000000"_ul, "ApplicationVersion", "ProductVersion", 0x3c03, "ProductVersionType"},
    {"060e2b34.01010102.05200701.05010000"_ul, "ApplicationVersionString", "ProductVersionString", 0x3c04, "UTF16String", required},
    {"060e2b34.01010102.05200701.07000000"_ul, "ApplicationProductID", "ProductID", 0x3c05, "AUID", required},
    {"060e2b34.01010102.07020110.02030000"_ul, "FileModificationDate", "Date", 0x3c06, "TimeStamp", requiredInAAF},
    {"060e2b34.01010102.05200701.0a000000"_ul, "ToolkitVersion", sameName, 0x3c07, "ProductVersionType"},
    {"060e2b34.01010102.05200701.06010000"_ul, "ApplicationPlatform", "Platform", 0x3c08, "UTF16String"},
    {"060e2b34.01010102.05200701.01000000"_ul, "GenerationID", "GenerationAUID", 0x3c09, "AUID", required},
};

// Symbol and AAF name differ, "URL" against "URLString", so code that matches names in an AAF file
// must compare the AAF name.
constexpr Property networkLocatorProperties[] = {
    {"060e2b34.01010101.01020101.01000000"_ul, "URL", "URLString", 0x4001, "UTF16String", required},
};

// This is text for a person to read, unlike the URL of NetworkLocator, so it cannot be counted on
// to open a file.
constexpr Property textLocatorProperties[] = {
    {"060e2b34.01010102.01040102.01000000"_ul, "LocationName", "Name", 0x4101, "UTF16String", required},
};

// PackageID has the same type as SourcePackageID of a source reference, which is how a clip finds
// its package: by value, and not by ownership. Rows need not be sorted by tag, as 0x4409 before
// 0x4408 shows. The user comments and attributes share one type but have separate labels, so they
// must be kept apart when written back.
constexpr Property packageProperties[] = {
    {"060e2b34.01010101.01011510.00000000"_ul, "PackageID", "MobID", 0x4401, "PackageIDType", required | unique},
    {"060e2b34.01010101.01030302.01000000"_ul, "PackageName", "Name", 0x4402, "UTF16String"},
    {"060e2b34.01010102.06010104.06050000"_ul, "PackageTracks", "Slots", 0x4403, "TrackStrongReferenceVector", required},
    {"060e2b34.01010102.07020110.02050000"_ul, "PackageLastModified", "LastModified", 0x4404, "TimeStamp", required},
    {"060e2b34.01010102.07020110.01030000"_ul, "CreationTime", sameName, 0x4405, "TimeStamp", required},
    {"060e2b34.01010102.03020102.0c000000"_ul, "PackageUserComments", "UserComments", 0x4406, "TaggedValueStrongReferenceVector"},
    {"060e2b34.01010102.03010210.03000000"_ul, "PackageKLVData", "KLVData", 0x4407, "KLVDataStrongReferenceVector"},
    {"060e2b34.01010107.03010210.07000000"_ul, "PackageAttributes", "Attributes", 0x4409, "TaggedValueStrongReferenceVector"},
    {"060e2b34.01010107.05010108.00000000"_ul, "PackageUsage", "UsageCode", 0x4408, "UsageType"},
};

// CompositionRendering holds the ID of another package, not the package itself, so following it
// takes a search among the packages. Its symbol has the prefix because "Rendering" is already the
// symbol of a property of OperationGroup.
constexpr Property compositionPackageProperties[] = {
    {"060e2b34.01010102.07020201.01050100"_ul, "DefaultFadeLength", sameName, 0x4501, "LengthType"},
    {"060e2b34.01010101.05300201.00000000"_ul, "DefaultFadeType", "DefFadeType", 0x4502, "FadeType"},
    {"060e2b34.01010102.05300403.00000000"_ul, "DefaultFadeEditUnit", "DefFadeEditUnit", 0x4503, "Rational"},
    {"060e2b34.01010108.06010104.010a0000"_ul, "CompositionRendering", "Rendering", 0x4504, "PackageIDType"},
};

// This required row is what sets a source package apart from a MaterialPackage, which declares no
// properties of its own. EssenceDescriptor is not among the classes of this table, so references
// can be resolved only across the tables together.
constexpr Property sourcePackageProperties[] = {
    {"060e2b34.01010102.06010104.02030000"_ul, "EssenceDescription", sameName, 0x4701, "EssenceDescriptorStrongReference", required},
};

// A track owns exactly one segment; several clips in a row need a Sequence as that segment.
// SourceTrackID of a source reference is matched against TrackID, so renumbering a track means
// updating the references to it.
constexpr Property trackProperties[] = {
    {"060e2b34.01010102.01070101.00000000"_ul, "TrackID", "SlotID", 0x4801, "UInt32", required},
    {"060e2b34.01010102.01070102.01000000"_ul, "TrackName", "SlotName", 0x4802, "UTF16String"},
    {"060e2b34.01010102.06010104.02040000"_ul, "TrackSegment", "Segment", 0x4803, "SegmentStrongReference", required},
    {"060e2b34.01010102.01040103.00000000"_ul, "EssenceTrackNumber", "PhysicalTrackNumber", 0x4804, "UInt32"},
};

// The symbols have a prefix because TimelineTrack owns "EditRate" and "Origin". The origin is
// optional here but required on a timeline track, so the two kinds of track cannot share one
// check.
constexpr Property eventTrackProperties[] = {
    {"060e2b34.01010102.05300402.00000000"_ul, "EventTrackEditRate", "EditRate", 0x4901, "Rational", required},
    {"060e2b34.01010105.07020103.010b0000"_ul, "EventTrackOrigin", "EventSlotOrigin", 0x4902, "PositionType"},
};

// Positions count edit units: 50 at an edit rate of 25/1 is two seconds. The last two rows have
// static tags although the AAF baseline lacks them, so a nonzero tag does not prove that a
// property is in the baseline.
constexpr Property timelineTrackProperties[] = {
    {"060e2b34.01010102.05300405.00000000"_ul, "EditRate", sameName, 0x4b01, "Rational", required},
    {"060e2b34.01010102.07020103.01030000"_ul, "Origin", sameName, 0x4b02, "PositionType", required},
    {"060e2b34.01010107.07020103.010c0000"_ul, "MarkIn", sameName, 0x4b03, "PositionType"},
    {"060e2b34.01010107.07020103.02030000"_ul, "MarkOut", sameName, 0x4b04, "PositionType"},
    {"060e2b34.01010107.07020103.010d0000"_ul, "UserPosition", "UserPos", 0x4b05, "PositionType"},
    {"060e2b34.0101010a.07020103.010e0000"_ul, "PackageMarkInPosition", extension, 0x4b06, "PositionType"},
    {"060e2b34.0101010a.07020103.02040000"_ul, "PackageMarkOutPosition", extension, 0x4b07, "PositionType"},
};

// The definition is named by a plain AUID, whereas OperationGroup and VaryingValue point to theirs
// by weak references. Code that follows references by their type will not find this link and must
// look the value up itself.
constexpr Property parameterProperties[] = {
    {"060e2b34.01010102.06010104.01040000"_ul, "ParameterDefinitionReference", "Definition", 0x4c01, "AUID", required},
};

// This property has the bare symbol "Value", which is why the like-named AAF properties of
// ControlPoint, TaggedValue and KLVData have longer symbols.
constexpr Property constantValueProperties[] = {
    {"060e2b34.01010102.05300507.00000000"_ul, "Value", sameName, 0x4d01, "Indirect", required},
};

// The points are an ordered vector, not a set, so their order has to survive a rewrite. The
// interpolation is a weak reference to a definition that the parameter does not own.
constexpr Property varyingValueProperties[] = {
    {"060e2b34.01010102.06010104.01050000"_ul, "Interpolation", sameName, 0x4e01, "InterpolationDefinitionWeakReference", required},
    {"060e2b34.01010102.06010104.06060000"_ul, "PointList", sameName, 0x4e02, "ControlPointStrongReferenceVector", required},
};

// Static tags may skip numbers, here from 0x5001 to 0x5003. They are stored in files, so closing
// such a gap would make existing values unreadable.
constexpr Property taggedValueProperties[] = {
    {"060e2b34.01010102.03020102.09010000"_ul, "Tag", "Name", 0x5001, "UTF16String", required},
    {"060e2b34.01010102.03020102.0a010000"_ul, "IndirectValue", "Value", 0x5003, "Indirect", required},
};

// The type is Opaque and not Indirect as in TaggedValue, so a reader should be ready to carry the
// bytes along without understanding them.
constexpr Property klvDataProperties[] = {
    {"060e2b34.01010102.03010210.02000000"_ul, "KLVDataValue", "Value", 0x5101, "Opaque", required},
};

// The track IDs are a set of numbers, not references, and may be absent. The first two rows have
// fixed tags; the plug-in rows have none and are found by label through the tags that each file
// assigns.
constexpr Property descriptiveMarkerProperties[] = {
    {"060e2b34.01010104.01070105.00000000"_ul, "DescribedTrackIDs", "DescribedSlots", 0x6102, "UInt32Set"},
    {"060e2b34.01010105.06010104.020c0000"_ul, "DescriptiveFrameworkObject", "Description", 0x6101, "DescriptiveFrameworkStrongReference"},
    {"060e2b34.0101010c.05200701.0e000000"_ul, "DescriptiveMetadataPlugInID", extension, dynamic, "UUID"},
    {"060e2b34.0101010c.04060804.00000000"_ul, "DescriptiveMetadataScheme", extension, dynamic, "AUID"},
    {"060e2b34.0101010c.05200701.10000000"_ul, "DescriptiveMetadataApplicationEnvironmentID", extension, dynamic, "UTF16String"},
};

// The tag continues the 0x61 range of DescriptiveMarker, although this class derives from
// SourceClip. The property is close to DescribedTrackIDs but has its own label, symbol and AAF
// name ("DescribedSlotIDs" against "DescribedSlots"), so one must not be written for the other.
constexpr Property descriptiveClipProperties[] = {
    {"060e2b34.01010105.01070106.00000000"_ul, "DescriptiveClipDescribedTrackIDs", "DescribedSlotIDs", 0x6103, "UInt32Set"},
};

// The length is stored beside the stream and not derived from it, so code that replaces the data
// must update both. As a UInt32 it cannot describe a chunk of 4 GiB or more.
constexpr Property riffChunkProperties[] = {
    {"060e2b34.01010108.04060802.00000000"_ul, "ChunkID", sameName, 0x4f01, "UInt32", required},
    {"060e2b34.01010108.04060903.00000000"_ul, "ChunkLength", sameName, 0x4f02, "UInt32", required},
    {"060e2b34.01010108.04070400.00000000"_ul, "ChunkData", sameName, 0x4f03, "Stream", required},
};

// The three rows are optional and outside the AAF baseline, so an AAF file that uses them has to
// define them itself. DynamicClip inherits them.
constexpr Property dynamicMarkerProperties[] = {
    {"060e2b34.01010109.07020501.00000000"_ul, "ToleranceMode", extension, 0x5701, "ToleranceModeType"},
    {"060e2b34.01010109.07020503.00000000"_ul, "ToleranceInterpolationMethod", extension, 0x5702, "InterpolationDefinitionWeakReference"},
    {"060e2b34.01010109.07020502.00000000"_ul, "ToleranceWindow", extension, 0x5703, "Indirect"},
};

// In spite of its name, the class derives from DynamicMarker and not from SourceClip. It therefore
// inherits no SourcePackageID or SourceTrackID and declares its own pair, in which the package ID
// is required and the tracks are an array.
constexpr Property dynamicClipProperties[] = {
    {"060e2b34.01010109.06010103.09000000"_ul, "DynamicSourcePackageID", extension, 0x5801, "PackageIDType", requiredInMXF},
    {"060e2b34.01010109.06010103.0a000000"_ul, "DynamicSourceTrackIDs", extension, 0x5802, "UInt32Array"},
    {"060e2b34.01010109.06010103.0b000000"_ul, "SourceIndex", extension, 0x5803, "Indirect"},
    {"060e2b34.01010109.06010103.0c000000"_ul, "SourceSpecies", extension, 0x5804, "Indirect"},
};

// With dynamic tags, look-up by static tag cannot find these rows; a reader has to map the tag to
// a label for each file first. The two required rows are required in MXF only, as AAF has no such
// baseline class.
constexpr Property applicationPlugInObjectProperties[] = {
    {"060e2b34.0101010c.05200701.0d000000"_ul, "ApplicationPluginInstanceID", extension, dynamic, "UUID", requiredInMXF},
    {"060e2b34.0101010c.04060803.00000000"_ul, "ApplicationScheme", extension, dynamic, "AUID", requiredInMXF},
    {"060e2b34.0101010c.05200701.0f000000"_ul, "ApplicationEnvironmentID", extension, dynamic, "UTF16String"},
};

// The link goes to a plug-in object by global reference and does not own it, so copying or
// deleting this object must leave the plug-in object alone.
constexpr Property applicationReferencedObjectProperties[] = {
    {"060e2b34.0101010c.05200701.0b000000"_ul, "LinkedApplicationPluginInstanceID", extension, dynamic, "ApplicationPluginObjectGlobalReference", requiredInMXF},
};

// ApplicationPlugInObject and ApplicationReferencedObject both inherit this optional row, so it is
// declared once, in their common parent.
constexpr Property applicationObjectProperties[] = {
    {"060e2b34.0101010c.06010104.010b0000"_ul, "BaseClass", extension, dynamic, "AUID"},
};

// Optional, so descriptive objects without a link to a marker are valid.
constexpr Property descriptiveObjectProperties[] = {
    {"060e2b34.0101010c.05200701.11000000"_ul, "LinkedDescriptiveObjectPluginID", extension, dynamic, "DescriptiveMarkerGlobalReference"},
};

// Has the same type as the row for descriptive objects but its own label and symbol. The two
// classes share no parent below InterchangeObject, and a property definition has a single owner.
constexpr Property descriptiveFrameworkProperties[] = {
    {"060e2b34.0101010c.05200701.0c000000"_ul, "LinkedDescriptiveFrameworkPluginID", extension, dynamic, "DescriptiveMarkerGlobalReference"},
};

// set key, symbol, AAF name, parent, concreteness, own properties
constexpr Class rows[] = {
    {"060e2b34.02530101.0d010101.01010100"_ul, "InterchangeObject", sameName, "", abstract, interchangeObjectProperties},
    {"060e2b34.02530101.0d010101.01010200"_ul, "Component", sameName, "InterchangeObject", abstract, componentProperties},
    {"060e2b34.02530101.0d010101.01010300"_ul, "Segment", sameName, "Component", abstract},
    {"060e2b34.02530101.0d010101.01010400"_ul, "EdgeCode", sameName, "Segment", concrete, edgeCodeProperties},
    {"060e2b34.02530101.0d010101.01010500"_ul, "EssenceGroup", sameName, "Segment", concrete, essenceGroupProperties},
    {"060e2b34.02530101.0d010101.01010600"_ul, "Event", sameName, "Segment", abstract, eventProperties},
    {"060e2b34.02530101.0d010101.01010700"_ul, "GPITrigger", sameName, "Event", concrete, gpiTriggerProperties},
    {"060e2b34.02530101.0d010101.01010800"_ul, "CommentMarker", sameName, "Event", concrete, commentMarkerProperties},
    {"060e2b34.02530101.0d010101.01010900"_ul, "Filler", sameName, "Segment", concrete},
    {"060e2b34.02530101.0d010101.01010a00"_ul, "OperationGroup", sameName, "Segment", concrete, operationGroupProperties},
    {"060e2b34.02530101.0d010101.01010b00"_ul, "NestedScope", sameName, "Segment", concrete, nestedScopeProperties},
    {"060e2b34.02530101.0d010101.01010c00"_ul, "Pulldown", sameName, "Segment", concrete, pulldownProperties},
    {"060e2b34.02530101.0d010101.01010d00"_ul, "ScopeReference", sameName, "Segment", concrete, scopeReferenceProperties},
    {"060e2b34.02530101.0d010101.01010e00"_ul, "Selector", sameName, "Segment", concrete, selectorProperties},
    {"060e2b34.02530101.0d010101.01010f00"_ul, "Sequence", sameName, "Segment", concrete, sequenceProperties},
    {"060e2b34.02530101.0d010101.01011000"_ul, "SourceReference", sameName, "Segment", abstract, sourceReferenceProperties},
    {"060e2b34.02530101.0d010101.01011100"_ul, "SourceClip", sameName, "SourceReference", concrete, sourceClipProperties},
    {"060e2b34.02530101.0d010101.01011200"_ul, "TextClip", sameName, "SourceReference", abstract},
    {"060e2b34.02530101.0d010101.01011300"_ul, "HTMLClip", sameName, "TextClip", concrete, htmlClipProperties},
    {"060e2b34.02530101.0d010101.01011400"_ul, "Timecode", sameName, "Segment", concrete, timecodeProperties},
    {"060e2b34.02530101.0d010101.01011500"_ul, "TimecodeStream", sameName, "Segment", abstract, timecodeStreamProperties},
    {"060e2b34.02530101.0d010101.01011600"_ul, "TimecodeStream12M", sameName, "TimecodeStream", concrete, timecodeStream12MProperties},
    {"060e2b34.02530101.0d010101.01011700"_ul, "Transition", sameName, "Component", concrete, transitionProperties},
    {"060e2b34.02530101.0d010101.01011800"_ul, "ContentStorage", sameName, "InterchangeObject", concrete, contentStorageProperties},
    {"060e2b34.02530101.0d010101.01011900"_ul, "ControlPoint", sameName, "InterchangeObject", concrete, controlPointProperties},
    {"060e2b34.02530101.0d010101.01012300"_ul, "EssenceData", sameName, "InterchangeObject", concrete, essenceDataProperties},
    {"060e2b34.02530101.0d010101.01012f00"_ul, "Preface", "Header", "InterchangeObject", concrete, prefaceProperties},
    {"060e2b34.02530101.0d010101.01013000"_ul, "Identification", sameName, "InterchangeObject", concrete, identificationProperties},
    {"060e2b34.02530101.0d010101.01013100"_ul, "Locator", sameName, "InterchangeObject", abstract},
    {"060e2b34.02530101.0d010101.01013200"_ul, "NetworkLocator", sameName, "Locator", concrete, networkLocatorProperties},
    {"060e2b34.02530101.0d010101.01013300"_ul, "TextLocator", sameName, "Locator", concrete, textLocatorProperties},
    {"060e2b34.02530101.0d010101.01013400"_ul, "Package", "Mob", "InterchangeObject", abstract, packageProperties},
    {"060e2b34.02530101.0d010101.01013500"_ul, "CompositionPackage", "CompositionMob", "Package", concrete, compositionPackageProperties},
    {"060e2b34.02530101.0d010101.01013600"_ul, "MaterialPackage", "MasterMob", "Package", concrete},
    {"060e2b34.02530101.0d010101.01013700"_ul, "SourcePackage", "SourceMob", "Package", concrete, sourcePackageProperties},
    {"060e2b34.02530101.0d010101.01013800"_ul, "Track", "MobSlot", "InterchangeObject", abstract, trackProperties},
    {"060e2b34.02530101.0d010101.01013900"_ul, "EventTrack", "EventMobSlot", "Track", concrete, eventTrackProperties},
    {"060e2b34.02530101.0d010101.01013a00"_ul, "StaticTrack", "StaticMobSlot", "Track", concrete},
    {"060e2b34.02530101.0d010101.01013b00"_ul, "TimelineTrack", "TimelineMobSlot", "Track", concrete, timelineTrackProperties},
    {"060e2b34.02530101.0d010101.01013c00"_ul, "Parameter", sameName, "InterchangeObject", abstract, parameterProperties},
    {"060e2b34.02530101.0d010101.01013d00"_ul, "ConstantValue", sameName, "Parameter", concrete, constantValueProperties},
    {"060e2b34.02530101.0d010101.01013e00"_ul, "VaryingValue", sameName, "Parameter", concrete, varyingValueProperties},
    {"060e2b34.02530101.0d010101.01013f00"_ul, "TaggedValue", sameName, "InterchangeObject", concrete, taggedValueProperties},
    {"060e2b34.02530101.0d010101.01014000"_ul, "KLVData", sameName, "InterchangeObject", concrete, klvDataProperties},
    {"060e2b34.02530101.0d010101.01014100"_ul, "DescriptiveMarker", sameName, "CommentMarker", concrete, descriptiveMarkerProperties},
    {"060e2b34.02530101.0d010101.01014500"_ul, "DescriptiveClip", sameName, "SourceClip", concrete, descriptiveClipProperties},
    {"060e2b34.02530101.0d010101.01014f00"_ul, "RIFFChunk", sameName, "InterchangeObject", concrete, riffChunkProperties},
    {"060e2b34.02530101.0d010101.01015700"_ul, "DynamicMarker", extension, "DescriptiveMarker", abstract, dynamicMarkerProperties},
    {"060e2b34.02530101.0d010101.01015800"_ul, "DynamicClip", extension, "DynamicMarker", abstract, dynamicClipProperties},
    {"060e2b34.02530101.0d010101.01016000"_ul, "PackageMarker", extension, "InterchangeObject", abstract},
    {"060e2b34.02530101.0d010101.01016100"_ul, "ApplicationPlugInObject", extension, "ApplicationObject", abstract, applicationPlugInObjectProperties},
    {"060e2b34.02530101.0d010101.01016200"_ul, "ApplicationReferencedObject", extension, "ApplicationObject", abstract, applicationReferencedObjectProperties},
    {"060e2b34.02530101.0d010101.01016600"_ul, "ApplicationObject", extension, "InterchangeObject", abstract, applicationObjectProperties},
    {"060e2b34.02530101.0d010400.00000000"_ul, "DescriptiveObject", sameName, "InterchangeObject", abstract, descriptiveObjectProperties},
    {"060e2b34.02530101.0d010401.00000000"_ul, "DescriptiveFramework", sameName, "InterchangeObject", abstract, descriptiveFrameworkProperties},
};
// clang-format on

} // namespace

// Rows may name a parent that comes later: ApplicationPlugInObject stands before
// ApplicationObject. Whoever reads the span must therefore collect the symbols first and link
// parents afterwards. The keys are those of MXF local sets, with 53 in the second group; for
// InterchangeObject, 02530101 becomes 02060101 as an AAF class id.
std::span<const Class> structureClasses()
{
    // The array has static storage duration, as have the property arrays its rows point to, so the
    // span stays valid after the return. Its length comes from the array, so a new row needs no
    // count to be changed.
    return rows;
}

} // namespace MXF::SDK::MetaMetadata::Rows
