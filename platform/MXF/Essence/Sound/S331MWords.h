#pragma once

#include "platform/MXF/Essence/Sound/S331MElement.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#include <tmmintrin.h>
#endif

namespace MXF::SDK::Essence::S331MWords {

#if defined(__SSE2__)

/// The words of an element are sample after sample of eight channels; the PCM of a channel is sample after sample of
/// one. Four samples of four channels are turned from the one order into the other in vectors of four words.
constexpr std::size_t samplesAtATime = 4;

/// Rows become columns: `a` to `d` hold four words each, and come back as the first to fourth words of all four.
inline void transpose(__m128i& a, __m128i& b, __m128i& c, __m128i& d)
{
    const __m128i ab0 = _mm_unpacklo_epi32(a, b);
    const __m128i ab1 = _mm_unpackhi_epi32(a, b);
    const __m128i cd0 = _mm_unpacklo_epi32(c, d);
    const __m128i cd1 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(ab0, cd0);
    b = _mm_unpackhi_epi64(ab0, cd0);
    c = _mm_unpacklo_epi64(ab1, cd1);
    d = _mm_unpackhi_epi64(ab1, cd1);
}

inline __m128i load(const std::uint8_t* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

inline void store(std::uint8_t* at, __m128i words)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), words);
}

/// The words of four samples, each channel in a vector of its own: `channels[c]` holds the four words of channel c.
inline void loadByChannel(const std::uint8_t* words, __m128i (&channels)[S331MElementHeader::channels])
{
    constexpr std::size_t half = S331MElementHeader::channels / 2 * S331MElementHeader::wordSize;
    constexpr std::size_t sample = S331MElementHeader::bytesPerSample;
    for (std::size_t first = 0; first < S331MElementHeader::channels; first += 4) {
        const std::uint8_t* const at = words + (first == 0 ? 0 : half);
        __m128i* const group = channels + first;
        group[0] = load(at);
        group[1] = load(at + sample);
        group[2] = load(at + 2 * sample);
        group[3] = load(at + 3 * sample);
        transpose(group[0], group[1], group[2], group[3]);
    }
}

/// The reverse of `loadByChannel`; `channels` is left in an undefined state.
inline void storeByChannel(std::uint8_t* words, __m128i (&channels)[S331MElementHeader::channels])
{
    constexpr std::size_t half = S331MElementHeader::channels / 2 * S331MElementHeader::wordSize;
    constexpr std::size_t sample = S331MElementHeader::bytesPerSample;
    for (std::size_t first = 0; first < S331MElementHeader::channels; first += 4) {
        std::uint8_t* const at = words + (first == 0 ? 0 : half);
        __m128i* const group = channels + first;
        transpose(group[0], group[1], group[2], group[3]);
        store(at, group[0]);
        store(at + sample, group[1]);
        store(at + 2 * sample, group[2]);
        store(at + 3 * sample, group[3]);
    }
}

/// A 16-bit sample keeps the upper 16 bits of a word's sound: eight samples of eight channels of them fit eight
/// vectors, and one transpose of eight by eight turns them from the one order into the other.
constexpr std::size_t sixteenBitSamplesAtATime = 8;

/// Rows become columns: `rows[r]` holds eight 16-bit values, and `rows[c]` comes back with the c-th value of each.
inline void transposeSixteenBit(__m128i (&rows)[8])
{
    // Pairs of rows value by value, then pairs of those pairs: each vector of `upper` and `lower` holds two columns of
    // four rows, those of rows 0 to 3 and of rows 4 to 7.
    __m128i upper[4];
    __m128i lower[4];
    for (std::size_t half = 0; half < 2; ++half) {
        const __m128i* const row = rows + 4 * half;
        __m128i* const columns = half == 0 ? upper : lower;
        const __m128i first = _mm_unpacklo_epi16(row[0], row[1]);
        const __m128i last = _mm_unpackhi_epi16(row[0], row[1]);
        const __m128i nextFirst = _mm_unpacklo_epi16(row[2], row[3]);
        const __m128i nextLast = _mm_unpackhi_epi16(row[2], row[3]);
        columns[0] = _mm_unpacklo_epi32(first, nextFirst);
        columns[1] = _mm_unpackhi_epi32(first, nextFirst);
        columns[2] = _mm_unpacklo_epi32(last, nextLast);
        columns[3] = _mm_unpackhi_epi32(last, nextLast);
    }
    for (std::size_t pair = 0; pair < 4; ++pair) {
        rows[2 * pair] = _mm_unpacklo_epi64(upper[pair], lower[pair]);
        rows[2 * pair + 1] = _mm_unpackhi_epi64(upper[pair], lower[pair]);
    }
}

#endif

#if defined(__x86_64__)

/// Sixteen samples a round in vectors of 32 bytes. Their instructions work within each half of 16 bytes, so the
/// first eight samples take the lower halves and the next eight the upper ones, each half as `transposeSixteenBit`.
constexpr std::size_t sixteenBitSamplesInWideVectors = 2 * sixteenBitSamplesAtATime;

/// `transposeSixteenBit` in both halves at once.
[[gnu::target("avx2")]] inline void transposeSixteenBitInHalves(__m256i (&rows)[8])
{
    __m256i upper[4];
    __m256i lower[4];
    for (std::size_t half = 0; half < 2; ++half) {
        const __m256i* const row = rows + 4 * half;
        __m256i* const columns = half == 0 ? upper : lower;
        const __m256i first = _mm256_unpacklo_epi16(row[0], row[1]);
        const __m256i last = _mm256_unpackhi_epi16(row[0], row[1]);
        const __m256i nextFirst = _mm256_unpacklo_epi16(row[2], row[3]);
        const __m256i nextLast = _mm256_unpackhi_epi16(row[2], row[3]);
        columns[0] = _mm256_unpacklo_epi32(first, nextFirst);
        columns[1] = _mm256_unpackhi_epi32(first, nextFirst);
        columns[2] = _mm256_unpacklo_epi32(last, nextLast);
        columns[3] = _mm256_unpackhi_epi32(last, nextLast);
    }
    for (std::size_t pair = 0; pair < 4; ++pair) {
        rows[2 * pair] = _mm256_unpacklo_epi64(upper[pair], lower[pair]);
        rows[2 * pair + 1] = _mm256_unpackhi_epi64(upper[pair], lower[pair]);
    }
}

[[gnu::target("avx2")]] inline __m256i loadWide(const std::uint8_t* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

[[gnu::target("avx2")]] inline void storeWide(std::uint8_t* at, __m256i bytes)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
}

/// Sixteen bytes at `lower` in the lower half, sixteen at `upper` in the upper half.
[[gnu::target("avx2")]] inline __m256i loadHalves(const std::uint8_t* lower, const std::uint8_t* upper)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(load(lower)), load(upper), 1);
}

#endif

} // namespace MXF::SDK::Essence::S331MWords
