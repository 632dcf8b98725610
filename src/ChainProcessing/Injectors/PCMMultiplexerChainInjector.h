#pragma once

#include "ChainProcessing/ChainTrackOutput.h"
#include "ChainProcessing/Injectors/IChainInjector.h"
#include "ChainProcessing/SoundTrackOrder.h"

#include <map>
#include <vector>

namespace Vantrel::ChainProcessing {

/// Collects all sound in adapters and, in the next layer, interleaves it in channel order into tracks of a fixed
/// width. What does not fit into the requested tracks is read and dropped.
class PCMMultiplexerChainInjector final : public IChainInjector {
public:
    PCMMultiplexerChainInjector(const MediaSessionInternal& session, unsigned channelsPerTrack, unsigned tracksCount);

    /// Accepts mono sound only.
    bool computeTrackComplexity(const EssenceTrackInfo_const_ptr& input, EssenceTrackInfo_const_ptr& output,
                                int& complexity) const override;
    void setupInputLayer(const ProcessorList& inputProcessors) override { m_inputProcessors = inputProcessors; }
    bool completeInputLayer(LayerObjects& layer) override;
    bool buildNextLayer(LayerObjects& layer) override;
    ProcessorList processingOutput() const override { return m_outputs; }

    /// Before the multiplexers are built: moves the sound out of a list of tracks that have an adapter already.
    void takePassthroughSoundFromSource(ChainTrackOutputs& outputs);

private:
    struct SoundInput {
        SoundTrackInfo_const_ptr track;
        DataIO::PushPullAdapter_ptr adapter;
    };

    void collect(SoundInput input);
    std::vector<SoundInput> takeGroup(unsigned multiplexerIndex);
    void insertMultiplexer(unsigned index, const std::vector<SoundInput>& inputs, LayerObjects& layer);
    void drainLeftovers(LayerObjects& layer);

    const MediaSessionInternal& m_session;
    const unsigned m_channelsPerTrack;
    const unsigned m_tracksCount;
    ProcessorList m_inputProcessors;
    std::multimap<SoundTrackOrder, SoundInput> m_soundTracks; ///< Those that nothing reads yet.
    ProcessorList m_outputs;
};

} // namespace Vantrel::ChainProcessing
