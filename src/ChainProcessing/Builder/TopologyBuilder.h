#pragma once

#include "ChainProcessing/LayerObjects.h"
#include "ChainProcessing/Topology/TopologyInfo.h"
#include "Processors/PushPushProcessor.h"

namespace Vantrel::ChainProcessing {

/// Records what is built in the layers that it listens to.
class TopologyBuilder final : public LayerObjects::Listener {
public:
    const Topology::TopologyInfo& topologyInfo() const { return m_topology; }

    void onRegisterProcessor(const Processor_ptr& processor) override { m_topology.addProcessor(processor); }

    void onConnectUpstreamProcessorToPpa(Processors::Processor& upstream, std::size_t outputTrack,
                                         const DataIO::PushPullAdapter_ptr& adapter) override
    {
        m_topology.addPartialConnection(upstream, outputTrack, adapter);
    }

    void onConnectPpaToDownstreamProcessor(const DataIO::PushPullAdapter& adapter, Processors::Processor& downstream,
                                           std::size_t inputTrack) override
    {
        m_topology.finishPartialConnection(adapter, downstream, inputTrack);
    }

    void onConnectTwoProcessorsWithoutPpa(Processors::Processor& upstream, std::size_t outputTrack,
                                          Processors::PushPushProcessor& downstream, std::size_t inputTrack) override
    {
        m_topology.addConnection(upstream, outputTrack, downstream, inputTrack, nullptr);
    }

private:
    Topology::TopologyInfo m_topology;
};

} // namespace Vantrel::ChainProcessing
