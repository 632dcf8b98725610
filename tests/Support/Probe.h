#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What ffmpeg and ffprobe read in a file; these need no part of the library, so any test group may use them.
namespace TestSupport {

/// Every channel of every sound track in turn, decoded to 32-bit samples.
std::vector<std::string> soundChannels(const std::string& path);

/// ffprobe's values for entries such as "stream=channels", joined by blanks.
std::string probe(const std::string& path, const std::string& entries, const std::string& options = "");

/// How many of the first picture stream's pictures, stored from `first` on, a decoder needs to show every frame
/// before `end`: ffprobe gives, in the order of the decoder's output, where in the file it found each picture.
std::int64_t picturesNeeded(const std::string& path, std::int64_t first, std::int64_t end);

} // namespace TestSupport
