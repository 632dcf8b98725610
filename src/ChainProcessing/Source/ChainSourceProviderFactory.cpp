#include "ChainProcessing/Source/ChainSourceProviderFactory.h"

#include "ChainProcessing/Source/EditListChainSourceProvider.h"
#include "ChainProcessing/Source/ExternalChainSourceProvider.h"
#include "ChainProcessing/Source/IMFChainSourceProvider.h"
#include "ChainProcessing/Source/Op1aChainSourceProvider.h"
#include "ChainProcessing/Source/OpAtomChainSourceProvider.h"
#include "ChainProcessing/Source/OzmChainSourceProvider.h"
#include "Sample/SampleBasedInputAsset.h"

#include <Vantrel/FileBasedAsset.h>

namespace Vantrel::ChainProcessing {

namespace {

std::unique_ptr<IChainSourceProvider> createForKind(AssetKind kind)
{
    switch (kind) {
    case AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET: return std::make_unique<Op1aChainSourceProvider>();
    case AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET: return std::make_unique<OpAtomChainSourceProvider>();
    case AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET: return std::make_unique<OzmChainSourceProvider>();
    case AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET: return std::make_unique<EditListChainSourceProvider>();
    case AssetKind::IMF_MEDIA_ASSET: return std::make_unique<IMFChainSourceProvider>();
    default: return nullptr;
    }
}

} // namespace

std::unique_ptr<IChainSourceProvider> ChainSourceProviderFactory::create(const IMediaAsset& inputAsset)
{
    if (const auto* fileBased = dynamic_cast<const FileBasedAsset*>(&inputAsset))
        return createForKind(fileBased->assetKind());
    if (dynamic_cast<const Sample::SampleBasedInputAsset*>(&inputAsset))
        return std::make_unique<ExternalChainSourceProvider>();
    return nullptr;
}

} // namespace Vantrel::ChainProcessing
