#pragma once

#include "DataIO/ElementUnitSource.h"

#include <atomic>
#include <cstddef>

namespace Vantrel::Processors::Op1a {

/// Lets the metadata of a source's first unit be looked at, before or after the unit is read, and notes the track of
/// each unit that it gives in `taken`, which its reader shares with the sources of its other tracks.
class IntrospectionSource final : public DataIO::ElementUnitSource {
public:
    IntrospectionSource(DataIO::ElementUnitSource_ptr source, std::size_t track, std::atomic<std::size_t>& taken)
        : m_source(std::move(source)), m_track(track), m_taken(taken)
    {
    }

    const DataIO::ElementUnitSource_ptr& internalSource() const { return m_source; }

    /// Fetches the first unit, once; this may block.
    void checkFirstUnitRead();
    /// The defaults if the source has no unit.
    const DataIO::ElementUnit::Metadata& firstUnitMetadata();

    std::optional<DataIO::ElementUnit> read() override;
    bool endOfStream() const override;

private:
    DataIO::ElementUnitSource_ptr m_source;
    const std::size_t m_track;
    std::atomic<std::size_t>& m_taken;
    bool m_firstUnitChecked = false;
    bool m_firstUnitDelivered = false;
    std::optional<DataIO::ElementUnit> m_firstUnit;
    DataIO::ElementUnit::Metadata m_firstUnitMetadata;
};

using IntrospectionSource_ptr = std::shared_ptr<IntrospectionSource>;

} // namespace Vantrel::Processors::Op1a
