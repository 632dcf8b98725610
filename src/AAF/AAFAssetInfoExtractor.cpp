/*
 * Describes a master clip from an AAF container. The entries that take a session or an `IAAFFile`
 * open the container, keep it in `m_impl` and hand it to the entry that takes an open container.
 * That one fills the description, has it fixed, and passes on the queued warnings. The setters
 * store their values in the same `m_impl`, so they must come before the extraction that they are
 * to affect.
 */
#include "AAF/AAFAssetInfoExtractor.h"

#include "AAF/AAFAssetInfoExtractorImpl.h"
#include "AAF/MoravelCommonUtils.h"
#include "Handlers/AssetInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Model/AssetInfo.h"
#include "Utilities/QVPathUtils.h"
#include "Utilities/WarningQueue.h"
#include "platform/AAF/Helper.h"
#include "platform/AAF/Types/Exceptions.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>

namespace Vantrel::AAF {

using Utilities::QVPathUtils;

namespace {

/// Failures of the AAF layer become `MoravelException`, but for those of reading or writing a file, which become
/// `IOError`; the library's own pass as they are.
template <class Work>
AssetInfo_ptr translatingFailures(Work&& work)
{
    // Only exceptions derived from the AAF layer's base class are translated; the rethrow leaves
    // this function, so no path ends without a result.
    try {
        return work();
    } catch (const Moravel::Exceptions::BaseException&) {
        Kiv::Exceptions::normalizeAndRethrowCurrentException();
    }
}

/// The AAF of a master clip, as a local path.
std::wstring aafPathOf(const MediaSessionInternal& mediaSession)
{
    // A job without cut info passes, as does an in point of 0; only a negative one is refused.
    KIV_ENFORCE(mediaSession.jobDefinition().cutInfo().get() == nullptr ||
                    Core::toRational64(mediaSession.jobDefinition().cutInfo()->m_inPoint) >= 0,
                InvalidValue, L"Cut point should be >= 0");
    // The cast gives null for an asset of another type and for no asset at all, so one check
    // covers both.
    const auto* fileBasedAsset = dynamic_cast<const FileBasedAsset*>(mediaSession.jobDefinition().inputAsset());
    KIV_ENFORCE(fileBasedAsset != nullptr, OperationNotAllowed,
                L"AAFAssetInfoExtractor requires a FileBasedAsset as input.");
    KIV_ENFORCE(fileBasedAsset->assetKind() == FileBasedAsset::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET ||
                    fileBasedAsset->assetKind() == FileBasedAsset::OZMFI_LINKED_MASTER_CLIP_MEDIA_ASSET ||
                    fileBasedAsset->assetKind() == FileBasedAsset::ZUVO_MASTER_CLIP_MEDIA_ASSET,
                InvalidFormat, "The media asset is not from OZM/OZM|FI/OpAtom type");

    // An asset without a meta file gives a null path.
    const wchar_t* const metaFilePath = fileBasedAsset->metaFilePath() ? fileBasedAsset->metaFilePath() : L"";
    KIV_ENFORCE(!QVPathUtils::isFTPURL(metaFilePath), IOError,
                L"Cannot use FTP urls when specifying AAF file-based assets.");
    // The check for emptiness comes after the decoding, and so also catches an absent meta file,
    // whose null path became an empty string above.
    std::wstring aafPath = QVPathUtils::decodeIfFileURL(metaFilePath);
    KIV_ENFORCE(!aafPath.empty(), IOError, L"Input MetaFilePath is empty.");
    return aafPath;
}

} // namespace

void AAFAssetInfoExtractor::Impl::passAccumulatedWarnings() const
{
    Utilities::WarningHelper::passAccumulatedWarnings(m_notifier);
}

AAFAssetInfoExtractor::AAFAssetInfoExtractor() : m_impl(std::make_unique<Impl>()) {}

// Defined here because deleting `m_impl` needs the complete `Impl`, which the header only
// declares.
AAFAssetInfoExtractor::~AAFAssetInfoExtractor() = default;

AssetInfo_ptr AAFAssetInfoExtractor::extract(const MediaSessionInternal& session, bool checkOnly)
{
    AssetInfo_ptr assetInfo = translatingFailures([&] {
        const std::wstring aafPath = aafPathOf(session);
        // Assigned before the check, so a failed opening also drops the container of the previous
        // extraction.
        m_impl->m_container = Moravel::CreateHelper(Moravel::ContainerIF::TYPE_AAF).OpenContainer(aafPath);
        if (!m_impl->m_container)
            failToOpenContainer(aafPath, Moravel::ContainerIF::TYPE_AAF);
        return extract(static_cast<const Moravel::ContainerIF&>(*m_impl->m_container), checkOnly);
    });
    return assetInfo;
}

AssetInfo_ptr AAFAssetInfoExtractor::extract(IUnknown* aafFile, bool checkOnly)
{
    return translatingFailures([&] {
        // Checked inside the translated work, ahead of the opening that uses the pointer.
        if (!aafFile)
            KIV_THROW(IOError, L"Null pointer provided while trying to read from IUnknown instance.");
        m_impl->m_container = Moravel::CreateHelper(Moravel::ContainerIF::TYPE_AAF).OpenContainer(aafFile);
        if (!m_impl->m_container)
            KIV_THROW(IOError, L"Error opening provided IAAFFile instance.");
        return extract(static_cast<const Moravel::ContainerIF&>(*m_impl->m_container), checkOnly);
    });
}

// All three entries end here. The description is local to the work until it is complete, so a
// failure in filling or fixing hands the caller nothing half done.
AssetInfo_ptr AAFAssetInfoExtractor::extract(const Moravel::ContainerIF& container, bool checkOnly)
{
    AssetInfo_ptr assetInfo = translatingFailures([&] {
        auto described = std::make_shared<AssetInfo>();
        m_impl->fillAssetInfo(*described, container);
        // Runs on the filled description; `checkOnly` decides whether inconsistent fields are
        // corrected or refused.
        AssetInfoHandler::fix(*described, checkOnly);
        return described;
    });
    // Reached only if the work above did not throw.
    m_impl->passAccumulatedWarnings();
    return assetInfo;
}

void AAFAssetInfoExtractor::setEventNotifier(IEventNotifier* notifier, std::int64_t /*hangDetectionMilliseconds*/)
{
    m_impl->m_notifier = notifier;
}

void AAFAssetInfoExtractor::setMasterMobID(const Moravel::MobID& masterMobID)
{
    m_impl->m_masterMobID = masterMobID;
}

void AAFAssetInfoExtractor::setMediaFilesToRead(std::map<MXF::SDK::Types::UMID32, std::wstring> mediaFiles)
{
    // Replaces the earlier map as a whole instead of adding to it.
    m_impl->m_mediaFilesToRead = std::move(mediaFiles);
}

} // namespace Vantrel::AAF
