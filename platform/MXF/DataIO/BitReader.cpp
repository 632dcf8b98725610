#include "platform/MXF/DataIO/BitReader.h"

#include "platform/MXF/Types/Enforce.h"

#include <algorithm>
#include <bit>

namespace MXF::SDK::DataIO {

std::uint32_t BitReader::readBits(unsigned count)
{
    std::uint32_t value = 0;
    while (count > 0) {
        refill();
        const unsigned taken = std::min(count, m_bitsLeft);
        m_bitsLeft -= taken;
        count -= taken;
        value = value << taken | (m_byte >> m_bitsLeft & ((1u << taken) - 1));
    }
    return value;
}

void BitReader::skipBits(std::uint64_t count)
{
    for (; count > 32; count -= 32)
        readBits(32);
    readBits(static_cast<unsigned>(count));
}

// The parameter sets of intra-coded profiles carry hundreds of codes in their scaling lists, and every picture of
// such a stream repeats them: the leading zeros are counted a byte at a time, not a bit.
std::uint32_t BitReader::readExpGolomb()
{
    unsigned leadingZeros = 0;
    for (;;) {
        refill();
        const unsigned rest = m_byte & ((1u << m_bitsLeft) - 1);
        const unsigned zeros = m_bitsLeft - static_cast<unsigned>(std::bit_width(rest));
        leadingZeros += zeros;
        MXF_ENFORCE(leadingZeros < 32, Exceptions::InvalidFormat, "The Exp-Golomb code is too long.");
        m_bitsLeft -= zeros;
        if (rest != 0) {
            --m_bitsLeft; // the one that ends the zeros
            break;
        }
    }
    return (1u << leadingZeros) - 1 + readBits(leadingZeros);
}

std::int32_t BitReader::readSignedExpGolomb()
{
    const std::uint32_t code = readExpGolomb();
    const auto half = static_cast<std::int32_t>(code / 2);
    return code % 2 == 1 ? half + 1 : -half;
}

} // namespace MXF::SDK::DataIO
