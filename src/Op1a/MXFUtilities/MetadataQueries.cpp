/*
 * Finds its way through header metadata without changing it. getMetadata() picks the partition and
 * loads the sets; the other queries start from the preface or a package in them. The usual path
 * leads from the preface to the material package, its essence tracks, the single clip of each and,
 * by the clip's package identifier, to the source package. Structures that break this pattern are
 * mostly refused with an exception, while null tells the caller that something is absent or of
 * another kind. The pointers returned lead into the loaded metadata and are valid only as long as
 * it is.
 */
#include "Op1a/MXFUtilities/MetadataQueries.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Utilities/Media/Labels.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "platform/MXF/Reading/Reader2.h"
#include "platform/MXF/Types/Exceptions.h"

namespace Vantrel::Op1a::MXFUtilities {

using namespace Structural;
using MXF::SDK::Types::UMID32;
using MXFIO::Partition;
namespace Labels = Utilities::EssenceUtilities::Labels;

namespace {

// Null tells getMetadata() to use the header partition. A random index pack leads straight to the
// footer; without one the end of the file is searched, over 32 << 20 = 33554432 bytes.
const Partition* findFooter(MXFIO::Reader2& reader)
{
    if (reader.loadRIP()) {
        VANTREL_LOG_INFO(L"File contains Random Index Pack, checking footer for metadata...");
        return reader.footerPartition();
    }

    VANTREL_LOG_INFO(L"No Random Index Pack found, searching for the last partition in a " << footerSearchWindow
                                                                                           << L" bytes window.");
    const Partition* last = nullptr;
    try {
        last = reader.lastPartition(footerSearchWindow);
    } catch (const MXF::SDK::Exceptions::BaseException&) {
        // A damaged end leaves the header's metadata usable.
    }
    // The last partition found can also be a header or body partition, as in a file whose writing
    // was cut short, so its kind is checked.
    if (last && last->partitionPack().isFooter()) {
        VANTREL_LOG_INFO(L"Footer partition found, checking footer for metadata...");
        return last;
    }
    VANTREL_LOG_INFO(L"No Footer Partition found within the search window, defaulting to use metadata from Header "
                     L"Partition.");
    return nullptr;
}

/// `trackName` is what a failure calls the track.
const SourceClip& onlyClipOf(const Track& track, const wchar_t* trackName)
{
    // Each check guards the next step. On return the clip has a source package identifier, which
    // is why callers dereference that optional without a test of their own.
    const Sequence* sequence = track.sequence();
    KIV_ENFORCE(sequence != nullptr, InvalidFormat, L"Sequence Missing from Material Package track.");
    KIV_ENFORCE(sequence->structuralComponentsCount() == 1, NotImplemented,
                L"Expect 1 StructuralComponent under Sequence in Material Package Track.");
    const StructuralComponent* component = sequence->structuralComponent(0);
    KIV_ENFORCE(component != nullptr, InvalidFormat,
                L"Null StructuralComponent under Sequence in Material Package Track.");
    const auto* clip = dynamic_cast<const SourceClip*>(component);
    KIV_ENFORCE(clip != nullptr, InvalidFormat,
                L"StructuralComponent under Sequence in Material Package " << trackName
                                                                           << L" is not a SourceClip as expected.");
    KIV_ENFORCE(clip->sourcePackageUID(), InvalidFormat,
                L"Source Clip in Material Package Track does not point to top level Source Package.");
    return *clip;
}

/// A reference that leads to no set is a track that the file has lost: reading on without it would drop its essence.
/// A track of a class that the dictionary does not know is passed over, as before.
void requireResolvedTracks(const GenericPackage& package, const wchar_t* message)
{
    for (std::size_t i = 0, count = package.tracks.count(); i < count; ++i)
        KIV_ENFORCE(package.tracks.leadsToSet(i), InvalidFormat, message);
}

// An empty list is refused here, so that getTopLevelSourcePackage() can take the first track
// without checking.
std::vector<TimelineTrack*> materialEssenceTracks(const Preface& preface)
{
    const MaterialPackage* package = getMaterialPackage(preface);
    KIV_ENFORCE(package != nullptr, InvalidFormat, L"Need Material Package to get Top Level Source Package.");
    requireResolvedTracks(*package, L"Null track in Material Package.");
    std::vector<TimelineTrack*> tracks = getAllEssenceTracks(*package);
    KIV_REQUIRE(!tracks.empty(), InvalidFormat, L"Material Package doesn't have any essence track.");
    return tracks;
}

// Null if no package in the metadata has the identifier that the clip names. A track without
// exactly one component that is a clip throws instead.
GenericPackage* packagePlayedBy(const PartitionMetadata& metadata, const Track& track)
{
    return getPackageByUID(metadata, *onlyClipOf(track, L"Picture Track").sourcePackageUID());
}

// The kind of a track is read from its sequence, not from the track itself. A null track or one
// without a sequence is of no kind.
bool hasDataDefinition(const Track* track, const MXF::SDK::Types::UniversalLabel& label)
{
    const Sequence* sequence = track ? track->sequence() : nullptr;
    return sequence && sequence->dataDefinition() == label;
}

// Compares by class, so a descriptor derived from one of these three matches too. A null
// descriptor or any other track type gives false.
bool describes(const FileDescriptor* descriptor, TrackInfo::TrackType trackType)
{
    switch (trackType) {
    case TrackInfo::ASSETINFO_TRACKTYPE_PICTURE:
        return dynamic_cast<const GenericPictureEssenceDescriptor*>(descriptor);
    case TrackInfo::ASSETINFO_TRACKTYPE_SOUND: return dynamic_cast<const GenericSoundEssenceDescriptor*>(descriptor);
    case TrackInfo::ASSETINFO_TRACKTYPE_DATA: return dynamic_cast<const GenericDataEssenceDescriptor*>(descriptor);
    default: return false;
    }
}

} // namespace

std::shared_ptr<PartitionMetadata> getMetadata(MXFIO::Reader2& reader, bool trustsFooter)
{
    VANTREL_LOG_INFO(L"MXFUtilities::getMetadata searching for final header metadata...");
    // Stays null if the footer is not to be trusted, and then the file's end is not searched at
    // all.
    const Partition* partition = trustsFooter ? findFooter(reader) : nullptr;
    // A footer need not repeat the metadata; a header byte count of 0 means that it does not, and
    // the header partition is used.
    if (partition && partition->partitionPack().headerByteCount != 0) {
        VANTREL_LOG_INFO(L"Footer partition has metadata, using its contents.");
    } else {
        VANTREL_LOG_INFO(L"Footer partition has no metadata, using header partition for metadata.");
        partition = reader.headerPartition();
    }
    // Tested after the choice, so it can fail only for the header partition: a footer without
    // metadata has already been passed over.
    KIV_REQUIRE(partition->partitionPack().headerByteCount != 0, InvalidFormat,
                L"Unable to find a partition with metadata.");

    std::shared_ptr<PartitionMetadata> metadata = partition->loadHeaderMetadata();
    KIV_ENFORCE(metadata != nullptr, InvalidFormat, L"Could not load metadata from partition.");
    VANTREL_LOG_INFO(L"MXFUtilities::getMetadata complete.");
    return metadata;
}

// Turns the null of findPreface() into an exception, so callers can use the result without a
// check.
Preface& getPreface(const PartitionMetadata& metadata)
{
    Preface* preface = findPreface(metadata);
    KIV_ENFORCE(preface != nullptr, InvalidFormat, L"Preface not found.");
    return *preface;
}

MaterialPackage* getMaterialPackage(const Preface& preface)
{
    // The primary package is optional and can be of another class; the cast gives null in both
    // cases and the search goes on. Content storage is therefore required only when this shortcut
    // fails.
    if (auto* primary = dynamic_cast<MaterialPackage*>(preface.primaryPackage()))
        return primary;
    const ContentStorage* storage = preface.contentStorage();
    KIV_REQUIRE(storage != nullptr, InvalidFormat, L"No ContentStorage defined in preface.");
    const std::vector<MaterialPackage*> packages = storage->packages.ofClass<MaterialPackage>();
    return packages.empty() ? nullptr : packages.front();
}

// Looks at the first essence track alone; use getTopLevelSourcePackages() where tracks can play
// different packages. A package that cannot be found throws, while one that is found but is no
// source package gives null, so callers still have to test the result.
SourcePackage* getTopLevelSourcePackage(const PartitionMetadata& metadata, const Preface& preface)
{
    GenericPackage* package = packagePlayedBy(metadata, *materialEssenceTracks(preface).front());
    KIV_ENFORCE(package != nullptr, InvalidFormat,
                L"Top Level source Package referenced by Material Package not found.");
    return dynamic_cast<SourcePackage*>(package);
}

// Tracks that play the same package share one entry: a picture and two sound tracks from one
// package give a set of one. The set is ordered by pointer, so its order says nothing about the
// order of the tracks.
std::set<SourcePackage*> getTopLevelSourcePackages(const PartitionMetadata& metadata, const Preface& preface)
{
    std::set<SourcePackage*> packages;
    for (const TimelineTrack* track : materialEssenceTracks(preface)) {
        auto* package = dynamic_cast<SourcePackage*>(packagePlayedBy(metadata, *track));
        // Unlike getTopLevelSourcePackage(), this treats a package of another class like a missing
        // one and throws for both, so the set holds no null.
        if (!package)
            KIV_THROW(InvalidFormat, L"The file's material package plays a source package that the file does not hold, "
                                     L"as an atom of a clip of several atoms does: such an atom is read with its "
                                     L"clip's AAF, as an input of the kind ZUVO_MASTER_CLIP_MEDIA_ASSET.");
        packages.insert(package);
    }
    return packages;
}

// Reports the identifiers as the clips give them, without looking the packages up, so a package
// that the metadata does not hold is listed too. Tracks that share a package each keep their own
// pair, and a material package without essence tracks gives an empty list.
std::vector<std::pair<std::uint32_t, UMID32>> getTracksSourcePackages(const PartitionMetadata&, const Preface& preface)
{
    const MaterialPackage* package = getMaterialPackage(preface);
    KIV_ENFORCE(package != nullptr, InvalidFormat, L"Need Material Package to get Top Level Source Package");
    requireResolvedTracks(*package, L"Package holds null track.");
    std::vector<std::pair<std::uint32_t, UMID32>> pairs;
    // A track without an ID is entered as 0, so several such tracks cannot be told apart by it.
    for (const TimelineTrack* track : getAllEssenceTracks(*package))
        pairs.emplace_back(track->trackID().value_or(0), *onlyClipOf(*track, L"Track").sourcePackageUID());
    return pairs;
}

// Stricter than onlyClipOf(): the clip must also name a source track. On return both optionals
// hold a value and can be dereferenced.
const SourceClip& getMaterialSourceClip(const Track& track)
{
    const Sequence* sequence = track.sequence();
    KIV_ENFORCE(sequence && sequence->structuralComponentsCount() == 1, NotImplemented,
                L"Operational pattern complexity is not supported.");
    // A null component fails the cast as well, and so is reported like one of another class.
    const auto* clip = dynamic_cast<const SourceClip*>(sequence->structuralComponent(0));
    KIV_REQUIRE(clip != nullptr, InvalidElement,
                L"MaterialPackage track Sequence's first structural component was expected to be a SourceClip.");
    KIV_ENFORCE(clip->sourcePackageUID(), InvalidElement, L"Material Package's source reference is broken.");
    KIV_ENFORCE(clip->sourceTrack(), InvalidElement,
                L"SourceClip in MaterialPackage was expected to have a SourceTrackID.");
    return *clip;
}

GenericPackage* getPackageByUID(const PartitionMetadata& metadata, const UMID32& uid)
{
    // An identifier held by two packages would make every reference to it ambiguous, so this
    // throws and does not pick one.
    const auto sets = metadata.findSets("PackageID", uid.bytes());
    KIV_ENFORCE(sets.size() < 2, InvalidFormat, L"Multiple packages found with the same PackageUID.");
    if (sets.empty())
        return nullptr;
    auto* package = dynamic_cast<GenericPackage*>(sets.front());
    KIV_ENFORCE(package != nullptr, InvalidFormat, L"Search by PackageUID returned set that is not a Package.");
    return package;
}

// Gives the first source package whose descriptor is a physical one; packages without a descriptor
// are skipped. encodePhysicalSource() relies on this to avoid appending a second one.
SourcePackage* getPhysicalSourcePackage(const PartitionMetadata& metadata)
{
    for (SourcePackage* package : metadata.sets<SourcePackage>()) {
        if (dynamic_cast<const PhysicalDescriptor*>(package->descriptor()))
            return package;
    }
    return nullptr;
}

bool isPictureTrack(const Track* track)
{
    return hasDataDefinition(track, Labels::PICTURE_ESSENCE_TRACK_UL);
}

bool isSoundTrack(const Track* track)
{
    return hasDataDefinition(track, Labels::SOUND_ESSENCE_TRACK_UL);
}

bool isDataTrack(const Track* track)
{
    return hasDataDefinition(track, Labels::DATA_ESSENCE_TRACK_UL);
}

std::vector<TimelineTrack*> getPackagePictureTracks(const GenericPackage& package)
{
    // Comes before the filter, as a reference that leads to no set has no data definition to judge
    // it by.
    requireResolvedTracks(package, L"Package holds null track.");
    std::vector<TimelineTrack*> tracks = getAllEssenceTracks(package);
    std::erase_if(tracks, [](const Track* track) { return !isPictureTrack(track); });
    return tracks;
}

// Bounds of 2 and 12 seconds give 10. When the bounds cannot be determined, start and end are not
// used; callers must test for the negative result before they calculate with it.
Rational64 computeTrackDuration(const TimelineTrack& track)
{
    Rational64 start;
    Rational64 end;
    return trackBoundsInSeconds(track, start, end) ? end - start : -1;
}

// A package without a timecode track, or a track without a sequence, gives null, but a sequence
// with no components is an error. Only the first component is looked at, so later ones in the
// sequence are ignored.
TimecodeComponent* findTimecodeComponent(const GenericPackage& package)
{
    const TimelineTrack* track = getTimecodeTrack(package);
    const Sequence* sequence = track ? track->sequence() : nullptr;
    if (!sequence)
        return nullptr;
    KIV_ENFORCE(sequence->structuralComponentsCount() > 0, InvalidStructure,
                L"Timecode track sequence should have 1 structural component.");
    return dynamic_cast<TimecodeComponent*>(sequence->structuralComponent(0));
}

// A descriptor that is not multiple is returned untested, whatever its link or class, and null
// comes back as null. Among several, a link to the track wins over the type: for track 2, an
// unlinked picture descriptor followed by a sound descriptor linked to 2 gives the latter, even if
// a picture was asked for.
const FileDescriptor* queryTrackDescriptor(const FileDescriptor* descriptor, std::uint32_t trackID,
                                           TrackInfo::TrackType trackType)
{
    const auto* multiple = dynamic_cast<const MultipleDescriptor*>(descriptor);
    if (!multiple)
        return descriptor;

    const FileDescriptor* defaultDescriptor = nullptr;
    for (std::size_t i = 0; i < multiple->subDescriptors.count(); ++i) {
        const FileDescriptor* candidate = multiple->subDescriptors(i);
        KIV_ENFORCE(candidate != nullptr, InvalidElement, L"MultipleDescriptor has NULL SubDescriptor.");
        // An absent link equals no number, not even 0, so unlinked descriptors get past this to
        // the next test.
        if (candidate->linkedTrack() == trackID)
            return candidate;
        if (!candidate->linkedTrack() && describes(candidate, trackType)) {
            // Two unlinked descriptors of the wanted type leave no way to choose. This is noticed
            // only if both come before a linked match, which ends the search.
            KIV_ENFORCE(defaultDescriptor == nullptr, NotImplemented,
                        L"Having more than one default descriptor for tracks of the same type is not supported.");
            defaultDescriptor = candidate;
        }
    }
    return defaultDescriptor;
}

} // namespace Vantrel::Op1a::MXFUtilities
