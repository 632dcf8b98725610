#pragma once

#include "ChainProcessing/Control/ChainThreads.h"
#include "ChainProcessing/Control/FlowDiagnosis.h"
#include "ChainProcessing/Control/HostReporter.h"

namespace Vantrel::ChainProcessing {

/// Decides what to do about a chain in which nothing moves. A wait for growing media or for the host is only reported.
/// A stall that is found four times in a row ends the growth of the sources, or else takes one step of an abort, and
/// so does each further time.
class StallHandler {
public:
    StallHandler(ChainThreads& threads, const ChainSources& sources, HostReporter& reporter)
        : m_threads(threads), m_sources(sources), m_reporter(reporter)
    {
    }

    /// On the supervising thread, each time that `silence` has passed without a report.
    void handleStall(std::chrono::milliseconds silence, bool chainSetUp);

    /// Whether a stall has begun to abort the chain: its state is then the last that the host hears.
    bool hasAborted() const { return m_aborted; }

private:
    void countRepetition(ProcessingState::StateId state, bool sourceIsWaiting);
    void detectAndProcessStalledProcessingState(const Stall& stall, bool sourceIsWaiting);

    ChainThreads& m_threads;
    const ChainSources& m_sources;
    HostReporter& m_reporter;
    std::uint64_t m_stallCounter = 0;
    bool m_aborted = false;
};

} // namespace Vantrel::ChainProcessing
