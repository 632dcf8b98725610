#pragma once

#include "platform/MXF/Types/Rational.h"
#include "platform/MXF/Types/UniversalLabel.h"

#include <cstdint>
#include <optional>

namespace MXF::SDK::Metadata::Structural {
class GenericPictureEssenceDescriptor;
}

namespace MXF::SDK::GenericContainer {

/// What a bitstream says of its pictures, in the same terms for every coding. Sizes are those of the whole frame.
struct PictureFormat {
    enum class Components { YCbCr, RGB, XYZ };
    enum class Scan { Progressive, TopFieldFirst, BottomFieldFirst, Interlaced };

    struct Rectangle {
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    /// The code points of ITU-T H.273.
    struct Color {
        static constexpr std::uint8_t unspecified = 2;
        std::uint8_t primaries = unspecified;
        std::uint8_t transfer = unspecified;
        std::uint8_t matrix = unspecified;
    };

    /// The values of ColorSiting (ST 377-1) that codings use.
    enum Siting : std::uint8_t { CoSited = 0, Quincunx = 3, LineAlternating = 5, VerticalMidpoint = 6, Unknown = 0xFF };

    std::uint32_t width = 0; ///< As coded.
    std::uint32_t height = 0;
    std::optional<Rectangle> display; ///< If it is not the whole.
    Scan scan = Scan::Progressive;
    /// Whether field 2 starts on the line above field 1's first, so that field 1 is the bottom field, as in SD DV
    /// (from line 335 at 625 lines, where studio rasters take 336; from line 285 at 525).
    bool isField1Bottom = false;
    Templates::Rational32 frameRate;   ///< 0 if unknown.
    Templates::Rational32 aspectRatio; ///< Of the display; 0 for square pixels.

    Components components = Components::YCbCr;
    std::uint8_t depth = 8;
    std::uint8_t alphaDepth = 0;
    std::uint8_t horizontalSubsampling = 2;
    std::uint8_t verticalSubsampling = 1;
    std::uint8_t siting = CoSited;
    bool fullRange = false; ///< Of YCbCr.
    Color color;

    Types::UniversalLabel coding;

    bool isInterlaced() const { return scan != Scan::Progressive; }
    Rectangle displayed() const { return display.value_or(Rectangle{0, 0, width, height}); }

    /// Sets the subsampling and the usual siting from the chroma format of the MPEG standards: 1 for 4:2:0, 2 for
    /// 4:2:2, 3 for 4:4:4.
    void setChromaFormat(unsigned chromaFormat);

    /// Whether one descriptor's raster and sampling hold for both.
    bool hasSameSamples(const PictureFormat& other) const;

    /// Fills a CDCI or RGBA descriptor.
    void describe(Metadata::Structural::GenericPictureEssenceDescriptor& descriptor) const;
};

/// A label of compressed picture coding from its registry version and last four bytes.
constexpr Types::UniversalLabel pictureCodingLabel(std::uint8_t version, std::uint32_t item)
{
    Types::UniversalLabel label = "060e2b34.04010100.04010202.00000000"_ul;
    label[Types::UniversalLabel::versionByte] = version;
    for (int i = 0; i < 4; ++i)
        label[15 - i] = static_cast<std::uint8_t>(item >> 8 * i);
    return label;
}

} // namespace MXF::SDK::GenericContainer
