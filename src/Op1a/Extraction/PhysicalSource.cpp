/*
 * Fills the asset's source information from the package below the file packages, or describes the
 * file itself as an import. The first way follows each material track to its file track and on to
 * one common physical package, noting the physical track IDs on the way, and then reads that
 * package's tracks. It gives up by returning null or false and may leave partial results in the
 * shared AssetInfo, so the import path clears or overwrites links, tracks, descriptor, timecode
 * track and ID before it relies on them. Exceptions are not turned into an import: they leave
 * through fillSourceInfo. Both ways need the asset's tracks and their pre-charges to be filled in
 * beforehand.
 */
#include "Op1a/Extraction/PhysicalSource.h"

#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Op1a/Extraction/EssenceTrack.h"
#include "Op1a/Extraction/StartTimecode.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Reading/ContainerTrack.h"

#include <algorithm>

namespace Vantrel::Op1a::Extraction {

using namespace Structural;
using MXF::SDK::Types::UMID32;

namespace {

constexpr wchar_t attempt[] = L"Attempting to parse Zuvo Physical Source information from file: ";

/// The first byte of a UMID's instance number (ST 330), and what an identifier that we derive has there.
constexpr std::size_t instanceByte = 13;
constexpr std::uint8_t derivedInstance = 0xa1;
constexpr std::uint8_t alternativeInstance = 0xa2;

// Follows the first component of the material track to a top-level file package and looks up the
// track that the clip names there. The result is null if that component is no source clip, the
// clip names no track, no package has its UID, or the track found is not a timeline track.
const TimelineTrack* linkedTopLevelSourcePackageTrack(const Context& context, const Track& materialTrack)
{
    const Sequence* sequence = materialTrack.sequence();
    const auto* clip = sequence ? dynamic_cast<const SourceClip*>(sequence->structuralComponent(0)) : nullptr;
    if (!clip || !clip->sourceTrack())
        return nullptr;
    for (const SourcePackage* package : context.topLevelSourcePackages) {
        if (package->packageUID() == clip->sourcePackageUID())
            return dynamic_cast<const TimelineTrack*>(package->trackByID(*clip->sourceTrack()));
    }
    return nullptr;
}

/// A compound track lists the physical tracks of all its parts.
bool linkEssenceTrackToPhysical(const SourceClip& clip, EssenceTrackInfo& track)
{
    // A reference, so the compound branch appends to the track's own list while the other branch
    // replaces it.
    std::vector<std::uint32_t>& ids = track.m_physicalSourceTrackIDs;
    if (track.m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND) {
        for (EssenceTrackInfo* part : partsOf(track)) {
            // Each part is linked first and its IDs are then copied up: parts linked to tracks 2
            // and 3 give the compound 2, 3. A part without any ID fails the whole compound, though
            // the parts before it stay linked.
            if (!linkEssenceTrackToPhysical(clip, *part))
                return false;
            ids.insert(ids.end(), part->m_physicalSourceTrackIDs.begin(), part->m_physicalSourceTrackIDs.end());
        }
        return true;
    }

    // The clip's list of mono tracks takes precedence; its single source track is used only when
    // that list is empty. With neither, the track counts as not linked.
    ids = clip.monoSourceTrackIDs();
    if (ids.empty() && clip.sourceTrack())
        ids.push_back(*clip.sourceTrack());
    return !ids.empty();
}

/// A material track that was not described has nothing to link.
bool linkMaterialTrack(AssetInfo& assetInfo, const Track& materialTrack, const SourceClip& fileClip)
{
    const auto track = std::find_if(assetInfo.m_tracks.begin(), assetInfo.m_tracks.end(), [&](const auto& described) {
        return described->m_trackID == materialTrack.trackID();
    });
    // Linking happens inside this condition, and success is reported in the same way as a track
    // that the asset does not describe.
    if (track == assetInfo.m_tracks.end() || linkEssenceTrackToPhysical(fileClip, **track))
        return true;
    VANTREL_LOG_INFO(L"Failed to link Zuvo Physical Source Track for Material Package Track with ID '"
                     << (*track)->m_trackID << L"'.");
    return false;
}

/// The one package below the file packages, to whose tracks the asset's are linked on the way; null if there is none.
const SourcePackage* linkToPhysicalPackage(Context& context)
{
    const SourcePackage* physical = nullptr;
    // All material essence tracks must agree on one package. A null result can come after some
    // tracks were linked, and describeFileAsImport removes those links again.
    for (const TimelineTrack* materialTrack : getAllEssenceTracks(context.materialPackage)) {
        const TimelineTrack* fileTrack = linkedTopLevelSourcePackageTrack(context, *materialTrack);
        if (!fileTrack) {
            VANTREL_LOG_WARN(
                attempt << L"Unable to find Top Level File Package linked track from Materia Package inside "
                           L"the container.");
            return nullptr;
        }
        const Sequence* sequence = fileTrack->sequence();
        // With exactly one component, a single clip accounts for the whole file track, so its
        // reference can stand for the track's physical source.
        if (!sequence || sequence->structuralComponentsCount() != 1) {
            VANTREL_LOG_WARN(attempt << L"Essence track in Top Level File Package has an unexpected/unsupported number "
                                        L"of structural components.");
            return nullptr;
        }

        const auto* clip = dynamic_cast<const SourceClip*>(sequence->structuralComponent(0));
        const GenericPackage* referenced = clip ? clip->sourcePackage() : nullptr;
        // A clip that leads to no package is passed over and does not fail the search, so the
        // other tracks can still supply the package. If none does, the result stays null.
        if (!referenced)
            continue;
        // Packages are compared by address: two tracks agree when their clips resolve to the same
        // package object.
        if (physical && physical != referenced) {
            VANTREL_LOG_INFO(L"Attempting to parse Zuvo Physical Source Information from file: The Top Level File "
                             L"Package(s) reference(s) more than one Lower Level Source Package.");
            return nullptr;
        }
        physical = dynamic_cast<const SourcePackage*>(referenced);
        if (!physical) {
            VANTREL_LOG_WARN(
                attempt << L"The Lower Level Package linked from the Top Level File Package is not a Source "
                           L"Package.");
            return nullptr;
        }
        if (!linkMaterialTrack(context.assetInfo, *materialTrack, *clip))
            return nullptr;
    }
    return physical;
}

// The track must have an ID and an edit rate, as both are dereferenced unchecked; addPhysicalTrack
// tests them before either kind of track gets here. A missing track number becomes 1.
template <class Info>
std::shared_ptr<Info> describe(const TimelineTrack& track)
{
    auto info = std::make_shared<Info>();
    info->m_trackID = *track.trackID();
    info->m_editRate = *track.editRate();
    info->m_physicalTrackNumber = track.trackNumber().value_or(1);
    return info;
}

/// Of several timecode tracks the one with the number 1 is taken, or else the first.
bool addTimecodeTrack(SourceInfo& source, const TimelineTrack& track)
{
    // The sequence is dereferenced without a test because addPhysicalTrack has already read a data
    // definition from it.
    const auto* component = dynamic_cast<const TimecodeComponent*>(track.sequence()->structuralComponent(0));
    // This test comes before the one for additional tracks, so an incomplete timecode track fails
    // the description even where it would have been skipped. A base of 0 counts as incomplete,
    // like an absent one.
    if (!component || component->roundedTimecodeBase().value_or(0) == 0 || !component->startTimecode() ||
        !component->dropFrame()) {
        VANTREL_LOG_WARN(L"Unable to parse Zuvo Physical Source information from file. Timecode Component information "
                         L"from Physical Package timecode track is incomplete.");
        return false;
    }
    // With tracks numbered 2, 1 and 3 in this order, track 2 is taken first, track 1 replaces it
    // and track 3 is skipped. A later track without a number is skipped as well.
    if (source.m_physicalSourceTimecodeTrack && track.trackNumber() != 1u) {
        VANTREL_LOG_WARN(
            L"Physical Source Mob contains more than one timecode track. Skipping additional timecode tracks.");
        return true;
    }

    const std::uint16_t base = *component->roundedTimecodeBase();
    // The base has 16 bits in the file and 8 in the timecode. Without the check the cast would
    // turn 300 into 44; here it throws, which ends the extraction and does not lead to an import.
    KIV_ENFORCE(base <= UINT8_MAX, InvalidValue, L"Type size exceeded when converting from unsigned value.");
    source.m_physicalSourceTimecodeTrack = describe<PhysicalSourceTimecodeTrackInfo>(track);
    source.m_physicalSourceTimecodeTrack->m_timecode =
        continuousTimecode(static_cast<std::uint8_t>(base), *component->startTimecode(), *component->dropFrame());
    return true;
}

// Adds one track of the physical package to the source, as its timecode track or among its essence
// tracks. False means that the package cannot be described, and the caller then drops it as a
// whole.
bool addPhysicalTrack(SourceInfo& source, const Track* anyTrack)
{
    // The cast gives null for a null pointer as well as for another class of track, so both end
    // here.
    const auto* track = dynamic_cast<const TimelineTrack*>(anyTrack);
    if (!track) {
        VANTREL_LOG_WARN(L"Unable to parse non-timeline track in Zuvo Physical Source information from file.");
        return false;
    }
    const auto dataDefinition = track->sequence() ? track->sequence()->dataDefinition() : std::nullopt;
    // Guards the later steps: describe dereferences the ID and the rate, and addTimecodeTrack the
    // sequence. An absent rate is tested as 0.
    if (!track->trackID() || !MXFIO::isUsableRate(track->editRate().value_or(0)) || !dataDefinition)
        return false;
    if (isTimecodeDataDefinition(*dataDefinition))
        return addTimecodeTrack(source, *track);

    const std::optional<TrackInfo::TrackType> type = essenceTrackType(*dataDefinition);
    // Essence tracks must have a number of their own, so the default of 1 in describe applies to
    // timecode tracks alone.
    if (!type || !track->trackNumber())
        return false;
    source.m_physicalSourceTracks.emplace_back(describe<PhysicalSourceTrackInfo>(*track))->m_trackType = *type;
    return true;
}

/// An atom of sound counts its physical source's sound track in samples, where the timecode counts frames: the reader
/// of atoms takes that, and one OP1a file is refused as inconsistent, as it always was, but told how it is read.
void refuseAtomOfSound(const Context& context, const SourceInfo& source)
{
    if (!isOPAtom(context.preface.operationalPattern().value_or(MXF::SDK::Types::UniversalLabel())))
        return;
    // Dereferenced without a test, so the caller has to make sure first that a timecode track was
    // found.
    const Rational32& frames = source.m_physicalSourceTimecodeTrack->m_editRate;
    for (const auto& track : source.m_physicalSourceTracks) {
        // Sound at 48000 beside a timecode at 25 is refused; sound that is also counted at 25
        // passes.
        if (track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND && track->m_editRate != frames) {
            KIV_THROW(InvalidStructure, L"Physical Source track has edit rate "
                                            << track->m_editRate << L" which is different to other's " << frames
                                            << L". The file is an OP-Atom atom of sound, whose physical source counts "
                                               L"its sound in samples where its timecode counts frames: "
                                            << atomOfSoundIsReadAsAClip);
        }
    }
}

/// False, with part of the description written, unless the file has a complete physical source.
bool fillPhysicalSourceInfo(Context& context)
{
    // The links from the asset's tracks are made during this search, before anything is known
    // about the package's own tracks.
    const SourcePackage* package = linkToPhysicalPackage(context);
    if (!package || !package->packageUID())
        return false;

    SourceInfo& source = context.assetInfo.m_sourceInfo;
    // Written before the tracks are examined. If one of them fails, derivePhysicalSourceID
    // supplies another ID in its place.
    source.m_physicalSourceID = package->packageUID();
    if (const auto name = package->name(); name && !name->empty())
        source.m_physicalSourceName = name;
    // A descriptor of another class, or none, leaves the field as it was and does not fail the
    // description.
    if (dynamic_cast<const TapeDescriptor*>(package->descriptor()))
        source.m_physicalSourceDescriptor = SourceInfo::TapeDescriptor;
    else if (dynamic_cast<const ImportDescriptor*>(package->descriptor()))
        source.m_physicalSourceDescriptor = SourceInfo::ImportDescriptor;

    // One track that cannot be described rejects the whole package, so a physical source never
    // comes out with some of its tracks left out.
    for (std::size_t i = 0; i < package->tracksCount(); ++i) {
        if (!addPhysicalTrack(source, package->track(i)))
            return false;
    }
    if (!source.m_physicalSourceTimecodeTrack) {
        VANTREL_LOG_WARN(
            L"Unable to parse Zuvo Physical Source information from file as it doesn't have timecode track.");
        return false;
    }
    // Has to follow the test above, because it reads the timecode track's edit rate.
    refuseAtomOfSound(context, source);
    return true;
}

// Replaces the asset's start timecode with the physical timecode moved by the start of the track
// with the longest pre-charge. An asset without tracks starts at the physical timecode itself. It
// may run only after fillPhysicalSourceInfo has succeeded, since it dereferences the timecode
// track.
void placeStartInPhysicalSource(Context& context, const EssenceTrackInfo* preChargeTrack)
{
    VANTREL_LOG_WARN(L"The Single Item MXF file contains a Zuvo Physical source. Therefore, Vantrel ignores the "
                     L"MaterialPackage timecode track if present and start of media will reflect its placement in the "
                     L"Zuvo Physical Source.");
    const Rational64 start =
        preChargeTrack ? context.materialTrackStartTimes[preChargeTrack->m_trackID] + preChargeTrack->m_essencePreCharge
                       : 0;
    const PhysicalSourceTimecodeTrackInfo& physical = *context.assetInfo.m_sourceInfo.m_physicalSourceTimecodeTrack;
    // The magnitude is converted and the sign put back afterwards, so a start before zero is
    // rounded like its positive counterpart. A start of -2 seconds at 25 frames per second moves
    // the timecode back by 50 frames.
    const std::int64_t frames = MXFIO::unitsWithin(std::max(start, -start), physical.m_editRate);
    context.assetInfo.m_startTimecode = physical.m_timecode + (start < 0 ? -frames : frames);
}

// Derives an ID from one that the file already has, by changing a single byte. The same file
// therefore gives the same ID each time, and the result differs from the ID it was derived from.
UMID32 derivePhysicalSourceID(const Context& context)
{
    std::optional<UMID32> sourceID;
    // Without a single file package there is no one ID to start from, so the material package's is
    // used. That covers an empty set as well as several packages.
    if (context.topLevelSourcePackages.size() == 1) {
        sourceID = (*context.topLevelSourcePackages.begin())->packageUID();
        KIV_ENFORCE(sourceID, InvalidStructure, L"Top level source package ID not present.");
    } else {
        VANTREL_LOG_WARN(
            L"More than one Top-level SourcePackage found, deriving PhysicalSourceID from MaterialPackage instead.");
        sourceID = context.materialPackage.packageUID();
        KIV_ENFORCE(sourceID, InvalidStructure, L"Material package ID not present.");
    }

    UMID32 derived = *sourceID;
    derived[instanceByte] = derivedInstance;
    // Happens when the source ID already has 0xa1 at that byte. Then 0xa2 is written; with any
    // other value there, 0xa1 stays.
    if (derived == *sourceID) {
        VANTREL_LOG_WARN(
            L"PhysicalSourceMobID written is equal to the TopLevelSourcePackage ID. Switching to A2 at byte [13]");
        derived[instanceByte] = alternativeInstance;
    }
    return derived;
}

/// Sound alone that counts samples gives the asset no frame rate of its own, and its rate is a default. The file's
/// timecode track, where it counts the frames of the start timecode, gives the rate at which they are counted.
Rational32 importTimecodeRate(const Context& context)
{
    bool isDefault = false;
    const Rational32 rate = AssetInfoHandler::computeEditRate(context.assetInfo, &isDefault);
    // The timecode track is consulted only for a default rate; a rate that the asset's own tracks
    // determine is returned as it is.
    const TimelineTrack* timecodeTrack = isDefault ? getTimecodeTrack(context.materialPackage) : nullptr;
    const std::optional<Rational32> trackRate = timecodeTrack ? timecodeTrack->editRate() : std::nullopt;
    // The track's rate is rounded to whole units in one second for the comparison: 30000/1001
    // gives 30 and so fits a start timecode of 30 frames. The exact fraction is returned, not the
    // rounded number.
    const bool countsItsFrames = trackRate && MXFIO::isUsableRate(*trackRate) &&
                                 MXFIO::nearestUnits(1, *trackRate) == context.assetInfo.m_startTimecode.frameRate();
    return countsItsFrames ? *trackRate : rate;
}

void describeFileAsImport(Context& context, const EssenceTrackInfo* preChargeTrack)
{
    AssetInfo& assetInfo = context.assetInfo;
    // The attempt to link a physical package may have stopped halfway, so IDs are removed from the
    // tracks and from the parts of compound tracks alike.
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        track->m_physicalSourceTrackIDs.clear();
        for (EssenceTrackInfo* part : partsOf(*track))
            part->m_physicalSourceTrackIDs.clear();
    }

    auto timecodeTrack = std::make_shared<PhysicalSourceTimecodeTrackInfo>();
    // Set before the timecode, because the pre-charge below is converted at this rate.
    timecodeTrack->m_editRate = importTimecodeRate(context);
    timecodeTrack->m_trackID = 1;
    timecodeTrack->m_physicalTrackNumber = 1;
    // The import begins with the pre-charge, ahead of the start of the asset. With a start of
    // 10:00:00:00 and a pre-charge of 2 seconds at 25 frames, its timecode is 09:59:58:00.
    timecodeTrack->m_timecode = assetInfo.m_startTimecode;
    // A sound track may count samples, so its pre-charge is converted at the rate of the timecode.
    if (preChargeTrack)
        timecodeTrack->m_timecode +=
            -Core::convertSecondsToUnits(preChargeTrack->m_essencePreCharge, timecodeTrack->m_editRate);

    SourceInfo& source = assetInfo.m_sourceInfo;
    // Tracks that were added before the physical description failed would otherwise remain beside
    // the import's timecode track.
    source.m_physicalSourceTracks.clear();
    source.m_physicalSourceDescriptor = SourceInfo::ImportDescriptor;
    source.m_physicalSourceTimecodeTrack = std::move(timecodeTrack);
    source.m_physicalSourceID = derivePhysicalSourceID(context);
}

/// Null for an asset without tracks.
const EssenceTrackInfo* trackWithLongestPreCharge(const AssetInfo& assetInfo)
{
    // Among tracks with equal pre-charge the first is taken.
    const auto longest =
        std::max_element(assetInfo.m_tracks.begin(), assetInfo.m_tracks.end(),
                         [](const auto& a, const auto& b) { return a->m_essencePreCharge < b->m_essencePreCharge; });
    return longest == assetInfo.m_tracks.end() ? nullptr : longest->get();
}

} // namespace

void fillSourceInfo(Context& context)
{
    // Both ways need this track: one to place the start, the other to move the import's timecode
    // back.
    const EssenceTrackInfo* preChargeTrack = trackWithLongestPreCharge(context.assetInfo);
    if (fillPhysicalSourceInfo(context))
        placeStartInPhysicalSource(context, preChargeTrack);
    else
        describeFileAsImport(context, preChargeTrack);
}

} // namespace Vantrel::Op1a::Extraction
