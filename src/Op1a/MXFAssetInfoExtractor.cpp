/*
 * Runs the extraction sequence on a worker thread while the caller waits, and watches whether the
 * file still grows. Each notification period that passes during the wait puts the processing state
 * to waiting or stalled and reports it; a stall of a growing file ends its growth, so that the
 * sequence can go on with what is there. Failures of the worker and of the reports are held back
 * until the wait is over, then thrown to the caller, where those of the MXF layer are translated.
 */
#include "Op1a/MXFAssetInfoExtractor.h"

#include "Handlers/AssetInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Op1a/Extraction/ExtractionSequence.h"
#include "Op1a/MXFGrowingSourceStatus.h"
#include "Op1a/Op1aReadingObjectsContainer.h"
#include "Utilities/PerformanceLoggerImpl.h"
#include "Utilities/Thread/MultiThreadEventListener.h"
#include "Utilities/Thread/ThreadHolder.h"
#include "platform/MXF/Types/Exceptions.h"

#include <Vantrel/IEventNotifier.h>
#include <Vantrel/ProcessingState.h>

#include <functional>
#include <iomanip>

namespace Vantrel::Op1a {

using DataIO::MXFGrowingSourceStatus;
using Utilities::PerformanceLoggerImpl;
using Utilities::Thread::ThreadHolder;

namespace {

class EssenceReaderThreadHolder final : public ThreadHolder {
public:
    EssenceReaderThreadHolder(Utilities::Thread::IEventListener& listener, std::function<void()> extraction)
        : ThreadHolder(listener, L"MXFAssetInfoExtractor_Thread"), m_extraction(std::move(extraction))
    {
    }

    // Cleaning up cannot be left to the base destructor: by then `m_extraction` and the override
    // of `processing` are gone.
    ~EssenceReaderThreadHolder() override { cleanUp(); }

private:
    void processing() override
    {
        m_extraction();
        // Reached only when the extraction has returned; an exception from it goes to the base
        // class instead, and `extractOnThread` picks it up from there.
        getEventListener().onProcessing();
    }

    std::wstring getUnknownExceptionMsg() const override
    {
        return L"Unknown exception occurred during processing essence info extraction thread.";
    }

    const std::function<void()> m_extraction;
};

Op1aReadingObjectsContainer& containerOf(const MediaSessionInternal& session)
{
    // The cast is made on a pointer so that a container of another type gives null, and with it
    // `InvalidState`, rather than `std::bad_cast`.
    auto* container = dynamic_cast<Op1aReadingObjectsContainer*>(&session.getContainer());
    KIV_ENFORCE(container != nullptr, InvalidState,
                L"Expecting an Op1aReadingObjectsContainer as container for an Op1aMediaSession.");
    return *container;
}

/// The lines that follow a report about a wait.
std::wstring growthDetails(const MXFGrowingSourceStatus* status)
{
    if (!status)
        return {};
    // The fill character stays set, but a width holds for one field only and so is repeated. 75
    // seconds give 00:01:15 before the point.
    const std::chrono::hh_mm_ss time(status->timeSinceLastSeenGrowing());
    return KIV_TEXT(L"\n\tTime since last seen growing: "
                    << std::setfill(L'0') << std::setw(2) << time.hours().count() << L':' << std::setw(2)
                    << time.minutes().count() << L':' << std::setw(2) << time.seconds().count() << L'.' << std::setw(6)
                    << time.subseconds().count() << L"\n\tCurrent available file size: " << status->availableFileSize()
                    << L" bytes.");
}

constexpr std::chrono::milliseconds defaultNotificationPeriod = std::chrono::minutes(1);

} // namespace

class MXFAssetInfoExtractor::Impl {
public:
    AssetInfo_ptr extractOnThread(const MediaSessionInternal& session, bool check)
    {
        Op1aReadingObjectsContainer& container = containerOf(session);
        // A failure left from an earlier call would otherwise be thrown again by this one.
        m_threadError = nullptr;

        // Declared before the thread, which writes to it by reference, so that it is destroyed
        // after the thread.
        AssetInfo_ptr assetInfo;
        EssenceReaderThreadHolder thread(m_listener, [&] { assetInfo = extractSync(session, check); });
        thread.run();
        m_listener.waitUntilFinished([&] { return thread.finished(); },
                                     [&] { essenceExtractingHangHandler(container); }, [] {}, notificationPeriod);

        // The extraction's own failure takes precedence. A failed report makes the call fail too,
        // even when the asset info has been read.
        if (thread.getState() == ThreadHolder::TS_FINISHED_FAIL)
            std::rethrow_exception(thread.getError());
        if (m_threadError)
            std::rethrow_exception(m_threadError);
        return assetInfo;
    }

    AssetInfo_ptr extractSync(const MediaSessionInternal& session, bool check) const
    {
        return Extraction::runSequence(session.jobDefinition(), containerOf(session),
                                       {.check = check, .waitForInPoint = waitForInPoint});
    }

    // Not owned: the host has to keep it alive for as long as an extraction may report to it.
    IEventNotifier* eventNotifier = nullptr;
    std::chrono::milliseconds notificationPeriod = defaultNotificationPeriod;
    bool waitForInPoint = true;

private:
    /// The first failure is thrown when the wait is over.
    void keepingFailure(const std::function<void()>& step)
    {
        // Calls may be nested: the inner one swallows a failure so that the steps after it still
        // run, and the outer one covers those steps. Later failures are dropped in favour of the
        // first.
        try {
            step();
        } catch (...) {
            if (!m_threadError)
                m_threadError = std::current_exception();
        }
    }

    /// A report that fails must not keep the stall from being detected, for nothing else would end the wait.
    void essenceExtractingHangHandler(Op1aReadingObjectsContainer& container)
    {
        keepingFailure([&] {
            MXFGrowingSourceStatus* status = container.getMXFGrowingSourceStatus();
            enterHangState(status);
            keepingFailure([&] { notifyState(); });
            detectAndProcessStalledProcessingState(status);
            PerformanceLoggerImpl::getInstance().writeMsg(
                KIV_TEXT(L"** Changing state to: "
                         << ProcessingState::getStringFromStateId(m_processingState.getState())),
                PerformanceLoggerImpl::All);
        });
    }

    void enterHangState(const MXFGrowingSourceStatus* status)
    {
        using std::chrono::floor;
        // Growth exactly one period ago already counts as a stall: with a period of 60000 ms,
        // 59999 ms is waiting and 60000 ms is stalled. Without a status there is no growth to wait
        // for, which is reported as stalled as well.
        if (status && floor<std::chrono::milliseconds>(status->timeSinceLastSeenGrowing()) < notificationPeriod) {
            VANTREL_LOG_INFO(L"Waiting in MXFAssetInfoExtractor::ExtractSync thread." << growthDetails(status));
            m_processingState.setState(ProcessingState::WAITING_IN_ASSET_INFO_EXTRACTION);
        } else {
            VANTREL_LOG_WARN(L"Stalled in MXFAssetInfoExtractor::ExtractSync thread." << growthDetails(status));
            m_processingState.setState(ProcessingState::STALLED_IN_ASSET_INFO_EXTRACTION);
        }
        m_processingState.setIntervalCorrection(notificationPeriod.count());
    }

    /// The notifier is optional: whether the extraction outlasts a period is a matter of timing, so a host without one
    /// must get the same result either way; its waits are only logged.
    void notifyState() const
    {
        if (eventNotifier)
            eventNotifier->onStateUpdate(m_processingState);
    }

    /// Stalled means that the file has not grown for the whole wait, so it has stopped growing: waiting for more
    /// stalls would only make the job wait as many times as long.
    void detectAndProcessStalledProcessingState(MXFGrowingSourceStatus* status)
    {
        // Decided from the state that `enterHangState` has just set, so it must run after that. A
        // file that is not growing may be reported as stalled, but has no growth to give up.
        const bool isStalled = m_processingState.getState() == ProcessingState::STALLED_IN_ASSET_INFO_EXTRACTION;
        if (!isStalled || !isGrowing(status))
            return;
        status->giveUpOnGrowth();
        VANTREL_LOG_WARN(L"Set stop growing in MXFAssetInfoExtractor::DetectAndProcessStalledProcessingState, as the "
                         L"file has not grown for the wait."
                         << growthDetails(status));
    }

    Utilities::Thread::MultiThreadEventListener m_listener;
    // The first failure while handling a passed period, not one of the extraction, which the
    // thread holder keeps.
    std::exception_ptr m_threadError;
    ProcessingState m_processingState;
};

MXFAssetInfoExtractor::MXFAssetInfoExtractor() : m_impl(std::make_unique<Impl>()) {}

// Defined here because `std::unique_ptr` needs the complete `Impl` to delete it.
MXFAssetInfoExtractor::~MXFAssetInfoExtractor() = default;

AssetInfo_ptr MXFAssetInfoExtractor::extract(const MediaSessionInternal& session, bool check)
{
    PerformanceLoggerImpl::getInstance().writeMsg(L"** AssetInformationExtraction is starting",
                                                  PerformanceLoggerImpl::Read);
    // The worker's exceptions arrive with their own types, so they can be told apart here.
    // Handlers are tried in order, so the one for broken references stays ahead of the general
    // one. Exceptions of other types pass unchanged.
    try {
        AssetInfo_ptr assetInfo = m_impl->extractOnThread(session, check);
        AssetInfoHandler::fix(*assetInfo, check);
        return assetInfo;
    } catch (const MXF::SDK::Exceptions::BrokenReference& exception) {
        KIV_THROW(InvalidFormat, exception.what());
    } catch (const MXF::SDK::Exceptions::BaseException& exception) {
        KIV_THROW(MXFException, exception.what());
    }
}

AssetInfo_ptr MXFAssetInfoExtractor::extractSync(const MediaSessionInternal& session, bool check)
{
    // Exceptions of the MXF layer reach the caller untranslated on this path.
    return m_impl->extractSync(session, check);
}

void MXFAssetInfoExtractor::setEventNotifier(IEventNotifier* notifier, std::int64_t periodInMilliseconds)
{
    m_impl->eventNotifier = notifier;
    // 250 gives 250 ms, while 0 or -5 brings back the minute, even if another period was set
    // before. The wait reads this value, so it must not change during an extraction.
    m_impl->notificationPeriod =
        periodInMilliseconds > 0 ? std::chrono::milliseconds(periodInMilliseconds) : defaultNotificationPeriod;
}

void MXFAssetInfoExtractor::skipWaitingForInPoint()
{
    // Nothing sets it back: it holds for all later extractions of this object.
    m_impl->waitForInPoint = false;
}

} // namespace Vantrel::Op1a
