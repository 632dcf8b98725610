#include "ChainProcessing/Control/FlowDiagnosis.h"

#include "Kiv/Log.h"
#include "Processors/PullTargetProcessor.h"

namespace Vantrel::ChainProcessing {

using enum ProcessingState::StateId;

namespace {

/// What the adapters of one layer look like.
struct Flow {
    bool anyFull;
    bool anyEmpty;
    bool allClosed;

    explicit Flow(const DataIO::PushPullAdapterManipulator& adapters)
        : anyFull(adapters.isPushPullAdapterFull()), anyEmpty(adapters.isPushPullAdapterEmpty()),
          allClosed(adapters.isPushPullAdapterClosed())
    {
    }

    /// Whether the layer behind has all that it needs to go on: once they have all ended, it has all there will be.
    bool awaitsReader() const { return anyFull || allClosed; }
};

bool waitingInTargetExternally(const ThreadingLayers& layers)
{
    return std::any_of(layers.begin(), layers.end(), [](const ThreadingLayer& layer) {
        return layer.targetProcessor() && layer.targetProcessor()->isHangExternal();
    });
}

ProcessingState::StateId stateOfBlockedReader(const ThreadingLayer& layer)
{
    const Processors::PullTargetProcessor* target = layer.targetProcessor();
    if (!target)
        return STALLED_IN_INTERMEDIATE_LAYER;
    return target->isHangExternal() ? WAITING_IN_WRITER : STALLED_IN_WRITER;
}

bool hasEndedInput(Processors::PullInput& input, std::size_t track)
{
    const DataIO::ElementUnitSource_ptr source = input.inputTrackSource(track);
    if (const auto* adapter = dynamic_cast<const DataIO::PushPullAdapter*>(source.get()))
        return adapter->hasEnded();
    return !source || source->endOfStream();
}

/// A layer may well end before an earlier one that works on another track; then its own inputs have ended.
bool leftAnInputOpen(const ThreadingLayer& layer)
{
    for (const LayerThread& thread : layer.threads) {
        auto* input = dynamic_cast<Processors::PullInput*>(thread.threadHolder->processor().input());
        for (std::size_t track = 0; input && track < input->trackCount(); ++track) {
            if (!hasEndedInput(*input, track))
                return true;
        }
    }
    return false;
}

/// Whether the last adapters that all hold data are the ones right in front of the layer.
bool dataEndsInFrontOf(const ThreadingLayers& layers, std::size_t index)
{
    for (std::size_t other = layers.size(); other-- > 0;) {
        const auto& adapters = layers[other].pushPullAdapters;
        if (!adapters)
            continue;
        if (adapters->allPushPullAdaptersHaveData())
            return other < index;
        if (other < index)
            break;
    }
    return false;
}

void logThreadStates(const ThreadingLayer& layer, std::size_t index)
{
    Kiv::TextBuilder line;
    line << L"States of each thread of layer #" << index << L" by thread name on stalling detection event:";
    for (const LayerThread& thread : layer.threads) {
        const ProcessorThreadHolder& holder = *thread.threadHolder;
        line << L" " << holder.getThreadName() << L" - " << holder.getState()
             << (holder.hasPreloadControls() ? L" (on preload stage);" : L";");
    }
    if (const Processors::PullTargetProcessor* target = layer.targetProcessor())
        target->logBufferStates();
    VANTREL_LOG_INFO(line.str());
}

void logFillLevels(const DataIO::PushPullAdapterManipulator& adapters, std::size_t index)
{
    Kiv::TextBuilder line;
    line << L"Push-pull adapters filling level for layer #" << index << L" by track ids on stalling detection event:";
    for (const auto& level : adapters.getPushPullAdapterFillLevel()) {
        line << L" trackId: " << level.id << L" - " << level.fillLevel << L"% (" << level.unitCount << L" units - "
             << level.accessible << L" bytes);";
    }
    VANTREL_LOG_INFO(line.str());
}

} // namespace

Stall locateStall(const ThreadingLayers& layers)
{
    std::optional<Stall> suspect;
    bool previousFull = false;
    bool previousAwaitsReader = false;
    bool sawAdapters = false;

    for (std::size_t index = 0; index < layers.size(); ++index) {
        const ThreadingLayer& layer = layers[index];
        if (!layer.pushPullAdapters) {
            if (previousAwaitsReader)
                suspect = {stateOfBlockedReader(layer), index};
            if (suspect && suspect->state == STALLED_IN_WRITER)
                break;
            continue;
        }

        const Flow flow(*layer.pushPullAdapters);
        if (flow.anyEmpty && previousFull)
            return {STALLED_IN_INTERMEDIATE_LAYER, index};
        // Queues that have all ended hold all that the reader will ever give them: what holds the chain up is then no
        // reader but the layer that still works on that, as a target does that writes its last bytes once a stall has
        // stopped its input. Such a stall is a new one, and has its own waits before anything is stopped.
        if (!std::exchange(sawAdapters, true) && flow.anyEmpty && !flow.allClosed) {
            if (!waitingInTargetExternally(layers))
                return {STALLED_IN_READER, index};
            suspect = {WAITING_IN_WRITER, index};
            continue;
        }
        previousFull = flow.anyFull;
        previousAwaitsReader = flow.awaitsReader();
    }
    return suspect.value_or(Stall{sawAdapters ? STALLED_IN_UNRECOGNIZED_LAYER : STALLED_IN_READER, std::nullopt});
}

std::optional<std::size_t> findDesertedLayer(const ThreadingLayers& layers)
{
    std::optional<std::size_t> deserted;
    bool earlierLayerRuns = false;
    for (std::size_t index = 0; index < layers.size(); ++index) {
        if (layers[index].isActive())
            earlierLayerRuns = true;
        else if (earlierLayerRuns && leftAnInputOpen(layers[index]) && dataEndsInFrontOf(layers, index))
            deserted = index;
    }
    return deserted;
}

void logLayerStates(const ThreadingLayers& layers)
{
    VANTREL_LOG_INFO(L"Quantity of layers is " << layers.size() << L" on current state.");
    for (std::size_t index = 0; index < layers.size(); ++index) {
        if (!layers[index].threads.empty())
            logThreadStates(layers[index], index);
        if (layers[index].pushPullAdapters)
            logFillLevels(*layers[index].pushPullAdapters, index);
    }
}

} // namespace Vantrel::ChainProcessing
