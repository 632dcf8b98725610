#pragma once

#include "ChainProcessing/Forward.h"

#include <Vantrel/VantrelObject.h>

namespace Vantrel::ChainProcessing {

/// Makes the processors of one chain, a layer at a time, from the source to the target. Used by one thread.
class ChainBuilder : public virtual VantrelObject {
public:
    /// The session must outlive the builder.
    virtual void setup(const MediaSessionInternal& session, AssetInfo_const_ptr sourceAssetInfo) = 0;

    /// Fills an empty layer, which the caller preloads before it asks for the next. A layer may stay empty. False,
    /// with nothing built, once the chain is complete.
    virtual bool buildNextLayer(LayerObjects& layer) = 0;

    /// Before `setup`: the chain must be able to seek.
    virtual void setScrubbingMode(bool scrubbing) = 0;
    virtual bool scrubbingMode() const = 0;

    /// The processors and connections of the layers built so far.
    virtual const Topology::TopologyInfo& topologyInfo() const = 0;
};

} // namespace Vantrel::ChainProcessing
