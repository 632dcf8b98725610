#include "platform/MXF/Metadata/Property.h"

#include "platform/MXF/DataIO/ByteWriter.h"
#include "platform/MXF/KLV/LocalSet.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Types/Enforce.h"

namespace MXF::SDK::Metadata {
namespace {

Bytes batch(std::size_t count, std::size_t itemSize, std::initializer_list<ByteView> runs)
{
    Bytes value;
    DataIO::ByteWriter writer(value);
    writer.u32(static_cast<std::uint32_t>(count)).u32(static_cast<std::uint32_t>(itemSize));
    for (const ByteView run : runs)
        writer.bytes(run);
    return value;
}

} // namespace

/// The items of an array or batch, back to back.
struct PropertyView::Items {
    explicit Items(const Bytes* value)
    {
        if (!value || value->empty())
            return;
        DataIO::ByteReader reader(*value);
        header = KLV::BatchHeader::read(reader);
        bytes = reader.bytes(offsetOf(header.count));
    }

    std::size_t offsetOf(std::size_t index) const { return index * header.itemSize; }

    KLV::BatchHeader header;
    ByteView bytes;
};

PropertyView::PropertyView(MetadataSet* set, std::string_view symbol)
    : m_set(*set), m_definition(set->owner().dictionary().propertyNamed(symbol))
{
}

void PropertyView::clear()
{
    m_set.removeValue(m_definition);
}

const Bytes* PropertyView::stored() const
{
    return m_set.value(m_definition);
}

void PropertyView::store(Bytes value)
{
    m_set.setValue(m_definition, std::move(value));
}

PropertyView::Items PropertyView::checkedItems() const
{
    const Bytes* value = stored();
    try {
        return Items(value);
    } catch (const Exceptions::InvalidLength&) {
        throwBadLength(value->size());
    }
}

std::size_t PropertyView::itemCount() const
{
    return checkedItems().header.count;
}

std::optional<ByteView> PropertyView::item(std::size_t index) const
{
    const Items items = checkedItems();
    if (index >= items.header.count)
        return std::nullopt;
    return items.bytes.subspan(items.offsetOf(index), items.header.itemSize);
}

std::vector<ByteView> PropertyView::items() const
{
    const Items items = checkedItems();
    std::vector<ByteView> all;
    all.reserve(items.header.count);
    for (std::size_t index = 0; index < items.header.count; ++index)
        all.push_back(items.bytes.subspan(items.offsetOf(index), items.header.itemSize));
    return all;
}

void PropertyView::insertItem(std::size_t index, ByteView item)
{
    const Items items = checkedItems();
    MXF_ENFORCE(index <= items.header.count, Exceptions::IndexOutOfBounds, m_definition.symbol);
    MXF_ENFORCE(!item.empty() && (items.header.count == 0 || item.size() == items.header.itemSize),
                Exceptions::InvalidLength, m_definition.symbol);
    const std::size_t split = items.offsetOf(index);
    store(batch(items.header.count + 1, item.size(), {items.bytes.first(split), item, items.bytes.subspan(split)}));
}

void PropertyView::removeItem(std::size_t index)
{
    const Items items = checkedItems();
    MXF_ENFORCE(index < items.header.count, Exceptions::IndexOutOfBounds, m_definition.symbol);
    store(batch(items.header.count - 1, items.header.itemSize,
                {items.bytes.first(items.offsetOf(index)), items.bytes.subspan(items.offsetOf(index + 1))}));
}

void PropertyView::storeNoItems(std::size_t itemSize)
{
    store(batch(0, itemSize, {}));
}

MetadataSet* PropertyView::resolve(ByteView instanceUID) const
{
    return instanceUID.size() == Types::UUID::size() ? m_set.owner().findSet(Types::UUID(instanceUID.data())) : nullptr;
}

Bytes PropertyView::referenceTo(const MetadataSet& target) const
{
    MXF_ENFORCE(&target.owner() == &m_set.owner(), Exceptions::OperationNotAllowed,
                "A set can only refer to sets of the same metadata.");
    return Coding<Types::UUID>::encode(target.instanceUID());
}

void PropertyView::throwBadLength(std::size_t length) const
{
    throw Exceptions::InvalidLength(L"The " + std::to_wstring(length) + L" bytes of the property " +
                                    Platform::stringToWstring(m_definition.symbol) + L" in the set " +
                                    m_set.instanceUID().toString() + L" are not a value of its type.");
}

} // namespace MXF::SDK::Metadata
