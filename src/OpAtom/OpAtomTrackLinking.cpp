/*
 * Links one atom file to the tracks that an asset description lists, replacing the matching entry
 * with a new track filled from the atom's own descriptor. linkMediaTrack chooses the atom's file
 * mob and looks for a track with the same package UID; failing that, it follows the file mob to
 * its physical source and compares track numbers and kinds. The set of unlinked positions is
 * shared between calls: a replaced track's position is erased, so a later atom cannot claim it
 * again. The result tells whether the atom is complete, not whether a track was found, as a
 * physical slot without a match is only logged.
 */
#include "OpAtom/OpAtomTrackLinking.h"

#include "AAF/BaseMoravelAssetInfoExtractorImpl.h"
#include "AAF/MPEG2BitRateDeduction.h"
#include "AAF/MoravelCommonUtils.h"
#include "AAF/SoundSampleSizeDeduction.h"
#include "AAF/VC3CompressionDeduction.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Model/DataTrackInfo.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "OpAtom/MoravelReadingObjectsContainer.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/Media/AVCIntraUtils.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Media/MediaIF.h"
#include "platform/AAF/Mobs/SourceMobs.h"

#include <Vantrel/Features.h>

#include <algorithm>
#include <cstring>

namespace Vantrel::OpAtom {

namespace Moravel = Moravel14::Zuvo::Generic;
using Moravel::ContainerIF;
using Moravel::FileMobIF;
using Moravel::MobID;
using Moravel::MobIF;
using Moravel::SlotID;

namespace {

/// The levels that the parameter sets, which are added to every RP 2027 frame, state.
constexpr std::uint32_t fullRangeWhite = 1023;

// Bundles references for the length of one linkMediaTrack call; it owns nothing and must not be
// stored.
struct LinkingContext {
    MoravelReadingObjectsContainer& container;
    const std::wstring& path;
    // Positions in assetInfo.m_tracks that still wait for an atom. They are indexes, so entries of
    // m_tracks must not be removed or reordered while linking goes on.
    UnlinkedTracks& unlinked;
    AssetInfo& assetInfo;
    const FileMobIF& fileMob;
};

// The result is compared with a physical track's type, so a kind not listed here can match only a
// physical track of unknown type.
TrackInfo::TrackType trackTypeOf(Moravel::TrackKind kind)
{
    switch (kind) {
    case Moravel::TrackKind::Picture: return TrackInfo::ASSETINFO_TRACKTYPE_PICTURE;
    case Moravel::TrackKind::Sound: return TrackInfo::ASSETINFO_TRACKTYPE_SOUND;
    case Moravel::TrackKind::Data: return TrackInfo::ASSETINFO_TRACKTYPE_DATA;
    default: return TrackInfo::ASSETINFO_TRACKTYPE_UNKNOWN; // as a track whose type was never set
    }
}

// The concrete class matters beyond storage: extractOpAtomTrackInfo and adjustTrackMetadata use
// dynamic casts on it to decide which picture or sound steps to run.
EssenceTrackInfo_ptr newTrackOfType(TrackInfo::TrackType type)
{
    switch (type) {
    case TrackInfo::ASSETINFO_TRACKTYPE_PICTURE: return std::make_shared<PictureTrackInfo>();
    case TrackInfo::ASSETINFO_TRACKTYPE_SOUND: return std::make_shared<SoundTrackInfo>();
    case TrackInfo::ASSETINFO_TRACKTYPE_DATA: return std::make_shared<DataTrackInfo>();
    default: KIV_THROW(InvalidElement, L"Unexpected track type: " << static_cast<int>(type) << L".");
    }
}

const FileMobIF& getFileMob(const ContainerIF& container, const std::wstring& path)
{
    const std::vector<MobID> ids = container.GetFileMobIDs();
    // A single ID is taken as it is, without creating media to confirm it. Only with several does
    // the essence decide.
    if (ids.size() == 1) {
        if (!container.MobExists(ids.front()))
            KIV_THROW(InvalidElement, L"Mob with ID = " << ids.front().to_string() << L" is not a FileMob.");
        // The cast to a reference throws std::bad_cast if the mob is of another class, so a wrong
        // kind never gets through as null.
        return dynamic_cast<const FileMobIF&>(*container.GetMob(ids.front()));
    }
    if (ids.empty())
        KIV_THROW(InvalidElement, L"Expected at least one valid FileMob in the Atom media file: " << path);

    // The file mob is the one that the essence belongs to.
    const std::unique_ptr<Moravel::MediaIF> media = container.CreateMedia();
    if (!media)
        KIV_THROW(InvalidElement, L"Unable to retrieve MediaIF instance from Atom media file: " << path);
    const FileMobIF* found = nullptr;
    for (const MobID& id : ids) {
        // IDs without a mob in this file are passed over, as are file mobs that the essence does
        // not belong to.
        if (!container.MobExists(id) || id != media->GetFileMobID())
            continue;
        // The search goes on after a hit, so that an ID listed twice is reported instead of the
        // first one being taken silently.
        if (found)
            KIV_THROW(InvalidFormat, L"Found more than one FileMob in the Atom media file: " << path);
        found = dynamic_cast<const FileMobIF*>(container.GetMob(id));
    }
    if (!found)
        KIV_THROW(InvalidElement, L"Expected at least one valid FileMob in the Atom media file: " << path);
    return *found;
}

/// RP 2027 frames carry parameter sets that state full range, whatever the descriptor says.
void adjustTrackMetadata(EssenceTrackInfo& track, MoravelReadingObjectsContainer& container, const std::wstring& path)
{
    auto* picture = dynamic_cast<PictureTrackInfo*>(&track);
    // These tests need only the track's own fields and come first, so that other tracks return
    // without asking for the media.
    if (!picture || !PictureTrackInfoHandler::isAVCIntra(*picture) ||
        !Utilities::AVCIntraUtils::rp2027Constrained(*picture))
        return;

    const Moravel::MediaIF& media = *container.getMediaIF(path, false);
    // The size of sample 0 is read below, so a file that has no samples yet leaves the track as
    // the descriptor describes it.
    if (media.GetSampleCount() < 1)
        return;
    const std::uint64_t classSize = Utilities::AVCIntraUtils::computeRP2027AVCFrameSize(
        picture->m_pictureEssenceEncoding, picture->m_displayHeight, picture->m_editRate);
    // The first sample stands for the whole file: only if its size is exactly the computed one are
    // the levels changed. Tracks without CDCI data, or already at full range, are left alone.
    if (media.GetSampleSize(0) != classSize || !picture->m_cdciData ||
        PictureTrackInfoHandler::isVideoFullRange(*picture))
        return;
    VANTREL_LOG_WARN(L"MoravelOpAtomAssetInfoExtractor fixing color levels for AVC-Intra media to signal Full Range to "
                     L"match inserted SPS/PPS headers.");
    // All three values change together: black becomes 0, and white and the colour range both
    // become 1023. Changing only some of them would leave a mixed description.
    picture->m_cdciData->m_blackRefLevel = 0;
    picture->m_cdciData->m_whiteRefLevel = fullRangeWhite;
    picture->m_cdciData->m_colorRange = fullRangeWhite;
}

EssenceTrackInfo_ptr extractOpAtomTrackInfo(const LinkingContext& context, const EssenceTrackInfo& structure)
{
    // The kind of track comes from the asset's entry, not from the atom, and an entry of unknown
    // type throws here before anything is changed.
    EssenceTrackInfo_ptr track = newTrackOfType(structure.m_trackType);
    track->m_editRate = structure.m_editRate;

    TrackMCAData labels;
    AAF::BaseMoravelAssetInfoExtractorImpl::fillTrackInfo(*track, labels, context.fileMob.GetDescriptor());
    if (auto* sound = dynamic_cast<SoundTrackInfo*>(track.get())) {
        // The media is passed as a function, so it is created only if the reconciliation asks for
        // it. With refresh false, repeated requests get the same cached object.
        AAF::reconcileSoundWithMedia(*sound, [&] { return context.container.getMediaIF(context.path, false); });
        if (SoundTrackInfoHandler::isPCMAudio(*sound))
            AAF::settleSampleSize(*sound, *context.container.getMediaIF(context.path, false));
    }
    // Labels are gathered for sound only. The asset's shared collection is created with the first
    // labelled track and added to by later ones, so an asset without labels keeps a null pointer.
    if (const auto* sound = dynamic_cast<const SoundTrackInfo*>(track.get()); sound && !labels.empty()) {
        auto& multiChannelAudio = context.assetInfo.m_multiChannelAudioInfo;
        if (!multiChannelAudio)
            multiChannelAudio = std::make_shared<MultiChannelAudioInfo>();
        multiChannelAudio->add(*sound, labels);
    }

    // The path and the package UID come from the atom; the track ID, physical references,
    // pre-charge and fillers are carried over from the old entry. A field of the asset's
    // description that must survive linking has to be copied here, or it is lost with that entry.
    track->m_mediaFile = context.path;
    track->m_trackID = structure.m_trackID;
    track->m_packageUID = context.fileMob.GetMobID().umid();
    track->m_physicalSourceTrackIDs = structure.m_physicalSourceTrackIDs;
    track->m_essencePreCharge = structure.m_essencePreCharge;
    track->m_preFillerLength = structure.m_preFillerLength;
    track->m_postFillerLength = structure.m_postFillerLength;
    if (auto* picture = dynamic_cast<PictureTrackInfo*>(track.get())) {
        const auto media = [&]() -> Moravel::MediaIF& { return *context.container.getMediaIF(context.path, false); };
        AAF::deduceVC3Compression(*picture, context.fileMob.GetDescriptor(), media, context.path);
        AAF::deduceMPEG2BitRate(*picture, media);
    }
    // Runs last because it reads the encoding, height, edit rate and colour data that the steps
    // above have put in place.
    adjustTrackMetadata(*track, context.container, context.path);
    return track;
}

void replaceTrack(const LinkingContext& context, UnlinkedTracks::iterator position)
{
    EssenceTrackInfo_ptr& track = context.assetInfo.m_tracks.at(*position);
    // The new track is built completely from the old one before the assignment, so an exception
    // leaves the old entry and its unlinked position as they were.
    track = extractOpAtomTrackInfo(context, *track);
    // The iterator is spent after this; callers must not advance or read it.
    context.unlinked.erase(position);
}

// Turns a track ID into the physical track itself. A reference to an ID that the source does not
// list throws, since it cannot be compared.
const PhysicalSourceTrackInfo& findPhysicalSourceMobTrack(const SourceInfo& sourceInfo, std::uint32_t trackID)
{
    for (const auto& track : sourceInfo.m_physicalSourceTracks) {
        if (track->m_trackID == trackID)
            return *track;
    }
    KIV_THROW(InvalidElement, L"Couldn't find matching track in PhysicalSourceMob tracks.");
}

/// One slot of the physical source fills at most one track.
void linkPhysicalSlotIdToMediaTrack(const LinkingContext& context, SlotID slotID, const MobIF& physicalMob)
{
    // The slot's ID in the atom is not compared with the asset's IDs; number and kind identify it
    // instead. Both are needed: for a sound slot with number 1, a track that refers to picture
    // track 1 is passed over, and the one that refers to sound track 1 is replaced.
    const std::uint32_t physicalTrackNumber = physicalMob.GetPhysicalTrackNumber(slotID);
    const TrackInfo::TrackType kind = trackTypeOf(physicalMob.GetSlotDataKind(slotID));

    for (auto position = context.unlinked.begin(); position != context.unlinked.end(); ++position) {
        const EssenceTrackInfo& track = *context.assetInfo.m_tracks.at(*position);
        // Checked as the loop reaches the track, so an unlinked track without references stops the
        // linking even if a later one would have matched.
        if (track.m_physicalSourceTrackIDs.empty())
            KIV_THROW(InvalidElement,
                      L"At least one PhysicalSourceMob track reference was expected for track with ID = "
                          << track.m_trackID);
        for (const std::uint32_t physicalTrackID : track.m_physicalSourceTrackIDs) {
            const PhysicalSourceTrackInfo& physical =
                findPhysicalSourceMobTrack(context.assetInfo.m_sourceInfo, physicalTrackID);
            if (physical.m_physicalTrackNumber == physicalTrackNumber && physical.m_trackType == kind) {
                replaceTrack(context, position);
                // Leaving at once keeps the slot to one track, and is also required because
                // replaceTrack has just erased the position that both loops depend on.
                return;
            }
        }
    }
    // No match is not an error: the unlinked positions stay as they were, and the caller finds the
    // track still waiting there.
    VANTREL_LOG_WARN(L"Couldn't link media file: '" << context.path << L"' to any of the AAF tracks.");
}

void validatePhysicalTimecode(const MobIF& physicalMob, const AssetInfo& assetInfo, const std::wstring& path)
{
    const auto& timecodeTrack = assetInfo.m_sourceInfo.m_physicalSourceTimecodeTrack;
    // The comparison needs a timecode track in the asset's description and the feature switched
    // on; without either, the atom's timecode is not looked at.
    if (!timecodeTrack || !Utilities::isFeatureActive(Utilities::Features::OPATOM_VALIDATE_PHYSICAL_TIMECODE_IDENTITY))
        return;
    const Moravel::TimeCode stored = physicalMob.GetTimeCode();
    MXF::SDK::Utils::TimeCode atom(static_cast<std::uint8_t>(stored.GetFPS()), stored.Position64(), stored.GetDrop());
    atom.maintainDayOverflowInFrameCounter(true);
    if (atom != timecodeTrack->m_timecode)
        KIV_THROW(InvalidElement, L"AAF Physical Source Mob Start TimeCode '"
                                      << timecodeTrack->m_timecode.toString(true, true)
                                      << L"' is different from OpAtom Physical Source Mob Start TimeCode '"
                                      << atom.toString(true, true) << L"' for container '" << path << L"'.");
}

void linkByPhysicalSource(const LinkingContext& context, const MobIF& physicalMob)
{
    const FileMobIF& fileMob = context.fileMob;
    // Only the first slot of the file mob is followed, and the checks below require it to have
    // physical references and exactly one segment.
    const SlotID essenceSlot = fileMob.GetSlotIDAt(0);
    const std::vector<SlotID> physicalMobTrackList = fileMob.GetPhysicalMobTrackList(essenceSlot);
    if (physicalMobTrackList.empty())
        KIV_THROW(InvalidElement, L"FileMob with ID '"
                                      << fileMob.GetMobID().to_string()
                                      << L"' is expected to have at least one physical source mob track reference.");
    const std::vector<Moravel::MediaSegment> fileMobSegments = fileMob.GetSegments(essenceSlot);
    if (fileMobSegments.size() != 1)
        KIV_THROW(InvalidElement, L"FileMob is expected to have exactly one segment (" << context.path << L").");

    // An empty list means that the segment refers to one slot, which is linked directly. Otherwise
    // the atom stands for several: with slots 2 and 3 listed, two tracks can be replaced, and both
    // then name this same file and package.
    const std::vector<SlotID>& monoSourceSlotIDs = fileMobSegments.front().monoSourceSlotIDs;
    if (monoSourceSlotIDs.empty()) {
        linkPhysicalSlotIdToMediaTrack(context, fileMobSegments.front().sourceMobSlotID, physicalMob);
        return;
    }
    // Checked before the first slot is linked: three slots against two physical tracks throw with
    // no track replaced.
    KIV_ENFORCE(
        physicalMobTrackList.size() == monoSourceSlotIDs.size(), InvalidElement,
        L"Expected matching number of mono source slot Ids in the fileMob segment with the number of physical Mob tracks that it points to.");
    // A match removes its position from the unlinked ones, so the next slot cannot take the same
    // track again.
    for (const SlotID slotID : monoSourceSlotIDs)
        linkPhysicalSlotIdToMediaTrack(context, slotID, physicalMob);
}

} // namespace

bool linkMediaTrack(MoravelReadingObjectsContainer& container, const std::wstring& path, UnlinkedTracks& unlinked,
                    AssetInfo& assetInfo)
{
    const ContainerIF& opened = *container.getMediaContainer(path);
    const LinkingContext context{container, path, unlinked, assetInfo, getFileMob(opened, path)};
    const MXF::SDK::Types::UMID32 fileMobID = context.fileMob.GetMobID().umid();
    const auto byPackage = std::find_if(unlinked.begin(), unlinked.end(), [&](std::size_t position) {
        return assetInfo.m_tracks.at(position)->m_packageUID == fileMobID;
    });

    // An atom made from a file may name no physical source; its file mob alone links it.
    const bool linksByPackageAlone = byPackage != unlinked.end() && opened.GetPhysicalMobIDs().empty();
    // This way returns before the physical source is looked up, so the timecode comparison does
    // not apply to such an atom.
    if (linksByPackageAlone) {
        replaceTrack(context, byPackage);
        return opened.IsComplete();
    }

    // The asset may give no physical source ID; the lookup then receives a null pointer in its
    // place.
    const auto& physicalSourceID = assetInfo.m_sourceInfo.m_physicalSourceID;
    const MobIF& physicalMob = *AAF::getMatchingPhysicalSourceMob(
        opened, physicalSourceID ? std::make_shared<MXF::SDK::Types::UMID32>(*physicalSourceID) : nullptr);
    // Comes before either way of linking, so a timecode that differs throws while the asset's
    // tracks are still unchanged.
    validatePhysicalTimecode(physicalMob, assetInfo, path);
    // A package match is preferred here too, though only once the physical source has been found
    // and checked. The iterator is still valid, as nothing has been erased since the search.
    if (byPackage != unlinked.end())
        replaceTrack(context, byPackage);
    else
        linkByPhysicalSource(context, physicalMob);
    return opened.IsComplete();
}

} // namespace Vantrel::OpAtom
