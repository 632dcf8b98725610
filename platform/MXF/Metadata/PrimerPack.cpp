/*
 * Keeps the entries of a primer pack in order, with one map from tag to label for reading and one
 * from label to tag for writing. `add` is the one place that fills all three, which keeps them in
 * step, and both parsing and `declare` go through it.
 */
#include "platform/MXF/Metadata/PrimerPack.h"

#include "platform/MXF/DataIO/ByteWriter.h"
#include "platform/MXF/KLV/LocalSet.h"
#include "platform/MXF/Types/Exceptions.h"

namespace MXF::SDK::Metadata {
namespace {

constexpr std::uint32_t entrySize = 2 + Types::UniversalLabel::size();
constexpr std::uint16_t firstDynamicTag = 0x8000;

} // namespace

PrimerPack::PrimerPack(ByteView value)
{
    DataIO::ByteReader reader(value);
    const KLV::BatchHeader batch = KLV::BatchHeader::read(reader, entrySize);
    for (std::uint32_t i = 0; i < batch.count; ++i) {
        DataIO::ByteReader entry = reader.subReader(batch.itemSize);
        const std::uint16_t localTag = entry.u16();
        add(localTag, entry.identifier<Types::UniversalLabel>());
    }
}

void PrimerPack::add(std::uint16_t localTag, const Types::UniversalLabel& label)
{
    // The first declaration of a tag wins, and a repeated one leaves no trace in the entries
    // either.
    if (!m_labels.emplace(localTag, label).second)
        return;
    m_entries.push_back({localTag, label});
    // If two tags have labels that differ only in version, this map keeps the first tag, while
    // both entries stay readable by tag.
    m_tags.emplace(versionless(label), localTag);
}

Types::UniversalLabel PrimerPack::versionless(Types::UniversalLabel label)
{
    label[Types::UniversalLabel::versionByte] = 0;
    return label;
}

const Types::UniversalLabel* PrimerPack::labelOf(std::uint16_t localTag) const
{
    const auto entry = m_labels.find(localTag);
    return entry == m_labels.end() ? nullptr : &entry->second;
}

std::uint16_t PrimerPack::declare(const Types::UniversalLabel& label, std::uint16_t staticTag)
{
    if (const auto found = m_tags.find(versionless(label)); found != m_tags.end())
        return found->second;
    // A static tag that is already declared here belongs to another label, as this one was not
    // found above, so a dynamic tag takes its place.
    const std::uint16_t localTag = staticTag != 0 && !labelOf(staticTag) ? staticTag : freeDynamicTag();
    add(localTag, label);
    return localTag;
}

std::uint16_t PrimerPack::freeDynamicTag() const
{
    // The search runs from 0xFFFF down to 0x8000 and stops at 0x7FFF, so the unsigned counter
    // never wraps.
    for (std::uint16_t tag = UINT16_MAX; tag >= firstDynamicTag; --tag) {
        if (!labelOf(tag))
            return tag;
    }
    throw Exceptions::IndexOutOfBounds("The primer pack has no free local tag.");
}

Bytes PrimerPack::value() const
{
    Bytes bytes;
    DataIO::ByteWriter writer(bytes);
    // The count and entry size come first: two entries make 8 + 2 * 18 = 44 bytes.
    writer.u32(static_cast<std::uint32_t>(m_entries.size())).u32(entrySize);
    for (const Entry& entry : m_entries)
        writer.u16(entry.localTag).bytes(entry.label.bytes());
    return bytes;
}

} // namespace MXF::SDK::Metadata
