#pragma once

#include "DataIO/ElementUnitSink.h"
#include "DataIO/ElementUnitSource.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

// Element units as plain bytes, which tests can write down and compare.

namespace TestSupport {

using Bytes = std::vector<std::uint8_t>;
using Units = std::vector<Bytes>;

Vantrel::DataIO::ElementUnit unitOf(const Bytes& bytes, const Vantrel::DataIO::ElementUnit::Metadata& metadata = {});
Bytes bytesOf(const Vantrel::DataIO::ElementUnit& unit);

/// `count` units that all differ: the tag, then the number, counted from `first`, in two bytes.
Units numberedUnits(std::size_t count, std::size_t first = 0, std::uint8_t tag = 0);

Bytes joined(const Units& units);
/// Pieces of `size` bytes; the last may be shorter.
Units splitEvery(std::size_t size, std::span<const std::uint8_t> bytes);

/// Hands out the units that it was given. It never blocks: while it is open and has none, it gives none.
/// For one thread.
class ListSource final : public Vantrel::DataIO::ElementUnitSource {
public:
    /// Open and empty.
    ListSource() = default;
    /// Ends after these.
    explicit ListSource(const Units& units);

    void push(Vantrel::DataIO::ElementUnit&& unit) { m_units.push_back(std::move(unit)); }
    /// Whether the stream is over once the units have been read.
    void setEnded(bool ended) { m_ended = ended; }
    std::size_t remaining() const { return m_units.size(); }

    std::optional<Vantrel::DataIO::ElementUnit> read() override;
    bool endOfStream() const override { return m_ended && m_units.empty(); }

private:
    std::deque<Vantrel::DataIO::ElementUnit> m_units;
    bool m_ended = false;
};

/// Keeps what is written to it; a write after `close` fails the test. Any thread may call.
/// It holds on to the slices, so a writer that reuses their memory is found out.
class CollectingSink final : public Vantrel::DataIO::ElementUnitSink {
public:
    void write(Vantrel::DataIO::ElementUnit&& unit) override;
    void close() override;
    bool closed() const override;

    Units units() const;
    Bytes bytes() const { return joined(units()); }
    std::vector<std::uint64_t> sizes() const;
    std::vector<Vantrel::DataIO::ElementUnit::Metadata> metadata() const;

    /// Empties and reopens it.
    void reset();

private:
    template <class Projection>
    auto collect(Projection projection) const;

    mutable std::mutex m_mutex;
    std::vector<Vantrel::DataIO::ElementUnit> m_units;
    bool m_closed = false;
};

} // namespace TestSupport
