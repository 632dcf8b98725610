#include "Processors/Audio/Samples/SampleLoops.h"

#include "platform/Machine/CpuFeatures.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Vantrel::Processors::SampleLoops {
namespace {

static_assert(std::endian::native == std::endian::little);

template <std::size_t value>
using Constant = std::integral_constant<std::size_t, value>;

/// Runs a loop with the usual widths as constants, which is what lets the compiler unroll and vectorise it.
template <class Loop>
void withWidth(std::size_t width, Loop loop)
{
    switch (width) {
    case 1: return loop(Constant<1>{});
    case 2: return loop(Constant<2>{});
    case 3: return loop(Constant<3>{});
    case 4: return loop(Constant<4>{});
    default: return loop(width);
    }
}

/// The magnitude of the most negative sample of that width.
std::int64_t fullScale(std::size_t width)
{
    return std::int64_t{1} << (8 * width - 1);
}

std::uint32_t inOrder(std::uint32_t word, std::endian order)
{
    return order == std::endian::big ? __builtin_bswap32(word) : word;
}

#if defined(__x86_64__)

/// Eight channels of three-byte samples, eight frames a round, the most common layout of broadcast sound: each frame
/// is widened to eight words of one sample each, the eight frames' words are transposed into the eight channels'
/// and each channel's are packed again into 24 bytes. Returns how many frames it took, a multiple of eight.
[[gnu::target("avx2")]] std::size_t
splitEightChannelsOfThreeBytes(const std::uint8_t* source, std::span<std::uint8_t* const> targets, std::size_t count)
{
    constexpr std::size_t width = 3;
    constexpr std::size_t frameSize = 8 * width;
    constexpr std::size_t framesARound = 8;
    // The low half of a frame's vector holds its bytes from 0 on, the high half from 8 on: four samples each.
    const __m256i widen = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, //
                                           4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m256i narrow = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, //
                                            0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i joinHalves = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);

    std::size_t done = 0;
    for (; done + framesARound <= count; done += framesARound) {
        const std::uint8_t* const frames = source + done * frameSize;
        __m256i rows[framesARound];
        for (std::size_t frame = 0; frame < framesARound; ++frame) {
            const std::uint8_t* const at = frames + frame * frameSize;
            const __m256i both =
                _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8)), 1);
            rows[frame] = _mm256_shuffle_epi8(both, widen);
        }
        __m256i pairs[framesARound];
        for (std::size_t frame = 0; frame < framesARound; frame += 2) {
            pairs[frame] = _mm256_unpacklo_epi32(rows[frame], rows[frame + 1]);
            pairs[frame + 1] = _mm256_unpackhi_epi32(rows[frame], rows[frame + 1]);
        }
        __m256i quads[framesARound];
        for (std::size_t half = 0; half < framesARound; half += 4) {
            quads[half] = _mm256_unpacklo_epi64(pairs[half], pairs[half + 2]);
            quads[half + 1] = _mm256_unpackhi_epi64(pairs[half], pairs[half + 2]);
            quads[half + 2] = _mm256_unpacklo_epi64(pairs[half + 1], pairs[half + 3]);
            quads[half + 3] = _mm256_unpackhi_epi64(pairs[half + 1], pairs[half + 3]);
        }
        for (std::size_t channel = 0; channel < 4; ++channel) {
            const __m256i columns[] = {_mm256_permute2x128_si256(quads[channel], quads[channel + 4], 0x20),
                                       _mm256_permute2x128_si256(quads[channel], quads[channel + 4], 0x31)};
            for (std::size_t upper = 0; upper < 2; ++upper) {
                const __m256i packed =
                    _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(columns[upper], narrow), joinHalves);
                std::uint8_t* const target = targets[channel + 4 * upper] + done * width;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm256_castsi256_si128(packed));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(target + 16), _mm256_extracti128_si256(packed, 1));
            }
        }
    }
    return done;
}

#endif

} // namespace

void copyStrided(const std::uint8_t* source, std::size_t sourceStride, std::uint8_t* target, std::size_t targetStride,
                 std::size_t width, std::size_t count)
{
    // Samples of three bytes packed one after the other, as one channel taken out of several: a word of four bytes
    // moves each, and the next sample overwrites the fourth. The last sample, whose word would pass the end of either,
    // moves alone.
    if (width == 3 && targetStride == 3 && sourceStride >= 3 && count > 1) {
        for (std::size_t i = 0; i + 1 < count; ++i) {
            std::uint32_t word;
            std::memcpy(&word, source + i * sourceStride, sizeof word);
            std::memcpy(target + i * 3, &word, sizeof word);
        }
        std::memcpy(target + (count - 1) * 3, source + (count - 1) * sourceStride, 3);
        return;
    }
    withWidth(width, [=](auto bytes) {
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(target + i * targetStride, source + i * sourceStride, bytes);
    });
}

void splitChannels(const std::uint8_t* source, std::size_t frameSize, std::size_t width,
                   std::span<std::uint8_t* const> targets, std::size_t count)
{
    std::size_t done = 0;
#if defined(__x86_64__)
    if (width == 3 && frameSize == 8 * width && targets.size() == 8 &&
        std::ranges::none_of(targets, [](const std::uint8_t* target) { return target == nullptr; }) &&
        Machine::hasWideVectors())
        done = splitEightChannelsOfThreeBytes(source, targets, count);
#endif
    // A few frames at a time for all channels, so that each stretch of the interleaved samples is read from the
    // first-level cache once it is there, rather than from further away for each channel again.
    constexpr std::size_t run = 256;
    for (std::size_t first = done; first < count; first += run) {
        const std::size_t frames = std::min(run, count - first);
        for (std::size_t channel = 0; channel < targets.size(); ++channel) {
            if (targets[channel]) {
                copyStrided(source + first * frameSize + channel * width, frameSize, targets[channel] + first * width,
                            width, width, frames);
            }
        }
    }
}

void reverseBytes(const std::uint8_t* source, std::uint8_t* target, std::size_t width, std::size_t count)
{
    withWidth(width, [=](auto bytes) {
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t byte = 0; byte < bytes; ++byte)
                target[i * bytes + byte] = source[i * bytes + (bytes - 1 - byte)];
        }
    });
}

void changeWidth(const std::uint8_t* source, std::size_t sourceWidth, std::uint8_t* target, std::size_t targetWidth,
                 std::size_t count)
{
    withWidth(sourceWidth, [=](auto from) {
        withWidth(targetWidth, [=](auto to) {
            for (std::size_t i = 0; i < count; ++i) {
                for (std::size_t byte = 0; byte < to; ++byte)
                    target[i * to + byte] = byte + from >= to ? source[i * from + (byte + from - to)] : 0;
            }
        });
    });
}

void floatToInteger(const std::uint8_t* source, std::endian sourceOrder, std::uint8_t* target, std::size_t targetWidth,
                    std::size_t count)
{
    const std::int64_t scale = fullScale(targetWidth);
    const float negativeScale = static_cast<float>(scale);
    const float positiveScale = static_cast<float>(scale - 1);
    // A single cannot hold the largest 32-bit sample.
    const double lowest = static_cast<double>(-scale);
    const double highest = static_cast<double>(scale - 1);

    withWidth(targetWidth, [=](auto bytes) {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t word;
            std::memcpy(&word, source + i * floatWidth, floatWidth);
            const float value = std::bit_cast<float>(inOrder(word, sourceOrder));
            const double scaled = value * (value > 0 ? positiveScale : negativeScale);
            const double clipped = std::min(std::max(scaled == scaled ? scaled : 0.0, lowest), highest);
            const auto sample = static_cast<std::int32_t>(clipped);
            for (std::size_t byte = 0; byte < bytes; ++byte)
                target[i * bytes + byte] = static_cast<std::uint8_t>(sample >> 8 * byte);
        }
    });
}

void integerToFloat(const std::uint8_t* source, std::size_t sourceWidth, std::uint8_t* target, std::endian targetOrder,
                    std::size_t count)
{
    const float negativeScale = static_cast<float>(fullScale(sourceWidth));
    const float positiveScale = static_cast<float>(fullScale(sourceWidth) - 1);

    withWidth(sourceWidth, [=](auto bytes) {
        const unsigned unusedBits = 32 - 8 * bytes;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t word = 0;
            for (std::size_t byte = 0; byte < bytes; ++byte)
                word |= std::uint32_t{source[i * bytes + byte]} << 8 * byte;
            const std::int32_t sample = static_cast<std::int32_t>(word << unusedBits) >> unusedBits;
            const float value = static_cast<float>(sample) / (sample > 0 ? positiveScale : negativeScale);
            word = inOrder(std::bit_cast<std::uint32_t>(value), targetOrder);
            std::memcpy(target + i * floatWidth, &word, floatWidth);
        }
    });
}

} // namespace Vantrel::Processors::SampleLoops
