/*
 * Declares an injector that does its whole work while the input layer is completed: the processors
 * stored by setupInputLayer are searched once, and the parsers made for them become the output.
 */
#pragma once

#include "ChainProcessing/Injectors/IChainInjector.h"

namespace Vantrel::ChainProcessing {

/// Puts a parser directly behind every free data track.
class DataTrackParserInjector final : public IChainInjector {
public:
    explicit DataTrackParserInjector(const MediaSessionInternal& session) : m_session(session) {}

    bool computeTrackComplexity(const EssenceTrackInfo_const_ptr& input, EssenceTrackInfo_const_ptr& output,
                                int& complexity) const override;
    void setupInputLayer(const ProcessorList& inputProcessors) override { m_inputProcessors = inputProcessors; }
    bool completeInputLayer(LayerObjects& layer) override;
    // Once completeInputLayer has run, m_finished is true, so this returns false without touching
    // the layer and ends the sequence of layers.
    bool buildNextLayer(LayerObjects& layer) override { return !m_finished && insertParsers(layer); }
    ProcessorList processingOutput() const override { return m_outputs; }

private:
    bool insertParsers(LayerObjects& layer);
    std::shared_ptr<Processors::PushPushProcessor> createProcessor(const DataTrackInfo_const_ptr& track,
                                                                   const UpstreamControls& controls) const;

    // Held by reference, so the session must outlive the injector.
    const MediaSessionInternal& m_session;
    ProcessorList m_inputProcessors;
    ProcessorList m_outputs;
    bool m_finished = false;
};

} // namespace Vantrel::ChainProcessing
