#pragma once

#include "platform/AAF/Types/Values.h"

namespace Moravel14::Zuvo::Generic {

/// How essence lies in an OP-Atom file.
struct EssenceLayout {

    bool isClipWrapped() const { return isClip || constantUnitSize != 0; }
    bool hasConstantUnitSize() const { return constantUnitSize != 0; }

    UniversalLabel container;
    UniversalLabel elementKey;
    Rational32 indexRate;               ///< That of the index's units, which for PCM are samples.
    std::uint32_t constantUnitSize = 0; ///< Of essence that is one clip of units of one size; else 0.
    bool isClip = false;                ///< Also when the units differ in size, and only the index tells them apart.
    bool isReordered = false;
};

} // namespace Moravel14::Zuvo::Generic
