/*
 * Translates a picture format into the properties of an MXF picture descriptor.
 * `PictureFormat::describe` sets the rectangles, the signal and the colour labels that suit any
 * picture, then picks the component properties by the descriptor's actual type. Line maps and
 * colour labels come from tables, and a format without a matching row gets a zero line map or an
 * empty label instead of an error. Heights and vertical offsets are written per field when the
 * format is interlaced, though the format itself counts lines of the whole frame.
 */
#include "platform/MXF/Essence/Picture/PictureFormat.h"

#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Types/FrameLayout.h"

#include <span>

namespace MXF::SDK::GenericContainer {
namespace {

using namespace Metadata::Structural;
using Types::UniversalLabel;

// One row maps a colour code point to the two label bytes that vary within a kind: the registry
// version and the item.
struct ColorLabel {
    std::uint8_t codePoint;
    std::uint8_t version;
    std::uint8_t item;
};

// The value is written as byte 12 of the label, so it must match the table passed along with it.
enum ColorLabelKind : std::uint8_t { Transfer = 1, Equations = 2, Primaries = 3 };

constexpr ColorLabel transferLabels[] = {
    {1, 0x01, 0x02},  // BT.709
    {4, 0x01, 0x01},  // BT.470 M
    {5, 0x01, 0x01},  // BT.470 B and G
    {6, 0x01, 0x02},  // BT.601, the curve of BT.709
    {7, 0x01, 0x03},  // ST 240
    {8, 0x06, 0x06},  // linear
    {11, 0x0D, 0x08}, // xvYCC
    {12, 0x06, 0x05}, // BT.1361
    {13, 0x0D, 0x0D}, // sRGB
    {14, 0x0E, 0x09}, // BT.2020, 10 bits
    {15, 0x0E, 0x09}, // BT.2020, 12 bits
    {16, 0x0D, 0x0A}, // ST 2084
    {17, 0x08, 0x07}, // ST 428-1
    {18, 0x0D, 0x0B}, // hybrid log-gamma
};

constexpr ColorLabel equationLabels[] = {
    {1, 0x01, 0x02}, // BT.709
    {5, 0x01, 0x01}, // BT.601, 625 lines
    {6, 0x01, 0x01}, // BT.601, 525 lines
    {7, 0x06, 0x03}, // ST 240
    {8, 0x0D, 0x04}, // YCgCo
    {9, 0x0D, 0x06}, // BT.2020, non-constant luminance
};

constexpr ColorLabel primariesLabels[] = {
    {1, 0x06, 0x03},  // BT.709
    {5, 0x06, 0x02},  // BT.470 B and G
    {6, 0x06, 0x01},  // ST 170
    {7, 0x06, 0x01},  // ST 240, which has those of ST 170
    {9, 0x0D, 0x04},  // BT.2020
    {10, 0x0D, 0x05}, // ST 428-1
    {11, 0x0D, 0x0A}, // P3, cinema white
    {12, 0x0D, 0x06}, // P3, D65
};

// Fills a common label with the row's bytes: `Transfer` with code point 16 sets the version to
// 0x0D, byte 12 to 1 and byte 13 to 0x0A. A code point without a row, such as 2, gives no label.
std::optional<UniversalLabel> colorLabel(std::span<const ColorLabel> table, ColorLabelKind kind, std::uint8_t codePoint)
{
    for (const ColorLabel& row : table) {
        if (row.codePoint == codePoint) {
            UniversalLabel label = "060e2b34.04010100.04010101.00000000"_ul;
            label[UniversalLabel::versionByte] = row.version;
            label[12] = kind;
            label[13] = row.item;
            return label;
        }
    }
    return std::nullopt;
}

enum SignalStandard : std::uint8_t { None = 0, BT601 = 1, BT1358 = 2, ST274 = 4, ST296 = 5 };

// The first three members are the key and the last two the result. `sampledLines` counts both
// fields together, and a progressive raster has 0 as its second first line.
struct Raster {
    std::uint32_t sampledLines;
    bool interlaced;
    bool isField1Bottom;
    SignalStandard standard;
    std::int32_t firstLines[2];
};

// clang-format off
constexpr Raster rasters[] = {
    // lines interlaced field 1 below standard first lines
    {480,    true,      false,        BT601,   {23, 285}},
    {480,    true,      true,         BT601,   {23, 285}},
    {486,    true,      false,        BT601,   {20, 283}},
    {512,    true,      false,        BT601,   {7, 270}},
    {576,    true,      false,        BT601,   {23, 336}},
    {576,    true,      true,         BT601,   {23, 335}},
    {608,    true,      false,        BT601,   {7, 320}},
    {480,    false,     false,        BT1358,  {45, 0}},
    {576,    false,     false,        BT1358,  {45, 0}},
    {720,    false,     false,        ST296,   {26, 0}},
    {1080,   true,      false,        ST274,   {21, 584}},
    {1080,   false,     false,        ST274,   {42, 0}},
    {2160,   false,     false,        None,    {42, 0}},
    {4320,   false,     false,        None,    {42, 0}},
};
// clang-format on

void describeSignal(const PictureFormat& format, GenericPictureEssenceDescriptor& descriptor)
{
    const std::uint32_t sampledLines = format.displayed().y + format.displayed().height;
    // Stays in place when no raster matches; the signal standard is then left unset.
    descriptor.videoLineMap.assign({0, 0});
    // No two rows share all three key values, so at most one matches and the loop needs no early
    // exit.
    for (const Raster& raster : rasters) {
        if (raster.sampledLines == sampledLines && raster.interlaced == format.isInterlaced() &&
            raster.isField1Bottom == format.isField1Bottom) {
            descriptor.videoLineMap.assign({raster.firstLines[0], raster.firstLines[1]});
            if (raster.standard != None)
                descriptor.signalStandard(raster.standard);
        }
    }
}

void describeRectangles(const PictureFormat& format, GenericPictureEssenceDescriptor& descriptor)
{
    const PictureFormat::Rectangle display = format.displayed();
    // Divides the vertical measures below: an interlaced picture of 1088 stored and 1080 displayed
    // lines gets heights of 544 and 540.
    const std::uint32_t fields = format.isInterlaced() ? 2 : 1;
    descriptor.frameLayout(format.isInterlaced() ? FRAME_LAYOUT_SEPARATE_FIELDS : FRAME_LAYOUT_FULL_FRAME);
    descriptor.storedWidth(format.width);
    descriptor.storedHeight(format.height / fields);
    // The sampled rectangle starts at the stored origin, so it has to include the display offset
    // as well as the display size.
    descriptor.sampledWidth(display.x + display.width);
    descriptor.sampledHeight((display.y + display.height) / fields);
    descriptor.sampledXOffset(0);
    descriptor.sampledYOffset(0);
    descriptor.displayWidth(display.width);
    descriptor.displayHeight(display.height / fields);
    descriptor.displayXOffset(static_cast<std::int32_t>(display.x));
    descriptor.displayYOffset(static_cast<std::int32_t>(display.y / fields));
    descriptor.displayF2Offset(0);
    if (format.isInterlaced())
        descriptor.storedF2Offset(0);
    // ST 377-1 numbers the field that comes first in time.
    if (format.scan == PictureFormat::Scan::TopFieldFirst || format.scan == PictureFormat::Scan::BottomFieldFirst) {
        const bool isTopFirst = format.scan == PictureFormat::Scan::TopFieldFirst;
        // Gives 1 when the field shown first is field 1. Top first with field 1 on top, or bottom
        // first with field 1 at the bottom, gives 1; the mixed cases give 2.
        descriptor.fieldDominance(isTopFirst != format.isField1Bottom ? 1 : 2);
    }

    // Used when the format states no ratio: with square pixels, the displayed size is itself the
    // ratio, so 1920 by 1080 means 16:9.
    const Templates::Rational32 square(static_cast<int>(display.width), static_cast<int>(display.height));
    descriptor.aspectRatio(format.aspectRatio != 0 ? format.aspectRatio : square);
}

/// Depths above these are the codes for floating-point and fixed-point samples, which have no integer levels.
bool hasIntegerLevels(std::uint8_t depth)
{
    // The lower bound also keeps the shift by `depth - 8` from going negative.
    return depth >= 8 && depth <= 16;
}

void describeComponents(const PictureFormat& format, CDCIEssenceDescriptor& descriptor)
{
    descriptor.componentDepth(format.depth);
    descriptor.horizontalSubsampling(format.horizontalSubsampling);
    descriptor.verticalSubsampling(format.verticalSubsampling);
    descriptor.colorSiting(format.siting);
    descriptor.codingEquations(colorLabel(equationLabels, Equations, format.color.matrix));
    if (format.alphaDepth != 0)
        descriptor.alphaSampleDepth(format.alphaDepth);
    if (hasIntegerLevels(format.depth)) {
        // Scales the 8-bit levels to the depth. At 10 bits the factor is 4, giving black 64, white
        // 940 and a range of 897, or 0, 1023 and 1024 for full range.
        const std::uint32_t scale = 1u << (format.depth - 8);
        descriptor.blackRefLevel(format.fullRange ? 0 : 16 * scale);
        descriptor.whiteRefLevel(format.fullRange ? 256 * scale - 1 : 235 * scale);
        descriptor.colorRange(format.fullRange ? 256 * scale : 224 * scale + 1);
    }
}

void describeComponents(const PictureFormat& format, RGBAEssenceDescriptor& descriptor)
{
    constexpr std::uint8_t rgbCodes[] = {'R', 'G', 'B'};
    constexpr std::uint8_t xyzCodes[] = {0xD8, 0xD9, 0xDA};
    constexpr std::uint8_t leftToRightTopToBottom = 0;

    Types::RGBALayout layout;
    // The component codes go in slots 0 to 2, which leaves slot 3 for alpha.
    for (std::size_t i = 0; i < 3; ++i)
        layout.set(i, format.components == PictureFormat::Components::XYZ ? xyzCodes[i] : rgbCodes[i], format.depth);
    if (format.alphaDepth != 0)
        layout.set(3, 'A', format.alphaDepth);
    descriptor.pixelLayout(layout);
    descriptor.scanningDirection(leftToRightTopToBottom);
    if (hasIntegerLevels(format.depth)) {
        descriptor.componentMinRef(0);
        descriptor.componentMaxRef((1u << format.depth) - 1);
    }
}

} // namespace

// 1 halves the chroma both ways, 2 only horizontally and 3 not at all. A value of 0 is treated
// like 1. The siting follows from the vertical subsampling, so it is set last.
void PictureFormat::setChromaFormat(unsigned chromaFormat)
{
    horizontalSubsampling = chromaFormat == 3 ? 1 : 2;
    verticalSubsampling = chromaFormat <= 1 ? 2 : 1;
    siting = verticalSubsampling == 2 ? VerticalMidpoint : CoSited;
}

bool PictureFormat::hasSameSamples(const PictureFormat& other) const
{
    // Rate, scan, aspect ratio and colour are left out, so a change in those alone does not count
    // as a different raster.
    return width == other.width && height == other.height && depth == other.depth &&
           horizontalSubsampling == other.horizontalSubsampling && verticalSubsampling == other.verticalSubsampling;
}

void PictureFormat::describe(GenericPictureEssenceDescriptor& descriptor) const
{
    describeRectangles(*this, descriptor);
    describeSignal(*this, descriptor);
    descriptor.pictureEssenceCoding(coding);
    descriptor.captureGamma(colorLabel(transferLabels, Transfer, color.transfer));
    descriptor.colorPrimaries(colorLabel(primariesLabels, Primaries, color.primaries));
    // A descriptor of neither type keeps just the general properties set above.
    if (auto* cdci = dynamic_cast<CDCIEssenceDescriptor*>(&descriptor))
        describeComponents(*this, *cdci);
    else if (auto* rgba = dynamic_cast<RGBAEssenceDescriptor*>(&descriptor))
        describeComponents(*this, *rgba);
}

} // namespace MXF::SDK::GenericContainer
