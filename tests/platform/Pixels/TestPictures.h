#pragma once

#include "platform/Pixels/Converter.h"

#include <string>

namespace TestPictures {

/// A buffer of smooth colour ramps, and alpha if the layout has it, with a bright block whose place tells `number`.
/// The earlier of two fields is lighter than the later.
std::string numbered(const Pixels::BufferFormat& format, unsigned number);

std::string converted(const std::string& bytes, const Pixels::BufferFormat& from, const Pixels::BufferFormat& to);

/// The peak signal-to-noise ratio in dB of two buffers of integer samples; 0 if their sizes differ.
double psnr(const std::string& a, const std::string& b, Pixels::PixelLayout layout);

/// The greatest difference of two samples.
int maxDifference(const std::string& a, const std::string& b, Pixels::PixelLayout layout);

/// What ffmpeg makes of `input` between the given options, which may name formats and filters.
std::string throughFfmpeg(const std::string& inputOptions, const std::string& input, const std::string& outputOptions);

} // namespace TestPictures
