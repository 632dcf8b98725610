#pragma once

#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/KLV/Keys.h"

#include <vector>

/// The two codings that MXF allows for local sets: two-byte tags, with lengths of two bytes or in BER. Byte 5 of the
/// set's key tells which.
namespace MXF::SDK::KLV {

bool isLocalSet(const Key& key);

/// Whether the key has the same meaning as the reference, whatever its coding and registry version.
bool isSameSet(const Key& key, const Key& reference);

/// Reads the length that follows an item's tag.
std::uint64_t readItemLength(DataIO::ByteReader& reader, const Key& setKey);

/// Throws `InvalidLength` for a value that the coding cannot hold.
void appendItem(std::vector<std::uint8_t>& setValue, const Key& setKey, std::uint16_t tag,
                std::span<const std::uint8_t> value);

/// The count and the item size with which arrays and batches begin.
struct BatchHeader {
    static constexpr std::size_t size = 8;

    /// Throws `InvalidLength` unless the reader holds all the items, each of at least `minimumItemSize` bytes.
    static BatchHeader read(DataIO::ByteReader& reader, std::size_t minimumItemSize = 1);

    std::uint32_t count = 0;
    std::uint32_t itemSize = 0;
};

} // namespace MXF::SDK::KLV
