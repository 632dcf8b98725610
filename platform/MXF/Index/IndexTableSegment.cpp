/*
 * Translates index table segments between their KLV form and `IndexTableSegment`. Reading first
 * sorts the items of the set by tag and only then decodes them, because the size of an index entry
 * depends on two counts that may stand anywhere in the set. Writing puts the plain properties
 * first and the arrays after them. Both directions go through `forEachField`, so a property added
 * there is read and written alike, while the two arrays are handled apart.
 */
#include "platform/MXF/Index/IndexTableSegment.h"

#include "platform/MXF/DataIO/ByteWriter.h"
#include "platform/MXF/DataIO/DataSink.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/KLV/LocalSet.h"
#include "platform/MXF/KLV/Packet.h"
#include "platform/MXF/KLV/ParseAt.h"
#include "platform/MXF/Metadata/Values.h"

#include <map>

namespace MXF::SDK::IndexTables {
namespace {

using DataIO::ByteReader;
using DataIO::ByteWriter;
using Metadata::Bytes;
using Metadata::ByteView;
using Metadata::Coding;

constexpr std::uint16_t deltaEntryArrayTag = 0x3F09;
constexpr std::uint16_t indexEntryArrayTag = 0x3F0A;
constexpr std::uint32_t deltaEntrySize = 6;

/// Calls `visit(tag, field)` for every property but the two arrays.
template <class Segment, class Visitor>
void forEachField(Segment& segment, Visitor visit)
{
    // Writing follows this order; reading looks items up by tag and does not depend on it.
    visit(0x3C0A, segment.instanceUID);
    visit(0x3F0B, segment.indexEditRate);
    visit(0x3F0C, segment.indexStartPosition);
    visit(0x3F0D, segment.indexDuration);
    visit(0x3F05, segment.editUnitByteCount);
    visit(0x3F06, segment.indexSID);
    visit(0x3F07, segment.bodySID);
    visit(0x3F08, segment.sliceCount);
    visit(0x3F0E, segment.posTableCount);
    visit(0x3F0F, segment.extStartOffset);
    visit(0x3F10, segment.vbeByteCount);
    visit(0x3F11, segment.singleIndexLocation);
    visit(0x3F12, segment.singleEssenceLocation);
    visit(0x3F13, segment.forwardIndexDirection);
}

std::uint32_t indexEntrySize(const IndexTableSegment& segment)
{
    // The two offsets, the flags and the stream offset make 1 + 1 + 1 + 8 = 11 bytes; 2 slice
    // offsets and 1 PosTable entry bring that to 27.
    return 11 + 4 * segment.sliceCount + 8 * segment.posTableCount;
}

template <class T>
void decodeField(ByteView bytes, T& field)
{
    MXF_ENFORCE(Coding<T>::decode(bytes, field), Exceptions::InvalidLength, "A property has the wrong size.");
}

template <class T>
void decodeField(ByteView bytes, std::optional<T>& field)
{
    // An optional property is set only when its item is present and not empty, which lets writing
    // leave out what was not read.
    decodeField(bytes, field.emplace());
}

template <class T>
void appendField(Bytes& value, std::uint16_t tag, const T& field)
{
    KLV::appendItem(value, IndexTableSegment::key, tag, Coding<T>::encode(field));
}

template <class T>
void appendField(Bytes& value, std::uint16_t tag, const std::optional<T>& field)
{
    if (field)
        appendField(value, tag, *field);
}

/// Some writers put more entries in a segment than its two-byte length can count, and let that wrap or give the
/// largest length instead.
std::uint64_t trueArrayLength(ByteReader reader, std::uint64_t statedLength)
{
    if (reader.remaining() <= UINT16_MAX)
        return statedLength;
    const std::uint64_t count = reader.u32();
    const std::uint64_t length = KLV::BatchHeader::size + count * reader.u32();
    // 6000 entries of 11 bytes make 66008, which wraps to 472; a stated 472 or 65535 gives 66008
    // here. The header's size is added back because `reader` has passed it, while the caller's own
    // reader, being copied, has not moved.
    const bool heldWhole = length > UINT16_MAX && length <= reader.remaining() + KLV::BatchHeader::size;
    const bool wrapped = static_cast<std::uint16_t>(length) == statedLength;
    return heldWhole && (wrapped || statedLength == UINT16_MAX) ? length : statedLength;
}

std::map<std::uint16_t, ByteView> itemsOf(const KLV::Key& key, ByteView value)
{
    std::map<std::uint16_t, ByteView> items;
    for (ByteReader reader(value); !reader.atEnd();) {
        const std::uint16_t tag = reader.u16();
        const std::uint64_t length = KLV::readItemLength(reader, key);
        // The views point into `value`, which must outlive them; of two items with one tag the
        // last counts.
        items[tag] = reader.bytes(tag == indexEntryArrayTag ? trueArrayLength(reader, length) : length);
    }
    return items;
}

template <class ItemParser>
auto parseArray(ByteView bytes, std::size_t minimumItemSize, ItemParser parseItem)
{
    std::vector<std::invoke_result_t<ItemParser, ByteReader>> items;
    if (bytes.empty())
        return items;
    ByteReader reader(bytes);
    const KLV::BatchHeader batch = KLV::BatchHeader::read(reader, minimumItemSize);
    items.reserve(batch.count);
    // The stated item size sets the step, so bytes that an item has beyond the known ones are
    // passed over.
    for (std::uint32_t i = 0; i < batch.count; ++i)
        items.push_back(parseItem(reader.subReader(batch.itemSize)));
    return items;
}

void parse(IndexTableSegment& segment, const KLV::Key& key, ByteView value)
{
    std::map<std::uint16_t, ByteView> items = itemsOf(key, value);
    forEachField(segment, [&](std::uint16_t tag, auto& field) {
        // Looking up a tag that is not there adds an empty view, so a missing or empty property
        // keeps its default.
        if (!items[tag].empty())
            decodeField(items[tag], field);
    });
    segment.deltaEntries = parseArray(items[deltaEntryArrayTag], deltaEntrySize, [](ByteReader reader) {
        // Braces evaluate their arguments from left to right, so the reads follow the order of the
        // bytes; a call in parentheses would not promise that.
        return DeltaEntry{reader.read<std::int8_t>(), reader.u8(), reader.u32()};
    });
    // Needs the slice and PosTable counts, so the fields must be decoded before.
    segment.indexEntries = parseArray(items[indexEntryArrayTag], indexEntrySize(segment), [&](ByteReader reader) {
        IndexEntry entry{reader.read<std::int8_t>(), reader.read<std::int8_t>(), reader.u8(), reader.u64()};
        entry.sliceOffsets.resize(segment.sliceCount);
        for (std::uint32_t& offset : entry.sliceOffsets)
            offset = reader.u32();
        entry.posTable.resize(segment.posTableCount);
        for (Templates::Rational32& position : entry.posTable)
            position = {reader.read<int>(), reader.read<int>()};
        return entry;
    });
}

Bytes deltaEntryArray(const IndexTableSegment& segment)
{
    Bytes bytes;
    ByteWriter writer(bytes);
    writer.u32(static_cast<std::uint32_t>(segment.deltaEntries.size())).u32(deltaEntrySize);
    for (const DeltaEntry& entry : segment.deltaEntries)
        writer.write(entry.posTableIndex).u8(entry.slice).u32(entry.elementDelta);
    return bytes;
}

Bytes indexEntryArray(const IndexTableSegment& segment)
{
    Bytes bytes;
    ByteWriter writer(bytes);
    writer.u32(static_cast<std::uint32_t>(segment.indexEntries.size())).u32(indexEntrySize(segment));
    for (const IndexEntry& entry : segment.indexEntries) {
        // The batch header states one size for all entries, so an entry of another shape would
        // shift the ones after it for a reader.
        MXF_ENFORCE(entry.sliceOffsets.size() == segment.sliceCount && entry.posTable.size() == segment.posTableCount,
                    Exceptions::InvalidValue, "An index entry does not have the shape of its segment.");
        writer.write(entry.temporalOffset).write(entry.keyFrameOffset).u8(entry.flags).u64(entry.streamOffset);
        for (const std::uint32_t offset : entry.sliceOffsets)
            writer.u32(offset);
        for (const Templates::Rational32& position : entry.posTable)
            writer.write(position.numerator()).write(position.denominator());
    }
    return bytes;
}

} // namespace

bool isIndexTableSegment(const KLV::Key& key)
{
    return KLV::isSameSet(key, IndexTableSegment::key);
}

IndexTableSegment::IndexTableSegment(const KLV::Packet& packet)
{
    const DataIO::Slice value = packet.value().readSlice();
    KLV::parseAt(L"index table segment", packet.keyAbsoluteOffset(),
                 [&] { parse(*this, packet.key(), ByteView(value.data(), value.size())); });
}

std::size_t IndexTableSegment::maximumEntries() const
{
    // Without slice offsets and PosTable entries, 65535 less the 8 bytes of the header leaves room
    // for 65527 / 11 = 5957 entries; with one slice offset in each, for 4368.
    return (UINT16_MAX - KLV::BatchHeader::size) / indexEntrySize(*this);
}

std::vector<std::uint8_t> IndexTableSegment::serialize() const
{
    Bytes value;
    forEachField(*this, [&](std::uint16_t tag, const auto& field) { appendField(value, tag, field); });
    if (!deltaEntries.empty())
        KLV::appendItem(value, key, deltaEntryArrayTag, deltaEntryArray(*this));
    // The item length has two bytes, so more than `maximumEntries()` entries need several
    // segments.
    if (!indexEntries.empty())
        KLV::appendItem(value, key, indexEntryArrayTag, indexEntryArray(*this));
    Bytes bytes;
    // The value must be complete by now, since the packet's length precedes it.
    KLV::appendKLV(bytes, key, value);
    return bytes;
}

void IndexTableSegment::serialize(DataIO::DataSink& sink) const
{
    const Bytes bytes = serialize();
    sink.write(bytes.data(), bytes.size());
}

} // namespace MXF::SDK::IndexTables
