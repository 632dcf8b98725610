#pragma once

#include "Model/Forward.h"

#include <vector>

namespace Vantrel::Processors {

/// The track whose channels are those of the inputs, in their order; what is not per channel is the first one's.
/// Throws unless they are PCM or a Dolby E pair, wrapped as ST 382, and alike in encoding, rates and word length.
SoundTrackInfo_ptr describeMultiplexedTrack(const std::vector<SoundTrackInfo_const_ptr>& inputs);

} // namespace Vantrel::Processors
