#include "platform/MXF/DataIO/ByteCoders.h"

#include "platform/MXF/DataIO/BitWriter.h"
#include "platform/MXF/Types/Enforce.h"

#include <bit>
#include <string>

namespace MXF::SDK::ByteCoders {
namespace {

constexpr std::uint8_t longForm = 0x80;

}

std::size_t minimumBERSize(std::uint64_t length)
{
    return length < longForm ? 1 : 1 + (std::bit_width(length) + 7) / 8;
}

std::size_t berSizeFromFirstByte(std::uint8_t firstByte)
{
    if (firstByte < longForm)
        return 1;
    const std::size_t size = 1 + firstByte - longForm;
    if (size == 1 || size > maxBERSize) {
        throw Exceptions::InvalidLength("Invalid BER length: its first byte " + std::to_string(firstByte) +
                                        " gives no length of 1 to " + std::to_string(maxBERSize - 1) + " bytes.");
    }
    return size;
}

void codeBER(std::uint64_t length, std::size_t byteCount, std::uint8_t* destination)
{
    MXF_ENFORCE(byteCount >= minimumBERSize(length) && byteCount <= maxBERSize, Exceptions::InvalidLength,
                "The length does not fit a BER field of that size.");
    destination[0] = static_cast<std::uint8_t>(byteCount == 1 ? length : longForm + byteCount - 1);
    for (std::size_t i = byteCount - 1; i > 0; --i, length >>= 8)
        destination[i] = static_cast<std::uint8_t>(length);
}

std::uint64_t decodeBER(DataIO::ByteReader& reader)
{
    const std::uint8_t firstByte = reader.u8();
    const std::size_t size = berSizeFromFirstByte(firstByte);
    return size == 1 ? firstByte : reader.read<std::uint64_t>(size - 1);
}

void encodeExpGolomb(std::uint8_t* destination, std::uint64_t size, std::uint32_t value, unsigned bitOffset)
{
    const std::uint64_t code = std::uint64_t{value} + 1;
    const unsigned codeBits = std::bit_width(code);
    MXF_ENFORCE(bitOffset < 8, Exceptions::IndexOutOfBounds, "Bit offset cannot exceed 8 value");
    MXF_ENFORCE((bitOffset + 2 * codeBits - 1 + 7) / 8 <= size, Exceptions::InvalidLength,
                "Encoded Golomb value does not fit into given buffer");
    DataIO::BitWriter writer(destination, size);
    writer.seek(bitOffset);
    writer.writeNumber(0, codeBits - 1);
    writer.writeNumber(code, codeBits);
}

} // namespace MXF::SDK::ByteCoders
