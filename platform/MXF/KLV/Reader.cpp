/*
 * Reads keys and lengths into a header buffer that lasts until the position changes, so peeking
 * again reads no byte twice and a sequential source need not go back. nextKLV only advances the
 * position; the source itself is moved at the next header read.
 */
#include "platform/MXF/KLV/Reader.h"

#include "platform/MXF/Types/Enforce.h"

#include <limits>
#include <string>

namespace MXF::SDK::KLV {

std::optional<Key> Reader::peekNextKey()
{
    // Every packet has at least one byte of length, so it is fetched with the key.
    if (!readHeader(keySize + 1))
        return std::nullopt;
    const Key key(m_header.data());
    if (!isKLVKey(key))
        throw Exceptions::KeyNotFound("There is no KLV key at offset " + std::to_string(m_offset) + ".");
    return key;
}

std::optional<Packet> Reader::peekNextKLV()
{
    const std::optional<Key> key = peekNextKey();
    if (!key)
        return std::nullopt;

    const std::size_t berLength = ByteCoders::berSizeFromFirstByte(m_header[keySize]);
    // Cannot return false, as at least 17 bytes are held by now: it completes the header or
    // throws.
    readHeader(keySize + berLength);
    DataIO::ByteReader lengthField(m_header);
    const std::uint64_t length = ByteCoders::decodeBER(lengthField.skip(keySize));

    constexpr std::uint64_t largestOffset = std::numeric_limits<std::int64_t>::max();
    const std::uint64_t valueOffset = m_offset + keySize + berLength;
    // Subtracting avoids the overflow that adding a 64-bit length could cause.
    MXF_ENFORCE(length <= largestOffset - valueOffset, Exceptions::InvalidLength, "The KLV length exceeds any file.");
    return Packet(*key, berLength, m_offset, Value(m_source, length, valueOffset));
}

std::optional<Packet> Reader::nextKLV()
{
    std::optional<Packet> packet = peekNextKLV();
    if (packet)
        seek(packet->endAbsoluteOffset());
    return packet;
}

void Reader::seek(std::uint64_t offset)
{
    // Seeking to the present offset keeps the bytes already read.
    if (offset != m_offset)
        m_headerSize = 0;
    m_offset = offset;
}

bool Reader::readHeader(std::size_t size)
{
    if (m_headerSize >= size)
        return true;
    const std::uint64_t next = m_offset + m_headerSize;
    if (m_seekable ? moveTo(m_source, m_seekable, next) : moveTo(m_source, next)) {
        // A short read is counted too, so a repeated call fetches only the rest: with 10 of 17
        // bytes held, it asks for 7.
        m_headerSize += m_source.read(m_header.data() + m_headerSize, size - m_headerSize);
        if (m_headerSize == 0 || m_headerSize == size)
            return m_headerSize == size;
    }
    throw Exceptions::NotEnoughData("The data ends before the KLV key and length at offset " +
                                    std::to_string(m_offset) + " are complete.");
}

} // namespace MXF::SDK::KLV
