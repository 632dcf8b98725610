#pragma once

#include "ChainProcessing/Forward.h"

#include <memory>

namespace Vantrel {
class IAssetInfoExtractor;
}

namespace Vantrel::ChainProcessing {

/// The half of a chain that depends on the kind of input. What it creates lives on without it.
class IChainSourceProvider {
public:
    virtual ~IChainSourceProvider() = default;

    virtual std::unique_ptr<IAssetInfoExtractor> createAssetInfoExtractor() const = 0;

    /// Never null. `name` is the chain's, to which the provider appends a suffix of its own.
    virtual Processors::SourcePushProcessor_ptr createSourceProcessor(const wchar_t* name,
                                                                      const MediaSessionInternal& session,
                                                                      AssetInfo_const_ptr assetInfo) const = 0;

    virtual bool seekSupported() const = 0;
};

} // namespace Vantrel::ChainProcessing
