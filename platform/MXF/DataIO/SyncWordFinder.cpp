#include "platform/MXF/DataIO/SyncWordFinder.h"

#include "platform/Machine/CpuFeatures.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__)

#define VANTREL_WIDE_VECTORS __attribute__((target("avx2")))

VANTREL_WIDE_VECTORS inline __m256i loadWide(const std::uint8_t* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

/// Zero in the lanes of a vector whose bytes are 0 and whose bytes two further on are 1: the prefix's outer bytes.
VANTREL_WIDE_VECTORS inline __m256i outerBytesOfPrefix(const std::uint8_t* at)
{
    return _mm256_or_si256(loadWide(at), _mm256_xor_si256(loadWide(at + 2), _mm256_set1_epi8(1)));
}

/// A bit for each of the vector's places where a whole prefix starts, given its outer bytes.
VANTREL_WIDE_VECTORS inline std::uint32_t wholePrefixes(__m256i outer, const std::uint8_t* at)
{
    const __m256i misses = _mm256_or_si256(outer, loadWide(at + 1));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(misses, _mm256_setzero_si256())));
}

/// Where the first 00 00 01 that lies wholly inside `bytes` starts, or their size: 128 places a round, in vectors
/// of 32 bytes. The first and third bytes rule out nearly every round, as above, and the least of the four vectors'
/// outer bytes rules it out with one comparison; a round that passes gives the place of its first whole prefix, if
/// any, once the second byte is tested too.
VANTREL_WIDE_VECTORS std::size_t findPrefixInWideVectors(std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t vectorSize = sizeof(__m256i);
    constexpr std::size_t vectorsARound = 4;
    constexpr std::size_t roundSize = vectorsARound * vectorSize;
    const std::uint8_t* const data = bytes.data();

    std::size_t position = 0;
    for (; position + roundSize + 2 <= bytes.size(); position += roundSize) {
        __m256i outer[vectorsARound];
        for (std::size_t vector = 0; vector < vectorsARound; ++vector)
            outer[vector] = outerBytesOfPrefix(data + position + vector * vectorSize);
        const __m256i least = _mm256_min_epu8(_mm256_min_epu8(outer[0], outer[1]), _mm256_min_epu8(outer[2], outer[3]));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(least, _mm256_setzero_si256())) == 0)
            continue;
        for (std::size_t vector = 0; vector < vectorsARound; ++vector) {
            const std::size_t at = position + vector * vectorSize;
            if (const std::uint32_t found = wholePrefixes(outer[vector], data + at); found != 0)
                return at + static_cast<std::size_t>(std::countr_zero(found));
        }
    }
    for (; position + vectorSize + 2 <= bytes.size(); position += vectorSize) {
        if (const std::uint32_t found = wholePrefixes(outerBytesOfPrefix(data + position), data + position); found != 0)
            return position + static_cast<std::size_t>(std::countr_zero(found));
    }
    for (; position + 3 <= bytes.size(); ++position) {
        if (data[position] == 0 && data[position + 1] == 0 && data[position + 2] == 1)
            return position;
    }
    return bytes.size();
}

#undef VANTREL_WIDE_VECTORS

#endif

/// The record of where the prefixes lie in the slice's block, if there is one for the slice's bytes.
const PrefixPlaces* recordOf(const Slice& slice)
{
    Block* const block = slice.block();
    const PrefixPlaces* const places = block ? block->prefixPlaces() : nullptr;
    return places && places->known && slice.offset() >= places->from ? places : nullptr;
}

/// As `search` for the prefix, from the record of the block that `bytes` lie in: the first place, or null. `next`,
/// where not null, is the first place at or after `start`, known from the last hit.
const PrefixPlaces::Place* searchRecord(const PrefixPlaces& record, std::uint64_t start, std::size_t size,
                                        const PrefixPlaces::Place* next)
{
    const auto hit = next ? record.places.begin() + (next - record.places.data())
                          : std::lower_bound(record.places.begin(), record.places.end(), start,
                                             [](const PrefixPlaces::Place& place, std::uint64_t offset) {
                                                 return place.offset < offset;
                                             });
    return hit != record.places.end() && hit->offset + 3 <= start + size ? &*hit : nullptr;
}

/// Passes over the record's hits from `next` on while their codes are passed over, each ending by `end`, a place in
/// the window that begins at `windowStart` of the block, as the search's steps would one by one: a picture's slices
/// come in a row. Gives how much of the window has been passed then; `next` is the first hit not passed.
std::uint64_t passRecordedHits(const PrefixPlaces& record, const PrefixPlaces::Place*& next,
                               const SyncWordFinder::Codes& passOver, std::uint64_t windowStart,
                               std::uint64_t passedOver, std::uint64_t end)
{
    constexpr std::uint64_t prefixSize = 3;
    const PrefixPlaces::Place* const last = record.places.data() + record.places.size();
    for (; next != last && passOver.test(next->word >> 24); ++next) {
        const std::uint64_t at = next->offset - windowStart;
        if (at + prefixSize > end)
            break;
        passedOver = at + prefixSize;
    }
    return passedOver;
}

} // namespace

void SyncWordFinder::recordPrefixes(const Slice& slice)
{
    Block* const block = slice.block();
    PrefixPlaces* const places = block ? block->prefixPlaces() : nullptr;
    if (!places || slice.offset() + slice.size() != block->size() ||
        block->size() > std::numeric_limits<std::uint32_t>::max())
        return;
    places->known = false;
    places->places.clear();
    places->from = static_cast<std::uint32_t>(slice.offset());
    const std::span<const std::uint8_t> bytes = slice.bytes();
    for (std::size_t at = search(bytes, startCodePrefix, prefixMask); at < bytes.size();
         at += 1 + search(bytes.subspan(at + 1), startCodePrefix, prefixMask)) {
        if (places->places.size() == mostRecorded) {
            places->places = {}; // Nor does the block keep the memory that a crowded stream would make it hold.
            return;
        }
        places->places.push_back({places->from + static_cast<std::uint32_t>(at), wordAt(bytes.subspan(at))});
    }
    places->known = true;
}

std::size_t SyncWordFinder::searchPrefix(const Slice& slice, std::size_t from)
{
    if (from >= slice.size())
        return slice.size();
    const PrefixPlaces* const places = recordOf(slice);
    if (!places)
        return from + search(slice.bytes().subspan(from), startCodePrefix, prefixMask);
    const std::uint64_t start = slice.offset() + from;
    const PrefixPlaces::Place* const hit = searchRecord(*places, start, slice.size() - from, nullptr);
    return hit ? static_cast<std::size_t>(hit->offset - slice.offset()) : slice.size();
}

SyncWordFinder::SyncWordFinder(SliceReader& reader, std::uint32_t word, std::uint32_t mask)
    : m_reader(reader), m_word(word), m_mask(mask)
{
}

std::size_t SyncWordFinder::search(std::span<const std::uint8_t> bytes, std::uint32_t word, std::uint32_t mask)
{
#if defined(__x86_64__)
    if (word == startCodePrefix && mask == prefixMask && Machine::hasWideVectors())
        return findPrefixInWideVectors(bytes);
#endif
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

SyncResult SyncWordFinder::find(std::uint64_t limit, const Codes* passOver)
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
        const Slice& front = m_reader.cache().front();
        std::span<const std::uint8_t> window = front.bytes();
        const bool joined = window.size() < wordSize;
        const PrefixPlaces* const places =
            joined || m_word != startCodePrefix || m_mask != prefixMask ? nullptr : recordOf(front);
        if (joined) {
            const std::span<std::uint8_t> bytes(edge, std::min<std::uint64_t>(wordSize, m_reader.cachedSize()));
            m_reader.cache().copyTo(0, bytes);
            window = bytes;
        }
        // Hits passed over go on being sought in the same window, and the reader passes them all at once: a picture
        // passes over one for each of its slices.
        std::uint64_t passedOver = 0;
        const PrefixPlaces::Place* nextRecorded = nullptr;
        const std::uint64_t windowStart =
            places ? static_cast<std::uint64_t>(window.data() - front.block()->buffer()) : 0;
        for (;;) {
            const std::span<const std::uint8_t> rest = window.subspan(passedOver);
            const std::uint64_t restLimit = limit - passedOver;
            const std::uint64_t starts =
                std::min<std::uint64_t>(std::max(rest.size(), wordSize) - wordSize, restLimit) + 1;
            const std::span<const std::uint8_t> candidates = rest.first(starts + length - 1);
            // With a record, neither the search nor the word at a hit reads the bytes, which are in memory by now.
            const std::uint64_t start = places ? windowStart + passedOver : 0;
            const PrefixPlaces::Place* const recorded =
                places ? searchRecord(*places, start, candidates.size(), nextRecorded) : nullptr;
            const std::size_t found = recorded ? static_cast<std::size_t>(recorded->offset - start)
                                      : places ? candidates.size()
                                               : search(candidates, m_word, m_mask);
            const std::size_t position = std::min<std::size_t>(found, starts);
            bool passesOver = false;
            if (position < starts) {
                const std::uint32_t word = recorded ? recorded->word : wordAt(rest.subspan(position));
                passesOver = passOver && passOver->test(word >> 24);
                result.found = !passesOver;
                result.word = passesOver ? 0 : word;
            }
            if (passesOver) {
                const bool withinLimit = position + length <= restLimit;
                if (withinLimit && !joined && rest.size() - (position + length) >= wordSize) {
                    passedOver += position + length;
                    // Prefixes lie at least three bytes apart, so the next place is the record's next.
                    nextRecorded = recorded ? recorded + 1 : nullptr;
                    if (recorded)
                        passedOver = passRecordedHits(*places, nextRecorded, *passOver, windowStart, passedOver,
                                                      std::min<std::uint64_t>(limit, window.size() - wordSize));
                    continue;
                }
                pass(passedOver + position + length);
                if (withinLimit)
                    break;
                return result;
            }
            const bool beyondLimit = position > restLimit;
            pass(passedOver + position);
            if (result.found || beyondLimit)
                return result;
            break;
        }
    }
    return result;
}

} // namespace MXF::SDK::DataIO
