#pragma once

#include "DataFormats/Kestrix/KXPresets.h"
#include "Model/Forward.h"

namespace Vantrel::Processors {

/// Fills in the presets of the AAC labels, and of the MPEG-1 layers whose toggles are active.
void initializeSoundPresets(KXPresetMap<SoundTrackInfo>& presets);

} // namespace Vantrel::Processors
