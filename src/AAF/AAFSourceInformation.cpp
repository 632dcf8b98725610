/*
 * Collects from an AAF what AssetInfo records about a clip: its master mob, its position in the
 * file mob, its start timecode, its physical source, its user attributes and its tracks. The
 * source is described either from a physical mob by fillSourceInfo or, from the file mob's
 * identifier, by fillImportSourceInfo; both fall back on timecodeTrackFromMaster, which counts the
 * source's timecode back from the master's. Offsets between mobs travel as seconds and become
 * frame units only at the rate of the timecode they are applied to. Track lists and tagged values
 * are appended to, so filling the same AssetInfo twice would repeat entries.
 */
#include "AAF/AAFAssetInfoExtractorImpl.h"
#include "AAF/MoravelCommonUtils.h"
#include "Core/TimeUtils.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Model/DataTrackInfo.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "platform/AAF/Types/Exceptions.h"

#include <algorithm>

namespace Vantrel::AAF {

using namespace Moravel;
using MXF::SDK::Templates::Rational;

namespace {

// Pairs a composition kind with the message thrown when the container holds a mob of that kind.
struct CompositionKind {
    MobKind kind;
    const wchar_t* message;
};

// getMasterMob walks this table in order, so a container with several kinds reports the earliest
// one listed. A kind without a row is not checked for.
constexpr CompositionKind compositionKinds[] = {
    {MobKind::Plain, L"AAFAssetInfoExtractor cannot handle AAFs representing Compositions."},
    {MobKind::Effect, L"AAFAssetInfoExtractor cannot handle AAFs representing Effect Compositions."},
    {MobKind::MotionEffect, L"AAFAssetInfoExtractor cannot handle AAFs representing Motion Effect Compositions."},
    {MobKind::Group, L"AAFAssetInfoExtractor cannot handle AAFs representing Group Compositions."},
    {MobKind::GroupIntermediate,
     L"AAFAssetInfoExtractor cannot handle AAFs representing Group Intermediate Compositions."},
    {MobKind::Stereo, L"AAFAssetInfoExtractor cannot handle AAFs representing Stereoscopic Compositions."},
    {MobKind::StereoSubclip,
     L"AAFAssetInfoExtractor cannot handle AAFs representing Stereoscopic Subclip Compositions."},
    {MobKind::Subclip, L"AAFAssetInfoExtractor cannot handle AAFs representing Subclip Compositions."},
};

Rational<int> reduced(const Rational32& rate)
{
    // Numerator and denominator are handed over as they are, so 30000/1001 remains an exact
    // fraction instead of becoming 29.97.
    return {rate.numerator(), rate.denominator()};
}

MXF::SDK::Utils::TimeCode keepingDays(MXF::SDK::Utils::TimeCode timecode)
{
    // Each timecode that computeStartTimecode and convertTimecode return goes through here, the
    // default one included, so that all of them carry the same day-overflow setting.
    timecode.maintainDayOverflowInFrameCounter(true);
    return timecode;
}

std::uint8_t timecodeBase(std::int64_t framesPerSecond)
{
    // Clamping comes before the narrowing cast, which would otherwise wrap: 300 becomes 255 here,
    // where the bare cast would give 44, and a negative rate becomes 0.
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(framesPerSecond, 0, UINT8_MAX));
}

std::shared_ptr<PhysicalSourceTrackInfo> physicalTrackOfKind(TrackKind kind)
{
    auto track = std::make_shared<PhysicalSourceTrackInfo>();
    switch (kind) {
    case TrackKind::Picture: track->m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_PICTURE; break;
    case TrackKind::Sound: track->m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_SOUND; break;
    case TrackKind::Data: track->m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_DATA; break;
    // Null is an expected answer for kinds without a source track; fillSourceInfo uses it to pass
    // over such slots.
    default: return nullptr;
    }
    return track;
}

} // namespace

const MasterMobIF& AAFAssetInfoExtractor::Impl::getMasterMob(const ContainerIF& container) const
{
    // An explicitly requested mob skips the composition checks, so a master mob can be picked from
    // a container that also holds compositions. It must exist and must really be a master mob.
    if (m_masterMobID) {
        KIV_ENFORCE(container.MobExists(*m_masterMobID), InvalidElement,
                    L"Could not find the requested MasterMob with the referenced MobID in the AAF.");
        const auto* masterMob = dynamic_cast<const MasterMobIF*>(container.GetMob(*m_masterMobID));
        KIV_ENFORCE(masterMob != nullptr, InvalidType, L"The requested mob is not a MasterMob.");
        return *masterMob;
    }
    // Without a requested identifier, one composition of a listed kind is enough to refuse the
    // whole container.
    for (const auto& [kind, message] : compositionKinds) {
        const std::vector<MobID> compositionIDs = container.GetCompositionMobIDs(kind);
        KIV_ENFORCE(compositionIDs.empty(), NotImplemented, message);
    }
    // The namespace qualifier is needed: the bare name would find this member function, not the
    // free function that picks the container's master mob.
    return AAF::getMasterMob(container);
}

TimeCode AAFAssetInfoExtractor::Impl::getMobTimecode(const MobIF& mob) const
{
    // A missing timecode is tolerated: the library's exception turns into a default TimeCode, and
    // computeStartTimecode checks validity before using one. Exceptions of other kinds pass
    // through.
    try {
        return mob.GetTimeCode();
    } catch (const Moravel::Exceptions::BaseException&) {
        VANTREL_LOG_WARN(L"Unable to find timecode in Mob!");
        return {};
    }
}

std::optional<MasterMobIF::MobOffset> AAFAssetInfoExtractor::Impl::getMobOffset(const ContainerIF& container,
                                                                                const MasterMobIF& masterMob,
                                                                                bool addPrecedingLengths,
                                                                                SlotID masterSlotID,
                                                                                std::int64_t segmentIndex) const
{
    // The library's own calculation is preferred. A negative index must not reach the cast to
    // size_t, where it would become a huge positive one; it goes on to the fallback, which returns
    // nothing for it.
    if (segmentIndex >= 0) {
        if (auto offset = masterMob.GetMobOffsetAdvanced(addPrecedingLengths, masterSlotID,
                                                         static_cast<std::size_t>(segmentIndex)))
            return offset;
    }
    VANTREL_LOG_WARN(L"Unable to use MasterMobIF::GetMobOffsetAdvanced. Attempting to execute the functionality for "
                     L"mixed edit rate assets, as we are only interested in calculating MasterMob source clip play "
                     L"position.");

    // The fallback works from the segment list alone and gives up, rather than throwing, when the
    // index is out of range, the source mob is absent or no source slot is known.
    const std::vector<MediaSegment> segments = masterMob.GetSegments(masterSlotID);
    if (segmentIndex < 0 || static_cast<std::size_t>(segmentIndex) >= segments.size())
        return std::nullopt;
    const auto index = static_cast<std::size_t>(segmentIndex);
    std::int64_t base = 0;
    // Adds the lengths of the segments before the wanted one. With lengths 100 and 50 ahead of
    // segment 2, whose source start is 10, the offset is 10 + 150 = 160; without the flag it is
    // 10.
    if (addPrecedingLengths) {
        for (std::size_t i = 0; i < index; ++i)
            base += segments[i].length;
    }

    const MediaSegment& segment = segments[index];
    MasterMobIF::MobOffset offset{segment.sourceStartTime + base, segment.sourceMobID, 0};
    if (!container.MobExists(offset.fileMobID))
        return std::nullopt;
    offset.fileSlotID = segment.sourceMobSlotID;
    // Slot 0 means that the segment names no single source slot, so the first of its mono slots
    // stands for it.
    if (offset.fileSlotID == 0) {
        if (segment.monoSourceSlotIDs.empty())
            return std::nullopt;
        offset.fileSlotID = segment.monoSourceSlotIDs.front();
    }
    return offset;
}

MXF::SDK::Utils::TimeCode AAFAssetInfoExtractor::Impl::computeStartTimecode(const TimeCode& masterTimecode,
                                                                            const TimeCode& physicalTimecode,
                                                                            const Rational64& offsetSeconds) const
{
    // The physical source's timecode takes precedence and is moved forward by the offset,
    // converted at that timecode's own rate: 2 seconds at 25 fps add 50 frames, so position 90000
    // becomes 90050. A valid timecode without an edit rate is an error, since the offset could not
    // be converted.
    if (physicalTimecode.isValid()) {
        const std::optional<Rational32> sourceTCEditRate = physicalTimecode.GetEditRate();
        KIV_ENFORCE(sourceTCEditRate.has_value(), InvalidFormat,
                    L"Physical Source Timecode doesn't have Edit Rate set.");
        const std::int64_t units = Core::convertSecondsToUnits(offsetSeconds, reduced(*sourceTCEditRate));
        return keepingDays({timecodeBase(physicalTimecode.GetFPS()), physicalTimecode.Position64() + units,
                            physicalTimecode.GetDrop()});
    }
    // The master's timecode is used without the offset, because it already counts from the clip's
    // start and not from the start of the source.
    if (masterTimecode.isValid())
        return keepingDays(
            {timecodeBase(masterTimecode.GetFPS()), masterTimecode.Position64(), masterTimecode.GetDrop()});
    return keepingDays({});
}

MXF::SDK::Utils::TimeCode AAFAssetInfoExtractor::Impl::convertTimecode(const TimeCode& timecode) const
{
    // The nominal base comes from the edit rate, rounded to whole frames, and from the stored FPS
    // only if there is no edit rate. For 30000/1001 the base is 30. The frame position is copied
    // without rescaling.
    std::int64_t base = timecode.GetFPS();
    if (const std::optional<Rational32> rate = timecode.GetEditRate())
        base = Moravel::round(Rational64(*rate));
    return keepingDays({timecodeBase(base), timecode.Position64(), timecode.GetDrop()});
}

void AAFAssetInfoExtractor::Impl::fillSourceInfo(AssetInfo& assetInfo, const MobIF& physicalMob,
                                                 const TimeCode& masterTimecode, const TimeCode& physicalTimecode,
                                                 const Rational64& offsetSeconds,
                                                 SourceInfo::DescriptorType descriptorType) const
{
    // Describes the source from an existing physical mob: first its identity, then one entry for
    // each slot of a supported kind, then a timecode track derived from the master if no slot
    // supplied one. An empty mob name leaves m_physicalSourceName untouched.
    SourceInfo& source = assetInfo.m_sourceInfo;
    source.m_physicalSourceID = physicalMob.GetMobID().umid();
    source.m_physicalSourceDescriptor = descriptorType;
    if (const std::wstring name = physicalMob.GetName(); !name.empty())
        source.m_physicalSourceName = name;

    // All tracks receive the mob's single edit rate; no slot is asked for its own.
    const Rational<int> editRate = reduced(physicalMob.GetEditRate());
    SlotID largestSlotID = 0;
    for (const SlotID slotID : physicalMob.GetSlotIDs()) {
        // Slots of every kind count here, even those skipped below, so that the number after the
        // largest is free for a derived timecode track.
        largestSlotID = std::max(largestSlotID, slotID);
        const TrackKind kind = physicalMob.GetSlotDataKind(slotID);
        const std::uint32_t trackNumber = physicalMob.GetPhysicalTrackNumber(slotID);
        if (kind == TrackKind::Timecode) {
            // Once a timecode track is stored, a further one replaces it only if its physical
            // track number is 1. Both would carry the same physicalTimecode, so the choice affects
            // the slot ID and the track number.
            if (source.m_physicalSourceTimecodeTrack) {
                VANTREL_LOG_WARN(L"Physical Source Mob contains more than one timecode track. Skipping additional "
                                 L"timecode tracks.");
                if (trackNumber != 1)
                    continue;
            }
            auto timecodeTrack = std::make_shared<PhysicalSourceTimecodeTrackInfo>();
            timecodeTrack->m_editRate = editRate;
            timecodeTrack->m_timecode = convertTimecode(physicalTimecode);
            timecodeTrack->m_trackID = slotID;
            timecodeTrack->m_physicalTrackNumber = trackNumber;
            source.m_physicalSourceTimecodeTrack = std::move(timecodeTrack);
        } else if (std::shared_ptr<PhysicalSourceTrackInfo> track = physicalTrackOfKind(kind)) {
            track->m_editRate = editRate;
            track->m_trackID = slotID;
            track->m_physicalTrackNumber = trackNumber;
            source.m_physicalSourceTracks.push_back(std::move(track));
        }
    }
    // Returning here also means that the master timecode needs no edit rate as long as the
    // physical mob has a timecode track.
    if (source.m_physicalSourceTimecodeTrack)
        return;

    VANTREL_LOG_WARN(L"AAFAssetInfoExtractor didn't find any Timecode information in the Physical Source Mob. "
                     L"Creating one based on the MasterMob Timecode.");
    // With slots 1, 2 and 5 the new track gets ID 6; a mob without slots gives ID 1.
    source.m_physicalSourceTimecodeTrack =
        timecodeTrackFromMaster(masterTimecode, offsetSeconds, physicalMob.GetEditRate(), largestSlotID + 1);
}

void AAFAssetInfoExtractor::Impl::fillImportSourceInfo(AssetInfo& assetInfo, const MobIF& fileMob,
                                                       const TimeCode& masterTimecode, const Rational32& masterEditRate,
                                                       const Rational64& offsetSeconds) const
{
    // As for a file whose packages name no physical source: an import whose identifier is derived from the file's.
    constexpr std::size_t instanceByte = 13;
    constexpr std::uint8_t derivedInstance = 0xa1;
    constexpr std::uint8_t alternativeInstance = 0xa2;
    const MXF::SDK::Types::UMID32 fileMobID = fileMob.GetMobID().umid();
    MXF::SDK::Types::UMID32 derived = fileMobID;
    // Changes one byte, and switches to the second value if the first is already there, so the
    // result always differs from the file mob's own identifier. The same file mob yields the same
    // source identifier each time.
    derived[instanceByte] = derived[instanceByte] == derivedInstance ? alternativeInstance : derivedInstance;

    SourceInfo& source = assetInfo.m_sourceInfo;
    source.m_physicalSourceID = derived;
    source.m_physicalSourceDescriptor = SourceInfo::ImportDescriptor;
    // No physical slots are listed for an import, so ID 1 cannot collide with one. The track's
    // rate is the master's edit rate.
    source.m_physicalSourceTimecodeTrack = timecodeTrackFromMaster(masterTimecode, offsetSeconds, masterEditRate, 1);
}

std::shared_ptr<PhysicalSourceTimecodeTrackInfo>
AAFAssetInfoExtractor::Impl::timecodeTrackFromMaster(const TimeCode& masterTimecode, const Rational64& offsetSeconds,
                                                     const Rational32& editRate, SlotID trackID) const
{
    // Two rates are in play: the offset is counted at the master timecode's rate, while editRate
    // is merely recorded on the new track.
    const std::optional<Rational32> masterTCRate = masterTimecode.GetEditRate();
    KIV_ENFORCE(masterTCRate.has_value(), InvalidFormat, L"MasterMob timecode doesn't have Edit Rate set.");
    const std::int64_t units = Core::convertSecondsToUnits(offsetSeconds, reduced(*masterTCRate));
    // Must precede the subtraction below, which would otherwise go below zero. A master position
    // of 90000 with an offset of 250 gives 89750; a position of 250 gives exactly 0 and is still
    // accepted; 249 throws.
    if (masterTimecode.Position64() < units)
        KIV_THROW(InvalidValue,
                  L"MasterMob timecode counter '"
                      << masterTimecode.Position64()
                      << L"' needs to be bigger than or equal to the offset from Master to Physical Mob '" << units
                      << L"'. The AAF gives the clip's source no timecode of its own, so the source's is counted back "
                         L"from the master clip's by the "
                      << units
                      << L" edit units at which the clip starts in its source, and would start before 00:00:00:00: "
                         L"the AAF needs a timecode track in its physical source mob, or a master mob timecode of "
                      << units << L" frames or more.");
    auto timecodeTrack = std::make_shared<PhysicalSourceTimecodeTrackInfo>();
    timecodeTrack->m_editRate = reduced(editRate);
    timecodeTrack->m_timecode = convertTimecode(masterTimecode - units);
    timecodeTrack->m_trackID = trackID;
    timecodeTrack->m_physicalTrackNumber = 1;
    return timecodeTrack;
}

void AAFAssetInfoExtractor::Impl::fillTaggedValues(AssetInfo& assetInfo, const MobIF& masterMob) const
{
    // Integer attributes come first, as decimal text, then the strings. A name present in both
    // groups gives two entries.
    for (const auto& [name, value] : masterMob.GetIntAttributes(userAttributeGroup))
        assetInfo.m_taggedValues.emplace_back(name, std::to_wstring(value));
    for (const auto& [name, value] : masterMob.GetStringAttributes(userAttributeGroup)) {
        // A pair is dropped only when both halves are empty; a name without a value, or a value
        // without a name, is kept.
        if (!name.empty() || !value.empty())
            assetInfo.m_taggedValues.emplace_back(name, value);
    }
}

void AAFAssetInfoExtractor::Impl::fillMaterialName(AssetInfo& assetInfo, const MobIF& masterMob) const
{
    // An unnamed master mob leaves whatever material name the AssetInfo already has.
    if (const std::wstring name = masterMob.GetName(); !name.empty())
        assetInfo.m_materialName = name;
}

EssenceTrackInfo_ptr AAFAssetInfoExtractor::Impl::createTrackInfo(const TrackIndex& track,
                                                                  const Descriptors::FileDescriptor& descriptor,
                                                                  const Rational32& fileMobEditRate,
                                                                  AssetInfo& assetInfo) const
{
    EssenceTrackInfo_ptr info;
    // The concrete class chosen here decides which fields the later steps can fill; a track that
    // is none of the three kinds is rejected before anything is allocated.
    if (IsVideoTrack(track))
        info = std::make_shared<PictureTrackInfo>();
    else if (IsAudioTrack(track))
        info = std::make_shared<SoundTrackInfo>();
    else if (IsDataTrack(track))
        info = std::make_shared<DataTrackInfo>();
    else
        KIV_THROW(InvalidFormat, L"Track: " << track.number << L" is not supported.");

    info->m_editRate = reduced(fileMobEditRate);
    TrackMCAData mcaData;
    // Fills the track and, separately, any multichannel-audio labels found in the descriptor. It
    // has to run before the labels are added below, since add receives the track itself.
    fillTrackInfo(*info, mcaData, descriptor);
    if (const auto* sound = dynamic_cast<const SoundTrackInfo*>(info.get()); sound && !mcaData.empty()) {
        // The shared label container is created with the first labelled sound track and reused by
        // later ones, so an asset without labels keeps a null pointer.
        if (!assetInfo.m_multiChannelAudioInfo)
            assetInfo.m_multiChannelAudioInfo = std::make_shared<MultiChannelAudioInfo>();
        assetInfo.m_multiChannelAudioInfo->add(*sound, mcaData);
    }
    return info;
}

void AAFAssetInfoExtractor::Impl::addSourceSlotIDs(const FileMobIF& fileMob, SlotID fileSlotID,
                                                   EssenceTrackInfo& track) const
{
    bool sourceClipFound = false;
    for (const MediaSegment& mediaSegment : fileMob.GetSegments(fileSlotID)) {
        // A list of mono slots takes priority over the single slot ID, which is then not looked
        // at. Lists add up across segments: {1, 2} followed by {3, 4} gives 1, 2, 3, 4.
        if (!mediaSegment.monoSourceSlotIDs.empty()) {
            track.m_physicalSourceTrackIDs.insert(track.m_physicalSourceTrackIDs.end(),
                                                  mediaSegment.monoSourceSlotIDs.begin(),
                                                  mediaSegment.monoSourceSlotIDs.end());
            sourceClipFound = true;
            continue;
        }
        // Segments without a source are passed over before the checks below, so they do not count
        // as a second source clip.
        if (mediaSegment.sourceMobSlotID == MediaSegment::noSourceSlot)
            continue;
        // A single slot ID is accepted only if no earlier segment has supplied a source.
        KIV_ENFORCE(sourceClipFound == false, OperationNotAllowed,
                    L"Expecting one and only one segment on each PhysicalSourceMob track.");
        // Slot 0 is a reference to a mono slot list, and such a list was already ruled out above,
        // so there is nothing left to link the track to.
        KIV_ENFORCE(mediaSegment.sourceMobSlotID != 0, InvalidFormat,
                    L"Expecting MonoSourceSlotIDs property to be present as SourceMobSlotID is '0'");
        track.m_physicalSourceTrackIDs.push_back(mediaSegment.sourceMobSlotID);
        sourceClipFound = true;
    }
}

} // namespace Vantrel::AAF
