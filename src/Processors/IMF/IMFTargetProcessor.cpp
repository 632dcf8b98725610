/*
 * Writes an IMF package by running one single-track MXF processor per track and packaging their
 * files at the end. The constructor checks the target, claims the folder, and creates the track
 * processors. The first call of nextIteration preloads them all, later calls advance each
 * unfinished one by one step, and the call in which the last one ends also writes the package.
 * Calls that concern a single track go to that track's processor, which knows its only track as
 * index 0. The Impl holds what these methods share: the output path, the track entries and the
 * resulting asset.
 */
#include "Processors/IMF/IMFTargetProcessor.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Jobs/InputFiles.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Basic/EnumHelper.h"
#include "Kiv/DataIO/FileIO.h"
#include "Kiv/DataIO/JobMarks.h"
#include "Kiv/Log.h"
#include "MediaAssets/UserProductInfoImpl.h"
#include "Model/AssetInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Processors/IMF/IMFTargetProcessorImpl.h"
#include "Utilities/QVPathUtils.h"
#include "platform/IMF/Delivery/IMFPackager.h"
#include "platform/IMF/Exceptions.h"

#include <cwchar>

namespace Vantrel::Processors::IMF {
namespace {

using Utilities::QVPathUtils;

struct TrackKindID {
    TrackInfo::TrackType type;
    const wchar_t* id;
};

constexpr TrackKindID trackKindIDs[] = {
    {TrackInfo::ASSETINFO_TRACKTYPE_PICTURE, L"v"},
    {TrackInfo::ASSETINFO_TRACKTYPE_SOUND, L"a"},
    {TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND, L"c"},
    {TrackInfo::ASSETINFO_TRACKTYPE_DATA, L"d"},
};

void validateEssenceTrackIsSupported(const EssenceTrackInfo& track)
{
    // The cast gives null for any track that is not a picture track, and such a track passes
    // unchecked.
    const auto* picture = dynamic_cast<const PictureTrackInfo*>(&track);
    if (picture && !PictureTrackInfoHandler::allowedAsIMFTrack(*picture)) {
        KIV_THROW(InvalidFormat, L"Cannot create an IMF package with picture track carrying "
                                     << Kiv::Basic::enumToWString(picture->m_pictureEssenceEncoding) << L" bitstream.");
    }
}

/// The folder, one separator, the kind's letter and the track's index in six digits.
std::wstring trackFilePath(const std::wstring& folder, TrackInfo::TrackType type, std::size_t index)
{
    std::wstring path = folder;
    // The test for an empty path comes first because back() of an empty string is undefined.
    if (path.empty() || !QVPathUtils::isSeparator(path.back()))
        path += QVPathUtils::SYSTEM_PREFERRED_SEPARATOR;
    wchar_t number[32];
    // A sound track with index 12 in /pkg becomes /pkg/a000012.mxf. The index keeps the names
    // apart when several tracks are of one kind. Six digits are a minimum, so a larger index
    // widens the name, and the buffer has room for any 64-bit number.
    std::swprintf(number, std::size(number), L"%06zu", index);
    return path + trackEssenceKindID(type) + number + L".mxf";
}

} // namespace

const wchar_t* trackEssenceKindID(TrackInfo::TrackType type)
{
    for (const TrackKindID& kind : trackKindIDs) {
        if (kind.type == type)
            return kind.id;
    }
    KIV_THROW(NotImplemented,
              L"Track essence kind value '" << Kiv::Basic::enumToWString(type) << L"' was not expected.");
}

IMFTargetProcessor::Impl::Impl(AssetInfo_const_ptr assetInfo, const FileBasedAsset& targetAsset)
    : m_assetInfo(std::move(assetInfo)), m_resultingAsset(Core::makeShared<FileBasedAsset>()),
      m_userProductInfo(targetAsset.userProductInfo())
{
    // The asset exists from the start, but it gets its paths only when the package has been
    // written.
    m_resultingAsset->assetKind(AssetKind::IMF_MEDIA_ASSET);
}

// The order matters: the target is checked before the folder is touched, and the folder is claimed
// before the first track processor is created, since the test for leftover track files relies on
// the claim.
IMFTargetProcessor::IMFTargetProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                       const IPullTargetProcessorFactory& factory, AssetInfo_const_ptr assetInfo,
                                       const FileBasedAsset& targetAsset)
    : VantrelObjectHelper(name), PullTargetProcessor(session),
      m_impl(std::make_unique<Impl>(std::move(assetInfo), targetAsset))
{
    productOfTarget(targetAsset);
    KIV_ENFORCE(targetAsset.assetKind() == AssetKind::IMF_MEDIA_ASSET, InvalidValue,
                L"IMFTargetProcessor can only be used to create IMF media assets.");
    // A null path and an empty one both count as not set.
    KIV_ENFORCE(targetAsset.metaFilePath() == nullptr || *targetAsset.metaFilePath() == 0, InvalidValue,
                L"IMFTargetProcessor expects target FileBasedAsset to have metaFilePath empty.");
    KIV_ENFORCE(targetAsset.mediaFilePathsCount() == 1, InvalidValue,
                L"IMFTargetProcessor expects single folder path as the target definition.");

    // A reference into the Impl, so that setupPackageFolder and packageIMFDeliverable see the path
    // assigned here.
    std::wstring& m_outputPath = m_impl->m_outputPath;
    m_outputPath = targetAsset.mediaFilePath(0);
    KIV_ENFORCE(!m_outputPath.empty(), InvalidValue,
                L"IMFTargetProcessor received empty target media path as the target definition.");
    m_outputPath = Kiv::DataIO::FileIO::reachablePath(QVPathUtils::decodeIfFileURL(m_outputPath));
    m_impl->setupPackageFolder(session);

    const AssetInfo_const_ptr& targetInfo = m_impl->m_assetInfo;
    KIV_ENFORCE(targetInfo.get() != nullptr, InvalidValue, L"IMFTargetProcessor received NULL target asset info.");

    // Everything about the asset except its tracks; each track processor gets a clone of this with
    // its one track added.
    const AssetInfo_ptr templateInfo = targetInfo->clone();
    templateInfo->m_tracks.clear();
    // Sized once, before the loop: the processors are given pointers to the callbacks inside these
    // entries, which would dangle if the vector grew later.
    m_impl->m_essenceTrackData.resize(targetInfo->m_tracks.size());
    for (std::size_t index = 0; index < targetInfo->m_tracks.size(); ++index) {
        const EssenceTrackInfo_ptr& track = targetInfo->m_tracks[index];
        validateEssenceTrackIsSupported(*track);
        const std::wstring trackFile = trackFilePath(m_outputPath, track->m_trackType, index);
        // Comes before the processor for this file is created, so that an input is refused as a
        // target while it is still untouched.
        refuseWritingTheInput(session, trackFile);
        // Its track file would take the place of another package's, or of a file of the host's. One that a job marked
        // as unfinished, in a folder that holds no package and that this job claims, was left by a job that ended
        // before its package, as a killed one does: it is this job's to replace.
        if (Kiv::DataIO::FileIO::exists(trackFile)) {
            if (!Kiv::DataIO::JobMarks::isUnfinished(QVPathUtils::decodeIfFileURL(trackFile)))
                KIV_THROW(IOError, L"The IMF package folder " << m_outputPath << L" holds the track file " << trackFile
                                                              << L" already, which is not one that a job of this "
                                                                 L"library left unfinished: it is left as it is, and "
                                                                 L"nothing is written.");
            // Without a claim, as on a share without its lock service, it may be a track file that a live job has
            // finished and is still to package.
            if (!session.createdFiles().holdsClaimOf(m_outputPath))
                KIV_THROW(IOError, L"The IMF package folder " << m_outputPath << L" holds the track file " << trackFile
                                                              << L" already, which a job left unfinished, and its "
                                                                 L"file system keeps no claim of the folder, so that "
                                                                 L"another job may be writing it now: it is left as it "
                                                                 L"is, and nothing is written.");
            // Reached only if the file bears the unfinished mark and this job holds the claim of
            // the folder.
            VANTREL_LOG_WARN(L"The track file " << trackFile
                                                << L" is one that a job which ended before its package had finished "
                                                   L"left in the folder: this job writes its own in its place.");
        }

        const AssetInfo_ptr trackInfo = templateInfo->clone();
        trackInfo->m_tracks.push_back(track);
        // Copied from the target to keep its other settings; the kind and the path are then
        // replaced, as the target names a folder and the track processor needs a file.
        FileBasedAsset trackAsset(targetAsset);
        trackAsset.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        trackAsset.clearMediaFilePaths();
        trackAsset.pushBackMediaFilePath(trackFile.c_str());

        // Makes the processor write an IMF track file. These constraints are set here for each
        // track; the host cannot add any, as activateConstraints refuses them.
        const auto trackFileTemplate = std::make_shared<ContainerConstraintTemplate>();
        trackFileTemplate->m_template = PresetsAndOverrides::ContainerTemplate::IMF_TRACK_FILE;
        const ContainerConstraints constraints{trackFileTemplate};
        Impl::EssenceTrackData& entry = m_impl->m_essenceTrackData[index];
        entry.m_trackType = track->m_trackType;
        // Kept as a plain path, the form in which the job marks and the list of created files get
        // it.
        entry.m_trackFile = QVPathUtils::decodeIfFileURL(trackFile);
        entry.m_targetProcessor = factory.create(session, name, trackAsset, trackInfo);
        // Until the package is written, which takes the mark away.
        Kiv::DataIO::JobMarks::markUnfinished(entry.m_trackFile);
        entry.m_targetProcessor->setConstraints(constraints);
        // Through this callback's asset packageIMFDeliverable later learns which files the track
        // has written.
        entry.m_targetProcessor->setMediaAssetCallback(&entry.m_assetCallback);
    }
}

// Defined here, where Impl is a complete type, as the unique_ptr needs it to be for the deletion.
IMFTargetProcessor::~IMFTargetProcessor() = default;

void IMFTargetProcessor::Impl::setupPackageFolder(const MediaSessionInternal& session)
{
    // The folder has to be there before it can be claimed.
    session.createdFiles().makeFolders(m_outputPath);
    // Two jobs would each write their own asset map over the other's, and their track files side by side. Only the
    // chain's threads write the package, so the job's claim, which ends with the run, is all that it needs.
    if (session.createdFiles().claimFolder(m_outputPath).isRefused()) {
        // A refused claim is not the same as one that could not be made: the latter gets past this
        // point, and the constructor then asks holdsClaimOf before it replaces a leftover file.
        session.createdFiles().heldByAnotherJob(m_outputPath);
        KIV_THROW(IOError, L"Another job is writing an IMF package into the folder '"
                               << m_outputPath
                               << L"' now, and a folder holds one package: this job leaves the folder as it is. Give "
                                  L"each running job a folder of its own.");
    }
    // Looked at only after the claim, so that another job which respects claims cannot complete a
    // package between this test and the writing.
    KIV_REQUIRE(!::IMF::SDK::Delivery::IMFPackager::holdsPackage(m_outputPath), IOError,
                L"The IMF package folder '" << m_outputPath
                                            << L"' holds a package already, and a folder holds one package: this job "
                                               L"leaves it as it is. Give the job an empty folder, or one not there.");
}

bool IMFTargetProcessor::isPreloaded() const
{
    // Turns true only when initialize has been through every track, not when the first of them is
    // ready.
    return m_impl->m_isPreloaded.load();
}

void IMFTargetProcessor::Impl::trackFinished(EssenceTrackData& entry, CreatedFiles& created)
{
    // From here on nextIteration passes the entry over. The file is recorded with the job but
    // stays marked as unfinished until the package is written.
    entry.m_finished = true;
    created.addFile(entry.m_trackFile);
}

// Runs the tracks one after another, each until it reports that it is preloaded. A track without a
// preload control needs no iteration here.
void IMFTargetProcessor::Impl::initialize(CreatedFiles& created)
{
    for (EssenceTrackData& entry : m_essenceTrackData) {
        for (;;) {
            const PreloadControl* preload = entry.m_targetProcessor->preloadControl();
            if (!preload || preload->isPreloaded())
                break;
            // The track ended before it was preloaded, as a very short one may. It counts as
            // finished, and its processor is not iterated again.
            if (!entry.m_targetProcessor->processorControl().nextIteration()) {
                trackFinished(entry, created);
                break;
            }
        }
    }
    m_isPreloaded.store(true);
}

bool IMFTargetProcessor::nextIteration()
{
    // The first call does nothing but preload. It returns true even if all tracks ended during
    // that, so that the next call comes and writes the package.
    if (!m_impl->m_isPreloaded) {
        m_impl->initialize(session().createdFiles());
        return true;
    }

    // Say track A has one more step and track B two. The first call advances both and returns
    // true. In the second A ends and B still works, so it returns true again. In the third B ends,
    // nothing remains, and the package is written before false is returned.
    bool workRemains = false;
    for (Impl::EssenceTrackData& entry : m_impl->m_essenceTrackData) {
        if (entry.m_finished)
            continue;
        if (entry.m_targetProcessor->processorControl().nextIteration())
            workRemains = true;
        else
            Impl::trackFinished(entry, session().createdFiles());
    }
    if (workRemains)
        return true;

    // The packager's exceptions are turned into this library's own. Handlers are tried in order,
    // so the one for I/O errors stands before the general one and such errors keep their kind.
    try {
        m_impl->packageIMFDeliverable(session().createdFiles());
    } catch (const ::IMF::SDK::Exceptions::IOError& exception) {
        KIV_THROW(IOError, exception.what());
    } catch (const ::IMF::SDK::Exceptions::IMFSDKException& exception) {
        KIV_THROW(IMFException, exception.what());
    }
    return false;
}

bool IMFTargetProcessor::attemptToAbort()
{
    bool result = false;
    for (Impl::EssenceTrackData& entry : m_impl->m_essenceTrackData)
        result = entry.m_targetProcessor->processorControl().attemptToAbort();
    return result;
}

void IMFTargetProcessor::iterationsEnded()
{
    // Goes to every track, including those that finished long before the others.
    for (Impl::EssenceTrackData& entry : m_impl->m_essenceTrackData)
        entry.m_targetProcessor->iterationsEnded();
}

std::uint64_t IMFTargetProcessor::processedEditUnitsCount()
{
    const std::vector<Impl::EssenceTrackData>& entries = m_impl->m_essenceTrackData;
    // The count of the first track stands for the whole, not the sum: with tracks at 100 and 98 it
    // is 100. Without tracks it is 0.
    return entries.empty() ? 0 : entries.front().m_targetProcessor->processorControl().processedEditUnitsCount();
}

void IMFTargetProcessor::refresh(std::size_t, EssenceTrackInfo_const_ptr)
{
    KIV_THROW(OperationNotAllowed, L"IMFTargetProcessor doesn't support refresh opration.");
}

void IMFTargetProcessor::registerInputTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source)
{
    // Checked here because the vector's operator[] does not check. Track 2 of the package is then
    // track 0 of the third processor.
    KIV_ENFORCE(trackIndex < m_impl->m_essenceTrackData.size(), IndexOutOfBounds,
                L"trackIndex is larger than the available tracks in this Processor input.");
    m_impl->m_essenceTrackData[trackIndex].m_targetProcessor->pullInput().registerInputTrackSource(0,
                                                                                                   std::move(source));
}

DataIO::ElementUnitSource_ptr IMFTargetProcessor::inputTrackSource(std::size_t trackIndex)
{
    KIV_ENFORCE(trackIndex < m_impl->m_essenceTrackData.size(), IndexOutOfBounds,
                L"trackIndex is larger than the available tracks in this Processor input.");
    return m_impl->m_essenceTrackData[trackIndex].m_targetProcessor->pullInput().inputTrackSource(0);
}

std::size_t IMFTargetProcessor::trackCount() const
{
    // Equals the number of entries, which the constructor sized from the same list.
    return m_impl->m_assetInfo->m_tracks.size();
}

EssenceTrackInfo_const_ptr IMFTargetProcessor::trackInfo(std::size_t trackIndex) const
{
    KIV_ENFORCE(trackIndex < m_impl->m_assetInfo->m_tracks.size(), IndexOutOfBounds,
                L"trackIndex is larger than the available tracks in this Processor input.");
    return m_impl->m_assetInfo->m_tracks[trackIndex];
}

void IMFTargetProcessor::setTargetDeviceParameters(const PresetsAndOverrides::TargetDeviceParameters& parameters)
{
    for (Impl::EssenceTrackData& entry : m_impl->m_essenceTrackData)
        entry.m_targetProcessor->setTargetDeviceParameters(parameters);
}

IMediaAsset_ptr IMFTargetProcessor::resultingAsset() const
{
    // The same shared object throughout, so a caller who takes it early sees the paths appear once
    // the package is written.
    return m_impl->m_resultingAsset;
}

void IMFTargetProcessor::setMediaAssetCallback(IMediaAssetCallback* callback)
{
    // Held as a plain pointer, so the callback must outlive its use here; null turns the notice
    // off. It hears of the package alone, since the track processors report to callbacks of their
    // own.
    m_impl->m_mediaAssetCallback = callback;
}

void IMFTargetProcessor::activateConstraints(const ContainerConstraints& targetConstraints)
{
    KIV_ENFORCE(targetConstraints.empty(), NotImplemented,
                L"IMFTargetProcessor doesn't support any target constraints.");
}

} // namespace Vantrel::Processors::IMF
