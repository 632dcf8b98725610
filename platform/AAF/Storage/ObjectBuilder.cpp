/*
 * Turns the properties of one object into the compound-file storage that holds it, from the leaves
 * up: an owned object must be complete before its owner takes it in, because the owner names and
 * finishes it. Entries and values gather apart and are joined into the `properties` stream at the
 * end, while the indexes of collections become streams of their own. The builders of one file
 * share a numbering, which gives out property IDs and path numbers as they are asked for. Its
 * stream of paths holds what was asked for so far, so it is to be taken last.
 */
#include "platform/AAF/Storage/ObjectBuilder.h"

#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/DataIO/ByteWriter.h"

namespace Moravel14::Zuvo::Generic::Storage {
namespace {

using MXF::SDK::DataIO::ByteWriter;

constexpr std::uint8_t formatVersion = 0x20;
constexpr std::uint32_t lastFreeKey = 0xFFFFFFFF;

/// A compound file allows 31 characters, and the elements of a collection add their local key.
constexpr std::size_t longestName = 31;
// Leaves ten of the 31 characters for the local key of an element; the ending " index" needs six.
constexpr std::size_t longestBaseName = 21;

/// The property's name, without its middle if need be, and its ID.
std::string entryName(std::string_view name, std::uint16_t id, std::size_t longest)
{
    const std::string suffix = "-" + hexadecimal(id);
    const std::size_t room = longest - suffix.size();
    if (name.size() <= room)
        return std::string(name) + suffix;
    // With a suffix of five characters and a limit of 31, the room is 26: the first 13 characters,
    // a hyphen and the last 12. The ID in the suffix keeps two properties apart whose shortened
    // names are the same.
    return std::string(name.substr(0, room / 2)) + "-" + std::string(name.substr(name.size() - (room - room / 2 - 1))) +
           suffix;
}

std::uint8_t keySizeOf(const PropertyDefinition& unique)
{
    return static_cast<std::uint8_t>(sizeOf(*unique.type));
}

} // namespace

std::uint16_t FileNumbering::propertyID(const PropertyDefinition& property)
{
    if (property.localTag != 0)
        return property.localTag;
    // Numbers run down from 0xFFFF: the first such property gets 0xFFFF, the second 0xFFFE.
    // `try_emplace` leaves a number alone that was given before, so a property keeps one ID
    // throughout the file.
    return m_dynamicIDs.try_emplace(&property, static_cast<std::uint16_t>(0xFFFF - m_dynamicIDs.size())).first->second;
}

std::uint16_t FileNumbering::pathNumber(const TypeDefinition& weakReference)
{
    std::vector<std::uint16_t> path;
    for (const TypeDefinition::Member& step : weakReference.members) {
        if (path.empty())
            path.push_back(step.name == metaDictionaryProperty.name ? metaDictionaryProperty.id : headerProperty.id);
        else
            path.push_back(propertyID(*dictionary().findProperty(step.label)));
    }
    // Equal paths share a number. A new path goes to the end, since numbers already written into
    // weak references are positions in this list.
    const auto number = static_cast<std::size_t>(std::find(m_paths.begin(), m_paths.end(), path) - m_paths.begin());
    if (number == m_paths.size())
        m_paths.push_back(std::move(path));
    return static_cast<std::uint16_t>(number);
}

Bytes FileNumbering::paths() const
{
    Bytes ids;
    for (const std::vector<std::uint16_t>& path : m_paths) {
        for (const std::uint16_t id : path)
            ByteWriter(ids).writeLittleEndian(id);
        // The closing zero counts as an ID in the total below: two paths of three and two IDs give
        // 7.
        ByteWriter(ids).u16(0);
    }
    Bytes stream;
    ByteWriter(stream)
        .u8(littleEndian)
        .writeLittleEndian(static_cast<std::uint16_t>(m_paths.size()))
        .writeLittleEndian(static_cast<std::uint32_t>(ids.size() / sizeof(std::uint16_t)))
        .bytes(ids);
    return stream;
}

const PropertyDefinition* uniquePropertyOf(const ClassDefinition& definition)
{
    for (const PropertyDefinition* property : definition.properties) {
        if (property->isUniqueIdentifier)
            return property;
    }
    // A property of the class itself goes before an inherited one, and a class without a parent
    // ends the search.
    return definition.parent ? uniquePropertyOf(*definition.parent) : nullptr;
}

ObjectBuilder::ObjectBuilder(FileNumbering& numbering, const UniversalLabel& classLabel) : m_numbering(&numbering)
{
    m_storage.classID = storedAUID(classLabel);
}

void ObjectBuilder::addData(const PropertyDefinition& property, ByteView value)
{
    // The size field of an entry has 16 bits, so a longer value would be cut in its count and
    // shift the values after it.
    if (value.size() > UINT16_MAX)
        throw Exceptions::OperationNotAllowed("A value of the property " + std::string(property.aafName) +
                                              " is too long for an AAF file.");
    // The index of an owning set repeats this key, so the unique property must be added before the
    // object is handed over.
    if (property.isUniqueIdentifier)
        m_key.assign(value.begin(), value.end());
    addEntry(m_numbering->propertyID(property), StoredForm::Data, value);
}

void ObjectBuilder::addStrong(const RootProperty& property, ObjectBuilder object)
{
    addChild(property.name, property.id, std::move(object));
}

void ObjectBuilder::addStrong(const PropertyDefinition& property, std::vector<ObjectBuilder> objects)
{
    const std::uint16_t id = m_numbering->propertyID(property);
    // A single reference has no index, and takes the first object, so the vector must not be empty
    // here.
    if (!property.type->isCollection())
        return addChild(property.aafName, id, std::move(objects.front()));

    const PropertyDefinition* unique =
        property.type->kind == TypeKind::Set ? uniquePropertyOf(*property.type->base->referencedClass) : nullptr;
    const std::string baseName = entryName(property.aafName, id, longestBaseName);
    const auto count = static_cast<std::uint32_t>(objects.size());

    Bytes index;
    ByteWriter writer(index);
    // Local keys run from 0 to count - 1, which makes the count the first free key as well: three
    // objects give 3, 3 and the last free key.
    writer.writeLittleEndian(count).writeLittleEndian(count).writeLittleEndian(lastFreeKey);
    if (unique)
        writer.writeLittleEndian(unique->localTag).u8(keySizeOf(*unique));
    for (std::uint32_t localKey = 0; localKey < count; ++localKey) {
        constexpr std::uint32_t referenceCount = 1;
        writer.writeLittleEndian(localKey);
        if (unique)
            writer.writeLittleEndian(referenceCount).bytes(objects[localKey].m_key);
        // The storage's name carries the local key just written to the index, by which a reader
        // finds the element again.
        m_storage.storages.push_back(std::move(objects[localKey]).finish(elementName(baseName, localKey)));
    }
    m_storage.streams.push_back({baseName + " index", std::move(index)});
    addEntry(id, unique ? StoredForm::StrongReferenceSet : StoredForm::StrongReferenceVector, storedText(baseName));
}

void ObjectBuilder::addWeak(const PropertyDefinition& property, const std::vector<Bytes>& keys)
{
    const bool isVector = property.type->isCollection();
    const TypeDefinition& reference = isVector ? *property.type->base : *property.type;
    const PropertyDefinition& unique = *uniquePropertyOf(*reference.referencedClass);

    Bytes bytes;
    ByteWriter writer(bytes);
    if (isVector)
        writer.writeLittleEndian(static_cast<std::uint32_t>(keys.size()));
    // For a 16-byte key, a single reference takes 2 + 2 + 1 + 16 = 21 bytes and is itself the
    // value of the entry. A vector puts its count in front, shares this one header among its keys,
    // and goes to an index stream.
    writer.writeLittleEndian(m_numbering->pathNumber(reference))
        .writeLittleEndian(unique.localTag)
        .u8(keySizeOf(unique));
    for (const Bytes& key : keys)
        writer.bytes(key);

    const std::uint16_t id = m_numbering->propertyID(property);
    if (!isVector)
        return addEntry(id, StoredForm::WeakReference, bytes);
    const std::string baseName = entryName(property.aafName, id, longestBaseName);
    m_storage.streams.push_back({baseName + " index", std::move(bytes)});
    addEntry(id, StoredForm::WeakReferenceVector, storedText(baseName));
}

// The entries come before the values, which is why the two are gathered separately. The storage is
// moved out, so an object can be finished once.
StorageTree ObjectBuilder::finish(std::string name) &&
{
    Bytes properties;
    ByteWriter(properties)
        .u8(littleEndian)
        .u8(formatVersion)
        .writeLittleEndian(m_count)
        .bytes(m_entries)
        .bytes(m_values);
    m_storage.streams.push_back({"properties", std::move(properties)});
    m_storage.name = std::move(name);
    return std::move(m_storage);
}

void ObjectBuilder::addEntry(std::uint16_t id, StoredForm form, ByteView value)
{
    // An entry holds no offset: a reader finds a value by adding up the sizes before it. Entries
    // and values must therefore grow together and in the same order.
    ByteWriter(m_entries)
        .writeLittleEndian(id)
        .writeLittleEndian(static_cast<std::uint16_t>(form))
        .writeLittleEndian(static_cast<std::uint16_t>(value.size()));
    ByteWriter(m_values).bytes(value);
    ++m_count;
}

void ObjectBuilder::addChild(std::string_view propertyName, std::uint16_t id, ObjectBuilder object)
{
    const std::string name = entryName(propertyName, id, longestName);
    m_storage.storages.push_back(std::move(object).finish(name));
    addEntry(id, StoredForm::StrongReference, storedText(name));
}

} // namespace Moravel14::Zuvo::Generic::Storage
