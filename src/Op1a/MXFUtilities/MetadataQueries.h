#pragma once

#include "Core/Rates.h"
#include "Model/TrackInfo.h"
#include "Op1a/Forward.h"
#include "platform/MXF/Types/UMID32.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

/// Questions about the header metadata of a single-item file: one material package, each of whose essence tracks is
/// one clip of a file package. The answers point into the metadata.
namespace Vantrel::Op1a::MXFUtilities {

/// How far from the end of a file without a random index pack its footer is looked for.
inline constexpr std::uint64_t footerSearchWindow = 32 << 20;

/// A new copy of the footer partition's metadata or, if there is none or it is not to be trusted, of the header
/// partition's.
std::shared_ptr<PartitionMetadata> getMetadata(MXFIO::Reader2& reader, bool trustsFooter = true);

/// Throws `InvalidFormat` if there is none.
Structural::Preface& getPreface(const PartitionMetadata& metadata);

/// The primary package if it is a material package, else the first one; null if there is none.
Structural::MaterialPackage* getMaterialPackage(const Structural::Preface& preface);

/// The package that the first essence track plays; null if that is no source package.
Structural::SourcePackage* getTopLevelSourcePackage(const PartitionMetadata& metadata,
                                                    const Structural::Preface& preface);
/// Those that all essence tracks play.
std::set<Structural::SourcePackage*> getTopLevelSourcePackages(const PartitionMetadata& metadata,
                                                               const Structural::Preface& preface);
/// For each essence track of the material package, its ID and the package that it names.
std::vector<std::pair<std::uint32_t, MXF::SDK::Types::UMID32>>
getTracksSourcePackages(const PartitionMetadata& metadata, const Structural::Preface& preface);

/// The one clip of a material track, which names both a package and a track in it. Throws `NotImplemented` for another
/// number of components and `InvalidElement` for any other component.
const Structural::SourceClip& getMaterialSourceClip(const Structural::Track& track);

/// Both give null if there is none.
Structural::GenericPackage* getPackageByUID(const PartitionMetadata& metadata, const MXF::SDK::Types::UMID32& uid);
Structural::SourcePackage* getPhysicalSourcePackage(const PartitionMetadata& metadata);

/// False for null.
bool isPictureTrack(const Structural::Track* track);
bool isSoundTrack(const Structural::Track* track);
bool isDataTrack(const Structural::Track* track);
std::vector<Structural::TimelineTrack*> getPackagePictureTracks(const Structural::GenericPackage& package);

/// In seconds; -1 while it is unknown.
Rational64 computeTrackDuration(const Structural::TimelineTrack& track);

/// The first component of the package's timecode track; null if that is missing or of another kind.
Structural::TimecodeComponent* findTimecodeComponent(const Structural::GenericPackage& package);

/// The descriptor itself or, of a multiple descriptor, the one that is linked to the track, or else the unlinked one of
/// the track's type. Null if there is none.
const Structural::FileDescriptor* queryTrackDescriptor(const Structural::FileDescriptor* descriptor,
                                                       std::uint32_t trackID, TrackInfo::TrackType trackType);

} // namespace Vantrel::Op1a::MXFUtilities
