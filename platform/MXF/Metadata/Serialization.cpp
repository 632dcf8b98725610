// PartitionMetadata from and to the bytes of a file (ST 377-1, 9).

#include "platform/MXF/Metadata/PartitionMetadata.h"

#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/DataIO/DataSink.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/KLV/LocalSet.h"
#include "platform/MXF/KLV/ParseAt.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace MXF::SDK::Metadata {

class PartitionMetadata::Parser {
public:
    explicit Parser(PartitionMetadata& metadata)
        : m_metadata(metadata), m_instanceID(metadata.dictionary().propertyNamed("InstanceID"))
    {
    }

    void parse(ByteView bytes, std::uint64_t fileOffset)
    {
        DataIO::ByteReader reader(bytes);
        while (!reader.atEnd()) {
            const std::uint64_t offset = fileOffset + reader.position();
            KLV::parseAt(L"header metadata item", offset, [&] { parseItem(reader, offset); });
        }
        markFreeStandingSets();
        requireSoundOwnership();
    }

private:
    void parseItem(DataIO::ByteReader& reader, std::uint64_t offset)
    {
        const auto key = reader.identifier<KLV::Key>();
        const ByteView value = reader.bytes(ByteCoders::decodeBER(reader));
        if (KLV::isFillItem(key))
            return;
        if (!m_hasPrimer) {
            // A packet that no decoder need know, such as a writer's private one, may stand before the primer pack.
            if (!KLV::isLocalSet(key) && !Types::equalIgnoringVersion(key, PrimerPack::key))
                return;
            if (!Types::equalIgnoringVersion(key, PrimerPack::key))
                throw Exceptions::InvalidFormat("The header metadata has no primer pack at offset " +
                                                std::to_string(offset) + ".");
            m_metadata.m_primer = PrimerPack(value);
            m_hasPrimer = true;
        } else if (!parseSet(key, value)) {
            m_metadata.m_opaqueItems.push_back({key, Bytes(value.begin(), value.end())});
        }
    }

    /// False for what is not a local set. A private one may claim to be and is then passed through all the same.
    bool parseSet(const KLV::Key& key, ByteView value)
    {
        if (!KLV::isLocalSet(key))
            return false;
        try {
            addSet(key, value);
            return true;
        } catch (const Exceptions::InvalidLength&) {
            if (m_metadata.dictionary().findClass(key))
                throw;
            return false;
        }
    }

    void addSet(const KLV::Key& key, ByteView value)
    {
        std::vector<Element> elements;
        Types::UUID instanceUID;
        for (DataIO::ByteReader reader(value); !reader.atEnd();) {
            Element element = identify(reader.u16());
            const ByteView bytes = reader.bytes(KLV::readItemLength(reader, key));
            if (element.definition == &m_instanceID) {
                instanceUID = DataIO::ByteReader(bytes).identifier<Types::UUID>();
            } else {
                element.value.assign(bytes.begin(), bytes.end());
                elements.push_back(std::move(element));
            }
        }
        m_metadata.addSet(key, instanceUID).m_elements = std::move(elements);
    }

    /// A static tag has its meaning even where the primer pack omits it or gives it a label of the writer's own.
    Element identify(std::uint16_t localTag) const
    {
        Element element{.localTag = localTag};
        if (const Types::UniversalLabel* label = m_metadata.m_primer.labelOf(localTag)) {
            element.label = *label;
            element.definition = m_metadata.dictionary().findProperty(*label);
        }
        if (!element.definition)
            element.definition = m_metadata.dictionary().findProperty(localTag);
        return element;
    }

    void markFreeStandingSets()
    {
        for (const std::unique_ptr<MetadataSet>& set : m_metadata.m_sets)
            set->m_isFreeStanding = true;
        if (MetadataSet* preface = Structural::findPreface(m_metadata)) {
            for (MetadataSet* set : ownedTree(*preface))
                set->m_isFreeStanding = false;
        }
    }

    /// A strong reference that leads nowhere, to a set of another class than its property's, to a set that another
    /// one holds, or back to a set that owns the set that holds it, is a broken file: a reader that passed over it
    /// would lose a track or its essence without a word. A set of a class that the dictionary does not know, or a
    /// packet kept as it stands that gives itself the InstanceUID referred to, can be of any class. Only what the
    /// preface owns is walked, so that sets nothing refers to, known or not, refuse nothing.
    void requireSoundOwnership() const
    {
        MetadataSet* preface = Structural::findPreface(m_metadata);
        if (!preface)
            return;
        struct Step {
            MetadataSet* set;
            std::size_t nextElement = 0;
            std::vector<MetadataSet*> owned; ///< By the element before `nextElement`.
            std::size_t nextOwned = 0;
        };
        const std::set<Types::UUID> dark = darkInstanceUIDs();
        std::vector<Step> path{{preface}};
        std::unordered_set<const MetadataSet*> onPath{preface};
        std::unordered_set<const MetadataSet*> walked;
        while (!path.empty()) {
            Step& step = path.back();
            if (step.nextOwned < step.owned.size()) {
                MetadataSet* target = step.owned[step.nextOwned++];
                if (onPath.contains(target))
                    refuse(*step.set, step.set->elements()[step.nextElement - 1],
                           L"leads back to the " + className(*target) + L" set " + target->instanceUID().toString() +
                               L" that owns it");
                // ST 377-1 gives each set one owner: two references to one set are one too many.
                if (!walked.insert(target).second)
                    refuse(*step.set, step.set->elements()[step.nextElement - 1],
                           L"names the " + className(*target) + L" set " + target->instanceUID().toString() +
                               L", which another strong reference holds already");
                onPath.insert(target);
                path.push_back({target});
            } else if (step.nextElement < step.set->elements().size()) {
                step.owned = ownedBy(*step.set, step.set->elements()[step.nextElement++], dark);
                step.nextOwned = 0;
            } else {
                onPath.erase(step.set);
                path.pop_back();
            }
        }
    }

    /// The InstanceUIDs that the packets kept as they stand, such as sets keyed by a writer's UUID, seem to give
    /// themselves: a reference to one of them is one to a set of a class that nobody knows.
    std::set<Types::UUID> darkInstanceUIDs() const
    {
        constexpr std::uint8_t instanceUIDItem[] = {0x3c, 0x0a, 0x00, 0x10};
        constexpr std::ptrdiff_t itemSize = sizeof instanceUIDItem + Types::UUID::size();
        std::set<Types::UUID> uids;
        for (const OpaqueItem& item : m_metadata.m_opaqueItems) {
            const Bytes& value = item.value;
            const auto find = [&](Bytes::const_iterator from) {
                return std::search(from, value.end(), std::begin(instanceUIDItem), std::end(instanceUIDItem));
            };
            for (auto at = find(value.begin()); value.end() - at >= itemSize; at = find(at + 1))
                uids.insert(Types::UUID(&*(at + sizeof instanceUIDItem)));
        }
        return uids;
    }

    /// The sets that a property owns, each checked for its existence and class.
    std::vector<MetadataSet*> ownedBy(const MetadataSet& set, const Element& element,
                                      const std::set<Types::UUID>& dark) const
    {
        std::vector<MetadataSet*> targets;
        if (!element.definition || !element.definition->type->ownsSets())
            return targets;
        const MetaMetadata::TypeDefinition& type = *element.definition->type;
        const MetaMetadata::ClassDefinition* required = (type.isCollection() ? type.base : &type)->referencedClass;
        DataIO::ByteReader reader(element.value);
        if (type.isCollection())
            reader.skip(std::min(KLV::BatchHeader::size, reader.remaining()));
        while (reader.remaining() >= Types::UUID::size()) {
            const auto uid = reader.identifier<Types::UUID>();
            MetadataSet* target = m_metadata.findSet(uid);
            if (!target && dark.contains(uid))
                continue;
            if (!target)
                refuse(set, element, L"names " + uid.toString() + L", which is no set of the header metadata");
            const MetaMetadata::ClassDefinition* actual = target->definition();
            if (required && actual && !actual->isA(*required))
                refuse(set, element,
                       L"names the " + className(*target) + L" set " + uid.toString() + L" where a " +
                           widened(required->symbol) + L" is due");
            targets.push_back(target);
        }
        return targets;
    }

    [[noreturn]] static void refuse(const MetadataSet& set, const Element& element, const std::wstring& what)
    {
        throw Exceptions::BrokenReference(L"The strong reference " + widened(element.definition->symbol) + L" of the " +
                                          className(set) + L" set " + set.instanceUID().toString() + L" " + what +
                                          L".");
    }

    static std::wstring className(const MetadataSet& set)
    {
        return set.definition() ? widened(set.definition()->symbol) : L"unknown " + set.key().toString();
    }

    static std::wstring widened(std::string_view symbol) { return {symbol.begin(), symbol.end()}; }

    PartitionMetadata& m_metadata;
    const MetaMetadata::PropertyDefinition& m_instanceID;
    bool m_hasPrimer = false;
};

class PartitionMetadata::Serializer {
public:
    explicit Serializer(const PartitionMetadata& metadata)
        : m_metadata(metadata), m_instanceID(metadata.dictionary().propertyNamed("InstanceID")),
          m_primer(metadata.m_primer)
    {
    }

    Bytes serialize(SerializationOrder order)
    {
        // The sets go first, for they complete the primer pack.
        Bytes sets;
        for (const MetadataSet* set : m_metadata.setsToWrite(order))
            KLV::appendKLV(sets, set->key(), valueOf(*set));
        for (const OpaqueItem& item : m_metadata.m_opaqueItems)
            KLV::appendKLV(sets, item.key, item.value);

        Bytes bytes;
        KLV::appendKLV(bytes, PrimerPack::key, m_primer.value());
        KLV::appendFill(bytes, KLV::fillSizeToGrid(bytes.size(), m_metadata.m_prefaceKAGSize));
        bytes.insert(bytes.end(), sets.begin(), sets.end());
        return bytes;
    }

private:
    /// Valid until the next call: one buffer serves every set.
    const Bytes& valueOf(const MetadataSet& set)
    {
        Bytes& value = m_value;
        value.clear();
        if (!set.instanceUID().isNull())
            KLV::appendItem(value, set.key(), tagOf(m_instanceID), set.instanceUID().bytes());
        for (const Element& element : set.elements())
            KLV::appendItem(value, set.key(), tagOf(element), element.value);
        return value;
    }

    std::uint16_t tagOf(const Element& element)
    {
        const bool wasRead = element.localTag != 0 || element.label.isNull();
        if (wasRead)
            return element.localTag;
        return element.definition ? tagOf(*element.definition) : m_primer.declare(element.label, 0);
    }

    /// Remembered by the definition: a header has some thousand properties of a few hundred definitions, and the
    /// primer looks a label up in an ordered map.
    std::uint16_t tagOf(const MetaMetadata::PropertyDefinition& property)
    {
        if (const auto known = m_tags.find(&property); known != m_tags.end())
            return known->second;
        const std::uint16_t tag = m_primer.declare(property.label, property.localTag);
        m_tags.emplace(&property, tag);
        return tag;
    }

    const PartitionMetadata& m_metadata;
    const MetaMetadata::PropertyDefinition& m_instanceID;
    PrimerPack m_primer;
    std::unordered_map<const MetaMetadata::PropertyDefinition*, std::uint16_t> m_tags;
    Bytes m_value;
};

std::shared_ptr<PartitionMetadata> PartitionMetadata::parse(ByteView bytes, std::uint64_t fileOffset,
                                                            MetaMetadata::Dictionary_ptr dictionary)
{
    auto metadata = std::make_shared<PartitionMetadata>(std::move(dictionary));
    Parser(*metadata).parse(bytes, fileOffset);
    return metadata;
}

Bytes PartitionMetadata::serialize(SerializationOrder order) const
{
    return Serializer(*this).serialize(order);
}

void PartitionMetadata::serialize(DataIO::DataSink& sink, SerializationOrder order) const
{
    const Bytes bytes = serialize(order);
    sink.write(bytes.data(), bytes.size());
}

} // namespace MXF::SDK::Metadata
