#pragma once

#include "Model/Forward.h"

#include <string>

namespace Vantrel {

/// A track's format in one line, for logs and messages.
std::wstring formatDescription(const PictureTrackInfo& track);
std::wstring formatDescription(const SoundTrackInfo& track);
std::wstring formatDescription(const DataTrackInfo& track);

} // namespace Vantrel
