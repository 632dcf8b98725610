#include "Jobs/MediaSessionGeneric.h"
#include "Library/IOFactoryInternal.h"
#include "Op1a/Op1aMediaSession.h"
#include "Utilities/QVPathUtils.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/IOFactory.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Vantrel;
using namespace TestSupport;

class IOFactoryTest : public LibraryTest {
protected:
    FileBasedAsset& inputOf(AssetKind kind, const std::wstring& path)
    {
        FileBasedAsset& input = job.setupFileBasedInput();
        input.assetKind(kind);
        input.pushBackMediaFilePath(path.c_str());
        return input;
    }

    void setUpTarget(AssetKind kind = AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET)
    {
        FileBasedAsset& target = job.setupFileBasedTarget(testProduct());
        target.assetKind(kind);
        target.pushBackMediaFilePath(wide(folder.file("out.mxf")).c_str());
    }

    MediaSessionInternal_ptr session() { return IOFactoryInternal::getInstance().createMediaSession(job); }

    const TempDirectory folder;
    JobDefinition job;
    IOFactory& factory = IOFactory::getInstance();
};

TEST_F(IOFactoryTest, GivesAnInputWithoutAContainerTheGenericSession)
{
    EXPECT_TRUE(dynamic_cast<Utilities::MediaSessionGeneric*>(session().get()));
    inputOf(AssetKind::WAVE_MEDIA_ASSET, L"/media/a.wav");
    EXPECT_TRUE(dynamic_cast<Utilities::MediaSessionGeneric*>(session().get()));
    inputOf(AssetKind::UNKNOWN_MEDIA_ASSET, L"/media/a.mxf");
    EXPECT_TRUE(dynamic_cast<Utilities::MediaSessionGeneric*>(session().get()));
}

TEST_F(IOFactoryTest, OpensALocalFileURLAsALocalFile)
{
    const std::string clip = op1aClip({.coding = ClipCoding::DV25});
    inputOf(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, Utilities::QVPathUtils::encodeFileURL(wide(clip).c_str()));
    EXPECT_TRUE(dynamic_cast<Op1a::Op1aMediaSession*>(session().get()));
}

TEST_F(IOFactoryTest, RefusesAChainManagerForAnIncompleteJob)
{
    EXPECT_THROW_MESSAGE(factory.createChainManager(*session(), L"J"), Exceptions::OperationNotAllowed,
                         L"MediaSession doesn't have input asset set.");
    inputOf(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, wide(op1aClip({.coding = ClipCoding::DV25})));
    EXPECT_THROW_MESSAGE(factory.createChainManager(*session(), L"J"), Exceptions::OperationNotAllowed,
                         L"MediaSession doesn't have target asset set.");

    setUpTarget(AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET);
    const MediaSessionInternal_ptr refused = session();
    EXPECT_THROW_MESSAGE(factory.createChainManager(*refused, L"J"), Exceptions::NotImplemented,
                         L"No chain manager writes the target '" + wide(folder.file("out.mxf")) +
                             L"': its kind is not one that a target may have.");
    EXPECT_THROW_MESSAGE(factory.createPlayerChainManager(*refused, L"J"), Exceptions::NotImplemented,
                         L"No player chain manager writes the target");
    EXPECT_FALSE(refused->isScrubbing());
}

TEST_F(IOFactoryTest, RefusesATargetThatIsTheInputByAnyNameAndLeavesTheInputWhole)
{
    // Written, the target would be emptied first, and the input with it.
    const std::string input = folder.file("in.mxf");
    std::filesystem::copy_file(op1aClip({.coding = ClipCoding::DV25}), input);
    const std::string bytes = readFile(input);
    std::filesystem::create_symlink(input, folder.file("link.mxf"));
    std::filesystem::create_hard_link(input, folder.file("hard.mxf"));
    for (const std::string& target : {input, folder.file("link.mxf"), folder.file("hard.mxf")}) {
        HostJob job(input, target);
        EXPECT_THROW_MESSAGE(job.run(), Exceptions::OperationNotAllowed,
                             L"The target '" + wide(target) + L"' is the input '" + wide(input) +
                                 L"': a job never writes over what it reads.");
    }
    // A Wave target's name is a pattern, which named the input only once a track's index was put in: the input was
    // emptied, and then removed as a file that the failed job had begun to overwrite.
    const std::string track = folder.file("track0.mxf");
    std::filesystem::copy_file(input, track);
    HostJob wave(track, folder.file("track%d.mxf"));
    wave.target().assetKind(AssetKind::WAVE_MEDIA_ASSET);
    EXPECT_THROW_MESSAGE(wave.run(), Exceptions::OperationNotAllowed,
                         L"The target '" + wide(track) + L"' is the input '" + wide(track) +
                             L"': a job never writes over what it reads.");
    EXPECT_EQ(readFile(track), bytes);
    EXPECT_EQ(readFile(input), bytes);
    HostJob beside(input, folder.file("out.mxf"));
    beside.complete();
}

TEST_F(IOFactoryTest, RefusesACutOfNoDurationBeforeAnythingIsWritten)
{
    // Run, it made OP-Atom atoms and Wave files of no essence and completed, and failed an OP1a target on its preload.
    inputOf(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, wide(op1aClip({.coding = ClipCoding::DV25})));
    setUpTarget();
    job.setCutInfo(Core::makeShared<InputMediaCut>(Core::Rational(1, 25), Core::Rational(0, 1)));
    EXPECT_THROW_MESSAGE(factory.createMediaSession(job), Exceptions::InvalidValue,
                         L"The cut from 1/25 s has a duration of 0, so it selects nothing");
    job.setCutInfo(Core::makeShared<InputMediaCut>(Core::Rational(1, 25), Core::Rational(1, 25)));
    EXPECT_NE(factory.createMediaSession(job).get(), nullptr);
}

TEST_F(IOFactoryTest, MarksTheSessionOfAPlayerAsScrubbing)
{
    inputOf(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, wide(op1aClip({.coding = ClipCoding::DV25})));
    job.setupSampleBasedPullTarget(IMediaAssetDescriptionListener_ptr());
    const MediaSessionInternal_ptr player = session();
    EXPECT_FALSE(player->isScrubbing());
    EXPECT_NE(factory.createPlayerChainManager(*player, L"P").get(), nullptr);
    EXPECT_TRUE(player->isScrubbing());
}

TEST_F(IOFactoryTest, DescribesAStreamedFTPInputButRunsNoChainOnIt)
{
    const FtpServer server(FtpServer::Fault::RefusesRestart);
    writeFile(server.file("clip.mxf"), readFile(op1aClip({.coding = ClipCoding::DV25})));
    inputOf(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, server.url(L"clip.mxf"));
    setUpTarget();

    const MediaSessionInternal_ptr streamed = session();
    EXPECT_TRUE(dynamic_cast<Op1a::NonRandomAccessOp1aMediaSession*>(streamed.get()));
    EXPECT_THROW_MESSAGE(factory.createChainManager(*streamed, L"J"), Exceptions::OperationNotAllowed,
                         L"Operation not supported for non random access data.");
    EXPECT_THROW_MESSAGE(factory.createPlayerChainManager(*streamed, L"J"), Exceptions::OperationNotAllowed,
                         L"Operation not supported for non random access data.");
    EXPECT_FALSE(streamed->isScrubbing());
}

TEST_F(IOFactoryTest, TakesOnlyItsOwnSessions)
{
    struct HostSession final : MediaSession {
        const JobDefinition& jobDefinition() const override { return m_job; }
        JobDefinition& jobDefinition() override { return m_job; }
        IReadingObjectsContainer& getContainer() const override { throw 0; }
        JobDefinition m_job;
    } hostSession;
    EXPECT_THROW_MESSAGE(factory.createChainManager(hostSession, L"J"), Exceptions::OperationNotAllowed,
                         L"MediaSession must be created using the IOFactory.");
}

} // namespace
