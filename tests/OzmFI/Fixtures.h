#pragma once

#include "tests/OzmFI/TestContainerHandler.h"

#include <cstdint>

#include <string>
#include <vector>

namespace OzmFITest {

/// Numbered 64x48 JPEG pictures by ffmpeg, one per frame.
std::vector<std::string> jpegFrames(int count);

/// The AAF that a handler's metadata stands for: a master clip "Interview" of one picture track of that many
/// frames at 25/1, from a tape that starts at 10:00:00:00.
std::string clipAAF(std::int64_t frames);

/// A tone in 16-bit stereo at 48 kHz by ffmpeg, in units of one frame at 25/1 (1920 samples).
TrackContent soundTrack(int frames, std::uint32_t number);

/// One picture track of that many frames at 25/1.
TrackContent pictureTrack(int frames, std::uint32_t number = 1);

} // namespace OzmFITest
