/*
 * Converts single channels between interleaved PCM bytes and floats. Integers of each size go
 * through one template, which scales them by way of the 32-bit range, while float samples are
 * copied bit for bit and are not clipped.
 */
#include "platform/Codecs/Sound/Pcm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace codecs {
namespace {

// 2 to the power of 31, the magnitude of the lowest 32-bit integer, which becomes -1.
constexpr double fullScale = 2147483648.0;

template <std::size_t size>
void readIntegers(const std::uint8_t* interleaved, std::size_t stride, float* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, interleaved + i * stride, size);
        // The shift moves the sample's sign bit to bit 31, so no separate sign extension is
        // needed. The 16-bit 0x8000 becomes 0x80000000, which is -2147483648 and gives -1.
        samples[i] = static_cast<float>(static_cast<std::int32_t>(bits << 8 * (4 - size)) / fullScale);
    }
}

template <std::size_t size>
void writeIntegers(const float* samples, std::uint8_t* interleaved, std::size_t stride, std::size_t count)
{
    // For 2 bytes this is 2147483648 / 65536 = 32768, for 3 bytes 8388608.
    constexpr double scale = fullScale / (1 << 8 * (4 - size));
    for (std::size_t i = 0; i < count; ++i) {
        // The upper limit is one less than the scale, as 1.0 would otherwise give 32768, which 16
        // bits cannot hold; it becomes 32767. Clipping comes before rounding, so that lrint gets
        // no value outside the range.
        const auto value = static_cast<std::int32_t>(std::lrint(std::clamp(samples[i] * scale, -scale, scale - 1)));
        // Copies the low bytes of the value, which come first on a little-endian machine.
        std::memcpy(interleaved + i * stride, &value, size);
    }
}

} // namespace

std::size_t bytesPerSample(PcmType type)
{
    return type == PcmType::Int16 ? 2 : type == PcmType::Int24 ? 3 : 4;
}

void readChannel(PcmType type, const std::uint8_t* interleaved, std::size_t stride, float* samples, std::size_t count)
{
    switch (type) {
    case PcmType::Int16: return readIntegers<2>(interleaved, stride, samples, count);
    case PcmType::Int24: return readIntegers<3>(interleaved, stride, samples, count);
    case PcmType::Int32: return readIntegers<4>(interleaved, stride, samples, count);
    case PcmType::Float:
        // Copied with memcpy, because the interleaved bytes need not be aligned for a float.
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(&samples[i], interleaved + i * stride, sizeof(float));
    }
}

void writeChannel(PcmType type, const float* samples, std::uint8_t* interleaved, std::size_t stride, std::size_t count)
{
    switch (type) {
    case PcmType::Int16: return writeIntegers<2>(samples, interleaved, stride, count);
    case PcmType::Int24: return writeIntegers<3>(samples, interleaved, stride, count);
    case PcmType::Int32: return writeIntegers<4>(samples, interleaved, stride, count);
    case PcmType::Float:
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(interleaved + i * stride, &samples[i], sizeof(float));
    }
}

} // namespace codecs
