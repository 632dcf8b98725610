#include "platform/MXF/Essence/Sound/S331MDemux.h"

#include "platform/MXF/Essence/Sound/S331MElement.h"
#include "platform/MXF/Essence/Sound/S331MWords.h"
#include "platform/MXF/Types/Enforce.h"
#include "platform/Machine/CpuFeatures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace MXF::SDK::Essence::Converters {
namespace {

using Header = S331MElementHeader;

static_assert(std::endian::native == std::endian::little);

/// Stores the sound of `count` words, a sample apart, as samples of `sampleSize` bytes. Gives the bits of the sound
/// that are in use, so that the caller can tell whether any were dropped.
template <std::size_t sampleSize>
std::uint32_t extractChannel(const std::uint8_t* words, std::uint8_t* pcm, std::size_t count)
{
    constexpr unsigned droppedBits = 24 - 8 * sampleSize;
    std::uint32_t used = 0;
    for (std::size_t sample = 0; sample < count; ++sample, words += Header::bytesPerSample, pcm += sampleSize) {
        std::uint32_t word;
        std::memcpy(&word, words, sizeof word);
        used |= word >> Header::soundShift;
        word >>= Header::soundShift + droppedBits;
        std::memcpy(pcm, &word, sampleSize);
    }
    return used;
}

using Channels = std::array<DataIO::Slice, Header::channels>;
using UsedBits = std::array<std::uint32_t, Header::channels>;

#if defined(__SSE2__)

namespace Words = S331MWords;

/// Adds the bits of the words that went through `seen` to those of each channel.
void addUsedBits(const __m128i (&seen)[2], UsedBits& used)
{
    alignas(16) std::uint32_t bits[Header::channels];
    _mm_store_si128(reinterpret_cast<__m128i*>(bits), seen[0]);
    _mm_store_si128(reinterpret_cast<__m128i*>(bits + 4), seen[1]);
    for (std::size_t channel = 0; channel < Header::channels; ++channel)
        used[channel] |= bits[channel] >> Header::soundShift;
}

/// The 16-bit samples of all channels that have a place in `pcm`, from `first` on, eight at a time, as
/// `extractChannel` stores them; gives how many samples from the first on it has stored, and leaves the rest to it. The
/// words of a sample become its eight samples in one vector, and one transpose gives each channel eight of its own.
/// Only where `tracksUsedBits` are the bits of the words added to `used`.
template <bool tracksUsedBits>
std::size_t extractSixteenBitByChannel(const std::uint8_t* words, std::size_t first, std::size_t samples,
                                       std::uint8_t* const (&pcm)[Header::channels], UsedBits& used)
{
    constexpr std::size_t step = Words::sixteenBitSamplesAtATime;
    static_assert(step == Header::channels, "the transpose is square");
    constexpr std::size_t half = Header::channels / 2 * Header::wordSize;
    // The sound's upper 16 bits to the top of each word and back, sign-extended, so that packing keeps them as they
    // are.
    constexpr int aboveSound = 32 - Header::soundShift - 24;
    const auto soundOf = [](__m128i words) { return _mm_srai_epi32(_mm_slli_epi32(words, aboveSound), 16); };
    __m128i seen[2] = {_mm_setzero_si128(), _mm_setzero_si128()};

    words += first * Header::bytesPerSample;
    for (; first + step <= samples; first += step, words += step * Header::bytesPerSample) {
        __m128i rows[step];
        for (std::size_t sample = 0; sample < step; ++sample) {
            const __m128i low = Words::load(words + sample * Header::bytesPerSample);
            const __m128i high = Words::load(words + sample * Header::bytesPerSample + half);
            if constexpr (tracksUsedBits) {
                seen[0] = _mm_or_si128(seen[0], low);
                seen[1] = _mm_or_si128(seen[1], high);
            }
            rows[sample] = _mm_packs_epi32(soundOf(low), soundOf(high));
        }
        Words::transposeSixteenBit(rows);
        for (std::size_t channel = 0; channel < Header::channels; ++channel) {
            if (pcm[channel])
                Words::store(pcm[channel] + first * 2, rows[channel]);
        }
    }
    if constexpr (tracksUsedBits)
        addUsedBits(seen, used);
    return first;
}

#if defined(__x86_64__)

/// The upper 16 bits of each word's sound, sign-extended as in `extractSixteenBitByChannel`.
[[gnu::target("avx2")]] __m256i wideSoundOf(__m256i words)
{
    constexpr int aboveSound = 32 - Header::soundShift - 24;
    return _mm256_srai_epi32(_mm256_slli_epi32(words, aboveSound), 16);
}

/// As `extractSixteenBitByChannel` from the first sample, sixteen samples a round: the lower halves of the vectors
/// take the words of a sample and the upper halves those of the sample eight later, so that packing gives the two
/// samples' eight channels in the two halves and the transpose gives each channel sixteen samples in a row.
template <bool tracksUsedBits>
[[gnu::target("avx2")]] std::size_t extractSixteenBitInWideVectors(const std::uint8_t* words, std::size_t samples,
                                                                   std::uint8_t* const (&pcm)[Header::channels],
                                                                   UsedBits& used)
{
    constexpr std::size_t step = Words::sixteenBitSamplesInWideVectors;
    constexpr std::size_t rows = Words::sixteenBitSamplesAtATime;
    constexpr std::size_t half = Header::channels / 2 * Header::wordSize;
    constexpr std::size_t later = rows * Header::bytesPerSample;
    __m256i seen[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};

    std::size_t first = 0;
    for (; first + step <= samples; first += step, words += step * Header::bytesPerSample) {
        __m256i channels[rows];
        for (std::size_t row = 0; row < rows; ++row) {
            const std::uint8_t* const at = words + row * Header::bytesPerSample;
            const __m256i low = Words::loadHalves(at, at + later);
            const __m256i high = Words::loadHalves(at + half, at + later + half);
            if constexpr (tracksUsedBits) {
                seen[0] = _mm256_or_si256(seen[0], low);
                seen[1] = _mm256_or_si256(seen[1], high);
            }
            channels[row] = _mm256_packs_epi32(wideSoundOf(low), wideSoundOf(high));
        }
        Words::transposeSixteenBitInHalves(channels);
        for (std::size_t channel = 0; channel < Header::channels; ++channel) {
            if (pcm[channel])
                Words::storeWide(pcm[channel] + first * 2, channels[channel]);
        }
    }
    if constexpr (tracksUsedBits) {
        const __m128i halves[2] = {
            _mm_or_si128(_mm256_castsi256_si128(seen[0]), _mm256_extracti128_si256(seen[0], 1)),
            _mm_or_si128(_mm256_castsi256_si128(seen[1]), _mm256_extracti128_si256(seen[1], 1)),
        };
        addUsedBits(halves, used);
    }
    return first;
}

/// Where the processor has wide vectors, they take what they can and the narrow ones what is left of a round.
template <bool tracksUsedBits>
std::size_t extractSixteenBit(const std::uint8_t* words, std::size_t samples,
                              std::uint8_t* const (&pcm)[Header::channels], UsedBits& used)
{
    const std::size_t first =
        Machine::hasWideVectors() ? extractSixteenBitInWideVectors<tracksUsedBits>(words, samples, pcm, used) : 0;
    return extractSixteenBitByChannel<tracksUsedBits>(words, first, samples, pcm, used);
}

#else

template <bool tracksUsedBits>
std::size_t extractSixteenBit(const std::uint8_t* words, std::size_t samples,
                              std::uint8_t* const (&pcm)[Header::channels], UsedBits& used)
{
    return extractSixteenBitByChannel<tracksUsedBits>(words, 0, samples, pcm, used);
}

#endif

/// The 24-bit samples of all channels that have a place in `pcm`, four at a time, as `extractChannel` stores them;
/// gives how many samples it has stored, and leaves the rest to it. They keep every bit of the sound.
std::size_t extractTwentyFourBitByChannel(const std::uint8_t* words, std::size_t samples,
                                          std::uint8_t* const (&pcm)[Header::channels])
{
    constexpr std::size_t sampleSize = 3;
    constexpr std::size_t step = Words::samplesAtATime;

    std::size_t first = 0;
    for (; first + step <= samples; first += step, words += step * Header::bytesPerSample) {
        __m128i channels[Header::channels];
        Words::loadByChannel(words, channels);
        for (std::size_t channel = 0; channel < Header::channels; ++channel) {
            if (!pcm[channel])
                continue;
            // Each sample with the byte above it, which the next sample overwrites; the last without.
            std::uint8_t* const to = pcm[channel] + first * sampleSize;
            alignas(16) std::uint32_t sound[step];
            _mm_store_si128(reinterpret_cast<__m128i*>(sound), _mm_srli_epi32(channels[channel], Header::soundShift));
            std::memcpy(to, &sound[0], 4);
            std::memcpy(to + 3, &sound[1], 4);
            std::memcpy(to + 6, &sound[2], 4);
            std::memcpy(to + 9, &sound[3], 3);
        }
    }
    return first;
}

#if defined(__x86_64__)

/// As `extractTwentyFourBitByChannel`, each channel's four words turned into its four samples by one shuffle of their
/// bytes. A store writes four bytes beyond its samples, which the next overwrites, so the last samples are left over.
[[gnu::target("ssse3")]] std::size_t extractTwentyFourBitShuffled(const std::uint8_t* words, std::size_t samples,
                                                                  std::uint8_t* const (&pcm)[Header::channels])
{
    constexpr std::size_t sampleSize = 3;
    constexpr std::size_t step = Words::samplesAtATime;
    const __m128i packing = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);

    std::size_t first = 0;
    for (; first + 2 * step <= samples; first += step, words += step * Header::bytesPerSample) {
        __m128i channels[Header::channels];
        Words::loadByChannel(words, channels);
        for (std::size_t channel = 0; channel < Header::channels; ++channel) {
            if (pcm[channel])
                Words::store(pcm[channel] + first * sampleSize,
                             _mm_shuffle_epi8(_mm_srli_epi32(channels[channel], Header::soundShift), packing));
        }
    }
    return first;
}

#endif

/// `used` takes the bits of the sound that 16-bit samples drop, where `checksDroppedBits`.
std::size_t extractByChannel(const std::uint8_t* words, std::size_t samples, std::size_t sampleSize,
                             const Channels& pcm, bool checksDroppedBits, UsedBits& used)
{
    std::uint8_t* places[Header::channels];
    for (std::size_t channel = 0; channel < Header::channels; ++channel)
        places[channel] = pcm[channel] ? pcm[channel].data() : nullptr;
    if (sampleSize != 2) {
#if defined(__x86_64__)
        if (Machine::hasByteShuffles())
            return extractTwentyFourBitShuffled(words, samples, places);
#endif
        return extractTwentyFourBitByChannel(words, samples, places);
    }
    return checksDroppedBits ? extractSixteenBit<true>(words, samples, places, used)
                             : extractSixteenBit<false>(words, samples, places, used);
}

#else

std::size_t extractByChannel(const std::uint8_t*, std::size_t, std::size_t, const Channels&, bool, UsedBits&)
{
    return 0;
}

#endif

} // namespace

void S331MDemux::forceBitsPerSample(unsigned bits)
{
    MXF_ENFORCE(bits == 16 || bits == 24, Exceptions::InvalidValue, "AES3 samples come in 16 or 24 bits.");
    m_bitsPerSample = bits;
}

void S331MDemux::handleData(std::span<const std::uint8_t> element)
{
    Header header;
    const std::span<const std::uint8_t> words = Header::samplesOf(element, header);
    if (words.empty())
        return;

    const std::size_t sampleSize = m_bitsPerSample / 8;
    const auto delivered = [&](std::uint8_t channel) {
        return m_ignoreValidFlags || (header.validChannels >> channel & 1);
    };
    Channels pcm;
    UsedBits used{};
    for (std::uint8_t channel = 0; channel < Header::channels; ++channel) {
        if (delivered(channel))
            pcm[channel] = DataIO::Slice::allocate(std::size_t{header.sampleCount} * sampleSize);
    }

    const std::size_t vectorised =
        extractByChannel(words.data(), header.sampleCount, sampleSize, pcm, !m_downQuantize, used);

    // What the vectors leave, a few samples at a time for all channels, so that the words are read from the
    // first-level cache.
    constexpr std::size_t run = 256;
    for (std::size_t first = vectorised; first < header.sampleCount; first += run) {
        const std::size_t count = std::min<std::size_t>(run, header.sampleCount - first);
        for (std::uint8_t channel = 0; channel < Header::channels; ++channel) {
            if (!pcm[channel])
                continue;
            const std::uint8_t* const from = words.data() + first * Header::bytesPerSample + channel * Header::wordSize;
            std::uint8_t* const to = pcm[channel].data() + first * sampleSize;
            used[channel] |= sampleSize == 2 ? extractChannel<2>(from, to, count) : extractChannel<3>(from, to, count);
        }
    }

    const std::uint32_t droppedBits = (1u << (24 - 8 * sampleSize)) - 1;
    for (std::uint8_t channel = 0; channel < Header::channels; ++channel) {
        if (!delivered(channel))
            continue;
        MXF_ENFORCE((used[channel] & droppedBits) == 0 || m_downQuantize, Exceptions::InvalidFormat,
                    "The AES3 samples do not fit 16 bits.");
        handleSamples(channel, std::move(pcm[channel]));
    }
}

} // namespace MXF::SDK::Essence::Converters
