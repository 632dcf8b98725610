#pragma once

#include "platform/AAF/Storage/CompoundFile.h"
#include "platform/AAF/Storage/StoredValues.h"

#include <map>

namespace Moravel14::Zuvo::Generic::Storage {

/// The numbers that one file gives to properties without a fixed ID and to the paths of weak references.
class FileNumbering {
public:
    std::uint16_t propertyID(const PropertyDefinition& property);
    std::uint16_t pathNumber(const TypeDefinition& weakReference);

    /// The stream "referenced properties".
    Bytes paths() const;

private:
    std::map<const PropertyDefinition*, std::uint16_t> m_dynamicIDs;
    std::vector<std::vector<std::uint16_t>> m_paths;
};

/// The property that tells the objects of a class apart in a set; null if it has none.
const PropertyDefinition* uniquePropertyOf(const ClassDefinition& definition);

/// Gathers the properties of one object and makes its storage. Values and keys are given as they are stored.
class ObjectBuilder {
public:
    ObjectBuilder(FileNumbering& numbering, const UniversalLabel& classLabel);

    /// Throws `OperationNotAllowed` for a value of more than 65535 bytes.
    void addData(const PropertyDefinition& property, ByteView value);

    /// One object, a vector or a set, as the property's type says.
    void addStrong(const PropertyDefinition& property, std::vector<ObjectBuilder> objects);
    void addStrong(const RootProperty& property, ObjectBuilder object);

    /// One key or a vector of them, as the property's type says.
    void addWeak(const PropertyDefinition& property, const std::vector<Bytes>& keys);

    StorageTree finish(std::string name) &&;

private:
    void addEntry(std::uint16_t id, StoredForm form, ByteView value);
    void addChild(std::string_view propertyName, std::uint16_t id, ObjectBuilder object);

    FileNumbering* m_numbering;
    StorageTree m_storage;
    Bytes m_entries;
    Bytes m_values;
    std::uint16_t m_count = 0;
    Bytes m_key; ///< The value of its unique property.
};

} // namespace Moravel14::Zuvo::Generic::Storage
