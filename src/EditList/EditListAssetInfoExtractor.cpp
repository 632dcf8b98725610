#include "EditList/EditListAssetInfoExtractor.h"

#include "EditList/EditClip.h"
#include "EditList/EditClipSource.h"
#include "EditList/EditListAssetInfoExtractorImpl.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditListMediaSession.h"
#include "EditList/EditTrack.h"
#include "EditList/Mezzanine/EditListInfoMezzanine.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Utilities/WarningQueue.h"
#include "platform/AAF/Types/Exceptions.h"

#include <map>

namespace Vantrel::EditList {

AssetInfo_ptr EditListAssetInfoExtractor::Impl::extract(const MediaSessionInternal& session, bool extractionFlag)
{
    const auto* editListSession = dynamic_cast<const EditListMediaSession*>(&session);
    KIV_ENFORCE(editListSession != nullptr, InvalidState,
                L"EditListAssetInfoExtractor must be used with an EditListMediaSession instance.");
    EditListReadingObjectsContainer& container = editListSession->getContainer();

    // The container and its session manager hold the list from here on; what follows changes that same object.
    const EditListInfo_ptr editList = extractEditListInfo(*editListSession, container, extractionFlag);
    KIV_ENFORCE(editList != nullptr, InvalidState,
                L"EditListAssetInfoExtractor was unable to extract EditListInfo from the given session.");
    editList->normalize();

    // Sources of single clips are resolved before the mezzanine, which then sees their media as it plays.
    const bool single = allTracksHaveASingleClip(*editList);
    if (single)
        substituteSourcesWithReferencedMediaFiles(*editListSession, *editList, {});

    AssetInfo_ptr result;
    std::vector<IEditSourceOverrideRule_ptr> overrideRules;
    const IMediaAsset* const target = session.jobDefinition().targetAsset();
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
            auto [entry, isNew] = resolved.try_emplace(clip->source()->id());
            if (isNew)
                entry->second = std::make_shared<EditClipSource>(session, clip->source(), rules);
            clip->setSource(entry->second);
        }
    }
}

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
    } catch (const Moravel::Exceptions::BaseException& failure) {
        KIV_THROW(MoravelException, failure.what());
    }
    m_impl->passAccumulatedWarnings();
    return result;
}

void EditListAssetInfoExtractor::setEventNotifier(IEventNotifier* notifier, std::int64_t /*hangDetectionMilliseconds*/)
{
    m_impl->m_eventNotifier = notifier;
}

void EditListAssetInfoExtractor::setIgnoreTargetAsset(bool ignore)
{
    m_impl->m_ignoreTargetAsset = ignore;
}

} // namespace Vantrel::EditList
