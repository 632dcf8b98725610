#pragma once

#include "Kiv/Basic/EnumHelper.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Vantrel {

enum ColorModel : std::int32_t {
    COLORMODEL_UNKNOWN = 0,
    COLORMODEL_RGB = 1,
    COLORMODEL_YUV = 2,
    COLORMODEL_XYZ = 3,
};

/// The order of a picture's components in memory. The digits are the subsampling, with alpha last.
enum ComponentOrder : std::int32_t {
    COMPONENTORDER_UNKNOWN = 0,
    COMPONENTORDER_YUV_4200_PLANAR = 1,
    COMPONENTORDER_YVU_4200_PLANAR = 2,
    COMPONENTORDER_YUV_4220_PLANAR = 3,
    COMPONENTORDER_YVU_4220_PLANAR = 4,
    COMPONENTORDER_YUV_4440_PLANAR = 5,
    COMPONENTORDER_YVU_4440_PLANAR = 6,
    COMPONENTORDER_YUYV_4220 = 7,
    COMPONENTORDER_UYVY_4220 = 8,
    COMPONENTORDER_UYAVYA_4224 = 9,
    COMPONENTORDER_YUV_4440 = 10,
    COMPONENTORDER_YUVA_4444 = 11,
    COMPONENTORDER_BGRA_4444 = 12,
    COMPONENTORDER_RGBA_4444 = 13,
    COMPONENTORDER_ABGR_4444 = 14,
    COMPONENTORDER_ARGB_4444 = 15,
    COMPONENTORDER_RGB_4440 = 16,
    COMPONENTORDER_BGR_4440 = 17,
    COMPONENTORDER_XYZ_4440_PLANAR = 18,
    COMPONENTORDER_AYUV_4444 = 19,
};

/// How one component is stored. Two numbers divide a 16-bit word into its high and its low bits.
enum ComponentType : std::int32_t {
    COMPONENTTYPE_UNKNOWN = 0,
    COMPONENTTYPE_8BIT = 1,
    COMPONENTTYPE_USHORT_4_12 = 2,
    COMPONENTTYPE_USHORT_12_4 = 3,
    COMPONENTTYPE_USHORT_10_6 = 4,
    COMPONENTTYPE_SHORT_2_14 = 5,
    COMPONENTTYPE_SHORT = 6,
    COMPONENTTYPE_HALF_FLOAT = 7,
    COMPONENTTYPE_FLOAT = 8,
    COMPONENTTYPE_V210 = 9,
};

/// The component depths that ST 377-1 uses as codes for floating-point samples.
constexpr std::uint32_t HALF_FLOAT_COMPONENT_DEPTH = 253;
constexpr std::uint32_t FLOAT_COMPONENT_DEPTH = 254;

/// The memory layout of an uncompressed picture. Immutable, so tracks and threads share one freely.
class IPixelFormat {
public:
    /// The plane index with which `bytesPerLine` counts all planes together.
    static constexpr std::int32_t ALL_PLANES = -1;

    virtual ~IPixelFormat() = default;

    virtual ColorModel colorModel() const = 0;
    virtual ComponentOrder componentOrder() const = 0;
    virtual ComponentType componentType() const = 0;
    /// The active bits of a component, or one of the floating-point codes; 0 when the type is unknown.
    virtual std::uint32_t componentDepth() const = 0;
    virtual std::uint32_t horizontalSubsampling() const = 0;
    virtual std::uint32_t verticalSubsampling() const = 0;
    virtual std::uint32_t planes() const = 0;
    /// The bytes that a plane takes for each luma line, so that times the picture's height it is the plane's size.
    /// Throws `InvalidFormat` when that is not a whole number.
    virtual std::uint32_t bytesPerLine(std::uint32_t width, std::int32_t planeIndex) const = 0;
    /// A fingerprint that is equal for equal layouts, whatever class implements them.
    virtual std::uint32_t crc() const = 0;
    virtual std::wstring to_string() const = 0;
};

bool operator==(const IPixelFormat& lhs, const IPixelFormat& rhs);

/// The pixel format given by a component order and a component type.
class PixelFormat final : public IPixelFormat {
public:
    PixelFormat(ComponentOrder order, ComponentType type) : m_componentOrder(order), m_componentType(type) {}

    ColorModel colorModel() const override;
    ComponentOrder componentOrder() const override { return m_componentOrder; }
    ComponentType componentType() const override { return m_componentType; }
    std::uint32_t componentDepth() const override;
    std::uint32_t horizontalSubsampling() const override;
    std::uint32_t verticalSubsampling() const override;
    std::uint32_t planes() const override;
    std::uint32_t bytesPerLine(std::uint32_t width, std::int32_t planeIndex) const override;
    std::uint32_t crc() const override;
    std::wstring to_string() const override;

private:
    ComponentOrder m_componentOrder;
    ComponentType m_componentType;
};

std::unique_ptr<IPixelFormat> createPixelFormat(ComponentOrder order, ComponentType type);

} // namespace Vantrel

template <>
const Kiv::Basic::EnumTable<Vantrel::ColorModel> Kiv::Basic::EnumToStringMap<Vantrel::ColorModel>::s_instance;

template <>
const Kiv::Basic::EnumTable<Vantrel::ComponentOrder> Kiv::Basic::EnumToStringMap<Vantrel::ComponentOrder>::s_instance;

template <>
const Kiv::Basic::EnumTable<Vantrel::ComponentType> Kiv::Basic::EnumToStringMap<Vantrel::ComponentType>::s_instance;
