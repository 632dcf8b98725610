#pragma once

#include "platform/MXF/Essence/Sound/S331MElement.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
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
/// The bits of the words of channels 0 to 3 are added to the words of `seen[0]`, those of channels 4 to 7 to `seen[1]`.
inline void loadByChannel(const std::uint8_t* words, __m128i (&channels)[S331MElementHeader::channels],
                          __m128i (&seen)[2])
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
        __m128i& bits = seen[first == 0 ? 0 : 1];
        bits = _mm_or_si128(bits, _mm_or_si128(_mm_or_si128(group[0], group[1]), _mm_or_si128(group[2], group[3])));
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

#endif

} // namespace MXF::SDK::Essence::S331MWords
