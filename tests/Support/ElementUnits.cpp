/*
 * Turns element units into plain byte vectors and back, and gives tests both ends of a stream: a
 * source that hands out queued units in order, and a sink that records what it gets. The sink
 * guards its units and its closed flag with one mutex, and its accessors return copies made under
 * that lock.
 */
#include "tests/Support/ElementUnits.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace TestSupport {

using Vantrel::DataIO::ElementUnit;

ElementUnit unitOf(const Bytes& bytes, const ElementUnit::Metadata& metadata)
{
    return ElementUnit(Vantrel::DataIO::Slice::copyOf(bytes), metadata);
}

Bytes bytesOf(const ElementUnit& unit)
{
    Bytes bytes(unit.size());
    unit.chainData().copyTo(0, bytes);
    return bytes;
}

Units numberedUnits(std::size_t count, std::size_t first, std::uint8_t tag)
{
    Units units;
    // The number goes high byte first: tag 7 and number 258 give {7, 1, 2}. Units repeat once the
    // numbers pass 65535.
    for (std::size_t number = first; number < first + count; ++number)
        units.push_back({tag, static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)});
    return units;
}

Bytes joined(const Units& units)
{
    Bytes bytes;
    for (const Bytes& unit : units)
        bytes.insert(bytes.end(), unit.begin(), unit.end());
    return bytes;
}

Units splitEvery(std::size_t size, std::span<const std::uint8_t> bytes)
{
    Units units;
    // The size must not be 0, or the offset would never advance. Ten bytes split by 4 give pieces
    // of 4, 4 and 2; no bytes give no pieces.
    for (std::size_t offset = 0; offset < bytes.size(); offset += size) {
        const auto piece = bytes.subspan(offset, std::min(size, bytes.size() - offset));
        units.emplace_back(piece.begin(), piece.end());
    }
    return units;
}

ListSource::ListSource(const Units& units) : m_ended(true)
{
    for (const Bytes& unit : units)
        push(unitOf(unit));
}

std::optional<ElementUnit> ListSource::read()
{
    // Nothing comes back both when the source is drained for now and when it is over; endOfStream
    // tells the two apart.
    if (m_units.empty())
        return std::nullopt;
    ElementUnit unit = std::move(m_units.front());
    m_units.pop_front();
    return unit;
}

void CollectingSink::write(ElementUnit&& unit)
{
    const std::lock_guard lock(m_mutex);
    // The expectation does not stop the test, so the late unit is still recorded.
    EXPECT_FALSE(m_closed) << "A unit was written to a closed sink.";
    m_units.push_back(std::move(unit));
}

void CollectingSink::close()
{
    const std::lock_guard lock(m_mutex);
    m_closed = true;
}

bool CollectingSink::closed() const
{
    const std::lock_guard lock(m_mutex);
    return m_closed;
}

// Builds one value per unit, in the order of writing. The projection runs under the lock, so it
// must not call back into the sink.
template <class Projection>
auto CollectingSink::collect(Projection projection) const
{
    const std::lock_guard lock(m_mutex);
    // The front is only named for its type and never evaluated, so an empty sink is fine.
    std::vector<decltype(projection(m_units.front()))> values;
    for (const ElementUnit& unit : m_units)
        values.push_back(projection(unit));
    return values;
}

Units CollectingSink::units() const
{
    return collect([](const ElementUnit& unit) { return bytesOf(unit); });
}

std::vector<std::uint64_t> CollectingSink::sizes() const
{
    return collect([](const ElementUnit& unit) { return unit.size(); });
}

std::vector<ElementUnit::Metadata> CollectingSink::metadata() const
{
    return collect([](const ElementUnit& unit) { return unit.metadata(); });
}

void CollectingSink::reset()
{
    const std::lock_guard lock(m_mutex);
    m_units.clear();
    m_closed = false;
}

} // namespace TestSupport
