#pragma once

#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/KLV/Packet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace MXF::SDK::KLV {

/// Walks the packets of a source, which must outlive it. It keeps a position of its own, so values need not be read
/// and others may move a source that can seek.
///
/// Where the data ends between two packets there is no packet. Where it ends inside one, `NotEnoughData` is thrown
/// and the call can be repeated when the source has grown. Bytes that are no key (`isKLVKey`) throw `KeyNotFound`, a
/// malformed length `InvalidLength`.
class Reader {
public:
    /// Starts at the source's present offset.
    explicit Reader(DataIO::DataSource& source) : m_source(source), m_offset(source.absoluteOffset()) {}
    explicit Reader(DataIO::RandomAccessDataSource& source)
        : m_source(source), m_seekable(&source), m_offset(source.absoluteOffset())
    {
    }

    std::optional<Key> peekNextKey();
    std::optional<Packet> peekNextKLV();
    std::optional<Packet> nextKLV();

    /// Where the next key is due.
    std::uint64_t absoluteOffset() const { return m_offset; }
    void seek(std::uint64_t offset);

    DataIO::DataSource& source() const { return m_source; }

private:
    bool readHeader(std::size_t size);

    DataIO::DataSource& m_source;
    /// The source, where its type says that it can seek, so that moving it takes no look-up at every packet.
    DataIO::RandomAccessible* m_seekable = nullptr;
    std::uint64_t m_offset;
    std::array<std::uint8_t, keySize + ByteCoders::maxBERSize> m_header{};
    std::size_t m_headerSize = 0; ///< As much of the next packet's key and length as has been read.
};

} // namespace MXF::SDK::KLV
