#pragma once

#include "ChainProcessing/TrackMapping.h"
#include "PresetsAndOverrides/Forward.h"

#include <cstddef>
#include <vector>

namespace Vantrel::ChainProcessing {

/// Brings the mappings to the number of channels that `structure` asks for: drops whole source tracks from the end, or
/// appends silent mono ones. Where the number is right already, or `structure` is null, appends the `tracksToAdd`
/// silent tracks that the container wants instead.
void fitSoundTrackStructure(SoundTrackMappings& mappings,
                            const PresetsAndOverrides::TargetAudioChannelStructure* structure, std::size_t tracksToAdd,
                            std::vector<SoundTrackInfo_ptr>& silentSourceTracks,
                            std::vector<SoundTrackInfo_const_ptr>& droppedSourceTracks);

} // namespace Vantrel::ChainProcessing
