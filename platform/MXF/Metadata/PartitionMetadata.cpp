/*
 * Owns the sets of one copy of header metadata, keeps an index of them by instance UID, and
 * answers what is to be copied, written or reported as incomplete. The walk over strong references
 * in `ownedTree` is the base of both copying and choosing the sets to write, and the check for
 * incomplete properties looks only at the sets so chosen. Changes reach the listeners through
 * `notifyChanged`, which the sets call as well.
 */
#include "platform/MXF/Metadata/PartitionMetadata.h"

#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Metadata/Structural/SetFactory.h"
#include "platform/MXF/Types/Factories.h"

#include <algorithm>
#include <unordered_set>

namespace MXF::SDK::Metadata {
namespace {

/// A property that a writer may not know until the file is finished, and the byte that fills it meanwhile.
struct BestEffortProperty {
    std::string_view symbol;
    std::uint8_t distinguishedByte;
};

constexpr BestEffortProperty bestEffortProperties[] = {
    {"ComponentLength", 0xFF}, {"FrameLayout", 0xFF},   {"StoredWidth", 0},
    {"StoredHeight", 0},       {"ImageAspectRatio", 0}, {"VideoLineMap", 0},
    {"AudioSampleRate", 0},    {"ChannelCount", 0},     {"QuantizationBits", 0},
};

bool isIncomplete(const MetadataSet& set, const MetaMetadata::PropertyDefinition& property, std::uint8_t distinguished)
{
    const Bytes* value = set.value(property);
    // Absence counts only for a required property. A value that is present counts if all its bytes
    // are the distinguished one: with 0xFF, the bytes FF FF are incomplete and FF 00 are not. An
    // empty value passes the test too and is incomplete.
    if (!value)
        return property.isRequiredInMXF;
    return std::all_of(value->begin(), value->end(), [=](std::uint8_t byte) { return byte == distinguished; });
}

/// Points the references in a value, which end it, to the copies of their targets.
void redirect(Bytes& value, const std::map<Types::UUID, Types::UUID>& copies)
{
    constexpr std::size_t size = Types::UUID::size();
    // The remainder is the length of whatever precedes the references. A single reference of 16
    // bytes starts at 0; a collection of two has 8 + 32 = 40 bytes, and 40 % 16 = 8 steps over its
    // header.
    for (std::size_t offset = value.size() % size; offset < value.size(); offset += size) {
        const auto copy = copies.find(Types::UUID(&value[offset]));
        // A reference to a set that was not copied keeps its old value.
        if (copy != copies.end())
            std::copy_n(copy->second.rawBuffer(), size, &value[offset]);
    }
}

} // namespace

std::vector<MetadataSet*> ownedTree(MetadataSet& root)
{
    std::vector<MetadataSet*> tree;
    std::unordered_set<const MetadataSet*> seen;
    std::vector<MetadataSet*> pending{&root};
    while (!pending.empty()) {
        MetadataSet* set = pending.back();
        pending.pop_back();
        // A set can be pending more than once, if several references lead to it or it is part of a
        // cycle. Only its first visit counts, which also ends the walk.
        if (!seen.insert(set).second)
            continue;
        tree.push_back(set);
        const std::vector<MetadataSet*> children = set->children();
        // The last entry is taken next, so the children go in backwards: for A and B, B is pushed
        // first and A is visited first, with all it leads to, before B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return tree;
}

PartitionMetadata::PartitionMetadata(MetaMetadata::Dictionary_ptr dictionary) : m_dictionary(std::move(dictionary)) {}

PartitionMetadata::~PartitionMetadata() = default;

MetadataSet& PartitionMetadata::createMetadataSet(const Types::UniversalLabel& key)
{
    MetadataSet& set = addSet(key, Types::Factories::UID::generateUUID());
    // The listeners are told only now, when the set has its instance UID and can be found by it.
    notifyChanged(set);
    return set;
}

MetadataSet& PartitionMetadata::addSet(const Types::UniversalLabel& key, const Types::UUID& instanceUID)
{
    // The vector holds pointers, so this reference stays valid when later sets make it grow.
    MetadataSet& set = *m_sets.emplace_back(Structural::makeSet(*this, key));
    set.m_instanceUID = instanceUID;
    set.m_isFreeStanding = !set.definition();
    // A null UID is not indexed, so a null reference resolves to nothing. If two sets have the
    // same UID, the index keeps the first; the second is still in `m_sets`, but no reference finds
    // it.
    if (!instanceUID.isNull())
        m_setsByUID.emplace(instanceUID, &set);
    return set;
}

MetadataSet& PartitionMetadata::copyTree(const MetadataSet& root)
{
    const std::size_t firstCopy = m_sets.size();
    std::map<Types::UUID, Types::UUID> copyUIDs;
    // The whole tree is collected before the first copy is made, so `root` may belong to this same
    // metadata. The cast is needed because `ownedTree` takes a mutable set; the originals are only
    // read.
    for (const MetadataSet* original : ownedTree(const_cast<MetadataSet&>(root))) {
        MetadataSet& copy = createMetadataSet(original->key());
        copyUIDs.emplace(original->instanceUID(), copy.instanceUID());
        for (const Element& element : original->elements()) {
            // A local tag means nothing outside its own primer pack, and so a property without a label cannot move.
            if (element.definition || !element.label.isNull()) {
                const Types::UniversalLabel& label = element.definition ? element.definition->label : element.label;
                copy.m_elements.push_back({element.definition, label, 0, element.value});
            }
        }
    }
    // References are redirected in a second pass, because an owner is copied before the sets it
    // refers to and their new UIDs are not known until the first pass ends. Properties whose type
    // does not own sets keep their bytes.
    for (std::size_t i = firstCopy; i < m_sets.size(); ++i) {
        for (Element& element : m_sets[i]->m_elements) {
            if (element.definition && element.definition->type->ownsSets())
                redirect(element.value, copyUIDs);
        }
    }
    // `ownedTree` puts the root first, so its copy is the first set added.
    return *m_sets[firstCopy];
}

MetadataSet* PartitionMetadata::findSet(const Types::UUID& instanceUID) const
{
    const auto entry = m_setsByUID.find(instanceUID);
    return entry == m_setsByUID.end() ? nullptr : entry->second;
}

std::vector<MetadataSet*> PartitionMetadata::findSets(std::string_view property, ByteView value) const
{
    const MetaMetadata::PropertyDefinition& definition = m_dictionary->propertyNamed(property);
    std::vector<MetadataSet*> found = sets();
    // The comparison is of encoded bytes, so the caller must pass the value in its MXF coding.
    // Sets without the property drop out, and the rest keep their stored order.
    std::erase_if(found, [&](const MetadataSet* set) {
        const Bytes* stored = set->value(definition);
        return !stored || !std::equal(stored->begin(), stored->end(), value.begin(), value.end());
    });
    return found;
}

void PartitionMetadata::replaceUMID(Types::UMID32 oldUMID, Types::UMID32 newUMID)
{
    const MetaMetadata::TypeDefinition& umidType = m_dictionary->typeNamed("PackageIDType");
    const Bytes oldValue = Coding<Types::UMID32>::encode(oldUMID);
    for (const std::unique_ptr<MetadataSet>& set : m_sets) {
        for (Element& element : set->m_elements) {
            // An unknown property has no type to check, so an equal value has to be enough. A null
            // identifier is excluded there, since it would match unrelated values that are all
            // zeros.
            const bool mayBeUMID = element.definition ? element.definition->type == &umidType : !oldUMID.isNull();
            if (mayBeUMID && element.value == oldValue)
                set->change(element, Coding<Types::UMID32>::encode(newUMID));
        }
    }
}

void PartitionMetadata::addMetadataListener(const std::shared_ptr<MetadataListener>& listener)
{
    m_listeners.push_back(listener);
}

void PartitionMetadata::notifyChanged(MetadataSet& set)
{
    for (const std::weak_ptr<MetadataListener>& entry : m_listeners) {
        // The lock keeps the listener alive during the call; one that has expired is passed over.
        if (const std::shared_ptr<MetadataListener> listener = entry.lock())
            listener->setChanged(set);
    }
}

std::vector<PartitionMetadata::IncompleteElement> PartitionMetadata::incompleteElements() const
{
    std::vector<IncompleteElement> incomplete;
    const std::vector<MetadataSet*> written = setsToWrite(SerializationOrder::AsStored);
    for (const BestEffortProperty& candidate : bestEffortProperties) {
        const MetaMetadata::PropertyDefinition& property = m_dictionary->propertyNamed(candidate.symbol);
        for (const MetadataSet* set : written) {
            // A property applies to the class that defines it and to the classes derived from that
            // one. Sets of unknown classes are left out.
            const bool applies = set->definition() && set->definition()->isA(*property.owner);
            if (applies && isIncomplete(*set, property, candidate.distinguishedByte))
                incomplete.push_back({set, &property});
        }
    }
    return incomplete;
}

std::vector<MetadataSet*> PartitionMetadata::setsToWrite(SerializationOrder order) const
{
    std::vector<MetadataSet*> ordered;
    std::unordered_set<const MetadataSet*> taken;
    const auto takeTree = [&](MetadataSet& root) {
        for (MetadataSet* set : ownedTree(root)) {
            // `taken` is shared by all the trees, so a set that is reached from two roots is
            // listed once.
            if (taken.insert(set).second)
                ordered.push_back(set);
        }
    };

    MetadataSet* preface = Structural::findPreface(*this);
    if (preface)
        takeTree(*preface);
    // A free-standing set brings along the sets it owns, even those of known classes that the
    // preface does not lead to.
    for (const std::unique_ptr<MetadataSet>& set : m_sets) {
        if (set->m_isFreeStanding && !taken.contains(set.get()))
            takeTree(*set);
    }

    if (order == SerializationOrder::AsStored) {
        // The preface was taken first and so is the entry that remains. The others are added again
        // in stored order, with `taken` as the filter: sets stored as A, preface, B come out as
        // preface, A, B.
        ordered.resize(preface ? 1 : 0);
        for (const std::unique_ptr<MetadataSet>& set : m_sets) {
            if (set.get() != preface && taken.contains(set.get()))
                ordered.push_back(set.get());
        }
    }
    return ordered;
}

} // namespace MXF::SDK::Metadata
