#pragma once

#include "DataIO/ElementUnitSource.h"

#include <optional>

namespace Vantrel::Processors::Op1a {

/// Hands the units of a source on in pairs, so that their number is even; an unpaired last unit is dropped with a
/// warning. Sony's XAVC files at 50 frames a second and above count their frames in pairs.
///
/// The wrapped source is read one unit ahead of the reader within a pair. One reader at a time.
class EvenDurationSource final : public DataIO::ElementUnitSource {
public:
    explicit EvenDurationSource(DataIO::ElementUnitSource_ptr source) : m_source(std::move(source)) {}

    std::optional<DataIO::ElementUnit> read() override;
    bool endOfStream() const override { return !m_firstUnit && !m_heldUnit && m_source->endOfStream(); }

private:
    DataIO::ElementUnitSource_ptr m_source;
    std::optional<DataIO::ElementUnit> m_firstUnit; ///< Of a pair whose second has not come yet.
    std::optional<DataIO::ElementUnit> m_heldUnit;  ///< The second of a pair, between two reads.
};

} // namespace Vantrel::Processors::Op1a
