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

    /// Whether the track has an element in every edit unit, which must hold bytes: pictures, DV's compound frames and
    /// sound in samples (PCM, and Dolby E in its AES3 samples). Sound coded in frames of its own keeps a pace of its
    /// own, and data may have nothing to say in an edit unit.
    static bool hasElementInEveryEditUnit(const EssenceTrackInfo& track);
};

} // namespace Vantrel
