#pragma once

#include "ChainProcessing/TrackMapping.h"

#include <cstdint>

// The steps by which providers fit sound tracks to their containers.

namespace Vantrel::ChainProcessing {

/// Changes the channel count, and with it the MPEG bit rate and the Wave data that the track has.
void setChannelCount(SoundTrackInfo& track, std::uint32_t channels);

/// Appends copies of the mapping's first target until there is a target for each channel of its first source.
void addTargetPerSourceChannel(SoundTrackMapping& mapping);

std::size_t targetTrackCount(const SoundTrackMappings& mappings);

/// How many more than `count` make a multiple of `step`; none for a step of 0.
std::size_t missingToMultiple(std::size_t count, std::size_t step);

} // namespace Vantrel::ChainProcessing
