#include "ChainProcessing/Control/ChainSupervisor.h"

#include "Kiv/Basic/ScopeExit.h"
#include "Kiv/Log.h"
#include "Utilities/WarningQueue.h"
#include "platform/IMF/Exceptions.h"
#include "platform/MXF/Types/Exceptions.h"

#include <Vantrel/Exceptions.h>

#include <typeinfo>

namespace Vantrel::ChainProcessing {

using std::chrono::milliseconds;

ChainSupervisor::ChainSupervisor(const Chain& chain)
    : m_chain(chain), m_stallHandler(chain.threads, chain.sources, chain.reporter)
{
}

template <class Action>
void ChainSupervisor::guarded(Handler handler, const Action& action)
{
    try {
        action();
    } catch (...) {
        logCurrentException(handler);
        storeFailure(std::current_exception());
        m_chain.threads.abortAfterFailure();
    }
}

void ChainSupervisor::superviseLayerPreload(milliseconds hangDetectionInterval)
{
    waitUntil([this] { return checkPreloadStageCompleted(); }, hangDetectionInterval);
    rethrowFailure();
}

void ChainSupervisor::rethrowLossOfAStalledSetUp()
{
    if (!m_stallHandler.hasAborted())
        return;
    storeEssenceLoss();
    rethrowFailure();
}

void ChainSupervisor::superviseRun(milliseconds hangDetectionInterval)
{
    m_chainSetUp = true;
    {
        const Kiv::Basic::ScopeExit loud([this] { m_chain.events.quietUntil(Clock::time_point::min()); });
        waitUntil([this] { return eventHandler(); }, hangDetectionInterval);
    }
    m_chain.threads.finish();

    storeThreadFailure();
    storeEssenceLoss();
    rethrowFailure();

    m_chain.listeners.joinScheduler(hangDetectionInterval);
    storeFailure(m_chain.listeners.schedulerFailure());
    rethrowFailure();
}

void ChainSupervisor::setPreventRunFromFinishing(bool prevent)
{
    if (m_preventRunFromFinishing.exchange(prevent) != prevent)
        m_chain.events.interruptWait();
}

void ChainSupervisor::waitUntil(const std::function<bool()>& finished, milliseconds hangDetectionInterval)
{
    // The reports of a chain that a stall aborts are those of its ending, not of work that goes on.
    const auto wakeUpHandler = [&] {
        if (!m_stallHandler.hasAborted())
            m_chain.reporter.updateProcessingStateAndDeliver(ProcessingState::PROCESSING);
    };
    m_chain.events.waitUntilFinished(
        finished, [&] { guarded(Handler::Hang, [&] { hangHandler(hangDetectionInterval); }); },
        [&] { guarded(Handler::WakeUp, wakeUpHandler); }, hangDetectionInterval);
}

bool ChainSupervisor::checkPreloadStageCompleted()
{
    if (m_chain.threads.isHalted())
        return true;

    // In this order, because a thread that fails also stops preloading.
    const bool preloading = m_chain.threads.isPreloading();
    storeThreadFailure();
    return m_exception || !preloading;
}

bool ChainSupervisor::eventHandler()
{
    bool finished = false;
    guarded(Handler::Event, [&] {
        if (!m_exception && m_chain.events.errorOccured()) {
            VANTREL_LOG_WARN(L"eventHandler received an error. Attempting HardAbort.");
            storeThreadFailure();
            // After the host's abort, a processor that the abort stopped may fail for that reason alone.
            if (m_exception)
                m_chain.threads.abortAfterFailure();
            else
                m_chain.threads.hardAbort();
        }
        if (!m_exception)
            reportActivity();
        finished = isChainProcessingFinished();
        quietenReports();
    });
    return finished || (m_exception && !m_chain.threads.isActive());
}

void ChainSupervisor::reportActivity()
{
    m_chain.reporter.calculateProgressAndDeliver(false);
    if (const std::exception_ptr failure = m_chain.listeners.schedulerFailure())
        std::rethrow_exception(failure);
    m_chain.listeners.runDueOnThisThread();

    if (m_chain.reporter.processingState() == ProcessingState::IDLE && !ignoreCurrentHangState())
        m_chain.reporter.updateProcessingStateAndDeliver(ProcessingState::PROCESSING);
}

void ChainSupervisor::quietenReports()
{
    // The workers report several times a frame. Most of those reports would wake this thread for nothing, and make
    // the reporter wait while it runs; so they wake it only when the host is due to hear of something.
    // After a stop, every report may be the one that tells how the run ends.
    const bool running = !m_exception && !m_chain.threads.wasStopped() &&
                         m_chain.reporter.processingState() == ProcessingState::PROCESSING;
    if (!running) {
        m_chain.events.quietUntil(Clock::time_point::min());
        return;
    }
    // Progress that is not due yet is delivered as the quiet ends, even if no report comes then: the chain may be
    // waiting for its input, as it does for a host that pushes a few units and waits to hear of them.
    m_chain.events.quietUntil(std::min(m_chain.reporter.nextProgressDue(), m_chain.listeners.nextDueOnThisThread()),
                              &Utilities::WarningHelper::WarningQueue::hasWarnings,
                              m_chain.reporter.hasUndeliveredProgress());
}

void ChainSupervisor::hangHandler(milliseconds silence)
{
    // The first report after the silence must be heard at once.
    m_chain.events.quietUntil(Clock::time_point::min());

    if (m_chain.stage.get() == ProcessingStage::PAUSED)
        return;

    m_chain.reporter.calculateProgressAndDeliver(true);
    m_chain.listeners.runDueOnThisThread();

    if (ignoreCurrentHangState()) {
        VANTREL_LOG_INFO(L"Chain is idle as processing has finished, so there's no more data to process. Waiting for "
                         L"client input via seek or stop.");
        m_chain.reporter.updateProcessingStateAndDeliver(ProcessingState::IDLE);
    } else {
        m_stallHandler.handleStall(silence, m_chainSetUp);
    }
}

bool ChainSupervisor::isChainProcessingFinished()
{
    if (staysAlive())
        return false;
    if (!m_chain.threads.isActive())
        return true;
    if (m_chain.threads.hasCancelEndedTheTarget()) {
        if (!m_chain.threads.mayTheCancelHaveDroppedNothing())
            m_chain.threads.stopTheRestAfterCancel();
        return false;
    }

    if (const std::optional<std::size_t> layer = findDesertedLayer(m_chain.threads.layers()))
        abortBecauseOfDesertedLayer(*layer);
    return false;
}

void ChainSupervisor::abortBecauseOfDesertedLayer(std::size_t layer)
{
    // After a cancel the target ends first, and then the layers before it are stopped as they should be.
    if (!m_chain.threads.wasStopped()) {
        const std::wstring text = KIV_TEXT(
            L"Layer #" << layer
                       << L" has finished executing but previous active layer has not yet. So they are aborted.");
        Utilities::WarningHelper::pushGenericWarning(text);
        VANTREL_LOG_WARN(text);
    }

    if (m_chain.threads.layers()[layer].targetProcessor()) {
        m_chain.threads.hardAbort();
    } else {
        // The writer in front of the layer may be blocked, and would then never bring about the next step.
        m_chain.threads.softAbort(std::nullopt);
        m_chain.threads.softAbort(std::nullopt);
    }
}

void ChainSupervisor::logCurrentException(Handler handler)
{
    static constexpr const wchar_t* names[] = {L"eventHandler", L"hangHandler", L"wakeUpHandler"};
    const auto log = [&](const wchar_t* kind, const std::wstring& details = L"") {
        VANTREL_LOG_ERROR(kind << L" in " << names[static_cast<int>(handler)] << details
                               << L". Storing exception info and attempting HardAbort.");
    };

    try {
        throw;
    } catch (const MXF::SDK::Exceptions::BaseException&) {
        log(L"MXF::SDK BaseException");
    } catch (const Exceptions::BaseException& exception) {
        const std::wstring details = KIV_TEXT(L" (" << typeid(exception).name() << L": " << exception.what() << L")");
        log(L"Vantrel BaseException", handler == Handler::Hang ? details : L"");
    } catch (const IMF::SDK::Exceptions::IMFSDKException&) {
        log(L"IMF::SDK IMFSDKException");
    } catch (const std::exception&) {
        log(L"std::exception");
    } catch (...) {
        log(L"Unknown exception");
    }
}

void ChainSupervisor::storeFailure(const std::exception_ptr& failure)
{
    storeThreadFailure();
    if (!m_exception)
        m_exception = failure;
}

/// A job that lost essence is no success, though what could be read was written and its target finished.
void ChainSupervisor::storeEssenceLoss()
{
    if (m_exception)
        return;
    if (const std::optional<std::wstring> loss = m_chain.sources.essenceLoss())
        m_exception = std::make_exception_ptr(Exceptions::NotEnoughData(loss->c_str(), __FILE__, __LINE__));
}

void ChainSupervisor::storeThreadFailure()
{
    if (!m_exception)
        m_exception = m_chain.threads.failure();
}

void ChainSupervisor::rethrowFailure() const
{
    if (m_exception)
        std::rethrow_exception(m_exception);
}

} // namespace Vantrel::ChainProcessing
