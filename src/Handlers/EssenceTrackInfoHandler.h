#pragma once

#include "Model/Forward.h"

#include <cstdint>

namespace Vantrel {

/// The rules that hold for every kind of essence track.
class EssenceTrackInfoHandler {
public:
    EssenceTrackInfoHandler() = delete;

    /// In edit units of the track; 0 when it is absent or negative.
    static std::int64_t framePreChargeInFrames(const EssenceTrackInfo& track);
};

} // namespace Vantrel
