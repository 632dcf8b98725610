#pragma once

#include <string>

/// What the ffmpeg command calls the formats that it knows by another name than their standard's.
namespace TestSupport::Ffmpeg {

inline const std::string vc3 = "dnxhd";
inline const std::string vc3Profile1271 = "dnxhr_hqx";

} // namespace TestSupport::Ffmpeg
