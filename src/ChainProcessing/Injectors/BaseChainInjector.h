#pragma once

#include "ChainProcessing/Injectors/IChainInjector.h"

#include <cstddef>
#include <list>
#include <vector>

namespace Vantrel::ChainProcessing {

/// Some of a processor's output tracks.
struct ProcessorTrackList {
    Processor_ptr processor;
    std::list<std::size_t> tracks;
};

/// Lays out a row of processors, each of which reads the one before, and leaves the derived class to make them.
///
/// A passive processor is attached to its predecessor directly, as soon as that may be connected. An active one reads
/// from adapters, so it starts the layer after the one in which those were placed.
class BaseChainInjector : public virtual IChainInjector {
public:
    void setupInputLayer(const ProcessorList& inputProcessors) override { m_inputProcessors = inputProcessors; }
    bool completeInputLayer(LayerObjects& layer) override;
    bool buildNextLayer(LayerObjects& layer) override;
    ProcessorList processingOutput() const override;

protected:
    /// Called once. With nothing selected the injector is done.
    virtual std::list<ProcessorTrackList> selectInputTracks(const ProcessorList& inputProcessors) = 0;
    /// Asked over and over.
    virtual bool canCreateNextProcessor() const = 0;
    /// A pull-push or a push-push processor, whose inputs are the first of `tracks`; the others are left behind.
    virtual Processor_ptr createNextProcessor(const std::list<EssenceTrackInfo_const_ptr>& tracks,
                                              const UpstreamControls& controls) = 0;

private:
    /// An output track that the next processor will read.
    struct FrontTrack {
        Processor_ptr processor;
        std::size_t trackIndex;
        DataIO::PushPullAdapter_ptr adapter{}; ///< Null until one is placed behind the track.
    };

    bool finished() const;
    void extendFront(const ProcessorTrackList& selection);
    bool fillLayer(LayerObjects& layer, bool passiveOnly);
    bool canInsertProcessorToLayer(const LayerObjects& layer) const;
    bool frontIsBehindAdapters(const LayerObjects& layer) const;
    const Processors::Processor& nextProcessor();
    void insertNextProcessor(LayerObjects& layer);
    void insertLayerPPAs(LayerObjects& layer);

    ProcessorList m_inputProcessors;
    bool m_nothingSelected = false;
    std::vector<FrontTrack> m_front;
    Processor_ptr m_nextProcessor; ///< Made, but still waiting for its layer.
    Processor_ptr m_lastProcessor;
};

} // namespace Vantrel::ChainProcessing
