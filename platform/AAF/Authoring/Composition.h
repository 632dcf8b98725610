#pragma once

#include "platform/AAF/Mobs/MobIF.h"

namespace Moravel14::Zuvo::Generic {

/// A sequence of cuts that is to be written.
struct Composition {
    struct Track {
        TrackKind kind = TrackKind::Picture;
        Rational32 editRate;

        /// Fillers, and source clips of master mobs. One with `isEffectApplied` becomes the input of an effect.
        std::vector<MediaSegment> segments = {};
    };

    /// Adds the composition mob to an AAF, as its primary mob if that has none.
    void PutIntoFile(ContainerIF& container) const;

    MobID mobID = MobID::createUnique();
    std::wstring name = {};
    MobKind kind = MobKind::Plain;
    std::vector<Track> tracks = {}; ///< They become the slots 1, 2, ...
    TimeCode timecode = {};         ///< If valid, it becomes the last slot, at its own rate or that of the first track.
};

} // namespace Moravel14::Zuvo::Generic
