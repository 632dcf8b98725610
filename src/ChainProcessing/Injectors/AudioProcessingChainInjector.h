#pragma once

#include "ChainProcessing/Injectors/ParallelInjectors.h"
#include "ChainProcessing/Strategies/SoundProcessingStrategy.h"
#include "ChainProcessing/TrackMapping.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Vantrel::ChainProcessing {

/// Gives each sound track the transforms by which the sound strategy reaches its mapping's target. The free sound
/// tracks of the input are matched, in order, to the source tracks of the mappings; one that needs nothing stays free.
class AudioProcessingChainInjector final : public IChainInjector {
public:
    /// `name` is given to every processor.
    AudioProcessingChainInjector(const MediaSessionInternal& session, SoundTrackMappings processingMap,
                                 std::wstring name, const SoundProcessingSetup& setup);

    /// Rates the way to the first mapping's first target.
    bool computeTrackComplexity(const EssenceTrackInfo_const_ptr& input, EssenceTrackInfo_const_ptr& output,
                                int& complexity) const override;
    void setupInputLayer(const ProcessorList& inputProcessors) override { m_inputProcessors = inputProcessors; }
    bool completeInputLayer(LayerObjects& layer) override;
    bool buildNextLayer(LayerObjects& layer) override;
    ProcessorList processingOutput() const override { return m_trackInjectors.finishedOutput(); }
    ProcessorList earlyOutput() const override { return m_trackInjectors.finishedOutput(); }

private:
    struct InputTrack {
        std::size_t processorIndex;
        std::size_t trackIndex;
    };

    std::vector<InputTrack> freeSoundTracks(const LayerObjects& layer) const;
    void insertTrackProcessingInjector(const InputTrack& input, const SoundProcessingStrategy& strategy,
                                       std::size_t source);
    bool awaitsPreload(const LayerObjects& layer) const;

    const MediaSessionInternal& m_session;
    const SoundTrackMappings m_processingMap;
    const std::wstring m_name;
    const SoundProcessingSetup m_setup;
    ProcessorList m_inputProcessors;
    ParallelInjectors m_trackInjectors;
};

} // namespace Vantrel::ChainProcessing
