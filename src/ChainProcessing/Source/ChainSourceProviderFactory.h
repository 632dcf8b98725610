#pragma once

#include "ChainProcessing/Source/IChainSourceProvider.h"

#include <memory>

namespace Vantrel {
class IMediaAsset;
}

namespace Vantrel::ChainProcessing {

class ChainSourceProviderFactory {
public:
    ChainSourceProviderFactory() = delete;

    /// Null for an input that cannot feed a chain.
    static std::unique_ptr<IChainSourceProvider> create(const IMediaAsset& inputAsset);
};

} // namespace Vantrel::ChainProcessing
