/*
 * Builds the mobs of an AAF clip from a filelist and writes them into partition metadata. The mobs
 * form a chain: master slots refer to slots of the file mobs, and those refer to slots of the
 * physical mob. The links hold because both ends take their numbers from `fileSlotID` and their
 * lengths from `playedLength` and `storedLength`. Positions move between the project's, the
 * track's, the file slot's and the physical mob's rate, so each value must be converted before it
 * is compared or added. A negative length means unknown and has to pass through unscaled.
 */
#include "platform/AAF/Authoring/ClipBuilder.h"

#include "platform/AAF/Authoring/MobBuilding.h"
#include "platform/AAF/Descriptors/Descriptors.h"

namespace Moravel14::Zuvo::Generic {
namespace {

using namespace MobBuilding;

// One day, converted with a rate of 1 because it counts seconds: 86400 become 2160000 units at 25
// per second. As the least end of a tape it also replaces an unknown one.
constexpr std::int64_t secondsOfTape = std::int64_t{24} * 60 * 60;

std::int64_t convertLength(std::int64_t length, const Rational32& from, const Rational32& to)
{
    return length < 0 ? unknownLength : convertUnits(length, from, to);
}

// One unknown length makes the result unknown, since the longest of the tracks cannot be told
// without it.
std::int64_t longerOf(std::int64_t a, std::int64_t b)
{
    return a < 0 || b < 0 ? unknownLength : std::max(a, b);
}

/// PCM is indexed by the sample, and its file slot counts samples too, as the index of the file does.
Rational32 fileSlotRate(const MediaTrack& track)
{
    // The cast gives null for another kind of descriptor and for none at all; both then fall back
    // to the edit rate, as does a sampling rate that is absent or not positive.
    const auto* pcm =
        dynamic_cast<const Descriptors::WaveAudioEssenceDescriptor*>(track.sourceClip().mediaDescriptor.get());
    const std::optional<Rational32> samplingRate = pcm ? pcm->audioSamplingRate() : std::nullopt;
    return samplingRate.value_or(0) > 0 ? *samplingRate : track.editRate();
}

std::int64_t leadingFillerLength(const MediaTrack& track)
{
    std::int64_t length = 0;
    // Everything before the source clip counts as filler. The loop ends on an address, so the
    // track must have a source clip and `sourceClip()` must refer to an element of `segments()`.
    for (const MediaSegment* segment = track.segments().data(); segment != &track.sourceClip(); ++segment)
        length += segment->length;
    return length;
}

/// The file and the plug-in that reads it are named once for all tracks.
Structural::MultipleDescriptor& createMultipleDescriptor(const Structural::FileDescriptor& first)
{
    auto& multiple = first.owner().create<Structural::MultipleDescriptor>();
    multiple.sampleRate(first.sampleRate());
    multiple.containerDuration(first.containerDuration());
    multiple.zuvoMediaContainer(first.zuvoMediaContainer());
    multiple.zuvoMediaContainerGUID(first.zuvoMediaContainerGUID());
    if (const std::optional<std::wstring> locator = Descriptors::locatorAt(first, 0))
        Descriptors::addLocator(multiple, *locator);
    return multiple;
}

} // namespace

ClipBuilder::ClipBuilder(const Filelist& filelist, PartitionMetadata& metadata, bool hidesDurations)
    : m_filelist(filelist), m_metadata(metadata), m_hidesDurations(hidesDurations)
{
}

template <class Package>
Package& ClipBuilder::addMob(const MobID& id, const std::wstring& name)
{
    auto& package = MobBuilding::addMob<Package>(m_metadata, id, name);
    package.creationDate(m_filelist.creationTime());
    return package;
}

void ClipBuilder::addMasterMob()
{
    auto& master = addMob<Structural::MaterialPackage>(m_filelist.GetID(), m_filelist.name());
    // Slots are numbered from 1 in track order, and the timecode slot takes the next free number.
    SlotID slotID = 0;
    std::int64_t length = 0;
    for (const MediaTrack& track : m_filelist.tracks()) {
        const TrackIndex& index = track.trackIndex();
        const auto& slot =
            addSlot(master, {++slotID, track.editRate(), index.number + 1}, index.kind, masterSegments(track));
        // Tracks may differ in edit rate, so their lengths are compared at the physical mob's
        // rate, which is also that of the timecode slot.
        length = longerOf(length, convertLength(*slot.segment()->duration(), track.editRate(), physicalRate()));
    }

    const TimeCode& start = m_filelist.GetStartingTC();
    if (start.isValid()) {
        // The clip's start counts from the physical mob's timecode. With that at 90000 and a start
        // of 100 at 50 per second, a physical rate of 25 gives 90000 + 50 = 90050.
        const std::int64_t position = m_filelist.physicalMobDescription().timecode.Position64() +
                                      convertUnits(start.Position64(), m_filelist.projectEditRate(), physicalRate());
        addTimecodeSlot(master, {++slotID, physicalRate(), 1, length}, {start.GetFPS(), start.GetDrop(), position});
    }

    for (const MobAttribute& attribute : m_filelist.attributes())
        addAttribute(master, attribute);
    addEWCAttributes(master);
}

void ClipBuilder::addEWCAttributes(Structural::GenericPackage& master) const
{
    const std::optional<Filelist::EWCState>& state = m_filelist.ewcState();
    if (!state)
        return;
    addAttribute(master, {L"_EWC", L"FINISHED", state->isFinished ? 1 : 0});
    // A negative duration is not known, and its attribute is left out.
    if (state->maximumDuration >= 0)
        addAttribute(master, {L"_EWC", L"MAXIMUM_DURATION", state->maximumDuration});
    if (state->knownDuration >= 0 && state->serializesKnownDuration)
        addAttribute(master, {L"_EWC", L"KNOWN_DURATION", state->knownDuration});
}

std::vector<MediaSegment> ClipBuilder::masterSegments(const MediaTrack& track) const
{
    std::vector<MediaSegment> segments;
    for (const MediaSegment& segment : track.segments()) {
        // `segments.size()` is the index of the present segment, because each pass appends exactly
        // one. Skipping a segment here would give the later ones wrong lengths.
        MediaSegment played = MediaSegment::filler(playedLength(track, segments.size()));
        if (!segment.isFiller()) {
            // The master refers to the file mob. The segment's own source mob is what `addFileMob`
            // puts into the file slot.
            played.sourceMobID = track.ownerMobID();
            played.sourceMobSlotID = fileSlotID(track);
            played.sourceStartTime = segment.sourceStartTime;
            played.channelIDs = segment.channelIDs;
            played.isEffectApplied = segment.isEffectApplied;
        }
        segments.push_back(std::move(played));
    }
    return segments;
}

// In the track's edit rate. Fillers keep their length even when durations are hidden. A clip of
// unknown length takes the known duration once the state is finished, and this comes before the
// hiding.
std::int64_t ClipBuilder::playedLength(const MediaTrack& track, std::size_t segmentIndex) const
{
    const std::int64_t active = track.computeSegmentActiveDuration(segmentIndex);
    if (track.segments()[segmentIndex].isFiller())
        return active;
    const std::optional<Filelist::EWCState>& state = m_filelist.ewcState();
    if (active < 0 && state && state->isFinished)
        return convertLength(state->knownDuration, m_filelist.projectEditRate(), track.editRate());
    return m_hidesDurations ? unknownLength : active;
}

std::int64_t ClipBuilder::storedLength(const MediaTrack& track) const
{
    // The subtraction gives the source clip's index in `segments()`.
    const std::int64_t played = playedLength(track, &track.sourceClip() - track.segments().data());
    // The file must cover the pre-charge and all that is played: 100 stored units, a pre-charge of
    // 5 and 98 played give max(100, 103) = 103.
    return played < 0 ? unknownLength : std::max(track.storedDuration(), track.preCharge() + played);
}

std::int64_t ClipBuilder::storedLengthAt(const MediaTrack& track, const Rational32& rate) const
{
    const std::int64_t length = storedLength(track);
    if (length < 0 || rate == track.editRate())
        return length;
    // Frames hold whole samples only on average; the count that the writer recorded is exact.
    const Structural::FileDescriptor& descriptor = *track.sourceClip().mediaDescriptor;
    const std::optional<std::int64_t> samples = descriptor.containerDuration();
    // At 30000/1001 frames and 48000 samples per second, 3 frames are 4804.8 samples. A recorded
    // count of 4805 is used if it converts back to 3 frames; a count that belongs to another
    // length is not.
    const bool isRecorded =
        samples && descriptor.sampleRate() == rate && convertUnits(*samples, rate, track.editRate()) == length;
    return isRecorded ? *samples : convertUnits(length, track.editRate(), rate);
}

// In the track's edit rate. A clip start of 100 with 10 units of leading filler and a pre-charge
// of 5 gives 105. The result is negative when the pre-charge exceeds the rest.
std::int64_t ClipBuilder::startInPhysicalMob(const MediaTrack& track) const
{
    const std::int64_t clipStart =
        convertUnits(m_filelist.GetStartingTC().Position64(), m_filelist.projectEditRate(), track.editRate());
    return clipStart + leadingFillerLength(track) - track.preCharge();
}

Rational32 ClipBuilder::physicalRate() const
{
    return m_filelist.physicalMobDescription().timecode.GetEditRate().value_or(m_filelist.projectEditRate());
}

void ClipBuilder::addPhysicalMob()
{
    const PhysicalMobDescription& description = m_filelist.physicalMobDescription();
    const bool isTape = description.kind == PhysicalMobDescription::Kind::Tape;
    auto& physical = addMob<Structural::SourcePackage>(description.mobID, description.mobName);
    if (isTape)
        physical.descriptor(&m_metadata.create<Structural::TapeDescriptor>());
    else
        physical.descriptor(&m_metadata.create<Structural::ImportDescriptor>());

    // Pre-charge may reach back before the source's timecode, which the origin then makes room for.
    const Rational32 rate = physicalRate();
    // `end` counts from the source's timecode, not from the slot's first unit. A track with start
    // -5 and length 105 gives origin 5 and end 100, and its slot becomes 5 + 100 = 105 long.
    std::int64_t origin = 0;
    std::int64_t end = 0;
    for (const MediaTrack& track : m_filelist.tracks()) {
        if (!track.hasSourceClip())
            continue;
        const std::int64_t start = convertUnits(startInPhysicalMob(track), track.editRate(), rate);
        const std::int64_t length = convertLength(storedLength(track), track.editRate(), rate);
        origin = std::max(origin, -start);
        end = longerOf(end, length < 0 ? length : std::max<std::int64_t>(start + length, 0));
    }
    // Other clips may come from the same tape.
    if (isTape)
        end = std::max(end, convertUnits(secondsOfTape, 1, rate));

    for (const auto& [kind, slotID, number] : description.tracks) {
        // The origin is added only to the length of the essence slots. The timecode slot starts at
        // the source's timecode itself, so it gets `end` alone.
        if (kind != TrackKind::Timecode)
            addSlot(physical, {slotID, rate, number, end < 0 ? end : origin + end}, kind, {}).origin(origin);
        else if (description.timecode.isValid())
            addTimecodeSlot(physical, {slotID, rate, number, end}, description.timecode);
    }
}

// Covers all tracks of the same file mob, whichever of them is passed, so one call per mob is
// enough. The track must have a source clip, or the list of descriptors may be empty when `front`
// is called.
Structural::SourcePackage& ClipBuilder::addFileMob(const MediaTrack& anyTrack)
{
    auto& file = addMob<Structural::SourcePackage>(anyTrack.ownerMobID(), {});
    std::vector<Structural::FileDescriptor*> descriptors;
    for (const MediaTrack* track : tracksOfFileMob(anyTrack.ownerMobID())) {
        const Rational32 rate = fileSlotRate(*track);
        MediaSegment stored = MediaSegment::filler(storedLengthAt(*track, rate));
        stored.sourceMobID = track->sourceClip().sourceMobID;
        stored.setSourceSlotIDs(track->sourceClip().sourceSlotIDs());
        // Length, start and origin of a file slot are all in the slot's own rate, which for PCM is
        // the sampling rate and not the track's edit rate.
        stored.sourceStartTime = convertUnits(startInPhysicalMob(*track), track->editRate(), rate);
        const TrackIndex& index = track->trackIndex();
        addSlot(file, {fileSlotID(*track), rate, index.number + 1}, index.kind, {stored})
            .origin(convertUnits(track->fileSlotOrigin(), track->editRate(), rate));
        descriptors.push_back(&addDescriptor(*track));
    }

    file.descriptor(descriptors.front());
    // A mob has one descriptor, so several tracks are gathered under a multiple one, in the order
    // of their slots.
    if (descriptors.size() > 1) {
        Structural::MultipleDescriptor& multiple = createMultipleDescriptor(*descriptors.front());
        for (const Structural::FileDescriptor* descriptor : descriptors)
            multiple.subDescriptors.append(*descriptor);
        file.descriptor(&multiple);
    }
    return file;
}

Structural::FileDescriptor& ClipBuilder::addDescriptor(const MediaTrack& track)
{
    // The changes below go to the copy. The linked track must be the ID that `addFileMob` gives
    // the slot.
    Structural::FileDescriptor& descriptor = m_metadata.copyOf(*track.sourceClip().mediaDescriptor);
    descriptor.linkedTrack(fileSlotID(track));
    // The rate has to be settled first, because the duration below is converted with it. 50 frames
    // at 25 per second become 96000 at 48000; a duration that is already recorded stays.
    if (descriptor.sampleRate().value_or(0) <= 0)
        descriptor.sampleRate(track.editRate());
    if (const std::int64_t length = storedLength(track); length >= 0 && !descriptor.containerDuration())
        descriptor.containerDuration(convertUnits(length, track.editRate(), *descriptor.sampleRate()));
    return descriptor;
}

std::vector<const MediaTrack*> ClipBuilder::tracksOfFileMob(const MobID& id) const
{
    std::vector<const MediaTrack*> tracks;
    for (const MediaTrack& track : m_filelist.tracks()) {
        if (track.ownerMobID() == id && track.hasSourceClip())
            tracks.push_back(&track);
    }
    return tracks;
}

// The position among the mob's tracks, from 1: if the third and fifth track of the filelist share
// a mob, they get 1 and 2. Tracks are found by address, so pass the filelist's own element and not
// a copy.
SlotID ClipBuilder::fileSlotID(const MediaTrack& track) const
{
    const std::vector<const MediaTrack*> tracks = tracksOfFileMob(track.ownerMobID());
    return 1 + static_cast<SlotID>(std::find(tracks.begin(), tracks.end(), &track) - tracks.begin());
}

} // namespace Moravel14::Zuvo::Generic
