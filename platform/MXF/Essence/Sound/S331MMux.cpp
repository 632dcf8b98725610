#include "platform/MXF/Essence/Sound/S331MMux.h"

#include "platform/MXF/Essence/Sound/S331MElement.h"
#include "platform/MXF/Types/Enforce.h"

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

} // namespace

DataIO::Slice silentS331MElement(const SampleCadence& cadence, std::uint64_t position, std::uint8_t validChannels)
{
    constexpr std::uint64_t sequenceLength = 5;
    Header header;
    header.sequenceCount = cadence.period() == sequenceLength ? position % sequenceLength + 1 : 0;
    header.sampleCount = static_cast<std::uint16_t>(cadence.samplesIn(position));
    header.validChannels = validChannels;

    DataIO::Slice element = DataIO::Slice::allocate(header.elementSize());
    header.store(element.bytes());
    fillWithSilence(element.data() + Header::size, header.sampleCount);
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
    DataIO::Slice element = silentS331MElement(m_cadence, m_elementCount++, validChannels);
    std::uint8_t* const words = element.data() + Header::size;

    struct Samples {
        const Stream& stream;
        DataIO::Slice pcm;
        std::size_t count;
    };
    std::vector<Samples> streams;
    streams.reserve(m_streams.size());
    for (Stream& stream : m_streams) {
        const std::uint64_t blockAlign = std::uint64_t{stream.channels} * stream.sampleSize;
        DataIO::Slice pcm = stream.reader.readAligned(std::min(sampleCount * blockAlign, stream.reader.cachedSize()));
        MXF_ENFORCE(pcm.size() % blockAlign == 0, Exceptions::InvalidFormat, "The PCM stream ends inside a sample.");
        const std::size_t count = pcm.size() / blockAlign;
        streams.push_back({stream, std::move(pcm), count});
    }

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
