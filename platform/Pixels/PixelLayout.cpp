/*
 * Answers questions about a pixel layout, such as its planes, row sizes and sample depth, from two
 * constant tables indexed by enumerator value. The methods look up the rows for their order and
 * sample type and compute from those. The search in planarOrder goes the other way, from
 * properties to an order, and workingLayout relies on it.
 */
#include "platform/Pixels/PixelLayout.h"

namespace Pixels {
namespace {

// clang-format off
constexpr OrderTraits orders[] = {
    // order               model            h  v  planar  components
    {Order::Yuv411Planar,  ColorModel::Yuv, 4, 1, true,   "012"},
    {Order::Yuv420Planar,  ColorModel::Yuv, 2, 2, true,   "012"},
    {Order::Yvu420Planar,  ColorModel::Yuv, 2, 2, true,   "021"},
    {Order::Yuv422Planar,  ColorModel::Yuv, 2, 1, true,   "012"},
    {Order::Yvu422Planar,  ColorModel::Yuv, 2, 1, true,   "021"},
    {Order::Yuv444Planar,  ColorModel::Yuv, 1, 1, true,   "012"},
    {Order::Yvu444Planar,  ColorModel::Yuv, 1, 1, true,   "021"},
    {Order::Yuva420Planar, ColorModel::Yuv, 2, 2, true,   "0123"},
    {Order::Yuva422Planar, ColorModel::Yuv, 2, 1, true,   "0123"},
    {Order::Yuva444Planar, ColorModel::Yuv, 1, 1, true,   "0123"},
    {Order::RgbPlanar,     ColorModel::Rgb, 1, 1, true,   "012"},
    {Order::RgbaPlanar,    ColorModel::Rgb, 1, 1, true,   "0123"},
    {Order::XyzPlanar,     ColorModel::Xyz, 1, 1, true,   "012"},
    {Order::Yuyv,          ColorModel::Yuv, 2, 1, false,  "0102"},
    {Order::Uyvy,          ColorModel::Yuv, 2, 1, false,  "1020"},
    {Order::Uyavya,        ColorModel::Yuv, 2, 1, false,  "103203"},
    {Order::Yuv,           ColorModel::Yuv, 1, 1, false,  "012"},
    {Order::Yuva,          ColorModel::Yuv, 1, 1, false,  "0123"},
    {Order::Ayuv,          ColorModel::Yuv, 1, 1, false,  "3012"},
    {Order::Bgra,          ColorModel::Rgb, 1, 1, false,  "2103"},
    {Order::Rgba,          ColorModel::Rgb, 1, 1, false,  "0123"},
    {Order::Abgr,          ColorModel::Rgb, 1, 1, false,  "3210"},
    {Order::Argb,          ColorModel::Rgb, 1, 1, false,  "3012"},
    {Order::Rgb,           ColorModel::Rgb, 1, 1, false,  "012"},
    {Order::Bgr,           ColorModel::Rgb, 1, 1, false,  "210"},
};

struct TypeTraits {
    SampleType type;
    unsigned depth;
    unsigned bytes;
    // Fixed2_14 is computed with as Float, whose 24-bit significand holds every 16-bit value
    // exactly.
    SampleType working;
};

constexpr TypeTraits types[] = {
    {SampleType::Byte,       8, 1, SampleType::Byte},
    {SampleType::Low10,     10, 2, SampleType::Low10},
    {SampleType::Low12,     12, 2, SampleType::Low12},
    {SampleType::High10,    10, 2, SampleType::Low10},
    {SampleType::High12,    12, 2, SampleType::Low12},
    {SampleType::Word,      16, 2, SampleType::Word},
    {SampleType::Fixed2_14, 16, 2, SampleType::Float},
    {SampleType::Half,      16, 2, SampleType::Half},
    {SampleType::Float,     32, 4, SampleType::Float},
    {SampleType::V210,      10, 2, SampleType::Low10},
};
// clang-format on

constexpr bool tablesFollowTheEnumerations()
{
    for (std::size_t i = 0; i < std::size(orders); ++i)
        if (orders[i].order != static_cast<Order>(i))
            return false;
    for (std::size_t i = 0; i < std::size(types); ++i)
        if (types[i].type != static_cast<SampleType>(i))
            return false;
    return true;
}
// Lookups index by enumerator value, so a row out of place would silently describe another layout;
// here it stops the build.
static_assert(tablesFollowTheEnumerations());

const TypeTraits& traitsOf(SampleType type)
{
    return types[static_cast<std::size_t>(type)];
}

unsigned divideRoundingUp(unsigned value, unsigned divisor)
{
    return (value + divisor - 1) / divisor;
}

// Holds for YUV and YVU alike, as U and V take planes 1 and 2 in either sequence. RGB and XYZ
// planes pass too, but their subsampling is 1.
bool isChromaPlane(unsigned plane)
{
    return plane == 1 || plane == 2;
}

} // namespace

const OrderTraits& PixelLayout::traits() const
{
    return orders[static_cast<std::size_t>(order)];
}

unsigned PixelLayout::planeCount() const
{
    return traits().planar ? traits().componentCount() : 1;
}

unsigned PixelLayout::depth() const
{
    return traitsOf(type).depth;
}

unsigned PixelLayout::bytesPerSample() const
{
    return traitsOf(type).bytes;
}

std::size_t PixelLayout::rowBytes(unsigned width, unsigned plane) const
{
    // V210 packs 48 pixels, or 96 samples, into 128 bytes, so the table's 2 bytes per sample do
    // not apply. A width of 1280 takes 27 blocks, or 3456 bytes.
    if (type == SampleType::V210)
        return std::size_t{divideRoundingUp(width, 48)} * 128;
    // A partial group at the end of a row counts whole. With Byte samples, a Yuyv row of 5 pixels
    // has 3 groups of 4 samples, or 12 bytes; a Yuv420Planar row has 5 bytes of luma and 3 in each
    // chroma plane.
    const std::size_t groups = divideRoundingUp(width, traits().horizontalSubsampling);
    if (!traits().planar)
        return groups * traits().components.size() * bytesPerSample();
    return (isChromaPlane(plane) ? groups : width) * bytesPerSample();
}

unsigned PixelLayout::rowCount(unsigned height, unsigned plane) const
{
    return isChromaPlane(plane) ? divideRoundingUp(height, traits().verticalSubsampling) : height;
}

PixelLayout PixelLayout::workingLayout() const
{
    const OrderTraits& own = traits();
    // Each combination in the table has a planar row, so the result is dereferenced unchecked; a
    // new packed order needs such a row too. V210 in Uyvy gives Yuv422Planar with Low10.
    return {*planarOrder(own.model, own.horizontalSubsampling, own.verticalSubsampling, own.hasAlpha()),
            traitsOf(type).working};
}

std::optional<Order> planarOrder(ColorModel model, unsigned horizontalSubsampling, unsigned verticalSubsampling,
                                 bool alpha)
{
    // The first match wins: the YUV rows must stay ahead of their YVU twins for the natural
    // sequence to be found.
    for (const OrderTraits& row : orders)
        if (row.planar && row.model == model && row.horizontalSubsampling == horizontalSubsampling &&
            row.verticalSubsampling == verticalSubsampling && row.hasAlpha() == alpha)
            return row.order;
    return std::nullopt;
}

} // namespace Pixels
