#pragma once

#include "platform/MXF/KLV/Keys.h"

#include <cstdint>
#include <span>
#include <vector>

namespace MXF::SDK::KLV {

/// The size of the length field of packs, sets and fill items, as ST 377-1 recommends it.
inline constexpr std::size_t usualBERSize = 4;
inline constexpr std::size_t minimumFillSize = keySize + usualBERSize;

/// The size of key and length for a value, with the usual length field where that suffices.
std::size_t keyAndLengthSize(std::uint64_t length);

/// The system copies bytes between memory and a file fastest when they lie at the same place within a line of this
/// many bytes in both: out of place, its copy into the pages of a file took some twice the time.
inline constexpr std::size_t lineSize = 64;

/// Where a value of `length` bytes begins within a line as a writer puts it, the key at the start of a line (every
/// grid of the essence is a multiple of a line): blocks that are to be written hold their values there.
std::size_t placeInLine(std::uint64_t length);

/// Appends a whole packet. The length field grows beyond the usual size if it must.
void appendKLV(std::vector<std::uint8_t>& bytes, const Key& key, std::span<const std::uint8_t> value);

/// Appends a fill item of `totalSize` bytes, key and length included: 0 for none, else 17 or more.
void appendFill(std::vector<std::uint8_t>& bytes, std::uint64_t totalSize);

/// The size of the smallest fill item, or 0, that leads from an offset to a multiple of the KAG.
std::uint64_t fillSizeToGrid(std::uint64_t offset, std::uint32_t kagSize);

} // namespace MXF::SDK::KLV
