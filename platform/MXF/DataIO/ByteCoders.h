#pragma once

#include "platform/MXF/DataIO/ByteReader.h"

#include <cstddef>
#include <cstdint>

namespace MXF::SDK::ByteCoders {

inline constexpr std::size_t maxBERSize = 9;

/// The fewest bytes that code a length in BER.
std::size_t minimumBERSize(std::uint64_t length);

/// The size of the BER length that starts with this byte. Throws `InvalidLength` for the indefinite form and for
/// more than 64 bits.
std::size_t berSizeFromFirstByte(std::uint8_t firstByte);

/// Codes a length in exactly `byteCount` bytes; throws `InvalidLength` if they cannot hold it.
void codeBER(std::uint64_t length, std::size_t byteCount, std::uint8_t* destination);
std::uint64_t decodeBER(DataIO::ByteReader& reader);

/// Overwrites the bits from `bitOffset` (0 to 7) on with the unsigned Exp-Golomb code of the value.
void encodeExpGolomb(std::uint8_t* destination, std::uint64_t size, std::uint32_t value, unsigned bitOffset);

} // namespace MXF::SDK::ByteCoders
