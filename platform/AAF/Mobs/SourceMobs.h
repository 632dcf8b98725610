#pragma once

#include "platform/AAF/Descriptors/Descriptors.h"
#include "platform/AAF/Mobs/MobIF.h"

namespace MXF::SDK::Metadata::Structural {
class SourcePackage;
}

namespace Moravel14::Zuvo::Generic {

/// One media file. Its tracks and slots are only those of essence; a timecode shows through `GetTimeCode` alone.
class FileMobIF final : public MobIF {
public:
    /// The package must have a file descriptor.
    FileMobIF(const ContainerIF& container, const MXF::SDK::Metadata::Structural::SourcePackage& package);

    /// Descriptors belong to the container.
    const Descriptors::FileDescriptor& GetDescriptor() const;

    /// Of a multiple descriptor, the one that is linked to the track or else is unlinked and of its kind; null if there
    /// is none.
    const Descriptors::FileDescriptor* FindDescriptorForTrack(const TrackIndex& track) const;

    /// Whether the media is reached through a plug-in, which the descriptor names by its media-container GUID.
    bool IsOZMLinked() const;

    /// The slots of the physical mob from which a slot's essence came.
    std::vector<SlotID> GetPhysicalMobTrackList(SlotID slotID) const;
};

/// The tape, film or imported file from which media came.
class PhysicalMobIF final : public MobIF {
public:
    using MobIF::MobIF;

    /// That of its timecode, if it has one.
    Rational32 GetEditRate() const override;

    /// Null if it has none.
    const Descriptors::GenericDescriptor* descriptor() const;
};

} // namespace Moravel14::Zuvo::Generic
