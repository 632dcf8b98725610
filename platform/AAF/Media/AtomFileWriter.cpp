/*
 * Lays out an OP-Atom file as a chain of partitions, queues the bytes in memory and writes them in
 * batches. The constructor writes the header, `writeUnit` adds the essence and starts body
 * partitions, and `finish` adds the footer and then goes back to fill in what was unknown before.
 * `m_size` is the end of the file with the queued bytes, `m_flushedSize` the end of what has been
 * written, and `m_streamSize` counts essence alone. Index entries pair up with units through a
 * queue of stream offsets.
 */
#include "platform/AAF/Media/AtomFileWriter.h"

#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/DataIO/ByteWriter.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/Packs/RandomIndexPack.h"
#include "platform/MXF/Types/Factories.h"

namespace Moravel14::Zuvo::Generic {
namespace {

namespace KLV = MXF::SDK::KLV;
using MXF::SDK::DataIO::ByteWriter;
using MXF::SDK::DataIO::Slice;
using MXF::SDK::IndexTables::IndexEntry;
using MXF::SDK::IndexTables::IndexTableSegment;
using Kind = MXF::SDK::Packs::PartitionPack::PartitionKind;
using Status = MXF::SDK::Packs::PartitionPack::Status;

// The header's size is fixed at the start, and this is its room for growth: 10,000 bytes of
// metadata reserve 26,384, and may later grow into the rest.
constexpr std::uint64_t spareHeaderSpace = std::uint64_t{16} * 1024;

/// The bytes of a length, after the one that counts them.
constexpr std::size_t shortLength = 3;
constexpr std::size_t longLength = 8;

Bytes serialized(const PartitionMetadata& metadata)
{
    return metadata.serialize(MXF::SDK::Metadata::SerializationOrder::DepthFirst);
}

} // namespace

AtomFileWriter::AtomFileWriter(File& file, const EssenceLayout& layout, const Settings& settings,
                               const PartitionMetadata& metadata)
    : m_file(file), m_layout(layout), m_settings(settings), m_segment(emptySegment())
{
    PartitionPack& header = m_packs.emplace_back();
    header.operationalPattern = Structural::operationalPattern(metadata);
    header.essenceContainers = {layout.container};
    header.headerByteCount = serialized(metadata).size() + spareHeaderSpace;
    if (settings.hasIndexInHeader) {
        header.indexSID = indexSID;
        // `headerBytes` serializes this index anew at each rewrite, so its size must not change
        // when the duration is filled in.
        header.indexByteCount = clipIndex().size();
    }
    append(Slice::copyOf(headerBytes(metadata)));
    flush();
}

Bytes AtomFileWriter::headerBytes(const PartitionMetadata& metadata) const
{
    const PartitionPack& header = m_packs.front();
    const Bytes sets = serialized(metadata);
    // The rest of the reserved space is taken up by a fill item, which has a smallest possible
    // size. Metadata that leaves less than that does not fit, even if it is itself short enough.
    if (sets.size() + KLV::minimumFillSize > header.headerByteCount)
        throw Exceptions::IOError(L"The metadata has outgrown the header of '" + m_file.path() + L"'.");

    Bytes bytes = header.serialize();
    ByteWriter(bytes).bytes(sets);
    KLV::appendFill(bytes, header.headerByteCount - sets.size());
    if (m_settings.hasIndexInHeader)
        ByteWriter(bytes).bytes(clipIndex());
    return bytes;
}

void AtomFileWriter::rewriteHeader(const PartitionMetadata& metadata)
{
    m_file.write(0, headerBytes(metadata));
}

void AtomFileWriter::writeUnit(MXF::SDK::DataIO::Chain unit)
{
    const bool isFirst = m_units++ == 0;
    // The request is used up even where it has no effect, as in a clip, which stays in one
    // partition.
    const bool publishes = std::exchange(m_publishesIndex, false) && !m_layout.isClipWrapped();
    if (publishes)
        closeSegment();
    // The exchange yields the old published size, so the partition carries only the new segments.
    // With 300 bytes published out of 500, it gets bytes 300 to 499. Without new segments, the
    // unit joins the current partition.
    if (isFirst || (publishes && m_publishedSize < m_index.size()))
        startPartition(Kind::Body, ByteView(m_index).subspan(std::exchange(m_publishedSize, m_index.size())));

    if (m_layout.isClipWrapped() && isFirst) {
        // The length stays 0 until the clip has ended.
        appendKeyAndLength(0, longLength);
        // The length is the last thing appended, so it starts 8 bytes before the end. The offset
        // cannot be 0, as the header precedes it, which lets `finish` take 0 to mean that there is
        // no clip.
        m_clipLengthOffset = m_size - longLength;
    }
    // Taken after the key of a clip but before the key of a single unit, so the stream size
    // includes the keys and lengths of units only when they are wrapped one by one.
    const std::uint64_t start = m_size;
    if (!m_layout.hasConstantUnitSize())
        m_unindexedOffsets.push_back(m_streamSize);
    // Three bytes hold lengths up to 16,777,215; a unit of 16,777,216 bytes or more gets eight.
    if (!m_layout.isClipWrapped())
        appendKeyAndLength(unit.size(), unit.size() >> 8 * shortLength == 0 ? shortLength : longLength);
    while (!unit.empty())
        append(unit.pop_front());
    m_streamSize += m_size - start;

    if (m_size - m_flushedSize >= m_settings.cacheSize)
        flush();
}

void AtomFileWriter::extendLastUnit(Slice bytes)
{
    if (!m_layout.isClipWrapped() || m_units == 0 || m_hasEnded)
        throw Exceptions::OperationNotAllowed(L"Only the last unit of a clip can take more essence.");
    m_streamSize += bytes.size();
    append(std::move(bytes));
}

void AtomFileWriter::addIndexEntry(std::int8_t temporalOffset, std::int8_t keyFrameOffset, std::uint8_t flags)
{
    // Units of constant size queue no offsets, so entries for them are dropped here, as are
    // entries that come before their unit.
    if (m_unindexedOffsets.empty())
        return;
    m_segment.indexEntries.push_back({temporalOffset, keyFrameOffset, flags, m_unindexedOffsets.front(), {}, {}});
    m_unindexedOffsets.pop_front();
    if (m_segment.indexEntries.size() == m_segment.maximumEntries())
        closeSegment();
}

void AtomFileWriter::finish(const PartitionMetadata& metadata)
{
    m_hasEnded = true;
    // The essence must be in the file before the length that covers it.
    flush();
    // The length goes first, so that a reader who follows the clip does not take the footer for essence.
    if (m_clipLengthOffset != 0)
        m_file.write(m_clipLengthOffset, encoded(m_streamSize));

    while (!m_unindexedOffsets.empty())
        addIndexEntry(0, 0, IndexEntry::randomAccess);
    closeSegment();
    // Kept now, because starting the footer moves `m_size` on.
    const std::uint64_t footerOffset = m_size;
    startPartition(Kind::Footer, m_layout.hasConstantUnitSize() ? clipIndex() : m_index);
    flush();

    MXF::SDK::Packs::RandomIndexPack randomIndex;
    for (PartitionPack& pack : m_packs) {
        pack.footerPartition = footerOffset;
        pack.status = Status::ClosedComplete;
        randomIndex.entries.push_back({pack.bodySID, pack.thisPartition});
        // Only body packs are written here. The footer already has its final values, and the
        // header follows with its metadata.
        if (pack.partitionKind == Kind::Body)
            m_file.write(pack.thisPartition, pack.serialize());
    }
    // This replaces the status set in the loop, and has to precede the rewrite, which serializes
    // this pack.
    m_packs.front().status = PartitionPack::statusOf(true, metadata.incompleteElements().empty());
    rewriteHeader(metadata);
    append(Slice::copyOf(randomIndex.serialize()));
    flush();
}

std::int64_t AtomFileWriter::duration() const
{
    // A remainder smaller than a unit is not counted: 7,682 bytes in units of 4 make 1,920.
    return m_layout.hasConstantUnitSize() ? static_cast<std::int64_t>(m_streamSize / m_layout.constantUnitSize)
                                          : m_units;
}

void AtomFileWriter::startPartition(Kind kind, ByteView index)
{
    const bool isFooter = kind == Kind::Footer;
    // The copy carries over the operational pattern and the essence containers; what differs
    // between partitions is set below.
    PartitionPack pack = m_packs.back();
    pack.partitionKind = kind;
    pack.status = isFooter ? Status::ClosedComplete : Status::OpenComplete;
    // The old position becomes the previous one: after a header at 0, a body at 30,000 gets 0 and
    // 30,000.
    pack.previousPartition = std::exchange(pack.thisPartition, m_size);
    pack.footerPartition = isFooter ? m_size : 0;
    pack.headerByteCount = 0;
    pack.indexByteCount = index.size();
    pack.indexSID = index.empty() ? 0 : indexSID;
    pack.bodySID = isFooter ? 0 : bodySID;
    pack.bodyOffset = isFooter ? 0 : m_streamSize;

    Bytes bytes = pack.serialize();
    ByteWriter(bytes).bytes(index);
    append(Slice::copyOf(bytes));
    m_packs.push_back(std::move(pack));
}

void AtomFileWriter::appendKeyAndLength(std::uint64_t length, std::size_t lengthSize)
{
    constexpr std::uint8_t longForm = 0x80;
    // The first byte gives the number of length bytes, which follow with the highest first. A
    // length of 70,000 in three bytes becomes 83 01 11 70 in hexadecimal.
    Slice bytes = Slice::allocate(KLV::keySize + 1 + lengthSize);
    std::uint8_t* next = std::copy_n(m_layout.elementKey.rawBuffer(), KLV::keySize, bytes.data());
    *next++ = static_cast<std::uint8_t>(longForm | lengthSize);
    while (lengthSize-- > 0)
        *next++ = static_cast<std::uint8_t>(length >> 8 * lengthSize);
    append(std::move(bytes));
}

void AtomFileWriter::append(Slice bytes)
{
    m_size += bytes.size();
    m_pending.push_back(std::move(bytes));
}

void AtomFileWriter::flush()
{
    m_pieces.clear();
    for (const Slice& slice : m_pending)
        m_pieces.push_back({slice.data(), slice.size()});
    // The pieces point into the pending slices, so those are released only after the write. If it
    // throws, neither they nor the flushed size have changed, and the next flush starts at the
    // same offset.
    m_file.write(m_flushedSize, m_pieces);
    m_flushedSize = m_size;
    m_pending.clear();
}

IndexTableSegment AtomFileWriter::emptySegment() const
{
    using MXF::SDK::IndexTables::DeltaEntry;
    IndexTableSegment segment;
    segment.instanceUID = MXF::SDK::Types::Factories::UID::generateUUID();
    segment.indexEditRate = m_layout.indexRate;
    segment.editUnitByteCount = m_layout.constantUnitSize;
    segment.indexSID = indexSID;
    segment.bodySID = bodySID;
    // A clip of units of one size has one element in each and needs no delta entry. The usual writers leave it out,
    // and GStreamer's demultiplexer (1.22) stops on an assertion where one is given.
    if (!m_layout.hasConstantUnitSize() || m_layout.isReordered)
        segment.deltaEntries = {{m_layout.isReordered ? DeltaEntry::reordered : std::int8_t{0}}};
    return segment;
}

/// Until the essence has ended it has the duration 0, and so covers all that may come.
Bytes AtomFileWriter::clipIndex() const
{
    IndexTableSegment segment = m_segment;
    segment.indexDuration = m_hasEnded ? duration() : 0;
    return segment.serialize();
}

void AtomFileWriter::closeSegment()
{
    if (m_segment.indexEntries.empty())
        return;
    // The next segment starts where this one ends: 250 entries from position 500 make it start at
    // 750.
    m_segment.indexDuration = static_cast<std::int64_t>(m_segment.indexEntries.size());
    ByteWriter(m_index).bytes(m_segment.serialize());
    const std::int64_t end = m_segment.indexStartPosition + m_segment.indexDuration;
    m_segment = emptySegment();
    m_segment.indexStartPosition = end;
}

} // namespace Moravel14::Zuvo::Generic
