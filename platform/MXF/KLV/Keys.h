#pragma once

#include "platform/MXF/Types/UniversalLabel.h"

#include <cstddef>
#include <cstdint>

namespace MXF::SDK::KLV {

using Key = Types::UniversalLabel;

inline constexpr std::size_t keySize = Key::size();

/// Whether the key starts with 06 0E 2B 34.
bool isSMPTEKey(const Key& key);

/// Whether the key is a UUID in the form that ST 377-1 gives one where a UL may stand: its halves exchanged, so that
/// the first byte has its top bit set, which no UL's has. Private sets of some writers have such keys.
bool isUUIDKey(const Key& key);

/// Whether 16 bytes can begin a KLV packet, which a decoder must skip by its length where it does not know the key.
bool isKLVKey(const Key& key);

/// Whether this is the fill key, of any registry version.
bool isFillItem(const Key& key);

/// The fill key that this process writes.
Key fillItemKey();

/// Chooses its registry version: 2, the default, as in ST 377-1, or 1 as in early files.
void fillItemKey(std::uint8_t version);

} // namespace MXF::SDK::KLV
