#pragma once

#include "AAF/AAFAssetInfoExtractor.h"
#include "ChainProcessing/Source/IChainSourceProvider.h"
#include "Processors/Ozm/OzmSourceProcessor.h"

namespace Vantrel::ChainProcessing {

/// A clip that a media-access plug-in reads, described by its AAF.
class OzmChainSourceProvider final : public IChainSourceProvider {
public:
    std::unique_ptr<IAssetInfoExtractor> createAssetInfoExtractor() const override
    {
        return std::make_unique<AAF::AAFAssetInfoExtractor>();
    }

    Processors::SourcePushProcessor_ptr createSourceProcessor(const wchar_t* name, const MediaSessionInternal& session,
                                                              AssetInfo_const_ptr assetInfo) const override
    {
        return std::make_shared<Processors::Ozm::OzmSourceProcessor>(std::wstring(name) + L"OzmSourceProcessor",
                                                                     session, std::move(assetInfo));
    }

    bool seekSupported() const override { return false; }
};

} // namespace Vantrel::ChainProcessing
