#include "platform/MXF/Essence/Sound/S331MMux.h"

#include "platform/MXF/Essence/Sound/S331MElement.h"
#include "platform/MXF/Essence/Sound/S331MWords.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/Types/Enforce.h"
#include "platform/Machine/CpuFeatures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace MXF::SDK::Essence {
namespace {

using Header = S331MElementHeader;

static_assert(std::endian::native == std::endian::little);

const Templates::Rational32& checked(const Templates::Rational32& editRate)
{
    MXF_ENFORCE(editRate >= 1 && editRate <= int{Header::samplingRate}, Exceptions::InvalidValue,
                "AES3 elements cannot be made at this edit rate.");
    return editRate;
}

/// Every word of one sample with its channel number and no sound; the multiplexer writes the sound over it.
constexpr std::array<std::uint32_t, Header::channels> silentSample = {0, 1, 2, 3, 4, 5, 6, 7};
static_assert(sizeof silentSample == Header::bytesPerSample);

void fillWithSilence(std::uint8_t* words, std::size_t samples)
{
    for (std::size_t sample = 0; sample < samples; ++sample)
        std::memcpy(words + sample * Header::bytesPerSample, silentSample.data(), Header::bytesPerSample);
}

/// The upper 24 bits of a little-endian sample of `sampleSize` bytes.
template <unsigned sampleSize>
std::uint32_t loadSound(const std::uint8_t* sample)
{
    if constexpr (sampleSize == 2) {
        std::uint16_t sound;
        std::memcpy(&sound, sample, sizeof sound);
        return std::uint32_t{sound} << 8;
    } else if constexpr (sampleSize == 3) {
        std::uint16_t low;
        std::memcpy(&low, sample, sizeof low);
        return std::uint32_t{sample[2]} << 16 | low;
    } else {
        std::uint32_t sound;
        std::memcpy(&sound, sample, sizeof sound);
        return sound >> 8;
    }
}

/// Stores the interleaved samples of `channels` channels into their words, the first channel at `firstChannel`.
template <unsigned sampleSize>
void storeSamples(std::uint8_t* words, const std::uint8_t* pcm, std::size_t samples, unsigned firstChannel,
                  unsigned channels)
{
    words += firstChannel * Header::wordSize;
    if (channels == 1) {
        // The usual case of one track a channel, in a loop of its own that keeps nothing but the two places.
        for (std::size_t sample = 0; sample < samples; ++sample, words += Header::bytesPerSample, pcm += sampleSize) {
            const std::uint32_t word = loadSound<sampleSize>(pcm) << Header::soundShift | firstChannel;
            std::memcpy(words, &word, sizeof word);
        }
        return;
    }
    for (std::size_t sample = 0; sample < samples; ++sample, words += Header::bytesPerSample) {
        for (unsigned channel = 0; channel < channels; ++channel, pcm += sampleSize) {
            const std::uint32_t word = loadSound<sampleSize>(pcm) << Header::soundShift | (firstChannel + channel);
            std::memcpy(words + channel * Header::wordSize, &word, sizeof word);
        }
    }
}

/// The sound of one channel: its PCM, `sampleSize` bytes a sample, or none.
struct ChannelSound {
    const std::uint8_t* pcm = nullptr;
    unsigned sampleSize = 0;
};
using ChannelSounds = std::array<ChannelSound, Header::channels>;

/// The word of one sample of a channel, silent without sound.
std::uint32_t wordOf(const ChannelSound& sound, std::size_t sample, unsigned channel)
{
    if (!sound.pcm)
        return channel;
    const std::uint8_t* const at = sound.pcm + sample * sound.sampleSize;
    const std::uint32_t bits = sound.sampleSize == 2   ? loadSound<2>(at)
                               : sound.sampleSize == 3 ? loadSound<3>(at)
                                                       : loadSound<4>(at);
    return bits << Header::soundShift | channel;
}

#if defined(__SSE2__)

namespace Words = S331MWords;

/// The sound of four samples of `sampleSize` bytes in the bits of their words, as `loadSound` reads them.
template <unsigned sampleSize>
__m128i soundOf(const std::uint8_t* at)
{
    if constexpr (sampleSize == 2) {
        // Each sample into the upper half of its word, then down to where the sound begins.
        const __m128i samples = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
        return _mm_srli_epi32(_mm_unpacklo_epi16(_mm_setzero_si128(), samples), 16 - 8 - Header::soundShift);
    } else if constexpr (sampleSize == 3) {
        return _mm_slli_epi32(_mm_set_epi32(static_cast<int>(loadSound<3>(at + 9)),
                                            static_cast<int>(loadSound<3>(at + 6)),
                                            static_cast<int>(loadSound<3>(at + 3)), static_cast<int>(loadSound<3>(at))),
                              Header::soundShift);
    } else {
        return _mm_slli_epi32(_mm_srli_epi32(Words::load(at), 8), Header::soundShift);
    }
}

__m128i soundOf(const std::uint8_t* at, unsigned sampleSize)
{
    return sampleSize == 2 ? soundOf<2>(at) : sampleSize == 3 ? soundOf<3>(at) : soundOf<4>(at);
}

/// Writes the words of the first samples, four at a time; gives how many it has written. A `sampleSize` of 0 takes
/// each channel's own.
template <unsigned sampleSize>
std::size_t storeByChannel(std::uint8_t* words, const ChannelSounds& sounds, std::size_t samples)
{
    constexpr std::size_t step = Words::samplesAtATime;
    std::size_t first = 0;
    for (; first + step <= samples; first += step, words += step * Header::bytesPerSample) {
        __m128i channels[Header::channels];
        for (unsigned channel = 0; channel < Header::channels; ++channel) {
            const ChannelSound& sound = sounds[channel];
            channels[channel] = _mm_set1_epi32(static_cast<int>(channel));
            if (!sound.pcm)
                continue;
            __m128i bits;
            if constexpr (sampleSize == 0)
                bits = soundOf(sound.pcm + first * sound.sampleSize, sound.sampleSize);
            else
                bits = soundOf<sampleSize>(sound.pcm + first * sampleSize);
            channels[channel] = _mm_or_si128(channels[channel], bits);
        }
        Words::storeByChannel(words, channels);
    }
    return first;
}

/// Writes the words of the samples from `first` on where every channel with sound has 16-bit samples, eight at a
/// time; gives the sample where it stopped. The eight samples of each channel are turned into the eight channels of
/// each sample in one transpose, and each of those becomes its words from two vectors of their lower and upper halves.
std::size_t storeSixteenBitByChannel(std::uint8_t* words, std::size_t first, const ChannelSounds& sounds,
                                     std::size_t samples)
{
    constexpr std::size_t step = Words::sixteenBitSamplesAtATime;
    static_assert(step == Header::channels, "the transpose is square");
    constexpr std::size_t half = Header::channels / 2 * Header::wordSize;
    // A sample's 16 bits go to bits 12 to 27 of its word, as `soundOf<2>` puts them: the lowest four to the top of the
    // lower half, above the channel number, and the rest to the bottom of the upper half.
    constexpr int intoLowerHalf = 8 + Header::soundShift;
    constexpr int intoUpperHalf = 16 - intoLowerHalf;
    const __m128i channelNumbers = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);

    words += first * Header::bytesPerSample;
    for (; first + step <= samples; first += step, words += step * Header::bytesPerSample) {
        __m128i rows[step];
        for (unsigned channel = 0; channel < Header::channels; ++channel) {
            const std::uint8_t* const pcm = sounds[channel].pcm;
            rows[channel] = pcm ? Words::load(pcm + first * 2) : _mm_setzero_si128();
        }
        Words::transposeSixteenBit(rows);
        for (std::size_t sample = 0; sample < step; ++sample) {
            std::uint8_t* const at = words + sample * Header::bytesPerSample;
            const __m128i lower = _mm_or_si128(_mm_slli_epi16(rows[sample], intoLowerHalf), channelNumbers);
            const __m128i upper = _mm_srli_epi16(rows[sample], intoUpperHalf);
            Words::store(at, _mm_unpacklo_epi16(lower, upper));
            Words::store(at + half, _mm_unpackhi_epi16(lower, upper));
        }
    }
    return first;
}

#if defined(__x86_64__)

/// As `storeSixteenBitByChannel` from the first sample, sixteen samples a round: each channel's sixteen samples fill
/// a vector, and the transpose in its two halves gives the eight channels of a sample in the lower half and those of
/// the sample eight later in the upper one.
[[gnu::target("avx2")]] std::size_t storeSixteenBitInWideVectors(std::uint8_t* words, const ChannelSounds& sounds,
                                                                 std::size_t samples)
{
    constexpr std::size_t step = Words::sixteenBitSamplesInWideVectors;
    constexpr std::size_t rows = Words::sixteenBitSamplesAtATime;
    constexpr std::size_t later = rows * Header::bytesPerSample;
    constexpr int intoLowerHalf = 8 + Header::soundShift;
    constexpr int intoUpperHalf = 16 - intoLowerHalf;
    const __m256i channelNumbers = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);

    std::size_t first = 0;
    for (; first + step <= samples; first += step, words += step * Header::bytesPerSample) {
        __m256i samplesOf[rows];
        for (unsigned channel = 0; channel < Header::channels; ++channel) {
            const std::uint8_t* const pcm = sounds[channel].pcm;
            samplesOf[channel] = pcm ? Words::loadWide(pcm + first * 2) : _mm256_setzero_si256();
        }
        Words::transposeSixteenBitInHalves(samplesOf);
        for (std::size_t row = 0; row < rows; ++row) {
            std::uint8_t* const at = words + row * Header::bytesPerSample;
            const __m256i lower = _mm256_or_si256(_mm256_slli_epi16(samplesOf[row], intoLowerHalf), channelNumbers);
            const __m256i upper = _mm256_srli_epi16(samplesOf[row], intoUpperHalf);
            const __m256i firstFour = _mm256_unpacklo_epi16(lower, upper);
            const __m256i lastFour = _mm256_unpackhi_epi16(lower, upper);
            Words::storeWide(at, _mm256_permute2x128_si256(firstFour, lastFour, 0x20));
            Words::storeWide(at + later, _mm256_permute2x128_si256(firstFour, lastFour, 0x31));
        }
    }
    return first;
}

std::size_t storeSixteenBit(std::uint8_t* words, const ChannelSounds& sounds, std::size_t samples)
{
    const std::size_t first = Machine::hasWideVectors() ? storeSixteenBitInWideVectors(words, sounds, samples) : 0;
    return storeSixteenBitByChannel(words, first, sounds, samples);
}

#else

std::size_t storeSixteenBit(std::uint8_t* words, const ChannelSounds& sounds, std::size_t samples)
{
    return storeSixteenBitByChannel(words, 0, sounds, samples);
}

#endif

#if defined(__x86_64__)

/// As `storeByChannel<3>`, each channel's four samples turned into the bits of their words by one shuffle of their
/// bytes. A load takes four bytes beyond its samples, so the last samples are left over.
[[gnu::target("ssse3")]] std::size_t storeTwentyFourBitShuffled(std::uint8_t* words, const ChannelSounds& sounds,
                                                                std::size_t samples)
{
    constexpr std::size_t sampleSize = 3;
    constexpr std::size_t step = Words::samplesAtATime;
    const __m128i unpacking = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);

    std::size_t first = 0;
    for (; first + 2 * step <= samples; first += step, words += step * Header::bytesPerSample) {
        __m128i channels[Header::channels];
        for (unsigned channel = 0; channel < Header::channels; ++channel) {
            channels[channel] = _mm_set1_epi32(static_cast<int>(channel));
            if (const std::uint8_t* const pcm = sounds[channel].pcm) {
                const __m128i sound = _mm_shuffle_epi8(Words::load(pcm + first * sampleSize), unpacking);
                channels[channel] = _mm_or_si128(channels[channel], _mm_slli_epi32(sound, Header::soundShift));
            }
        }
        Words::storeByChannel(words, channels);
    }
    return first;
}

#endif

std::size_t storeByChannel(std::uint8_t* words, const ChannelSounds& sounds, std::size_t samples)
{
    unsigned common = 0;
    for (const ChannelSound& sound : sounds) {
        if (sound.pcm)
            common = common == 0 || common == sound.sampleSize ? sound.sampleSize : ~0u;
    }
    switch (common) {
    case 2: return storeSixteenBit(words, sounds, samples);
    case 3:
#if defined(__x86_64__)
        if (Machine::hasByteShuffles())
            return storeTwentyFourBitShuffled(words, sounds, samples);
#endif
        return storeByChannel<3>(words, sounds, samples);
    case 4: return storeByChannel<4>(words, sounds, samples);
    default: return storeByChannel<0>(words, sounds, samples);
    }
}

#else

std::size_t storeByChannel(std::uint8_t*, const ChannelSounds&, std::size_t)
{
    return 0;
}

#endif

/// Writes every word of `samples` samples, sample after sample, each channel from its sound or silent.
void storeAllWords(std::uint8_t* words, const ChannelSounds& sounds, std::size_t samples)
{
    const std::size_t first = storeByChannel(words, sounds, samples);
    words += first * Header::bytesPerSample;
    for (std::size_t sample = first; sample < samples; ++sample) {
        for (unsigned channel = 0; channel < Header::channels; ++channel, words += Header::wordSize) {
            const std::uint32_t word = wordOf(sounds[channel], sample, channel);
            std::memcpy(words, &word, sizeof word);
        }
    }
}

/// An element of the edit unit at `position` whose words are still to be written, at the place in a line where a
/// writer puts it.
DataIO::Slice unfilledS331MElement(const SampleCadence& cadence, std::uint64_t position, std::uint8_t validChannels)
{
    constexpr std::uint64_t sequenceLength = 5;
    Header header;
    header.sequenceCount = cadence.period() == sequenceLength ? position % sequenceLength + 1 : 0;
    header.sampleCount = static_cast<std::uint16_t>(cadence.samplesIn(position));
    header.validChannels = validChannels;

    const std::size_t size = header.elementSize();
    const std::size_t lead = KLV::placeInLine(size);
    DataIO::Slice element = DataIO::Slice::allocate(lead + size).subSlice(lead, size);
    header.store(element.bytes());
    return element;
}

} // namespace

DataIO::Slice silentS331MElement(const SampleCadence& cadence, std::uint64_t position, std::uint8_t validChannels)
{
    DataIO::Slice element = unfilledS331MElement(cadence, position, validChannels);
    fillWithSilence(element.data() + Header::size, cadence.samplesIn(position));
    return element;
}

namespace Converters {

S331MMux::S331MMux(const Templates::Rational32& editRate) : m_cadence(Header::samplingRate, checked(editRate)) {}

void S331MMux::addPCMStream(DataIO::SliceSource_ptr source, std::uint16_t bitsPerSample, std::uint16_t quantizationBits,
                            std::uint16_t channels, std::uint32_t samplingRate, std::uint16_t blockAlign)
{
    using Exceptions::InvalidFormat;
    MXF_ENFORCE(m_elementCount == 0, Exceptions::OperationNotAllowed, "Streams must be added before the first read.");
    MXF_ENFORCE(samplingRate == Header::samplingRate, InvalidFormat, "AES3 elements carry sound of 48 kHz only.");
    MXF_ENFORCE(bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32, InvalidFormat,
                "The PCM samples must be stored in 16, 24 or 32 bits.");
    MXF_ENFORCE(quantizationBits <= 24, InvalidFormat, "AES3 elements carry at most 24 bits of a sample.");
    MXF_ENFORCE(channels > 0 && blockAlign == channels * bitsPerSample / 8, InvalidFormat,
                "The block align does not match the channels of the PCM stream.");
    MXF_ENFORCE(m_channelCount + channels <= Header::channels, InvalidFormat,
                "AES3 elements carry at most 8 channels.");
    m_streams.push_back({DataIO::SliceReader(std::move(source)), m_channelCount, channels, bitsPerSample / 8u});
    m_channelCount += channels;
}

DataIO::Slice S331MMux::read(std::uint64_t size)
{
    if (const std::uint64_t samples = m_cadence.samplesIn(m_elementCount); m_pending.empty() && gatherSamples(samples))
        m_pending.push_back(makeElement(samples));
    DataIO::Slice slice = m_pending.pop_front(size);
    m_offset += slice.size();
    return slice;
}

bool S331MMux::endOfStream() const
{
    return m_pending.empty() &&
           std::all_of(m_streams.begin(), m_streams.end(), [](const Stream& s) { return s.reader.endOfStream(); });
}

bool S331MMux::gatherSamples(std::uint64_t sampleCount)
{
    bool any = false;
    for (Stream& stream : m_streams) {
        if (!stream.reader.fill(sampleCount * stream.channels * stream.sampleSize) && !stream.reader.sourceEnded())
            return false;
        any = any || stream.reader.cachedSize() > 0;
    }
    return any;
}

DataIO::Slice S331MMux::makeElement(std::uint64_t sampleCount)
{
    const auto validChannels = static_cast<std::uint8_t>((1u << m_channelCount) - 1);
    const std::uint64_t position = m_elementCount++;

    struct Samples {
        const Stream& stream;
        DataIO::Slice pcm;
        std::size_t count;
    };
    std::vector<Samples> streams;
    streams.reserve(m_streams.size());
    bool monoAndWhole = true;
    for (Stream& stream : m_streams) {
        const std::uint64_t blockAlign = std::uint64_t{stream.channels} * stream.sampleSize;
        DataIO::Slice pcm = stream.reader.readAligned(std::min(sampleCount * blockAlign, stream.reader.cachedSize()));
        MXF_ENFORCE(pcm.size() % blockAlign == 0, Exceptions::InvalidFormat, "The PCM stream ends inside a sample.");
        const std::size_t count = pcm.size() / blockAlign;
        monoAndWhole = monoAndWhole && stream.channels == 1 && count == sampleCount;
        streams.push_back({stream, std::move(pcm), count});
    }

    // The usual case, one whole track a channel, writes each word once, sample after sample.
    if (monoAndWhole) {
        DataIO::Slice element = unfilledS331MElement(m_cadence, position, validChannels);
        ChannelSounds sounds;
        for (const Samples& samples : streams)
            sounds[samples.stream.firstChannel] = {samples.pcm.data(), samples.stream.sampleSize};
        storeAllWords(element.data() + Header::size, sounds, sampleCount);
        return element;
    }

    DataIO::Slice element = silentS331MElement(m_cadence, position, validChannels);
    std::uint8_t* const words = element.data() + Header::size;
    // A few samples at a time for all streams, so that the words stay in the first-level cache while the channels
    // are stored into them one stream after the other.
    constexpr std::size_t run = 128;
    for (std::size_t first = 0; first < sampleCount; first += run) {
        for (const Samples& samples : streams) {
            if (first >= samples.count)
                continue;
            const Stream& stream = samples.stream;
            const std::size_t count = std::min(run, samples.count - first);
            std::uint8_t* const target = words + first * Header::bytesPerSample;
            const std::uint8_t* const pcm = samples.pcm.data() + first * stream.channels * stream.sampleSize;
            switch (stream.sampleSize) {
            case 2: storeSamples<2>(target, pcm, count, stream.firstChannel, stream.channels); break;
            case 3: storeSamples<3>(target, pcm, count, stream.firstChannel, stream.channels); break;
            default: storeSamples<4>(target, pcm, count, stream.firstChannel, stream.channels); break;
            }
        }
    }
    return element;
}

} // namespace Converters
} // namespace MXF::SDK::Essence
