#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Sound files and what ffmpeg hears in them.

namespace TestSupport {

/// A sound-only OP1a file by GStreamer: three seconds of 16-bit PCM in one track, or else so many samples, with a tone
/// for each channel of 307 Hz and then 101 Hz higher for each next channel. GStreamer writes ten edit units a second.
std::string soundOnlyClip(int samplingRate, int channels, int samples = 0);

/// Of each channel that ffmpeg decodes, track after track.
struct SoundSummary {
    std::vector<int> tones;           ///< In hertz, over the two seconds after the first half second.
    std::vector<std::size_t> onsets;  ///< The first sample above a quarter of full scale.
    std::vector<std::size_t> lengths; ///< In samples.
};

/// Of the first `channels` channels only; a target may add silent ones.
SoundSummary soundSummary(const std::string& path, int samplingRate, int channels);

} // namespace TestSupport
