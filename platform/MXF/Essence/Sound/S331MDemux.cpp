#include "platform/MXF/Essence/Sound/S331MDemux.h"

#include "platform/MXF/Essence/Sound/S331MElement.h"
#include "platform/MXF/Types/Enforce.h"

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

} // namespace

void S331MDemux::forceBitsPerSample(unsigned bits)
{
    MXF_ENFORCE(bits == 16 || bits == 24, Exceptions::InvalidValue, "AES3 samples come in 16 or 24 bits.");
    m_bitsPerSample = bits;
}

void S331MDemux::handleData(std::span<const std::uint8_t> element)
{
    DataIO::ByteReader reader(element);
    const Header header = Header::parse(reader);
    const std::span<const std::uint8_t> words = reader.bytes(header.sampleCount * Header::bytesPerSample);
    if (words.empty())
        return;

    const std::size_t sampleSize = m_bitsPerSample / 8;
    const auto delivered = [&](std::uint8_t channel) {
        return m_ignoreValidFlags || (header.validChannels >> channel & 1);
    };
    std::array<DataIO::Slice, Header::channels> pcm;
    std::array<std::uint32_t, Header::channels> used{};
    for (std::uint8_t channel = 0; channel < Header::channels; ++channel) {
        if (delivered(channel))
            pcm[channel] = DataIO::Slice::allocate(std::size_t{header.sampleCount} * sampleSize);
    }

    // A few samples at a time for all channels, so that the words are read from the first-level cache.
    constexpr std::size_t run = 256;
    for (std::size_t first = 0; first < header.sampleCount; first += run) {
        const std::size_t count = std::min<std::size_t>(run, header.sampleCount - first);
        for (std::uint8_t channel = 0; channel < Header::channels; ++channel) {
            if (!delivered(channel))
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
