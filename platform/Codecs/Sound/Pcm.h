#pragma once

#include "platform/Codecs/Sound/SoundCoding.h"

#include <cstddef>

namespace codecs {

std::size_t bytesPerSample(PcmType type);

/// Move one channel between interleaved samples, which lie `stride` bytes apart, and floats from -1 to 1.
/// Integers of up to 24 bits come back exactly; what exceeds their range is clipped.
void readChannel(PcmType type, const std::uint8_t* interleaved, std::size_t stride, float* samples, std::size_t count);
void writeChannel(PcmType type, const float* samples, std::uint8_t* interleaved, std::size_t stride, std::size_t count);

} // namespace codecs
