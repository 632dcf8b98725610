#include "Processors/Audio/Samples/SampleLoops.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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
