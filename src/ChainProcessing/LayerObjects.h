#pragma once

#include "ChainProcessing/Forward.h"

#include <cstddef>
#include <map>
#include <vector>

namespace Vantrel::ChainProcessing {

/// The processors and adapters of one layer of a chain, in the order in which they came, and the ways to connect them.
/// An adapter belongs to the layer in which its writer was connected. Used by the thread that builds the chain.
class LayerObjects {
public:
    /// Hears of each registration and connection just before it is made.
    class Listener {
    public:
        /// Does nothing.
        static Listener DEFAULT;

        virtual ~Listener() = default;

        virtual void onRegisterProcessor(const Processor_ptr&) {}
        virtual void onConnectUpstreamProcessorToPpa(Processors::Processor& /*upstream*/, std::size_t /*outputTrack*/,
                                                     const DataIO::PushPullAdapter_ptr&)
        {
        }
        virtual void onConnectPpaToDownstreamProcessor(const DataIO::PushPullAdapter&,
                                                       Processors::Processor& /*downstream*/,
                                                       std::size_t /*inputTrack*/)
        {
        }
        virtual void onConnectTwoProcessorsWithoutPpa(Processors::Processor& /*upstream*/, std::size_t /*outputTrack*/,
                                                      Processors::PushPushProcessor& /*downstream*/,
                                                      std::size_t /*inputTrack*/)
        {
        }
    };

    Listener& listener() const { return *m_listener; }
    void setListener(Listener& listener) { m_listener = &listener; }

    const std::vector<Processor_ptr>& processors() const { return m_processors; }
    const std::vector<DataIO::PushPullAdapter_ptr>& adapters() const { return m_adapters; }
    std::size_t processorCount() const { return m_processors.size(); }
    bool empty() const { return m_processors.empty() && m_adapters.empty(); }
    bool contains(const Processors::Processor& processor) const;
    bool contains(const DataIO::PushPullAdapter& adapter) const;

    void registerProcessor(const Processor_ptr& processor);

    /// Makes a new adapter, sized for the track, the sink of an output track.
    DataIO::PushPullAdapter_ptr connectUpstreamProcessorToPpa(Processors::Processor& upstreamProcessor,
                                                              std::size_t outputTrack);
    void connectUpstreamProcessorToPpa(Processors::Processor& upstreamProcessor, std::size_t outputTrack,
                                       const DataIO::PushPullAdapter_ptr& adapter);
    /// Makes an adapter the source of a pulled input track. The adapters of one processor's inputs share their reader.
    void connectPpaToDownstreamProcessor(const DataIO::PushPullAdapter_ptr& adapter,
                                         Processors::Processor& downstreamProcessor, std::size_t inputTrack);
    /// The downstream processor will run on the thread of the upstream one.
    void connectTwoProcessorsWithoutPpa(Processors::Processor& upstreamProcessor, std::size_t outputTrack,
                                        Processors::PushPushProcessor& downstreamProcessor, std::size_t inputTrack);

private:
    Listener* m_listener = &Listener::DEFAULT;
    std::vector<Processor_ptr> m_processors;
    std::vector<DataIO::PushPullAdapter_ptr> m_adapters;
    /// The first adapter connected to each processor's input.
    std::map<const Processors::Processor*, DataIO::PushPullAdapter_ptr> m_firstInputs;
};

} // namespace Vantrel::ChainProcessing
