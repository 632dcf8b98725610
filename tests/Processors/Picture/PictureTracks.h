#pragma once

#include "Model/PictureTrackInfo.h"
#include "tests/Support/ElementUnits.h"

#include <string>

// Uncompressed picture tracks and their frames, made by ffmpeg.

namespace PictureTests {

using namespace Vantrel;

struct Raster {
    std::uint32_t width;
    std::uint32_t height; ///< Lines of one stored picture: of a field for separate fields and a single field.
};

/// Full frame at 25/1, 16:9, topness 1, with a pre-charge of 0 and stored, sampled and display sizes equal.
PictureTrackInfo_ptr uncompressed(ComponentOrder order, ComponentType type, Raster raster);

/// Frames of an ffmpeg source filter ("smptehdbars", "testsrc2=size=...") in a raw pixel format, one unit each.
TestSupport::Units ffmpegFrames(const std::string& source, const std::string& pixelFormat, int frames);

/// The same frames after an ffmpeg filter chain, as one buffer.
TestSupport::Bytes ffmpegFiltered(const std::string& source, const std::string& filter, const std::string& pixelFormat,
                                  int frames);

/// A raw picture as a PNG, for looking at it.
void writePng(const TestSupport::Bytes& frame, Raster raster, const std::string& pixelFormat, const std::string& path);

/// The mean of the absolute differences of two buffers of equal size.
double meanDifference(const TestSupport::Bytes& a, const TestSupport::Bytes& b);

/// A frame of one byte value.
TestSupport::Bytes filled(std::size_t size, std::uint8_t value);

} // namespace PictureTests
