#pragma once

#include "platform/MXF/KLV/Keys.h"
#include "platform/MXF/Types/Rational.h"
#include "platform/MXF/Types/UUID.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace MXF::SDK::KLV {
class Packet;
}

namespace MXF::SDK::DataIO {
class DataSink;
}

namespace MXF::SDK::IndexTables {

/// Where one element stands in every edit unit.
struct DeltaEntry {
    static constexpr std::int8_t reordered = -1;

    std::int8_t posTableIndex = 0; ///< `reordered` if temporal offsets apply, else 0 or the number of a PosTable entry.
    std::uint8_t slice = 0;
    std::uint32_t elementDelta = 0; ///< From the start of the slice.

    friend bool operator==(const DeltaEntry&, const DeltaEntry&) = default;
};

/// One edit unit of variable size. All but the temporal offset is in stored order.
struct IndexEntry {
    static constexpr std::uint8_t randomAccess = 0x80;
    static constexpr std::uint8_t sequenceHeader = 0x40;
    static constexpr std::uint8_t forwardPrediction = 0x20;
    static constexpr std::uint8_t backwardPrediction = 0x10;

    std::int8_t temporalOffset = 0; ///< From the picture that is displayed at this position to where it is stored.
    std::int8_t keyFrameOffset = 0;
    std::uint8_t flags = 0;
    std::uint64_t streamOffset = 0;
    std::vector<std::uint32_t> sliceOffsets; ///< Of the slices from 1 on, from the start of the edit unit.
    std::vector<Templates::Rational32> posTable;

    bool isPredicted() const { return flags & (forwardPrediction | backwardPrediction); }

    friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

/// One segment of an index table (ST 377-1, 11.2).
struct IndexTableSegment {
    static constexpr KLV::Key key = "060e2b34.02530101.0d010201.01100100"_ul;

    IndexTableSegment() = default;

    /// Throws `InvalidLength` for a damaged one.
    explicit IndexTableSegment(const KLV::Packet& packet);

    /// Whether all edit units have one size. With a duration of 0, such a segment covers everything from its start.
    bool isCBE() const { return editUnitByteCount != 0; }

    /// The most index entries that fit one segment, given its slice and PosTable counts.
    std::size_t maximumEntries() const;

    /// The whole KLV. The arrays are left out when they are empty.
    std::vector<std::uint8_t> serialize() const;
    void serialize(DataIO::DataSink& sink) const;

    Types::UUID instanceUID;
    Templates::Rational32 indexEditRate;
    std::int64_t indexStartPosition = 0;
    std::int64_t indexDuration = 0;
    std::uint32_t editUnitByteCount = 0;
    std::uint32_t indexSID = 0;
    std::uint32_t bodySID = 0;
    std::uint8_t sliceCount = 0; ///< One less than the number of slices.
    std::uint8_t posTableCount = 0;
    std::vector<DeltaEntry> deltaEntries;
    std::vector<IndexEntry> indexEntries;
    std::optional<std::uint64_t> extStartOffset;
    std::optional<std::uint64_t> vbeByteCount; ///< The size of the last edit unit.
    std::optional<bool> singleIndexLocation;
    std::optional<bool> singleEssenceLocation;
    std::optional<bool> forwardIndexDirection;

    friend bool operator==(const IndexTableSegment&, const IndexTableSegment&) = default;
};

bool isIndexTableSegment(const KLV::Key& key);

/// The labels of a segment's properties, for writers that declare them in the primer pack.
namespace IndexTablesULs {
inline constexpr Types::UniversalLabel indexEditRate = "060e2b34.01010105.05300406.00000000"_ul;
inline constexpr Types::UniversalLabel indexStartPosition = "060e2b34.01010105.07020103.010a0000"_ul;
inline constexpr Types::UniversalLabel indexDuration = "060e2b34.01010105.07020201.01020000"_ul;
inline constexpr Types::UniversalLabel editUnitByteCount = "060e2b34.01010104.04060201.00000000"_ul;
inline constexpr Types::UniversalLabel indexSID = "060e2b34.01010104.01030405.00000000"_ul;
inline constexpr Types::UniversalLabel bodySID = "060e2b34.01010104.01030404.00000000"_ul;
inline constexpr Types::UniversalLabel sliceCount = "060e2b34.01010104.04040401.01000000"_ul;
inline constexpr Types::UniversalLabel positionTableCount = "060e2b34.01010105.04040401.07000000"_ul;
inline constexpr Types::UniversalLabel deltaEntryArray = "060e2b34.01010105.04040401.06000000"_ul;
inline constexpr Types::UniversalLabel indexEntryArray = "060e2b34.01010105.04040402.05000000"_ul;
} // namespace IndexTablesULs

} // namespace MXF::SDK::IndexTables
