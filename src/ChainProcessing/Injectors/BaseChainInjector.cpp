/*
 * Lays a row of processors across successive layers, keeping in `m_front` the tracks that the next
 * processor will read. `completeInputLayer` selects the first front and may insert only passive
 * processors; `buildNextLayer` may insert active ones as well. Whenever the row is unfinished, the
 * layer is closed with adapters behind the front and the call returns true to ask for another
 * layer. After false, `buildNextLayer` must not be called again.
 */
#include "ChainProcessing/Injectors/BaseChainInjector.h"

#include "ChainProcessing/ChainHelper.h"
#include "ChainProcessing/LayerObjects.h"
#include "Kiv/Assert.h"
#include "Processors/PushPushProcessor.h"

#include <algorithm>
#include <utility>

namespace Vantrel::ChainProcessing {

bool BaseChainInjector::completeInputLayer(LayerObjects& layer)
{
    KIV_ENFORCE(m_front.empty(), InvalidValue, L"Input layer has already been set up.");

    const std::list<ProcessorTrackList> selections = selectInputTracks(m_inputProcessors);
    // Remembered because the derived class may still say that it can create a processor, although
    // there is no track to feed it.
    m_nothingSelected = selections.empty();
    if (m_nothingSelected)
        return false;

    for (const ProcessorTrackList& selection : selections)
        extendFront(selection);
    KIV_ENFORCE(!m_front.empty(), InvalidValue, L"No processor has been selected as an input for the chain injector.");
    return fillLayer(layer, true);
}

bool BaseChainInjector::buildNextLayer(LayerObjects& layer)
{
    KIV_ENFORCE(!finished(), InvalidState,
                L"buildNextLayer is not expected to be called when injector is in the finished state.");
    return fillLayer(layer, false);
}

ProcessorList BaseChainInjector::processingOutput() const
{
    // Gives the last processor inserted so far, even while the row is unfinished, and an empty
    // list when none was inserted.
    return m_lastProcessor ? ProcessorList{m_lastProcessor} : ProcessorList{};
}

bool BaseChainInjector::finished() const
{
    // A processor already made but not inserted keeps the row open, even if the derived class can
    // create no more.
    return m_nothingSelected || (!m_nextProcessor && !canCreateNextProcessor());
}

void BaseChainInjector::extendFront(const ProcessorTrackList& selection)
{
    KIV_ENFORCE(selection.processor != nullptr, InvalidState,
                L"Derived BaseChainInjector didn't extract input processor.");
    const Processors::ProcessorOutput* output = selection.processor->output();
    KIV_ENFORCE(output != nullptr, InvalidStructure, L"Input processor is supposed to return non-null output.");

    for (const std::size_t index : selection.tracks) {
        KIV_ENFORCE(index < output->trackCount(), IndexOutOfBounds,
                    L"Extracted track index is out of input processor output bounds.");
        m_front.push_back({selection.processor, index});
    }
}

/// True when something is left for a further layer.
bool BaseChainInjector::fillLayer(LayerObjects& layer, bool passiveOnly)
{
    // The order of the tests matters: `nextProcessor` may create a processor, so it is reached
    // only when one is still due and the front can be connected. After an insertion the new
    // processor is the front, so several passive ones can follow each other in one layer.
    while (!finished() && canInsertProcessorToLayer(layer)) {
        const bool mayBeActive = !passiveOnly && frontIsBehindAdapters(layer);
        if (!ChainHelper::isPassive(nextProcessor()) && !mayBeActive)
            break;
        insertNextProcessor(layer);
    }
    if (finished())
        return false;

    // These adapters belong to the current layer, so the front cannot be read through them until
    // the next one.
    insertLayerPPAs(layer);
    return true;
}

bool BaseChainInjector::canInsertProcessorToLayer(const LayerObjects& layer) const
{
    return std::all_of(m_front.begin(), m_front.end(), [&](const FrontTrack& track) {
        return ChainHelper::canConnectOutput(*track.processor, layer) &&
               !(track.adapter && layer.contains(*track.adapter));
    });
}

bool BaseChainInjector::frontIsBehindAdapters(const LayerObjects& layer) const
{
    // One track without an adapter, or whose processor is in this layer, is enough to keep an
    // active processor out.
    return std::all_of(m_front.begin(), m_front.end(),
                       [&](const FrontTrack& track) { return track.adapter && !layer.contains(*track.processor); });
}

const Processors::Processor& BaseChainInjector::nextProcessor()
{
    // The processor is kept between calls because it may have to wait for a later layer, and
    // creating it can change the state of the derived class.
    if (!m_nextProcessor) {
        std::list<EssenceTrackInfo_const_ptr> tracks;
        UpstreamControls controls;
        // Tracks are passed in front order, which `insertNextProcessor` relies on when it connects
        // input 0 to the first front track, input 1 to the second and so on.
        for (const FrontTrack& track : m_front) {
            tracks.push_back(track.processor->output()->trackInfo(track.trackIndex));
            controls.merge(ChainHelper::extractUpstreamControls(*track.processor));
        }
        m_nextProcessor = createNextProcessor(tracks, controls);
        KIV_ENFORCE(m_nextProcessor && m_nextProcessor->input(), InvalidValue,
                    L"A chain injector must create a processor with an input.");
    }
    return *m_nextProcessor;
}

void BaseChainInjector::insertNextProcessor(LayerObjects& layer)
{
    // Emptying the member lets the next round ask the derived class for a new processor.
    const Processor_ptr processor = std::exchange(m_nextProcessor, nullptr);
    layer.registerProcessor(processor);

    const std::size_t inputCount = processor->input()->trackCount();
    // Fewer inputs than tracks are allowed: with three front tracks and two inputs, the third
    // track is left unconnected and drops out of the front.
    KIV_ENFORCE(inputCount <= m_front.size(), InvalidStructure,
                L"Processor " << processor->objectName() << L" has more inputs than there are tracks.");
    auto* passive = dynamic_cast<Processors::PushPushProcessor*>(processor.get());

    std::vector<FrontTrack> front;
    for (std::size_t input = 0; input < inputCount; ++input) {
        const FrontTrack& track = m_front[input];
        // A passive processor needs a track without an adapter, an active one a track with one;
        // either mismatch throws.
        KIV_ENFORCE(!passive == (track.adapter != nullptr), InvalidStructure,
                    L"Processor " << processor->objectName() << L" cannot be connected to its input.");
        if (passive)
            layer.connectTwoProcessorsWithoutPpa(*track.processor, track.trackIndex, *passive, input);
        else
            layer.connectPpaToDownstreamProcessor(track.adapter, *processor, input);
        // The row continues from the output tracks with the same indexes as the inputs, as yet
        // without adapters.
        front.push_back({processor, input});
    }
    // Replaced only after the loop, which still reads the old front.
    m_front = std::move(front);
    m_lastProcessor = processor;
}

void BaseChainInjector::insertLayerPPAs(LayerObjects& layer)
{
    for (FrontTrack& track : m_front) {
        // A track that cannot be connected yet is passed over and gets its adapter in a later
        // layer; one that has an adapter keeps it.
        if (!track.adapter && ChainHelper::canConnectOutput(*track.processor, layer))
            track.adapter = layer.connectUpstreamProcessorToPpa(*track.processor, track.trackIndex);
    }
}

} // namespace Vantrel::ChainProcessing
