#include "platform/MXF/Essence/Sound/S331MDemux.h"

#include "platform/MXF/Essence/Sound/S331MElement.h"
#include "platform/MXF/Types/Enforce.h"

#include <bit>
#include <cstring>
#include <utility>

namespace MXF::SDK::Essence::Converters {
namespace {

using Header = S331MElementHeader;

static_assert(std::endian::native == std::endian::little);

/// Gives false if bits that are in use had to be dropped.
template <std::size_t sampleSize>
bool extractChannel(const std::uint8_t* words, std::span<std::uint8_t> pcm)
{
    constexpr unsigned droppedBits = 24 - 8 * sampleSize;
    std::uint32_t used = 0;
    for (std::uint8_t *next = pcm.data(), *end = next + pcm.size(); next != end; next += sampleSize) {
        std::uint32_t word;
        std::memcpy(&word, words, sizeof word);
        words += Header::bytesPerSample;
        used |= word >> Header::soundShift;
        word >>= Header::soundShift + droppedBits;
        std::memcpy(next, &word, sampleSize);
    }
    return used % (1u << droppedBits) == 0;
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

    for (std::uint8_t channel = 0; channel < Header::channels; ++channel) {
        if (!m_ignoreValidFlags && !(header.validChannels >> channel & 1))
            continue;
        DataIO::Slice pcm = DataIO::Slice::allocate(std::size_t{header.sampleCount} * (m_bitsPerSample / 8));
        const std::uint8_t* first = words.data() + channel * Header::wordSize;
        const bool exact =
            m_bitsPerSample == 16 ? extractChannel<2>(first, pcm.bytes()) : extractChannel<3>(first, pcm.bytes());
        MXF_ENFORCE(exact || m_downQuantize, Exceptions::InvalidFormat, "The AES3 samples do not fit 16 bits.");
        handleSamples(channel, std::move(pcm));
    }
}

} // namespace MXF::SDK::Essence::Converters
