#pragma once

#include "platform/MXF/Types/Rational.h"

namespace Vantrel {

/// A rectangle of a picture's framing, in units in which the displayed area has the display aspect ratio.
struct BoundsBox {
    bool operator==(const BoundsBox&) const = default;

    MXF::SDK::Templates::Rational<int> m_positionX{0, 1};
    MXF::SDK::Templates::Rational<int> m_positionY{0, 1};
    MXF::SDK::Templates::Rational<int> m_width{0, 1};
    MXF::SDK::Templates::Rational<int> m_height{0, 1};
};

} // namespace Vantrel
