/*
 * Steps several injectors through the layers of a chain side by side, leaving out those that have
 * reported that they need no further layer.
 */
#include "ChainProcessing/Injectors/ParallelInjectors.h"

#include <utility>

namespace Vantrel::ChainProcessing {

void ParallelInjectors::add(std::unique_ptr<IChainInjector> injector, const ProcessorList& inputProcessors)
{
    injector->setupInputLayer(inputProcessors);
    m_branches.push_back({std::move(injector)});
}

ProcessorList ParallelInjectors::finishedOutput() const
{
    ProcessorList output;
    for (const Branch& branch : m_branches) {
        if (branch.finished)
            output.splice(output.end(), branch.injector->processingOutput());
    }
    return output;
}

bool ParallelInjectors::advance(bool (IChainInjector::*step)(LayerObjects&), LayerObjects& layer)
{
    bool needsMore = false;
    for (Branch& branch : m_branches) {
        // A finished injector is not stepped again. With one branch that needs one layer and
        // another that needs three, successive calls return true, true, false.
        if (!branch.finished)
            branch.finished = !(*branch.injector.*step)(layer);
        needsMore |= !branch.finished;
    }
    return needsMore;
}

} // namespace Vantrel::ChainProcessing
