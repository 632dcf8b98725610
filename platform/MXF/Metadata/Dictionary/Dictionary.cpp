/*
 * Builds the metadata dictionary from the static rows and answers lookups by label, local tag and
 * name. Construction creates the empty lookup maps, then a Builder declares all types and classes
 * and only afterwards links bases, parents and members, so rows may refer to later ones. The
 * definitions live in the dictionary's own containers, and the maps and links hold plain pointers
 * into them. The find functions return null for an unknown key, whereas the functions that take a
 * name throw NotFound.
 */
#include "platform/MXF/Metadata/Dictionary/Dictionary.h"

#include "platform/MXF/Metadata/Dictionary/Rows.h"
#include "platform/MXF/Types/Exceptions.h"

#include <bit>
#include <cstring>
#include <memory_resource>
#include <string>
#include <unordered_map>

namespace MXF::SDK::MetaMetadata {

using Types::UniversalLabel;

namespace {

// Used both when an entry is stored and when it is looked up, so a label from a file matches
// whatever registry version it carries. Both sides must normalise alike or nothing would be found.
UniversalLabel withoutVersion(UniversalLabel label)
{
    label[UniversalLabel::versionByte] = 0;
    return label;
}

// Set keys may also differ in the byte that states how the set is coded. A key starting
// 060e2b34.02530101 is indexed as 060e2b34.02000100, so the same class is found for another value
// than 53.
UniversalLabel withoutVersionAndCoding(UniversalLabel key)
{
    constexpr std::size_t codingByte = 5;
    key[codingByte] = 0;
    return withoutVersion(key);
}

template <class Map>
typename Map::mapped_type find(const Map& map, const typename Map::key_type& key)
{
    const auto entry = map.find(key);
    return entry == map.end() ? nullptr : entry->second;
}

// Returns a reference because a missing name is an error here: in the rows it means a misspelt
// type or parent, which thus stops the build.
template <class Definition>
Definition& named(const std::pmr::unordered_map<std::string_view, Definition*>& map, std::string_view symbol)
{
    if (Definition* definition = find(map, symbol))
        return *definition;
    throw Exceptions::NotFound("The dictionary does not define '" + std::string(symbol) + "'.");
}

// For "Locators" with the AAF name "Locator" the result is "Locator"; for SampleRate, marked
// sameName, it is the symbol itself.
std::string_view aafName(std::string_view name, std::string_view symbol)
{
    return name == Rows::sameName || name == Rows::extension ? symbol : name;
}

/// Labels differ mostly in their second half, so both halves are mixed.
struct LabelHash {
    std::size_t operator()(const UniversalLabel& label) const noexcept
    {
        std::uint64_t first;
        std::uint64_t second;
        std::memcpy(&first, label.bytes().data(), sizeof first);
        std::memcpy(&second, label.bytes().data() + sizeof first, sizeof second);
        // The rotation keeps equal halves from cancelling to zero. The shift below folds the high
        // bits, which the multiplication mixes best, into the low ones.
        std::uint64_t mixed = (first ^ std::rotl(second, 29)) * 0x9e3779b97f4a7c15;
        return static_cast<std::size_t>(mixed ^ mixed >> 32);
    }
};

template <class Definition>
using ByLabel = std::pmr::unordered_map<UniversalLabel, Definition, LabelHash>;

/// Enough for the nodes and buckets of the standard dictionary's maps, so that building them calls the allocator once.
constexpr std::size_t lookupArenaSize = 192 << 10;

} // namespace

/// Hashed rather than ordered: a process that opens one file pays for building them, some thousand entries, and every
/// set and property that it reads is looked up in them. Their nodes are cut from one arena, which the dictionary, never
/// changed once built, gives back whole: one allocation each cost a job 0.35 million instructions.
struct Dictionary::Lookup {
    // Must stay the first member: members are destroyed in reverse order, and the maps still use
    // the arena while they are destroyed.
    std::pmr::monotonic_buffer_resource arena{lookupArenaSize};
    ByLabel<const ClassDefinition*> classesByKey{&arena};
    ByLabel<const PropertyDefinition*> propertiesByLabel{&arena};
    ByLabel<const TypeDefinition*> typesByLabel{&arena};
    std::pmr::unordered_map<std::uint16_t, const PropertyDefinition*> propertiesByTag{&arena};
    // The maps by name hold non-const pointers because linking completes the definitions through
    // them.
    std::pmr::unordered_map<std::string_view, ClassDefinition*> classesBySymbol{&arena};
    std::pmr::unordered_map<std::string_view, PropertyDefinition*> propertiesBySymbol{&arena};
    std::pmr::unordered_map<std::string_view, TypeDefinition*> typesByName{&arena};
};

/// Turns the rows into definitions that point to each other.
class Dictionary::Builder {
public:
    explicit Builder(Dictionary& dictionary) : m_dictionary(dictionary), m_lookup(*dictionary.m_lookup)
    {
        for (const auto rows : {Rows::structureClasses(), Rows::descriptorClasses(), Rows::subDescriptorClasses(),
                                Rows::definitionClasses()})
            m_classRows.insert(m_classRows.end(), rows.begin(), rows.end());
    }

    // The order matters. Declaring a property looks up its type, so types come first; linking a
    // reference type looks up a class, so both kinds must be declared before any link.
    void build()
    {
        reserve();
        for (const Rows::Type& row : Rows::types())
            declare(row);
        for (const Rows::Class& row : m_classRows)
            declare(row);
        for (const Rows::Type& row : Rows::types())
            link(row);
        for (const Rows::Class& row : m_classRows)
            link(row);
    }

private:
    /// The definitions must never move.
    void reserve()
    {
        std::size_t properties = 0;
        for (const Rows::Class& row : m_classRows)
            properties += row.properties.size();
        // The maps, parents and owners keep addresses of elements, which growth beyond the
        // reserved capacity would invalidate. The count must cover all rows.
        m_dictionary.m_properties.reserve(properties);
        m_dictionary.m_classes.reserve(m_classRows.size());
        m_dictionary.m_types.reserve(Rows::types().size());
        m_lookup.classesByKey.reserve(m_classRows.size());
        m_lookup.classesBySymbol.reserve(m_classRows.size());
        m_lookup.propertiesByLabel.reserve(properties);
        m_lookup.propertiesBySymbol.reserve(properties);
        m_lookup.propertiesByTag.reserve(properties);
        m_lookup.typesByLabel.reserve(Rows::types().size());
        m_lookup.typesByName.reserve(Rows::types().size());
    }

    void declare(const Rows::Type& row)
    {
        TypeDefinition& type =
            m_dictionary.m_types.emplace_back(TypeDefinition{row.label, row.name, row.kind, row.size});
        m_lookup.typesByName.emplace(row.name, &type);
        m_lookup.typesByLabel.emplace(withoutVersion(row.label), &type);
    }

    void declare(const Rows::Class& row)
    {
        ClassDefinition& definition = m_dictionary.m_classes.emplace_back(ClassDefinition{
            .key = row.key,
            .symbol = row.symbol,
            .aafName = aafName(row.aafName, row.symbol),
            .isConcrete = row.isConcrete,
            .isAAFBaseline = row.aafName != Rows::extension,
        });
        m_lookup.classesBySymbol.emplace(row.symbol, &definition);
        m_lookup.classesByKey.emplace(withoutVersionAndCoding(row.key), &definition);
        definition.properties.reserve(row.properties.size());
        for (const Rows::Property& property : row.properties)
            definition.properties.push_back(&declare(property, definition));
    }

    const PropertyDefinition& declare(const Rows::Property& row, const ClassDefinition& owner)
    {
        PropertyDefinition& property = m_dictionary.m_properties.emplace_back(PropertyDefinition{
            .label = row.label,
            .symbol = row.symbol,
            .aafName = aafName(row.aafName, row.symbol),
            .localTag = row.localTag,
            .type = &m_dictionary.typeNamed(row.type),
            .owner = &owner,
            .isRequiredInMXF = (row.flags & Rows::requiredInMXF) != 0,
            .isRequiredInAAF = (row.flags & Rows::requiredInAAF) != 0,
            .isUniqueIdentifier = (row.flags & Rows::unique) != 0,
            .isAAFBaseline = row.aafName != Rows::extension,
        });
        m_lookup.propertiesBySymbol.emplace(row.symbol, &property);
        m_lookup.propertiesByLabel.emplace(withoutVersion(row.label), &property);
        // Dynamic tags are assigned per file. Stored here, they would all share one key, and only
        // the first property would be kept.
        if (row.localTag != Rows::dynamic)
            m_lookup.propertiesByTag.emplace(row.localTag, &property);
        return property;
    }

    void link(const Rows::Type& row)
    {
        TypeDefinition& type = named(m_lookup.typesByName, row.name);
        // For a reference the base column names the class referred to; otherwise it names another
        // type, or is empty if there is none.
        if (row.kind == TypeKind::StrongReference || row.kind == TypeKind::WeakReference)
            type.referencedClass = &m_dictionary.classNamed(row.base);
        else if (!row.base.empty())
            type.base = &m_dictionary.typeNamed(row.base);
        type.members.reserve(row.members.size());
        for (const Rows::Member& member : row.members) {
            const TypeDefinition* fieldType = member.type.empty() ? nullptr : &m_dictionary.typeNamed(member.type);
            type.members.push_back({member.name, fieldType, member.value, member.label});
        }
    }

    void link(const Rows::Class& row)
    {
        // A class without a parent keeps a null pointer, which ends the climb in isA().
        if (!row.parent.empty())
            named(m_lookup.classesBySymbol, row.symbol).parent = &m_dictionary.classNamed(row.parent);
    }

    Dictionary& m_dictionary;
    Lookup& m_lookup;
    std::vector<Rows::Class> m_classRows;
};

// A class counts as its own ancestor. Definitions are compared by address, so both must come from
// the same dictionary.
bool ClassDefinition::isA(const ClassDefinition& ancestor) const
{
    return this == &ancestor || (parent && parent->isA(ancestor));
}

// The first call builds the dictionary, and the language makes concurrent first calls wait for it.
const std::shared_ptr<const Dictionary>& Dictionary::standard()
{
    // Never destroyed: taking its thousands of nodes apart as the process exits cost a short job half a million
    // instructions, more than all the rest of its exit.
    static const std::shared_ptr<const Dictionary>& dictionary = *new std::shared_ptr<const Dictionary>(new Dictionary);
    return dictionary;
}

Dictionary::Dictionary() : m_lookup(std::make_unique<Lookup>())
{
    Builder(*this).build();
}

// Defined here because destroying the lookup needs its complete type.
Dictionary::~Dictionary() = default;

const ClassDefinition* Dictionary::findClass(const UniversalLabel& key) const
{
    return find(m_lookup->classesByKey, withoutVersionAndCoding(key));
}

const PropertyDefinition* Dictionary::findProperty(const UniversalLabel& label) const
{
    return find(m_lookup->propertiesByLabel, withoutVersion(label));
}

// Finds static tags only; a property with a dynamic tag gives null and has to be looked up by
// label.
const PropertyDefinition* Dictionary::findProperty(std::uint16_t staticLocalTag) const
{
    return find(m_lookup->propertiesByTag, staticLocalTag);
}

const TypeDefinition* Dictionary::findType(const UniversalLabel& label) const
{
    return find(m_lookup->typesByLabel, withoutVersion(label));
}

const ClassDefinition& Dictionary::classNamed(std::string_view symbol) const
{
    return named(m_lookup->classesBySymbol, symbol);
}

const PropertyDefinition& Dictionary::propertyNamed(std::string_view symbol) const
{
    return named(m_lookup->propertiesBySymbol, symbol);
}

const TypeDefinition& Dictionary::typeNamed(std::string_view name) const
{
    return named(m_lookup->typesByName, name);
}

} // namespace MXF::SDK::MetaMetadata
