#pragma once

#include "platform/MXF/Metadata/Property.h"

namespace MXF::SDK::MetaMetadata {
struct ClassDefinition;
}

namespace MXF::SDK::Metadata {

class PartitionMetadata;

/// One property of a set, with its value in the MXF coding.
struct Element {
    const MetaMetadata::PropertyDefinition* definition = nullptr; ///< Null for an unknown property.
    Types::UniversalLabel label;                                  ///< Null if the primer pack lacked the tag.
    std::uint16_t localTag = 0;                                   ///< As read; 0 if it is chosen on writing.
    Bytes value;
};

/// A set of header metadata, known to the dictionary or not. Sets are created and owned by a `PartitionMetadata`,
/// which picks the nearest of the classes in `Structural`: tell them apart with `dynamic_cast`.
class MetadataSet {
public:
    MetadataSet(PartitionMetadata& owner, const Types::UniversalLabel& key);
    virtual ~MetadataSet();

    PartitionMetadata& owner() const { return m_owner; }
    const Types::UniversalLabel& key() const { return m_key; }
    const Types::UUID& instanceUID() const { return m_instanceUID; }

    /// Null for an unknown class.
    const MetaMetadata::ClassDefinition* definition() const { return m_definition; }

    /// Every property but the instance UID, in the order in which they were read or set.
    const std::vector<Element>& elements() const { return m_elements; }

    /// Untyped access. `value` gives null for an absent property.
    const Bytes* value(const MetaMetadata::PropertyDefinition& property) const;
    void setValue(const MetaMetadata::PropertyDefinition& property, Bytes value);
    void removeValue(const MetaMetadata::PropertyDefinition& property);

    /// Adds or replaces a property that the dictionary need not know.
    void setValue(const Types::UniversalLabel& label, Bytes value);

    /// The targets of one strong reference or collection of them, and those of all, as far as they can be resolved.
    std::vector<MetadataSet*> children(const Element& element) const;
    std::vector<MetadataSet*> children() const;

private:
    friend class PartitionMetadata;

    void change(Element& element, Bytes value);

    PartitionMetadata& m_owner;
    Types::UniversalLabel m_key;
    const MetaMetadata::ClassDefinition* m_definition;
    Types::UUID m_instanceUID;
    std::vector<Element> m_elements;
    bool m_isFreeStanding = false; ///< Written although no known property leads to it: an unknown one may.

public:
    Property<Types::UUID> generationUID{this, "LinkedGenerationID"};
};

} // namespace MXF::SDK::Metadata
