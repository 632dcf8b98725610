#pragma once

#include "DataIO/ElementUnit.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace Vantrel::EditList {

/// The units that the fillers of a composition were coded into, so that a filler like one played before is not coded
/// again: each filler's chain starts afresh from the same fill essence in the track's mezzanine format, so that
/// fillers of one duration that play as many units of one track come out alike. On a track whose every unit of fill
/// is coded alone, from the same unit of fill, every filler of any length plays the first few units over and over,
/// as many as the cadence of its sound takes, which are kept once. Holds at most `byteLimit` bytes of essence; the
/// units share their blocks with those played. Any thread.
class CodedFills {
public:
    using Units = std::vector<DataIO::ElementUnit>;

    struct Key {
        std::size_t track = 0; ///< On the composition.
        std::uint64_t units = 0;
        /// Of the fill, in seconds, which a coding in groups of pictures ends on.
        std::pair<long long, long long> duration;

        friend auto operator<=>(const Key&, const Key&) = default;
    };

    static constexpr std::uint64_t byteLimit = 16 << 20;

    /// Units that share the kept ones' bytes; nothing where none are kept.
    std::optional<Units> find(const Key& key) const;
    /// Keeps them unless that would pass the limit; those kept first stay.
    void keep(const Key& key, Units units);
    /// As many units as asked that share the bytes of those kept for every filler of the track, which they repeat in
    /// turn; nothing where none are kept.
    std::optional<Units> findRepeated(std::size_t track, std::uint64_t units) const;
    /// Keeps the units that every filler of the track repeats unless that would pass the limit or some are kept
    /// already.
    void keepRepeated(std::size_t track, Units cycle);
    /// For another mezzanine format.
    void clear();

private:
    mutable std::mutex m_mutex;
    std::map<Key, Units> m_fills;
    std::map<std::size_t, Units> m_repeated;
    std::uint64_t m_bytes = 0;
};

} // namespace Vantrel::EditList
