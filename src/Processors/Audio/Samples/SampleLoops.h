#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

/// The loops over samples. Integer samples are little-endian two's complement, widths are in bytes, and source and
/// target never overlap.
namespace Vantrel::Processors::SampleLoops {

inline constexpr std::size_t floatWidth = 4;

/// Copies `count` runs of `width` bytes, which start a stride apart on either side.
void copyStrided(const std::uint8_t* source, std::size_t sourceStride, std::uint8_t* target, std::size_t targetStride,
                 std::size_t width, std::size_t count);

/// Takes interleaved channels apart: `count` frames of `frameSize` bytes, in which channel i's sample of `width` bytes
/// starts at `i * width`, into one packed run of samples a channel. A null target leaves its channel out.
void splitChannels(const std::uint8_t* source, std::size_t frameSize, std::size_t width,
                   std::span<std::uint8_t* const> targets, std::size_t count);

void reverseBytes(const std::uint8_t* source, std::uint8_t* target, std::size_t width, std::size_t count);

/// Keeps the most significant bytes of each sample, and puts zeros below them if there is room.
void changeWidth(const std::uint8_t* source, std::size_t sourceWidth, std::uint8_t* target, std::size_t targetWidth,
                 std::size_t count);

/// Between IEEE 754 singles and integers of 1 to 4 bytes, whose two extremes stand for -1.0 and +1.0.
/// What lies beyond is clipped, and NaN is silence.
void floatToInteger(const std::uint8_t* source, std::endian sourceOrder, std::uint8_t* target, std::size_t targetWidth,
                    std::size_t count);
void integerToFloat(const std::uint8_t* source, std::size_t sourceWidth, std::uint8_t* target, std::endian targetOrder,
                    std::size_t count);

} // namespace Vantrel::Processors::SampleLoops
