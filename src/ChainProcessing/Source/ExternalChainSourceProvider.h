#pragma once

#include "ChainProcessing/Source/IChainSourceProvider.h"

namespace Vantrel::ChainProcessing {

/// Inputs whose units the host provides. They cannot seek.
class ExternalChainSourceProvider final : public IChainSourceProvider {
public:
    /// Hands out the input asset's own description.
    std::unique_ptr<IAssetInfoExtractor> createAssetInfoExtractor() const override;
    /// Throws `InvalidFormat` unless the job's input is sample based.
    Processors::SourcePushProcessor_ptr createSourceProcessor(const wchar_t* name, const MediaSessionInternal& session,
                                                              AssetInfo_const_ptr assetInfo) const override;
    bool seekSupported() const override { return false; }
};

} // namespace Vantrel::ChainProcessing
