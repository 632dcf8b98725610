#pragma once

#include "platform/MXF/DataIO/DataSource.h"
#include "platform/MXF/KLV/Reader.h"
#include "platform/MXF/Metadata/Dictionary/Dictionary.h"
#include "platform/MXF/Packs/RandomIndexPack.h"
#include "platform/MXF/Reading/Partition.h"

#include <map>
#include <memory>

namespace MXF::SDK::MXFIO {

/// Finds the partitions of one MXF file, reading only those it is asked for, and owns them.
///
/// It never reads beyond the size that the source has at the time, and so never waits: on a file that is cut short or
/// still growing a search answers null and a read throws `NotEnoughData`, and both may be repeated when more has come.
/// The reader, and all that is built on it, is used by one thread at a time. Others may move the source between calls.
class Reader2 {
public:
    /// Reads nothing. The source must outlive the reader.
    explicit Reader2(DataIO::RandomAccessDataSource& source,
                     MetaMetadata::Dictionary_ptr dictionary = MetaMetadata::Dictionary::standard());
    virtual ~Reader2();
    Reader2(const Reader2&) = delete;
    Reader2& operator=(const Reader2&) = delete;

    DataIO::RandomAccessDataSource& source() const { return m_source; }
    const MetaMetadata::Dictionary_ptr& dictionary() const { return m_dictionary; }

    /// For the caller's own use; reading essence leaves it after the element last read.
    KLV::Reader& klvReader() { return m_klvReader; }

    /// Never null: throws `InvalidFormat` if no header partition follows a run-in of at most 64 KiB.
    Partition* headerPartition();

    /// The footer, if the random index pack or the header points to it or it has been met.
    Partition* footerPartition();

    /// The last partition if it starts within `window` bytes of the end of the data, or is a footer that is known.
    Partition* lastPartition(std::uint64_t window);

    /// The last partition there is so far. Where nothing points to it, this walks all packets after the last one known.
    Partition* lastPartition();

    /// The partition farthest into the file that has been read.
    Partition* lastLoadedPartition() const;

    /// Null unless a partition pack that names this offset stands there. Spares later searches the way up to it.
    Partition* partitionAtOffset(std::uint64_t offset);

    /// Null after the last. A search by walking packets gives up beyond the offset `searchLimit`.
    Partition* nextPartition(const Partition& partition, std::uint64_t searchLimit = UINT64_MAX);
    Partition* nextBodyPartition(const Partition& partition, std::uint32_t bodySID);

    Partition* previousPartition(const Partition& partition);
    Partition* previousIndexPartition(const Partition& partition, std::uint32_t indexSID);

    /// The partition that holds a byte of an essence container's stream, if it has been written.
    Partition* partitionHolding(std::uint32_t bodySID, std::uint64_t streamOffset);

    /// Looks for the random index pack at the end of the data, unless it is loaded. One that does not lead to the
    /// header and to a footer counts as none.
    bool loadRIP();

    /// The same, but also finds a pack that follows the footer and does not end the file.
    bool loadRipFromFooter();

    std::shared_ptr<const Packs::RandomIndexPack> rip() const { return m_rip; }

    /// The size of the source now, and whether that reaches an offset.
    std::uint64_t availableSize();
    bool holds(std::uint64_t end) { return end <= m_knownSize || end <= availableSize(); }

    /// The packet whose key stands at an offset. `klvAt` needs its key and length to be there, `wholeKLVAt` its value
    /// too; `probeKLVAt` gives nothing where `klvAt` would throw.
    KLV::Packet klvAt(std::uint64_t offset);
    KLV::Packet wholeKLVAt(std::uint64_t offset);
    std::optional<KLV::Packet> probeKLVAt(std::uint64_t offset);

    /// These throw `NotEnoughData` unless all of the packet, or all of a footer partition, is there.
    void requireValue(const KLV::Packet& packet);
    void requireFooter();

    /// The partition of a pack that has been met among the packets.
    Partition& partitionOf(KLV::Packet pack);

protected:
    /// Parses a pack; an override may repair one.
    virtual std::unique_ptr<Packs::PartitionPack> loadPartitionPack(KLV::Packet& packet);

    /// Called once for a partition whose index segments do not take the space that its pack states.
    virtual void indexByteCountErrorConcealed(const Partition*) const {}

private:
    friend class Partition;

    std::uint64_t runIn() { return headerPartition()->offset(); }
    std::uint64_t findHeader();
    Partition* probePartition(std::uint64_t offset);
    Partition* searchBackwards(std::uint64_t from, std::uint64_t downTo);
    Partition* nextByRIP(const Partition& partition);
    Partition* nextByBackPointers(const Partition& partition);
    Partition* nextByWalking(const Partition& partition, std::uint64_t searchLimit);
    Partition* lastBodyPartitionByRIP(std::uint32_t bodySID, std::uint64_t streamOffset);
    bool adoptRIP(std::uint64_t offset);

    DataIO::RandomAccessDataSource& m_source;
    MetaMetadata::Dictionary_ptr m_dictionary;
    KLV::Reader m_klvReader;
    std::uint64_t m_knownSize = 0;
    std::uint64_t m_sizeWithoutRIP = 0; ///< The size at which the last search for the pack failed.
    std::map<std::uint64_t, Partition> m_partitions;
    Partition* m_header = nullptr;
    std::shared_ptr<const Packs::RandomIndexPack> m_rip;
};

using Reader = Reader2;

} // namespace MXF::SDK::MXFIO
