#pragma once

#include "Model/Forward.h"
#include "Op1a/Forward.h"

#include <vector>

namespace MXF::SDK::Metadata::Structural {
class GenericSoundEssenceDescriptor;
}

namespace Vantrel::Op1a::MXFUtilities {

/// Appends the labels (ST 377-4) of the tracks' channels to the descriptor that holds them all: first the groups of
/// soundfield groups, then the soundfield groups, then the channels, which are numbered across the tracks.
void appendMultiChannelAudioInformation(Structural::GenericSoundEssenceDescriptor& descriptor,
                                        const std::vector<SoundTrackInfo_const_ptr>& tracks,
                                        const MultiChannelAudioInfo& labels);

} // namespace Vantrel::Op1a::MXFUtilities
