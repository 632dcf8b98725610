/*
 * Reads a whole MXF file once, packet by packet, and records its partitions, index segments and
 * essence elements while checking them with test expectations. Each partition is completed when
 * the next one starts, as only then are the sizes of its parts known; pointers and index are
 * checked after the last. Elements are also grouped into edit units, on which the index check and
 * the accessors rely. Two further functions find items in local sets and cut decoded sound to what
 * the tracks play.
 */
#include "tests/Support/MxfLayout.h"

#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/DataIO/MemoryDataSource.h"
#include "platform/MXF/KLV/LocalSet.h"
#include "platform/MXF/KLV/Reader.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Packs/RandomIndexPack.h"
#include "tests/Support/Probe.h"
#include "tests/Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace TestSupport {
namespace {

using namespace MXF::SDK;
using IndexTables::IndexEntry;
using IndexTables::IndexTableSegment;
using Packs::PartitionPack;

bool isContainerItem(const KLV::Key& key)
{
    return key[8] == 0x0D && key[9] == 0x01 && key[10] == 0x03 && key[11] == 0x01;
}

// A view, not a copy: the file's string has to outlive it.
std::span<const std::uint8_t> bytesAt(const std::string& file, std::uint64_t offset, std::uint64_t size)
{
    return {reinterpret_cast<const std::uint8_t*>(file.data()) + offset, size};
}

/// Where the parts of a partition start; each ends where the next starts, and so includes its fill.
struct Parts {
    std::uint64_t metadata = 0;
    std::uint64_t index = 0;
    std::uint64_t essence = 0;
};

void finishPartition(MxfLayout::Partition& partition, Parts parts, std::uint64_t end, const std::string& file,
                     std::uint64_t& streamSize)
{
    // Filled in from the back, so that a missing part starts where the next one does and has size
    // zero. With metadata at 200, no index and essence at 1000, the index starts at 1000, the
    // header count must be 800 and the index count 0.
    parts.essence = parts.essence ? parts.essence : end;
    parts.index = parts.index ? parts.index : parts.essence;
    parts.metadata = parts.metadata ? parts.metadata : parts.index;

    const PartitionPack& pack = partition.pack;
    SCOPED_TRACE("partition at " + std::to_string(pack.thisPartition));
    EXPECT_EQ(pack.headerByteCount, parts.index - parts.metadata);
    EXPECT_EQ(pack.indexByteCount, parts.essence - parts.index);
    EXPECT_EQ(pack.indexSID != 0, !partition.segments.empty());
    if (!partition.elements.empty()) {
        EXPECT_NE(pack.bodySID, 0u);
        // `streamSize` still holds only the essence of earlier partitions here; this partition's
        // share is added at the end.
        EXPECT_EQ(pack.bodyOffset, streamSize);
    }
    if (parts.index != parts.metadata)
        partition.metadata = Metadata::PartitionMetadata::parse(bytesAt(file, parts.metadata, pack.headerByteCount));
    streamSize += end - parts.essence;
}

// The pack must list every partition in file order, with its body SID and its offset.
void checkRIP(const Packs::RandomIndexPack& rip, const std::vector<MxfLayout::Partition>& partitions)
{
    std::vector<Packs::RandomIndexPack::Entry> expected;
    for (const MxfLayout::Partition& partition : partitions)
        expected.push_back({partition.pack.bodySID, partition.pack.thisPartition});
    EXPECT_TRUE(rip.entries == expected);
}

} // namespace

MxfLayout::MxfLayout(const std::string& path)
{
    const std::string file = readFile(path);
    DataIO::Memory::MemoryDataSource source(bytesAt(file, 0, file.size()));
    KLV::Reader reader(source);
    Parts parts;
    std::uint64_t streamSize = 0;
    std::uint64_t end = file.size();

    while (const std::optional<KLV::Packet> packet = reader.nextKLV()) {
        const KLV::Key& key = packet->key();
        const std::uint64_t offset = packet->keyAbsoluteOffset();
        if (Packs::isPartitionPack(key)) {
            // The exchange hands over the finished parts and clears them for the partition that
            // starts here.
            if (!partitions.empty())
                finishPartition(partitions.back(), std::exchange(parts, {}), offset, file, streamSize);
            partitions.push_back({PartitionPack(*packet)});
            EXPECT_EQ(partitions.back().pack.thisPartition, offset);
        } else if (key == Metadata::PrimerPack::key) {
            parts.metadata = offset;
        } else if (IndexTables::isIndexTableSegment(key)) {
            // Only the first segment sets the start; later ones belong to the same index part.
            parts.index = parts.index ? parts.index : offset;
            partitions.back().segments.emplace_back(*packet);
        } else if (key == Packs::RandomIndexPack::key) {
            hasRIP = true;
            // The last partition ends where the random index pack starts, so the pack does not
            // count as essence or index.
            end = offset;
            checkRIP(Packs::RandomIndexPack::parse(bytesAt(file, packet->valueAbsoluteOffset(), packet->length())),
                     partitions);
        } else if (isContainerItem(key)) {
            parts.essence = parts.essence ? parts.essence : offset;
            Partition& partition = partitions.back();
            // These sets may start anywhere; other elements must lie a multiple of the KAG size
            // from the start of their partition.
            const bool isSystemSet = key[4] == 0x02 && key[5] != 0x05;
            EXPECT_TRUE(isSystemSet || (offset - partition.pack.thisPartition) % partition.pack.kagSize == 0) << offset;

            // The stream offset leaves out everything that is not essence. With 5000 bytes in
            // earlier partitions and essence from 9000, an element at 9600 is at 5600 in the
            // stream.
            const Element& element = partition.elements.emplace_back(Element{
                key, streamSize + offset - parts.essence, file.substr(packet->valueAbsoluteOffset(), packet->length()),
                offset, packet->valueAbsoluteOffset()});
            // The key of the file's first element opens each edit unit, so a unit may go on across
            // a partition boundary. This relies on that key coming once in a unit.
            if (m_packages.empty() || key == m_packages.front().front().key)
                m_packages.emplace_back();
            m_packages.back().push_back(element);
        }
        reader.seek(packet->endAbsoluteOffset());
    }
    // No partition pack follows to finish the last one, so it is done here, before the checks that
    // need all partitions.
    finishPartition(partitions.back(), parts, end, file, streamSize);
    checkPointers();
    checkIndex();
}

void MxfLayout::checkPointers() const
{
    const PartitionPack& footer = partitions.back().pack;
    EXPECT_TRUE(footer.isFooter());
    std::uint64_t previous = 0;
    for (const Partition& partition : partitions) {
        // The exchange compares with the partition before and moves on in one step; the first
        // partition must point to 0.
        EXPECT_EQ(partition.pack.previousPartition, std::exchange(previous, partition.pack.thisPartition));
        // Zero is accepted for a footer position that was not filled in.
        EXPECT_TRUE(partition.pack.footerPartition == 0 || partition.pack.footerPartition == footer.thisPartition);
    }
}

void MxfLayout::checkIndex() const
{
    // A single element for the whole clip gives no edit units whose offsets could be compared.
    const bool isClipWrapped = m_packages.size() == 1 && m_packages.front().size() == 1;
    if (isClipWrapped || m_packages.empty())
        return;

    std::vector<bool> isIndexed(m_packages.size());
    for (const Partition& partition : partitions) {
        for (const IndexTableSegment& segment : partition.segments) {
            // A duration of zero stands for all the edit units.
            const std::size_t count = segment.indexDuration != 0 ? segment.indexDuration : m_packages.size();
            // Asserted rather than expected, as the loop would otherwise read beyond the packages.
            ASSERT_LE(segment.indexStartPosition + count, m_packages.size());
            for (std::size_t i = 0; i < count; ++i) {
                // With a constant size, the offset is computed instead of looked up: with 6144
                // bytes a unit, unit 2 of the segment is at 12288.
                const IndexEntry entry = segment.isCBE() ? IndexEntry{.streamOffset = i * segment.editUnitByteCount}
                                                         : segment.indexEntries.at(i);
                std::vector<std::uint64_t> indexed, found;
                for (const IndexTables::DeltaEntry& delta : segment.deltaEntries) {
                    // Slice 0 starts with the edit unit, so the stored offsets begin at slice 1. A
                    // unit at 10000, a slice offset of 4096 and a delta of 512 place the element
                    // at 14608.
                    const std::uint32_t slice = delta.slice == 0 ? 0 : entry.sliceOffsets.at(delta.slice - 1);
                    indexed.push_back(entry.streamOffset + slice + delta.elementDelta);
                }
                for (const Element& element : m_packages[segment.indexStartPosition + i]) {
                    // Of the system item only the first set counts, and only at the head of the
                    // unit, because the index has one delta for the whole item.
                    if (found.empty() || element.key[4] != 0x02)
                        found.push_back(element.streamOffset);
                }
                ASSERT_EQ(indexed, found) << "edit unit " << segment.indexStartPosition + i;
                isIndexed[segment.indexStartPosition + i] = true;
            }
        }
    }
    EXPECT_EQ(std::ranges::count(isIndexed, false), 0) << "edit units are missing from the index";
}

// Writes one word a partition: its kind, in lower case if open, then "m" for metadata, "i" for an
// index and the number of edit units begun in it. An example is "Hm Bi[10] Fi RIP".
std::string MxfLayout::outline() const
{
    std::string text;
    for (const Partition& partition : partitions) {
        // The kinds are numbered from 2 in the order header, body, footer, which makes them
        // indices into the letters.
        const int kind = static_cast<int>(partition.pack.partitionKind) - 2;
        text += text.empty() ? "" : " ";
        text += (partition.pack.isOpen() ? "hbf" : "HBF")[kind];
        text += partition.metadata ? "m" : "";
        text += partition.segments.empty() ? "" : "i";
        if (!partition.elements.empty()) {
            const auto packages = std::ranges::count(partition.elements, partition.elements.front().key, &Element::key);
            text += "[" + std::to_string(packages) + "]";
        }
    }
    return text + (hasRIP ? " RIP" : "");
}

std::vector<IndexEntry> MxfLayout::indexEntries() const
{
    std::vector<IndexEntry> entries;
    for (const Partition& partition : partitions) {
        for (const IndexTableSegment& segment : partition.segments) {
            // Takes a segment only if it continues where the entries so far end. After 10 entries
            // from position 0, a repeat from 0 is passed over and a segment from 10 is added.
            if (static_cast<std::size_t>(segment.indexStartPosition) == entries.size())
                entries.insert(entries.end(), segment.indexEntries.begin(), segment.indexEntries.end());
        }
    }
    return entries;
}

// `place` counts the elements within an edit unit from 0; at() throws if a unit has fewer.
std::vector<std::string> MxfLayout::valuesAt(std::size_t place) const
{
    std::vector<std::string> values;
    for (const std::vector<Element>& package : m_packages)
        values.push_back(package.at(place).value);
    return values;
}

// The pointers lead into this layout and are valid no longer than it is.
std::vector<const MxfLayout::Element*> MxfLayout::elementsAt(std::size_t place) const
{
    std::vector<const Element*> elements;
    for (const std::vector<Element>& package : m_packages)
        elements.push_back(&package.at(place));
    return elements;
}

// Gives the absolute offset of each matching item's tag, not of its value, which comes after the
// tag and the length. Packets that are not local sets are passed over.
std::vector<std::uint64_t> localItemOffsets(const std::string& file, std::uint16_t tag)
{
    std::vector<std::uint64_t> offsets;
    DataIO::Memory::MemoryDataSource source(bytesAt(file, 0, file.size()));
    KLV::Reader reader(source);
    while (const std::optional<KLV::Packet> packet = reader.nextKLV()) {
        if (KLV::isLocalSet(packet->key())) {
            DataIO::ByteReader items(bytesAt(file, packet->valueAbsoluteOffset(), packet->length()));
            while (!items.atEnd()) {
                // Noted before the tag is read, as reading moves the position.
                const std::size_t start = items.position();
                const std::uint16_t itemTag = items.u16();
                items.skip(KLV::readItemLength(items, packet->key()));
                if (itemTag == tag)
                    offsets.push_back(packet->valueAbsoluteOffset() + start);
            }
        }
        reader.seek(packet->endAbsoluteOffset());
    }
    return offsets;
}

// Pairs the sound tracks with the decoded channels by order and cuts each channel to its track's
// bounds, dropping what lies before the origin. Loading the layout runs its checks as well. A
// mismatch fails the test and gives an empty result.
std::vector<std::string> playedSoundChannels(const std::string& path)
{
    using namespace Metadata::Structural;
    constexpr std::int64_t samplingRate = 48'000;
    constexpr std::size_t sampleSize = 4;

    const MxfLayout layout(path);
    std::vector<std::string> decoded = soundChannels(path);
    std::size_t channel = 0;
    for (const TimelineTrack* track : getAllEssenceTracks(layout.first<SourcePackage>())) {
        if (trackKind(*track) != TrackKind::Sound)
            continue;
        Templates::Rational64 start;
        Templates::Rational64 end;
        if (channel >= decoded.size() || !trackBoundsInSeconds(*track, start, end)) {
            ADD_FAILURE() << "sound track " << channel << " of " << path << " has no bounds or no stream";
            return {};
        }
        // To the nearest sample, as a file counts them in units that hold no whole number (1602 in the first of
        // 30000/1001).
        const auto samplesAt = [&](const Templates::Rational64& seconds) {
            const Templates::Rational64 samples = seconds * samplingRate;
            // Adding half before dividing rounds to the nearest: 1001/30000 s is 8008/5 samples,
            // and (16016 + 5) / 10 gives 1602.
            return static_cast<std::size_t>((2 * samples.numerator() + samples.denominator()) /
                                            (2 * samples.denominator()));
        };
        std::string& samples = decoded[channel++];
        // The start is negative where a track has material before its origin: -1/25 s means 1920
        // samples, or 7680 bytes, to skip.
        const std::size_t origin = samplesAt(-start) * sampleSize;
        // substr would throw for an origin beyond the end, so a stream that short gives an empty
        // channel.
        samples = samples.size() < origin ? "" : samples.substr(origin, samplesAt(end) * sampleSize);
    }
    return decoded;
}

} // namespace TestSupport
