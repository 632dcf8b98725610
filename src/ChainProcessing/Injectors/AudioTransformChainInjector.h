#pragma once

#include "ChainProcessing/Injectors/BaseChainInjector.h"
#include "ChainProcessing/Injectors/ParallelInjectors.h"
#include "Processors/ISoundTransformFactory.h"

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Vantrel::ChainProcessing {

/// One step of a sound chain: a factory's processor for each input track or, when the format has more channels than
/// the first of them, one processor for them all.
class AudioTransformChainInjector final : public IChainInjector {
public:
    AudioTransformChainInjector(const MediaSessionInternal& session, SoundTrackInfo_const_ptr targetFormat,
                                std::shared_ptr<const ISoundTransformFactory> factory, std::wstring name);

    /// Restricts the step to the tracks picked. Without any pick it takes every track of its input processors.
    void pickProcessingTrack(std::size_t processorIndex, std::size_t trackIndex);

    /// Always false: a step is chosen by the strategy, not by rating.
    bool computeTrackComplexity(const EssenceTrackInfo_const_ptr&, EssenceTrackInfo_const_ptr&, int&) const override
    {
        return false;
    }
    void setupInputLayer(const ProcessorList& inputProcessors) override { m_inputProcessors = inputProcessors; }
    bool completeInputLayer(LayerObjects& layer) override;
    bool buildNextLayer(LayerObjects& layer) override;
    ProcessorList processingOutput() const override { return m_injectors.finishedOutput(); }

private:
    class ImplAudioTransformInjector;

    std::list<ProcessorTrackList> inputTracks() const;
    bool inputsAreConnectable(const LayerObjects& layer) const;
    bool takesFrom(std::size_t processorIndex) const;
    void distribute(const std::list<ProcessorTrackList>& tracks);

    const MediaSessionInternal& m_session;
    const SoundTrackInfo_const_ptr m_targetFormat;
    const std::shared_ptr<const ISoundTransformFactory> m_factory;
    const std::wstring m_name;
    std::map<std::size_t, std::set<std::size_t>> m_pickedTracks; ///< By processor.
    ProcessorList m_inputProcessors;
    bool m_setUp = false;
    ParallelInjectors m_injectors;
};

} // namespace Vantrel::ChainProcessing
