#include "Processors/Op1a/Flavours/EvenDurationSource.h"

#include "Kiv/Log.h"

namespace Vantrel::Processors::Op1a {

// A source that has nothing for now has not ended: the first unit of a pair waits for its partner.
std::optional<DataIO::ElementUnit> EvenDurationSource::read()
{
    if (m_heldUnit)
        return std::exchange(m_heldUnit, std::nullopt);

    if (!m_firstUnit) {
        m_firstUnit = m_source->read();
        if (!m_firstUnit)
            return std::nullopt;
    }
    if (!m_source->endOfStream())
        m_heldUnit = m_source->read();
    if (m_heldUnit)
        return std::exchange(m_firstUnit, std::nullopt);

    if (m_source->endOfStream()) {
        m_firstUnit.reset();
        VANTREL_LOG_WARN(L"Discarding the last edit unit in order to comply with the Sony XAVC specification.");
    }
    return std::nullopt;
}

} // namespace Vantrel::Processors::Op1a
