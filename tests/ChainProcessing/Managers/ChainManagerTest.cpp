#include "tests/ChainProcessing/Building/BuildingKit.h"

#include "ChainProcessing/Managers/BaseProcessingChainManagerImpl.h"
#include "ChainProcessing/Managers/GenericChainManager.h"
#include "ChainProcessing/Source/IChainSourceProvider.h"
#include "ChainProcessing/Target/BaseChainTargetProvider.h"
#include "Jobs/IAssetInfoExtractor.h"
#include "Jobs/MediaSessionGeneric.h"
#include "Kiv/Assert.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/IEventNotifier.h>
#include <Vantrel/InputMediaCut.h>
#include <Vantrel/JobDefinition.h>

#include <functional>
#include <optional>

namespace {

using namespace BuildingKit;
using namespace Vantrel::Exceptions;

struct Quiet final : IEventNotifier {
    void onProgress(const IProgress&, Core::Int64) override {}
    void onWarning(const IWarning&) override {}
    void onStateUpdate(const ProcessingState&) override {}
    void onMediaAssetLocationChanged(const FileBasedAsset&) override {}
};

/// A source of one stereo track, and a target that cannot be opened.
struct Ends final : IChainSourceProvider, BaseChainTargetProvider {
    struct Extractor final : IAssetInfoExtractor {
        explicit Extractor(const std::function<void()>& meanwhile) : meanwhile(meanwhile) {}
        AssetInfo_ptr extract(const MediaSessionInternal&, bool) override
        {
            if (meanwhile)
                meanwhile();
            return assetOf({sampleSoundTrack(1, 2)});
        }
        const std::function<void()>& meanwhile;
    };

    std::unique_ptr<IAssetInfoExtractor> createAssetInfoExtractor() const override
    {
        ++extractorsCreated;
        return std::make_unique<Extractor>(duringExtraction);
    }
    SourcePushProcessor_ptr createSourceProcessor(const wchar_t*, const MediaSessionInternal&,
                                                  AssetInfo_const_ptr) const override
    {
        return nullptr;
    }
    bool seekSupported() const override { return false; }

    void setup(const MediaSessionInternal&, const IMediaAsset&, const MediaParameters&) override
    {
        KIV_THROW(IOError, L"The target cannot be opened.");
    }
    PullTargetProcessor_ptr createTargetProcessor(const wchar_t*, AssetInfo_const_ptr) override { return nullptr; }

    mutable int extractorsCreated = 0;
    std::function<void()> duringExtraction;
};

class ChainManagerRun : public LibraryTest {
protected:
    GenericChainManager& manager()
    {
        if (!m_manager)
            m_manager.emplace(L"Chain", m_session.emplace(job), ends, ends);
        return *m_manager;
    }

    JobDefinition job;
    FileBasedAsset& targetFile = job.setupFileBasedTarget();
    const std::shared_ptr<Ends> ends = std::make_shared<Ends>();
    Quiet notifier;

private:
    std::optional<Vantrel::Utilities::MediaSessionGeneric> m_session;
    std::optional<GenericChainManager> m_manager;
};

TEST_F(ChainManagerRun, RefusesEverythingButProgressBeforeItHasRun)
{
    // Each message is all that the host reads: no condition of the check comes before it.
    const auto refusalOf = [](const std::function<void()>& call) -> std::wstring {
        try {
            call();
        } catch (const OperationNotAllowed& refused) {
            return refused.message();
        }
        return L"no refusal";
    };
    const LogCapture log;
    EXPECT_EQ(refusalOf([&] { manager().run(); }),
              L"Trying to run the ChainManager without setting the EventNotifier first.");
    EXPECT_TRUE(log.contains(L"Running ChainManager for:"));
    EXPECT_EQ(ends->extractorsCreated, 0);

    EXPECT_EQ(refusalOf([&] { manager().abort(); }), L"Trying to abort the ChainManager without having it run first.");
    EXPECT_EQ(refusalOf([&] { manager().cancel(); }),
              L"Trying to cancel the ChainManager without having it run first.");
    EXPECT_EQ(refusalOf([&] { manager().result(); }),
              L"Trying to get the ChainManager result without having it run first.");
    EXPECT_THROW_MESSAGE(manager().sourceEssenceInfo(), InvalidState,
                         L"Source essence info is not valid until chain manager run is completed.");
    EXPECT_FALSE(manager().currentProgress());

    manager().setEventNotifier(&notifier, 5000, 1000);
    EXPECT_TRUE(
        log.contains(L"with an hang detection interval of 00:00:05 and a progress notify interval of 00:00:01."));
}

TEST_F(ChainManagerRun, LeavesAnExistingMetaFileAloneAndTheSourceUnread)
{
    const TestSupport::TempDirectory directory;
    const std::wstring existing(directory.path().begin(), directory.path().end());
    targetFile.metaFilePath(existing.c_str());
    manager().setEventNotifier(&notifier, 5000, 1000);
    EXPECT_THROW_MESSAGE(manager().run(), IOError,
                         L"The target's folder '" + existing +
                             L"' is a file that is there already: the job makes its files in a folder at that path.");
    EXPECT_EQ(ends->extractorsCreated, 0);
}

/// The providers went to the builder of the first run.
TEST_F(ChainManagerRun, RunsOnlyOnce)
{
    manager().setEventNotifier(&notifier, 5000, 1000);
    EXPECT_THROW_MESSAGE(manager().run(), IOError, L"The target cannot be opened.");
    EXPECT_NE(manager().sourceEssenceInfo(), nullptr);
    EXPECT_THROW_MESSAGE(manager().run(), OperationNotAllowed, L"a second time");
    EXPECT_EQ(ends->extractorsCreated, 1);
}

TEST(SourceDuration, IsWhatTheCutLeavesOfTheMaterialInEditUnits)
{
    struct Case {
        Rational64 duration;
        std::optional<InputMediaCut> cut;
        Core::Int64 units;
    };
    const Case cases[] = {
        {10, std::nullopt, 250},
        {10, InputMediaCut({2, 1}, {5, 1}), 125},
        {10, InputMediaCut({2, 1}, {-1, 1}), 200},
        {10, InputMediaCut({2, 1}, {20, 1}), 200},
        {10, InputMediaCut({12, 1}, {-1, 1}), 250},
        {10, InputMediaCut({1, 25}, {0, 1}), 0},
        // Off the units: from the unit that the in point falls in to the one that the end falls in, that one left out;
        // at least one unit.
        {10, InputMediaCut({1, 30}, {1, 30}), 1},
        {10, InputMediaCut({0, 1}, {1, 100}), 1},
        {10, InputMediaCut({1, 50}, {1, 1}), 25},
        // Signs on the denominators: a start of 2 s and a length that stands for the rest.
        {10, InputMediaCut({-4, -2}, {10, -2}), 200},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        EXPECT_EQ(BaseProcessingChainManagerImpl::calculateSourceDuration(c.duration, 25, c.cut ? &*c.cut : nullptr),
                  c.units)
            << "case " << index;
    }

    // A duration that is not known stays unknown, whatever the cut and the rate: the host is told -1.
    const InputMediaCut cut({2, 1}, {5, 1});
    for (const InputMediaCut* given : {&cut, static_cast<const InputMediaCut*>(nullptr)}) {
        EXPECT_EQ(BaseProcessingChainManagerImpl::calculateSourceDuration(-1, 25, given), -1);
        EXPECT_EQ(BaseProcessingChainManagerImpl::calculateSourceDuration(-1, {30000, 1001}, given), -1);
    }
}

TEST_F(ChainManagerRun, KeepsACancelAskedWhileItAnalysesItsSourceForTheChain)
{
    // A cancel asked then waited for the controller, and a host thread woken late could find a short job ended.
    // Asked from the notifier, which is called on the run's thread, it was refused as if the run had not begun.
    bool cancelled = false;
    ends->duringExtraction = [&] {
        manager().cancel();
        cancelled = true;
    };
    manager().setEventNotifier(&notifier, 5000, 1000);
    EXPECT_THROW_MESSAGE(manager().run(), IOError, L"The target cannot be opened.");
    EXPECT_TRUE(cancelled);
}

} // namespace
