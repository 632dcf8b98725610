#pragma once

#include "DataIO/ElementUnit.h"
#include "Model/SoundTrackInfo.h"

#include <cstdint>

/// What the sound processors ask of a description and derive from one.
namespace Vantrel::Processors::SoundFormats {

/// One of the two wrappings in which PCM is nothing but its interleaved samples.
bool isST382(const SoundTrackInfo& track);

/// 32-bit IEEE 754 samples, in either byte order.
bool isFloat(SoundTrackInfo::SoundEssenceEncoding encoding);
inline constexpr std::uint32_t floatBits = 32;

/// The word lengths that the strategy is offered for integer PCM.
inline constexpr std::uint32_t offeredIntegerBits[] = {8, 16, 24};

bool hasWholeByteSamples(const SoundTrackInfo& track);
std::uint32_t sampleWidth(const SoundTrackInfo& track); ///< In bytes.

/// Whether there is wave data, and its block align is exactly one sample of each channel.
bool hasPackedSamples(const SoundTrackInfo& track);

/// Copies with the wave data to match. The bounded edit-unit size stays the source's.
SoundTrackInfo_ptr asMono(const SoundTrackInfo& source);
SoundTrackInfo_ptr withSamples(const SoundTrackInfo& source, SoundTrackInfo::SoundEssenceEncoding encoding,
                               std::uint32_t quantizationBits);

/// The track of one channel of the source; of a list that is too short for the channel it gets no entry.
SoundTrackInfo_ptr channelTrack(const SoundTrackInfo& source, std::uint32_t channel);

/// Computes the bounded edit-unit size anew, unless the track has none.
void updateBoundedEditUnitSize(SoundTrackInfo& track);

/// The sample frames in `size` bytes; throws `InvalidFormat` if they end inside one.
std::uint64_t wholeFrames(std::uint64_t size, std::uint32_t blockAlign);

/// New memory with any contents.
DataIO::Slice allocateSamples(std::uint64_t size);

} // namespace Vantrel::Processors::SoundFormats
