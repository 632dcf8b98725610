#include "ChainProcessing/Managers/BaseProcessingChainManagerImpl.h"

#include "ChainProcessing/Builder/GenericChainBuilder.h"
#include "ChainProcessing/ChainHelper.h"
#include "ChainProcessing/Control/DurationText.h"
#include "ChainProcessing/Source/IChainSourceProvider.h"
#include "ChainProcessing/Topology/TopologyDumping.h"
#include "Core/TimeUtils.h"
#include "Descriptions/EssenceInfo.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Jobs/IAssetInfoExtractor.h"
#include "Jobs/InputFiles.h"
#include "Jobs/MediaSessionInternal.h"
#include "Jobs/MediaSessionLogging.h"
#include "Kiv/Assert.h"
#include "Kiv/Basic/ScopeExit.h"
#include "Kiv/DataIO/FileIO.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Notifications/IChainNotificationChannel.h"
#include "Sample/HostStreams.h"

namespace Vantrel::ChainProcessing {

namespace {

FileBasedAsset* fileBasedTarget(const MediaSessionInternal& session)
{
    return dynamic_cast<FileBasedAsset*>(session.jobDefinition().targetAsset());
}

/// A track of the input whose coding its description could not tell, as damaged metadata leaves one: the chain and
/// the target refuse it for what it lacks ("Sound analyzer not implemented for this encoding type:Unknown."), naming no
/// file, though it is the input's file that is at fault.
const EssenceTrackInfo* unreadTrack(const AssetInfo& source)
{
    for (const EssenceTrackInfo_ptr& track : source.m_tracks) {
        const auto* const picture = dynamic_cast<const PictureTrackInfo*>(track.get());
        const auto* const sound = dynamic_cast<const SoundTrackInfo*>(track.get());
        if ((picture &&
             picture->m_pictureEssenceEncoding == PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN) ||
            (sound && sound->m_soundEssenceEncoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNKNOWN))
            return track.get();
    }
    return nullptr;
}

void registerNotificationChannels(const JobDefinition& job, ChainController& controller)
{
    for (std::size_t index = 0; index < job.notificationChannelCount(); ++index) {
        if (auto* channel = dynamic_cast<Notifications::IChainNotificationChannel*>(job.notificationChannel(index)))
            controller.registerChainListener(channel->chainListener());
    }
}

} // namespace

BaseProcessingChainManagerImpl::BaseProcessingChainManagerImpl(const wchar_t* chainName,
                                                               const MediaSessionInternal& session,
                                                               std::shared_ptr<IChainSourceProvider> sourceProvider,
                                                               std::shared_ptr<IChainTargetProvider> targetProvider)
    : m_chainName(chainName), m_session(session), m_sourceProvider(std::move(sourceProvider)),
      m_targetProvider(std::move(targetProvider))
{
}

BaseProcessingChainManagerImpl::~BaseProcessingChainManagerImpl()
{
    VANTREL_LOG_INFO(L"Entering BaseProcessingChainManagerImpl::~BaseProcessingChainManagerImpl.");
    VANTREL_LOG_INFO(L"Attempting to release the chain controller.");
    m_chainController.reset();
    VANTREL_LOG_INFO(L"Attempting to release the chain builder.");
    m_chainBuilder.reset();
    // The target's processor, released only now, may have closed a file of the failed job.
    if (m_failed)
        m_session.createdFiles().removeUnfinished();
    VANTREL_LOG_INFO(L"Returning from the BaseProcessingChainManagerImpl::~BaseProcessingChainManagerImpl.");
}

void BaseProcessingChainManagerImpl::setEventNotifier(IEventNotifier* eventNotifier, Core::Int64 hangDetectionInterval,
                                                      Core::Int64 progressNotifyInterval)
{
    m_eventNotifier = eventNotifier;
    m_hangDetectionInterval = std::chrono::milliseconds(hangDetectionInterval);
    m_progressNotifyInterval = std::chrono::milliseconds(progressNotifyInterval);
    VANTREL_LOG_INFO(L"IEventNotifier instance has been set to the ChainManager with an hang detection interval of "
                     << durationText(m_hangDetectionInterval) << L" and a progress notify interval of "
                     << durationText(m_progressNotifyInterval) << L".");
}

ChainManager::ConversionResult BaseProcessingChainManagerImpl::run(const UserProductInfo& productInfo)
{
    if (FileBasedAsset* target = fileBasedTarget(m_session); target && !target->userProductInfo())
        target->setUserProductInfo(productInfo);
    return run();
}

ChainManager::ConversionResult BaseProcessingChainManagerImpl::run()
{
    std::unique_lock settingUp(m_setUpMutex);
    if (m_chainBuilder)
        KIV_THROW(OperationNotAllowed, L"Trying to run the ChainManager a second time: a manager runs once, so create "
                                       L"another for the next run.");
    const Kiv::Basic::ScopeExit endHostStreams([this] { Sample::endHostStreams(m_session.jobDefinition()); });
    setSettingUp(true);
    const Kiv::Basic::ScopeExit setUpEnded([this] { setSettingUp(false); });

    try {
        VANTREL_LOG_INFO(L"Running ChainManager for:");
        MediaSessionLogging::logJobDefinition(m_session.jobDefinition());
        checkPreconditions();
        const AssetInfo_ptr source = analyseSource();
        ChainManager::ConversionResult result{};
        try {
            createBuilderAndController(source);
            settingUp.unlock();
            result = buildAndRunChain(*source);
        } catch (...) {
            // The chain's refusals of such a track name the file that holds it; the rest are led as they are.
            const EssenceTrackInfo* const unread = unreadTrack(*source);
            if (!unread)
                throw;
            rethrowNamingTheInput(m_session.jobDefinition(), InputFailures::Any, unread->m_mediaFile);
        }
        // A host may keep the manager long after: the next job into a folder of this one's need not wait for that.
        m_session.createdFiles().runEnded();
        return result;
    } catch (...) {
        cleanUpAfterFailure();
        Kiv::Exceptions::normalizeAndRethrowCurrentException();
    }
}

void BaseProcessingChainManagerImpl::checkPreconditions() const
{
    if (!m_eventNotifier)
        KIV_THROW(OperationNotAllowed, L"Trying to run the ChainManager without setting the EventNotifier first.");

    const FileBasedAsset* target = fileBasedTarget(m_session);
    // A master clip's folder may be there already, as an IMF package's may: its target refuses it only if it holds a
    // clip of that name.
    const bool isClipFolder = target && target->assetKind() == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET &&
                              Kiv::DataIO::FileIO::is_directory(target->metaFilePath());
    const bool metaFileExists = target && !isClipFolder && Kiv::DataIO::FileIO::exists(target->metaFilePath());
    if (metaFileExists)
        KIV_THROW(IOError, L"The target's folder '" << target->metaFilePath()
                                                    << L"' is a file that is there already: the job makes its files "
                                                       L"in a folder at that path.");
}

AssetInfo_ptr BaseProcessingChainManagerImpl::analyseSource()
{
    const std::unique_ptr<IAssetInfoExtractor> extractor = m_sourceProvider->createAssetInfoExtractor();
    KIV_ENFORCE(extractor, InvalidState, L"The source provider has no asset info extractor.");
    extractor->setEventNotifier(m_eventNotifier, m_hangDetectionInterval.count());

    AssetInfo_ptr source = extractor->extract(m_session, false);
    KIV_ENFORCE(source, InvalidValue, L"Source asset info can't be empty");
    AssetInfoHandler::fix(*source, false);
    for (const EssenceTrackInfo_ptr& track : source->m_tracks) {
        if (track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND)
            SoundTrackInfoHandler::sanitizeAES3Data(dynamic_cast<SoundTrackInfo&>(*track));
    }

    auto essenceInfo = std::make_unique<EssenceInfo>(source);
    const std::lock_guard lock(m_stateMutex);
    m_sourceEssenceInfo = std::move(essenceInfo);
    return source;
}

std::unique_ptr<ChainBuilder> BaseProcessingChainManagerImpl::createChainBuilder()
{
    return std::make_unique<GenericChainBuilder>(
        ChainHelper::makeChildName(m_chainName, L"GenericChainBuilder").c_str(), std::move(m_sourceProvider),
        std::move(m_targetProvider));
}

void BaseProcessingChainManagerImpl::createBuilderAndController(const AssetInfo_ptr& source)
{
    m_chainBuilder = createChainBuilder();
    m_chainBuilder->setup(m_session, source);

    bool cancelAsked = false;
    {
        const std::lock_guard lock(m_stateMutex);
        m_chainController = createChainController(*m_chainBuilder);
        m_chainController->setMemoryProfileMode(m_memoryProfileMode);
        cancelAsked = m_cancelAsked;
    }
    if (cancelAsked)
        m_chainController->cancel();
}

void BaseProcessingChainManagerImpl::setSettingUp(bool settingUp)
{
    const std::lock_guard lock(m_stateMutex);
    m_settingUp = settingUp;
}

ChainManager::ConversionResult BaseProcessingChainManagerImpl::buildAndRunChain(const AssetInfo& source)
{
    registerNotificationChannels(m_session.jobDefinition(), *m_chainController);
    m_chainController->setEventNotifier(
        m_eventNotifier, m_hangDetectionInterval, m_progressNotifyInterval,
        calculateSourceDuration(source.m_duration, AssetInfoHandler::computeEditRate(source), m_session.inputCut()));

    m_chainController->setupChain();
    VANTREL_LOG_INFO(
        L"Topology: " << TopologyDumping::Details::Formatter{TopologyDumping::dump(m_chainBuilder->topologyInfo())});
    return m_chainController->run();
}

void BaseProcessingChainManagerImpl::cleanUpAfterFailure()
{
    try {
        if (m_chainController)
            m_chainController->cleanup();
    } catch (...) {
        Kiv::Exceptions::warnAboutCurrentException(L"Failed to clean up after the chain failed: ");
    }
    // A failed job has no output, and what it began must not pass for one.
    m_failed = true;
    m_session.createdFiles().removeUnfinished();
    // Only then may another job come into a folder of this one's.
    m_session.createdFiles().runEnded();
}

Core::Int64 BaseProcessingChainManagerImpl::calculateSourceDuration(Rational64 duration, const Rational32& editRate,
                                                                    const InputMediaCut* cut)
{
    // A duration that is not known, as that of a file still growing, is -1 in edit units too, not -1 s of them.
    if (duration < 0)
        return -1;
    if (cut) {
        // In whole edit units, as the source takes the cut: from the unit that its in point falls in to the one that
        // its end falls in, that one left out, and at least one unit.
        Core::TimeRange range(*cut, true);
        if (editRate > 0)
            range.align(editRate);
        const Rational64& start = range.start();
        const Rational64& length = range.length();
        if (start > 0 && duration >= start)
            duration -= start;
        if (length >= 0 && (length < duration || duration < 0))
            duration = length;
    }
    return Core::convertSecondsToUnits(duration, editRate);
}

ChainController* BaseProcessingChainManagerImpl::awaitController() const
{
    const std::lock_guard lock(m_setUpMutex);
    return m_chainController.get();
}

ChainController& BaseProcessingChainManagerImpl::controllerFor(const wchar_t* operation) const
{
    ChainController* controller = awaitController();
    if (!controller)
        KIV_THROW(OperationNotAllowed, L"Trying to " << operation << L" without having it run first.");
    return *controller;
}

void BaseProcessingChainManagerImpl::abort()
{
    controllerFor(L"abort the ChainManager").abort();
}

void BaseProcessingChainManagerImpl::cancel()
{
    {
        // Waiting for the set-up to make its controller would leave the cancel to the scheduler: a host thread woken
        // late could find a short job ended, and the cancel lost. The run hands it to the controller as it makes it.
        const std::lock_guard lock(m_stateMutex);
        if (m_settingUp && !m_chainController) {
            m_cancelAsked = true;
            return;
        }
    }
    controllerFor(L"cancel the ChainManager").cancel();
}

const ChainResult& BaseProcessingChainManagerImpl::result() const
{
    return controllerFor(L"get the ChainManager result").result();
}

Core::SharedPtr<const ProgressItem> BaseProcessingChainManagerImpl::currentProgress() const
{
    try {
        const ChainController* controller = awaitController();
        return controller ? controller->currentProgress() : Core::SharedPtr<const ProgressItem>();
    } catch (...) {
        Kiv::Exceptions::normalizeAndRethrowCurrentException();
    }
}

const IEssenceInfo* BaseProcessingChainManagerImpl::sourceEssenceInfo() const
{
    const std::lock_guard lock(m_stateMutex);
    if (!m_sourceEssenceInfo)
        KIV_THROW(InvalidState, L"Source essence info is not valid until chain manager run is completed.");
    return m_sourceEssenceInfo.get();
}

void BaseProcessingChainManagerImpl::setMemoryProfileMode(MemoryProfileMode mode)
{
    const std::lock_guard lock(m_stateMutex);
    m_memoryProfileMode = mode;
    if (m_chainController)
        m_chainController->setMemoryProfileMode(mode);
}

MemoryProfileMode BaseProcessingChainManagerImpl::memoryProfileMode() const
{
    const std::lock_guard lock(m_stateMutex);
    return m_memoryProfileMode;
}

} // namespace Vantrel::ChainProcessing
