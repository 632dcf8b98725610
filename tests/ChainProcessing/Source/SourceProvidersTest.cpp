/*
 * Checks which input kinds get a source provider from the factory, and what that provider then
 * reports and builds. Most tests set only a kind on an otherwise untouched FileBasedAsset, because
 * the factory call needs no media behind it. The last one goes the whole way with a clip: the
 * factory gives the provider, its extractor reads the session, and the extracted AssetInfo goes
 * into the processor.
 */
#include "ChainProcessing/Source/ChainSourceProviderFactory.h"
#include "EditList/EditListAssetInfoExtractor.h"
#include "EditList/EditListMediaSession.h"
#include "Jobs/IAssetInfoExtractor.h"
#include "Jobs/MediaSessionInternal.h"
#include "Model/AssetInfo.h"
#include "Processors/SourcePushProcessor.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>
#include <Vantrel/FileBasedAsset.h>

#include <gtest/gtest.h>

namespace {

using namespace Vantrel;
using namespace Vantrel::ChainProcessing;
using namespace TestSupport;

TEST(SourceProvider, ExistsOnlyForInputsThatFeedAChain)
{
    FileBasedAsset input;
    // An input that feeds no chain is answered with null, not with an exception, so a caller has
    // to test the result.
    for (const AssetKind kind : {AssetKind::UNKNOWN_MEDIA_ASSET, AssetKind::OZMFI_LINKED_MASTER_CLIP_MEDIA_ASSET,
                                 AssetKind::WAVE_MEDIA_ASSET}) {
        input.assetKind(kind);
        EXPECT_EQ(ChainSourceProviderFactory::create(input), nullptr) << int(kind);
    }
    input.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    const std::unique_ptr<IChainSourceProvider> provider = ChainSourceProviderFactory::create(input);
    ASSERT_NE(provider, nullptr);
    EXPECT_TRUE(provider->seekSupported());
}

TEST(SourceProvider, OfIMFNeedsItsToggleAndPlaysTheCompositionAsAnEditList)
{
    FileBasedAsset input;
    input.assetKind(AssetKind::IMF_MEDIA_ASSET);
    {
        // A toggle that is off throws, unlike an unsupported kind. The block confines this
        // override, so that it has ended before the next one turns the feature on.
        const ScopedFeature off(Utilities::Features::ENABLE_IMF, false);
        EXPECT_THROW(ChainSourceProviderFactory::create(input), Exceptions::OperationNotAllowed);
    }
    const ScopedFeature imf(Utilities::Features::ENABLE_IMF);
    const std::unique_ptr<IChainSourceProvider> provider = ChainSourceProviderFactory::create(input);
    ASSERT_NE(provider, nullptr);
    EXPECT_FALSE(provider->seekSupported());
    EXPECT_NE(provider->createAssetInfoExtractor(), nullptr);
    // A plain job's session is refused, while the edit list session below is accepted with the
    // same null asset info: the session makes the difference.
    HostJob host;
    EXPECT_THROW(
        provider->createSourceProcessor(L"Main", dynamic_cast<const MediaSessionInternal&>(host.session()), nullptr),
        Exceptions::InvalidElement);

    const EditList::EditListMediaSession session(host.job);
    session.getContainer().setMezzanineFormat(std::make_shared<AssetInfo>());
    EXPECT_STREQ(provider->createSourceProcessor(L"Main", session, nullptr)->objectName(),
                 L"MainIMFEditListSourceProcessor");
}

TEST(SourceProvider, OfASimpleSequenceDescribesItForTheTargetAndCannotSeek)
{
    FileBasedAsset input;
    input.assetKind(AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET);
    const std::unique_ptr<IChainSourceProvider> provider = ChainSourceProviderFactory::create(input);
    ASSERT_NE(provider, nullptr);
    EXPECT_FALSE(provider->seekSupported());
    // The extractor is a temporary that dies with this statement, so the cast pointer is only
    // compared and not kept.
    EXPECT_NE(dynamic_cast<EditList::EditListAssetInfoExtractor*>(provider->createAssetInfoExtractor().get()), nullptr);
}

TEST(SourceProvider, NamesTheProcessorAfterTheChain)
{
    HostJob host(op1aClip({.coding = ClipCoding::DV25}));
    const auto& session = dynamic_cast<const MediaSessionInternal&>(host.session());
    const std::unique_ptr<IChainSourceProvider> provider = ChainSourceProviderFactory::create(host.input());
    const std::unique_ptr<IAssetInfoExtractor> extractor = provider->createAssetInfoExtractor();
    // The extractor gets the host's address before it extracts, so the host is declared first and
    // outlives it.
    extractor->setEventNotifier(&host, 60'000);
    const AssetInfo_const_ptr assetInfo = extractor->extract(session, false);
    EXPECT_STREQ(provider->createSourceProcessor(L"Main", session, assetInfo)->objectName(), L"MainMXFSourceProcessor");
}

} // namespace
