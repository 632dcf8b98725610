/*
 * Builds the filelist of a master clip from an asset description. createFilelist first sets up the
 * clip with its timecodes, name and physical source mob, then adds one media track for each
 * essence track, then the growing-clip limits if the policy asks for them, and finally the user's
 * tagged values. The tracks point back to the physical mob by its ID, so that mob has to exist
 * before them. Track numbers come from counters in Impl that run on from track to track, and the
 * writing policy with the two mode flags decides which durations are fixed.
 */
#include "AAF/FilelistCreator.h"

#include "AAF/AAFCreatorUtilities.h"
#include "AAF/IAAFDescriptorCreator.h"
#include "Core/TimeUtils.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/FeatureRegistry.h"
#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/Descriptors/Descriptors.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"

#include <Vantrel/Features.h>
#include <Vantrel/FileWritingPolicy.h>

namespace Vantrel::AAF {

namespace Moravel = Moravel14::Zuvo::Generic;
using Moravel::MediaSegment, Moravel::MediaTrack, Moravel::MobID, Moravel::TrackIndex, Moravel::TrackKind;
using enum TrackInfo::TrackType;

namespace {

/// What a growing clip may reach when the policy names no maximum.
constexpr Rational64 ewcHeadroom{300};
// In seconds, like the headroom. The headroom is added to a duration that is known; this value of
// two hours applies when there is none.
constexpr Rational64 ewcDefaultMaximum{7200};

/// A duration of -1/1 stands for one that is not known.
std::int64_t unitsOrUnknown(const Rational64& seconds, const Rational32& rate)
{
    // The sign is tested after the conversion: -1/1 at 25 units a second gives a negative count
    // and so the library's unknown length, while a duration of 0 stays 0.
    const std::int64_t units = Core::convertSecondsToUnits(seconds, rate);
    return units < 0 ? Moravel::unknownLength : units;
}

// Widened so that the products and quotients in startingOffset are computed in 64 bits; with an
// audio edit rate they can outgrow 32.
Rational64 wide(const Rational32& rate)
{
    return {rate.numerator(), rate.denominator()};
}

/// The timecode that counts the physical source's frames, at the rate of its timecode track.
Moravel::TimeCode physicalSourceTimecode(const PhysicalSourceTimecodeTrackInfo& track)
{
    const MXF::SDK::Utils::TimeCode& timecode = track.m_timecode;
    return {timecode.frameRate(), timecode.dropFrame(), timecode.toFrameCounter(), track.m_editRate};
}

/// How far into its physical source the asset starts, in its own edit units, rounded up.
std::int64_t startingOffset(const AssetInfo& assetInfo, const Rational32& editRate)
{
    // The timecode track is dereferenced without a test, so the asset must have one.
    const PhysicalSourceTimecodeTrackInfo& timecodeTrack = *assetInfo.m_sourceInfo.m_physicalSourceTimecodeTrack;
    const std::int64_t frames = assetInfo.m_startTimecode.toFrameCounter() - timecodeTrack.m_timecode.toFrameCounter();
    if (frames == 0)
        return 0;
    // Frames divided by the timecode rate give seconds, and seconds times the edit rate give edit
    // units. 10 frames at 25 with an edit rate of 48000 make 19200. 1 frame at 30 with an edit
    // rate of 25 makes 5/6, and (5 + 6 - 1) / 6 rounds it up to 1; a whole result such as 8/1
    // stays 8.
    const Rational64 units = Rational64(frames) / wide(timecodeTrack.m_editRate) * wide(editRate);
    return (units.numerator() + units.denominator() - 1) / units.denominator();
}

// Timecode tracks are refused here, as they do not belong among the physical source's essence
// tracks; createPhysicalSourceMobDescription adds the one timecode track by itself.
TrackKind physicalTrackKind(const TrackInfo& track)
{
    switch (track.m_trackType) {
    case ASSETINFO_TRACKTYPE_PICTURE: return TrackKind::Picture;
    case ASSETINFO_TRACKTYPE_SOUND: return TrackKind::Sound;
    case ASSETINFO_TRACKTYPE_DATA: return TrackKind::Data;
    default:
        KIV_THROW(InvalidFormat,
                  L"Unexpected physical track info of type '" << Kiv::Basic::enumToWString(track.m_trackType) << L"'.");
    }
}

template <class LabelSubDescriptor>
LabelSubDescriptor& appendLabel(Moravel::Descriptors::FileDescriptor& descriptor, const MCALabelInfo& label)
{
    // The sub-descriptor is attached first and filled in place. The returned reference lets the
    // caller add the link IDs that only its own label class has.
    auto& added = Moravel::Descriptors::addSubDescriptor<LabelSubDescriptor>(descriptor);
    AAFCreatorUtilities::fillMCALabelSubDescriptor(label, added);
    return added;
}

} // namespace

// Carries the settings and the running track numbers of one build. The counters are not reset by
// createFilelist, so a second filelist from the same creator would start its numbers where the
// first one stopped.
struct FilelistCreator::Impl {
    std::unique_ptr<Moravel::Filelist> initializeFilelist(const AssetInfo& assetInfo) const;
    MediaTrack createMediaTrack(const IAAFDescriptorCreator& descriptorCreator, const EssenceTrackInfo& trackInfo,
                                const AssetInfo& assetInfo, const MobID& physicalMobID, bool keepFileMobIDs);
    std::int64_t ewcMaxDuration(const AssetInfo& assetInfo, const Rational32& editRate) const;

    static Moravel::PhysicalMobDescription createPhysicalSourceMobDescription(const AssetInfo& assetInfo,
                                                                              const Moravel::TimeCode& timecode);
    static void appendMCAMetadata(const AssetInfo& assetInfo, const SoundTrackInfo& trackInfo,
                                  Moravel::Descriptors::FileDescriptor& descriptor);

    /// The next number of a kind.
    std::uint32_t takeNumber(TrackKind kind);
    bool forcesDuration() const;
    bool writesForFollowingReaders() const
    {
        return m_fileWritingPolicy != nullptr && m_fileWritingPolicy->optimizeForReadWhileWrite();
    }

    std::uint32_t m_pictureTracks = 0;
    std::uint32_t m_soundTracks = 0;
    std::uint32_t m_dataTracks = 0;
    // Borrowed from the caller. Null is a valid state that each use in this class has to test for.
    const FileWritingPolicy* m_fileWritingPolicy = nullptr;
    bool m_ewcFinished = false;
    bool m_snapshotMode = false;
};

FilelistCreator::FilelistCreator() : m_impl(std::make_unique<Impl>()) {}

FilelistCreator::~FilelistCreator() = default;

void FilelistCreator::setFileWritingPolicy(const FileWritingPolicy* policy)
{
    m_impl->m_fileWritingPolicy = policy;
}

void FilelistCreator::setEWCFinished(bool finished)
{
    m_impl->m_ewcFinished = finished;
}

void FilelistCreator::setSnapshotMode(bool snapshotMode)
{
    m_impl->m_snapshotMode = snapshotMode;
}

std::unique_ptr<Moravel::Filelist> FilelistCreator::createFilelist(const IAAFDescriptorCreator& descriptorCreator,
                                                                   const AssetInfo& assetInfo,
                                                                   long long& ewcMaxDuration, bool keepFileMobIDs)
{
    std::unique_ptr<Moravel::Filelist> filelist = m_impl->initializeFilelist(assetInfo);
    // Taken from the finished filelist because the ID may have been generated during
    // initialization; the media segment of each track has to name this same ID.
    const MobID physicalMobID = filelist->physicalMobDescription().mobID;
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks)
        filelist->insertTrack(
            m_impl->createMediaTrack(descriptorCreator, *track, assetInfo, physicalMobID, keepFileMobIDs));

    // The limit and the known duration are both counted at the project's edit rate, not at that of
    // a single track. Without such a policy the caller's ewcMaxDuration is not touched.
    if (m_impl->writesForFollowingReaders()) {
        const Rational32 editRate = filelist->projectEditRate();
        ewcMaxDuration = m_impl->ewcMaxDuration(assetInfo, editRate);
        filelist->setEWC(ewcMaxDuration, unitsOrUnknown(assetInfo.m_duration, editRate),
                         Utilities::isFeatureActive(Utilities::Features::OPATOM_SERIALIZE_EWC_KNOWN_DURATION));
    }

    for (const TaggedValue& value : assetInfo.m_taggedValues) {
        // A failure here discards the whole filelist, tracks included, since it is still owned by
        // this function.
        KIV_ENFORCE(!value.m_tag.empty(), InvalidValue, L"User tag name shall not be empty.");
        filelist->SetSubATTR(Moravel::userAttributeGroup, value.m_tag, value.m_value);
    }
    return filelist;
}

std::unique_ptr<Moravel::Filelist> FilelistCreator::Impl::initializeFilelist(const AssetInfo& assetInfo) const
{
    // Having no policy is accepted; a policy that is set must use direct file I/O. Testing this
    // first avoids building anything for a request that will be refused.
    KIV_ENFORCE(m_fileWritingPolicy == nullptr || m_fileWritingPolicy->useDirectFileIO(), OperationNotAllowed,
                L"Setting UseDirectFileIO option to false is not allowed when creating Zuvo OPAtom targets or AAFs.");
    AAFCreatorUtilities::validateTimecodeConsistency(assetInfo);

    const Rational32 editRate = AssetInfoHandler::computeEditRate(assetInfo);
    const Moravel::TimeCode physicalTimecode =
        physicalSourceTimecode(*assetInfo.m_sourceInfo.m_physicalSourceTimecodeTrack);
    const MXF::SDK::Utils::TimeCode& start = assetInfo.m_startTimecode;
    // The third value is the distance from the start of the physical source in edit units, not the
    // asset's own frame count. The physical timecode above, by contrast, carries the frame count
    // of its own start.
    const Moravel::TimeCode startingTC(start.frameRate(), start.dropFrame(), startingOffset(assetInfo, editRate),
                                       editRate);

    auto filelist = std::make_unique<Moravel::Filelist>(
        startingTC, AssetInfoHandler::computeMaterialName(assetInfo).value_or(std::wstring()), editRate,
        createPhysicalSourceMobDescription(assetInfo, physicalTimecode));
    // A null material UID would leave the master mob without an identity that readers accept.
    const auto& materialID = assetInfo.m_materialID;
    filelist->SetID(materialID && !materialID->isNull() ? MobID(*materialID) : MobID::createUnique());
    return filelist;
}

// Returns the count before raising it, so each kind starts at 0. Every kind other than picture and
// sound shares the data counter.
std::uint32_t FilelistCreator::Impl::takeNumber(TrackKind kind)
{
    switch (kind) {
    case TrackKind::Picture: return m_pictureTracks++;
    case TrackKind::Sound: return m_soundTracks++;
    default: return m_dataTracks++;
    }
}

bool FilelistCreator::Impl::forcesDuration() const
{
    // Each flag counts in one case only: without a policy the snapshot mode decides and
    // m_ewcFinished is ignored; with one, the snapshot mode is ignored and the clip must be both
    // written for following readers and finished. A clip that is still growing therefore gets no
    // forced duration.
    if (m_fileWritingPolicy == nullptr)
        return m_snapshotMode;
    return m_fileWritingPolicy->optimizeForReadWhileWrite() && m_ewcFinished;
}

// Assembles one track in timeline order: number, leading filler, media with its descriptor,
// trailing filler. Lengths are converted at the track's own edit rate, which may differ from the
// project's.
MediaTrack FilelistCreator::Impl::createMediaTrack(const IAAFDescriptorCreator& descriptorCreator,
                                                   const EssenceTrackInfo& trackInfo, const AssetInfo& assetInfo,
                                                   const MobID& physicalMobID, bool keepFileMobIDs)
{
    const Rational32& editRate = trackInfo.m_editRate;
    TrackKind kind = TrackKind::Other;
    std::uint32_t channels = 1;
    switch (trackInfo.m_trackType) {
    case ASSETINFO_TRACKTYPE_PICTURE: kind = TrackKind::Picture; break;
    case ASSETINFO_TRACKTYPE_SOUND:
        kind = TrackKind::Sound;
        // The cast is unchecked and relies on a track of type sound being a SoundTrackInfo object.
        channels = static_cast<const SoundTrackInfo&>(trackInfo).m_channelsCount;
        break;
    case ASSETINFO_TRACKTYPE_DATA: kind = TrackKind::Data; break;
    default:
        KIV_THROW(Assertion, L"Unexpected trackType at this stage of "
                                 << static_cast<int>(trackInfo.m_trackType)
                                 << L" received while creating AAF Media tracks.");
    }

    // Every channel takes the next number of its kind; the track is known by that of its first. A track without
    // channels takes none and keeps the index that names no track.
    TrackIndex index;
    // With a stereo track followed by a mono one, the stereo track takes sound numbers 0 and 1 and
    // is known as 0; the mono track is known as 2.
    for (std::uint32_t channel = 0; channel < channels; ++channel) {
        const TrackIndex numbered{kind, takeNumber(kind)};
        if (channel == 0)
            index = numbered;
    }
    MediaTrack track(index, editRate, channels);

    // AddSegment appends, so this filler must come before the media segment and the trailing one
    // after it. A length of 0 adds no segment.
    if (trackInfo.m_preFillerLength > 0)
        track.AddSegment(MediaSegment::filler(Core::convertSecondsToUnits(trackInfo.m_preFillerLength, editRate)));

    std::shared_ptr<Moravel::Descriptors::FileDescriptor> descriptor =
        descriptorCreator.createTrackDescriptor(trackInfo);
    KIV_ENFORCE(descriptor != nullptr, InvalidStructure,
                L"Couldn't create Moravel14::MediaDescriptor for track id '" << trackInfo.m_trackID << L"'.");
    // Changes to the descriptor have to be made from here on but before it is moved into the media
    // segment, as the local pointer is empty afterwards.
    if (kind == TrackKind::Sound && assetInfo.m_multiChannelAudioInfo)
        appendMCAMetadata(assetInfo, static_cast<const SoundTrackInfo&>(trackInfo), *descriptor);
    if (Utilities::isFeatureActive(Utilities::Features::MORAVEL14_LEGACY_ESSENCE_CONTAINER_LABEL))
        descriptor->essenceContainer(Moravel::Descriptors::legacyEssenceContainer);

    MediaSegment media{.sourceMobID = physicalMobID};
    media.mediaDescriptor = std::move(descriptor);
    media.setSourceSlotIDs(trackInfo.m_physicalSourceTrackIDs);

    // A new ID is the normal case. Keeping the package UID demands one that is not null, because a
    // null UID would give the file mob no usable identity.
    if (!keepFileMobIDs) {
        track.setOwnerMobID(MobID::createUnique());
    } else {
        KIV_ENFORCE(!trackInfo.m_packageUID.isNull(), InvalidValue,
                    L"keepFileMobID requires m_packageUID to be non-null");
        track.setOwnerMobID(MobID(trackInfo.m_packageUID.rawBuffer(), trackInfo.m_packageUID.size()));
    }

    // Counted in this track's units: 10 seconds are 250 at 25 units a second and 480000 at 48000.
    const std::int64_t duration = unitsOrUnknown(assetInfo.m_duration, editRate);
    if (forcesDuration())
        track.SetForceDuration(duration);
    // Only a positive duration is offered as an estimate, so the marker for an unknown one is
    // never passed on as a length.
    if (m_fileWritingPolicy != nullptr && m_fileWritingPolicy->encodeExpectedDuration() && assetInfo.m_duration > 0)
        track.SetEstimatedDuration(duration);

    track.AddSegment(std::move(media));
    if (trackInfo.m_postFillerLength > 0)
        track.AddSegment(MediaSegment::filler(Core::convertSecondsToUnits(trackInfo.m_postFillerLength, editRate)));
    return track;
}

std::int64_t FilelistCreator::Impl::ewcMaxDuration(const AssetInfo& assetInfo, const Rational32& editRate) const
{
    Rational64 seconds = ewcDefaultMaximum;
    // The policy's maximum wins over the asset's duration. Otherwise, at 25 units a second, a
    // known 60 seconds gives (60 + 300) * 25 = 9000, and no known duration gives 7200 * 25 =
    // 180000.
    if (const Core::Rational* policyMaxDuration =
            m_fileWritingPolicy ? m_fileWritingPolicy->maximumDuration() : nullptr) {
        // Tested before the conversion, since a rational with a zero denominator has no value to
        // convert.
        KIV_ENFORCE(policyMaxDuration->denominator() != 0, InvalidValue,
                    L"Specified FileWritingDuration::MaximumDuration cannot have zero denoinator.");
        seconds = Core::toRational64(*policyMaxDuration);
    } else if (assetInfo.m_duration > 0) {
        seconds = assetInfo.m_duration + ewcHeadroom;
    }
    return Core::convertSecondsToUnits(seconds, editRate);
}

Moravel::PhysicalMobDescription
FilelistCreator::Impl::createPhysicalSourceMobDescription(const AssetInfo& assetInfo, const Moravel::TimeCode& timecode)
{
    const SourceInfo& source = assetInfo.m_sourceInfo;
    Moravel::PhysicalMobDescription description{.kind = source.m_physicalSourceDescriptor == SourceInfo::TapeDescriptor
                                                            ? Moravel::PhysicalMobDescription::Kind::Tape
                                                            : Moravel::PhysicalMobDescription::Kind::Import,
                                                .timecode = timecode};
    if (source.m_physicalSourceName)
        description.mobName = *source.m_physicalSourceName;
    // A null ID counts as a missing one; in both cases the mob gets a fresh identity that the
    // tracks then refer to.
    const bool hasIdentity = source.m_physicalSourceID && !source.m_physicalSourceID->isNull();
    description.mobID = hasIdentity ? MobID(*source.m_physicalSourceID) : MobID::createUnique();

    // A track's number among those of its kind is its place in this list, which the layer counts when it reads.
    for (const std::shared_ptr<PhysicalSourceTrackInfo>& track : source.m_physicalSourceTracks)
        description.tracks.push_back({physicalTrackKind(*track), track->m_trackID, track->m_physicalTrackNumber});

    KIV_ENFORCE(source.m_physicalSourceTimecodeTrack != nullptr, InvalidState,
                L"Physical Source Info shall have Physical Timecode Track present.");
    const PhysicalSourceTimecodeTrackInfo& timecodeTrack = *source.m_physicalSourceTimecodeTrack;
    // Added last and under a kind of its own, so it does not shift the places of the picture,
    // sound and data tracks.
    description.tracks.push_back({TrackKind::Timecode, timecodeTrack.m_trackID, timecodeTrack.m_physicalTrackNumber});
    return description;
}

// Requires the asset's multichannel information, which createMediaTrack tests before calling.
// Labels are written from the channels upward, and the link IDs tie each level to the next: a
// channel names at most one soundfield group, while a group may name several groups above it.
void FilelistCreator::Impl::appendMCAMetadata(const AssetInfo& assetInfo, const SoundTrackInfo& trackInfo,
                                              Moravel::Descriptors::FileDescriptor& descriptor)
{
    namespace Structural = MXF::SDK::Metadata::Structural;
    const TrackMCAData linked = assetInfo.m_multiChannelAudioInfo->linkedMCASubDescriptors(trackInfo.m_channelData);

    for (const auto& label : linked.audioChannels) {
        auto& channel = appendLabel<Structural::AudioChannelLabelSubDescriptor>(descriptor, *label);
        if (label->m_soundfieldGroupLinkID)
            channel.soundfieldGroupLinkID(*label->m_soundfieldGroupLinkID);
    }
    for (const auto& label : linked.soundfieldGroups) {
        auto& group = appendLabel<Structural::SoundfieldGroupLabelSubDescriptor>(descriptor, *label);
        for (const MXF::SDK::Types::UUID& linkID : label->m_groupOfSoundfieldGroupsLinkID)
            group.groupOfSoundfieldGroupsLinkID.append(linkID);
    }
    // The top level has no link IDs to add, so the returned label is not used.
    for (const auto& label : linked.groupsOfSoundfieldGroups)
        appendLabel<Structural::GroupOfSoundfieldGroupsLabelSubDescriptor>(descriptor, *label);
}

} // namespace Vantrel::AAF
