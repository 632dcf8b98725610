#include "ChainProcessing/Target/ChainTargetProviderFactory.h"

#include "ChainProcessing/Target/ExternalChainTargetProvider.h"
#include "ChainProcessing/Target/IMFChainTargetProvider.h"
#include "ChainProcessing/Target/MXFInFileEditChainTargetProvider.h"
#include "ChainProcessing/Target/Op1aChainTargetProvider.h"
#include "ChainProcessing/Target/OpAtomChainTargetProvider.h"
#include "ChainProcessing/Target/WaveChainTargetProvider.h"
#include "MediaAssets/InFileEditTargetAsset.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/ISampleBasedOutputAsset.h>

namespace Vantrel::ChainProcessing {

namespace {

std::unique_ptr<IChainTargetProvider> createForKind(AssetKind kind)
{
    switch (kind) {
    case AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET: return std::make_unique<Op1aChainTargetProvider>();
    case AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET: return std::make_unique<OpAtomChainTargetProvider>();
    case AssetKind::WAVE_MEDIA_ASSET: return std::make_unique<WaveChainTargetProvider>();
    // The toggle that IMF packages need is asked for by the provider, so that the job fails with its reason.
    case AssetKind::IMF_MEDIA_ASSET: return std::make_unique<IMFChainTargetProvider>();
    default: return nullptr;
    }
}

} // namespace

std::unique_ptr<IChainTargetProvider> ChainTargetProviderFactory::create(const IMediaAsset& targetAsset)
{
    // Its kind names the file that it edits, not the writer that it needs.
    if (dynamic_cast<const InFileEditTargetAsset*>(&targetAsset))
        return std::make_unique<MXFInFileEditChainTargetProvider>();
    if (const auto* fileBased = dynamic_cast<const FileBasedAsset*>(&targetAsset))
        return createForKind(fileBased->assetKind());
    if (dynamic_cast<const ISampleBasedPushOutputAsset*>(&targetAsset) ||
        dynamic_cast<const ISampleBasedPullOutputAsset*>(&targetAsset))
        return std::make_unique<ExternalChainTargetProvider>();
    return nullptr;
}

} // namespace Vantrel::ChainProcessing
