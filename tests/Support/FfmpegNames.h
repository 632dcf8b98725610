#pragma once

#include <string>

/// What the ffmpeg command calls the formats that it knows by another name than their standard's.
namespace TestSupport::Ffmpeg {

inline const std::string vc3 = "dnxhd";

} // namespace TestSupport::Ffmpeg
