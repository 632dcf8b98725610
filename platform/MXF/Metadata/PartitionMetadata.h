#pragma once

#include "platform/MXF/Metadata/Dictionary/Dictionary.h"
#include "platform/MXF/Metadata/MetadataSet.h"
#include "platform/MXF/Metadata/PrimerPack.h"

#include <map>
#include <memory>

namespace MXF::SDK::DataIO {
class DataSink;
}

namespace MXF::SDK::Metadata {

/// Is told of every set that is created or whose properties change.
class MetadataListener {
public:
    virtual ~MetadataListener() = default;
    virtual void setChanged(MetadataSet& set) = 0;
};

/// The preface always comes first.
enum class SerializationOrder {
    AsStored = 0,   ///< As the sets were read or created.
    DepthFirst = 3, ///< Each set is followed by those it owns.
};

/// One editable copy of header metadata: a primer pack and sets, which it owns and which live as long as it does.
/// What the dictionary does not know is kept, and written again unchanged. A set of a known class is written only
/// while strong references lead to it from the preface, so detaching a set removes it from the file.
/// Several threads may read it at once, as long as none changes it.
class PartitionMetadata {
public:
    struct IncompleteElement {
        const MetadataSet* set;
        const MetaMetadata::PropertyDefinition* property;
    };

    explicit PartitionMetadata(MetaMetadata::Dictionary_ptr dictionary = MetaMetadata::Dictionary::standard());
    ~PartitionMetadata();
    PartitionMetadata(const PartitionMetadata&) = delete;
    PartitionMetadata& operator=(const PartitionMetadata&) = delete;

    /// From the bytes of a primer pack and its sets. `fileOffset` is where they stood, for the messages of failures.
    static std::shared_ptr<PartitionMetadata>
    parse(ByteView bytes, std::uint64_t fileOffset = 0,
          MetaMetadata::Dictionary_ptr dictionary = MetaMetadata::Dictionary::standard());

    const MetaMetadata::Dictionary& dictionary() const { return *m_dictionary; }
    PrimerPack& primer() { return m_primer; }
    const PrimerPack& primer() const { return m_primer; }

    /// A new, empty set with a fresh instance UID.
    MetadataSet& createMetadataSet(const Types::UniversalLabel& key);

    template <class Set>
    Set& create()
    {
        return static_cast<Set&>(createMetadataSet(m_dictionary->classNamed(Set::symbol).key));
    }

    /// A copy, in this metadata, of a set of any metadata and of all the sets it owns.
    template <class Set>
    Set& copyOf(const Set& original)
    {
        return static_cast<Set&>(copyTree(original));
    }

    /// In the order in which they were read or created, attached or not.
    template <class Set = MetadataSet>
    std::vector<Set*> sets() const
    {
        std::vector<Set*> found;
        for (const std::unique_ptr<MetadataSet>& set : m_sets) {
            if (auto* match = dynamic_cast<Set*>(set.get()))
                found.push_back(match);
        }
        return found;
    }

    /// The first set of the class in the order of `sets`, or null.
    template <class Set>
    Set* firstSet() const
    {
        for (const std::unique_ptr<MetadataSet>& set : m_sets) {
            if (auto* match = dynamic_cast<Set*>(set.get()))
                return match;
        }
        return nullptr;
    }

    MetadataSet* findSet(const Types::UUID& instanceUID) const;

    /// The sets in which a property, given by its register symbol, has a value.
    std::vector<MetadataSet*> findSets(std::string_view property, ByteView value) const;

    /// Changes every property of every set that holds the old identifier.
    void replaceUMID(Types::UMID32 oldUMID, Types::UMID32 newUMID);

    /// The listener is served for as long as its caller keeps it alive.
    void addMetadataListener(const std::shared_ptr<MetadataListener>& listener);

    /// The "best effort" properties (ST 377-1) that are absent or hold their distinguished value, which make a
    /// partition incomplete.
    std::vector<IncompleteElement> incompleteElements() const;

    /// With a KAG above 1, fill after the primer pack starts the preface a multiple of it from the primer pack's key.
    std::uint32_t prefaceKAGSize() const { return m_prefaceKAGSize; }
    void prefaceKAGSize(std::uint32_t size) { m_prefaceKAGSize = size; }

    /// The primer pack and the sets, with no fill after them. The size does not depend on the order.
    Bytes serialize(SerializationOrder order = SerializationOrder::AsStored) const;
    void serialize(DataIO::DataSink& sink, SerializationOrder order = SerializationOrder::AsStored) const;
    std::uint64_t serializedSize() const { return serialize().size(); }

private:
    friend class MetadataSet;
    class Parser;
    class Serializer;

    /// A KLV among the sets that is not a local set itself.
    struct OpaqueItem {
        Types::UniversalLabel key;
        Bytes value;
    };

    MetadataSet& addSet(const Types::UniversalLabel& key, const Types::UUID& instanceUID);
    MetadataSet& copyTree(const MetadataSet& root);
    std::vector<MetadataSet*> setsToWrite(SerializationOrder order) const;
    void notifyChanged(MetadataSet& set);

    MetaMetadata::Dictionary_ptr m_dictionary;
    PrimerPack m_primer;
    std::vector<std::unique_ptr<MetadataSet>> m_sets;
    std::map<Types::UUID, MetadataSet*> m_setsByUID;
    std::vector<OpaqueItem> m_opaqueItems;
    std::vector<std::weak_ptr<MetadataListener>> m_listeners;
    std::uint32_t m_prefaceKAGSize = 1;
};

using PartitionMetadata_ptr = std::shared_ptr<PartitionMetadata>;

/// The root and every set that strong references lead to from it, each once, owners first. Cycles do no harm.
std::vector<MetadataSet*> ownedTree(MetadataSet& root);

} // namespace MXF::SDK::Metadata
