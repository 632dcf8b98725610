#pragma once

#include "platform/MXF/Types/DataStream.h"
#include "platform/MXF/Types/ProductVersion.h"
#include "platform/MXF/Types/Rational.h"
#include "platform/MXF/Types/TimeStamp.h"
#include "platform/MXF/Types/UMID32.h"
#include "platform/MXF/Types/UUID.h"
#include "platform/MXF/Types/UniversalLabel.h"
#include "platform/MXF/Types/Version.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace MXF::SDK::Types {

/// The components of a pixel in their stored order (ST 377-1, G.2.36); the unused entries at the end are zero.
class RGBALayout {
public:
    static constexpr std::size_t capacity = 8;

    struct Component {
        std::uint8_t code = 0; ///< 'R', 'G', 'B', 'A', 'F' for fill, ...
        std::uint8_t depth = 0;

        friend bool operator==(const Component&, const Component&) = default;
    };

    Component get(std::size_t index) const { return m_components.at(index); }
    void set(std::size_t index, std::uint8_t code, std::uint8_t depth) { m_components.at(index) = {code, depth}; }

    /// The number of entries before the first unused one.
    std::size_t activeCount() const;

    friend bool operator==(const RGBALayout&, const RGBALayout&) = default;

private:
    std::array<Component, capacity> m_components{};
};

/// One component as the SIZ segment of a JPEG 2000 codestream describes it.
struct J2KComponentSizing {
    std::uint8_t ssiz = 0;
    std::uint8_t xrsiz = 0;
    std::uint8_t yrsiz = 0;

    friend bool operator==(const J2KComponentSizing&, const J2KComponentSizing&) = default;
};

/// A framing rectangle. Its terms stay as they are stored, unreduced, so that a damaged one can be reported.
struct BoundsBox {
    struct Fraction {
        std::int32_t numerator = 0;
        std::int32_t denominator = 1;

        friend bool operator==(const Fraction&, const Fraction&) = default;
    };

    Fraction positionX;
    Fraction positionY;
    Fraction width;
    Fraction height;

    friend bool operator==(const BoundsBox&, const BoundsBox&) = default;
};

} // namespace MXF::SDK::Types

namespace MXF::SDK::Metadata {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

/// The MXF coding of property values. Defined for the integers, `bool`, `Rational32`, the value types above and those
/// of `Types`, `std::wstring` (UTF-16) and `std::string` (ISO 7-bit).
template <class T>
struct Coding {
    static Bytes encode(const T& value);

    /// False if the bytes cannot be a T.
    static bool decode(ByteView bytes, T& value);
};

/// ST 377-1 writes an unknown aspect ratio as 0/0, which a `Rational32` holds as 0/1.
struct AspectRatioCoding : Coding<Templates::Rational32> {
    static Bytes encode(const Templates::Rational32& value);
};

} // namespace MXF::SDK::Metadata
