/*
 * Checks the byte arithmetic of PixelFormat against independent references: the size of raw frames
 * from ffmpeg, the names of the component orders, and a known CRC. The tests also fix what happens
 * for unknown or unnamed values, for widths that give no whole number of bytes, and for results
 * beyond 32 bits.
 */
#include "Model/PixelFormat.h"

#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"

#include <Vantrel/Exceptions.h>

namespace Vantrel {
namespace {

using namespace Exceptions;

TEST(PixelFormat, LineSizesAddUpToTheFramesThatFfmpegWrites)
{
    // For v210 a line is padded to whole groups of 128 bytes: 1280 / 48 rounds up to 27 groups,
    // which makes 3456 bytes.
    constexpr std::uint32_t width = 1280; // Not a multiple of the 48 pixels of a v210 group.
    constexpr std::uint32_t height = 4;
    // Sizes alone are compared, not layouts, so a planar ffmpeg format may stand for a packed
    // order. UYAVYA holds 6 bytes for 2 pixels, and yuva422p also comes to 3 bytes a pixel, 3840 a
    // line.
    const std::pair<PixelFormat, std::string> cases[] = {
        {{COMPONENTORDER_YUV_4200_PLANAR, COMPONENTTYPE_8BIT}, "-pix_fmt yuv420p"},
        {{COMPONENTORDER_YUV_4220_PLANAR, COMPONENTTYPE_USHORT_10_6}, "-pix_fmt yuv422p10le"},
        {{COMPONENTORDER_YUV_4440_PLANAR, COMPONENTTYPE_USHORT_4_12}, "-pix_fmt yuv444p12le"},
        {{COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT}, "-pix_fmt uyvy422"},
        {{COMPONENTORDER_UYAVYA_4224, COMPONENTTYPE_8BIT}, "-pix_fmt yuva422p"},
        {{COMPONENTORDER_RGB_4440, COMPONENTTYPE_SHORT}, "-pix_fmt rgb48le"},
        {{COMPONENTORDER_BGRA_4444, COMPONENTTYPE_FLOAT}, "-pix_fmt gbrapf32le"},
        {{COMPONENTORDER_UYVY_4220, COMPONENTTYPE_V210}, "-c:v v210"},
    };
    for (const auto& [format, options] : cases) {
        const std::string frame = TestSupport::outputOf("ffmpeg -v error -f lavfi -i color=size=1280x4 -frames:v 1 " +
                                                        options + " -f rawvideo -");
        EXPECT_EQ(format.bytesPerLine(width, IPixelFormat::ALL_PLANES) * height, frame.size()) << options;
    }
}

TEST(PixelFormat, PlanesMakeUpTheWholeLineForEveryOrder)
{
    // The subspan leaves out the first entry of the map. An order added to the enumeration is
    // covered here without a change, provided its name follows the same spelling.
    for (const auto& [order, name] : Kiv::Basic::EnumToStringMap<ComponentOrder>::s_instance.subspan(1)) {
        const PixelFormat format(order, COMPONENTTYPE_SHORT);
        std::uint32_t sum = 0;
        for (std::uint32_t plane = 0; plane < format.planes(); ++plane)
            sum += format.bytesPerLine(1920, static_cast<std::int32_t>(plane));
        EXPECT_EQ(sum, format.bytesPerLine(1920, IPixelFormat::ALL_PLANES)) << name;

        // The name spells the subsampling, as in "UYAVYA 4224".
        const std::wstring text = name;
        // The leading space ties the match to the start of the digits: "YUV 4200 planar" matches
        // both patterns, "UYVY 4220" just the horizontal one.
        EXPECT_EQ(format.horizontalSubsampling(), text.find(L" 42") != text.npos ? 2u : 1u) << name;
        EXPECT_EQ(format.verticalSubsampling(), text.find(L" 420") != text.npos ? 2u : 1u) << name;
        EXPECT_EQ(format.planes(), text.ends_with(L"planar") ? 3u : 1u) << name;
        EXPECT_EQ(format.colorModel() == COLORMODEL_RGB, text.find(L'R') != text.npos) << name;
    }
}

TEST(PixelFormat, RefusesWhatItCannotMeasure)
{
    const PixelFormat noOrder(COMPONENTORDER_UNKNOWN, COMPONENTTYPE_8BIT);
    EXPECT_EQ(noOrder.planes(), 1u);
    EXPECT_THROW_MESSAGE(noOrder.colorModel(), NotImplemented, L"Component order 'Unknown' is not supported.");
    // A v210 line depends on the width alone, so it can be measured without a known order: 1920 /
    // 48 = 40 groups of 128 bytes.
    EXPECT_EQ(PixelFormat(COMPONENTORDER_UNKNOWN, COMPONENTTYPE_V210).bytesPerLine(1920, -1), 5120u);

    const PixelFormat noType(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_UNKNOWN);
    EXPECT_EQ(noType.componentDepth(), 0u);
    EXPECT_THROW_MESSAGE(noType.bytesPerLine(1920, -1), NotImplemented,
                         L"Component type 'Unknown' support has not been implemented.");

    // Values that have no name in the enumerations give InvalidValue, unlike the named 'Unknown',
    // which gives NotImplemented.
    const PixelFormat unnamed(ComponentOrder{20}, ComponentType{10});
    EXPECT_THROW(unnamed.horizontalSubsampling(), InvalidValue);
    EXPECT_THROW(unnamed.componentDepth(), InvalidValue);

    const PixelFormat planar(COMPONENTORDER_YUV_4200_PLANAR, COMPONENTTYPE_8BIT);
    // At 4:2:0 and 8 bits a pixel takes 12 bits, and 1921 * 12 / 8 = 2881.5 bytes.
    EXPECT_THROW_MESSAGE(planar.bytesPerLine(1921, -1), InvalidFormat,
                         L"Uncompressed pixel format 'YUV 4200 planar/8 bit' is not computing to an integer number of "
                         L"bytes per line for width = '1921'.");
    // Four floats take 16 bytes a pixel, so 2^28 pixels need 2^32 bytes, one more than 32 bits can
    // hold. The call must throw and not wrap to 0.
    EXPECT_THROW(PixelFormat(COMPONENTORDER_RGBA_4444, COMPONENTTYPE_FLOAT).bytesPerLine(1u << 28, -1), InvalidFormat);
}

TEST(PixelFormat, ComparesByTheStandardChecksumOfOrderAndType)
{
    const PixelFormat format(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT);
    // The checksum covers the order and then the type, each as four little-endian bytes.
    // Renumbering either enumeration changes it.
    EXPECT_EQ(format.crc(), 0x0E7BA3B9u); // zlib's crc32 of 08 00 00 00 01 00 00 00
    EXPECT_TRUE(*createPixelFormat(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT) == format);
    EXPECT_FALSE(*createPixelFormat(COMPONENTORDER_YUYV_4220, COMPONENTTYPE_8BIT) == format);
}

} // namespace
} // namespace Vantrel
