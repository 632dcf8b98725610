#pragma once

#include "ChainProcessing/Injectors/IChainInjector.h"

#include <memory>
#include <vector>

namespace Vantrel::ChainProcessing {

/// Injectors that work on different tracks in the same layers, each for as many layers as it needs.
class ParallelInjectors {
public:
    /// Hands the injector its input processors.
    void add(std::unique_ptr<IChainInjector> injector, const ProcessorList& inputProcessors);

    /// Both are true while some injector needs a further layer.
    bool completeInputLayer(LayerObjects& layer) { return advance(&IChainInjector::completeInputLayer, layer); }
    bool buildNextLayer(LayerObjects& layer) { return advance(&IChainInjector::buildNextLayer, layer); }

    /// The results of the injectors that have finished.
    ProcessorList finishedOutput() const;

private:
    struct Branch {
        std::unique_ptr<IChainInjector> injector;
        bool finished = false;
    };

    bool advance(bool (IChainInjector::*step)(LayerObjects&), LayerObjects& layer);

    std::vector<Branch> m_branches;
};

} // namespace Vantrel::ChainProcessing
