/*
 * Turns an IMF package into an asset description and an edit list. `extract` checks the input,
 * parses the composition and the asset maps, has them resolved into an edit list, and fills the
 * description from that list. The order counts: the physical source copies the start timecode, so
 * it follows it; the mezzanine is cloned from the filled description; and the edit list is trimmed
 * only after the duration has been taken, so the returned description keeps the untrimmed length.
 */
#include "IMF/IMFAssetInfoExtractor.h"

#include "EditList/EditClip.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditListReadingObjectsContainer.h"
#include "EditList/EditTrack.h"
#include "Handlers/AssetInfoHandler.h"
#include "IMF/IMFComposition.h"
#include "Jobs/InputFiles.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Utilities/FeatureRegistry.h"
#include "platform/IMF/Exceptions.h"
#include "platform/MXF/Types/Platform.h"

#include <Vantrel/Features.h>

namespace Vantrel::IMF {
namespace {

using Rational64 = MXF::SDK::Templates::Rational<long long>;
namespace SDK = ::IMF::SDK;

// The cast works on an address, so a container of another type gives null instead of throwing. A
// missing container and one of the wrong type thus reach the caller as the same result.
const EditList::EditListReadingObjectsContainer* editListContainerOf(const MediaSessionInternal& session)
{
    try {
        return dynamic_cast<const EditList::EditListReadingObjectsContainer*>(&session.getContainer());
    } catch (const Exceptions::NotImplemented&) {
        return nullptr; // A session without any container.
    }
}

std::wstring rationalText(const Rational64& value)
{
    return std::to_wstring(value.numerator()) + L"/" + std::to_wstring(value.denominator());
}

/// The longest clip, warning of every length that differs from the longest so far.
Rational64 durationOf(const EditList::EditListInfo& editList, AssetInfo& result)
{
    // Marks that no clip has been seen yet. An edit list without tracks returns this -1/1
    // unchanged.
    const Rational64 undefined(-1, 1);
    Rational64 duration = undefined;
    for (std::size_t index = 0; index < editList.tracksCount(); ++index) {
        const EditList::EditTrack_const_ptr track = editList.track(index);
        // Only clip 0 is read below, so a further clip would be missing from both the duration and
        // the track list.
        KIV_REQUIRE(
            track->clipsCount() == 1, InvalidStructure,
            L"IMFAssetInfoExtractor doesn't support CompositionPlaylist sequences having more than 1 resource.");
        const EditList::EditClip_const_ptr clip = track->clip(0);
        const Rational64 length = clip->length();
        const bool isUndefined =
            duration.numerator() == undefined.numerator() && duration.denominator() == undefined.denominator();
        const bool isSame =
            duration.numerator() == length.numerator() && duration.denominator() == length.denominator();
        // With lengths 10/1, 12/1 and 10/1, the first is taken silently, the second warns and
        // raises the duration to 12/1, and the third warns again but leaves it at 12/1.
        if (isUndefined) {
            duration = length;
        } else if (!isSame) {
            VANTREL_LOG_WARN(
                L"Mismatch detected in track file duration from different IMF MXF Component single essence "
                L"files. It was first detected as "
                << rationalText(duration) << L" and current track is reporting " << rationalText(length)
                << L". Keeping the largest value.");
            if (duration < length)
                duration = length;
        }
        // One track is added per edit track, in the same order. It is a clone, so the description
        // does not share the track object that the clip's source holds.
        result.m_tracks.push_back(clip->sourceEssenceTrack()->clone());
    }
    return duration;
}

// Reads the edit rate and the start timecode from `result` as it stands, so it must run after the
// start timecode has been set.
void describePhysicalSource(AssetInfo& result)
{
    auto timecodeTrack = std::make_shared<PhysicalSourceTimecodeTrackInfo>();
    timecodeTrack->m_trackID = 1;
    timecodeTrack->m_physicalTrackNumber = 1;
    timecodeTrack->m_editRate = AssetInfoHandler::computeEditRate(result);
    timecodeTrack->m_timecode = result.m_startTimecode;
    result.m_sourceInfo.m_physicalSourceTimecodeTrack = std::move(timecodeTrack);
    result.m_sourceInfo.m_physicalSourceDescriptor = SourceInfo::ImportDescriptor;
    result.m_sourceInfo.m_physicalSourceID = MXF::SDK::Types::UMID32();
}

/// What `read` gives of a document of the package: the IMF layer knows elements and ids, not the file, and a host that
/// reads many packages must learn which document was refused.
template <typename Read>
auto readNamingTheFile(const std::wstring& file, Read read) -> decltype(read())
{
    try {
        return read();
    } catch (...) {
        Kiv::Exceptions::rethrowNamingTheFile(file);
    }
}

} // namespace

IMFAssetInfoExtractor::IMFAssetInfoExtractor() : m_impl(std::make_unique<Impl>())
{
    // Checked once, at construction; `extract` does not look at the toggle again.
    if (!Utilities::isFeatureActive(Utilities::Features::ENABLE_IMF))
        KIV_THROW(OperationNotAllowed,
                  L"IMF package reading is experimental and not enabled in the default configuration settings. Please "
                  L"check the ENABLE_IMF toggle for more information.");
}

// Defined here and not in the header, because `unique_ptr` needs the complete `Impl` to destroy it
// and the header only declares that class.
IMFAssetInfoExtractor::~IMFAssetInfoExtractor() = default;

void IMFAssetInfoExtractor::setEventNotifier(IEventNotifier* notifier, std::int64_t notificationPeriod)
{
    // The pointer is kept without ownership, so the notifier has to outlive the extractions that
    // use it. With null, the track-file extractors are given no notifier.
    m_impl->m_eventNotifier = notifier;
    m_impl->m_notificationPeriod = notificationPeriod;
}

AssetInfo_ptr IMFAssetInfoExtractor::extract(const MediaSessionInternal& session, bool extractionFlag)
{
    const auto* const objectsContainer = editListContainerOf(session);
    KIV_ENFORCE(objectsContainer != nullptr, InvalidState,
                L"IMFAssetInfoExtractor requires MediaSession that holds EditListReadingObjectsContainer.");
    // The session hands out its container as const, yet the extraction registers sources in it and
    // stores its results there.
    auto& container = const_cast<EditList::EditListReadingObjectsContainer&>(*objectsContainer);
    // The cast gives null both for a job without an input asset and for an asset of another kind,
    // so one check refuses both.
    const auto* const fileBasedAsset = dynamic_cast<const FileBasedAsset*>(session.jobDefinition().inputAsset());
    KIV_REQUIRE(fileBasedAsset != nullptr, OperationNotAllowed,
                L"IMFAssetInfoExtractor requires a FileBasedAsset as input.");
    KIV_REQUIRE(fileBasedAsset->assetKind() == AssetKind::IMF_MEDIA_ASSET, OperationNotAllowed,
                L"IMFAssetInfoExtractor can only be used to read information from the IMF package asset.");
    const wchar_t* const metaFilePath = fileBasedAsset->metaFilePath();
    KIV_REQUIRE(metaFilePath != nullptr && *metaFilePath != 0, InvalidValue,
                L"IMF package asset shall have non-empty MetaFilePath.");
    // Must be set before `extractComposition` runs, since track-file paths are resolved inside
    // this folder. For `/pkg/cpl.xml` it is `/pkg`.
    m_impl->m_cplFolder = MXF::SDK::Platform::pathOf(metaFilePath).parent_path();

    try {
        const SDK::Metadata::CPL::CompositionPlaylist cpl =
            readNamingTheFile(metaFilePath, [&] { return SDK::Metadata::CPL::CompositionPlaylist(metaFilePath); });
        // Without media file paths this stays empty. That is not refused here: the lookup of the
        // first track file then fails with `NotFound`.
        AssetMaps assetMaps(fileBasedAsset->mediaFilePathsCount());
        for (std::size_t index = 0; index < assetMaps.size(); ++index) {
            const wchar_t* const path = fileBasedAsset->mediaFilePath(index);
            if (path == nullptr || *path == 0)
                KIV_THROW(InvalidValue, L"IMF package asset has empty MediaFilePath at index '" << index << L"'.");
            assetMaps[index] = {path, readNamingTheFile(path, [&] {
                                    return SDK::Core::makeIMFSDKPtr<const SDK::Metadata::AM::AssetMap>(path);
                                })};
        }

        auto result = std::make_shared<AssetInfo>();
        result->m_containerKind = AssetKind::IMF_MEDIA_ASSET;
        // The resources of the composition and where the asset maps place them: the package's refusal names it by
        // its composition, unless it names one of its documents already.
        EditList::EditListInfo_ptr editList;
        try {
            editList = m_impl->extractComposition(container, cpl, assetMaps, extractionFlag, *result);
            result->m_startTimecode = editList->startTimeCode();
            // Besides giving the duration, this call appends the composition's tracks to `result`.
            result->m_duration = durationOf(*editList, *result);
        } catch (...) {
            rethrowNamingTheInput(session.jobDefinition());
        }
        describePhysicalSource(*result);

        // Copied before the temporal adjustment, which is meant for the mezzanine format alone;
        // `result` goes back to the caller without it.
        const AssetInfo_ptr mezzanine = result->clone();
        AssetInfoHandler::adjustTemporalProperties(*mezzanine, session, false);

        if (const InputMediaCut_ptr cut = session.jobDefinition().cutInfo()) {
            Core::TimeRange range(*cut, true);
            // Puts the cut on the composition's edit units, which at 25/1 are 1/25 s long.
            // `extractComposition` has already accepted this rate, so it is not refused for the
            // first time here.
            range.align(compositionRateOf(cpl));
            editList->trim(range.start(), range.length());
        }
        // Stored only once all earlier steps have succeeded. After a failure the container gets
        // neither the edit list nor the mezzanine format from this call, though track files may
        // already be registered with its session manager.
        container.setEditListInfo(editList);
        container.setMezzanineFormat(mezzanine);
        return result;
    } catch (const SDK::Exceptions::IMFSDKException& exception) {
        // Callers see the library's own exception type; only the text of the SDK exception is
        // carried over. Exceptions of other types pass through unchanged.
        KIV_THROW(IMFException, exception.what());
    }
}

} // namespace Vantrel::IMF
