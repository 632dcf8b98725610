#include "platform/MXF/DataIO/SyncWordFinder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace MXF::SDK::DataIO {
namespace {

constexpr std::size_t wordSize = 4;

std::size_t significantBytes(std::uint32_t mask)
{
    return (std::bit_width(mask) + 7) / 8;
}

std::uint32_t wordAt(std::span<const std::uint8_t> bytes)
{
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < std::min(bytes.size(), wordSize); ++i)
        word |= std::uint32_t{bytes[i]} << 8 * i;
    return word;
}

using Vector = std::uint8_t __attribute__((vector_size(16)));
using Lanes = std::int8_t __attribute__((vector_size(16))); ///< What comparing two vectors gives: all ones or zero.

bool anyLaneSet(Lanes lanes)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

/// How far the search may jump, in whole vectors, because the first three bytes match nowhere before that.
///
/// Blocks of four vectors are ruled out by the first and third bytes alone. Each of them is common in coded essence
/// (zero bytes are stuffing, and a few per cent of MPEG-2 at 50 Mb/s), but the two together at a distance of two are
/// rare, so most blocks cost two comparisons a vector instead of three.
std::size_t skipMismatches(std::span<const std::uint8_t> bytes, std::uint32_t word, std::uint32_t mask)
{
    // Spelt out, because some compilers refuse to widen a scalar that integer promotion has made an int.
    const auto splat = [](std::uint32_t value) {
        Vector vector;
        std::memset(&vector, static_cast<std::uint8_t>(value), sizeof vector);
        return vector;
    };
    const Vector words[] = {splat(word), splat(word >> 8), splat(word >> 16)};
    const Vector masks[] = {splat(mask), splat(mask >> 8), splat(mask >> 16)};
    const auto differs = [&](std::size_t position, int index) {
        Vector loaded;
        std::memcpy(&loaded, bytes.data() + position + index, sizeof loaded);
        return (loaded ^ words[index]) & masks[index];
    };
    const auto outerBytesHit = [&](std::size_t position) { return (differs(position, 0) | differs(position, 2)) == 0; };
    const auto prefixHits = [&](std::size_t position) {
        return (differs(position, 0) | differs(position, 1) | differs(position, 2)) == 0;
    };

    constexpr std::size_t blockSize = 4 * sizeof(Vector);
    std::size_t position = 0;
    for (; position + blockSize + wordSize <= bytes.size(); position += blockSize) {
        const Lanes candidates = outerBytesHit(position) | outerBytesHit(position + sizeof(Vector)) |
                                 outerBytesHit(position + 2 * sizeof(Vector)) |
                                 outerBytesHit(position + 3 * sizeof(Vector));
        if (!anyLaneSet(candidates))
            continue;
        for (std::size_t vector = 0; vector < blockSize; vector += sizeof(Vector))
            if (anyLaneSet(prefixHits(position + vector)))
                return position + vector;
    }
    for (; position + sizeof(Vector) + wordSize <= bytes.size(); position += sizeof(Vector))
        if (anyLaneSet(prefixHits(position)))
            break;
    return position;
}

} // namespace

SyncWordFinder::SyncWordFinder(SliceReader& reader, std::uint32_t word, std::uint32_t mask)
    : m_reader(reader), m_word(word), m_mask(mask)
{
}

std::size_t SyncWordFinder::search(std::span<const std::uint8_t> bytes, std::uint32_t word, std::uint32_t mask)
{
    constexpr std::size_t candidatesPerRound = 16;
    const std::size_t length = significantBytes(mask);
    for (std::size_t position = 0; position + length <= bytes.size();) {
        position += skipMismatches(bytes.subspan(position), word, mask);
        for (std::size_t i = 0; i < candidatesPerRound && position + length <= bytes.size(); ++i, ++position) {
            if (((wordAt(bytes.subspan(position)) ^ word) & mask) == 0)
                return position;
        }
    }
    return bytes.size();
}

SyncResult SyncWordFinder::find(std::uint64_t limit)
{
    SyncResult result;
    const std::size_t length = significantBytes(m_mask);
    const auto pass = [&](std::uint64_t count) {
        Chain passed = m_reader.readChain(std::min(count, limit));
        limit -= passed.size();
        while (!passed.empty())
            result.skipped.extend(passed.pop_front());
    };

    while (m_reader.cachedSize() >= wordSize || m_reader.fillMore() || m_reader.sourceEnded()) {
        if (m_reader.cachedSize() < wordSize && !m_reader.sourceEnded())
            continue;
        if (m_reader.cachedSize() < length) {
            pass(m_reader.cachedSize());
            break;
        }

        // The word's place is judged only where all four of its bytes are known, or never will be.
        std::uint8_t edge[wordSize];
        std::span<const std::uint8_t> window = m_reader.cache().front().bytes();
        if (window.size() < wordSize) {
            const std::span<std::uint8_t> joined(edge, std::min<std::uint64_t>(wordSize, m_reader.cachedSize()));
            m_reader.cache().copyTo(0, joined);
            window = joined;
        }
        const std::uint64_t starts = std::min<std::uint64_t>(std::max(window.size(), wordSize) - wordSize, limit) + 1;
        const std::size_t position = std::min(search(window.first(starts + length - 1), m_word, m_mask), starts);
        if (position < starts) {
            result.found = true;
            result.word = wordAt(window.subspan(position));
        }
        const bool beyondLimit = position > limit;
        pass(position);
        if (result.found || beyondLimit)
            break;
    }
    return result;
}

} // namespace MXF::SDK::DataIO
