/*
 * Builds an AAF file in memory from a serialized description of a media asset and tells the
 * registered channels about it. The public class logs, checks and forwards to its Impl, which
 * holds the asset, the settings and the finished buffer. Settings must come before createAAF: the
 * first call builds the buffer, and from then on the setters throw. Building goes from the asset
 * information to a file list, and from there into a container that is serialized to bytes. Chain
 * channels then receive the result through an event, while their listeners run as jobs of a
 * scheduler that exists only for that time.
 */
#include <Vantrel/AAFCreator.h>

#include "AAF/AAFDescriptorCreator.h"
#include "AAF/FilelistCreator.h"
#include "AAF/MoravelCommonUtils.h"
#include "Core/AdaptBuffer.h"
#include "Core/TimeUtils.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Notifications/IAAFCreator.h"
#include "Notifications/IChainNotificationChannel.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/Thread/SchedulerThread.h"
#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/ContainerIF.h"

#include <Vantrel/Features.h>
#include <Vantrel/UserProductInfo.h>

#include <set>
#include <vector>

namespace Vantrel::AAF {

namespace Moravel = Moravel14::Zuvo::Generic;
using Kiv::DataIO::BufferHolder;
using Notifications::IChainNotificationChannel;

// This object is also what the chain listeners are registered with, so it must not go away while
// they still refer to it.
class VANTREL_LOCAL AAFCreator::Impl final : public VantrelObject, public IAAFCreator {
public:
    Impl(const Core::UInt8* mediaAssetDescription, std::size_t size, const ProductInfo& productInfo);
    ~Impl() override;

    const wchar_t* objectName() const override { return L"InternalAAFCreator"; }
    // Empty until createAAF has built the AAF.
    BufferHolder serializeAAF() const override { return m_aafBuffer; }
    Core::Event<BufferHolder>& initializedEvent() override { return m_aafInitializedEvent; }
    Core::Event<BufferHolder>& aafWrittenEvent() override { return m_aafWrittenEvent; }

    /// Refuses a change once the AAF exists.
    void checkOpen(const wchar_t* setter) const;

    BufferHolder createAAF();
    void setKeepFileMobIDs(bool keepFileMobIDs);

    // Not just input: the media parameters are written into it, and buildAAF sets the edit rate of
    // its tracks.
    AssetInfo_ptr m_assetInfo;
    const ProductInfo m_productInfo;
    FileWritingPolicy_ptr m_fileWritingPolicy;
    std::vector<Notifications::INotificationChannel_ptr> m_notificationChannels;
    // In milliseconds, so 30 seconds unless the caller sets another value.
    Core::Int64 m_notificationTimeout = 30'000;
    bool m_keepFileMobIDs = false;
    bool m_ewcFinished = false;

private:
    std::vector<IChainNotificationChannel*> chainChannels() const;
    BufferHolder buildAAF();
    void processNotifications();

    Core::Event<BufferHolder> m_aafWrittenEvent;
    Core::Event<BufferHolder> m_aafInitializedEvent;
    // Doubles as the state of the object: while it is empty, settings may change and createAAF
    // still has to build.
    BufferHolder m_aafBuffer;
};

AAFCreator::Impl::Impl(const Core::UInt8* mediaAssetDescription, std::size_t size, const ProductInfo& productInfo)
    : m_assetInfo(AssetInfoHandler::loadMediaAssetDescription(mediaAssetDescription, size)), m_productInfo(productInfo)
{
    // Physical tracks that the description brings along are kept; they are filled in only where it
    // has none.
    if (m_assetInfo->m_sourceInfo.m_physicalSourceTracks.empty())
        AssetInfoHandler::populatePhysicalSource(*m_assetInfo);
}

AAFCreator::Impl::~Impl()
{
    // Repeats the unregistration in processNotifications, which is skipped if an exception leaves
    // that method early. A listener would otherwise keep referring to a destroyed object.
    for (IChainNotificationChannel* channel : chainChannels())
        channel->chainListener().unregisterChainObject(*this);
}

void AAFCreator::Impl::checkOpen(const wchar_t* setter) const
{
    KIV_ENFORCE(m_aafBuffer.empty(), InvalidState,
                L"Calling AAFCreator::" << setter << L" after AAFCreator::createAAF () produces no result.");
}

// Picks out the channels that can chain; others stay registered but get no listener here. The
// pointers do not own anything and hold as long as m_notificationChannels does.
std::vector<IChainNotificationChannel*> AAFCreator::Impl::chainChannels() const
{
    std::vector<IChainNotificationChannel*> channels;
    for (const Notifications::INotificationChannel_ptr& channel : m_notificationChannels) {
        if (auto* chainChannel = dynamic_cast<IChainNotificationChannel*>(channel.get()))
            channels.push_back(chainChannel);
    }
    return channels;
}

void AAFCreator::Impl::setKeepFileMobIDs(bool keepFileMobIDs)
{
    // Nothing to do, so a repeated call does not check the tracks again.
    if (keepFileMobIDs == m_keepFileMobIDs)
        return;
    if (keepFileMobIDs) {
        // The kept IDs become those of the file mobs, so each track needs one of its own: with two
        // tracks of the same ID, the second insertion fails. The flag changes only after all
        // tracks have passed, and a refused call leaves the old setting.
        std::set<MXF::SDK::Types::UMID32> known;
        for (const EssenceTrackInfo_ptr& trackInfo : m_assetInfo->m_tracks) {
            KIV_ENFORCE(!trackInfo->m_packageUID.isNull(), InvalidValue,
                        L"Cannot set keepFileMobIDs to true when some of package UIDs are null");
            KIV_ENFORCE(known.insert(trackInfo->m_packageUID).second, InvalidValue,
                        L"Cannot set keepFileMobIDs to true when some of package UIDs are non-unique");
        }
    }
    m_keepFileMobIDs = keepFileMobIDs;
}

// Builds and notifies once; later calls return the same buffer. It is stored before the channels
// are told, so listeners can fetch it through serializeAAF. If a listener's failure is thrown from
// here, the AAF stays built, and another call returns it without a new notification.
BufferHolder AAFCreator::Impl::createAAF()
{
    if (m_aafBuffer.empty()) {
        m_aafBuffer = buildAAF();
        processNotifications();
    }
    return m_aafBuffer;
}

BufferHolder AAFCreator::Impl::buildAAF()
{
    // The clip plays at one rate; sound is counted in its frames too.
    const Rational32 editRate = AssetInfoHandler::computeEditRate(*m_assetInfo);
    // Replaces the rates of the tracks in the asset itself, so it has to happen before the file
    // list is created from it.
    for (const EssenceTrackInfo_ptr& track : m_assetInfo->m_tracks)
        track->m_editRate = editRate;

    FilelistCreator filelistCreator;
    // Passes a plain pointer; the policy stays owned by this object, which outlives the local
    // creator.
    filelistCreator.setFileWritingPolicy(m_fileWritingPolicy.get());
    filelistCreator.setSnapshotMode(true);
    filelistCreator.setEWCFinished(m_ewcFinished);
    // The call demands a variable for this result, but nothing here reads it.
    long long unusedMaxDuration = 0;
    const std::unique_ptr<Moravel::Filelist> filelist =
        filelistCreator.createFilelist(AAFDescriptorCreator(), *m_assetInfo, unusedMaxDuration, m_keepFileMobIDs);

    setVantrelIdentification(false);
    auto aafContainer = std::make_unique<Moravel::ContainerIF>();

    Moravel::UserProductInfo product;
    translateUserProductInfo(m_productInfo.getUserInfo(), product.companyName, product.productName,
                             product.productVersion, product.productUID);
    KIV_ENFORCE(aafContainer->writeUserProductInfo(product), InvalidValue,
                L"The product UID '" << product.productUID << L"' is malformed.");

    // Must come before the file list is put into the container, which would otherwise receive the
    // earlier state. The duration is turned from seconds into frames of the clip: 10 s at 25
    // frames a second are 250.
    if (m_ewcFinished) {
        filelist->updateEWCState(Utilities::isFeatureActive(Utilities::Features::OPATOM_SERIALIZE_EWC_KNOWN_DURATION),
                                 Core::convertSecondsToUnits(m_assetInfo->m_duration, editRate), true);
    }
    filelist->PutIntoFile(*aafContainer);
    const std::vector<std::uint8_t> bytes = aafContainer->serialize();
    // The bytes already hold the whole file, so the container is released before they are copied
    // once more.
    aafContainer.reset();
    return BufferHolder::copyOf(bytes.data(), bytes.size());
}

void AAFCreator::Impl::processNotifications()
{
    if (m_notificationChannels.empty())
        return;

    // Declared outside the block so that a failure outlasts the scheduler: it is rethrown only
    // after the scheduler is gone and the channels are unregistered.
    std::exception_ptr failure;
    {
        Utilities::Thread::SchedulerThread scheduler;
        for (IChainNotificationChannel* channel : chainChannels()) {
            // Listeners are registered and scheduled before the event fires, as one that joined
            // later would miss it.
            channel->chainListener().registerChainObject(*this);
            scheduler.registerJob(channel->chainListener());
        }
        m_aafWrittenEvent.fire(this, m_aafBuffer);
        scheduler.join(m_notificationTimeout);
        if (scheduler.failed())
            failure = scheduler.exception();
    }
    for (IChainNotificationChannel* channel : chainChannels())
        channel->chainListener().unregisterChainObject(*this);
    if (failure)
        std::rethrow_exception(failure);
}

AAFCreator::AAFCreator(const Core::UInt8* mediaAssetDescription, std::size_t size, const ProductInfo& productInfo)
{
    VANTREL_LOG_INFO(L"AAFCreator::AAFCreator");
    m_impl = std::make_unique<Impl>(mediaAssetDescription, size, productInfo);
}

AAFCreator::~AAFCreator() = default;

DataIO::QVBufferHolder AAFCreator::createAAF()
{
    VANTREL_LOG_INFO(L"AAFCreator::createAAF");
    // Turns the internal buffer holder into the type of the public interface.
    return Core::adapt_buffer(m_impl->createAAF());
}

void AAFCreator::setMediaParameters(const MediaParameters& parameters)
{
    VANTREL_LOG_INFO(L"AAFCreator::setMediaParameters");
    m_impl->checkOpen(L"setMediaParameters");
    // Writes straight into the asset information that buildAAF reads, which is why it is refused
    // once the AAF exists.
    AssetInfoHandler::fillMediaParameters(*m_impl->m_assetInfo, parameters);
}

void AAFCreator::setFileWritingPolicy(FileWritingPolicy_ptr policy)
{
    VANTREL_LOG_INFO(L"AAFCreator::setFileWritingPolicy");
    m_impl->checkOpen(L"setFileWritingPolicy");
    m_impl->m_fileWritingPolicy = policy;
}

void AAFCreator::registerNotificationChannel(Notifications::INotificationChannel_ptr notificationChannel)
{
    VANTREL_LOG_INFO(L"AAFCreator::registerNotificationChannel");
    m_impl->checkOpen(L"registerNotificationChannel");
    // Refused here because chainChannels would pass over a null channel without a word.
    KIV_ENFORCE(notificationChannel.get() != nullptr, InvalidState,
                L"Null pointer received when attempting to register an INotificationChannel.");
    m_impl->m_notificationChannels.push_back(std::move(notificationChannel));
}

void AAFCreator::setNotificationTimeout(Core::Int64 milliseconds)
{
    VANTREL_LOG_INFO(L"AAFCreator::setNotificationTimeout");
    m_impl->checkOpen(L"setNotificationTimeout");
    // Taken as given, without a check of its range, and handed to the scheduler's join.
    m_impl->m_notificationTimeout = milliseconds;
}

void AAFCreator::setKeepFileMobIDs(bool keepFileMobIDs)
{
    VANTREL_LOG_INFO(L"AAFCreator::setKeepFileMobIDs");
    m_impl->checkOpen(L"setKeepFileMobIDs");
    // Throws if a track's package ID is null or occurs twice, and then the earlier setting stays.
    m_impl->setKeepFileMobIDs(keepFileMobIDs);
}

void AAFCreator::setEWCFinished(bool finished)
{
    VANTREL_LOG_INFO(L"AAFCreator::setWriteState - " << (finished ? 1 : 0));
    m_impl->checkOpen(L"setWriteState");
    // Used twice in buildAAF: the file list creator is told of it, and the finished state is
    // written to the file list only where it is true.
    m_impl->m_ewcFinished = finished;
}

} // namespace Vantrel::AAF
