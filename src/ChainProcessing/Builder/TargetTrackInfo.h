#pragma once

#include "Core/Rates.h"
#include "Model/Forward.h"
#include "PresetsAndOverrides/Forward.h"

#include <cstddef>

// What the target should receive for one source track: the source's format, or that of the encoding label, changed by
// the presets that are meant for `trackIndex`. The label and the presets may be null.

namespace Vantrel::ChainProcessing {

PictureTrackInfo_ptr createTargetPictureTrackInfo(const PictureTrackInfo& source, const wchar_t* label,
                                                  const PresetsAndOverrides::TargetPresets* presets,
                                                  std::size_t trackIndex);

SoundTrackInfo_ptr createTargetSoundTrackInfo(const SoundTrackInfo& source, const Rational32& editRate,
                                              const wchar_t* label, const PresetsAndOverrides::TargetPresets* presets,
                                              std::size_t trackIndex);

DataTrackInfo_ptr createTargetDataTrackInfo(const DataTrackInfo& source, const Rational32& editRate,
                                            const PresetsAndOverrides::TargetPresets* presets, std::size_t trackIndex);

} // namespace Vantrel::ChainProcessing
