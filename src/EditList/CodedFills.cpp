/*
 * Keeps coded filler units for reuse, in one map by track, unit count and duration and in another
 * by track alone. Both maps draw on the one byte budget counted in m_bytes, and m_mutex guards
 * them and the count. Lookups hand out clones and leave the kept units in place.
 */
#include "EditList/CodedFills.h"

namespace Vantrel::EditList {

namespace {

CodedFills::Units copiesOf(const CodedFills::Units& units)
{
    CodedFills::Units copies;
    copies.reserve(units.size());
    for (const DataIO::ElementUnit& unit : units)
        copies.push_back(unit.empty() ? DataIO::ElementUnit() : unit.clone());
    return copies;
}

} // namespace

std::optional<CodedFills::Units> CodedFills::find(const Key& key) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_fills.find(key);
    if (found == m_fills.end())
        return std::nullopt;
    return copiesOf(found->second);
}

void CodedFills::keep(const Key& key, Units units)
{
    std::uint64_t bytes = 0;
    for (const DataIO::ElementUnit& unit : units)
        bytes += unit.size();
    const std::lock_guard lock(m_mutex);
    // m_bytes never exceeds byteLimit, so the subtraction cannot wrap. With 12 MiB kept, a fill of
    // 4 MiB still fits and a larger one is dropped.
    if (m_fills.contains(key) || bytes > byteLimit - m_bytes)
        return;
    m_fills.emplace(key, std::move(units));
    m_bytes += bytes;
}

std::optional<CodedFills::Units> CodedFills::findRepeated(std::size_t track, std::uint64_t units) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_repeated.find(track);
    // An empty cycle counts as none, since the modulo below would divide by zero.
    if (found == m_repeated.end() || found->second.empty())
        return std::nullopt;
    const Units& cycle = found->second;
    Units copies;
    copies.reserve(units);
    // A cycle of 5 units asked for 12 gives units 0 to 4 twice, then 0 and 1.
    for (std::uint64_t unit = 0; unit < units; ++unit)
        copies.push_back(cycle[unit % cycle.size()].clone());
    return copies;
}

void CodedFills::keepRepeated(std::size_t track, Units cycle)
{
    std::uint64_t bytes = 0;
    for (const DataIO::ElementUnit& unit : cycle)
        bytes += unit.size();
    const std::lock_guard lock(m_mutex);
    if (m_repeated.contains(track) || bytes > byteLimit - m_bytes)
        return;
    m_repeated.emplace(track, std::move(cycle));
    m_bytes += bytes;
}

void CodedFills::clear()
{
    const std::lock_guard lock(m_mutex);
    m_fills.clear();
    m_repeated.clear();
    m_bytes = 0;
}

} // namespace Vantrel::EditList
