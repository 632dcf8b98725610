#include "ChainProcessing/Source/EditListChainSourceProvider.h"

#include "EditList/EditListAssetInfoExtractor.h"
#include "Kiv/Assert.h"

namespace Vantrel::ChainProcessing {

std::unique_ptr<IAssetInfoExtractor> EditListChainSourceProvider::createAssetInfoExtractor() const
{
    return std::make_unique<EditList::EditListAssetInfoExtractor>();
}

Processors::SourcePushProcessor_ptr EditListChainSourceProvider::createSourceProcessor(const wchar_t*,
                                                                                       const MediaSessionInternal&,
                                                                                       AssetInfo_const_ptr) const
{
    KIV_THROW(NotImplemented, L"Playing a simple-sequence composition needs the edit-list source processor, which the "
                              L"library does not have yet.");
}

} // namespace Vantrel::ChainProcessing
