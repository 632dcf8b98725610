/*
 * Makes sound files whose channels carry known tones, and measures the tones, onsets and lengths
 * that come out of decoding a file. The generated amplitude of half of full scale lies well above
 * the thresholds of both measurements, an eighth for the pitch and a quarter for the onset.
 * Samples are handled as 32-bit integers, whatever the file stores.
 */
#include "tests/Support/SoundChecks.h"

#include "tests/Support/Command.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/HostJob.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace TestSupport {

namespace {

std::vector<std::int32_t> samplesOf(const std::string& channel)
{
    // Bytes after the last whole sample are dropped: 10 bytes give 2 samples.
    std::vector<std::int32_t> samples(channel.size() / sizeof(std::int32_t));
    std::memcpy(samples.data(), channel.data(), samples.size() * sizeof(std::int32_t));
    return samples;
}

/// In hertz, of the two seconds that follow the first half second: the rises through an eighth of full scale, with
/// hysteresis against noise.
int toneOf(const std::vector<std::int32_t>& samples, int samplingRate)
{
    constexpr std::int32_t threshold = 1 << 28;
    const std::size_t start = samplingRate / 2;
    int cycles = 0;
    bool low = false;
    // Sound that ends before the window does yields fewer cycles and so a lower tone.
    for (std::size_t i = start; i < std::min<std::size_t>(samples.size(), start + 2 * samplingRate); ++i) {
        // A rise counts only after a dip below the negative threshold, so jitter around the
        // positive one is not counted twice.
        if (samples[i] < -threshold)
            low = true;
        else if (low && samples[i] > threshold) {
            low = false;
            ++cycles;
        }
    }
    // Two seconds of 307 Hz hold 614 cycles. One missed at the edge gives 306.5, which still
    // rounds to 307.
    return static_cast<int>(std::lround(cycles / 2.0));
}

/// The first sample above a quarter of full scale.
std::size_t onsetOf(const std::vector<std::int32_t>& samples)
{
    // Without such a sample the result is the number of samples, so a silent channel has an onset
    // equal to its length.
    return std::ranges::find_if(samples, [](std::int32_t sample) { return sample > (1 << 29); }) - samples.begin();
}

} // namespace

std::string soundOnlyClip(int samplingRate, int channels, int samples)
{
    const std::string end = samples > 0 ? "end_sample=" + std::to_string(samples) : "end=3";
    std::string tones;
    // One expression per channel, separated by bars: 307 Hz, 408 Hz, 509 Hz and so on.
    for (int channel = 0; channel < channels; ++channel)
        tones += (channel ? "|" : "") + ("0.5*sin(2*PI*" + std::to_string(307 + 101 * channel) + "*t)");
    const std::string wave = "ffmpeg -v error -y -f lavfi -i " +
                             shellQuoted("aevalsrc=" + tones + ":s=" + std::to_string(samplingRate) + ",atrim=" + end) +
                             " -c:a pcm_s16le -f wav \"$OUT.wav\"";
    // The name carries all the parameters, as in "tones-48000x2-1000.mxf", so different clips
    // never share a cached file.
    return cachedFixture("tones-" + std::to_string(samplingRate) + "x" + std::to_string(channels) +
                             (samples > 0 ? "-" + std::to_string(samples) : "") + ".mxf",
                         wave + " && gst-launch-1.0 -q filesrc location=\"$OUT.wav\" ! wavparse ! mxfmux ! "
                                "filesink location=\"$OUT\" && rm \"$OUT.wav\"");
}

SoundSummary soundSummary(const std::string& path, int samplingRate, int channels)
{
    SoundSummary sound;
    const std::vector<std::string> decoded = soundChannels(path);
    // Missing channels are not padded, so the lists come out shorter than asked for.
    for (int channel = 0; channel < channels && channel < static_cast<int>(decoded.size()); ++channel) {
        const std::vector<std::int32_t> samples = samplesOf(decoded[channel]);
        sound.tones.push_back(toneOf(samples, samplingRate));
        sound.onsets.push_back(onsetOf(samples));
        sound.lengths.push_back(samples.size());
    }
    return sound;
}

} // namespace TestSupport
