#pragma once

#include "platform/Codecs/Kestrix/Required.h"

#include <algorithm>
#include <array>
#include <bit>

namespace codecs {

/// The first row of a table whose `item` begins the item designator (bytes 8 to 15) of the essence coding label that
/// the query holds at `path`.
template <class Row, std::size_t count>
const Row& rowOfCodingLabel(const Row (&table)[count], const IKXNode& query, const std::string& path)
{
    const auto label = std::bit_cast<std::array<char, 16>>(required<_uzoUID>(query, path));
    const std::string_view item(label.data() + 8, 8);
    const auto row =
        std::find_if(table, table + count, [item](const Row& known) { return item.starts_with(known.item); });
    if (row == table + count || !std::string_view(label.data(), 4).starts_with("\x06\x0E\x2B\x34"))
        throw CodecError("No decoder is known for the essence coding label.");
    return *row;
}

} // namespace codecs
