/*
 * Derives the colour model, subsampling, depth, planes and line size of an uncompressed picture
 * from its component order and component type. Two constant tables hold the facts, one row for
 * each supported order or type, and the `PixelFormat` methods look them up on every call.
 * `bytesPerLine` combines both tables, except for v210, which has a packing rule of its own.
 * Creating a format consults neither table, so an order without a row is noticed when a property
 * is asked for.
 */
#include "Model/PixelFormat.h"

#include "Kiv/Assert.h"

#include <boost/crc.hpp>

#include <cstdint>

namespace Vantrel {

using Kiv::Basic::enumToWString;

namespace {

// Sample counts cover a run of four pixels, averaged over the lines that share colour samples. For
// 4:2:0 that is 4 + 1 + 1 = 6, for 4:2:2 it is 4 + 2 + 2 = 8, and a full alpha channel adds 4
// more.
struct OrderLayout {
    ComponentOrder order;
    ColorModel colorModel;
    std::uint32_t horizontalSubsampling;
    std::uint32_t verticalSubsampling;
    std::uint32_t planes;
    std::uint32_t samplesPerFourPixels; ///< Of all planes; four pixels make it a whole number for 4:2:0 too.
};

// clang-format off
constexpr OrderLayout orderLayouts[] = {
    // order                         model           h  v  planes samples
    {COMPONENTORDER_YUV_4200_PLANAR, COLORMODEL_YUV, 2, 2, 3,      6},
    {COMPONENTORDER_YVU_4200_PLANAR, COLORMODEL_YUV, 2, 2, 3,      6},
    {COMPONENTORDER_YUV_4220_PLANAR, COLORMODEL_YUV, 2, 1, 3,      8},
    {COMPONENTORDER_YVU_4220_PLANAR, COLORMODEL_YUV, 2, 1, 3,      8},
    {COMPONENTORDER_YUV_4440_PLANAR, COLORMODEL_YUV, 1, 1, 3,     12},
    {COMPONENTORDER_YVU_4440_PLANAR, COLORMODEL_YUV, 1, 1, 3,     12},
    {COMPONENTORDER_YUYV_4220,       COLORMODEL_YUV, 2, 1, 1,      8},
    {COMPONENTORDER_UYVY_4220,       COLORMODEL_YUV, 2, 1, 1,      8},
    {COMPONENTORDER_UYAVYA_4224,     COLORMODEL_YUV, 2, 1, 1,     12},
    {COMPONENTORDER_YUV_4440,        COLORMODEL_YUV, 1, 1, 1,     12},
    {COMPONENTORDER_YUVA_4444,       COLORMODEL_YUV, 1, 1, 1,     16},
    {COMPONENTORDER_BGRA_4444,       COLORMODEL_RGB, 1, 1, 1,     16},
    {COMPONENTORDER_RGBA_4444,       COLORMODEL_RGB, 1, 1, 1,     16},
    {COMPONENTORDER_ABGR_4444,       COLORMODEL_RGB, 1, 1, 1,     16},
    {COMPONENTORDER_ARGB_4444,       COLORMODEL_RGB, 1, 1, 1,     16},
    {COMPONENTORDER_RGB_4440,        COLORMODEL_RGB, 1, 1, 1,     12},
    {COMPONENTORDER_BGR_4440,        COLORMODEL_RGB, 1, 1, 1,     12},
    {COMPONENTORDER_XYZ_4440_PLANAR, COLORMODEL_XYZ, 1, 1, 3,     12},
    {COMPONENTORDER_AYUV_4444,       COLORMODEL_YUV, 1, 1, 1,     16},
};

// `depth` is what `componentDepth` reports, while `storedBits` determines the line size.
// `COMPONENTTYPE_USHORT_10_6` has a depth of 10 but takes 16 bits for each sample.
struct ComponentStorage {
    ComponentType type;
    std::uint32_t depth;
    std::uint32_t storedBits; ///< 0 where samples are not stored one by one.
};

constexpr ComponentStorage componentStorages[] = {
    // type                     depth                       stored bits
    {COMPONENTTYPE_UNKNOWN,     0,                           0},
    {COMPONENTTYPE_8BIT,        8,                           8},
    {COMPONENTTYPE_USHORT_4_12, 12,                         16},
    {COMPONENTTYPE_USHORT_12_4, 12,                         16},
    {COMPONENTTYPE_USHORT_10_6, 10,                         16},
    {COMPONENTTYPE_SHORT_2_14,  16,                         16},
    {COMPONENTTYPE_SHORT,       16,                         16},
    {COMPONENTTYPE_HALF_FLOAT,  HALF_FLOAT_COMPONENT_DEPTH, 16},
    {COMPONENTTYPE_FLOAT,       FLOAT_COMPONENT_DEPTH,      32},
    {COMPONENTTYPE_V210,        10,                          0},
};
// clang-format on

const OrderLayout* findLayout(ComponentOrder order)
{
    for (const OrderLayout& layout : orderLayouts) {
        if (layout.order == order)
            return &layout;
    }
    // Not an error at this level: `planes` falls back to a default, whereas `layoutOf` throws.
    return nullptr;
}

const OrderLayout& layoutOf(ComponentOrder order)
{
    if (const OrderLayout* layout = findLayout(order))
        return *layout;
    KIV_THROW(NotImplemented, L"Component order '" << enumToWString(order) << L"' is not supported.");
}

const ComponentStorage& storageOf(ComponentType type)
{
    for (const ComponentStorage& storage : componentStorages) {
        if (storage.type == type)
            return storage;
    }
    // Control must not come back from this call, as there is no row to return.
    Kiv::Basic::EnumToStringInvalidValue<ComponentType>::invalid_wstring(type);
}

std::uint32_t samplesPerFourPixels(const OrderLayout& layout, std::int32_t planeIndex)
{
    // A negative index asks for all planes together. Interleaved orders have a single plane, so
    // any index gives the whole count.
    if (planeIndex < 0 || layout.planes == 1)
        return layout.samplesPerFourPixels;
    const bool isColorDifference = planeIndex == 1 || planeIndex == 2;
    // Counted per line of the picture, not of the plane: a colour plane gives 4 / (2 * 2) = 1 in
    // 4:2:0 and 4 / (2 * 1) = 2 in 4:2:2. The planes thus add up to the count in the table.
    return isColorDifference ? 4 / (layout.horizontalSubsampling * layout.verticalSubsampling) : 4;
}

std::uint64_t v210BytesPerLine(std::uint64_t width)
{
    constexpr std::uint64_t groupPixels = 48;
    constexpr std::uint64_t groupBytes = 128;
    // Rounds up to whole groups: 1920 pixels fill 40 groups and take 5120 bytes, while 1280 pixels
    // need 27 groups and take 3456.
    return (width + groupPixels - 1) / groupPixels * groupBytes;
}

std::uint64_t unpackedBytesPerLine(const PixelFormat& format, std::uint64_t width, std::int32_t planeIndex)
{
    const OrderLayout& layout = layoutOf(format.componentOrder());
    const ComponentStorage& storage = storageOf(format.componentType());
    // Stops `COMPONENTTYPE_UNKNOWN`, for which the line size would come out as 0. v210 also has 0
    // stored bits, but `bytesPerLine` handles it before getting here.
    if (storage.storedBits == 0)
        KIV_THROW(NotImplemented,
                  L"Component type '" << enumToWString(storage.type) << L"' support has not been implemented.");

    // Multiplies before dividing by 4 so that no fraction of a sample is lost. For 1920 pixels of
    // 8-bit 4:2:0 this is 1920 * 8 * 6 / 4 = 23040 bits, or 2880 bytes. The 64-bit width leaves
    // room for the product of any 32-bit width.
    const std::uint64_t bits = width * storage.storedBits * samplesPerFourPixels(layout, planeIndex) / 4;
    // Three pixels of 8-bit 4:2:0 come to 36 bits, which is not a whole number of bytes, and are
    // refused.
    if (bits % 8 != 0)
        KIV_THROW(InvalidFormat, L"Uncompressed pixel format '"
                                     << format.to_string()
                                     << L"' is not computing to an integer number of bytes per line for width = '"
                                     << width << L"'.");
    return bits / 8;
}

} // namespace

ColorModel PixelFormat::colorModel() const
{
    return layoutOf(m_componentOrder).colorModel;
}

std::uint32_t PixelFormat::componentDepth() const
{
    return storageOf(m_componentType).depth;
}

std::uint32_t PixelFormat::horizontalSubsampling() const
{
    return layoutOf(m_componentOrder).horizontalSubsampling;
}

std::uint32_t PixelFormat::verticalSubsampling() const
{
    return layoutOf(m_componentOrder).verticalSubsampling;
}

std::uint32_t PixelFormat::planes() const
{
    const OrderLayout* layout = findLayout(m_componentOrder);
    // Unlike the other layout getters, this one does not throw for an order without a row but
    // counts it as one plane.
    return layout ? layout->planes : 1;
}

std::uint32_t PixelFormat::bytesPerLine(std::uint32_t width, std::int32_t planeIndex) const
{
    // For v210 both the plane index and the component order are ignored.
    const std::uint64_t bytes = m_componentType == COMPONENTTYPE_V210 ? v210BytesPerLine(width)
                                                                      : unpackedBytesPerLine(*this, width, planeIndex);
    // The width comes from a file, and buffers are sized from the result.
    KIV_ENFORCE(bytes <= UINT32_MAX, InvalidFormat, L"A line of " << width << L" pixels is too long.");
    // The check above keeps this cast from cutting off bits. Four float components take 16 bytes a
    // pixel, so 268435456 pixels would already be one byte over the limit.
    return static_cast<std::uint32_t>(bytes);
}

std::uint32_t PixelFormat::crc() const
{
    boost::crc_32_type crc;
    for (const std::int32_t value : {std::int32_t{m_componentOrder}, std::int32_t{m_componentType}}) {
        // Feeds the low byte first by shifting, so the checksum does not depend on the byte order
        // of the machine. It does depend on the numeric enum values and on order coming before
        // type.
        for (int shift = 0; shift < 32; shift += 8)
            crc.process_byte(static_cast<unsigned char>(value >> shift));
    }
    return crc.checksum();
}

std::wstring PixelFormat::to_string() const
{
    return std::wstring(enumToWString(m_componentOrder)) + L'/' + enumToWString(m_componentType);
}

bool operator==(const IPixelFormat& lhs, const IPixelFormat& rhs)
{
    // Works through the interface alone, without knowing the concrete classes; formats with the
    // same order and type have the same checksum.
    return lhs.crc() == rhs.crc();
}

std::unique_ptr<IPixelFormat> createPixelFormat(ComponentOrder order, ComponentType type)
{
    // The caller becomes the sole owner and may turn the result into a shared pointer, as picture
    // tracks do.
    return std::make_unique<PixelFormat>(order, type);
}

} // namespace Vantrel
