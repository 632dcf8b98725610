#pragma once

#include "ChainProcessing/Control/ChainSources.h"

#include <Vantrel/ProcessingState.h>

#include <chrono>

namespace Vantrel {
class IEventNotifier;
}

namespace Vantrel::ChainProcessing {

/// Tells the host how far a chain has come and what it is doing. Without a notifier nothing is delivered.
/// For the supervising thread, except `currentProgress` and `progress`. What the host throws passes through.
class HostReporter {
public:
    HostReporter(const MediaSessionInternal& session, const ChainSources& sources);

    void setEventNotifier(IEventNotifier* eventNotifier, std::chrono::milliseconds hangDetectionInterval,
                          std::chrono::milliseconds progressNotifyInterval, Core::Int64 sourceDuration);

    /// Where the target's thread leaves its count.
    MultiThreadedProgress& progress() { return m_progress; }
    Core::SharedPtr<const ProgressItem> currentProgress() const;

    /// The progress, if it is forced or due, and then all queued warnings of the process.
    void calculateProgressAndDeliver(bool force);
    /// When `calculateProgressAndDeliver` will next deliver the progress unforced; never without a notifier.
    std::chrono::steady_clock::time_point nextProgressDue() const;
    /// Whether the target has come further than the host was last told.
    bool hasUndeliveredProgress() const;

    ProcessingState::StateId processingState() const { return m_processingState.getState(); }
    /// `PROCESSING` is delivered only when it begins, any other state each time.
    void updateProcessingStateAndDeliver(ProcessingState::StateId state);

private:
    using Clock = std::chrono::steady_clock;

    bool takeTurnToNotify();

    const MediaSessionInternal& m_session;
    const ChainSources& m_sources;

    IEventNotifier* m_eventNotifier = nullptr;
    std::chrono::milliseconds m_hangDetectionInterval{};
    std::chrono::milliseconds m_progressNotifyInterval = std::chrono::milliseconds::max();
    Core::Int64 m_sourceDuration = -1;

    MultiThreadedProgress m_progress;
    Clock::time_point m_lastProgressNotification = Clock::now();
    Core::UInt64 m_deliveredProgress = 0;
    ProcessingState m_processingState{ProcessingState::IDLE};
};

/// Marks the moment in all performance logs.
void writeStateToPerformanceLog(ProcessingState::StateId state);

} // namespace Vantrel::ChainProcessing
