#include "platform/MXF/Essence/Sound/S331MMux.h"

#include "platform/MXF/Essence/Sound/S331MElement.h"
#include "platform/MXF/Types/Enforce.h"

#include <algorithm>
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

void storeWord(std::uint8_t* words, std::size_t sample, unsigned channel, std::uint32_t sound)
{
    const std::uint32_t word = sound << Header::soundShift | channel;
    std::memcpy(words + sample * Header::bytesPerSample + channel * Header::wordSize, &word, sizeof word);
}

/// The upper 24 bits of a sample.
std::uint32_t loadSound(const std::uint8_t* sample, unsigned sampleSize)
{
    const std::uint8_t* end = sample + sampleSize;
    return end[-1] << 16 | end[-2] << 8 | (sampleSize > 2 ? end[-3] : 0);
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
    for (std::size_t sample = 0; sample < header.sampleCount; ++sample) {
        for (unsigned channel = 0; channel < Header::channels; ++channel)
            storeWord(element.data() + Header::size, sample, channel, 0);
    }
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

    for (Stream& stream : m_streams) {
        const std::uint64_t blockAlign = std::uint64_t{stream.channels} * stream.sampleSize;
        const DataIO::Slice pcm =
            stream.reader.readAligned(std::min(sampleCount * blockAlign, stream.reader.cachedSize()));
        MXF_ENFORCE(pcm.size() % blockAlign == 0, Exceptions::InvalidFormat, "The PCM stream ends inside a sample.");
        const std::uint8_t* next = pcm.data();
        for (std::size_t sample = 0; sample < pcm.size() / blockAlign; ++sample) {
            for (unsigned channel = 0; channel < stream.channels; ++channel, next += stream.sampleSize)
                storeWord(words, sample, stream.firstChannel + channel, loadSound(next, stream.sampleSize));
        }
    }
    return element;
}

} // namespace Converters
} // namespace MXF::SDK::Essence
