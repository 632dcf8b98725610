#pragma once

#include "ChainProcessing/Injectors/BaseChainInjector.h"

namespace Vantrel::ChainProcessing {

/// An injector that works on one track: the first free one that it accepts.
class BaseSingleTrackChainInjector : public BaseChainInjector {
public:
    explicit BaseSingleTrackChainInjector(const MediaSessionInternal& session) : m_session(session) {}

    const MediaSessionInternal& session() const { return m_session; }

protected:
    /// Whether the injector takes the track. It may prepare for one that it does.
    virtual bool handleTrack(const EssenceTrackInfo_const_ptr& track) = 0;
    virtual Processor_ptr createNextProcessor(const EssenceTrackInfo_const_ptr& track,
                                              const UpstreamControls& controls) = 0;

private:
    std::list<ProcessorTrackList> selectInputTracks(const ProcessorList& inputProcessors) final;
    Processor_ptr createNextProcessor(const std::list<EssenceTrackInfo_const_ptr>& tracks,
                                      const UpstreamControls& controls) final;

    const MediaSessionInternal& m_session;
};

} // namespace Vantrel::ChainProcessing
