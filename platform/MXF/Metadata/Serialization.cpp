// PartitionMetadata from and to the bytes of a file (ST 377-1, 9).

#include "platform/MXF/Metadata/PartitionMetadata.h"

#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/DataIO/DataSink.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/KLV/LocalSet.h"
#include "platform/MXF/KLV/ParseAt.h"
#include "platform/MXF/Metadata/Structural/Queries.h"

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
            MXF_ENFORCE(Types::equalIgnoringVersion(key, PrimerPack::key), Exceptions::InvalidFormat,
                        "The header metadata has no primer pack at offset " + std::to_string(offset) + ".");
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
    Bytes valueOf(const MetadataSet& set)
    {
        Bytes value;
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

    std::uint16_t tagOf(const MetaMetadata::PropertyDefinition& property)
    {
        return m_primer.declare(property.label, property.localTag);
    }

    const PartitionMetadata& m_metadata;
    const MetaMetadata::PropertyDefinition& m_instanceID;
    PrimerPack m_primer;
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
