#pragma once

#include "Core/Rates.h"
#include "platform/MXF/DataIO/Chain.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace Vantrel::DataIO {

using MXF::SDK::DataIO::Chain;
using MXF::SDK::DataIO::Slice;

struct ElementUnitMetadata {
    /// The temporal offset that an MXF index table records as a PosTable value.
    Rational64 m_posTableOffsetInSeconds;
};

/// The packet of essence that travels between processors: as a rule one edit unit of one track.
///
/// A unit is moved, which touches no essence and leaves the old one empty. One thread owns it at a time, but its
/// blocks may be shared with other units, so change its bytes only if you made them.
class ElementUnit {
public:
    using Metadata = ElementUnitMetadata;

    ElementUnit() = default;
    explicit ElementUnit(Chain&& chain, const Metadata& metadata = {}) : m_chain(std::move(chain)), m_metadata(metadata)
    {
    }
    explicit ElementUnit(Slice slice, const Metadata& metadata = {}) : m_chain(std::move(slice)), m_metadata(metadata)
    {
    }

    ElementUnit(ElementUnit&&) noexcept = default;
    ElementUnit& operator=(ElementUnit&&) noexcept = default;

    const Chain& chainData() const { return m_chain; }
    Chain extractChainData() { return std::move(m_chain); }

    /// All the bytes in one slice. They are copied only if they do not lie together in one block.
    Slice contiguousBuffer() const { return m_chain.makeSlice(); }
    /// The same, leaving the unit empty.
    Slice extractContiguousBuffer();

    const Metadata& metadata() const { return m_metadata; }

    /// True when there is no slice; a unit whose slices have no bytes is not empty.
    bool empty() const { return m_chain.empty(); }
    std::uint64_t size() const { return m_chain.size(); }

    /// A unit of `contiguousBuffer`, so it usually shares this one's bytes.
    ElementUnit clone() const { return ElementUnit(contiguousBuffer(), m_metadata); }

private:
    Chain m_chain;
    Metadata m_metadata;
};

/// For components that cannot carry a position offset: throws `NotImplemented`, naming them, if the unit has one.
void requireNoPosTableOffset(const ElementUnit& elementUnit, std::wstring_view componentName);

} // namespace Vantrel::DataIO
