#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

/// The pixel engine: how pictures lie in memory, and conversions between layouts, rasters and colour models.
namespace Pixels {

enum class ColorModel : std::uint8_t { Rgb, Yuv, Xyz };

/// The components of a picture and their order in memory.
enum class Order : std::uint8_t {
    Yuv411Planar,
    Yuv420Planar,
    Yvu420Planar,
    Yuv422Planar,
    Yvu422Planar,
    Yuv444Planar,
    Yvu444Planar,
    Yuva420Planar,
    Yuva422Planar,
    Yuva444Planar,
    RgbPlanar,
    RgbaPlanar,
    XyzPlanar,
    Yuyv,
    Uyvy,
    Uyavya,
    Yuv,
    Yuva,
    Ayuv,
    Bgra,
    Rgba,
    Abgr,
    Argb,
    Rgb,
    Bgr,
};

/// How one sample is stored; words are little-endian. Integers have video levels, in RGB too (black is 16 and
/// white 235 at 8 bits). The other types have black at 0, white at 1 and neutral chroma at 0.
enum class SampleType : std::uint8_t {
    Byte,
    Low10, ///< 10 bits at the low end of a word, as the codec libraries have them.
    Low12,
    High10, ///< 10 bits at the high end of a word.
    High12,
    Word,
    Fixed2_14, ///< A signed word in which 16384 is 1.
    Half,
    Float,
    V210, ///< Three 10-bit samples in 32 bits, rows padded to 48 pixels; only with `Order::Uyvy`.
};

struct OrderTraits {
    Order order;
    ColorModel model;
    unsigned horizontalSubsampling;
    unsigned verticalSubsampling;
    bool planar;
    /// The plane order, or the samples of the smallest packed group, as indices: '0' to '2' are Y, U, V (or R, G, B,
    /// or X, Y, Z) and '3' is alpha.
    std::string_view components;

    bool hasAlpha() const { return components.find('3') != std::string_view::npos; }
    unsigned componentCount() const { return hasAlpha() ? 4 : 3; }
};

struct PixelLayout {
    Order order;
    SampleType type;

    const OrderTraits& traits() const;
    unsigned planeCount() const;
    /// Significant bits of an integer sample; the stored bits of the others.
    unsigned depth() const;
    unsigned bytesPerSample() const;

    /// The least number of bytes in one row of a plane.
    std::size_t rowBytes(unsigned width, unsigned plane) const;
    /// The rows that a plane has in a picture of `height` lines.
    unsigned rowCount(unsigned height, unsigned plane) const;

    /// The planar layout in which samples of this one are computed with, and which holds them without loss.
    PixelLayout workingLayout() const;

    friend bool operator==(const PixelLayout&, const PixelLayout&) = default;
};

/// The planar order with these properties and the components in their natural sequence, if there is one.
std::optional<Order> planarOrder(ColorModel model, unsigned horizontalSubsampling, unsigned verticalSubsampling,
                                 bool alpha);

} // namespace Pixels
