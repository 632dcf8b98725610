#include "platform/MXF/Writing/PacketOutput.h"

#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/DataIO/Slice.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/Types/Enforce.h"

#include <algorithm>

namespace MXF::SDK::KLV {

std::size_t keyAndLengthSize(std::uint64_t length)
{
    return keySize + std::max(usualBERSize, ByteCoders::minimumBERSize(length));
}

void writeKeyAndLength(DataIO::DataSink& sink, const Key& key, std::uint64_t length, std::size_t size)
{
    std::uint8_t bytes[keySize + ByteCoders::maxBERSize];
    std::copy_n(key.rawBuffer(), keySize, bytes);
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

namespace {

/// Zeros shared by every fill that is written. Not const, so that they take no room in the library's file; nothing
/// writes to them, so that their pages stay the system's one page of zeros.
///
/// The block is never destroyed (a sink may still hold a slice of it while the process exits), so it keeps no count:
/// the writer takes a slice of it for every fill and the write-behind thread lets go of each, and one counter for
/// both would pass between their cores at every fill. It always reports itself shared, so nobody writes to it.
class Zeros final : public DataIO::Block {
public:
    static const DataIO::Slice& slice()
    {
        static const DataIO::Slice& zeros = *new DataIO::Slice(DataIO::BlockHolder(new Zeros));
        return zeros;
    }

    std::uint8_t* buffer() override { return m_bytes; }
    const std::uint8_t* buffer() const override { return m_bytes; }
    std::uint64_t size() const override { return sizeof m_bytes; }
    int addRef() override { return alwaysShared; }
    int removeRef() override { return alwaysShared; }

private:
    static constexpr int alwaysShared = 2;
    static std::uint8_t m_bytes[256 * 1024];
};

std::uint8_t Zeros::m_bytes[256 * 1024];

} // namespace

void writeZeros(DataIO::DataSink& sink, std::uint64_t count)
{
    // As slices, which a sink that keeps them passes on without a copy: the header of some flavours reserves
    // megabytes of fill.
    const DataIO::Slice& zeros = Zeros::slice();
    while (count > 0) {
        const std::uint64_t size = std::min(count, zeros.size());
        sink.writeSlice(zeros.subSlice(0, size));
        count -= size;
    }
}

std::uint64_t writeFillKeyAndLength(DataIO::DataSink& sink, std::uint64_t size)
{
    if (size == 0)
        return 0;
    MXF_ENFORCE(isFillable(size), Exceptions::InvalidLength, "There is no room for a fill item.");
    const std::size_t headerSize = size < minimumFillSize ? keySize + 1 : keyAndLengthSize(size);
    writeKeyAndLength(sink, fillItemKey(), size - headerSize, headerSize);
    return size - headerSize;
}

void writeFill(DataIO::DataSink& sink, std::uint64_t size)
{
    writeZeros(sink, writeFillKeyAndLength(sink, size));
}

void seekTo(DataIO::RandomAccessDataSink& sink, std::uint64_t offset)
{
    MXF_ENFORCE(sink.absoluteOffset() == offset || sink.seek(offset) == offset, Exceptions::IOError,
                "The target cannot be positioned at offset " + std::to_string(offset) + ".");
}

} // namespace MXF::SDK::KLV
