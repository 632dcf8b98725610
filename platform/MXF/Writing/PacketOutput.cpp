/*
 * Writes the pieces of KLV packets to a sink: keys with their lengths, values slice by slice, and
 * fill items that close a gap of a given size. A key and its length are put together on the stack
 * and go out in one write.
 */
#include "platform/MXF/Writing/PacketOutput.h"

#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/Types/Enforce.h"

#include <algorithm>

namespace MXF::SDK::KLV {

void writeKeyAndLength(DataIO::DataSink& sink, const Key& key, std::uint64_t length, std::size_t size)
{
    std::uint8_t bytes[keySize + ByteCoders::maxBERSize];
    std::copy_n(key.rawBuffer(), keySize, bytes);
    // The length field takes whatever the key leaves of the size, so the size must exceed keySize
    // and fit the buffer.
    ByteCoders::codeBER(length, size - keySize, bytes + keySize);
    sink.write(bytes, size);
}

void writeChain(DataIO::DataSink& sink, const DataIO::Chain& chain)
{
    for (const DataIO::Slice& slice : chain) {
        if (!slice.empty())
            sink.writeSlice(slice);
    }
}

std::uint64_t writeFillKeyAndLength(DataIO::DataSink& sink, std::uint64_t size)
{
    if (size == 0)
        return 0;
    MXF_ENFORCE(isFillable(size), Exceptions::InvalidLength, "There is no room for a fill item.");
    // The header counts towards the size: with a one-byte length, a gap of 20 bytes takes 17 of
    // header and 3 of value.
    const std::size_t headerSize = size < minimumFillSize ? keySize + 1 : keyAndLengthSize(size);
    writeKeyAndLength(sink, fillItemKey(), size - headerSize, headerSize);
    return size - headerSize;
}

void writeFill(DataIO::DataSink& sink, std::uint64_t size)
{
    sink.writeZeros(writeFillKeyAndLength(sink, size));
}

void seekTo(DataIO::RandomAccessDataSink& sink, std::uint64_t offset)
{
    MXF_ENFORCE(sink.absoluteOffset() == offset || sink.seek(offset) == offset, Exceptions::IOError,
                "The target cannot be positioned at offset " + std::to_string(offset) + ".");
}

} // namespace MXF::SDK::KLV
