#pragma once

#include "platform/AAF/Identification.h"
#include "platform/AAF/Mobs/MediaSegment.h"
#include "platform/AAF/Types/ObjectModel.h"
#include "platform/AAF/Types/TimeCode.h"
#include "platform/MXF/Writing/PackageBuilding.h"

/// The steps that building any AAF or OP-Atom metadata takes.
namespace Moravel14::Zuvo::Generic::MobBuilding {

/// A preface with an empty content storage and the identification of the client, or of this layer if it has none.
Structural::Preface& createHeader(PartitionMetadata& metadata, const std::optional<ProductIdentificationSet>& client);
void addIdentification(Structural::Preface& preface, const ProductIdentificationSet& product);

bool holdsMob(const PartitionMetadata& metadata, const MobID& id);

template <class Package>
Package& addMob(PartitionMetadata& metadata, const MobID& id, const std::wstring& name)
{
    auto& package = metadata.create<Package>();
    Structural::introducePackage(package);
    package.packageUID(id.umid());
    if (!name.empty())
        package.name(name);
    return package;
}

/// The slot is as long as its segments. Without any it has one source clip of the outline's duration, which ends the
/// chain of references.
Structural::TimelineTrack& addSlot(Structural::GenericPackage& mob, const Structural::TrackOutline& outline,
                                   TrackKind kind, const std::vector<MediaSegment>& segments);

void addTimecodeSlot(Structural::GenericPackage& mob, const Structural::TrackOutline& outline, const TimeCode& start);

} // namespace Moravel14::Zuvo::Generic::MobBuilding
