#pragma once

#include <cstdint>

namespace MXF::SDK::Metadata::Structural {

/// The values of a picture descriptor's FrameLayout (ST 377-1).
inline constexpr std::uint8_t FRAME_LAYOUT_FULL_FRAME = 0;
inline constexpr std::uint8_t FRAME_LAYOUT_SEPARATE_FIELDS = 1;
inline constexpr std::uint8_t FRAME_LAYOUT_SINGLE_FIELD = 2;
inline constexpr std::uint8_t FRAME_LAYOUT_MIXED_FIELDS = 3;
inline constexpr std::uint8_t FRAME_LAYOUT_SEGMENTED_FRAME = 4;

} // namespace MXF::SDK::Metadata::Structural
