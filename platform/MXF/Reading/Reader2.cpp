/*
 * Locates the partitions of an MXF file on demand: through the random index pack, the pointers in
 * the packs, a walk over the packets or a scan for keys. Partitions found are kept in
 * `m_partitions` by file offset; map nodes do not move, so plain pointers to them can be handed
 * out and cached. Offsets stated inside packs count from the header partition, so `runIn()`, which
 * loads the header if need be, is added before they are used. A search that fails may be repeated,
 * since `m_knownSize` is refreshed when it falls short and the walk resumes where it stopped.
 */
#include "platform/MXF/Reading/Reader2.h"

#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/KLV/ParseAt.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <ranges>

namespace MXF::SDK::MXFIO {

using Packs::PartitionPack;
using Packs::RandomIndexPack;

namespace {

// The highest offset at which the header's key may begin.
constexpr std::uint64_t maximumRunIn = 65535;
constexpr std::uint64_t searchChunkSize = std::uint64_t{256} * 1024;

[[noreturn]] void throwDataEndsAt(std::uint64_t size, const std::string& where)
{
    throw Exceptions::NotEnoughData("The data ends at offset " + std::to_string(size) + ", " + where + ".");
}

/// The offsets of the partition pack keys that lie wholly in a range of the source, in ascending order.
std::vector<std::uint64_t> findPartitionKeys(DataIO::DataSource& source, std::uint64_t start, std::uint64_t end)
{
    // Unsigned arithmetic: `end` must not lie before `start`.
    const DataIO::Slice bytes = KLV::Value(source, end - start, start).readSlice();
    const std::uint8_t* const last = bytes.data() + bytes.size();
    std::vector<std::uint64_t> offsets;
    // After a match the scan moves on by one byte only, so a false match cannot hide a real key
    // that overlaps it.
    for (const std::uint8_t* at = bytes.data(); last - at >= std::ptrdiff_t{KLV::keySize}; ++at) {
        at = static_cast<const std::uint8_t*>(
            memmem(at, last - at, PartitionPack::keyPrefix.rawBuffer(), KLV::Key::versionByte));
        if (!at)
            break;
        // `memmem` compares only the bytes before the version byte, so the whole key is still to
        // be checked, and a match too close to the end is not a whole key.
        if (last - at >= std::ptrdiff_t{KLV::keySize} && Packs::isPartitionPack(KLV::Key(at)))
            offsets.push_back(start + (at - bytes.data()));
    }
    return offsets;
}

// Equal offsets count as out of order too, since the searches by offset need strictly rising
// entries.
bool isAscending(const RandomIndexPack& pack)
{
    const auto isOutOfOrder = [](const auto& a, const auto& b) { return a.byteOffset >= b.byteOffset; };
    return std::adjacent_find(pack.entries.begin(), pack.entries.end(), isOutOfOrder) == pack.entries.end();
}

} // namespace

Reader2::Reader2(DataIO::RandomAccessDataSource& source, MetaMetadata::Dictionary_ptr dictionary)
    : m_source(source), m_dictionary(std::move(dictionary)), m_klvReader(source)
{
}

Reader2::~Reader2() = default;

// May move the source. With 1000 bytes known, a position of 1500 and nothing remaining, the sum
// would give 1500; going back to 1000 first lets the source report what really follows.
std::uint64_t Reader2::availableSize()
{
    // A source that grows may let its position run ahead of its data, and then reports nothing as remaining.
    if (m_source.remaining() == 0 && m_source.absoluteOffset() > m_knownSize)
        m_source.seek(m_knownSize);
    const std::uint64_t remaining = m_source.remaining();
    return m_knownSize = m_source.absoluteOffset() + remaining;
}

KLV::Packet Reader2::klvAt(std::uint64_t offset)
{
    // Asks for the key and the first byte of the length; a length field that takes more bytes is
    // left to the parser.
    if (!holds(offset + KLV::keySize + 1))
        throwDataEndsAt(m_knownSize, "before the KLV key at offset " + std::to_string(offset) + " is complete");
    KLV::Reader reader(m_source);
    reader.seek(offset);
    const std::optional<KLV::Packet> packet = KLV::parseAt(L"KLV", offset, [&] { return reader.peekNextKLV(); });
    if (!packet)
        throwDataEndsAt(offset, "where a KLV key is due");
    return *packet;
}

KLV::Packet Reader2::wholeKLVAt(std::uint64_t offset)
{
    const KLV::Packet packet = klvAt(offset);
    requireValue(packet);
    return packet;
}

void Reader2::requireValue(const KLV::Packet& packet)
{
    if (!holds(packet.endAbsoluteOffset()))
        throwDataEndsAt(m_knownSize, "inside the KLV at offset " + std::to_string(packet.keyAbsoluteOffset()));
}

// `lastPartition()` cannot be null here, because it loads the header on its way.
void Reader2::requireFooter()
{
    const Partition* last = lastPartition();
    if (!last->partitionPack().isFooter())
        throwDataEndsAt(m_knownSize, "before the footer partition");
    last->indexArea();
}

std::optional<KLV::Packet> Reader2::probeKLVAt(std::uint64_t offset)
{
    // Offsets worked out from pack fields can be any 64-bit number; this bound keeps the sum from
    // wrapping round to a small one that seems to be held.
    if (offset > INT64_MAX || !holds(offset + KLV::keySize + 1))
        return std::nullopt;
    // Only these three failures mean that no packet is here; any other exception reaches the
    // caller.
    try {
        return klvAt(offset);
    } catch (const Exceptions::NotEnoughData&) {
    } catch (const Exceptions::KeyNotFound&) {
    } catch (const Exceptions::InvalidLength&) {
    }
    return std::nullopt;
}

std::unique_ptr<PartitionPack> Reader2::loadPartitionPack(KLV::Packet& packet)
{
    return std::make_unique<PartitionPack>(packet);
}

// Looks in the map first, so a pack already met is not parsed again and pointers to its partition
// stay valid. The value must be wholly there, which callers check beforehand.
Partition& Reader2::partitionOf(KLV::Packet pack)
{
    const std::uint64_t offset = pack.keyAbsoluteOffset();
    if (const auto known = m_partitions.find(offset); known != m_partitions.end())
        return known->second;
    // The pack is parsed before anything is inserted, so one that throws leaves no entry behind.
    return m_partitions.try_emplace(offset, *this, pack, loadPartitionPack(pack)).first->second;
}

// Null means that no complete partition pack stands here. A complete one that cannot be parsed
// still throws, which `partitionAtOffset` relies on.
Partition* Reader2::probePartition(std::uint64_t offset)
{
    if (const auto known = m_partitions.find(offset); known != m_partitions.end())
        return &known->second;
    const std::optional<KLV::Packet> packet = probeKLVAt(offset);
    if (!packet || !Packs::isPartitionPack(packet->key()) || !holds(packet->endAbsoluteOffset()))
        return nullptr;
    return &partitionOf(*packet);
}

// Works in file offsets throughout, as `runIn()` calls this method and would recurse. `m_header`
// is set only after the kind is checked, so a failed call is tried again in full.
Partition* Reader2::headerPartition()
{
    if (!m_header) {
        const KLV::Packet pack = klvAt(findHeader());
        // No pack is that long, so the rest of it is not still to be written: the pack refuses it as damaged.
        if (pack.length() <= PartitionPack::maximumValueSize)
            requireValue(pack);
        Partition& first = partitionOf(pack);
        if (first.partitionPack().partitionKind != PartitionPack::PartitionKind::Header)
            throw Exceptions::InvalidFormat("The first partition, at offset " + std::to_string(first.offset()) +
                                            ", is not a header partition.");
        m_header = &first;
    }
    return m_header;
}

std::uint64_t Reader2::findHeader()
{
    // A key that begins at the last allowed offset, 65535, still has to fit in the range searched.
    constexpr std::uint64_t searchEnd = maximumRunIn + KLV::keySize;
    // Tries the very start first, so that a file without a run-in costs a read of one key instead
    // of 64 KiB.
    for (const std::uint64_t end : {std::uint64_t{KLV::keySize}, searchEnd}) {
        const std::vector<std::uint64_t> keys = findPartitionKeys(m_source, 0, std::min(end, availableSize()));
        if (!keys.empty())
            return keys.front();
    }
    // While the data is shorter than the range searched, a header may still come; after that the
    // answer is final.
    if (m_knownSize < searchEnd)
        throwDataEndsAt(m_knownSize, "before any header partition");
    throw Exceptions::InvalidFormat("This is not an MXF file: its first 64 KiB hold no header partition.");
}

// With a run-in of 100 bytes, a pack at file offset 5100 must name 5000 as its own place to be
// accepted.
Partition* Reader2::partitionAtOffset(std::uint64_t offset)
{
    if (offset < runIn())
        return nullptr;
    // Must be asked before the probe, which adds the partition to the map.
    const bool wasKnown = m_partitions.contains(offset);
    Partition* partition = nullptr;
    try {
        partition = probePartition(offset);
    } catch (const Exceptions::InvalidLength&) {
        return nullptr;
    }
    // Essence may hold what looks like a pack, even a whole MXF file.
    if (partition && !wasKnown && partition->partitionPack().thisPartition != offset - runIn()) {
        // Only an entry that this call added is erased; others may already be pointed to by
        // `m_header`, by `m_next` or by callers.
        m_partitions.erase(offset);
        return nullptr;
    }
    return partition;
}

// Last by offset, not by time of loading. Null only while no pack has been loaded.
Partition* Reader2::lastLoadedPartition() const
{
    return m_partitions.empty() ? nullptr : const_cast<Partition*>(&m_partitions.rbegin()->second);
}

Partition* Reader2::footerPartition()
{
    // Also makes sure that the header is loaded, without which `lastLoadedPartition()` could be
    // null below.
    const std::uint64_t statedOffset = headerPartition()->partitionPack().footerPartition;
    // Goes from the cheapest source to the dearest. A successful `loadRIP()` has already put the
    // footer in the map, and a stated offset of 0 means that the header names none.
    if (!lastLoadedPartition()->partitionPack().isFooter() && !loadRIP() && statedOffset != 0)
        probePartition(runIn() + statedOffset);
    Partition* last = lastLoadedPartition();
    return last->partitionPack().isFooter() ? last : nullptr;
}

Partition* Reader2::lastPartition(std::uint64_t window)
{
    if (Partition* footer = footerPartition())
        return footer;
    const std::uint64_t size = availableSize();
    // The minimum keeps a window larger than the file from wrapping: 1000 bytes and a window of
    // 4096 give 0.
    const std::uint64_t windowStart = size - std::min(size, window);
    Partition* known = lastLoadedPartition();
    // What lies before `m_searchedUpTo` has been walked from the last known partition without
    // meeting another, so the scan need not go there.
    if (Partition* later = searchBackwards(size, std::max(windowStart, known->m_searchedUpTo)))
        return later;
    return known->offset() >= windowStart ? known : nullptr;
}

// Scans chunk by chunk from the end. From 600 KiB down to 0 the chunks begin at 344, 88 and 0 KiB.
Partition* Reader2::searchBackwards(std::uint64_t from, std::uint64_t downTo)
{
    for (std::uint64_t end = from; end > downTo;) {
        const std::uint64_t start = end - std::min(end - downTo, searchChunkSize);
        // Each range reaches one byte less than a key past its chunk, so a key across the border
        // is found, while one that begins at `end` is not found twice.
        const std::vector<std::uint64_t> keys =
            findPartitionKeys(m_source, start, std::min(from, end + KLV::keySize - 1));
        for (const std::uint64_t key : std::views::reverse(keys)) {
            if (Partition* partition = partitionAtOffset(key))
                return partition;
        }
        end = start;
    }
    return nullptr;
}

Partition* Reader2::lastPartition()
{
    if (Partition* footer = footerPartition())
        return footer;
    Partition* last = lastLoadedPartition();
    while (Partition* next = nextPartition(*last))
        last = next;
    return last;
}

// A null result is not final: it is looked for again at the next call, when the file may have
// grown or the limit may be higher.
Partition* Reader2::nextPartition(const Partition& partition, std::uint64_t searchLimit)
{
    if (partition.m_next || partition.partitionPack().isFooter())
        return partition.m_next;

    // Without essence the walk is a few steps, and it trusts nothing that a writer can get wrong.
    Partition* next = partition.partitionPack().bodySID == 0 ? nextByWalking(partition, searchLimit) : nullptr;
    if (!next)
        next = nextByRIP(partition);
    if (!next)
        next = nextByBackPointers(partition);
    // The last resort, as it may have to step over every packet of the essence. For a partition
    // without essence it goes on from where the first walk stopped.
    if (!next)
        next = nextByWalking(partition, searchLimit);
    return partition.m_next = next;
}

Partition* Reader2::nextByRIP(const Partition& partition)
{
    if (!loadRIP())
        return nullptr;
    const auto isAfter = [](std::uint64_t offset, const auto& entry) { return offset < entry.byteOffset; };
    // Finds the first entry strictly after this partition. With a run-in of 100 and entries 0,
    // 5000 and 9000, the partition at 5100 leads to a probe at 9100.
    const auto entry =
        std::upper_bound(m_rip->entries.begin(), m_rip->entries.end(), partition.offset() - runIn(), isAfter);
    return entry == m_rip->entries.end() ? nullptr : probePartition(runIn() + entry->byteOffset);
}

/// Each pack points to the one before it, so any later partition leads back to the one that is sought.
Partition* Reader2::nextByBackPointers(const Partition& partition)
{
    // Called for its effect: a footer that can be found enters the map and gives the chain a place
    // to start.
    footerPartition();
    const auto nearest = m_partitions.upper_bound(partition.offset());
    for (Partition* later = nearest == m_partitions.end() ? nullptr : &nearest->second; later;) {
        const std::uint64_t previous = runIn() + later->partitionPack().previousPartition;
        if (previous == partition.offset())
            return later;
        // Follows a pointer only if it lies strictly between the two partitions, so the offset
        // falls at each step and wrong pointers cannot make a loop.
        later = previous > partition.offset() && previous < later->offset() ? probePartition(previous) : nullptr;
    }
    return nullptr;
}

// `m_searchedUpTo` moves only past complete packets, so a later call resumes at the packet where
// this one stopped.
Partition* Reader2::nextByWalking(const Partition& partition, std::uint64_t searchLimit)
{
    while (partition.m_searchedUpTo <= searchLimit) {
        const std::optional<KLV::Packet> packet = probeKLVAt(partition.m_searchedUpTo);
        if (!packet || !holds(packet->endAbsoluteOffset()))
            break;
        if (Packs::isPartitionPack(packet->key()))
            return &partitionOf(*packet);
        // A clip that is being written has no length yet.
        if (packet->length() == 0 && !probeKLVAt(packet->endAbsoluteOffset()))
            break;
        partition.m_searchedUpTo = packet->endAbsoluteOffset();
    }
    return nullptr;
}

Partition* Reader2::nextBodyPartition(const Partition& partition, std::uint32_t bodySID)
{
    Partition* next = nextPartition(partition);
    while (next && next->partitionPack().bodySID != bodySID)
        next = nextPartition(*next);
    return next;
}

Partition* Reader2::previousPartition(const Partition& partition)
{
    if (partition.offset() <= runIn())
        return nullptr;
    const std::uint64_t stated = runIn() + partition.partitionPack().previousPartition;
    // The result is not needed; a partition found here is in the map for the lookup below.
    if (stated < partition.offset())
        probePartition(stated);

    // A wrong pointer only makes the way forward from the nearest known partition longer.
    Partition* previous = &std::prev(m_partitions.lower_bound(partition.offset()))->second;
    for (Partition* next; (next = nextPartition(*previous)) && next->offset() < partition.offset();)
        previous = next;
    return previous;
}

Partition* Reader2::previousIndexPartition(const Partition& partition, std::uint32_t indexSID)
{
    Partition* previous = previousPartition(partition);
    while (previous && previous->partitionPack().indexSID != indexSID)
        previous = previousPartition(*previous);
    return previous;
}

// Starts from the best partition the index pack offers, or the header, and goes forward until the
// byte falls before the next partition.
Partition* Reader2::partitionHolding(std::uint32_t bodySID, std::uint64_t streamOffset)
{
    Partition* partition = lastBodyPartitionByRIP(bodySID, streamOffset);
    if (!partition)
        partition = headerPartition();
    for (; partition; partition = nextPartition(*partition)) {
        const PartitionPack& pack = partition->partitionPack();
        if (pack.bodySID != bodySID)
            continue;
        // The partitions of a stream are taken to rise in `bodyOffset`, so one that begins beyond
        // the byte ends the search.
        if (pack.bodyOffset > streamOffset || streamOffset - pack.bodyOffset > INT64_MAX)
            return nullptr;
        // With a body offset of 1000 and essence from 6000, stream byte 1500 is at 6500; if the
        // next partition starts at 6400, the search goes on.
        const std::uint64_t fileOffset = partition->essenceStart() + (streamOffset - pack.bodyOffset);
        // The limit spares walking beyond the byte sought.
        const Partition* next = nextPartition(*partition, fileOffset);
        if (!next || fileOffset < next->offset())
            return holds(fileOffset + 1) ? partition : nullptr;
    }
    return nullptr;
}

/// Bisects the list, so that a seek in a long file reads a handful of packs.
Partition* Reader2::lastBodyPartitionByRIP(std::uint32_t bodySID, std::uint64_t streamOffset)
{
    if (!loadRIP())
        return nullptr;
    std::vector<RandomIndexPack::Entry> entries = m_rip->entries;
    std::erase_if(entries, [=](const auto& entry) { return entry.bodySID != bodySID; });

    Partition* last = nullptr;
    for (std::size_t low = 0, high = entries.size(); low < high;) {
        const std::size_t middle = (low + high) / 2;
        Partition* candidate = probePartition(runIn() + entries[middle].byteOffset);
        const PartitionPack* pack = candidate ? &candidate->partitionPack() : nullptr;
        // For body offsets 0, 1000 and 2000 and stream offset 1500, the second is kept, the third
        // refused. An unreadable pack steers towards the front, which at worst gives an earlier
        // start for `partitionHolding`.
        if (pack && pack->bodySID == bodySID && pack->bodyOffset <= streamOffset) {
            last = candidate;
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return last;
}

bool Reader2::loadRIP()
{
    if (m_rip)
        return true;
    const std::uint64_t size = availableSize();
    std::uint8_t overallLength[4];
    // A search that failed is not repeated until the size changes.
    if (size == m_sizeWithoutRIP || size < sizeof overallLength)
        return false;

    KLV::Value(m_source, sizeof overallLength, size - sizeof overallLength).readValue(overallLength);
    // The pack ends with its own overall length: in 10000 bytes, a length of 60 puts its key at
    // 9940.
    const std::uint32_t length = DataIO::ByteReader(overallLength).u32();
    if (length <= size && adoptRIP(size - length))
        return true;
    m_sizeWithoutRIP = size;
    return false;
}

bool Reader2::loadRipFromFooter()
{
    if (loadRIP())
        return true;
    const Partition* last = lastPartition();
    // In the footer, the place where essence would start is where the pack follows.
    return last->partitionPack().isFooter() && adoptRIP(last->essenceStart());
}

// Sets `m_rip` only when all checks have passed, so the searches can rely on entries that rise
// from the header at 0 to a footer.
bool Reader2::adoptRIP(std::uint64_t offset)
{
    const std::optional<KLV::Packet> packet = probeKLVAt(offset);
    if (!packet || !Types::equalIgnoringVersion(packet->key(), RandomIndexPack::key) ||
        !holds(packet->endAbsoluteOffset()))
        return false;

    const DataIO::Slice value = packet->value().readSlice();
    RandomIndexPack pack;
    try {
        pack = RandomIndexPack::parse({value.data(), value.size()});
    } catch (const Exceptions::InvalidLength&) {
        return false;
    }
    if (pack.entries.empty() || pack.entries.front().byteOffset != 0 || !isAscending(pack))
        return false;
    // This probe also loads the footer, on which `footerPartition()` depends after a successful
    // `loadRIP()`.
    const Partition* last = probePartition(runIn() + pack.entries.back().byteOffset);
    if (!last || !last->partitionPack().isFooter())
        return false;
    m_rip = std::make_shared<const RandomIndexPack>(std::move(pack));
    return true;
}

} // namespace MXF::SDK::MXFIO
