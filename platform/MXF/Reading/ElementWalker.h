#pragma once

#include "platform/MXF/Reading/ContentStorageReader.h"

namespace MXF::SDK::MXFIO {

/// A place among the essence elements of one container, which moves over system items, fill, metadata, index segments
/// and the partitions of other streams. It is a value: a copy is a bookmark.
class ElementWalker {
public:
    /// At the start of the container, or at a file offset in one of its partitions.
    explicit ElementWalker(ContentStorageReader& container) : m_container(&container) {}
    ElementWalker(ContentStorageReader& container, const Partition& partition, std::uint64_t offset)
        : m_container(&container), m_partition(&partition), m_offset(offset)
    {
    }

    /// The next element of any of the container's tracks, whose value need not be there yet; nothing at the footer.
    /// Throws `NotEnoughData` where the data ends before that, and `KeyNotFound` where bytes hold no packet.
    std::optional<KLV::Packet> peek();
    void advance(const KLV::Packet& peeked) { m_offset = peeked.endAbsoluteOffset(); }

    /// Of the element that has been peeked at.
    const Partition& partition() const { return *m_partition; }
    std::uint64_t streamOffset() const;
    /// In the file, of what is peeked at next.
    std::uint64_t offset() const { return m_offset; }

    /// Where the last essence element that belongs to no track of the container, or packet whose key is no SMPTE
    /// label, was passed over since the walker was made or they were forgotten: its key may be damaged.
    std::optional<std::uint64_t> strayElementAt() const { return m_strayElementAt; }
    void forgetStrayElements() { m_strayElementAt.reset(); }

private:
    void enter(const Partition& partition);
    KLV::Packet packetAt(Reader2& reader) const;

    ContentStorageReader* m_container;
    const Partition* m_partition = nullptr;
    std::uint64_t m_offset = 0;
    std::optional<std::uint64_t> m_strayElementAt;
};

} // namespace MXF::SDK::MXFIO
