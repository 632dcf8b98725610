#pragma once

#include "ChainProcessing/Source/IChainSourceProvider.h"

namespace Vantrel::ChainProcessing {

/// An IMF package, played as the edit list that its composition makes.
class IMFChainSourceProvider final : public IChainSourceProvider {
public:
    /// Throws `OperationNotAllowed` while the feature toggle `ENABLE_IMF` is off.
    IMFChainSourceProvider();

    std::unique_ptr<IAssetInfoExtractor> createAssetInfoExtractor() const override;
    /// An edit-list source processor, which plays the composition section by section from its track files.
    Processors::SourcePushProcessor_ptr createSourceProcessor(const wchar_t* name, const MediaSessionInternal& session,
                                                              AssetInfo_const_ptr assetInfo) const override;
    bool seekSupported() const override { return false; }
};

} // namespace Vantrel::ChainProcessing
