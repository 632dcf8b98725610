#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>

/// 16-bit sound with a tone of its own on each channel, all low enough for an LFE channel.
namespace CodecHarness {

inline double phaseOf(unsigned channel, std::size_t sample, unsigned rate)
{
    return 2 * std::numbers::pi * (40 + 10 * channel) * static_cast<double>(sample) / rate;
}

inline std::string tones(unsigned channels, std::size_t samples, unsigned rate)
{
    std::string pcm;
    for (std::size_t i = 0; i < samples; ++i) {
        for (unsigned channel = 0; channel < channels; ++channel) {
            const auto value = static_cast<std::int16_t>(8000 * std::sin(phaseOf(channel, i, rate)));
            pcm.append(reinterpret_cast<const char*>(&value), 2);
        }
    }
    return pcm;
}

/// How much of each channel's own tone, at any delay, its second tenth of a second holds: the least, as a share.
inline double weakestTone(const std::string& pcm, unsigned channels, unsigned rate)
{
    const std::size_t count = rate / 10;
    double weakest = pcm.size() >= 2 * count * channels * 2 ? 1e9 : 0;
    for (unsigned channel = 0; channel < channels && weakest > 0; ++channel) {
        double sine = 0, cosine = 0;
        for (std::size_t i = count; i < 2 * count; ++i) {
            std::int16_t value;
            std::memcpy(&value, &pcm[2 * (i * channels + channel)], 2);
            sine += value * std::sin(phaseOf(channel, i, rate));
            cosine += value * std::cos(phaseOf(channel, i, rate));
        }
        weakest = std::min(weakest, 2 * std::hypot(sine, cosine) / static_cast<double>(count) / 8000);
    }
    return weakest;
}

} // namespace CodecHarness
