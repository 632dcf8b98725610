#pragma once

#include "platform/MXF/Types/UniversalLabel.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

/// The object model that MXF header metadata and AAF files share. Every definition has the symbol of the SMPTE
/// registers and the name that AAF files give it. A label that does not begin 06.0E.2B.34 is a private identifier: a
/// UUID with its halves exchanged (ST 377-1, 4.2).
namespace MXF::SDK::MetaMetadata {

struct ClassDefinition;

enum class TypeKind {
    UnsignedInteger,
    SignedInteger,
    Character,
    String,
    Enumeration,
    ExtendibleEnumeration,
    Record,
    FixedArray,
    VariableArray,
    Set,
    Rename,
    StrongReference,
    WeakReference,
    Stream,
    Indirect,
    Opaque,
};

struct TypeDefinition {
    /// A field of a record, a value of an enumeration, or a step on the path to the targets of a weak reference.
    struct Member {
        std::string_view name;
        const TypeDefinition* type = nullptr; ///< Of a field.
        std::int64_t value = 0;               ///< Of an enumeration.
        Types::UniversalLabel label;          ///< Of an extendible enumeration or a path, which starts at a class.
    };

    Types::UniversalLabel label;
    std::string_view name;
    TypeKind kind = TypeKind::Opaque;
    std::uint32_t size = 0;               ///< Bytes of an integer or a character; elements of a fixed array.
    const TypeDefinition* base = nullptr; ///< The element, renamed or underlying type.
    const ClassDefinition* referencedClass = nullptr;
    std::vector<Member> members;

    bool isCollection() const { return kind == TypeKind::VariableArray || kind == TypeKind::Set; }

    /// Whether a value of this type owns sets: a strong reference or a collection of them.
    bool ownsSets() const { return (isCollection() ? base->kind : kind) == TypeKind::StrongReference; }
};

struct PropertyDefinition {
    Types::UniversalLabel label;
    std::string_view symbol;
    std::string_view aafName;
    std::uint16_t localTag = 0; ///< Also the AAF property id; 0 where each file chooses its own.
    const TypeDefinition* type = nullptr;
    const ClassDefinition* owner = nullptr;
    bool isRequiredInMXF = false;
    bool isRequiredInAAF = false;
    bool isUniqueIdentifier = false;
    bool isAAFBaseline = false; ///< If not, an AAF file that uses it defines it as an extension.
};

struct ClassDefinition {
    Types::UniversalLabel key; ///< As the key of a local set; the AAF class id has 06 in byte 5.
    std::string_view symbol;
    std::string_view aafName;
    const ClassDefinition* parent = nullptr;
    bool isConcrete = false;
    bool isAAFBaseline = false;
    std::vector<const PropertyDefinition*> properties; ///< Its own, without those it inherits.

    /// Whether this is the given class or derives from it.
    bool isA(const ClassDefinition& ancestor) const;
};

/// All definitions. Immutable, and so shared by all threads. Look-ups by label ignore the registry version.
class Dictionary {
public:
    /// The one dictionary, built on first use and kept until the process ends.
    static const std::shared_ptr<const Dictionary>& standard();

    ~Dictionary();

    std::span<const ClassDefinition> classes() const { return m_classes; }
    std::span<const PropertyDefinition> properties() const { return m_properties; }
    std::span<const TypeDefinition> types() const { return m_types; }

    /// Null if unknown. The coding of the set, byte 5 of its key, plays no part.
    const ClassDefinition* findClass(const Types::UniversalLabel& key) const;
    const PropertyDefinition* findProperty(const Types::UniversalLabel& label) const;
    const PropertyDefinition* findProperty(std::uint16_t staticLocalTag) const;
    const TypeDefinition* findType(const Types::UniversalLabel& label) const;

    /// By register symbol; these throw `NotFound`.
    const ClassDefinition& classNamed(std::string_view symbol) const;
    const PropertyDefinition& propertyNamed(std::string_view symbol) const;
    const TypeDefinition& typeNamed(std::string_view name) const;

private:
    struct Lookup;
    class Builder;

    Dictionary();

    std::vector<ClassDefinition> m_classes;
    std::vector<PropertyDefinition> m_properties;
    std::vector<TypeDefinition> m_types;
    std::unique_ptr<Lookup> m_lookup;
};

using Dictionary_ptr = std::shared_ptr<const Dictionary>;

} // namespace MXF::SDK::MetaMetadata
