#pragma once

#include "ChainProcessing/Forward.h"

namespace Vantrel::ChainProcessing {

/// A step of processing that the builder inserts between source and target, over as many layers as it needs.
///
///     setupInputLayer -> completeInputLayer -> buildNextLayer, while the call before said true -> processingOutput
///
/// An injector serves one chain, on the thread that builds it.
class IChainInjector {
public:
    virtual ~IChainInjector() = default;

    /// Whether the injector would handle `input`; if so, what it would make of it and at what cost. Changes nothing.
    virtual bool computeTrackComplexity(const EssenceTrackInfo_const_ptr& input, EssenceTrackInfo_const_ptr& output,
                                        int& complexity) const = 0;

    /// The processors whose output tracks the injector may take.
    virtual void setupInputLayer(const ProcessorList& inputProcessors) = 0;
    /// Takes its tracks, and adds what can run on their threads. True when it needs a further layer.
    virtual bool completeInputLayer(LayerObjects& layer) = 0;
    /// True when it needs yet another layer.
    virtual bool buildNextLayer(LayerObjects& layer) = 0;

    /// The processors that carry the results, never an input processor. Empty when nothing was inserted.
    virtual ProcessorList processingOutput() const = 0;

    /// While further layers are needed: the last processors of the tracks that are done already. The builder connects
    /// them at once, because the preload of any later layer makes them write.
    virtual ProcessorList earlyOutput() const { return {}; }
};

} // namespace Vantrel::ChainProcessing
