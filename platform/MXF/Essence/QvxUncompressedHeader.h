#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace MXF::SDK::GenericContainer::QvxUncompressed {

/// The 64 bytes that open every Qvx uncompressed frame; the samples follow at once. docs/codecs.md has the layout.
struct FrameHeader {
    static constexpr std::size_t size = 64;
    static constexpr std::array<std::uint8_t, 4> signature{'Q', 'V', 'X', 'U'};
    static constexpr std::uint8_t version = 1;

    enum class ColorModel : std::uint8_t { Rgb = 1, Yuv = 2 };
    enum class Scan : std::uint8_t { Progressive = 0, TopFieldFirst = 1, BottomFieldFirst = 2 };

    std::uint32_t frameSize = 0; ///< In bytes, this header included.
    std::uint32_t width = 0;
    std::uint32_t height = 0; ///< Lines of the whole frame; the fields of an interlaced one are woven.
    ColorModel colorModel = ColorModel::Yuv;
    std::uint8_t componentDepth = 0; ///< As in ST 377-1: bits, 253 for half floats, 254 for floats and fixed point.
    std::uint8_t horizontalSubsampling = 1;
    std::uint8_t verticalSubsampling = 1;
    bool hasAlpha = false;   ///< Alpha has the depth of the other components.
    bool fixedPoint = false; ///< Samples are signed 2.14 numbers.
    Scan scan = Scan::Progressive;

    /// Nothing unless `bytes` begin with a whole, plausible header.
    static std::optional<FrameHeader> parse(std::span<const std::uint8_t> bytes)
    {
        if (bytes.size() < size || !std::equal(signature.begin(), signature.end(), bytes.begin()) ||
            bytes[16] != version)
            return std::nullopt;
        const auto word = [bytes](std::size_t at) {
            return std::uint32_t{bytes[at]} << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
        };
        const auto isOneOrTwo = [bytes](std::size_t at) { return bytes[at] == 1 || bytes[at] == 2; };
        if (word(4) <= size || word(8) == 0 || word(12) == 0 || !isOneOrTwo(17) || !isOneOrTwo(19) || !isOneOrTwo(20) ||
            bytes[23] > 2)
            return std::nullopt;
        return FrameHeader{word(4),   word(8),   word(12),       ColorModel{bytes[17]}, bytes[18],
                           bytes[19], bytes[20], bytes[21] != 0, bytes[22] != 0,        Scan{bytes[23]}};
    }

    void write(std::span<std::uint8_t, size> bytes) const
    {
        const auto putWord = [bytes](std::size_t at, std::uint32_t value) {
            for (std::size_t i = 0; i < 4; ++i)
                bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        };
        std::fill(std::copy(signature.begin(), signature.end(), bytes.begin()), bytes.end(), 0);
        putWord(4, frameSize);
        putWord(8, width);
        putWord(12, height);
        bytes[16] = version;
        bytes[17] = static_cast<std::uint8_t>(colorModel);
        bytes[18] = componentDepth;
        bytes[19] = horizontalSubsampling;
        bytes[20] = verticalSubsampling;
        bytes[21] = hasAlpha;
        bytes[22] = fixedPoint;
        bytes[23] = static_cast<std::uint8_t>(scan);
    }
};

} // namespace MXF::SDK::GenericContainer::QvxUncompressed
