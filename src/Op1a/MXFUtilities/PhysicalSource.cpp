/*
 * Adds a physical source package to a file's metadata and links the tracks of the top-level source
 * package to it. Checks come first: consistent timecodes, no physical package yet, and a material
 * package whose essence tracks each play one clip from position 0. Then the package is created and
 * given its tracks, and last the clips of the top-level tracks are pointed at those tracks by ID.
 * File and asset may group channels differently, so they are paired channel by channel, with one
 * cursor for each kind of track.
 */
#include "Op1a/MXFUtilities/PhysicalSource.h"

#include "AAF/AAFCreatorUtilities.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/SoundTrackInfo.h"
#include "Op1a/MXFUtilities/MetadataQueries.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "platform/MXF/Types/Factories.h"
#include "platform/MXF/Writing/PackageBuilding.h"

#include <map>

namespace Vantrel::Op1a::MXFUtilities {

using namespace Structural;
using namespace MXF::SDK::Types;
using enum TrackInfo::TrackType;

namespace {

/// The length of the source is not known, so it is given one that any material lies within.
constexpr std::int64_t physicalSourceSeconds = std::int64_t{120} * 3600;

const UniversalLabel& dataDefinitionOf(TrackInfo::TrackType type)
{
    switch (type) {
    case ASSETINFO_TRACKTYPE_PICTURE:
    // Compound tracks share the picture definition, so AssetChannels counts them under the same
    // cursor as pictures.
    case ASSETINFO_TRACKTYPE_COMPOUND: return DataDefinitionULs::picture;
    case ASSETINFO_TRACKTYPE_SOUND: return DataDefinitionULs::audio;
    case ASSETINFO_TRACKTYPE_DATA: return DataDefinitionULs::data;
    case ASSETINFO_TRACKTYPE_TIMECODE: return DataDefinitionULs::timecode12MInactive;
    // The AssetChannels constructor also comes through here, so an asset track of another type
    // ends the linking with this error.
    default:
        KIV_THROW(InvalidElement, L"Unexpected track type '"
                                      << Kiv::Basic::enumToWString(type)
                                      << L"' while adding Physical Track to Physical Source Package.");
    }
}

// positionInPhysicalSource() never looks at the material's clips, so a clip that started elsewhere
// than at 0 would go unnoticed there and give a wrong link. That is why it is refused here.
void checkPlaysFromStart(const TimelineTrack& track)
{
    KIV_ENFORCE(track.trackID().has_value(), InvalidFormat, L"MaterialPackage essence track has no TrackID defined.");
    const Sequence* sequence = track.sequence();
    KIV_ENFORCE(sequence != nullptr, InvalidFormat, L"MaterialPackage essence track has no Sequence.");
    if (const std::size_t count = sequence->structuralComponentsCount(); count != 1) {
        KIV_THROW(InvalidFormat,
                  L"MaterialPackage Sequence in OP1x files is expected to have 1 StructuralComponent and not '"
                      << count << L"'.");
    }
    const auto* sourceClip = dynamic_cast<const SourceClip*>(sequence->structuralComponent(0));
    KIV_ENFORCE(sourceClip != nullptr, InvalidFormat,
                L"MaterialPackage essence track Sequence StructuralComponent is null or not a SourceClip.");
    const std::optional<std::int64_t> startPosition = sourceClip->startPosition();
    KIV_ENFORCE(startPosition.has_value(), InvalidFormat, L"MaterialPackage SourceClip StartPosition is not present.");
    if (*startPosition != 0) {
        KIV_THROW(InvalidFormat, L"Found SourceClip in track with ID '"
                                     << *track.trackID() << L"' with non-zero StartPosition value of '"
                                     << *startPosition << L"', which is not permitted in OP1x.");
    }
}

void checkIsOp1x(const Preface& preface)
{
    const MaterialPackage* materialPackage = getMaterialPackage(preface);
    KIV_ENFORCE(materialPackage != nullptr, InvalidFormat, L"No MaterialPackage has been found.");
    // A material package without essence tracks passes.
    for (const TimelineTrack* track : getAllEssenceTracks(*materialPackage))
        checkPlaysFromStart(*track);
}

SourcePackage& setupPhysicalPackage(PartitionMetadata& metadata, const Preface& preface, const SourceInfo& source)
{
    ContentStorage* contentStorage = preface.contentStorage();
    KIV_ENFORCE(contentStorage != nullptr, InvalidFormat, L"ContentStorage not found");

    auto& package = metadata.create<SourcePackage>();
    // An ID that is absent or null is replaced by a generated one, because the clips refer to the
    // package by its UID.
    const bool hasIdentity = source.m_physicalSourceID && !source.m_physicalSourceID->isNull();
    package.packageUID(hasIdentity ? *source.m_physicalSourceID : Factories::UID::generateBasicUMID());
    contentStorage->appendPackage(package);

    // Every value other than TapeDescriptor gives an import descriptor.
    if (source.m_physicalSourceDescriptor == SourceInfo::TapeDescriptor)
        package.descriptor(&metadata.create<TapeDescriptor>());
    else
        package.descriptor(&metadata.create<ImportDescriptor>());
    package.name(source.m_physicalSourceName);
    package.creationDate(Factories::TimeStamp::getCurrentDate());
    package.modifiedDate(package.creationDate());
    return package;
}

void addPhysicalTrack(SourcePackage& package, const PhysicalSourceTrackInfo& track, std::int64_t duration)
{
    const TrackOutline outline{track.m_trackID, track.m_editRate, track.m_physicalTrackNumber, duration};
    // The class of the entry decides, not its m_trackType: the start timecode is a member of the
    // derived class.
    if (const auto* timecodeTrack = dynamic_cast<const PhysicalSourceTimecodeTrackInfo*>(&track))
        appendTimecodeTrack(package, outline, timecodeTrack->m_timecode);
    else
        appendEssenceTrack(package, outline, dataDefinitionOf(track.m_trackType));
}

void addTracksToPhysicalSourcePackage(SourcePackage& package, const SourceInfo& source)
{
    // The timecode track must be set by now, since the length of the package is worked out from
    // it.
    const PhysicalSourceTimecodeTrackInfo& timecodeTrack = *source.m_physicalSourceTimecodeTrack;
    // The length is counted in frames of the timecode: at 25 frames per second it is 25 * 432000 =
    // 10800000.
    const std::int64_t duration = timecodeTrack.m_timecode.frameRate() * physicalSourceSeconds;
    for (const auto& track : source.m_physicalSourceTracks)
        addPhysicalTrack(package, *track, duration);
    // The timecode track is not taken from m_physicalSourceTracks but held in a member of its own,
    // so it is added separately, after the others.
    addPhysicalTrack(package, timecodeTrack, duration);
}

/// Hands out the asset's channels in their order. The file may group them into other tracks than the asset does. Each
/// kind is counted by itself, because a file puts its picture first and may leave sound tracks out.
class AssetChannels {
public:
    explicit AssetChannels(const AssetInfo& assetInfo)
    {
        // The cursors keep plain pointers into the asset, whose tracks must stay in place for as
        // long as this object is used.
        for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks)
            m_cursors[trackKind(dataDefinitionOf(track->m_trackType))].tracks.push_back(track.get());
    }

    /// The physical tracks of the next channels; none if they are not linked.
    std::vector<std::uint32_t> takePhysicalTrackIDs(TrackKind kind, std::uint32_t channels)
    {
        std::vector<std::uint32_t> ids;
        bool anyLinked = false;
        // Each pass moves the cursor on, also over channels without a link, so that later file
        // tracks still meet their own channels. If the asset has sound tracks of 2 and 6 channels
        // and the file has tracks of one channel, the third call gets channel 0 of the second
        // asset track.
        for (std::uint32_t taken = 0; taken < channels; ++taken) {
            // For a kind that the asset lacks, the lookup creates an empty cursor, whose next()
            // throws.
            const auto [track, channel] = m_cursors[kind].next();
            // This looks at the whole asset track, not at the one channel. A track with 2 channels
            // but 1 ID therefore sets the flag, yields 1 ID for 2 channels, and is refused below.
            anyLinked = anyLinked || !track->m_physicalSourceTrackIDs.empty();
            if (channel < track->m_physicalSourceTrackIDs.size())
                ids.push_back(track->m_physicalSourceTrackIDs[channel]);
        }
        // Links are all or nothing within one file track. With no link at all the list is empty,
        // which the caller takes as a track to leave alone.
        if (anyLinked && ids.size() != channels) {
            KIV_THROW(InvalidStructure, L"MXF Top-Level Source Package Essence Track has channels that are not linked "
                                        L"to Physical Source Package.");
        }
        return ids;
    }

private:
    struct Cursor {
        std::vector<const EssenceTrackInfo*> tracks;
        std::size_t trackIndex = 0;
        std::uint32_t channel = 0;

        std::pair<const EssenceTrackInfo*, std::uint32_t> next()
        {
            // The step to the next track is put off until another channel is asked for, so taking
            // the very last channel does not throw. A track with 0 channels is passed over,
            // because the channel counter is 0 when the loop reaches it.
            for (; trackIndex < tracks.size() && channel == channelsOf(*tracks[trackIndex]); ++trackIndex)
                channel = 0;
            KIV_ENFORCE(trackIndex < tracks.size(), InvalidStructure,
                        L"MXF Top-Level Source Package contains more essence channels than associated upstream Asset "
                        L"Info.");
            return {tracks[trackIndex], channel++};
        }
    };

    static std::uint32_t channelsOf(const EssenceTrackInfo& track)
    {
        const auto* sound = dynamic_cast<const SoundTrackInfo*>(&track);
        // Whatever is not sound counts as one channel, as it does in the function for the file's
        // tracks below. Both sides must count alike, or the cursors would drift apart from the
        // file.
        return sound ? sound->m_channelsCount : 1;
    }

    std::map<TrackKind, Cursor> m_cursors;
};

std::uint32_t channelsOf(const TimelineTrack& track, const SourcePackage& package)
{
    KIV_ENFORCE(track.trackID().has_value(), InvalidStructure, L"SourcePackage essence track has no TrackID defined.");
    if (!isSoundTrack(&track))
        return 1;
    const auto* sound = dynamic_cast<const GenericSoundEssenceDescriptor*>(queryTrackDescriptor(
        dynamic_cast<const FileDescriptor*>(package.descriptor()), *track.trackID(), ASSETINFO_TRACKTYPE_SOUND));
    // Sound without a matching descriptor counts as one channel. A descriptor without a channel
    // count gives 0, so the track takes nothing from the cursor and stays unlinked.
    return sound ? sound->channelCount().value_or(0) : 1;
}

SourceClip& onlyClipOf(const TimelineTrack& track)
{
    const Sequence* sequence = track.sequence();
    KIV_ENFORCE(sequence != nullptr, InvalidStructure, L"SourcePackage essence track has no Sequence.");
    // The link sets a single package, track and start position, so one clip has to stand for the
    // whole track.
    KIV_ENFORCE(sequence->structuralComponentsCount() == 1, InvalidState,
                L"Unexpected number of components in SourcePackage track while linking to Physical SourcePackage");
    auto* sourceClip = dynamic_cast<SourceClip*>(sequence->structuralComponent(0));
    KIV_ENFORCE(sourceClip != nullptr, InvalidState, L"Unexpected StructuralComponent type.");
    return *sourceClip;
}

/// Where in the physical source the track's first stored unit lies, in the track's edit units.
std::int64_t positionInPhysicalSource(const TimelineTrack& track, const AssetInfo& assetInfo)
{
    const PhysicalSourceTimecodeTrackInfo& physical = *assetInfo.m_sourceInfo.m_physicalSourceTimecodeTrack;
    // A missing edit rate becomes 0 and is refused together with zero and negative ones.
    const Rational32 editRate = track.editRate().value_or(0);
    KIV_ENFORCE(editRate.numerator() > 0 && editRate.denominator() > 0, InvalidStructure,
                L"SourcePackage essence track has no valid EditRate.");

    // An asset that starts at 01:00:00:00 on a source that starts at 00:00:00:00 lies 90000 frames
    // in at 25 frames per second. That is 3600 s, or 172800000 units of a track at 48000, from
    // which the track's origin is then taken off.
    const std::int64_t frames = assetInfo.m_startTimecode.toFrameCounter() - physical.m_timecode.toFrameCounter();
    const Rational64 position =
        Core::convertUnitsToSeconds(frames, physical.m_editRate) * editRate - Rational64(track.origin().value_or(0));
    // A position between two units is rounded up: 5/2 gives (5 + 2 - 1) / 2 = 3, while 4/1 stays
    // 4.
    return (position.numerator() + position.denominator() - 1) / position.denominator();
}

void linkTopLevelTracksToPhysical(const PartitionMetadata& metadata, const Preface& preface,
                                  const SourcePackage& physicalPackage, const AssetInfo& assetInfo)
{
    const SourcePackage* topLevelSourcePackage = getTopLevelSourcePackage(metadata, preface);
    KIV_ENFORCE(topLevelSourcePackage != nullptr, InvalidFormat, L"Top Level Source Package not found");

    // One object serves the whole loop, since its cursors carry on from track to track. The order
    // of the file's tracks thus decides which asset channels each one gets.
    AssetChannels assetChannels(assetInfo);
    for (const TimelineTrack* track : getAllEssenceTracks(*topLevelSourcePackage)) {
        const std::vector<std::uint32_t> ids =
            assetChannels.takePhysicalTrackIDs(trackKind(*track), channelsOf(*track, *topLevelSourcePackage));
        // The clip of an unlinked track keeps what it refers to.
        if (ids.empty())
            continue;

        SourceClip& clip = onlyClipOf(*track);
        clip.sourcePackage(physicalPackage);
        // A single ID goes into the clip's own track reference. Several go into the list of mono
        // tracks, with 0 as the reference: IDs 2 and 3 give 0 and the list 2, 3.
        clip.sourceTrack(ids.size() == 1 ? ids.front() : 0);
        if (ids.size() > 1)
            clip.monoSourceTrackIDs.assign(ids);
        clip.startPosition(positionInPhysicalSource(*track, assetInfo));
    }
}

} // namespace

void appendPhysicalSourceInformation(PartitionMetadata& metadata, AssetInfo& assetInfo)
{
    AAF::AAFCreatorUtilities::validateTimecodeConsistency(assetInfo);
    KIV_ENFORCE(getPhysicalSourcePackage(metadata) == nullptr, InvalidState,
                L"Attempting to add PhysicalSource information to a metadata instance that already has a "
                L"PhysicalSourcePackage.");
    const Preface* preface = findPreface(metadata);
    KIV_ENFORCE(preface != nullptr, InvalidFormat, L"Preface not found");
    // Nothing has been added so far, so a file that is refused here gets no new package.
    checkIsOp1x(*preface);

    SourcePackage& package = setupPhysicalPackage(metadata, *preface, assetInfo.m_sourceInfo);
    // This has to come before the two calls below, which read the physical tracks, and the IDs
    // that link to them, from the asset.
    if (AssetInfoHandler::physicalSourceMutable(assetInfo))
        AssetInfoHandler::populatePhysicalSource(assetInfo);
    addTracksToPhysicalSourcePackage(package, assetInfo.m_sourceInfo);
    linkTopLevelTracksToPhysical(metadata, *preface, package, assetInfo);
}

} // namespace Vantrel::Op1a::MXFUtilities
