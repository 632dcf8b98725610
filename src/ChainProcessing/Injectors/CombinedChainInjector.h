#pragma once

#include "ChainProcessing/Injectors/IChainInjector.h"

#include <cstddef>
#include <deque>
#include <memory>

namespace Vantrel::ChainProcessing {

/// Runs injectors one after another, each on the output of the last one that inserted anything.
/// A nested injector is destroyed when the next one starts.
class CombinedChainInjector final : public IChainInjector {
public:
    void push_back(std::unique_ptr<IChainInjector> injector);
    void push_front(std::unique_ptr<IChainInjector> injector);

    /// These count only the injectors that have not started.
    std::size_t nestedInjectorsCount() const { return m_injectors.size(); }
    IChainInjector& nestedInjector(std::size_t index);
    const IChainInjector& nestedInjector(std::size_t index) const;

    bool computeTrackComplexity(const EssenceTrackInfo_const_ptr& input, EssenceTrackInfo_const_ptr& output,
                                int& complexity) const override;
    void setupInputLayer(const ProcessorList& inputProcessors) override;
    bool completeInputLayer(LayerObjects& layer) override;
    bool buildNextLayer(LayerObjects& layer) override;
    ProcessorList processingOutput() const override;
    ProcessorList earlyOutput() const override;

private:
    void enforceSetUp() const;
    bool switchNextInjector(LayerObjects& layer);
    void takeCurrentOutput();
    bool inputsAreConnectable(const LayerObjects& layer) const;

    std::deque<std::unique_ptr<IChainInjector>> m_injectors;
    std::unique_ptr<IChainInjector> m_currentInjector;
    bool m_inputLayerCompleted = false; ///< That of the current injector.
    ProcessorList m_currentInputProcessors;
    ProcessorList m_output;
    bool m_finished = false;
};

/// `first` and then `second`; where one is null, just the other.
std::unique_ptr<IChainInjector> combine(std::unique_ptr<IChainInjector> first, std::unique_ptr<IChainInjector> second);

} // namespace Vantrel::ChainProcessing
