#include "platform/MXF/Essence/Sound/S331MRewrap.h"

#include "platform/MXF/Essence/Sound/S331MElement.h"
#include "platform/MXF/Essence/Sound/S331MMux.h"
#include "platform/MXF/Essence/Sound/S331MWords.h"
#include "platform/MXF/Types/Enforce.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace MXF::SDK::Essence::Converters {
namespace {

using Header = S331MElementHeader;

static_assert(std::endian::native == std::endian::little);

/// The bits of a word that hold its sound, which the other bits of the word leave as they are (ST 331 puts 24 bits of
/// sound from bit 4 up).
constexpr std::uint32_t soundBitsOf(unsigned bitsPerSample)
{
    return ((1u << bitsPerSample) - 1) << (Header::soundShift + 24 - bitsPerSample);
}

unsigned checkedChannels(unsigned channels)
{
    MXF_ENFORCE(channels >= 1 && channels <= Header::channels, Exceptions::InvalidValue,
                "AES3 elements carry 1 to 8 channels.");
    return channels;
}

unsigned checkedBits(unsigned bitsPerSample)
{
    MXF_ENFORCE(bitsPerSample == 16 || bitsPerSample == 24, Exceptions::InvalidValue,
                "AES3 samples come in 16 or 24 bits.");
    return bitsPerSample;
}

/// What each word of a sample keeps of itself; the channel's number goes into the rest.
using Masks = std::array<std::uint32_t, Header::channels>;

/// Whether every word of the samples is its sound within `keep` and its channel number.
bool wordsAreAsMade(const std::uint8_t* words, std::size_t samples, const Masks& keep)
{
    std::size_t sample = 0;
#if defined(__SSE2__)
    namespace W = S331MWords;
    const __m128i dropLow =
        _mm_xor_si128(W::load(reinterpret_cast<const std::uint8_t*>(keep.data())), _mm_set1_epi32(-1));
    const __m128i dropHigh =
        _mm_xor_si128(W::load(reinterpret_cast<const std::uint8_t*>(keep.data() + 4)), _mm_set1_epi32(-1));
    const __m128i numbersLow = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i numbersHigh = _mm_setr_epi32(4, 5, 6, 7);
    __m128i same = _mm_set1_epi32(-1);
    for (; sample < samples; ++sample, words += Header::bytesPerSample) {
        const __m128i low = _mm_and_si128(W::load(words), dropLow);
        const __m128i high = _mm_and_si128(W::load(words + Header::bytesPerSample / 2), dropHigh);
        same = _mm_and_si128(same, _mm_and_si128(_mm_cmpeq_epi32(low, numbersLow), _mm_cmpeq_epi32(high, numbersHigh)));
    }
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    for (; sample < samples; ++sample) {
        for (unsigned channel = 0; channel < Header::channels; ++channel, words += Header::wordSize) {
            std::uint32_t word;
            std::memcpy(&word, words, sizeof word);
            if ((word & ~keep[channel]) != channel)
                return false;
        }
    }
    return true;
#endif
}

/// Stores the words of the samples as they go out.
void storeAsMade(const std::uint8_t* words, std::uint8_t* to, std::size_t samples, const Masks& keep)
{
    std::size_t sample = 0;
#if defined(__SSE2__)
    namespace W = S331MWords;
    const __m128i keepLow = W::load(reinterpret_cast<const std::uint8_t*>(keep.data()));
    const __m128i keepHigh = W::load(reinterpret_cast<const std::uint8_t*>(keep.data() + 4));
    const __m128i numbersLow = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i numbersHigh = _mm_setr_epi32(4, 5, 6, 7);
    constexpr std::size_t half = Header::bytesPerSample / 2;
    for (; sample < samples; ++sample, words += Header::bytesPerSample, to += Header::bytesPerSample) {
        W::store(to, _mm_or_si128(_mm_and_si128(W::load(words), keepLow), numbersLow));
        W::store(to + half, _mm_or_si128(_mm_and_si128(W::load(words + half), keepHigh), numbersHigh));
    }
#else
    for (; sample < samples; ++sample) {
        for (unsigned channel = 0; channel < Header::channels; ++channel) {
            std::uint32_t word;
            std::memcpy(&word, words, sizeof word);
            word = (word & keep[channel]) | channel;
            std::memcpy(to, &word, sizeof word);
            words += Header::wordSize;
            to += Header::wordSize;
        }
    }
#endif
}

} // namespace

S331MRewrap::S331MRewrap(std::shared_ptr<S331MElementSource> elements, const Templates::Rational32& editRate,
                         unsigned channels, unsigned bitsPerSample)
    : m_elements(std::move(elements)), m_cadence(Header::samplingRate, editRate), m_channels(checkedChannels(channels)),
      m_soundBits(soundBitsOf(checkedBits(bitsPerSample))),
      m_validChannels(static_cast<std::uint8_t>((1u << channels) - 1))
{
}

DataIO::Slice S331MRewrap::read(std::uint64_t size)
{
    if (m_out.empty() && !produce())
        return {};
    DataIO::Slice slice = m_out.pop_front(size);
    m_offset += slice.size();
    return slice;
}

bool S331MRewrap::endOfStream() const
{
    return m_out.empty() && m_pending.empty() && m_elements->ended();
}

/// Puts the next element out, if it can be made now.
bool S331MRewrap::produce()
{
    for (;;) {
        if (m_pending.size() >= m_cadence.samplesIn(m_elementCount) * Header::bytesPerSample) {
            makeFromPending();
            return true;
        }
        const DataIO::Slice element = m_elements->next();
        if (!element) {
            if (!m_elements->ended() || m_pending.empty())
                return false;
            makeFromPending();
            return true;
        }
        if (element.size() != 0 && passOn(element))
            return true;
    }
}

/// Passes the element on where it goes out as it came in, else adds its samples to those still to be dealt out.
bool S331MRewrap::passOn(const DataIO::Slice& element)
{
    Header header;
    const std::span<const std::uint8_t> words = Header::samplesOf(element.bytes(), header);
    if (words.empty())
        return false;

    // An element of eight channels gives all of them; one of fewer only those that it marks valid.
    Masks keep{};
    for (unsigned channel = 0; channel < m_channels; ++channel) {
        const bool given = m_channels == Header::channels || (header.validChannels >> channel & 1);
        keep[channel] = given ? m_soundBits : 0;
    }

    // Writers number the five-frame sequence from 0 or from 1, and flag the valid channels as they please: the words
    // pass on behind a header of this target's.
    const Header made{static_cast<std::uint8_t>(m_cadence.period() == 5 ? m_elementCount % 5 + 1 : 0),
                      static_cast<std::uint16_t>(m_cadence.samplesIn(m_elementCount)), m_validChannels};
    if (m_pending.empty() && header.sampleCount == made.sampleCount &&
        wordsAreAsMade(words.data(), header.sampleCount, keep)) {
        if (element.data()[0] == made.sequenceCount && header.validChannels == made.validChannels) {
            m_out.push_back(element.subSlice(0, header.elementSize()));
        } else {
            DataIO::Slice ownHeader = DataIO::Slice::allocate(Header::size);
            made.store(ownHeader.bytes());
            m_out.push_back(std::move(ownHeader));
            m_out.push_back(element.subSlice(Header::size, words.size()));
        }
        ++m_elementCount;
        ++m_passedOn;
        return true;
    }

    DataIO::Slice samples = DataIO::Slice::allocate(words.size());
    storeAsMade(words.data(), samples.data(), header.sampleCount, keep);
    m_pending.push_back(std::move(samples));
    return false;
}

/// The next element from the samples still to be dealt out, of which there are enough unless it is the last; that one
/// is filled up with silence.
void S331MRewrap::makeFromPending()
{
    const std::uint64_t samples = m_cadence.samplesIn(m_elementCount);
    DataIO::Slice element = silentS331MElement(m_cadence, m_elementCount, m_validChannels);
    const std::uint64_t size = std::min(samples * Header::bytesPerSample, m_pending.size());
    m_pending.copyTo(0, element.bytes().subspan(Header::size, size));
    m_pending.removePrefix(size);
    m_out.push_back(std::move(element));
    ++m_elementCount;
}

} // namespace MXF::SDK::Essence::Converters
