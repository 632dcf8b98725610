#pragma once

#include "Model/Forward.h"

namespace Vantrel {

/// The rules about tracks that carry picture and sound together.
class CompoundTrackInfoHandler {
public:
    CompoundTrackInfoHandler() = delete;

    /// Applies the picture rules and then the sound rules to the parts that the track has.
    static void fix(CompoundTrackInfo& track, bool checkOnly);
};

} // namespace Vantrel
