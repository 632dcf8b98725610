/*
 * Puts a DataTrackParser behind the unconnected data tracks of the input processors, in a single
 * pass over them. completeInputLayer runs that pass through insertParsers, which ends by setting
 * m_finished, so it works once per injector and needs a non-empty list from setupInputLayer first.
 * The parsers gather in m_outputs, which processingOutput returns.
 */
#include "ChainProcessing/Injectors/DataTrackParserInjector.h"

#include "ChainProcessing/ChainHelper.h"
#include "ChainProcessing/LayerObjects.h"
#include "Kiv/Assert.h"
#include "Model/DataTrackInfo.h"
#include "Processors/Fixers/DataTrackParser.h"
#include "Processors/PushPushProcessor.h"

namespace Vantrel::ChainProcessing {

// Goes by the track's type alone. Output and complexity are written even when the answer is false,
// so they mean something only after a true result.
bool DataTrackParserInjector::computeTrackComplexity(const EssenceTrackInfo_const_ptr& input,
                                                     EssenceTrackInfo_const_ptr& output, int& complexity) const
{
    output = input;
    complexity = 0;
    return input->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_DATA;
}

bool DataTrackParserInjector::completeInputLayer(LayerObjects& layer)
{
    KIV_ENFORCE(!m_finished, InvalidState, L"Cannot complete input layer as injector is already finished.");
    KIV_ENFORCE(!m_inputProcessors.empty(), InvalidState,
                L"Cannot complete input layer as injector has not yet been set up.");
    return insertParsers(layer);
}

/// True when a parser has to preload before it can be connected.
bool DataTrackParserInjector::insertParsers(LayerObjects& layer)
{
    bool needsNextLayer = false;
    for (const Processor_ptr& processor : m_inputProcessors) {
        ChainHelper::enforceConnectable(*processor, layer);
        for (const auto& [index, track] : ChainHelper::unconnectedTracks(*processor)) {
            const auto data = std::dynamic_pointer_cast<const DataTrackInfo>(track);
            if (!data)
                continue;
            const auto parser = createProcessor(data, ChainHelper::extractUpstreamControls(*processor));
            layer.registerProcessor(parser);
            layer.connectTwoProcessorsWithoutPpa(*processor, index, *parser, 0);
            m_outputs.push_back(parser);
            // One parser that cannot be connected yet is enough: with two parsers of which one is
            // ready, the result is still true.
            needsNextLayer |= !ChainHelper::canConnectOutput(*parser, layer);
        }
    }
    // Set even when a further layer is needed, since that layer serves the preload and gets no
    // parsers; buildNextLayer then returns false at once.
    m_finished = true;
    return needsNextLayer;
}

std::shared_ptr<Processors::PushPushProcessor>
DataTrackParserInjector::createProcessor(const DataTrackInfo_const_ptr& track, const UpstreamControls& controls) const
{
    return std::make_shared<Processors::DataTrackParser>(m_session, L"DataTrackParser", controls, track);
}

} // namespace Vantrel::ChainProcessing
