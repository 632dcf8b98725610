#pragma once

#include "platform/MXF/KLV/Packet.h"
#include "platform/MXF/Packs/PartitionPack.h"

#include <memory>
#include <optional>
#include <vector>

namespace MXF::SDK::Metadata {
class PartitionMetadata;
}

namespace MXF::SDK::MXFIO {

class Reader2;

/// One partition of a file, owned by its reader. All offsets are those of the source, with any run-in.
/// The parts after the pack are located when they are first asked for, by their keys where the pack's byte counts are
/// wrong. If the source ends before that is possible `NotEnoughData` is thrown, and the call may be repeated.
class Partition {
public:
    Partition(Reader2& reader, const KLV::Packet& packet, std::unique_ptr<Packs::PartitionPack> pack);

    const Packs::PartitionPack& partitionPack() const { return *m_pack; }

    /// Of the pack's key.
    std::uint64_t offset() const { return m_offset; }

    /// The space of the header metadata: from the primer pack to the end of the fill after the sets. Equal if none.
    std::uint64_t headerMetadataStart() const { return metadataArea().start; }
    std::uint64_t headerMetadataEnd() const { return metadataArea().end; }

    /// Reads the header metadata anew; null if there is none.
    std::shared_ptr<Metadata::PartitionMetadata> loadHeaderMetadata() const;

    std::uint64_t indexStart() const { return indexArea().start; }

    /// The index table segments, in file order.
    const std::vector<KLV::Packet>& indexTableSegmentKLVs() const { return indexArea().segments; }

    /// Where the stream offset `bodyOffset` of the pack lies: after the index and all fill.
    std::uint64_t essenceStart() const { return indexArea().end; }

private:
    friend class Reader2;

    struct MetadataArea {
        std::uint64_t start;
        std::uint64_t end;
    };

    struct IndexArea {
        std::uint64_t start;
        std::uint64_t end;
        std::vector<KLV::Packet> segments;
    };

    const MetadataArea& metadataArea() const;
    const IndexArea& indexArea() const;
    bool isEndOfMetadata(std::uint64_t offset) const;
    std::uint64_t findEndOfMetadata(std::uint64_t start) const;
    std::uint64_t skipFillAndDarkPackets(std::uint64_t offset) const;

    Reader2& m_reader;
    std::unique_ptr<Packs::PartitionPack> m_pack;
    std::uint64_t m_offset;
    std::uint64_t m_packEnd;
    mutable std::optional<MetadataArea> m_metadataArea;
    mutable std::optional<IndexArea> m_indexArea;

    // What the reader has learnt about the partition that follows.
    mutable Partition* m_next = nullptr;
    mutable std::uint64_t m_searchedUpTo;
};

/// Whether the key is that of an essence element, in the generic container or in a private one.
bool isEssenceElement(const KLV::Key& key);

} // namespace MXF::SDK::MXFIO
