#pragma once

#include "platform/AAF/Types/Values.h"

namespace Moravel14::Zuvo::Generic {

/// How essence lies in an OP-Atom file.
struct EssenceLayout {

    bool isClipWrapped() const { return constantUnitSize != 0; }

    UniversalLabel container;
    UniversalLabel elementKey;
    Rational32 indexRate;               ///< That of the index's units, which for PCM are samples.
    std::uint32_t constantUnitSize = 0; ///< Of essence that is one clip; 0 where each edit unit is an element.
    bool isReordered = false;
};

} // namespace Moravel14::Zuvo::Generic
