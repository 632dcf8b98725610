#pragma once

#include "ChainProcessing/Target/IChainTargetProvider.h"

#include <memory>

namespace Vantrel::ChainProcessing {

class ChainTargetProviderFactory {
public:
    ChainTargetProviderFactory() = delete;

    /// Null for a target that cannot be written.
    static std::unique_ptr<IChainTargetProvider> create(const IMediaAsset& targetAsset);
};

} // namespace Vantrel::ChainProcessing
