#include "ChainProcessing/Source/IMFChainSourceProvider.h"

#include "IMF/IMFAssetInfoExtractor.h"
#include "Kiv/Assert.h"
#include "Processors/EditList/EditListSourceProcessor.h"
#include "Utilities/FeatureRegistry.h"

#include <Vantrel/Features.h>

namespace Vantrel::ChainProcessing {

IMFChainSourceProvider::IMFChainSourceProvider()
{
    if (!Utilities::isFeatureActive(Utilities::Features::ENABLE_IMF))
        KIV_THROW(OperationNotAllowed,
                  L"IMF package reading is experimental and not enabled in the default configuration settings. Please "
                  L"check the ENABLE_IMF toggle for more information.");
}

std::unique_ptr<IAssetInfoExtractor> IMFChainSourceProvider::createAssetInfoExtractor() const
{
    return std::make_unique<IMF::IMFAssetInfoExtractor>();
}

Processors::SourcePushProcessor_ptr IMFChainSourceProvider::createSourceProcessor(const wchar_t* name,
                                                                                  const MediaSessionInternal& session,
                                                                                  AssetInfo_const_ptr) const
{
    return std::make_shared<Processors::EditList::EditListSourceProcessor>(
        (std::wstring(name) + L"IMFEditListSourceProcessor").c_str(), session);
}

} // namespace Vantrel::ChainProcessing
