/*
 * Reads the tree of storages of an AAF file into metadata sets, going down from the root. The
 * meta-dictionary comes first, because it tells which classes and properties the file's own
 * definitions and dynamic IDs stand for; the header and what it owns are read after that. A
 * storage is parsed when it is visited, its values are converted from the stored form, and
 * ownership turns from nested storages into references by instance UID. Unknown properties are
 * passed over, and an unknown class is read as its nearest known ancestor.
 */
#include "platform/AAF/Storage/AAFFormat.h"

#include "platform/AAF/Storage/StoredValues.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/DataIO/ByteWriter.h"
#include "platform/MXF/Types/Exceptions.h"

#include <map>

namespace Moravel14::Zuvo::Generic::Storage {
namespace {

using MXF::SDK::DataIO::ByteReader;

// Bounds both the nesting of objects and the climb through parent classes, so that a circle of
// parents ends too.
constexpr int deepestNesting = 100;

/// One storage, with its `properties` stream taken apart.
class StoredObject {
public:
    // The value is a copy, since the stream it comes from is gone once the constructor returns.
    struct Property {
        std::uint16_t id;
        StoredForm form;
        Bytes value;

        bool isStrong() const
        {
            return form == StoredForm::StrongReference || form == StoredForm::StrongReferenceVector ||
                   form == StoredForm::StrongReferenceSet;
        }

        /// Of a weak reference.
        ByteView key() const
        {
            // Skips the path number and the tag of the unique property, four bytes, then reads the
            // key's size and the key. The result points into `value`, so it must not outlive this
            // property.
            ByteReader reader(value);
            return reader.bytes(reader.skip(2 * sizeof(std::uint16_t)).u8());
        }
    };

    explicit StoredObject(StorageReader storage) : m_storage(std::move(storage))
    {
        constexpr std::size_t entrySize = 3 * sizeof(std::uint16_t);
        const Bytes stream = m_storage.stream("properties");
        ByteReader values(stream);
        if (values.u8() != littleEndian)
            throw Exceptions::InvalidFile(L"An object of the AAF file is not stored little-endian: the file is "
                                          L"damaged, or of the big-endian order, which is not read.");
        const auto count = values.skip(1).readLittleEndian<std::uint16_t>();
        // Two readers move in step: one over the table of entries, the other over the values
        // behind it. With three entries the table takes 18 bytes after the 4 of the header, so the
        // first value starts at byte 22. Each entry's size moves the second reader on.
        for (ByteReader entries = values.subReader(count * entrySize); !entries.atEnd();) {
            const auto id = entries.readLittleEndian<std::uint16_t>();
            const auto form = StoredForm{entries.readLittleEndian<std::uint16_t>()};
            const ByteView value = values.bytes(entries.readLittleEndian<std::uint16_t>());
            m_properties.push_back({id, form, {value.begin(), value.end()}});
        }
    }

    UniversalLabel classLabel() const { return labelOfAUID(m_storage.classID()); }
    const std::vector<Property>& properties() const { return m_properties; }

    const Property* find(std::uint16_t id) const
    {
        const auto found =
            std::find_if(m_properties.begin(), m_properties.end(), [=](const Property& one) { return one.id == id; });
        return found == m_properties.end() ? nullptr : &*found;
    }

    // Works for properties with a fixed ID, as those of the meta-dictionary that are looked up
    // here; a dynamic ID is known from the file alone.
    const Property* find(std::string_view symbol) const { return find(propertyNamed(symbol).localTag); }

    /// Calls `visit` with each object that a property owns, of which only one is open at a time.
    template <class Visit>
    void forEachChild(const Property* property, Visit visit) const
    {
        // A missing property or one of another form has no children, so callers can pass the
        // result of `find` unchecked.
        if (property && property->isStrong()) {
            for (const std::string& name : storageNames(*property))
                visit(StoredObject(m_storage.storage(name)));
        }
    }

private:
    std::vector<std::string> storageNames(const Property& property) const
    {
        const std::string name = textOfStored(property.value);
        if (property.form == StoredForm::StrongReference)
            return {name};

        const Bytes stream = m_storage.stream(name + " index");
        ByteReader index(stream);
        const auto count = index.readLittleEndian<std::uint32_t>();
        // Passes over the first and the last free key, which matter to a writer that adds
        // elements.
        index.skip(2 * sizeof(std::uint32_t));
        // In a set a reference count and the unique key follow each local key.
        const std::size_t afterLocalKey = property.form == StoredForm::StrongReferenceSet
                                              ? sizeof(std::uint32_t) + index.skip(sizeof(std::uint16_t)).u8()
                                              : 0;

        std::vector<std::string> names;
        // The local key comes from the index, not from `i`, so gaps between the keys do no harm.
        // In a set with 16-byte keys, 4 + 16 = 20 bytes are skipped after each local key.
        for (std::uint32_t i = 0; i < count; ++i, index.skip(afterLocalKey))
            names.push_back(elementName(name, index.readLittleEndian<std::uint32_t>()));
        return names;
    }

    StorageReader m_storage;
    std::vector<Property> m_properties;
};

// Holds what is learned from one file. Dynamic IDs have a meaning in that file alone, so each file
// needs a Reader of its own.
class Reader {
public:
    std::shared_ptr<PartitionMetadata> read(const StoredObject& root)
    {
        // Must run before the header is read: `propertyOf` and `nearestKnownClass` look into the
        // maps that it fills.
        root.forEachChild(root.find(metaDictionaryProperty.id), [this](const StoredObject& metaDictionary) {
            metaDictionary.forEachChild(metaDictionary.find("ClassDefinitions"),
                                        [this](const StoredObject& definition) { learnClass(definition); });
        });
        root.forEachChild(root.find(headerProperty.id), [this](const StoredObject& header) { readObject(header, 0); });
        return m_metadata;
    }

private:
    void learnClass(const StoredObject& definition)
    {
        const StoredObject::Property* id = definition.find("MetaDefinitionIdentification");
        const StoredObject::Property* parent = definition.find("ParentClass");
        // The parent is a weak reference, whose key is the stored identification of the parent
        // class. A definition that lacks either part adds no link, and the climb ends there.
        if (id && parent)
            m_parents[labelOfAUID(id->value)] = labelOfAUID(parent->key());
        definition.forEachChild(definition.find("Properties"),
                                [this](const StoredObject& property) { learnProperty(property); });
    }

    void learnProperty(const StoredObject& definition)
    {
        const StoredObject::Property* id = definition.find("MetaDefinitionIdentification");
        const StoredObject::Property* localID = definition.find("LocalIdentification");
        // A null entry is allowed: `propertyOf` treats it like an ID that was never defined.
        if (id && localID)
            m_properties[ByteReader(localID->value).readLittleEndian<std::uint16_t>()] =
                dictionary().findProperty(labelOfAUID(id->value));
    }

    const ClassDefinition* nearestKnownClass(UniversalLabel label) const
    {
        for (int generation = 0; generation < deepestNesting; ++generation) {
            // A class that the dictionary knows is returned at once. Otherwise the parents given
            // by the file are followed: an unknown class under another unknown one, under a known
            // one, is found at the third look.
            if (const ClassDefinition* known = dictionary().findClass(label))
                return known;
            const auto parent = m_parents.find(label);
            if (parent == m_parents.end())
                break;
            label = parent->second;
        }
        return nullptr;
    }

    /// Null for one that is unknown, or of which the model has no use.
    const PropertyDefinition* propertyOf(std::uint16_t id, const ClassDefinition& owner) const
    {
        const auto defined = m_properties.find(id);
        // IDs below the dynamic range mean the same in every file and come from the dictionary;
        // those in the range go by what this file defines.
        const PropertyDefinition* property = id < firstDynamicPropertyID     ? dictionary().findProperty(id)
                                             : defined != m_properties.end() ? defined->second
                                                                             : nullptr;
        // A property counts only in its owner class or a class derived from it, so a stray ID
        // cannot put a value into the wrong set.
        if (!property || !owner.isA(*property->owner))
            return nullptr;
        // Leaving these two out also leaves out the objects below them, which are then never
        // opened.
        return property->symbol == "Dictionary" || property->symbol == "EssenceDataObjects" ? nullptr : property;
    }

    const MetadataSet& readObject(const StoredObject& object, int depth)
    {
        // The header is at depth 0, so depth 100 is still read and 101 throws.
        if (depth > deepestNesting)
            throw Exceptions::InvalidFile(L"The objects of the file are nested too deeply.");
        const ClassDefinition* definition = nearestKnownClass(object.classLabel());
        // Without a known ancestor the set keeps the label of the file, but none of its properties
        // are read. The reference is held while the children create further sets in the same
        // metadata, so sets must not move in memory.
        MetadataSet& set = m_metadata->createMetadataSet(definition ? definition->key : object.classLabel());
        for (const StoredObject::Property& stored : object.properties()) {
            const PropertyDefinition* property = definition ? propertyOf(stored.id, *definition) : nullptr;
            if (!property)
                continue;
            // The stored form and the type in the dictionary have to agree; a value for which they
            // do not is passed over.
            if (stored.isStrong() && property->type->ownsSets())
                set.setValue(*property, readChildren(object, stored, *property->type, depth));
            else if (stored.form == StoredForm::WeakReference && property->type->kind == TypeKind::WeakReference)
                set.setValue(*property, targetOf(stored.key()));
            else if (stored.form == StoredForm::Data)
                readData(set, *property, stored.value);
        }
        return set;
    }

    Bytes readChildren(const StoredObject& object, const StoredObject::Property& stored, const TypeDefinition& type,
                       int depth)
    {
        Bytes references;
        object.forEachChild(&stored, [&](const StoredObject& child) {
            // A child is read completely before its instance UID is noted, so the references keep
            // the order of the file.
            MXF::SDK::DataIO::ByteWriter(references).bytes(readObject(child, depth + 1).instanceUID().bytes());
        });
        // Three children give 48 bytes of UUIDs, wrapped as a batch with elements of 16 bytes. A
        // single reference stays the bare UUID.
        return type.isCollection() ? batchOf(UUID::size(), references) : references;
    }

    static Bytes targetOf(ByteView key)
    {
        // The length of the key tells its kind: that of a mob ID means a package, another length
        // an AUID.
        return fromStored(dictionary().typeNamed(key.size() == MobID::length() ? "PackageIDType" : "AUID"), key);
    }

    /// Outside the fixed IDs, another writer may have given a property another type.
    static void readData(MetadataSet& set, const PropertyDefinition& property, ByteView value)
    {
        try {
            set.setValue(property, fromStored(property, value));
        } catch (const MXF::SDK::Exceptions::InvalidLength&) {
            // A baseline property with a fixed ID has one agreed type, so a wrong length means
            // damage. For others the value is dropped and reading goes on.
            if (property.isAAFBaseline && property.localTag != 0)
                throw Exceptions::InvalidFile("A value of the property " + std::string(property.aafName) +
                                              " is not of its type.");
        }
    }

    std::shared_ptr<PartitionMetadata> m_metadata = std::make_shared<PartitionMetadata>();
    std::map<UniversalLabel, UniversalLabel> m_parents;
    std::map<std::uint16_t, const PropertyDefinition*> m_properties;
};

} // namespace

std::shared_ptr<PartitionMetadata> readAAF(const StorageReader& root)
{
    return Reader().read(StoredObject(root));
}

} // namespace Moravel14::Zuvo::Generic::Storage
