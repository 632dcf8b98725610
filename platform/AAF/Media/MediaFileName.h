#pragma once

#include "platform/AAF/Authoring/Filelist.h"

namespace Moravel14::Zuvo::Generic {

/// Such as "Interview_A02.1f0c93ab.mxf": what is harmless of the clip's name, the track, and digits of the file mob's
/// ID. `attempt`, from 0, gives other names where one is taken.
std::wstring mediaFileName(const Filelist& filelist, const MediaTrack& track, unsigned attempt);

} // namespace Moravel14::Zuvo::Generic
