#include "ChainProcessing/Source/ExternalChainSourceProvider.h"

#include "Jobs/IAssetInfoExtractor.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Processors/Sample/ExternalSourceProcessor.h"
#include "Sample/SampleBasedInputAsset.h"

#include <Vantrel/JobDefinition.h>

namespace Vantrel::ChainProcessing {

namespace {

Sample::SampleBasedInputAsset* sampleInput(const MediaSessionInternal& session)
{
    return dynamic_cast<Sample::SampleBasedInputAsset*>(session.jobDefinition().inputAsset());
}

class SampleAssetInfoExtractor final : public IAssetInfoExtractor {
public:
    AssetInfo_ptr extract(const MediaSessionInternal& session, bool) override
    {
        const Sample::SampleBasedInputAsset* input = sampleInput(session);
        KIV_ENFORCE(input != nullptr, OperationNotAllowed, L"Invalid media asset type.");
        return input->assetInfo();
    }
};

} // namespace

std::unique_ptr<IAssetInfoExtractor> ExternalChainSourceProvider::createAssetInfoExtractor() const
{
    return std::make_unique<SampleAssetInfoExtractor>();
}

Processors::SourcePushProcessor_ptr
ExternalChainSourceProvider::createSourceProcessor(const wchar_t* name, const MediaSessionInternal& session,
                                                   AssetInfo_const_ptr /*assetInfo*/) const
{
    Sample::SampleBasedInputAsset* input = sampleInput(session);
    KIV_ENFORCE(input != nullptr, InvalidFormat, L"Invalid media asset type.");
    return std::make_shared<Processors::Sample::ExternalSourceProcessor>(
        session, std::wstring(name) + L"_ExternalSourceProcessor", *input);
}

} // namespace Vantrel::ChainProcessing
