/*
 * Turns an edit-list session into the asset information that describes the whole composition.
 * Impl::extract reads and normalizes the edit list, refuses clips whose media cannot be located or
 * whose source channels collide, swaps the clips' sources for EditClipSource objects and lets
 * EditListInfoMezzanine compute the common format, to which fillSourceInfo adds the physical
 * source. These steps work on one shared list, so their order matters: the checks see the sources
 * as read, and the swap comes before or after the mezzanine depending on how many clips the tracks
 * hold.
 */
#include "EditList/EditListAssetInfoExtractor.h"

#include "EditList/EditClip.h"
#include "EditList/EditClipSource.h"
#include "EditList/EditListAssetInfoExtractorImpl.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditListInfoIterator.h"
#include "EditList/EditListMediaSession.h"
#include "EditList/EditTrack.h"
#include "EditList/Mezzanine/EditListInfoMezzanine.h"
#include "EditList/TimelineSection.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Text.h"
#include "Model/AssetInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Utilities/QVPathUtils.h"
#include "Utilities/WarningQueue.h"
#include "platform/AAF/Descriptors/Descriptors.h"
#include "platform/AAF/Mobs/SourceMobs.h"
#include "platform/AAF/Types/Exceptions.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>

#include <algorithm>
#include <map>

namespace Vantrel::EditList {

namespace {

// Gives the start of an error message: it ends in a comma so that the caller goes on with the
// verb. The clip must have a source, whose ID is read without a check; a missing material name
// becomes an empty text between the quotes.
std::wstring clipName(const EditListInfo& editList, std::size_t trackIndex, std::size_t clipIndex)
{
    const EditTrack_const_ptr track = editList.track(trackIndex);
    const EditClip_const_ptr clip = track->clip(clipIndex);
    const AssetInfo_const_ptr source = clip->sourceAsset();
    return KIV_TEXT(L"The clip at index '"
                    << clipIndex << L"' of " << editTrackName(*track, trackIndex) << L", of master clip '"
                    << (source && source->m_materialName ? *source->m_materialName : L"") << L"' ("
                    << clip->source()->id().to_string() << L"),");
}

/// What a file mob says of where its media lies, for a clip whose media cannot be found.
std::wstring unlocatedMedia(const Moravel::ContainerIF* container, const MXF::SDK::Types::UMID32& fileMobID)
{
    // A null container and a mob that is not a file mob both give null here, and end in the same
    // text as a file mob without a locator.
    const auto* fileMob =
        container ? dynamic_cast<const Moravel::FileMobIF*>(container->GetMob(Moravel::MobID(fileMobID))) : nullptr;
    const std::optional<std::wstring> locator =
        fileMob ? Moravel::Descriptors::locatorAt(fileMob->GetDescriptor(), 0) : std::nullopt;
    if (!locator || locator->empty())
        return L"which has no locator";
    return L"whose locator '" + *locator + L"' names no file by a path or a file URL, absolute or relative to the AAF,";
}

/// The media of a clip is found as its sections start; a clip that could never be found is refused before then.
/// Plug-in media needs no file.
void refuseUnlocatedClips(const EditListInfo& editList, const NetworkLocatorMap& locators,
                          const Moravel::ContainerIF* container)
{
    for (std::size_t trackIndex = 0; trackIndex < editList.tracksCount(); ++trackIndex) {
        const EditTrack_const_ptr track = editList.track(trackIndex);
        for (std::size_t clipIndex = 0; clipIndex < track->clipsCount(); ++clipIndex) {
            const EditClip_const_ptr clip = track->clip(clipIndex);
            const AssetInfo_const_ptr source = clip->sourceAsset();
            const EssenceTrackInfo_const_ptr played = clip->sourceEssenceTrack();
            // The track played is null for a filler and for an index that names no track. When it
            // is set, the source's asset exists too, so reading its kind after the first test
            // cannot meet null. A path on the track or an entry in the locator map is enough to
            // pass; whether the file exists is not looked at.
            if (!played || source->m_containerKind != AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET ||
                !played->m_mediaFile.empty() || locators.contains(played->m_packageUID))
                continue;
            KIV_THROW(InvalidElement, clipName(editList, trackIndex, clipIndex)
                                          << L" plays the file mob '" << played->m_packageUID.toString() << L"', "
                                          << unlocatedMedia(container, played->m_packageUID)
                                          << L" and which the locator map does not name.");
        }
    }
}

bool shareAChannel(const EditClip& one, const EditClip& other)
{
    if (one.sourceTrackIndex() != other.sourceTrackIndex())
        return false;
    // An empty list means the whole track, which overlaps with any choice of channels. Otherwise
    // one common channel is enough: 1 and 2 against 2 and 3 collide, 1 against 2 does not.
    if (one.monoChannelIDCount() == 0 || other.monoChannelIDCount() == 0)
        return true;
    return std::ranges::any_of(one.monoChannelIDs(), [&](std::uint32_t channel) {
        return std::ranges::count(other.monoChannelIDs(), channel);
    });
}

/// Clips of one source that start together in the source and on the timeline are read by one inner chain, which
/// can hand each channel of the source to one track only.
void refuseSharedSourceChannels(const EditListInfo_const_ptr& editList)
{
    EditListInfoIterator sections(editList);
    while (const TimelineSection_ptr section = sections.nextSection()) {
        for (const TimelineSectionSource_ptr& source : section->newSources()) {
            if (source->isFill())
                continue;
            const std::map<std::uint64_t, std::uint64_t>& clips = source->clipIndexes();
            for (auto one = clips.begin(); one != clips.end(); ++one) {
                // Starting after the first clip compares each pair once: tracks 0, 1 and 2 give 0
                // with 1, 0 with 2 and 1 with 2. As the map is ordered by track, the message leads
                // with the clip on the higher track.
                for (auto other = std::next(one); other != clips.end(); ++other) {
                    if (!shareAChannel(*editList->track(one->first)->clip(one->second),
                                       *editList->track(other->first)->clip(other->second)))
                        continue;
                    KIV_THROW(OperationNotAllowed,
                              clipName(*editList, other->first, other->second)
                                  << L" plays the same source channels as the clip at index '" << one->second
                                  << L"' of " << editTrackName(*editList->track(one->first), one->first)
                                  << L". Referencing same source channels in different tracks is not supported.");
                }
            }
        }
    }
}

/// The composition's AAF as a local path, or an empty text where the job names none.
std::wstring compositionPath(const MediaSessionInternal& session)
{
    const auto* asset = dynamic_cast<const FileBasedAsset*>(session.jobDefinition().inputAsset());
    if (!asset || !asset->metaFilePath())
        return L"";
    return Utilities::QVPathUtils::decodeIfFileURL(asset->metaFilePath());
}

} // namespace

AssetInfo_ptr EditListAssetInfoExtractor::Impl::extract(const MediaSessionInternal& session, bool extractionFlag)
{
    // The cast doubles as the precondition check: a session of another type is refused before any
    // container is touched.
    const auto* editListSession = dynamic_cast<const EditListMediaSession*>(&session);
    KIV_ENFORCE(editListSession != nullptr, InvalidState,
                L"EditListAssetInfoExtractor must be used with an EditListMediaSession instance.");
    EditListReadingObjectsContainer& container = editListSession->getContainer();

    // The container and its session manager hold the list from here on; what follows changes that same object.
    EditListInfo_ptr editList;
    try {
        editList = extractEditListInfo(*editListSession, container, extractionFlag);
        KIV_ENFORCE(editList != nullptr, InvalidState,
                    L"EditListAssetInfoExtractor was unable to extract EditListInfo from the given session.");
        // Normalized before the checks, so the clip indexes in their messages count the clips of
        // the normalized list.
        editList->normalize();
        // Both checks run before any source is swapped, so sourceAsset answers from the sources as
        // read, without the session that an EditClipSource would borrow.
        refuseUnlocatedClips(*editList, editListSession->locatorMap(), m_containerIF.get());
        if (editList->tracksCount() > 0)
            refuseSharedSourceChannels(editList);
    } catch (...) {
        // The composition's reader and the checks of what it plays know slots and mobs, not the file: a host that
        // reads many compositions must learn which one was refused.
        const std::wstring composition = compositionPath(session);
        if (composition.empty())
            Kiv::Exceptions::normalizeAndRethrowCurrentException();
        Kiv::Exceptions::rethrowNamingTheFile(composition);
    }

    // Sources of single clips are resolved before the mezzanine, which then sees their media as it plays.
    const bool single = allTracksHaveASingleClip(*editList);
    // The rules are empty here because they come from the mezzanine, which is computed only
    // afterwards.
    if (single)
        substituteSourcesWithReferencedMediaFiles(*editListSession, *editList, {});

    AssetInfo_ptr result;
    std::vector<IEditSourceOverrideRule_ptr> overrideRules;
    const IMediaAsset* const target = session.jobDefinition().targetAsset();
    // Without a target, or when told to ignore it, the format comes from the edit list alone; the
    // container is then given no mezzanine format here, and there are no override rules.
    if (!target || m_ignoreTargetAsset) {
        result = EditListInfoMezzanine(*editList).assetInfo();
    } else {
        const EditListInfoMezzanine mezzanine(*editList, *target);
        result = mezzanine.assetInfo();
        container.setMezzanineFormat(result);
        overrideRules = mezzanine.sourceOverrideRules();
    }
    KIV_ENFORCE(result != nullptr, InvalidState,
                L"EditListAssetInfoExtractor was unable to compute the Mezzanine format for the extracted "
                L"EditListInfo.");

    // At least one track has several clips. The mezzanine was computed from the sources as read,
    // and its rules now go to every new source, which applies them when it is first extracted.
    if (!single)
        substituteSourcesWithReferencedMediaFiles(*editListSession, *editList, overrideRules);
    fillSourceInfo(*result, *editList);
    return result;
}

void EditListAssetInfoExtractor::Impl::passAccumulatedWarnings() const
{
    Utilities::WarningHelper::passAccumulatedWarnings(m_eventNotifier);
}

bool EditListAssetInfoExtractor::Impl::allTracksHaveASingleClip(const EditListInfo& editList)
{
    for (std::size_t index = 0; index < editList.tracksCount(); ++index) {
        // Fillers count as clips, so a clip followed by a filler makes two. Empty tracks and a
        // list without tracks leave the answer true.
        if (editList.track(index)->clipsCount() > 1)
            return false;
    }
    return true;
}

void EditListAssetInfoExtractor::Impl::substituteSourcesWithReferencedMediaFiles(
    const EditListMediaSession& session, EditListInfo& editList, const std::vector<IEditSourceOverrideRule_ptr>& rules)
{
    // All clips of one source share one resolved source, so that its media is described and registered once.
    std::map<EditSourceID, IEditSource_ptr> resolved;
    for (std::size_t trackIndex = 0; trackIndex < editList.tracksCount(); ++trackIndex) {
        const EditTrack_ptr& track = editList.track(trackIndex);
        for (std::size_t clipIndex = 0; clipIndex < track->clipsCount(); ++clipIndex) {
            const EditClip_ptr& clip = track->clip(clipIndex);
            if (clip->isFiller())
                continue;
            // try_emplace adds a null entry for an ID met for the first time and leaves a known
            // one alone. For three clips with sources A, B and A, two objects are made and the
            // third clip gets the same one as the first.
            auto [entry, isNew] = resolved.try_emplace(clip->source()->id());
            if (isNew)
                entry->second = std::make_shared<EditClipSource>(session, clip->source(), rules);
            clip->setSource(entry->second);
        }
    }
}

// Describes the composition as an import with a null physical source ID, and gives it a timecode
// track that starts where the result does and counts at the edit list's rate. The result must
// therefore have its start timecode already.
void EditListAssetInfoExtractor::Impl::fillSourceInfo(AssetInfo& result, const EditListInfo& editList)
{
    auto timecodeTrack = std::make_shared<PhysicalSourceTimecodeTrackInfo>();
    timecodeTrack->m_trackID = 1;
    timecodeTrack->m_physicalTrackNumber = 1;
    timecodeTrack->m_editRate = editList.editRate();
    timecodeTrack->m_timecode = result.m_startTimecode;
    result.m_sourceInfo.m_physicalSourceDescriptor = SourceInfo::ImportDescriptor;
    result.m_sourceInfo.m_physicalSourceID = MXF::SDK::Metadata::Structural::DistiguishedValue::nullUMID32();
    result.m_sourceInfo.m_physicalSourceTimecodeTrack = std::move(timecodeTrack);
}

EditListAssetInfoExtractor::EditListAssetInfoExtractor() : m_impl(std::make_unique<Impl>()) {}

EditListAssetInfoExtractor::~EditListAssetInfoExtractor() = default;

AssetInfo_ptr EditListAssetInfoExtractor::extract(const MediaSessionInternal& session, bool extractionFlag)
{
    AssetInfo_ptr result;
    try {
        result = m_impl->extract(session, extractionFlag);
    } catch (const Moravel::Exceptions::BaseException&) {
        // Only exceptions of the Moravel library are converted here; others pass through
        // unchanged. This covers the steps of Impl::extract that lie outside its own handler, such
        // as the mezzanine.
        Kiv::Exceptions::normalizeAndRethrowCurrentException();
    }
    m_impl->passAccumulatedWarnings();
    return result;
}

void EditListAssetInfoExtractor::setEventNotifier(IEventNotifier* notifier, std::int64_t /*hangDetectionMilliseconds*/)
{
    // Set this before extract, which passes its accumulated warnings to the notifier. The second
    // argument has no effect.
    m_impl->m_eventNotifier = notifier;
}

void EditListAssetInfoExtractor::setIgnoreTargetAsset(bool ignore)
{
    m_impl->m_ignoreTargetAsset = ignore;
}

} // namespace Vantrel::EditList
