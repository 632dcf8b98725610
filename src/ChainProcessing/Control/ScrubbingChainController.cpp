/*
 * Keeps a multithreaded chain alive past the end of its source and lets other threads move it to a
 * new position. The executing thread claims the start gate in setup and opens it in `run`, on a
 * failed setup or in cleanup; seeks and stops wait there first. A seek then holds the seek mutex
 * while it pauses the inner controller, has a separate thread move the source and flush the chain,
 * and resumes. Meanwhile the seeking thread watches for a hang and reports it to the host.
 * Failures on the way are stored, and leave the seek only after the chain has been told to resume.
 */
#include "ChainProcessing/Control/ScrubbingChainController.h"

#include "ChainProcessing/ChainBuilder.h"
#include "ChainProcessing/ChainHelper.h"
#include "ChainProcessing/Control/HostReporter.h"
#include "ChainProcessing/Control/SeekExecutionThread.h"
#include "ChainProcessing/Control/StartGate.h"
#include "ChainProcessing/Topology/TopologyInfo.h"
#include "DataIO/PushPullAdapter.h"
#include "Kiv/Assert.h"
#include "Kiv/Basic/ScopeExit.h"
#include "Kiv/Log.h"
#include "Processors/Processor.h"
#include "Utilities/Thread/MultiThreadEventListener.h"

#include <Vantrel/IEventNotifier.h>

namespace Vantrel::ChainProcessing {

using MXF::SDK::Templates::Rational64;
using std::chrono::milliseconds;

namespace {

// Counted over consecutive stalled reports within one seek: the first two are only reported, the
// third acts, and so does each one that directly follows it.
constexpr std::size_t maxStalledNotifications = 3;
constexpr auto logStyle = ChainSources::LogStyle::RecordPerSource;

} // namespace

struct ScrubbingChainController::Impl {
    Impl(const wchar_t* name, ChainBuilder& chainBuilder, const MediaSessionInternal& session)
        : m_multithreadController(ChainHelper::makeChildName(name, L"aggregated_MultithreadChainController").c_str(),
                                  chainBuilder, session),
          m_chainBuilder(chainBuilder)
    {
    }

    /// False when there is no chain to act on.
    bool waitForStart() const { return m_startGate.pass() && m_running && !m_multithreadController.isFinished(); }
    bool unlessFinished(void (MultithreadChainController::*operation)());

    bool seekWhilePaused(const Rational64& position);
    void hangHandler();
    void reportState(ProcessingState::StateId state);
    void detectAndProcessStalledProcessingState(bool stalled);

    /// The first failure of a seek is thrown once the chain has been resumed.
    template <class Action>
    void keepingFailure(const Action& action)
    {
        // Nested use is fine: an inner call swallows its exception, so the outer action carries on
        // with its remaining steps.
        try {
            action();
        } catch (...) {
            if (!m_seekError)
                m_seekError = std::current_exception();
        }
    }

    MultithreadChainController m_multithreadController;
    const ChainBuilder& m_chainBuilder;
    // Null until the host sets one; a hang during a seek then counts as a failure of that seek.
    IEventNotifier* m_eventNotifier = nullptr;

    StartGate m_startGate;
    // Atomic because `run` sets it on the executing thread while seeking and stopping threads read
    // or clear it without a lock.
    std::atomic<bool> m_running = false; ///< From `run` to `stop`.

    std::mutex m_seekMutex; ///< Held for a whole seek; guards what follows.
    // Empty between seeks, as `seek` takes the error out before it throws it.
    std::exception_ptr m_seekError;
    ProcessingState m_processingState;
    std::size_t m_stalledNotificationsCount = 0;
};

/// The chain can end at any moment, which is no fault of the seek that it meets.
bool ScrubbingChainController::Impl::unlessFinished(void (MultithreadChainController::*operation)())
{
    try {
        (m_multithreadController.*operation)();
    } catch (const Exceptions::InvalidState&) {
        // An InvalidState from a chain that is still alive is a real error and goes on to the
        // caller.
        if (!m_multithreadController.isFinished())
            throw;
    }
    // Asked again even when the operation succeeded, because the chain may have ended just after
    // it.
    return !m_multithreadController.isFinished();
}

// Needs the seek mutex and a chain that has been asked to pause. False also when the thread
// failed, since its result is set only as its last step.
bool ScrubbingChainController::Impl::seekWhilePaused(const Rational64& position)
{
    // Stalls of an earlier seek must not count: two left over from it would make the first stall
    // of this one act at once.
    m_stalledNotificationsCount = 0;
    m_processingState.setState(ProcessingState::PROCESSING);

    // Declared before the thread that refers to it, so that it is destroyed after that thread.
    Utilities::Thread::MultiThreadEventListener eventListener;
    SeekExecutionThread thread(eventListener, m_chainBuilder.topologyInfo(), m_multithreadController, position);
    thread.run();

    // An exception of the hang handler is stored here, so it cannot end the wait while the seek
    // thread is still at work.
    eventListener.waitUntilFinished([&] { return thread.finished(); },
                                    [this] { keepingFailure([this] { hangHandler(); }); }, [] {},
                                    m_multithreadController.hangDetectionInterval());
    // The error of the thread itself replaces one that the hang handler may have stored during the
    // wait.
    if (const std::exception_ptr failure = thread.getError())
        m_seekError = failure;
    return thread.result();
}

void ScrubbingChainController::Impl::hangHandler()
{
    const ChainSources& sources = m_multithreadController.sourceProcessors();
    const bool stalled = !sources.isWaiting(m_multithreadController.hangDetectionInterval());
    if (stalled)
        VANTREL_LOG_WARN(L"Stalled in ScrubbingChainController::seek thread.");
    else
        VANTREL_LOG_INFO(L"Waiting in ScrubbingChainController::seek thread.");

    const auto state =
        stalled ? ProcessingState::STALLED_IN_READER_DURING_SEEK : ProcessingState::WAITING_IN_READER_DURING_SEEK;
    // Kept apart from the stall detection below: a host that cannot be told, or a log that fails,
    // must not stop a stalled seek from being counted and in the end aborted.
    keepingFailure([&] {
        sources.logGrowthState(logStyle);
        reportState(state);
    });
    detectAndProcessStalledProcessingState(stalled);
    writeStateToPerformanceLog(state);
}

void ScrubbingChainController::Impl::reportState(ProcessingState::StateId state)
{
    m_processingState.setState(state);
    m_processingState.setIntervalCorrection(m_multithreadController.hangDetectionInterval().count());
    if (!m_eventNotifier)
        KIV_THROW(OperationNotAllowed, L"EventNotifier was not defined.");
    m_eventNotifier->onStateUpdate(m_processingState);
}

void ScrubbingChainController::Impl::detectAndProcessStalledProcessingState(bool stalled)
{
    // A waiting source starts the count again: stalled, stalled, waiting, stalled gives 1, 2, 0,
    // 1, and nothing is aborted.
    m_stalledNotificationsCount = stalled ? m_stalledNotificationsCount + 1 : 0;
    if (m_stalledNotificationsCount < maxStalledNotifications)
        return;

    const ChainSources& sources = m_multithreadController.sourceProcessors();
    // Ending the growth of the source is tried first because the seek may still succeed with the
    // data that is there; an abort ends the whole chain.
    if (sources.attemptSignalSourceCompletion(logStyle)) {
        VANTREL_LOG_WARN(L"Set stop growing in ScrubbingChainController::detectAndProcessStalledProcessingState on max "
                         L"stalled notifications received.");
    } else {
        VANTREL_LOG_WARN(L"Aborting in ScrubbingChainController::detectAndProcessStalledProcessingState after max "
                         L"stalled notifications received.");
        m_multithreadController.abort();
    }
    sources.logGrowthState(logStyle);
}

ScrubbingChainController::ScrubbingChainController(const wchar_t* name, ChainBuilder& chainBuilder,
                                                   const MediaSessionInternal& session)
    : VantrelObjectHelper(name), m_impl(std::make_unique<Impl>(name, chainBuilder, session))
{
    // Without this, `run` could return once the source is exhausted, and there would be no chain
    // left to seek in. `stop` lifts it again.
    m_impl->m_multithreadController.setPreventRunFromFinishing(true);
    m_impl->m_multithreadController.setMemoryProfileMode(MEMORY_PROFILE_REDUCED);
}

ScrubbingChainController::~ScrubbingChainController()
{
    // Reset by hand so that the line below is logged after the inner controller is gone, not
    // before.
    m_impl.reset();
    VANTREL_LOG_INFO(L"ScrubbingChainController::Impl destructor completed.");
}

bool ScrubbingChainController::seek(const Rational64& position)
{
    VANTREL_LOG_INFO(L"ScrubbingChainController::seek (" << position << L") requested.");
    if (!m_impl->waitForStart())
        return false;

    const std::lock_guard lock(m_impl->m_seekMutex);
    // A failure to pause leaves directly, as nothing has been moved yet and there is nothing to
    // resume.
    if (!m_impl->unlessFinished(&MultithreadChainController::pause))
        return false;

    bool moved = false;
    bool resumed = false;
    m_impl->keepingFailure([&] { moved = m_impl->seekWhilePaused(position); });
    // Runs whether the position was accepted, refused or the move threw; otherwise the chain would
    // stay paused.
    m_impl->keepingFailure([&] { resumed = m_impl->unlessFinished(&MultithreadChainController::resume); });
    if (m_impl->m_seekError)
        std::rethrow_exception(std::exchange(m_impl->m_seekError, nullptr));
    return moved && resumed;
}

// Does not take the seek mutex, so it does not wait for a seek that is under way. A call after the
// chain has stopped or ended does nothing.
void ScrubbingChainController::stop()
{
    if (!m_impl->waitForStart())
        return;
    // Cleared before anything is stopped, so that seeks arriving from now on turn back at the
    // gate.
    m_impl->m_running = false;

    // Last, or the supervisor would take a processor that is quicker to stop than its neighbour for a fault.
    const Kiv::Basic::ScopeExit letRunFinish(
        [this] { m_impl->m_multithreadController.setPreventRunFromFinishing(false); });

    const Topology::TopologyInfo& topology = m_impl->m_chainBuilder.topologyInfo();
    // Only active processors are asked, since they have the threads that iterate the passive ones.
    // The requests go out before any adapter is aborted, so a processor that meets an aborted
    // adapter has already been told to stop.
    topology.visitProcessors([](const Topology::ProcessorInfo& info) {
        if (auto* active = dynamic_cast<Processors::ActiveProcessor*>(&info.processor()))
            active->processorControl().attemptToAbort();
    });
    topology.visitAdapters([](DataIO::PushPullAdapter& adapter) { adapter.abort(); });
}

void ScrubbingChainController::cleanup()
{
    // Releases threads that still wait because the chain was set up but never run; they find it
    // not running and give up.
    m_impl->m_startGate.open();
    m_impl->m_multithreadController.cleanup();
}

void ScrubbingChainController::registerChainListener(IChainListener& listener)
{
    m_impl->m_multithreadController.registerChainListener(listener);
}

void ScrubbingChainController::unregisterChainListener(IChainListener& listener)
{
    m_impl->m_multithreadController.unregisterChainListener(listener);
}

void ScrubbingChainController::setEventNotifier(IEventNotifier* eventNotifier, milliseconds hangDetectionInterval,
                                                milliseconds progressNotifyInterval, Core::Int64 sourceDuration)
{
    m_impl->m_multithreadController.setEventNotifier(eventNotifier, hangDetectionInterval, progressNotifyInterval,
                                                     sourceDuration);
    // Kept here as well, because the states of a seek are reported directly and not through the
    // inner controller.
    m_impl->m_eventNotifier = eventNotifier;
}

void ScrubbingChainController::setupChain()
{
    // Must come before the setup, during which the host may call back on this thread: a seek from
    // there would otherwise wait for a gate that only this thread opens.
    m_impl->m_startGate.claim();
    try {
        m_impl->m_multithreadController.setupChain();
    } catch (...) {
        // After a failed setup nobody may get as far as `run`, so waiting threads are let through
        // here and see that nothing is running. After a successful one the gate stays closed.
        m_impl->m_startGate.open();
        throw;
    }
}

ChainManager::ConversionResult ScrubbingChainController::run()
{
    // Set before the gate opens; the other way round, a released thread could still read false and
    // drop its seek.
    m_impl->m_running = true;
    m_impl->m_startGate.open();
    return m_impl->m_multithreadController.run();
}

void ScrubbingChainController::abort()
{
    // Passes no gate, unlike `stop`, so it also reaches a chain that is still being set up.
    m_impl->m_multithreadController.abort();
}

void ScrubbingChainController::cancel()
{
    m_impl->m_multithreadController.cancel();
}

const ChainResult& ScrubbingChainController::result() const
{
    return m_impl->m_multithreadController.result();
}

Core::SharedPtr<const ProgressItem> ScrubbingChainController::currentProgress() const
{
    // The answer is ignored on purpose of order alone: the call only waits, and progress is asked
    // for even on the thread that has yet to open the gate.
    m_impl->m_startGate.pass();
    return m_impl->m_multithreadController.currentProgress();
}

void ScrubbingChainController::setMemoryProfileMode(MemoryProfileMode mode)
{
    m_impl->m_multithreadController.setMemoryProfileMode(mode);
}

} // namespace Vantrel::ChainProcessing
