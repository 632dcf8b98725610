/*
 * Names the common frame rates and aspect ratios as exact compile-time fractions, and brings the
 * two rational types into the Vantrel namespace.
 */
#pragma once

#include "platform/MXF/Types/Rational.h"

namespace Vantrel {
using MXF::SDK::Templates::Rational32;
using MXF::SDK::Templates::Rational64;
} // namespace Vantrel

namespace Vantrel::Core {

// Frame rates.
inline constexpr Rational32 RATE_24{24};
inline constexpr Rational32 RATE_25{25};
inline constexpr Rational32 RATE_30{30};
inline constexpr Rational32 RATE_48{48};
inline constexpr Rational32 RATE_50{50};
inline constexpr Rational32 RATE_60{60};
inline constexpr Rational32 RATE_120{120};
// Kept over 1001 because a rounded decimal drifts: 24000/1001 is about 23.976, and counting at
// 23.98 instead would gain a frame roughly every 250 seconds.
inline constexpr Rational32 RATE_2398{24000, 1001};
inline constexpr Rational32 RATE_2997{30000, 1001};
inline constexpr Rational32 RATE_4795{48000, 1001};
inline constexpr Rational32 RATE_5994{60000, 1001};

// Aspect ratios, width to height.
inline constexpr Rational32 RATIO_UNDEFINED{0};
inline constexpr Rational32 RATIO_4_3{4, 3};
inline constexpr Rational32 RATIO_16_9{16, 9};
inline constexpr Rational32 RATIO_256_135{256, 135};

} // namespace Vantrel::Core
