#pragma once

#include "platform/MXF/DataIO/Chain.h"
#include "platform/MXF/DataIO/SliceReader.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace MXF::SDK::DataIO {

struct SyncResult {
    bool found = false;
    std::uint32_t word = 0; ///< The four bytes at the hit, the first in the low byte; 0 for those beyond the end.
    Chain skipped;          ///< The bytes passed over.

    /// The byte after a three-byte prefix.
    std::uint8_t code() const { return static_cast<std::uint8_t>(word >> 24); }
};

/// Searches a reader's stream for up to four bytes, across the edges of its slices.
class SyncWordFinder {
public:
    /// The first byte of the stream is the word's low byte: this word and mask find 00 00 01.
    static constexpr std::uint32_t startCodePrefix = 0x00010000;
    static constexpr std::uint32_t prefixMask = 0x00FFFFFF;
    static constexpr std::uint64_t noLimit = std::numeric_limits<std::uint64_t>::max();

    /// Values of the byte after a hit's first three, as a set.
    using Codes = std::bitset<256>;

    /// The reader must outlive the finder.
    SyncWordFinder(SliceReader& reader, std::uint32_t word, std::uint32_t mask);

    /// Passes over at most `limit` bytes. After a hit the reader stands at the word. Without one it has passed all
    /// that the limit allows, except the last three bytes of a source that is still open. Hits whose fourth byte is
    /// in `passOver` are passed over as if they were not there.
    SyncResult find(std::uint64_t limit = noLimit, const Codes* passOver = nullptr);

    /// Where the first word that lies wholly inside `bytes` starts, or their size if none does.
    static std::size_t search(std::span<const std::uint8_t> bytes, std::uint32_t word, std::uint32_t mask);

    /// Where the first prefix that lies wholly inside `slice` from `from` on starts, or the slice's size: from the
    /// record of its block where that has one, which reads none of the bytes, and else by `search`.
    static std::size_t searchPrefix(const Slice& slice, std::size_t from);

    /// Records where the prefixes lie in the slice's block, for the finders of prefixes that later search it or any
    /// slice of it from the same start on: only if the slice runs to the end of the block (the bytes before a value
    /// that put it in its place are no slice's), the block can keep a record and it holds no more than `mostRecorded`.
    static void recordPrefixes(const Slice& slice);
    static constexpr std::size_t mostRecorded = 1 << 12; ///< A picture has tens to hundreds.

private:
    SliceReader& m_reader;
    std::uint32_t m_word;
    std::uint32_t m_mask;
};

} // namespace MXF::SDK::DataIO
