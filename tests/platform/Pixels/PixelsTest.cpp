#include "platform/Components/UzoPtr.h"
#include "platform/Pixels/ImageLibrary.h"
#include "platform/Pixels/Lintu.h"
#include "tests/platform/Pixels/TestPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Pixels;
using namespace TestPictures;

namespace {

constexpr PixelLayout uyvy8{Order::Uyvy, SampleType::Byte};

std::string raw(const std::string& pixelFormat, const BufferFormat& format)
{
    return "-f rawvideo -pix_fmt " + pixelFormat + " -s " + std::to_string(format.width) + 'x' +
           std::to_string(format.height);
}

template <class T>
std::string bytesOf(std::initializer_list<T> samples)
{
    return {reinterpret_cast<const char*>(samples.begin()), samples.size() * sizeof(T)};
}

TEST(Pixels, EveryLayoutSurvivesUnpackingAndPacking)
{
    for (int order = 0; order <= static_cast<int>(Order::Bgr); ++order) {
        for (int type = 0; type <= static_cast<int>(SampleType::V210); ++type) {
            const PixelLayout layout{static_cast<Order>(order), static_cast<SampleType>(type)};
            if (layout.type == SampleType::V210 && layout.order != Order::Uyvy)
                continue;
            const BufferFormat format{layout, 100, 8, Scan::BottomFieldFirst, true};
            const BufferFormat working{layout.workingLayout(), 100, 8, Scan::BottomFieldFirst};
            const std::string picture = numbered(format, 3);
            EXPECT_EQ(converted(converted(picture, format, working), working, format), picture) << order << '/' << type;
        }
    }
}

TEST(Pixels, PacksAsFfmpegDoes)
{
    const struct {
        PixelLayout planar;
        const char* planarName;
        PixelLayout packed;
        const char* options;
    } cases[] = {
        {{Order::Yuv422Planar, SampleType::Byte}, "yuv422p", uyvy8, "-pix_fmt uyvy422"},
        {{Order::Yuv422Planar, SampleType::Byte}, "yuv422p", {Order::Yuyv, SampleType::Byte}, "-pix_fmt yuyv422"},
        {{Order::Yuv422Planar, SampleType::Low10}, "yuv422p10le", {Order::Uyvy, SampleType::V210}, "-c:v v210"},
        {{Order::Rgba, SampleType::Byte}, "rgba", {Order::Bgra, SampleType::Byte}, "-pix_fmt bgra"},
        {{Order::Rgba, SampleType::Byte}, "rgba", {Order::Abgr, SampleType::Byte}, "-pix_fmt abgr"},
        {{Order::Rgba, SampleType::Byte}, "rgba", {Order::Argb, SampleType::Byte}, "-pix_fmt argb"},
        {{Order::Rgb, SampleType::Word}, "rgb48le", {Order::Bgr, SampleType::Word}, "-pix_fmt bgr48le"},
    };
    for (const auto& row : cases) {
        const BufferFormat from{row.planar, 100, 4};
        const std::string picture = numbered(from, 1);
        EXPECT_EQ(converted(picture, from, {row.packed, 100, 4}),
                  throughFfmpeg(raw(row.planarName, from), picture, std::string(row.options) + " -f rawvideo"))
            << row.options;
    }
}

TEST(Pixels, SampleTypesMeanWhatTheySay)
{
    const std::string blackAndWhite = bytesOf<std::uint8_t>({128, 16, 240, 235});
    const auto as = [&](Order order, SampleType type) {
        return converted(blackAndWhite, {uyvy8, 2, 1}, {{order, type}, 2, 1});
    };
    EXPECT_EQ(as(Order::Uyvy, SampleType::High10), bytesOf<std::uint16_t>({0x8000, 0x1000, 0xF000, 0xEB00}));
    EXPECT_EQ(as(Order::Uyvy, SampleType::Low12), bytesOf<std::uint16_t>({0x800, 0x100, 0xF00, 0xEB0}));
    EXPECT_EQ(as(Order::Uyvy, SampleType::Fixed2_14), bytesOf<std::int16_t>({0, 0, 8192, 16384}));
    EXPECT_EQ(as(Order::Uyvy, SampleType::Half), bytesOf<std::uint16_t>({0, 0, 0x3800, 0x3C00}));
    EXPECT_EQ(as(Order::Uyavya, SampleType::Byte), bytesOf<std::uint8_t>({128, 16, 255, 240, 235, 255}));
    EXPECT_EQ(as(Order::Yvu422Planar, SampleType::Byte), bytesOf<std::uint8_t>({16, 235, 240, 128}));
}

TEST(Pixels, DroppingAlphaLeavesTheColoursAlone)
{
    EXPECT_EQ(converted(bytesOf<std::uint8_t>({200, 100, 50, 0}), {{Order::Rgba, SampleType::Byte}, 1, 1},
                        {{Order::Rgb, SampleType::Byte}, 1, 1}),
              bytesOf<std::uint8_t>({200, 100, 50}));
}

TEST(Pixels, VideoWhiteIsCinemaWhite)
{
    // D65 at 48 cd/m2, by SMPTE EG 432-1.
    const BufferFormat rgb{{Order::Rgb, SampleType::Byte}, 1, 1};
    const BufferFormat xyz{{Order::XyzPlanar, SampleType::Low12}, 1, 1};
    EXPECT_EQ(converted(bytesOf<std::uint8_t>({235, 235, 235}), rgb, xyz), bytesOf<std::uint16_t>({3883, 3960, 4092}));
    const std::string colour = bytesOf<std::uint8_t>({200, 90, 140});
    EXPECT_EQ(converted(converted(colour, rgb, xyz), xyz, rgb), colour);
}

TEST(ImageLibrary, ConvertsColoursLikeZscale)
{
    using namespace ImageLibrary;
    const BufferFormat source{uyvy8, 96, 16};
    const std::string picture = numbered(source, 2);
    // zscale gives RGB the full range, which is taken back to video levels.
    const struct {
        ImageFormat from, to;
        PixelLayout layout;
        const char* filter;
    } cases[] = {
        {IMGFMT_CbYCrY709_16,
         IMGFMT_RGB_RAW_INDEX_8,
         {Order::Rgb, SampleType::Byte},
         "min=709,format=gbrp,lutrgb=r=16.5+val*219/255:g=16.5+val*219/255:b=16.5+val*219/255 -pix_fmt rgb24"},
        {IMGFMT_CbYCrY_16, IMGFMT_CbYCrY709_16, uyvy8, "min=170m:m=709:r=tv,format=yuv422p -pix_fmt uyvy422"},
    };
    for (const auto& row : cases) {
        std::string result(BufferFormat{row.layout, 96, 16}.size(), '\0');
        UzoPtr<IImage> from, to;
        ASSERT_EQ(imgCreateImage(from.outArg()) | imgCreateImage(to.outArg()), UzoResult_OK);
        ASSERT_EQ(from->SetPixelArray(96, 16, row.from, picture.data()) |
                      to->SetPixelArray(96, 16, row.to, result.data()),
                  0);
        ASSERT_EQ(imgConvertImage(*from, *to), UzoResult_OK);
        const std::string expected = throughFfmpeg(raw("uyvy422", source), picture,
                                                   std::string("-vf zscale=rin=tv:") + row.filter + " -f rawvideo");
        EXPECT_LE(maxDifference(result, expected, row.layout), 1) << row.filter;
    }
    EXPECT_FALSE(imgIsConversionSupported(IMGFMT_CbYCrY709_16, IMGFMT_RGBA_FLOAT));
    EXPECT_FALSE(imgIsConversionSupported(IMGFMT_GENERIC, IMGFMT_CbYCrY_16));
}

using Lintu::FieldOrder;
using Lintu::FrameLayout;
using Lintu::ImgHeader;
using Lintu::LintuResult;

ImgHeader uyvyHeader(FrameLayout layout, unsigned width, unsigned height,
                     FieldOrder order = FieldOrder::FirstOnEvenLines)
{
    return {Lintu::ColorFamily::Yuv,
            Lintu::ComponentOrder::Uyvy,
            Lintu::ComponentType::Byte,
            Lintu::Sampling::Chroma422,
            layout,
            order,
            width,
            height,
            0,
            0,
            width,
            height};
}

/// A grey picture two pixels wide, from the luma of its stored lines; and back.
std::string greyLines(const std::vector<int>& lines)
{
    std::string bytes;
    for (const int luma : lines)
        bytes += {'\x80', static_cast<char>(luma), '\x80', static_cast<char>(luma)};
    return bytes;
}

std::vector<int> lumaOf(const std::string& bytes)
{
    std::vector<int> lines;
    for (std::size_t at = 1; at < bytes.size(); at += 4)
        lines.push_back(static_cast<std::uint8_t>(bytes[at]));
    return lines;
}

std::string lintu(const std::string& source, const ImgHeader& from, const ImgHeader& to)
{
    std::string target(Lintu::ImgSize(to), '\xFF');
    EXPECT_EQ(LintuConvert(source.data(), from, target.data(), to, Lintu::LintuQuality::Best), LintuResult::Success);
    return target;
}

TEST(Lintu, ScalesLikeZscale)
{
    const BufferFormat source{uyvy8, 192, 108};
    const std::string picture = numbered(source, 5);
    const std::string expected =
        throughFfmpeg(raw("uyvy422", source), picture, "-vf zscale=w=128:h=45:f=spline36 -pix_fmt uyvy422 -f rawvideo");
    EXPECT_LE(maxDifference(lintu(picture, uyvyHeader(FrameLayout::FullFrame, 192, 108),
                                  uyvyHeader(FrameLayout::FullFrame, 128, 45)),
                            expected, uyvy8),
              1);
}

TEST(Lintu, KeepsFieldsApartAndInTheirOrder)
{
    const std::string mixed = greyLines({20, 120, 30, 130, 40, 140});
    const ImgHeader from = uyvyHeader(FrameLayout::MixedFields, 2, 6);
    const auto to = [&](FrameLayout layout, unsigned height, FieldOrder order = FieldOrder::FirstOnEvenLines) {
        return lumaOf(lintu(mixed, from, uyvyHeader(layout, 2, height, order)));
    };
    EXPECT_EQ(to(FrameLayout::SeparateFields, 3), (std::vector{20, 30, 40, 120, 130, 140}));
    EXPECT_EQ(to(FrameLayout::SingleField, 3), (std::vector{20, 30, 40}));
    // With the other field order the picture moves down a line, unfiltered.
    EXPECT_EQ(to(FrameLayout::MixedFields, 6, FieldOrder::FirstOnOddLines), (std::vector{120, 20, 120, 30, 130, 40}));
}

TEST(Lintu, ScaledFieldsOfAStillPictureFitTogether)
{
    std::vector<int> ramp;
    for (int line = 0; line < 48; ++line)
        ramp.push_back(20 + 4 * line);
    for (const FieldOrder order : {FieldOrder::FirstOnEvenLines, FieldOrder::FirstOnOddLines}) {
        const auto lines = lumaOf(lintu(greyLines(ramp), uyvyHeader(FrameLayout::MixedFields, 2, 48),
                                        uyvyHeader(FrameLayout::MixedFields, 2, 24, order)));
        for (int line = 6; line < 18; ++line)
            EXPECT_EQ(lines[line], 22 + 8 * line) << line;
    }
}

TEST(Lintu, PlacesTheDisplayWindowAndMakesTheRestBlack)
{
    const ImgHeader plain = uyvyHeader(FrameLayout::FullFrame, 2, 3);
    ImgHeader padded = uyvyHeader(FrameLayout::FullFrame, 2, 6);
    padded.displayY = 2;
    padded.displayHeight = 3;
    ImgHeader overhanging = plain;
    overhanging.displayY = -1;

    EXPECT_EQ(lintu(greyLines({50, 60, 70}), plain, padded), greyLines({16, 16, 50, 60, 70, 16}));
    EXPECT_EQ(lintu(greyLines({1, 2, 50, 60, 70, 3}), padded, plain), greyLines({50, 60, 70}));
    EXPECT_EQ(lintu(greyLines({50, 60, 70}), overhanging, plain), greyLines({16, 50, 60}));
    EXPECT_EQ(lintu(greyLines({50, 60, 70}), plain, overhanging), greyLines({60, 70, 16}));
}

TEST(Lintu, RendersOneFieldAtATime)
{
    const ImgHeader frame = uyvyHeader(FrameLayout::FullFrame, 2, 4);
    const ImgHeader fields = uyvyHeader(FrameLayout::MixedFields, 2, 4, FieldOrder::FirstOnOddLines);
    std::string target = greyLines({1, 1, 1, 1});
    const auto render = [&](const std::vector<int>& lines, Lintu::LintuRenderMode mode) {
        EXPECT_EQ(LintuConvert(greyLines(lines).data(), frame, target.data(), fields, Lintu::LintuQuality::Best, mode),
                  LintuResult::Success);
        return lumaOf(target);
    };
    EXPECT_EQ(render({20, 30, 40, 50}, Lintu::LintuRenderMode::FirstField), (std::vector{1, 30, 1, 50}));
    EXPECT_EQ(render({120, 130, 140, 150}, Lintu::LintuRenderMode::SecondField), (std::vector{120, 30, 140, 50}));
}

TEST(Lintu, RefusesWhatItCannotConvert)
{
    const ImgHeader good = uyvyHeader(FrameLayout::FullFrame, 16, 8);
    std::vector<ImgHeader> bad(6, good);
    bad[0].colorFamily = Lintu::ColorFamily::Unknown;
    bad[1].componentType = Lintu::ComponentType::Unknown;
    bad[2].sampling = Lintu::Sampling::Unknown;
    bad[3].frameLayout = FrameLayout::Unknown;
    bad[4].storedWidth = 15;
    bad[5].storedHeight = 1ull << 32 | 8;
    char pixels[256] = {};
    for (const ImgHeader& header : bad) {
        EXPECT_FALSE(LintuCanConvert(good, header));
        EXPECT_EQ(ImgSize(header), 0u);
        EXPECT_EQ(LintuConvert(pixels, header, pixels, good, {}), LintuResult::InvalidSrcFormat);
    }
    EXPECT_FALSE(LintuCanConvert(uyvyHeader(FrameLayout::MixedFields, 16, 8), good));
    EXPECT_TRUE(LintuCanConvert(good, uyvyHeader(FrameLayout::SingleField, 16, 8)));
}

} // namespace
