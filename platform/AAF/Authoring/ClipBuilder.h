#pragma once

#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/Types/ObjectModel.h"

namespace Moravel14::Zuvo::Generic {

/// Turns a file list into packages: all of them for an AAF, or those of one OP-Atom file.
class ClipBuilder {
public:
    /// The metadata must have its header. With `hidesDurations` all of them are written as unknown.
    ClipBuilder(const Filelist& filelist, PartitionMetadata& metadata, bool hidesDurations = false);

    void addMasterMob();
    void addPhysicalMob();

    /// The file mob of one track, and of all that share it.
    Structural::SourcePackage& addFileMob(const MediaTrack& track);

private:
    std::vector<const MediaTrack*> tracksOfFileMob(const MobID& id) const;
    SlotID fileSlotID(const MediaTrack& track) const;
    std::vector<MediaSegment> masterSegments(const MediaTrack& track) const;
    std::int64_t playedLength(const MediaTrack& track, std::size_t segmentIndex) const;
    std::int64_t storedLength(const MediaTrack& track) const;
    std::int64_t storedLengthAt(const MediaTrack& track, const Rational32& rate) const;
    std::int64_t startInPhysicalMob(const MediaTrack& track) const;
    Rational32 physicalRate() const;
    Structural::FileDescriptor& addDescriptor(const MediaTrack& track);
    void addEWCAttributes(Structural::GenericPackage& master) const;

    template <class Package>
    Package& addMob(const MobID& id, const std::wstring& name);

    const Filelist& m_filelist;
    PartitionMetadata& m_metadata;
    const bool m_hidesDurations;
};

} // namespace Moravel14::Zuvo::Generic
