/*
 * Keeps the properties of one set as a list of encoded values, finds them by linear search and
 * reports changes to the owning PartitionMetadata, which tells its listeners. Strong references
 * are stored as instance UIDs and resolved through the owner on each call, so the set holds no
 * pointers to its children.
 */
#include "platform/MXF/Metadata/MetadataSet.h"

#include "platform/MXF/KLV/LocalSet.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace MXF::SDK::Metadata {
namespace {

/// By label, for a few properties are defined for more than one class. The labels are compared as two words: a
/// comparison of their bytes is a call of `memcmp`, and a set is searched this way for every property read or written.
auto isElementOf(const MetaMetadata::PropertyDefinition& property)
{
    const auto words = [](const Types::UniversalLabel& label) {
        std::array<std::uint64_t, 2> halves;
        std::memcpy(halves.data(), label.rawBuffer(), sizeof halves);
        return halves;
    };
    // The property is captured by reference and must outlive the predicate. Elements without a
    // definition never match.
    return [&property, wanted = words(property.label), words](const Element& element) {
        return element.definition && (element.definition == &property || words(element.definition->label) == wanted);
    };
}

} // namespace

MetadataSet::MetadataSet(PartitionMetadata& owner, const Types::UniversalLabel& key)
    : m_owner(owner), m_key(key), m_definition(owner.dictionary().findClass(key))
{
}

MetadataSet::~MetadataSet() = default;

// The pointer leads into the element list, so adding or removing a property may invalidate it.
const Bytes* MetadataSet::value(const MetaMetadata::PropertyDefinition& property) const
{
    const auto element = std::find_if(m_elements.begin(), m_elements.end(), isElementOf(property));
    return element == m_elements.end() ? nullptr : &element->value;
}

void MetadataSet::setValue(const MetaMetadata::PropertyDefinition& property, Bytes value)
{
    const auto element = std::find_if(m_elements.begin(), m_elements.end(), isElementOf(property));
    if (element != m_elements.end())
        return change(*element, std::move(value));
    m_elements.push_back({&property, property.label, 0, std::move(value)});
    m_owner.notifyChanged(*this);
}

void MetadataSet::setValue(const Types::UniversalLabel& label, Bytes value)
{
    // A label that the dictionary knows takes the typed path, so that a new element gets its
    // definition and `value` can find it.
    if (const MetaMetadata::PropertyDefinition* property = m_owner.dictionary().findProperty(label))
        return setValue(*property, std::move(value));
    for (Element& element : m_elements) {
        if (element.label == label)
            return change(element, std::move(value));
    }
    m_elements.push_back({nullptr, label, 0, std::move(value)});
    m_owner.notifyChanged(*this);
}

void MetadataSet::removeValue(const MetaMetadata::PropertyDefinition& property)
{
    if (std::erase_if(m_elements, isElementOf(property)) != 0)
        m_owner.notifyChanged(*this);
}

void MetadataSet::change(Element& element, Bytes value)
{
    // Storing the same bytes again is no change, and so the listeners are not told.
    if (element.value == value)
        return;
    element.value = std::move(value);
    m_owner.notifyChanged(*this);
}

std::vector<MetadataSet*> MetadataSet::children(const Element& element) const
{
    std::vector<MetadataSet*> found;
    if (!element.definition || !element.definition->type->ownsSets())
        return found;
    DataIO::ByteReader reader(element.value);
    // A collection starts with its count and item size, which are skipped: a value of 8 + 32 bytes
    // then gives two references. The minimum keeps the skip within a value that is shorter than
    // the header, which gives no children.
    if (element.definition->type->isCollection())
        reader.skip(std::min(KLV::BatchHeader::size, reader.remaining()));
    // A rest shorter than a UUID is ignored, and a reference that finds no set is left out, so the
    // result can be shorter than the collection.
    while (reader.remaining() >= Types::UUID::size()) {
        if (MetadataSet* child = m_owner.findSet(reader.identifier<Types::UUID>()))
            found.push_back(child);
    }
    return found;
}

std::vector<MetadataSet*> MetadataSet::children() const
{
    std::vector<MetadataSet*> found;
    for (const Element& element : m_elements) {
        const std::vector<MetadataSet*> some = children(element);
        found.insert(found.end(), some.begin(), some.end());
    }
    return found;
}

} // namespace MXF::SDK::Metadata
