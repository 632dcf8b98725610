#include "platform/MXF/DataIO/BufferSliceSource.h"

#include "platform/MXF/Types/Enforce.h"

#include <utility>

namespace MXF::SDK::DataIO {
namespace {

/// Far more than a parser passes between two questions; a source that is never asked keeps no more.
constexpr std::size_t unitStartsKept = 1024;

} // namespace

void BufferSliceSource::write(Slice slice)
{
    MXF_ENFORCE(!m_closed, Exceptions::OperationNotAllowed, "Cannot write to a closed buffer.");
    if (!slice.empty())
        m_slices.push_back(std::move(slice));
}

void BufferSliceSource::write(Chain&& chain)
{
    while (!chain.empty())
        write(chain.pop_front());
}

void BufferSliceSource::writeUnit(Chain&& unit)
{
    MXF_ENFORCE(!m_closed, Exceptions::OperationNotAllowed, "Cannot write to a closed buffer.");
    const std::uint64_t number = m_units++;
    if (unit.size() == 0) {
        if (!m_unitWithoutBytes)
            m_unitWithoutBytes = number;
        return;
    }
    if (!m_firstUnitWithoutBytes)
        m_firstUnitWithoutBytes = m_unitWithoutBytes;
    if (m_unitStarts.size() == unitStartsKept)
        m_unitStarts.pop_front();
    m_unitStarts.push_back({m_offset + m_slices.size(), number});
    write(std::move(unit));
}

std::optional<SliceSource::UnitStart> BufferSliceSource::unitStartWithin(std::uint64_t after, std::uint64_t upTo)
{
    while (!m_unitStarts.empty() && m_unitStarts.front().offset <= after)
        m_unitStarts.pop_front();
    if (m_unitStarts.empty() || m_unitStarts.front().offset > upTo)
        return std::nullopt;
    return m_unitStarts.front();
}

Slice BufferSliceSource::read(std::uint64_t size)
{
    Slice slice = m_slices.pop_front(size);
    m_offset += slice.size();
    return slice;
}

std::uint64_t BufferSliceSource::skip(std::uint64_t size)
{
    const std::uint64_t skipped = m_slices.removePrefix(size);
    m_offset += skipped;
    return skipped;
}

} // namespace MXF::SDK::DataIO
