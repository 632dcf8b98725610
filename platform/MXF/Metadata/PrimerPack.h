#pragma once

#include "platform/MXF/Metadata/Values.h"

#include <map>

namespace MXF::SDK::Metadata {

/// The map from the local tags of one copy of header metadata to property labels (ST 377-1, 9.2).
/// Entries keep their order and stay when no set uses them.
class PrimerPack {
public:
    static constexpr Types::UniversalLabel key = "060e2b34.02050101.0d010201.01050100"_ul;

    struct Entry {
        std::uint16_t localTag;
        Types::UniversalLabel label;
    };

    PrimerPack() = default;

    /// From the value of the pack.
    explicit PrimerPack(ByteView value);

    const std::vector<Entry>& entries() const { return m_entries; }

    /// Does nothing if the tag is declared already.
    void add(std::uint16_t localTag, const Types::UniversalLabel& label);

    /// Null for a tag that is not declared.
    const Types::UniversalLabel* labelOf(std::uint16_t localTag) const;

    /// The tag of a label. One that has none is declared under its static tag or, given 0, the highest free one.
    std::uint16_t declare(const Types::UniversalLabel& label, std::uint16_t staticTag);

    Bytes value() const;

private:
    std::uint16_t freeDynamicTag() const;

    /// The label with its registry version cleared, under which `m_tags` knows it.
    static Types::UniversalLabel versionless(Types::UniversalLabel label);

    std::vector<Entry> m_entries;
    std::map<std::uint16_t, Types::UniversalLabel> m_labels;
    /// The first entry of each label, whatever its version: a header declares some thousand properties of a hundred
    /// labels, and a search of the entries for each was most of the cost of writing one.
    std::map<Types::UniversalLabel, std::uint16_t> m_tags;
};

} // namespace MXF::SDK::Metadata
