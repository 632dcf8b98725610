/*
 * Supplies constant rows that describe the classes of definitions and meta-definitions. A class
 * row names its parent by symbol and refers to a table of only its own properties, so its full
 * list comes from following the parents up to an empty name. The property tables stand first
 * because the class rows refer to them. In their types, a strong reference owns its object and a
 * weak one names an object owned elsewhere. All of it leaves the unnamed namespace through
 * definitionClasses.
 */
#include "platform/MXF/Metadata/Dictionary/Rows.h"

namespace MXF::SDK::MetaMetadata::Rows {
namespace {

// clang-format off
// label, symbol, AAF name, local tag, type, flags
constexpr Property definitionObjectProperties[] = {
    {"060e2b34.01010102.01011503.00000000"_ul, "DefinitionObjectIdentification", "Identification", 0x1b01, "AUID", required | unique},
    {"060e2b34.01010102.01070102.03010000"_ul, "DefinitionObjectName", "Name", 0x1b02, "UTF16String", required},
    {"060e2b34.01010102.03020301.02010000"_ul, "DefinitionObjectDescription", "Description", 0x1b03, "UTF16String"},
};

// The tags leave out 0x1e04 and 0x1e05, so a tag cannot be derived from a row's place. DegradeTo
// is a vector, in which the order of the operations counts, while the parameters form a set, in
// which it does not. The weak references lead to definitions that the Dictionary owns.
constexpr Property operationDefinitionProperties[] = {
    {"060e2b34.01010102.05300509.00000000"_ul, "OperationDataDefinition", "DataDefinition", 0x1e01, "DataDefinitionWeakReference", required},
    {"060e2b34.01010101.05300503.00000000"_ul, "IsTimeWarp", sameName, 0x1e02, "Boolean"},
    {"060e2b34.01010102.06010104.04010000"_ul, "DegradeTo", sameName, 0x1e03, "OperationDefinitionWeakReferenceVector"},
    {"060e2b34.01010102.0530050a.00000000"_ul, "OperationCategory", sameName, 0x1e06, "OperationCategoryType"},
    {"060e2b34.01010101.05300504.00000000"_ul, "OperationInputCount", "NumberInputs", 0x1e07, "Int32", required},
    {"060e2b34.01010101.05300505.00000000"_ul, "Bypass", sameName, 0x1e08, "UInt32"},
    {"060e2b34.01010102.06010104.03020000"_ul, "OperationParametersDefined", "ParametersDefined", 0x1e09, "ParameterDefinitionWeakReferenceSet"},
};

// ParameterType leads to a type definition, which the MetaDictionary owns under 0x0004, and not to
// an object of the Dictionary that owns the parameter itself. Tag 0x1f02 has no row.
constexpr Property parameterDefinitionProperties[] = {
    {"060e2b34.01010102.06010104.01060000"_ul, "ParameterType", "Type", 0x1f01, "TypeDefinitionWeakReference", required},
    {"060e2b34.01010102.0530050b.01000000"_ul, "ParameterDisplayUnits", "DisplayUnits", 0x1f03, "UTF16String"},
};

// The tags run on in hexadecimal, so 0x220f is followed by 0x2210. Only the category and the
// version number are required, so a plugin may lack the limits on platform, engine and API.
// ManufacturerInfo and the locators are strong references: those objects belong to the plugin
// definition. The AAF name of ImplementedClass, DefinitionObject, is also the symbol of a class
// below, so a search by name must keep properties and classes apart.
constexpr Property pluginDefinitionProperties[] = {
    {"060e2b34.01010102.05200901.00000000"_ul, "PluginCategory", sameName, 0x2203, "PluginCategoryType", required},
    {"060e2b34.01010102.03030301.03000000"_ul, "PluginVersion", "VersionNumber", 0x2204, "VersionType", required},
    {"060e2b34.01010102.03030301.02010000"_ul, "PluginVersionString", "VersionString", 0x2205, "UTF16String"},
    {"060e2b34.01010102.010a0101.01010000"_ul, "DeviceManufacturerName", "Manufacturer", 0x2206, "UTF16String"},
    {"060e2b34.01010102.06010104.020b0000"_ul, "ManufacturerInfo", sameName, 0x2207, "NetworkLocatorStrongReference"},
    {"060e2b34.01010102.010a0101.03000000"_ul, "ManufacturerID", sameName, 0x2208, "AUID"},
    {"060e2b34.01010102.05200902.00000000"_ul, "PluginPlatform", "Platform", 0x2209, "AUID"},
    {"060e2b34.01010102.05200903.00000000"_ul, "MinPlatformVersion", sameName, 0x220a, "VersionType"},
    {"060e2b34.01010102.05200904.00000000"_ul, "MaxPlatformVersion", sameName, 0x220b, "VersionType"},
    {"060e2b34.01010102.05200905.00000000"_ul, "Engine", sameName, 0x220c, "AUID"},
    {"060e2b34.01010102.05200906.00000000"_ul, "MinEngineVersion", sameName, 0x220d, "VersionType"},
    {"060e2b34.01010102.05200907.00000000"_ul, "MaxEngineVersion", sameName, 0x220e, "VersionType"},
    {"060e2b34.01010102.05200908.00000000"_ul, "PluginAPI", sameName, 0x220f, "AUID"},
    {"060e2b34.01010102.05200909.00000000"_ul, "MinPluginAPI", sameName, 0x2210, "VersionType"},
    {"060e2b34.01010102.0520090a.00000000"_ul, "MaxPluginAPI", sameName, 0x2211, "VersionType"},
    {"060e2b34.01010102.0520090b.00000000"_ul, "SoftwareOnly", sameName, 0x2212, "Boolean"},
    {"060e2b34.01010102.0520090c.00000000"_ul, "Accelerator", sameName, 0x2213, "Boolean"},
    {"060e2b34.01010102.0520090d.00000000"_ul, "PluginLocators", "Locators", 0x2214, "LocatorStrongReferenceVector"},
    {"060e2b34.01010102.0520090e.00000000"_ul, "Authentication", sameName, 0x2215, "Boolean"},
    {"060e2b34.01010102.0520090f.00000000"_ul, "ImplementedClass", "DefinitionObject", 0x2216, "AUID"},
};

// The two references lead to different owners: the descriptor class is found among the
// MetaDictionary's class definitions, the data definitions in the Dictionary under 0x2605. The
// symbol CodecDataDefinitions keeps the second apart from the Dictionary's own DataDefinitions,
// which has the same AAF name.
constexpr Property codecDefinitionProperties[] = {
    {"060e2b34.01010102.06010104.01070000"_ul, "FileDescriptorClass", sameName, 0x2301, "ClassDefinitionWeakReference", required},
    {"060e2b34.01010102.06010104.03010000"_ul, "CodecDataDefinitions", "DataDefinitions", 0x2302, "DataDefinitionWeakReferenceVector", required},
};

// Without a flag the property may be absent, which is not the same as false. Identification, name
// and description are inherited from DefinitionObject.
constexpr Property containerDefinitionProperties[] = {
    {"060e2b34.01010101.03010201.03000000"_ul, "EssenceIsIdentified", sameName, 0x2401, "Boolean"},
};

// These sets own the definitions to which the weak references of other tables lead. A type's name
// is the symbol of the class with StrongReferenceSet after it, so OperationDefinition gives
// OperationDefinitionStrongReferenceSet. The labels of the last two rows have 07 instead of 02 in
// their eighth byte, the registry version, so labels from files are best compared without it.
constexpr Property dictionaryProperties[] = {
    {"060e2b34.01010102.06010104.05030000"_ul, "OperationDefinitions", sameName, 0x2603, "OperationDefinitionStrongReferenceSet"},
    {"060e2b34.01010102.06010104.05040000"_ul, "ParameterDefinitions", sameName, 0x2604, "ParameterDefinitionStrongReferenceSet"},
    {"060e2b34.01010102.06010104.05050000"_ul, "DataDefinitions", sameName, 0x2605, "DataDefinitionStrongReferenceSet"},
    {"060e2b34.01010102.06010104.05060000"_ul, "PluginDefinitions", sameName, 0x2606, "PluginDefinitionStrongReferenceSet"},
    {"060e2b34.01010102.06010104.05070000"_ul, "CodecDefinitions", sameName, 0x2607, "CodecDefinitionStrongReferenceSet"},
    {"060e2b34.01010102.06010104.05080000"_ul, "ContainerDefinitions", sameName, 0x2608, "ContainerDefinitionStrongReferenceSet"},
    {"060e2b34.01010102.06010104.05090000"_ul, "InterpolationDefinitions", sameName, 0x2609, "InterpolationDefinitionStrongReferenceSet"},
    {"060e2b34.01010107.06010104.050a0000"_ul, "KLVDataDefinitions", sameName, 0x260a, "KLVDataDefinitionStrongReferenceSet"},
    {"060e2b34.01010107.06010104.050b0000"_ul, "TaggedValueDefinitions", sameName, 0x260b, "TaggedValueDefinitionStrongReferenceSet"},
};

// The property definitions referred to here are owned by their classes, under 0x0009, and not by a
// set of either dictionary, so resolving them means going through the class definitions.
constexpr Property taggedValueDefinitionProperties[] = {
    {"060e2b34.01010107.06010104.03050000"_ul, "TaggedValueParentProperties", extension, 0x4c11, "PropertyDefinitionWeakReferenceSet", requiredInMXF},
};

// The parent properties have the same type and flag as those of tagged values but a label and tag
// of their own: 0x4d11 here, 0x4c11 there. Only KLVDataType has an AAF name.
constexpr Property klvDataDefinitionProperties[] = {
    {"060e2b34.01010107.06010104.03040000"_ul, "KLVDataParentProperties", extension, 0x4d11, "PropertyDefinitionWeakReferenceSet", requiredInMXF},
    {"060e2b34.01010107.06010104.01090000"_ul, "KLVDataType", sameName, 0x4d12, "TypeDefinitionWeakReference"},
};

// The model describes itself here: ParentClass, Properties and IsConcrete state in a file what the
// parent, the property table and the concreteness state in a class row below. Properties is a
// strong set, so each property definition belongs to the class that declares it.
constexpr Property classDefinitionProperties[] = {
    {"060e2b34.01010102.06010107.01000000"_ul, "ParentClass", sameName, 0x0008, "ClassDefinitionWeakReference", required},
    {"060e2b34.01010102.06010107.02000000"_ul, "Properties", sameName, 0x0009, "PropertyDefinitionStrongReferenceSet"},
    {"060e2b34.01010102.06010107.03000000"_ul, "IsConcrete", sameName, 0x000a, "Boolean", required},
};

// PropertyType is a plain AUID, while ParameterType, with the same AAF name, is a weak reference,
// so the two are resolved differently. IsOptional has the opposite sense of the flag in these
// rows: a property marked required has IsOptional false. LocalIdentification is the two-byte tag.
// MemberOf leads back from a property to its class and has to be weak, since the class already
// owns the property.
constexpr Property propertyDefinitionProperties[] = {
    {"060e2b34.01010102.06010107.04000000"_ul, "PropertyType", "Type", 0x000b, "AUID", required},
    {"060e2b34.01010102.03010202.01000000"_ul, "IsOptional", sameName, 0x000c, "Boolean", required},
    {"060e2b34.01010102.06010107.05000000"_ul, "LocalIdentification", sameName, 0x000d, "UInt16", requiredInAAF},
    {"060e2b34.01010102.06010107.06000000"_ul, "IsUniqueIdentifier", sameName, 0x000e, "Boolean"},
    {"060e2b34.0101010d.06010107.22000000"_ul, "MemberOf", extension, 0x002b, "ClassDefinitionWeakReference"},
};

// Size counts bytes, so UInt16 has Size 2 and IsSigned false.
constexpr Property typeDefinitionIntegerProperties[] = {
    {"060e2b34.01010102.03010203.01000000"_ul, "Size", sameName, 0x000f, "UInt8", required},
    {"060e2b34.01010102.03010203.02000000"_ul, "IsSigned", sameName, 0x0010, "Boolean", required},
};

// The class alone is enough, because the object referred to is owned by the referring property and
// need not be searched for elsewhere.
constexpr Property typeDefinitionStrongObjectReferenceProperties[] = {
    {"060e2b34.01010102.06010107.09000000"_ul, "ReferencedType", sameName, 0x0011, "ClassDefinitionWeakReference", required},
};

// A weak reference needs TargetSet besides the class: the property identifications that lead, in
// order, from the root to the set holding the target. The symbol differs from the strong
// reference's ReferencedType, though the AAF name is the same.
constexpr Property typeDefinitionWeakObjectReferenceProperties[] = {
    {"060e2b34.01010102.06010107.0a000000"_ul, "WeakReferencedType", "ReferencedType", 0x0012, "ClassDefinitionWeakReference", required},
    {"060e2b34.01010102.03010203.0b000000"_ul, "TargetSet", sameName, 0x0013, "AUIDArray", required},
};

// Names and values are parallel arrays, so they need equal lengths and one order: Boolean has the
// names False and True with the values 0 and 1. The values are listed as Int64 whatever the width
// of ElementType, which decides how a value is stored.
constexpr Property typeDefinitionEnumerationProperties[] = {
    {"060e2b34.01010102.06010107.0b000000"_ul, "ElementType", sameName, 0x0014, "TypeDefinitionWeakReference", required},
    {"060e2b34.01010102.03010203.04000000"_ul, "ElementNames", sameName, 0x0015, "UTF16StringArray", required},
    {"060e2b34.01010102.03010203.05000000"_ul, "ElementValues", sameName, 0x0016, "Int64Array", required},
};

// The count belongs to the type, so all its values have one length: 4 elements of UInt16 take 8
// bytes. ElementType is the AAF name in five of these tables but the symbol only in the
// enumeration's, so a look-up by that name needs the class too.
constexpr Property typeDefinitionFixedArrayProperties[] = {
    {"060e2b34.01010102.06010107.0c000000"_ul, "FixedArrayElementType", "ElementType", 0x0017, "TypeDefinitionWeakReference", required},
    {"060e2b34.01010102.03010203.03000000"_ul, "ElementCount", sameName, 0x0018, "UInt32", required},
};

// With no count in the type, the number of elements has to come from each value. Where a
// BatchHeader precedes them, 3 elements of 16 bytes take 8 + 48 = 56 bytes.
constexpr Property typeDefinitionVariableArrayProperties[] = {
    {"060e2b34.01010102.06010107.0d000000"_ul, "VariableArrayElementType", "ElementType", 0x0019, "TypeDefinitionWeakReference", required},
};

// The shape is that of the variable array, but the meaning is not: elements of a set have no order
// and occur once.
constexpr Property typeDefinitionSetProperties[] = {
    {"060e2b34.01010102.06010107.0e000000"_ul, "SetElementType", "ElementType", 0x001a, "TypeDefinitionWeakReference", required},
};

// The element is a character or integer type. No length is given, as it varies with the value.
constexpr Property typeDefinitionStringProperties[] = {
    {"060e2b34.01010102.06010107.0f000000"_ul, "StringElementType", "ElementType", 0x001b, "TypeDefinitionWeakReference", required},
};

// Type and name at the same index make one member, so both lists need the same length and order.
// The types form a vector and not a set because a type may recur: Rational has Numerator and
// Denominator, both Int32.
constexpr Property typeDefinitionRecordProperties[] = {
    {"060e2b34.01010102.06010107.11000000"_ul, "MemberTypes", sameName, 0x001c, "TypeDefinitionWeakReferenceVector", required},
    {"060e2b34.01010102.03010203.06000000"_ul, "MemberNames", sameName, 0x001d, "UTF16StringArray", required},
};

// The renamed type decides how values are stored: PositionType renames Int64, so its values take 8
// bytes. As it may be a rename itself, resolving goes on until another kind of type is reached.
constexpr Property typeDefinitionRenameProperties[] = {
    {"060e2b34.01010102.06010107.12000000"_ul, "RenamedType", sameName, 0x001e, "TypeDefinitionWeakReference", required},
};

// There is no element type, unlike in the plain enumeration, because the values are AUIDs of 16
// bytes each. Names and values again pair by index. Both rows have requiredInAAF in place of
// required, so a reader of MXF must cope without them.
constexpr Property typeDefinitionExtendibleEnumerationProperties[] = {
    {"060e2b34.01010102.03010203.07000000"_ul, "ExtendibleEnumerationElementNames", "ElementNames", 0x001f, "UTF16StringArray", requiredInAAF},
    {"060e2b34.01010102.03010203.08000000"_ul, "ExtendibleEnumerationElementValues", "ElementValues", 0x0020, "AUIDArray", requiredInAAF},
};

// MetaDefinition has no parent to inherit from, so it declares InstanceID itself, with the tag
// 0x3c0a that MXF uses for instance identifiers. The other tags continue a run through the
// meta-definition tables, from 0x0003 in the MetaDictionary to 0x0020, in an order other than that
// of the tables.
constexpr Property metaDefinitionProperties[] = {
    {"060e2b34.01010101.01011502.00000000"_ul, "InstanceID", extension, 0x3c0a, "UUID"},
    {"060e2b34.01010102.06010107.13000000"_ul, "MetaDefinitionIdentification", "Identification", 0x0005, "AUID", required | unique},
    {"060e2b34.01010102.03020401.02010000"_ul, "MetaDefinitionName", "Name", 0x0006, "UTF16String", required},
    {"060e2b34.01010102.06010107.14010000"_ul, "MetaDefinitionDescription", "Description", 0x0007, "UTF16String"},
};

// TypeDefinition is abstract, so the second set holds objects of its concrete subclasses, such as
// TypeDefinitionInteger. Property definitions have no set here, since they are reached through
// their classes.
constexpr Property metaDictionaryProperties[] = {
    {"060e2b34.01010102.06010107.07000000"_ul, "ClassDefinitions", sameName, 0x0003, "ClassDefinitionStrongReferenceSet"},
    {"060e2b34.01010102.06010107.08000000"_ul, "TypeDefinitions", sameName, 0x0004, "TypeDefinitionStrongReferenceSet"},
};

// set key, symbol, AAF name, parent, concreteness, own properties
constexpr Class rows[] = {
    {"060e2b34.02530101.0d010101.01011a00"_ul, "DefinitionObject", sameName, "InterchangeObject", abstract, definitionObjectProperties},
    {"060e2b34.02530101.0d010101.01011b00"_ul, "DataDefinition", sameName, "DefinitionObject", concrete},
    {"060e2b34.02530101.0d010101.01011c00"_ul, "OperationDefinition", sameName, "DefinitionObject", concrete, operationDefinitionProperties},
    {"060e2b34.02530101.0d010101.01011d00"_ul, "ParameterDefinition", sameName, "DefinitionObject", concrete, parameterDefinitionProperties},
    {"060e2b34.02530101.0d010101.01011e00"_ul, "PluginDefinition", sameName, "DefinitionObject", concrete, pluginDefinitionProperties},
    {"060e2b34.02530101.0d010101.01011f00"_ul, "CodecDefinition", sameName, "DefinitionObject", concrete, codecDefinitionProperties},
    {"060e2b34.02530101.0d010101.01012000"_ul, "ContainerDefinition", sameName, "DefinitionObject", concrete, containerDefinitionProperties},
    {"060e2b34.02530101.0d010101.01012100"_ul, "InterpolationDefinition", sameName, "DefinitionObject", concrete},
    {"060e2b34.02530101.0d010101.01012200"_ul, "Dictionary", sameName, "InterchangeObject", concrete, dictionaryProperties},
    {"060e2b34.02530101.0d010101.01014c00"_ul, "TaggedValueDefinition", sameName, "DefinitionObject", concrete, taggedValueDefinitionProperties},
    {"060e2b34.02530101.0d010101.01014d00"_ul, "KLVDataDefinition", sameName, "DefinitionObject", concrete, klvDataDefinitionProperties},
    {"060e2b34.02530101.0d010101.01017d00"_ul, "OPDefinition", extension, "DefinitionObject", abstract},
    {"060e2b34.02530101.0d010101.01017e00"_ul, "CompressionDefinition", extension, "DefinitionObject", abstract},
    {"060e2b34.02530101.0d010101.02010000"_ul, "ClassDefinition", sameName, "MetaDefinition", concrete, classDefinitionProperties},
    {"060e2b34.02530101.0d010101.02020000"_ul, "PropertyDefinition", sameName, "MetaDefinition", concrete, propertyDefinitionProperties},
    {"060e2b34.02530101.0d010101.02030000"_ul, "TypeDefinition", sameName, "MetaDefinition", abstract},
    {"060e2b34.02530101.0d010101.02040000"_ul, "TypeDefinitionInteger", sameName, "TypeDefinition", concrete, typeDefinitionIntegerProperties},
    {"060e2b34.02530101.0d010101.02050000"_ul, "TypeDefinitionStrongObjectReference", sameName, "TypeDefinition", concrete, typeDefinitionStrongObjectReferenceProperties},
    {"060e2b34.02530101.0d010101.02060000"_ul, "TypeDefinitionWeakObjectReference", sameName, "TypeDefinition", concrete, typeDefinitionWeakObjectReferenceProperties},
    {"060e2b34.02530101.0d010101.02070000"_ul, "TypeDefinitionEnumeration", sameName, "TypeDefinition", concrete, typeDefinitionEnumerationProperties},
    {"060e2b34.02530101.0d010101.02080000"_ul, "TypeDefinitionFixedArray", sameName, "TypeDefinition", concrete, typeDefinitionFixedArrayProperties},
    {"060e2b34.02530101.0d010101.02090000"_ul, "TypeDefinitionVariableArray", sameName, "TypeDefinition", concrete, typeDefinitionVariableArrayProperties},
    {"060e2b34.02530101.0d010101.020a0000"_ul, "TypeDefinitionSet", sameName, "TypeDefinition", concrete, typeDefinitionSetProperties},
    {"060e2b34.02530101.0d010101.020b0000"_ul, "TypeDefinitionString", sameName, "TypeDefinition", concrete, typeDefinitionStringProperties},
    {"060e2b34.02530101.0d010101.020c0000"_ul, "TypeDefinitionStream", sameName, "TypeDefinition", concrete},
    {"060e2b34.02530101.0d010101.020d0000"_ul, "TypeDefinitionRecord", sameName, "TypeDefinition", concrete, typeDefinitionRecordProperties},
    {"060e2b34.02530101.0d010101.020e0000"_ul, "TypeDefinitionRename", sameName, "TypeDefinition", concrete, typeDefinitionRenameProperties},
    {"060e2b34.02530101.0d010101.02200000"_ul, "TypeDefinitionExtendibleEnumeration", sameName, "TypeDefinition", concrete, typeDefinitionExtendibleEnumerationProperties},
    {"060e2b34.02530101.0d010101.02210000"_ul, "TypeDefinitionIndirect", sameName, "TypeDefinition", concrete},
    {"060e2b34.02530101.0d010101.02220000"_ul, "TypeDefinitionOpaque", sameName, "TypeDefinitionIndirect", concrete},
    {"060e2b34.02530101.0d010101.02230000"_ul, "TypeDefinitionCharacter", sameName, "TypeDefinition", concrete},
    {"060e2b34.02530101.0d010101.02240000"_ul, "MetaDefinition", sameName, "", abstract, metaDefinitionProperties},
    {"060e2b34.02530101.0d010101.02250000"_ul, "MetaDictionary", sameName, "", concrete, metaDictionaryProperties},
};
// clang-format on

} // namespace

// Callers must know all the rows before they resolve parents: ClassDefinition names
// MetaDefinition, which comes later, and InterchangeObject has no row in this table at all.
std::span<const Class> definitionClasses()
{
    // The span takes its length from the array, so an added row is included without a count to
    // update. It refers to static data and stays valid for the whole run.
    return rows;
}

} // namespace MXF::SDK::MetaMetadata::Rows
