/*
 * Judges a chain that has been silent for a while: it locates the stalled layer, refines the state
 * by what the source is doing, and compares it with the state last reported. Repeated stalls, or a
 * source that has stopped growing, lead to an attempt to finish with the data at hand, and failing
 * that to a soft abort.
 */
#include "ChainProcessing/Control/StallHandler.h"

#include "Kiv/Log.h"

namespace Vantrel::ChainProcessing {

using StateId = ProcessingState::StateId;
using enum ProcessingState::StateId;

namespace {

// The first finding only sets the counter to 0, so findings two, three and four count 1, 2, 3 and
// the fourth acts.
constexpr std::uint64_t repetitionsBeforeAbort = 3;
constexpr auto logStyle = ChainSources::LogStyle::RecordPerLine;

struct PreloadingVariant {
    StateId running;
    StateId preloading;
};

constexpr PreloadingVariant preloadingVariants[] = {
    {STALLED_IN_READER, STALLED_IN_READER_DURING_PRELOADING},
    {WAITING_IN_READER, WAITING_IN_READER_DURING_PRELOADING},
    {STALLED_IN_INTERMEDIATE_LAYER, STALLED_IN_INTERMEDIATE_LAYER_DURING_PRELOADING},
    {STALLED_IN_WRITER, STALLED_IN_WRITER_DURING_PRELOADING},
};

StateId getStalledDetailedState(StateId state, bool sourceIsWaiting, bool chainSetUp)
{
    // Must precede the lookup: a stalled reader with a waiting source becomes waiting first, and
    // during preloading then maps to the waiting variant. States without a pair, such as waiting
    // in the writer, pass unchanged.
    if (state == STALLED_IN_READER && sourceIsWaiting)
        state = WAITING_IN_READER;
    for (const PreloadingVariant& variant : preloadingVariants) {
        if (!chainSetUp && variant.running == state)
            return variant.preloading;
    }
    return state;
}

} // namespace

void StallHandler::handleStall(std::chrono::milliseconds silence, bool chainSetUp)
{
    const bool sourceIsWaiting = m_sources.isWaiting(silence);
    Stall stall = locateStall(m_threads.layers());
    stall.state = getStalledDetailedState(stall.state, sourceIsWaiting, chainSetUp);

    // Has to run before the state is delivered, because it compares with the previous one;
    // afterwards every stall would look like a repetition.
    detectAndProcessStalledProcessingState(stall, sourceIsWaiting);
    m_reporter.updateProcessingStateAndDeliver(stall.state);
}

void StallHandler::detectAndProcessStalledProcessingState(const Stall& stall, bool sourceIsWaiting)
{
    VANTREL_LOG_WARN(L"Evaluating processing state: " << ProcessingState::getStringFromStateId(stall.state));
    if (stall.state == m_reporter.processingState()) {
        countRepetition(stall.state, sourceIsWaiting);
        m_sources.logGrowthState(logStyle);
    } else {
        VANTREL_LOG_INFO(L"Stalling/waiting state detection non-consecutive. Resetting counter.");
        m_stallCounter = 0;
    }

    // A file that has not grown for the whole wait has stopped growing, whoever wrote it and however it is laid out:
    // waiting for more repetitions would only delay the end of the job by as many waits.
    const bool sourceHasStoppedGrowing = !sourceIsWaiting && m_sources.isGrowing();
    if (m_stallCounter >= repetitionsBeforeAbort || sourceHasStoppedGrowing) {
        if (m_sources.attemptSignalSourceCompletion(logStyle)) {
            VANTREL_LOG_WARN(L"Stopped source growth detection, attempting to resume work with current input source "
                             L"available data.");
            m_threads.noteSourceCompletionSignalled();
            // No abort this time: the chain gets a chance to finish with what it has.
            return;
        }
        m_aborted = true;
        m_threads.softAbort(stall.layer);
    }
    logLayerStates(m_threads.layers());
}

// Neither kind of waiting adds to the counter or clears it, so a count of 2 is still 2 after a
// wait in the same state.
void StallHandler::countRepetition(StateId state, bool sourceIsWaiting)
{
    if (sourceIsWaiting) {
        VANTREL_LOG_INFO(L"Detected waiting state, no further action as source is growing but no progress to be "
                         L"reported at the moment.");
    } else if (state == WAITING_IN_WRITER) {
        VANTREL_LOG_INFO(L"Detected waiting in writer state, therefore nothing to do as process is waiting on 3rd "
                         L"party to consume data from chain.");
    } else {
        ++m_stallCounter;
        VANTREL_LOG_WARN(L"Processing Stalled state. Stalling for " << m_stallCounter << L" times.");
    }
}

} // namespace Vantrel::ChainProcessing
