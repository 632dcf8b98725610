#include "DataIO/ElementUnitSliceSource.h"

#include "Kiv/Assert.h"

namespace Vantrel::DataIO {
namespace {

/// Far more units than an analyser holds back to reorder its pictures.
constexpr std::size_t unitStartsKept = 1024;

} // namespace

Slice ElementUnitSliceSource::read(std::uint64_t size)
{
    refill();
    return m_buffer.read(size);
}

std::uint64_t ElementUnitSliceSource::skip(std::uint64_t size)
{
    std::uint64_t skipped = 0;
    while (skipped < size && !endOfStream()) {
        refill();
        skipped += m_buffer.skip(size - skipped);
    }
    return skipped;
}

void ElementUnitSliceSource::refill()
{
    while (m_buffer.accessible() == 0 && !m_source->endOfStream()) {
        std::optional<ElementUnit> unit = m_source->read();
        if (!unit) {
            KIV_ENFORCE(m_source->endOfStream(), NotEnoughData, L"Empty element unit is not expected.");
            return;
        }
        if (m_metadataCallback)
            m_metadataCallback(unit->metadata());
        Chain bytes = unit->extractChainData();
        if (bytes.empty())
            continue;
        if (m_unitStarts.size() == unitStartsKept)
            m_unitStarts.pop_front();
        m_unitStarts.push_back(m_buffer.absoluteOffset() + m_buffer.accessible());
        m_buffer.write(std::move(bytes));
    }
}

std::optional<std::uint64_t> ElementUnitSliceSource::unitStartWithin(std::uint64_t from, std::uint64_t to)
{
    while (!m_unitStarts.empty() && m_unitStarts.front() <= from)
        m_unitStarts.pop_front();
    if (m_unitStarts.empty() || m_unitStarts.front() >= to)
        return std::nullopt;
    return m_unitStarts.front();
}

} // namespace Vantrel::DataIO
