/*
 * Turns pulled units into one byte stream: reading and skipping first refill a dry buffer from the
 * source, then take from it.
 */
#include "DataIO/ElementUnitSliceSource.h"

#include "Kiv/Assert.h"

namespace Vantrel::DataIO {

Slice ElementUnitSliceSource::read(std::uint64_t size)
{
    refill();
    return m_buffer.read(size);
}

std::uint64_t ElementUnitSliceSource::skip(std::uint64_t size)
{
    std::uint64_t skipped = 0;
    // One refill may bring fewer bytes than are to be skipped, hence the loop.
    while (skipped < size && !endOfStream()) {
        refill();
        skipped += m_buffer.skip(size - skipped);
    }
    return skipped;
}

void ElementUnitSliceSource::refill()
{
    // Goes round again after a unit without bytes, which leaves nothing accessible.
    while (m_buffer.accessible() == 0 && !m_source->endOfStream()) {
        std::optional<ElementUnit> unit = m_source->read();
        if (!unit) {
            KIV_ENFORCE(m_source->endOfStream(), NotEnoughData, L"Empty element unit is not expected.");
            return;
        }
        if (m_metadataCallback)
            m_metadataCallback(unit->metadata());
        m_buffer.writeUnit(unit->extractChainData());
    }
}

} // namespace Vantrel::DataIO
