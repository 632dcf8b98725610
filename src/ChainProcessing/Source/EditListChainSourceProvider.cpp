#include "ChainProcessing/Source/EditListChainSourceProvider.h"

#include "EditList/EditListAssetInfoExtractor.h"
#include "Processors/EditList/EditListSourceProcessor.h"

namespace Vantrel::ChainProcessing {

std::unique_ptr<IAssetInfoExtractor> EditListChainSourceProvider::createAssetInfoExtractor() const
{
    return std::make_unique<EditList::EditListAssetInfoExtractor>();
}

Processors::SourcePushProcessor_ptr
EditListChainSourceProvider::createSourceProcessor(const wchar_t* name, const MediaSessionInternal& session,
                                                   AssetInfo_const_ptr) const
{
    return std::make_shared<Processors::EditList::EditListSourceProcessor>(
        (std::wstring(name) + L"EditListSourceProcessor").c_str(), session);
}

} // namespace Vantrel::ChainProcessing
