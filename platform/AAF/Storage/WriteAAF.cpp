/*
 * Turns a preface and the sets it owns into the bytes of an AAF compound file. Writer walks the
 * sets from the preface down, makes an ObjectBuilder of each, and on the way collects the labels
 * that weak references name and the classes and properties that the meta dictionary must define.
 * From the labels it then builds the Dictionary object. The order matters: the content comes
 * first, then the dictionary, then the meta dictionary, and last the list of referenced
 * properties. All objects share one FileNumbering.
 */
#include "platform/AAF/Storage/AAFFormat.h"

#include "platform/AAF/Descriptors/Descriptors.h"
#include "platform/AAF/Storage/MetaDictionaryBuilder.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/Types/Platform.h"

namespace Moravel14::Zuvo::Generic::Storage {
namespace {

constexpr UniversalLabel rootClass = "80530800.36210804.b3b398a5.1c9011d4"_ul;
constexpr UniversalLabel smallSectorSignature = "060e2b34.010101ff.42464141.000d4d4f"_ul;
constexpr MXF::SDK::Types::Version objectModelEdition{1, 2};
// Both bytes are equal, so the value reads the same in either byte order and the conversion in
// addData leaves it unchanged.
constexpr std::int16_t littleEndianHeader = 0x4949;

struct DefinitionName {
    UniversalLabel label;
    std::string_view name;
};

constexpr DefinitionName definitionNames[] = {
    {Structural::DataDefinitionULs::picture, "Picture"},
    {Structural::DataDefinitionULs::audio, "Sound"},
    {Structural::DataDefinitionULs::data, "Data"},
    {Structural::DataDefinitionULs::timecode12MInactive, "Timecode"},
    {Descriptors::legacyEssenceContainer, "AAFKLV"},
};

// A label outside the table is named by its hexadecimal digits, so that a definition has a name
// even if nothing is known about it.
std::string nameOf(const UniversalLabel& label)
{
    for (const DefinitionName& row : definitionNames) {
        if (row.label == label)
            return std::string(row.name);
    }
    return MXF::SDK::Platform::wstringToString(label.toString(MXF::SDK::Types::StringRepresentation::PlainHex));
}

/// The writer supplies these itself, or they need what the model does not keep: essence, parameter definitions.
bool isLeftOut(const PropertyDefinition& property)
{
    // Both build and addBlanks ask this, so a required property in the list gets no blank either.
    // Without it, ByteOrder, FormatVersion or Dictionary found in the preface would be added a
    // second time by write.
    constexpr std::string_view symbols[] = {"ByteOrder",   "FormatVersion",      "Dictionary",
                                            "ObjectClass", "EssenceDataObjects", "Parameters"};
    return std::find(std::begin(symbols), std::end(symbols), property.symbol) != std::end(symbols);
}

// Good for one file: the labels and definitions gathered by write stay in the members, and a
// second call would carry them into the next file.
class Writer {
public:
    Bytes write(const Structural::Preface& preface)
    {
        // Must come before buildDictionary, which lists only the labels that this walk has
        // collected.
        ObjectBuilder header = build(preface, 0);
        addData(header, propertyNamed("ByteOrder"), encoded(littleEndianHeader));
        addData(header, propertyNamed("FormatVersion"), encoded(objectModelEdition));
        addStrong(header, "Dictionary", {buildDictionary()});

        ObjectBuilder root(m_numbering, rootClass);
        // Built only now because the header and the dictionary above were still defining classes
        // and properties through addData and build.
        root.addStrong(metaDictionaryProperty, m_metaDictionary.build());
        root.addStrong(headerProperty, std::move(header));
        StorageTree tree = std::move(root).finish({});
        tree.streams.push_back({"referenced properties", m_numbering.paths()});
        return writeCompoundFile(tree, storedAUID(smallSectorSignature));
    }

private:
    // What an operation definition needs to know of the group that refers to it, kept until
    // buildDictionary runs.
    struct Operation {
        UniversalLabel dataDefinition;
        std::int32_t inputs;
    };

    ObjectBuilder build(const MetadataSet& set, int depth)
    {
        // The preface has depth 0, and an object at depth 101 throws. This ends the recursion for
        // a set that owns itself through its children, which would otherwise exhaust the stack.
        constexpr int deepest = 100;
        if (!set.definition() || depth > deepest)
            throw Exceptions::OperationNotAllowed(L"An object is of no known class, or owns itself.");
        m_metaDictionary.define(*set.definition());
        ObjectBuilder object(m_numbering, classLabel(*set.definition()));
        for (const Element& element : set.elements()) {
            if (!element.definition || isLeftOut(*element.definition))
                continue;
            const PropertyDefinition& property = *element.definition;
            // An array or set is judged by its elements, so one strong reference and a vector of
            // them both go to addChildren. A collection of weak references fits none of the
            // branches below and is not written, and neither is a stream.
            const TypeDefinition& type = property.type->isCollection() ? *property.type->base : *property.type;
            if (type.kind == TypeKind::StrongReference)
                addChildren(object, set, element, depth);
            else if (property.type->kind == TypeKind::WeakReference)
                addWeakReference(object, set, element);
            else if (type.kind != TypeKind::WeakReference && type.kind != TypeKind::Stream)
                addData(object, property, element.value);
        }
        addBlanks(object, set);
        return object;
    }

    // Takes the value in the MXF coding. One that is already in the stored form must go to the
    // builder's own addData, or its bytes would be converted twice.
    void addData(ObjectBuilder& object, const PropertyDefinition& property, ByteView value)
    {
        m_metaDictionary.define(property);
        object.addData(property, toStored(*property.type, value));
    }

    void addChildren(ObjectBuilder& object, const MetadataSet& set, const Element& element, int depth)
    {
        std::vector<ObjectBuilder> children;
        for (const MetadataSet* child : set.children(element))
            children.push_back(build(*child, depth + 1));
        // A single reference without a child is omitted, but an empty array or set is still
        // written, so that it stays present in the file.
        if (children.empty() && !element.definition->type->isCollection())
            return;
        m_metaDictionary.define(*element.definition);
        object.addStrong(*element.definition, std::move(children));
    }

    /// One to a codec is left out, for nothing is known about it that a definition would need.
    void addWeakReference(ObjectBuilder& object, const MetadataSet& set, const Element& element)
    {
        const PropertyDefinition& property = *element.definition;
        const std::string_view target = property.type->referencedClass->symbol;
        // In a preface the reference is to the primary mob, which the file names by its 32-byte ID
        // and not by a label. The target class is not looked at here.
        if (const auto* preface = dynamic_cast<const Structural::Preface*>(&set)) {
            const Bytes id = encoded(primaryMobID(*preface).umid());
            return object.addWeak(property, {toStored(dictionary().typeNamed("PackageIDType"), id)});
        }
        // Only a value of 16 bytes can be a label; others are left out.
        if (element.value.size() != UniversalLabel::size())
            return;

        const UniversalLabel label(element.value.data());
        // The label is noted so that buildDictionary writes a definition for the reference to
        // point to. For an operation the first group counts: if one with two children is followed
        // by one with a single child under the same label, the definition keeps two inputs. Other
        // targets return before the reference is added, as no definition would be written for
        // them.
        if (target == "DataDefinition")
            m_dataDefinitions.insert(label);
        else if (target == "ContainerDefinition")
            m_containerDefinitions.insert(label);
        else if (target == "OperationDefinition")
            m_operations.emplace(label, operationOf(dynamic_cast<const Structural::StructuralComponent&>(set)));
        else
            return;
        object.addWeak(property, {storedAUID(label)});
    }

    static Operation operationOf(const Structural::StructuralComponent& group)
    {
        return {group.dataDefinition().value_or(UniversalLabel()), static_cast<std::int32_t>(group.children().size())};
    }

    void addBlanks(ObjectBuilder& object, const MetadataSet& set)
    {
        // Goes up through the parents, since a required property may be inherited. It tests the
        // set and not the object, so a property that build has already copied is not added twice.
        for (const ClassDefinition* definition = set.definition(); definition; definition = definition->parent) {
            for (const PropertyDefinition* property : definition->properties) {
                const TypeDefinition& type = *property->type;
                const bool isData =
                    !type.ownsSets() && type.kind != TypeKind::WeakReference && type.kind != TypeKind::Stream;
                if (!property->isRequiredInAAF || !isData || isLeftOut(*property) || set.value(*property))
                    continue;
                // Zero would pass for a real length, so an unknown one is written. It is in the
                // MXF coding and goes through the conversion, while storedBlank is in the stored
                // form already.
                if (type.name == "LengthType")
                    addData(object, *property, encoded(unknownLength));
                else
                    object.addData(*property, storedBlank(type));
            }
        }
    }

    ObjectBuilder buildDefinition(std::string_view classSymbol, const UniversalLabel& label)
    {
        ObjectBuilder definition(m_numbering, classLabel(dictionary().classNamed(classSymbol)));
        // Both values are in the stored form already and so bypass the writer's addData.
        definition.addData(propertyNamed("DefinitionObjectIdentification"), storedAUID(label));
        definition.addData(propertyNamed("DefinitionObjectName"), storedText(nameOf(label)));
        return definition;
    }

    ObjectBuilder buildDictionary()
    {
        std::vector<ObjectBuilder> data, containers, operations;
        for (const UniversalLabel& label : m_dataDefinitions)
            data.push_back(buildDefinition("DataDefinition", label));
        for (const UniversalLabel& label : m_containerDefinitions)
            containers.push_back(buildDefinition("ContainerDefinition", label));
        for (const auto& [label, operation] : m_operations) {
            // The reference holds only within this pass, because the next emplace_back may move
            // the elements.
            ObjectBuilder& definition = operations.emplace_back(buildDefinition("OperationDefinition", label));
            definition.addWeak(propertyNamed("OperationDataDefinition"), {storedAUID(operation.dataDefinition)});
            // This defines a property in the meta dictionary, one more reason why that is built
            // after the dictionary.
            addData(definition, propertyNamed("OperationInputCount"), encoded(operation.inputs));
        }

        ObjectBuilder object(m_numbering, classLabel(dictionary().classNamed("Dictionary")));
        addStrong(object, "DataDefinitions", std::move(data));
        addStrong(object, "ContainerDefinitions", std::move(containers));
        addStrong(object, "OperationDefinitions", std::move(operations));
        return object;
    }

    static void addStrong(ObjectBuilder& object, std::string_view symbol, std::vector<ObjectBuilder> children)
    {
        // An empty list is omitted altogether, so a file without effects has no
        // OperationDefinitions property.
        if (!children.empty())
            object.addStrong(propertyNamed(symbol), std::move(children));
    }

    FileNumbering m_numbering;
    // Must stay below m_numbering, which it is constructed from, as members are initialised in the
    // order of declaration.
    MetaDictionaryBuilder m_metaDictionary{m_numbering};
    // Sorted containers give one definition for each label, however often it is referred to, in an
    // order that does not depend on the walk.
    std::set<UniversalLabel> m_dataDefinitions;
    std::set<UniversalLabel> m_containerDefinitions;
    std::map<UniversalLabel, Operation> m_operations;
};

} // namespace

Bytes writeAAF(const Structural::Preface& preface)
{
    return Writer().write(preface);
}

} // namespace Moravel14::Zuvo::Generic::Storage
