#pragma once

#include "platform/MXF/KLV/Keys.h"

#include <cstdint>
#include <span>
#include <vector>

namespace MXF::SDK::DataIO {
class DataSink;
}

namespace MXF::SDK::Packs {

/// The list of all partitions that may end a file (ST 377-1, 12).
struct RandomIndexPack {
    static constexpr KLV::Key key = "060e2b34.02050101.0d010201.01110100"_ul;

    struct Entry {
        std::uint32_t bodySID = 0;
        std::uint64_t byteOffset = 0; ///< From the header partition.

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    /// From the value of the pack; throws `InvalidLength`.
    static RandomIndexPack parse(std::span<const std::uint8_t> value);

    /// The whole KLV, whose last four bytes give its size.
    std::vector<std::uint8_t> serialize() const;
    void serialize(DataIO::DataSink& sink) const;

    std::vector<Entry> entries;
};

} // namespace MXF::SDK::Packs
