#include "DataFormats/Kestrix/KXPixelFormatMapping.h"

#include "Kiv/Log.h"
#include "platform/Codecs/Kestrix/Node.h"

namespace Vantrel::Processors::KXPixelFormatMapping {

namespace {

using codecs::fourcc;

// clang-format off
constexpr PFMapping mappings[] = {
    {fourcc("yu12"), COMPONENTORDER_YUV_4200_PLANAR, COMPONENTTYPE_8BIT},
    {fourcc("X012"), COMPONENTORDER_YUV_4200_PLANAR, COMPONENTTYPE_USHORT_4_12},
    {fourcc("X0C4"), COMPONENTORDER_YUV_4200_PLANAR, COMPONENTTYPE_USHORT_12_4},
    {fourcc("X0A6"), COMPONENTORDER_YUV_4200_PLANAR, COMPONENTTYPE_USHORT_10_6},
    {fourcc("X016"), COMPONENTORDER_YUV_4200_PLANAR, COMPONENTTYPE_SHORT},
    {fourcc("PY0H"), COMPONENTORDER_YUV_4200_PLANAR, COMPONENTTYPE_HALF_FLOAT},
    {fourcc("PY0F"), COMPONENTORDER_YUV_4200_PLANAR, COMPONENTTYPE_FLOAT},
    {fourcc("yv12"), COMPONENTORDER_YVU_4200_PLANAR, COMPONENTTYPE_8BIT},
    {fourcc("W012"), COMPONENTORDER_YVU_4200_PLANAR, COMPONENTTYPE_USHORT_4_12},
    {fourcc("W0C4"), COMPONENTORDER_YVU_4200_PLANAR, COMPONENTTYPE_USHORT_12_4},
    {fourcc("W0A6"), COMPONENTORDER_YVU_4200_PLANAR, COMPONENTTYPE_USHORT_10_6},
    {fourcc("W016"), COMPONENTORDER_YVU_4200_PLANAR, COMPONENTTYPE_SHORT},
    {fourcc("yu16"), COMPONENTORDER_YUV_4220_PLANAR, COMPONENTTYPE_8BIT},
    {fourcc("X212"), COMPONENTORDER_YUV_4220_PLANAR, COMPONENTTYPE_USHORT_4_12},
    {fourcc("X2C4"), COMPONENTORDER_YUV_4220_PLANAR, COMPONENTTYPE_USHORT_12_4},
    {fourcc("X2A6"), COMPONENTORDER_YUV_4220_PLANAR, COMPONENTTYPE_USHORT_10_6},
    {fourcc("X216"), COMPONENTORDER_YUV_4220_PLANAR, COMPONENTTYPE_SHORT},
    {fourcc("yv16"), COMPONENTORDER_YVU_4220_PLANAR, COMPONENTTYPE_8BIT},
    {fourcc("W212"), COMPONENTORDER_YVU_4220_PLANAR, COMPONENTTYPE_USHORT_4_12},
    {fourcc("W2C4"), COMPONENTORDER_YVU_4220_PLANAR, COMPONENTTYPE_USHORT_12_4},
    {fourcc("W2A6"), COMPONENTORDER_YVU_4220_PLANAR, COMPONENTTYPE_USHORT_10_6},
    {fourcc("W216"), COMPONENTORDER_YVU_4220_PLANAR, COMPONENTTYPE_SHORT},
    {fourcc("yu24"), COMPONENTORDER_YUV_4440_PLANAR, COMPONENTTYPE_8BIT},
    {fourcc("yv24"), COMPONENTORDER_YVU_4440_PLANAR, COMPONENTTYPE_8BIT},
    {fourcc("2vuy"), COMPONENTORDER_UYVY_4220,       COMPONENTTYPE_8BIT},
    {fourcc("YIC4"), COMPONENTORDER_UYVY_4220,       COMPONENTTYPE_USHORT_12_4},
    {fourcc("HW16"), COMPONENTORDER_UYVY_4220,       COMPONENTTYPE_USHORT_10_6},
    {fourcc("CY2E"), COMPONENTORDER_UYVY_4220,       COMPONENTTYPE_SHORT_2_14},
    {fourcc("v216"), COMPONENTORDER_UYVY_4220,       COMPONENTTYPE_SHORT},
    {fourcc("UY2H"), COMPONENTORDER_UYVY_4220,       COMPONENTTYPE_HALF_FLOAT},
    {fourcc("UY2F"), COMPONENTORDER_UYVY_4220,       COMPONENTTYPE_FLOAT},
    {fourcc("uya8"), COMPONENTORDER_UYAVYA_4224,     COMPONENTTYPE_8BIT},
    {fourcc("CA2E"), COMPONENTORDER_UYAVYA_4224,     COMPONENTTYPE_SHORT_2_14},
    {fourcc("U26A"), COMPONENTORDER_UYAVYA_4224,     COMPONENTTYPE_SHORT},
    {fourcc("YI08"), COMPONENTORDER_YUV_4440,        COMPONENTTYPE_8BIT},
    {fourcc("YI12"), COMPONENTORDER_YUV_4440,        COMPONENTTYPE_USHORT_12_4},
    {fourcc("YI10"), COMPONENTORDER_YUV_4440,        COMPONENTTYPE_USHORT_10_6},
    {fourcc("YI2E"), COMPONENTORDER_YUV_4440,        COMPONENTTYPE_SHORT_2_14},
    {fourcc("YI16"), COMPONENTORDER_YUV_4440,        COMPONENTTYPE_SHORT},
    {fourcc("YU4H"), COMPONENTORDER_YUV_4440,        COMPONENTTYPE_HALF_FLOAT},
    {fourcc("YU4F"), COMPONENTORDER_YUV_4440,        COMPONENTTYPE_FLOAT},
    {fourcc("u48a"), COMPONENTORDER_YUVA_4444,       COMPONENTTYPE_8BIT},
    {fourcc("U46A"), COMPONENTORDER_YUVA_4444,       COMPONENTTYPE_SHORT},
    {fourcc("bgra"), COMPONENTORDER_BGRA_4444,       COMPONENTTYPE_8BIT},
    {fourcc("BA2E"), COMPONENTORDER_BGRA_4444,       COMPONENTTYPE_SHORT_2_14},
    {fourcc("B16A"), COMPONENTORDER_BGRA_4444,       COMPONENTTYPE_SHORT},
    {fourcc("RA2E"), COMPONENTORDER_RGBA_4444,       COMPONENTTYPE_SHORT_2_14},
    {fourcc("RBAH"), COMPONENTORDER_RGBA_4444,       COMPONENTTYPE_HALF_FLOAT},
    {fourcc("rgb8"), COMPONENTORDER_RGB_4440,        COMPONENTTYPE_8BIT},
    {fourcc("RIC4"), COMPONENTORDER_RGB_4440,        COMPONENTTYPE_USHORT_12_4},
    {fourcc("HB16"), COMPONENTORDER_RGB_4440,        COMPONENTTYPE_USHORT_10_6},
    {fourcc("RB2E"), COMPONENTORDER_RGB_4440,        COMPONENTTYPE_SHORT_2_14},
    {fourcc("RB16"), COMPONENTORDER_RGB_4440,        COMPONENTTYPE_SHORT},
    {fourcc("RGBH"), COMPONENTORDER_RGB_4440,        COMPONENTTYPE_HALF_FLOAT},
    {fourcc("RGBF"), COMPONENTORDER_RGB_4440,        COMPONENTTYPE_FLOAT},
    {fourcc("BR2E"), COMPONENTORDER_BGR_4440,        COMPONENTTYPE_SHORT_2_14},
    {fourcc("R412"), COMPONENTORDER_XYZ_4440_PLANAR, COMPONENTTYPE_USHORT_4_12},
    {fourcc("r4fl"), COMPONENTORDER_AYUV_4444,       COMPONENTTYPE_FLOAT},
};
// clang-format on

constexpr std::uint64_t planar420Weights[] = {4, 1, 1};
constexpr std::uint64_t planar422Weights[] = {2, 1, 1};
constexpr std::uint64_t planar444Weights[] = {1, 1, 1};
constexpr std::uint64_t packedWeights[] = {1};

} // namespace

std::span<const std::uint64_t> PFMapping::planeWeights() const
{
    switch (m_componentOrder) {
    case COMPONENTORDER_YUV_4200_PLANAR:
    case COMPONENTORDER_YVU_4200_PLANAR: return planar420Weights;
    case COMPONENTORDER_YUV_4220_PLANAR:
    case COMPONENTORDER_YVU_4220_PLANAR: return planar422Weights;
    case COMPONENTORDER_YUV_4440_PLANAR:
    case COMPONENTORDER_YVU_4440_PLANAR:
    case COMPONENTORDER_XYZ_4440_PLANAR: return planar444Weights;
    default: return packedWeights;
    }
}

const PFMapping* PixelFormatMap::lookupKXPixelFormat(const IPixelFormat& pixelFormat)
{
    const ComponentOrder order = pixelFormat.componentOrder();
    const ComponentType type = pixelFormat.componentType();
    for (const PFMapping& mapping : mappings) {
        if (mapping.m_componentOrder == order && mapping.m_componentType == type)
            return &mapping;
    }
    VANTREL_LOG_WARN(L"Failed to map '" << pixelFormat.to_string() << L"' into corresponding Kestrix pixel format.");
    return nullptr;
}

const PFMapping* PixelFormatMap::lookupCode(std::uint32_t code)
{
    for (const PFMapping& mapping : mappings) {
        if (mapping.m_code == code)
            return &mapping;
    }
    return nullptr;
}

} // namespace Vantrel::Processors::KXPixelFormatMapping
