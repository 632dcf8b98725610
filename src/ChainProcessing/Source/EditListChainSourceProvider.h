#pragma once

#include "ChainProcessing/Source/IChainSourceProvider.h"

namespace Vantrel::ChainProcessing {

/// A simple-sequence AAF composition, played as its edit list.
class EditListChainSourceProvider final : public IChainSourceProvider {
public:
    /// Describes the composition for the job's target.
    std::unique_ptr<IAssetInfoExtractor> createAssetInfoExtractor() const override;
    /// An edit-list source processor, which plays the composition section by section from its clips' media.
    Processors::SourcePushProcessor_ptr createSourceProcessor(const wchar_t* name, const MediaSessionInternal& session,
                                                              AssetInfo_const_ptr assetInfo) const override;
    bool seekSupported() const override { return false; }
};

} // namespace Vantrel::ChainProcessing
