#pragma once

#include "platform/MXF/DataIO/SyncWordFinder.h"

namespace Vantrel::Processors {

/// 00 00 01, and that with the byte which says what follows.
inline constexpr std::size_t startCodePrefixSize = 3;
inline constexpr std::size_t startCodeSize = 4;

/// The offset of the first prefix at or after `from`, or the size of the bytes if there is none.
inline std::size_t findStartCode(std::span<const std::uint8_t> bytes, std::size_t from)
{
    using Finder = MXF::SDK::DataIO::SyncWordFinder;
    return from + Finder::search(bytes.subspan(from), Finder::startCodePrefix, Finder::prefixMask);
}

} // namespace Vantrel::Processors
