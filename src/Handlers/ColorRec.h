#pragma once

#include <cstdint>
#include <iosfwd>

namespace Vantrel {

/// The ITU-R recommendation that sums up a picture's colour labels.
enum class ColorRec : std::int32_t {
    NotSet = 0,  ///< The track says nothing about its colours.
    Unknown = 1, ///< It names colours of none of the three recommendations.
    Rec601 = 2,
    Rec709 = 3,
    Rec2020 = 4,
};

std::wostream& operator<<(std::wostream& stream, ColorRec colorRec);

} // namespace Vantrel
