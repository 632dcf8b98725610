#pragma once

#include "tests/OzmFI/TestContainerHandler.h"

#include <string>
#include <vector>

namespace OzmFITest {

/// Numbered 64x48 JPEG pictures by ffmpeg, one per frame.
std::vector<std::string> jpegFrames(int count);

/// One picture track of that many frames at 25/1.
TrackContent pictureTrack(int frames, std::uint32_t number = 1);

} // namespace OzmFITest
