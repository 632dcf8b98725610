#include "Processors/Op1a/Flavours/EvenDurationSource.h"

#include "Kiv/Log.h"

namespace Vantrel::Processors::Op1a {

namespace {

/// An empty unit means nothing for now, as no unit does; a queue that is closed while its reader waits gives one.
std::optional<DataIO::ElementUnit> readSome(DataIO::ElementUnitSource& source)
{
    std::optional<DataIO::ElementUnit> unit = source.read();
    if (unit && unit->empty())
        unit.reset();
    return unit;
}

} // namespace

// A source that has nothing for now has not ended: the first unit of a pair waits for its partner.
std::optional<DataIO::ElementUnit> EvenDurationSource::read()
{
    if (m_heldUnit)
        return std::exchange(m_heldUnit, std::nullopt);

    if (!m_firstUnit) {
        m_firstUnit = readSome(*m_source);
        if (!m_firstUnit)
            return std::nullopt;
    }
    if (!m_source->endOfStream())
        m_heldUnit = readSome(*m_source);
    if (m_heldUnit)
        return std::exchange(m_firstUnit, std::nullopt);

    if (m_source->endOfStream()) {
        m_firstUnit.reset();
        VANTREL_LOG_WARN(L"Discarding the last edit unit in order to comply with the Sony XAVC specification.");
    }
    return std::nullopt;
}

} // namespace Vantrel::Processors::Op1a
