// The target's folders, the AAF's name, and the locators that the host is told.
#include "AAF/MoravelCommonUtils.h"
#include "Handlers/AssetInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/DataIO/FileIO.h"
#include "Kiv/DataIO/JobMarks.h"
#include "Kiv/Log.h"
#include "MediaAssets/UserProductInfoImpl.h"
#include "Model/AssetInfo.h"
#include "Processors/OpAtom/MoravelOpAtomTargetProcessorImpl.h"
#include "Utilities/Config.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/QVPathUtils.h"
#include "platform/AAF/Features.h"
#include "platform/AAF/File.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/Types/Platform.h"

#include <Vantrel/Features.h>
#include <Vantrel/UserProductInfo.h>

#include <filesystem>

namespace Vantrel::Processors::OpAtom {

namespace Moravel = Moravel14::Zuvo::Generic;
using Utilities::QVPathUtils;

namespace {

constexpr struct {
    const wchar_t* toggle;
    Moravel::Features::Feature feature;
} layerFeatures[] = {
    {Utilities::Features::OPATOM_MEDIA_STORAGE_EXTENDED_NAME_ID, Moravel::Features::MEDIA_STORAGE_EXTENDED_NAME_ID},
    {Utilities::Features::OPATOM_MEDIA_WRITER_RETRY_FINAL_FILE_MOVE,
     Moravel::Features::MEDIA_WRITER_RETRY_FINAL_FILE_MOVE},
    {Utilities::Features::OPATOM_SERIALIZE_DISTINGUISHED_DURATION,
     Moravel::Features::OPATOM_SERIALIZE_DISTINGUISHED_DURATION},
    {Utilities::Features::OPATOM_AVC_INTRA_HEADERS_ON_ALL_FRAMES, Moravel::Features::AVC_INTRA_HEADERS_ON_ALL_FRAMES},
    {Utilities::Features::OPATOM_EWC_CBE_INDEX_PRECEDES_ESSENCE, Moravel::Features::EWC_CBE_INDEX_PRECEDES_ESSENCE},
};

constexpr wchar_t creatingFolderName[] = L"Creating";

std::wstring joined(const std::wstring& folder, const std::wstring& name)
{
    using namespace MXF::SDK::Platform;
    return name.empty() ? folder : widePath(pathOf(folder) / pathOf(name));
}

/// A folder given with a closing separator, or with "." or ".." at its end, is named by the folder it leads to.
std::wstring aafPathIn(const std::wstring& aafFolder)
{
    return joined(aafFolder, Kiv::DataIO::FileIO::folderName(aafFolder)) + L".aaf";
}

std::wstring locator(const std::wstring& path)
{
    return Utilities::isFeatureActive(Utilities::Features::UNIFORM_MEDIA_LOCATORS)
               ? QVPathUtils::encodeFileURL(path.c_str())
               : path;
}

} // namespace

MoravelOpAtomTargetProcessor::Impl::Impl(MoravelOpAtomTargetProcessor& owner, AssetInfo_const_ptr targetAssetInfo,
                                         const FileBasedAsset& targetAsset)
    : m_owner(owner), m_targetAssetInfo(std::move(targetAssetInfo))
{
    if (const FileWritingPolicy* policy = targetAsset.fileWritingPolicy()) {
        m_fileWritingPolicy = *policy;
        m_optimizeForReadWhileWrite = m_fileWritingPolicy->optimizeForReadWhileWrite();
    }
    for (const auto& [toggle, feature] : layerFeatures)
        Moravel::Features::setFeatureActive(feature, Utilities::isFeatureActive(toggle));

    setupTargetFolder(targetAsset);

    AAF::translateUserProductInfo(productOfTarget(targetAsset), m_companyName, m_productName, m_productVersion,
                                  m_productUID);
    AAF::setVantrelIdentification(Utilities::Config::instance().disableEssenceParserValidation());

    if (m_targetAssetInfo->m_sourceInfo.m_physicalSourceTracks.empty()) {
        const AssetInfo_ptr completed = m_targetAssetInfo->clone();
        AssetInfoHandler::populatePhysicalSource(*completed);
        m_targetAssetInfo = completed;
    }
}

MoravelOpAtomTargetProcessor::Impl::~Impl()
{
    try {
        std::lock_guard lock(m_mutex);
        close(false);
    } catch (const Moravel::Exceptions::BaseException& exception) {
        VANTREL_LOG_ERROR(L"Unknown unhandled exception occurred inside MoravelOpAtomTargetProcessor destructor: "
                          << exception.what() << L".");
    } catch (...) {
        VANTREL_LOG_ERROR(L"Unknown unhandled exception occurred inside MoravelOpAtomTargetProcessor destructor.");
    }
    m_trackWriters.clear();
    m_masterTrackWriter.reset();
    m_filelist.reset();
}

std::wstring MoravelOpAtomTargetProcessor::aafFolderOf(const FileBasedAsset& targetAsset)
{
    return Kiv::DataIO::FileIO::reachablePath(QVPathUtils::decodeIfFileURL(targetAsset.metaFilePath()));
}

std::wstring MoravelOpAtomTargetProcessor::newAAFPath(const FileBasedAsset& targetAsset)
{
    if (targetAsset.metaFilePath() == nullptr || *targetAsset.metaFilePath() == L'\0')
        KIV_THROW(IOError, L"The OP-Atom target names no folder as its metaFilePath: give the clip's folder as both "
                           L"its metaFilePath and its media file path.");
    const std::wstring path = aafPathIn(aafFolderOf(targetAsset));
    if (Kiv::DataIO::FileIO::exists(path))
        KIV_THROW(IOError, L"The target's folder holds the AAF file '"
                               << path << L"' already, which a job never replaces: give the clip a folder of its own.");
    return path;
}

void MoravelOpAtomTargetProcessor::Impl::setupTargetFolder(const FileBasedAsset& targetAsset)
{
    m_aafFilePath = newAAFPath(targetAsset);
    const std::wstring aafFolder = aafFolderOf(targetAsset);

    if (targetAsset.mediaFilePathsCount() == 0)
        KIV_THROW(InvalidValue, L"The OP-Atom target names no folder as its media file path: give the clip's folder "
                                L"as both its metaFilePath and its media file path.");
    m_mediaFolder = Kiv::DataIO::FileIO::reachablePath(QVPathUtils::decodeIfFileURL(targetAsset.mediaFilePath(0)));
    m_creatingFolder = m_optimizeForReadWhileWrite ? L"" : creatingFolderName;

    CreatedFiles& created = m_owner.session().createdFiles();
    created.makeFolders(aafFolder);
    m_folderClaim = claimFolder(m_owner.session(), aafFolder);
    // A job that finished there since the folder was first looked at.
    newAAFPath(targetAsset);
    removeLeftTemporariesOfTheAAF(aafFolder);
    created.makeFolders(m_mediaFolder);
    // The media files are made in it, as they are opened, and moved out as each is finished.
    const std::wstring creating = joined(m_mediaFolder, m_creatingFolder);
    if (!m_creatingFolder.empty() && !Kiv::DataIO::FileIO::exists(creating)) {
        created.addFolder(creating);
        m_madeCreatingFolder = true;
    }
}

void MoravelOpAtomTargetProcessor::Impl::removeLeftTemporariesOfTheAAF(const std::wstring& aafFolder) const
{
    // Where the file system makes no unnamed files, the AAF is written under a hidden name beside its own first, which
    // a job that was killed meanwhile left there. Without the folder's claim, as on a share without its lock service,
    // it may be a live job's.
    if (!m_owner.session().createdFiles().holdsClaimOf(aafFolder))
        return;
    const Moravel::LeftTemporaries left = Moravel::removeLeftTemporaries(m_aafFilePath);
    for (const std::wstring& removed : left.removed)
        VANTREL_LOG_WARN(L"Removed '" << removed
                                      << L"', which a job that ended as it saved the clip's AAF there left in the "
                                         L"folder.");
    // Those files hold nothing of a clip and take no name that the job writes, so the job goes on without that.
    if (!left.unlisted.empty())
        VANTREL_LOG_WARN(left.unlisted << L" Hidden temporary files that a job which ended as it saved the clip's AAF "
                                          L"there left in the folder stay.");
}

Kiv::DataIO::FolderClaim MoravelOpAtomTargetProcessor::claimFolder(const MediaSessionInternal& session,
                                                                   const std::wstring& folder)
{
    if (!Kiv::DataIO::FileIO::is_directory(folder))
        return {};
    // Two jobs would write one AAF, and one head frame, there: the first to finish would take the AAF's place and the
    // other fail at its end, removing the head frame that both had written.
    CreatedFiles& created = session.createdFiles();
    Kiv::DataIO::FolderClaim hold = created.claimFolder(folder);
    if (hold.isRefused()) {
        created.heldByAnotherJob(folder);
        KIV_THROW(IOError, L"Another job is writing a clip into the folder '"
                               << folder << L"' now, whose AAF '" << aafPathIn(folder)
                               << L"' takes one clip: this job leaves the folder as it is. Give each running job a "
                                  L"folder of its own.");
    }
    return hold;
}

std::wstring MoravelOpAtomTargetProcessor::Impl::createMediaFileLocator(const std::wstring& fileName, bool final) const
{
    const std::wstring folder = final ? m_mediaFolder : joined(m_mediaFolder, m_creatingFolder);
    return locator(joined(folder, fileName));
}

void MoravelOpAtomTargetProcessor::Impl::registerMediaFile(const std::wstring& fileName) const
{
    CreatedFiles& created = m_owner.session().createdFiles();
    const std::wstring madeAt = joined(joined(m_mediaFolder, m_creatingFolder), fileName);
    created.addFile(madeAt);
    // Where the file goes once its clip is whole.
    if (!m_creatingFolder.empty())
        created.addFile(joined(m_mediaFolder, fileName), madeAt);
}

void MoravelOpAtomTargetProcessor::Impl::markCreatingFolder() const
{
    if (m_madeCreatingFolder)
        Kiv::DataIO::JobMarks::markWorkFolder(joined(m_mediaFolder, m_creatingFolder));
}

void MoravelOpAtomTargetProcessor::Impl::keepFinishedFiles() const
{
    CreatedFiles& created = m_owner.session().createdFiles();
    for (const auto& [index, writer] : m_trackWriters) {
        if (writer && !writer->m_mediaFileName.empty())
            created.finished(joined(m_mediaFolder, writer->m_mediaFileName));
    }
    created.finished(m_aafFilePath);
    // With the clip's head frame beside its AAF.
    created.finishedWithin(MXF::SDK::Platform::widePath(MXF::SDK::Platform::pathOf(m_aafFilePath).parent_path()));
    if (m_creatingFolder.empty())
        return;
    // Clips with folders of their own may share a media folder, and so the folder that their files are made in: the
    // last of them to finish takes it away, whichever made it. One that was there before any job made it is the
    // host's, and stays.
    const std::wstring creating = joined(m_mediaFolder, m_creatingFolder);
    if (!m_madeCreatingFolder && !Kiv::DataIO::JobMarks::isWorkFolder(creating))
        return;
    const std::filesystem::path folder = MXF::SDK::Platform::pathOf(creating);
    std::error_code error;
    if (std::filesystem::is_empty(folder, error))
        std::filesystem::remove(folder, error);
}

Core::SharedPtr<FileBasedAsset> MoravelOpAtomTargetProcessor::Impl::createMediaAsset(bool final) const
{
    auto asset = Core::makeShared<FileBasedAsset>();
    asset->assetKind(FileBasedAsset::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    asset->metaFilePath(locator(m_aafFilePath).c_str());
    for (const auto& [index, writer] : m_trackWriters) {
        if (writer && !writer->m_mediaFileName.empty())
            asset->pushBackMediaFilePath(createMediaFileLocator(writer->m_mediaFileName, final).c_str());
    }
    return asset;
}

void MoravelOpAtomTargetProcessor::Impl::notifyMediaAssetLocationChanged(bool final) const
{
    if (m_mediaAssetCallback)
        m_mediaAssetCallback->mediaAssetChanged(*createMediaAsset(final));
}

} // namespace Vantrel::Processors::OpAtom
