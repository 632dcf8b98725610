#include "ChainProcessing/Source/TimelineSectionChainSourceProvider.h"

#include "ChainProcessing/Source/ChainSourceProviderFactory.h"
#include "Jobs/IAssetInfoExtractor.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Processors/Decorators/SourceProcessorTrackRemover.h"

namespace Vantrel::ChainProcessing {

namespace {

/// Hands out the description it was given, whatever the session holds.
class InternalEditListAssetInfoExtractor final : public IAssetInfoExtractor {
public:
    explicit InternalEditListAssetInfoExtractor(AssetInfo_ptr assetInfo) : m_assetInfo(std::move(assetInfo)) {}

    AssetInfo_ptr extract(const MediaSessionInternal&, bool) override { return m_assetInfo; }

private:
    const AssetInfo_ptr m_assetInfo;
};

} // namespace

TimelineSectionChainSourceProvider::TimelineSectionChainSourceProvider(AssetInfo_const_ptr sourceAssetInfo,
                                                                       const std::vector<std::uint64_t>& tracksToRemove)
    : m_sourceAssetInfo(std::move(sourceAssetInfo)), m_tracksToRemove(tracksToRemove)
{
}

std::unique_ptr<IAssetInfoExtractor> TimelineSectionChainSourceProvider::createAssetInfoExtractor() const
{
    return std::make_unique<InternalEditListAssetInfoExtractor>(m_sourceAssetInfo->clone());
}

Processors::SourcePushProcessor_ptr
TimelineSectionChainSourceProvider::createSourceProcessor(const wchar_t* name, const MediaSessionInternal& session,
                                                          AssetInfo_const_ptr assetInfo) const
{
    const IMediaAsset* input = session.jobDefinition().inputAsset();
    const std::unique_ptr<IChainSourceProvider> provider = input ? ChainSourceProviderFactory::create(*input) : nullptr;
    KIV_ENFORCE(provider != nullptr, InvalidElement,
                L"Failed to create chain source provider instance for the given timeline section source session.");

    Processors::SourcePushProcessor_ptr processor =
        provider->createSourceProcessor(name, session, std::move(assetInfo));
    if (m_tracksToRemove.empty())
        return processor;
    auto remover = std::make_shared<Processors::Decorators::SourceProcessorTrackRemover>(processor);
    for (const std::uint64_t index : m_tracksToRemove)
        remover->removeTrack(index);
    return remover;
}

} // namespace Vantrel::ChainProcessing
