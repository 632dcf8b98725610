#pragma once

#include "ChainProcessing/Source/IChainSourceProvider.h"
#include "OpAtom/MoravelOpAtomAssetInfoExtractor.h"
#include "Processors/OpAtom/MoravelOpAtomSourceProcessor.h"

namespace Vantrel::ChainProcessing {

/// Master clips of OP-Atom files, with or without their AAF.
class OpAtomChainSourceProvider final : public IChainSourceProvider {
public:
    std::unique_ptr<IAssetInfoExtractor> createAssetInfoExtractor() const override
    {
        return std::make_unique<OpAtom::MoravelOpAtomAssetInfoExtractor>();
    }

    Processors::SourcePushProcessor_ptr createSourceProcessor(const wchar_t* name, const MediaSessionInternal& session,
                                                              AssetInfo_const_ptr assetInfo) const override
    {
        return std::make_shared<Processors::OpAtom::MoravelOpAtomSourceProcessor>(
            std::wstring(name) + L"MoravelOpAtomSourceProcessor", session, std::move(assetInfo));
    }

    bool seekSupported() const override { return true; }
};

} // namespace Vantrel::ChainProcessing
