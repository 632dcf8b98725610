/*
 * Collects the class, property and type definitions that a file's meta-dictionary needs, and
 * describes them as objects to be stored. The constructor starts from the baseline classes and the
 * integer types, and the `define` overloads call one another until all that these refer to is in
 * the three sets. `build` then turns the sets into objects through the `describe` overloads, which
 * follow no references themselves and write only labels. A definition must therefore be in its set
 * before `build`, or it is missing from the result although others may name it.
 */
#include "platform/AAF/Storage/MetaDictionaryBuilder.h"

#include "platform/MXF/DataIO/ByteWriter.h"

namespace Moravel14::Zuvo::Generic::Storage {
namespace {

using MXF::SDK::DataIO::ByteWriter;

/// The class that defines types of one kind, and its property for the base type or the referenced class.
struct TypeClass {
    // `symbol` names the class of the stored object, and `baseProperty` stays empty for kinds that
    // refer to no other type or class.
    TypeKind kind;
    std::string_view symbol;
    std::string_view baseProperty = {};
};

// Needs a row for every kind that can be described, because `describe` uses the row it finds
// without testing that there is one. Both integer kinds share a class and are told apart by
// "IsSigned".
constexpr TypeClass typeClasses[] = {
    {TypeKind::UnsignedInteger, "TypeDefinitionInteger"},
    {TypeKind::SignedInteger, "TypeDefinitionInteger"},
    {TypeKind::Character, "TypeDefinitionCharacter"},
    {TypeKind::String, "TypeDefinitionString", "StringElementType"},
    {TypeKind::Enumeration, "TypeDefinitionEnumeration", "ElementType"},
    {TypeKind::ExtendibleEnumeration, "TypeDefinitionExtendibleEnumeration"},
    {TypeKind::Record, "TypeDefinitionRecord"},
    {TypeKind::FixedArray, "TypeDefinitionFixedArray", "FixedArrayElementType"},
    {TypeKind::VariableArray, "TypeDefinitionVariableArray", "VariableArrayElementType"},
    {TypeKind::Set, "TypeDefinitionSet", "SetElementType"},
    {TypeKind::Rename, "TypeDefinitionRename", "RenamedType"},
    {TypeKind::StrongReference, "TypeDefinitionStrongObjectReference", "ReferencedType"},
    {TypeKind::WeakReference, "TypeDefinitionWeakObjectReference", "WeakReferencedType"},
    {TypeKind::Stream, "TypeDefinitionStream"},
    {TypeKind::Indirect, "TypeDefinitionIndirect"},
    {TypeKind::Opaque, "TypeDefinitionOpaque"},
};

// The type of the argument decides what is written, so a cast at the call, or a changed member
// type in the dictionary, changes the stored form.
template <class Number>
Bytes stored(Number number)
{
    Bytes bytes;
    ByteWriter(bytes).writeLittleEndian(number);
    return bytes;
}

// The start that classes, properties and types have in common. `classSymbol` picks the class of
// the new object itself, while `label` and `name` belong to the definition that it describes.
ObjectBuilder definitionObject(FileNumbering& numbering, std::string_view classSymbol, const UniversalLabel& label,
                               std::string_view name)
{
    ObjectBuilder object(numbering, classLabel(dictionary().classNamed(classSymbol)));
    object.addData(propertyNamed("MetaDefinitionIdentification"), storedAUID(label));
    object.addData(propertyNamed("MetaDefinitionName"), storedText(name));
    return object;
}

/// What each member of a type gives, back to back.
template <class Encode>
Bytes joined(const TypeDefinition& type, Encode encode)
{
    Bytes bytes;
    for (const TypeDefinition::Member& member : type.members)
        ByteWriter(bytes).bytes(encode(member));
    return bytes;
}

Bytes memberNames(const TypeDefinition& type)
{
    return joined(type, [](const auto& member) { return storedText(member.name); });
}

/// The path starts at a property of the root, where the register names a class.
Bytes targetPath(const TypeDefinition& type)
{
    return joined(type, [&](const TypeDefinition::Member& step) {
        // The first step is recognised by its address, so `joined` has to hand over the member
        // itself and this lambda has to take it by reference; a copy would never match.
        if (&step != &type.members.front())
            return storedAUID(step.label);
        // Any first step not named as the meta-dictionary is taken to start at the header. Later
        // steps give their own label.
        return storedAUID(step.name == metaDictionaryProperty.name ? metaDictionaryProperty.label
                                                                   : headerProperty.label);
    });
}

void addParticulars(ObjectBuilder& object, const TypeDefinition& type)
{
    switch (type.kind) {
    case TypeKind::UnsignedInteger:
    case TypeKind::SignedInteger:
        // The cast makes the size a single byte, whereas "ElementCount" below stores the same
        // field in its own width.
        object.addData(propertyNamed("Size"), stored(static_cast<std::uint8_t>(type.size)));
        object.addData(propertyNamed("IsSigned"), stored(type.kind == TypeKind::SignedInteger));
        break;
    case TypeKind::Enumeration:
        object.addData(propertyNamed("ElementNames"), memberNames(type));
        object.addData(propertyNamed("ElementValues"),
                       joined(type, [](const auto& member) { return stored(member.value); }));
        break;
    case TypeKind::ExtendibleEnumeration:
        object.addData(propertyNamed("ExtendibleEnumerationElementNames"), memberNames(type));
        object.addData(propertyNamed("ExtendibleEnumerationElementValues"),
                       joined(type, [](const auto& member) { return storedAUID(member.label); }));
        break;
    case TypeKind::Record: {
        // Types and names are two parallel lists: the nth type belongs to the nth name. Each field
        // must have a type here, which `define` has followed already.
        std::vector<Bytes> fieldTypes;
        fieldTypes.reserve(type.members.size());
        for (const TypeDefinition::Member& field : type.members)
            fieldTypes.push_back(storedAUID(field.type->label));
        object.addWeak(propertyNamed("MemberTypes"), fieldTypes);
        object.addData(propertyNamed("MemberNames"), memberNames(type));
        break;
    }
    case TypeKind::FixedArray: object.addData(propertyNamed("ElementCount"), stored(type.size)); break;
    case TypeKind::WeakReference: object.addData(propertyNamed("TargetSet"), targetPath(type)); break;
    // The remaining kinds are fully told by their name and, where the table gives one, their base
    // property.
    default: break;
    }
}

} // namespace

// Properties outside the baseline are not taken up by this walk unless something defines them by
// themselves.
MetaDictionaryBuilder::MetaDictionaryBuilder(FileNumbering& numbering) : m_numbering(numbering)
{
    for (const ClassDefinition& definition : dictionary().classes()) {
        if (definition.isAAFBaseline)
            define(definition);
    }
    // An indirect value may be of any of these, though no property is.
    for (const TypeDefinition& type : dictionary().types()) {
        if (type.kind == TypeKind::SignedInteger || type.kind == TypeKind::UnsignedInteger)
            define(type);
    }
}

void MetaDictionaryBuilder::define(const ClassDefinition& definition)
{
    // Entered before anything is followed, which ends the cycles: a class may have a property
    // whose type refers back to that class.
    if (!m_classes.insert(&definition).second)
        return;
    if (definition.parent)
        define(*definition.parent);
    for (const PropertyDefinition* property : definition.properties) {
        if (property->isAAFBaseline)
            define(*property);
    }
}

void MetaDictionaryBuilder::define(const PropertyDefinition& property)
{
    if (!m_properties.insert(&property).second)
        return;
    // Brings in the class of a property that is defined by itself. When the call comes from that
    // class, it is in the set already and this returns at once.
    define(*property.owner);
    define(*property.type);
}

void MetaDictionaryBuilder::define(const TypeDefinition& type)
{
    if (!m_types.insert(&type).second)
        return;
    // Arrays, sets, renames and the like lead to their base type, and references to a class, which
    // brings its parents and baseline properties along.
    if (type.base)
        define(*type.base);
    if (type.referencedClass)
        define(*type.referencedClass);
    for (const TypeDefinition::Member& member : type.members) {
        // The fields of a record have types to follow; members that carry only a value or a label
        // have none.
        if (member.type)
            define(*member.type);
    }
}

ObjectBuilder MetaDictionaryBuilder::build() const
{
    // The descriptions are complete before the dictionary object takes them over, so this may not
    // add definitions: it walks the sets as they stand.
    std::vector<ObjectBuilder> classes, types;
    for (const ClassDefinition* definition : m_classes)
        classes.push_back(describe(*definition));
    for (const TypeDefinition* type : m_types)
        types.push_back(describe(*type));

    ObjectBuilder object(m_numbering, classLabel(dictionary().classNamed("MetaDictionary")));
    object.addStrong(propertyNamed("ClassDefinitions"), std::move(classes));
    object.addStrong(propertyNamed("TypeDefinitions"), std::move(types));
    return object;
}

ObjectBuilder MetaDictionaryBuilder::describe(const ClassDefinition& definition) const
{
    ObjectBuilder object = definitionObject(m_numbering, "ClassDefinition", classLabel(definition), definition.aafName);
    // A class without a parent names itself as its parent, so the property is there for every
    // class.
    object.addWeak(propertyNamed("ParentClass"),
                   {storedAUID(classLabel(definition.parent ? *definition.parent : definition))});
    object.addData(propertyNamed("IsConcrete"), stored(definition.isConcrete));

    std::vector<ObjectBuilder> properties;
    for (const PropertyDefinition* property : definition.properties) {
        // Asks the set and not the baseline flag, so a property beyond the baseline is described
        // too if it was defined, and one that nothing defined is left out.
        if (m_properties.contains(property))
            properties.push_back(describe(*property));
    }
    // A class that adds no properties of its own gets no empty set.
    if (!properties.empty())
        object.addStrong(propertyNamed("Properties"), std::move(properties));
    return object;
}

ObjectBuilder MetaDictionaryBuilder::describe(const PropertyDefinition& property) const
{
    ObjectBuilder object = definitionObject(m_numbering, "PropertyDefinition", property.label, property.aafName);
    // Written as plain data holding the type's label, unlike "ParentClass", which goes through
    // `addWeak`.
    object.addData(propertyNamed("PropertyType"), storedAUID(property.type->label));
    // The dictionary keeps the opposite sense, hence the negation: a required property is stored
    // as not optional.
    object.addData(propertyNamed("IsOptional"), stored(!property.isRequiredInAAF));
    // Comes from the numbering that the whole file shares, so the number declared here is the one
    // by which stored objects refer to the property.
    object.addData(propertyNamed("LocalIdentification"), stored(m_numbering.propertyID(property)));
    // Written only when true; its absence says no.
    if (property.isUniqueIdentifier)
        object.addData(propertyNamed("IsUniqueIdentifier"), stored(true));
    return object;
}

ObjectBuilder MetaDictionaryBuilder::describe(const TypeDefinition& type) const
{
    const TypeClass& typeClass = *std::find_if(std::begin(typeClasses), std::end(typeClasses),
                                               [&](const TypeClass& row) { return row.kind == type.kind; });
    ObjectBuilder object = definitionObject(m_numbering, typeClass.symbol, type.label, type.name);
    // A kind with a base property must have either a referenced class or a base type. The class
    // wins, so a strong reference gives the label of its class under "ReferencedType", and a set
    // that of its element type under "SetElementType".
    if (!typeClass.baseProperty.empty())
        object.addWeak(propertyNamed(typeClass.baseProperty),
                       {storedAUID(type.referencedClass ? classLabel(*type.referencedClass) : type.base->label)});
    addParticulars(object, type);
    return object;
}

} // namespace Moravel14::Zuvo::Generic::Storage
