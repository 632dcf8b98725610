#pragma once

#include "ChainProcessing/Source/IChainSourceProvider.h"
#include "Op1a/MXFAssetInfoExtractor.h"
#include "Processors/Op1a/Reading/MXFSourceProcessor.h"

namespace Vantrel::ChainProcessing {

class Op1aChainSourceProvider final : public IChainSourceProvider {
public:
    std::unique_ptr<IAssetInfoExtractor> createAssetInfoExtractor() const override
    {
        return std::make_unique<Op1a::MXFAssetInfoExtractor>();
    }

    Processors::SourcePushProcessor_ptr createSourceProcessor(const wchar_t* name, const MediaSessionInternal& session,
                                                              AssetInfo_const_ptr assetInfo) const override
    {
        return std::make_shared<Processors::Op1a::MXFSourceProcessor>(std::wstring(name) + L"MXFSourceProcessor",
                                                                      session, std::move(assetInfo));
    }

    bool seekSupported() const override { return true; }
};

} // namespace Vantrel::ChainProcessing
