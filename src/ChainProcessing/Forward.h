#pragma once

#include "Model/Forward.h"
#include "Processors/Forward.h"

#include <list>
#include <memory>

// What chains are made of, by name only.

namespace Vantrel::DataIO {
class PushPullAdapter;
using PushPullAdapter_ptr = std::shared_ptr<PushPullAdapter>;
} // namespace Vantrel::DataIO

namespace Vantrel::ChainProcessing {

class IChainInjector;
class IChainListener;
class IChainSourceProvider;
class IChainTargetProvider;
class LayerObjects;

namespace Topology {
class TopologyInfo;
}

using Processors::Processor_ptr;
using Processors::UpstreamControls;
using ProcessorList = std::list<Processor_ptr>;

} // namespace Vantrel::ChainProcessing
