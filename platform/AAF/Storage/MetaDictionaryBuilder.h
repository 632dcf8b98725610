#pragma once

#include "platform/AAF/Storage/ObjectBuilder.h"

#include <set>

namespace Moravel14::Zuvo::Generic::Storage {

/// Makes the meta-dictionary of a file: the whole baseline model, and the extensions that the file uses.
class MetaDictionaryBuilder {
public:
    explicit MetaDictionaryBuilder(FileNumbering& numbering);

    /// Each takes in all that it mentions.
    void define(const ClassDefinition& definition);
    void define(const PropertyDefinition& property);
    void define(const TypeDefinition& type);

    ObjectBuilder build() const;

private:
    ObjectBuilder describe(const ClassDefinition& definition) const;
    ObjectBuilder describe(const PropertyDefinition& property) const;
    ObjectBuilder describe(const TypeDefinition& type) const;

    FileNumbering& m_numbering;

    // Definitions of one kind lie in one array, so these are in the order of the dictionary.
    std::set<const ClassDefinition*> m_classes;
    std::set<const PropertyDefinition*> m_properties;
    std::set<const TypeDefinition*> m_types;
};

} // namespace Moravel14::Zuvo::Generic::Storage
