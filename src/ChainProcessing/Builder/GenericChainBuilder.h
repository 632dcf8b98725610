#pragma once

#include "ChainProcessing/ChainBuilder.h"
#include "Core/VantrelObjectHelper.h"

#include <memory>

namespace Vantrel::ChainProcessing {

/// Builds the chain between any source and any target; the two providers supply what depends on their kinds.
class GenericChainBuilder final : public ChainBuilder, public VantrelObjectHelper {
public:
    GenericChainBuilder(const wchar_t* name, std::shared_ptr<IChainSourceProvider> sourceProvider,
                        std::shared_ptr<IChainTargetProvider> targetProvider);
    ~GenericChainBuilder() override;

    void setup(const MediaSessionInternal& session, AssetInfo_const_ptr sourceAssetInfo) override;
    bool buildNextLayer(LayerObjects& layer) override;
    void setScrubbingMode(bool scrubbing) override;
    bool scrubbingMode() const override;
    const Topology::TopologyInfo& topologyInfo() const override;

    IChainSourceProvider* sourceProvider() const;
    IChainTargetProvider* targetProvider() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::ChainProcessing
