/*
 * Lets the builder make the first layer for a file target and inspects the source processor in it,
 * without moving any essence. The fixture describes a ten-second asset whose first track has no
 * essence for the first five seconds. Each test plays a different cut of it through buildSource()
 * and reads the resulting edit list back with clipsOf(), track by track. Where the cut touches the
 * gap, an edit list plays filler there; where it does not, the plain source is expected.
 */
#include "ChainProcessing/Builder/GenericChainBuilder.h"
#include "ChainProcessing/LayerObjects.h"
#include "ChainProcessing/Source/IChainSourceProvider.h"
#include "ChainProcessing/Target/ChainTargetProviderFactory.h"
#include "EditList/EditClip.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditListMediaSession.h"
#include "EditList/EditTrack.h"
#include "Jobs/IAssetInfoExtractor.h"
#include "Jobs/MediaSessionGeneric.h"
#include "Model/AssetInfo.h"
#include "Processors/Decorators/ProcessorDecorator.h"
#include "Processors/EditList/EditListSourceProcessor.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TempDirectory.h"
#include "tests/Support/TestProcessors.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/InputMediaCut.h>
#include <Vantrel/JobDefinition.h>

#include <gtest/gtest.h>

#include <optional>

// The edit list with which the builder fills the gaps of a source's tracks for a target that cannot write fillers.

namespace {

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::ChainProcessing;
using Rational64 = MXF::SDK::Templates::Rational<long long>;

struct Source final : IChainSourceProvider {
    std::unique_ptr<IAssetInfoExtractor> createAssetInfoExtractor() const override { return nullptr; }
    Processors::SourcePushProcessor_ptr createSourceProcessor(const wchar_t*, const MediaSessionInternal& session,
                                                              AssetInfo_const_ptr asset) const override
    {
        // One empty list of units per track is enough, as the tests look only at how the source is
        // set up.
        return std::make_shared<TestSourceProcessor>(*asset, std::vector<Units>(asset->m_tracks.size()), session);
    }
    bool seekSupported() const override { return false; }
};

/// A clip as (filler or not, source start, length).
struct Clip {
    bool filler;
    Rational64 start;
    Rational64 length;
    bool operator==(const Clip&) const = default;
};

// Lets a failed comparison print clips in readable form, such as "clip from 5/1 for 5/1".
std::ostream& operator<<(std::ostream& stream, const Clip& clip)
{
    return stream << (clip.filler ? "fill " : "clip from ") << clip.start.numerator() << '/' << clip.start.denominator()
                  << " for " << clip.length.numerator() << '/' << clip.length.denominator();
}

class FillHandling : public LibraryTest {
protected:
    FillHandling()
    {
        // The edit list reads the source through the job's session, which must have a file as its input.
        FileBasedAsset& input = job.setupFileBasedInput();
        input.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        input.pushBackMediaFilePath(L"source.mxf");
        FileBasedAsset& target = job.setupFileBasedTarget(testProduct());
        target.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        target.pushBackMediaFilePath(wide(folder.file("target.mxf")).c_str());
        target.videoTemplate(L"XDCAM-HD 50 - 1080i/25");
        target.audioTemplate(L"PCM");
        // Ten seconds whose picture starts five seconds in.
        asset->m_tracks.resize(2);
        // Only the first track gets a gap; the second has essence from the start, so the two need
        // different edit lists.
        asset->m_tracks[0]->m_preFillerLength = Rational64(5);
    }

    /// The source processor of the first layer, inside its decorators.
    Processors::SourcePushProcessor& buildSource(std::optional<InputMediaCut> cut)
    {
        // The cut has to be in the job before the session is made from it.
        if (cut)
            job.setCutInfo(Core::makeShared<InputMediaCut>(*cut));
        session.emplace(job);
        builder = std::make_unique<GenericChainBuilder>(L"Chain", std::make_shared<Source>(),
                                                        ChainTargetProviderFactory::create(*job.targetAsset()));
        // The text of the exception is added to the test's output. It is then thrown again,
        // because without a layer there is no processor to return.
        try {
            builder->setup(*session, asset);
            builder->buildNextLayer(layer);
        } catch (const Exceptions::BaseException& failure) {
            ADD_FAILURE() << narrow(failure.what());
            throw;
        }
        auto* processor = dynamic_cast<Processors::SourcePushProcessor*>(layer.processors().front().get());
        // Decorators can be nested, so they are taken off one by one until the processor itself is
        // reached. The reference returned is to an object that the fixture's layer holds, and
        // lasts as long as that layer is not replaced.
        while (auto* decorator = dynamic_cast<Processors::Decorators::ProcessorDecorator*>(processor))
            processor = &decorator->decoratedProcessor();
        return *processor;
    }

    static std::vector<Clip> clipsOf(const Processors::SourcePushProcessor& processor, std::size_t track)
    {
        // Throws unless the source plays an edit list, so a test should call this only where one
        // is expected.
        const auto& session = dynamic_cast<const EditList::EditListMediaSession&>(processor.session());
        const EditList::EditTrack& editTrack = *session.getContainer().editListInfo()->track(track);
        std::vector<Clip> clips;
        for (std::size_t index = 0; index < editTrack.clipsCount(); ++index) {
            const EditList::EditClip& clip = *editTrack.clip(index);
            // A filler has no place in the source, so its start is set to 0 and the comparison
            // covers just its length.
            clips.push_back({clip.isFiller(), clip.isFiller() ? Rational64(0) : clip.sourceStartTime(), clip.length()});
        }
        return clips;
    }

    const TempDirectory folder;
    JobDefinition job;
    const AssetInfo_ptr asset = sampleAsset();
    // Declared before the builder and the layer, and so destroyed after them.
    std::optional<Utilities::MediaSessionGeneric> session;
    std::unique_ptr<GenericChainBuilder> builder;
    LayerObjects layer;
};

TEST_F(FillHandling, PlaysFillWhereATrackHasNoEssenceAndTheSourceElsewhere)
{
    // The cut starts at 2 seconds, and the length of -1 here plays to the end of the ten seconds,
    // which leaves 8.
    const Processors::SourcePushProcessor& source = buildSource(InputMediaCut({2, 1}, {-1, 1}));

    ASSERT_NE(dynamic_cast<const Processors::EditList::EditListSourceProcessor*>(&source), nullptr);
    EXPECT_STREQ(source.objectName(), L"Chain - FillInsert_EditListSourceProcessor");
    // The first track has essence from 5, so the cut from 2 plays 3 seconds of fill and then the 5
    // seconds left in the source. Both tracks add up to 8.
    EXPECT_EQ(clipsOf(source, 0), (std::vector<Clip>{{true, 0, 3}, {false, 5, 5}}));
    EXPECT_EQ(clipsOf(source, 1), (std::vector<Clip>{{false, 2, 8}}));
    const AssetInfo_const_ptr filled = source.outputAssetInfo();
    EXPECT_EQ(filled->m_duration, Rational64(8));
    ASSERT_EQ(filled->m_tracks.size(), 2u);
    for (const EssenceTrackInfo_ptr& track : filled->m_tracks) {
        // The gap is now played as a clip of the edit list. If the track still announced it as
        // well, it would count twice.
        EXPECT_EQ(track->m_preFillerLength, Rational64(0));
        EXPECT_EQ(track->m_framePreCharge, Rational64(0));
    }
    // Two seconds cut off at 25 frames a second move the start by 50 frames.
    EXPECT_EQ(filled->m_startTimecode, asset->m_startTimecode + 50);
}

TEST_F(FillHandling, ACutWithinAFillerPlaysThatFillerAlone)
{
    const Processors::SourcePushProcessor& source = buildSource(InputMediaCut({0, 1}, {2, 1}));

    // The cut ends at 2 seconds, before the essence begins at 5. The filler is shortened to the
    // cut, and no clip of length zero follows it.
    EXPECT_EQ(clipsOf(source, 0), (std::vector<Clip>{{true, 0, 2}}));
    EXPECT_EQ(clipsOf(source, 1), (std::vector<Clip>{{false, 0, 2}}));
    EXPECT_EQ(source.outputAssetInfo()->m_duration, Rational64(2));
}

TEST_F(FillHandling, LeavesASourceAloneThatCoversTheRange)
{
    // From 6 to 8 seconds both tracks have essence, as the gap ends at 5. The test source is
    // therefore used directly, with no edit list around it.
    const Processors::SourcePushProcessor& source = buildSource(InputMediaCut({6, 1}, {2, 1}));

    EXPECT_NE(dynamic_cast<const TestSourceProcessor*>(&source), nullptr);
}

} // namespace
