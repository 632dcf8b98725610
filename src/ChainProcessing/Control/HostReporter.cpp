#include "ChainProcessing/Control/HostReporter.h"

#include "Jobs/MediaSessionInternal.h"
#include "Utilities/PerformanceLoggerImpl.h"
#include "Utilities/Thread/Timeout.h"
#include "Utilities/WarningQueue.h"

#include <Vantrel/IEventNotifier.h>

namespace Vantrel::ChainProcessing {

HostReporter::HostReporter(const MediaSessionInternal& session, const ChainSources& sources)
    : m_session(session), m_sources(sources)
{
}

void HostReporter::setEventNotifier(IEventNotifier* eventNotifier, std::chrono::milliseconds hangDetectionInterval,
                                    std::chrono::milliseconds progressNotifyInterval, Core::Int64 sourceDuration)
{
    m_eventNotifier = eventNotifier;
    m_hangDetectionInterval = hangDetectionInterval;
    m_progressNotifyInterval = progressNotifyInterval;
    m_sourceDuration = sourceDuration;
}

Core::SharedPtr<const ProgressItem> HostReporter::currentProgress() const
{
    return Core::makeShared<ProgressItemImpl>(m_progress.currentItem().getValue(), m_sources.isGrowing(),
                                              m_sources.availableDuration(m_session.inputCut()));
}

void HostReporter::calculateProgressAndDeliver(bool force)
{
    if (!m_eventNotifier)
        return;

    // This runs after every iteration of every thread, so the sources are asked only when the host will hear of it.
    if (force || takeTurnToNotify()) {
        m_progress.setIsGrowingAndAvailableDuration(m_sources.isGrowing(),
                                                    m_sources.availableDuration(m_session.inputCut()));
        m_deliveredProgress = m_progress.currentItem().getValue();
        m_eventNotifier->onProgress(m_progress, m_sourceDuration);
    }
    while (const Core::SharedPtr<IWarning> warning = Utilities::WarningHelper::WarningQueue::getInstance().popWarning())
        m_eventNotifier->onWarning(*warning);
}

HostReporter::Clock::time_point HostReporter::nextProgressDue() const
{
    if (!m_eventNotifier)
        return Clock::time_point::max();
    return m_lastProgressNotification + Utilities::Thread::waitable(m_progressNotifyInterval) + Clock::duration(1);
}

bool HostReporter::hasUndeliveredProgress() const
{
    return m_eventNotifier && m_progress.currentItem().getValue() != m_deliveredProgress;
}

bool HostReporter::takeTurnToNotify()
{
    const Clock::time_point now = Clock::now();
    if (now - m_lastProgressNotification <= Utilities::Thread::waitable(m_progressNotifyInterval))
        return false;
    m_lastProgressNotification = now;
    return true;
}

void HostReporter::updateProcessingStateAndDeliver(ProcessingState::StateId state)
{
    const bool processing = state == ProcessingState::PROCESSING;
    const bool changed = state != processingState();
    m_processingState.setState(state);

    // Such a state is found only after it has lasted for one interval.
    if (!processing)
        m_processingState.setIntervalCorrection(m_hangDetectionInterval.count());
    if (m_eventNotifier && (changed || !processing))
        m_eventNotifier->onStateUpdate(m_processingState);
    writeStateToPerformanceLog(state);
}

void writeStateToPerformanceLog(ProcessingState::StateId state)
{
    using Utilities::PerformanceLoggerImpl;
    if (PerformanceLoggerImpl& logger = PerformanceLoggerImpl::getInstance(); logger.isActive()) {
        logger.writeMsg(std::wstring(L"** Changing state to: ") + ProcessingState::getStringFromStateId(state),
                        PerformanceLoggerImpl::All);
    }
}

} // namespace Vantrel::ChainProcessing
