/*
 * Checks how IMFTargetProcessor splits a list of tracks into one MXF target per track and writes a
 * package around them. A test fills the track list and the asset of a TargetSetup first and calls
 * create() afterwards, since the processor is built from what they hold at that moment. The
 * processor asks RecordingFactory for its track targets, which hands back TrackFileTarget objects
 * and notes the arguments of each request. Tests then drive the processor through nextIteration()
 * and read the outcome from those requests, from the targets behind them and from the files in the
 * temporary folder.
 */
#include "Processors/IMF/IMFTargetProcessor.h"

#include "Kiv/DataIO/JobMarks.h"
#include "Model/AssetInfo.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "platform/IMF/Metadata/AM/AssetMap.h"
#include "platform/IMF/Metadata/CPL/CompositionPlaylist.h"
#include "tests/Support/ElementUnits.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TempDirectory.h"
#include "tests/Support/TestProcessors.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using Processors::IMF::IMFTargetProcessor;

/// What the IMF target asked of the factory, once per track.
struct Request {
    std::wstring name;
    std::wstring path;
    AssetKind kind;
    // Length of the track list handed to the factory, which is 1 when a target gets a track of its
    // own.
    std::size_t tracks;
    // Does not own the target. The factory gives the shared pointer away, so this may be followed
    // only while the processor that received it is alive.
    Processors::PullTargetProcessor* target;
};

/// Takes the template of IMF track files and is preloaded by its first iteration, as the OP1a targets are.
class TrackFileTarget final : public TestTargetProcessor {
public:
    using TestTargetProcessor::TestTargetProcessor;

    const Processors::PreloadControl* preloadControl() const override { return &m_preload; }
    // Reports preloaded after the first call whatever the base class returned, so a target whose
    // source is empty is preloaded and finished at once. The call count shows whether the
    // processor iterates a target again after that.
    bool nextIteration() override
    {
        ++iterations;
        const bool more = TestTargetProcessor::nextIteration();
        m_preload.setPreloaded(true);
        return more;
    }

    int iterations = 0;

protected:
    // Accepts a container constraint only if it names the IMF track file template. The first test
    // reads that template back through activeConstraints().
    bool isConstraintTemplateAllowed(const ContainerConstraintTemplate& constraint) const override
    {
        return constraint.m_template == PresetsAndOverrides::ContainerTemplate::IMF_TRACK_FILE;
    }

private:
    Processors::BasicPreloadControl m_preload{L"TrackFileTarget_preload", false};
};

/// Makes test targets that keep what they are given.
class RecordingFactory final : public Processors::IPullTargetProcessorFactory {
public:
    Processors::PullTargetProcessor_ptr create(const MediaSessionInternal& session, const std::wstring& name,
                                               const IMediaAsset& targetAsset,
                                               AssetInfo_const_ptr targetAssetInfo) const override
    {
        // A cast to a reference throws on a mismatch, so a target asset that is not file based
        // fails the test here.
        const auto& asset = dynamic_cast<const FileBasedAsset&>(targetAsset);
        auto target = std::make_shared<TrackFileTarget>(targetAssetInfo->m_tracks, session);
        requests.push_back(
            {name, asset.mediaFilePath(0), asset.assetKind(), targetAssetInfo->m_tracks.size(), target.get()});
        return target;
    }

    // Mutable because create() is const. Entries pile up over several processors, so a test that
    // builds a second one clears them first.
    mutable std::vector<Request> requests;
};

/// A target asset naming a fresh folder, and tracks to be added.
struct TargetSetup {
    // Leaves an asset that the processor accepts: the IMF kind, a product, one folder and no meta
    // file path. The refusal cases start from this state and spoil it.
    TargetSetup()
    {
        startLibrary();
        asset.assetKind(AssetKind::IMF_MEDIA_ASSET);
        asset.setUserProductInfo(testProduct());
        asset.pushBackMediaFilePath(wide(folder.path()).c_str());
    }

    // The processor's constructor already asks for the track targets and makes its checks, so
    // requests and exceptions appear here, before any iteration.
    std::unique_ptr<IMFTargetProcessor> create()
    {
        return std::make_unique<IMFTargetProcessor>(emptySession(), L"Job_IMFTargetProcessor", factory, info, asset);
    }

    // The encoding is set explicitly because the processor looks at it: ProRes passes, while VC-3
    // 1235 is refused.
    static PictureTrackInfo_ptr proResTrack(std::uint32_t trackID)
    {
        PictureTrackInfo_ptr picture = samplePictureTrack(trackID);
        picture->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_HQ;
        return picture;
    }

    // Fresh for each TargetSetup, so track files and packages of one test do not meet those of
    // another.
    const TempDirectory folder;
    FileBasedAsset asset;
    AssetInfo_ptr info = std::make_shared<AssetInfo>();
    RecordingFactory factory;
};

// Inherits the setup so that tests use its members by name, while the refusal test can still build
// separate TargetSetup objects.
class IMFTarget : public testing::Test, public TargetSetup {};

TEST_F(IMFTarget, MakesOneTrackFileTargetPerTrackInTheFolder)
{
    info->m_tracks = {proResTrack(1), sampleSoundTrack(2, 1), sampleSoundTrack(3, 1),
                      std::make_shared<CompoundTrackInfo>(), sampleDataTrack(5)};
    // The same folder written plainly, with a trailing slash and as a file URL. All three must
    // lead to identical track file paths, without a doubled slash or a leftover scheme.
    for (const std::string& given : {folder.path(), folder.path() + "/", "file://" + folder.path()}) {
        SCOPED_TRACE(given);
        // The setup has put one path in already, and a second one would be refused as more than a
        // single folder.
        asset.clearMediaFilePaths();
        asset.pushBackMediaFilePath(wide(given).c_str());
        factory.requests.clear();
        const auto target = create();

        ASSERT_EQ(factory.requests.size(), 5u);
        // The letter follows the kind of track, and the number is the zero-based position in the
        // whole list, not a count per kind or the track ID. The sound track with ID 3 stands at
        // position 2 and becomes a000002.
        const char* names[] = {"v000000", "a000001", "a000002", "c000003", "d000004"};
        for (std::size_t index = 0; index < 5; ++index) {
            const Request& request = factory.requests[index];
            EXPECT_EQ(request.path, wide(folder.file(names[index]) + ".mxf"));
            EXPECT_EQ(request.name, L"Job_IMFTargetProcessor");
            EXPECT_EQ(request.kind, AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
            EXPECT_EQ(request.tracks, 1u);
            const auto& constraints = dynamic_cast<TestTargetProcessor*>(request.target)->activeConstraints();
            ASSERT_TRUE(constraints && constraints->size() == 1);
            EXPECT_EQ(
                dynamic_cast<const PresetsAndOverrides::ContainerConstraintTemplate&>(*constraints->front()).m_template,
                PresetsAndOverrides::ContainerTemplate::IMF_TRACK_FILE);
        }
        EXPECT_EQ(target->trackCount(), 5u);
        // Compares pointers, so the processor must return the very track info it was given.
        EXPECT_EQ(target->trackInfo(2), info->m_tracks[2]);
    }
}

TEST_F(IMFTarget, RefusesWhatCannotBecomeAPackageInTheOrderOfItsChecks)
{
    using Change = std::function<void(TargetSetup&)>;
    const struct {
        const wchar_t* message;
        Change change;
    } cases[] = {
        {L"The target's files name the product that made them, and the job gives none",
         [](TargetSetup& t) {
             // A new asset loses the product, the folder and the IMF kind together. The missing
             // product must be reported first, which fixes its place ahead of the check of the
             // kind.
             t.asset = FileBasedAsset();
             t.asset.assetKind(AssetKind::WAVE_MEDIA_ASSET);
         }},
        {L"IMFTargetProcessor can only be used to create IMF media assets.",
         [](TargetSetup& t) { t.asset.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET); }},
        {L"IMFTargetProcessor expects target FileBasedAsset to have metaFilePath empty.",
         [](TargetSetup& t) { t.asset.metaFilePath(L"/media/cpl.xml"); }},
        {L"IMFTargetProcessor expects single folder path as the target definition.",
         [](TargetSetup& t) { t.asset.pushBackMediaFilePath(L"/media/other"); }},
        {L"IMFTargetProcessor received NULL target asset info.", [](TargetSetup& t) { t.info.reset(); }},
        {L"Cannot create an IMF package with picture track carrying VC-3 1235 bitstream.",
         [](TargetSetup& t) {
             // Stands second in the list, so that a check of the first track alone would miss it.
             PictureTrackInfo_ptr picture = proResTrack(1);
             picture->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_VC3_1235;
             t.info->m_tracks = {sampleSoundTrack(1, 1), picture};
         }},
        {L"Track essence kind value 'Timecode' was not expected.",
         [](TargetSetup& t) {
             // The same sample is accepted as a data track in the first test; the track type alone
             // makes the difference here.
             DataTrackInfo_ptr timecode = sampleDataTrack(1);
             timecode->m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_TIMECODE;
             t.info->m_tracks = {timecode};
         }},
    };
    for (const auto& [message, change] : cases) {
        SCOPED_TRACE(message);
        // Each case changes a setup of its own, so that no change carries over into the next one.
        TargetSetup target;
        change(target);
        EXPECT_THROW_MESSAGE(target.create(), Exceptions::BaseException, message);
    }
}

TEST_F(IMFTarget, ReplacesOnlyATrackFileThatAJobLeftUnfinishedInAFolderWithoutAPackage)
{
    // A killed job left its track files, and the next job was refused the folder for them as for the host's own.
    info->m_tracks = {proResTrack(1), sampleSoundTrack(2, 1)};
    // This is the name that the second track will get, so the new package collides with the file.
    const std::string sound = folder.file("a000001.mxf");
    writeFile(sound, "the host's own file");
    EXPECT_THROW_MESSAGE(create(), Exceptions::IOError,
                         L" holds the track file " + wide(sound) +
                             L" already, which is not one that a job of this library left unfinished: it is left as "
                             L"it is, and nothing is written.");
    EXPECT_EQ(readFile(sound), "the host's own file");

    // Only the mark changes between the two attempts. The file and its content stay as they were,
    // so the mark alone decides whether it may be replaced.
    Kiv::DataIO::JobMarks::markUnfinished(wide(sound));
    ASSERT_TRUE(Kiv::DataIO::JobMarks::isUnfinished(wide(sound))) << "the file system keeps no attributes";
    // Drops whatever the refused attempt asked for, so that the count of 2 belongs to the second
    // create() alone.
    factory.requests.clear();
    EXPECT_EQ(create()->trackCount(), 2u);
    EXPECT_EQ(factory.requests.size(), 2u);
}

TEST_F(IMFTarget, WithoutTracksPackagesAnEmptyCompositionOnItsSecondIteration)
{
    // Keeps a copy of each report, so that the test can show the package is announced exactly
    // once.
    struct Callback final : Processors::IMediaAssetCallback {
        void mediaAssetChanged(const FileBasedAsset& reported) override { assets.push_back(reported); }
        std::vector<FileBasedAsset> assets;
    } callback;
    const auto target = create();
    target->setMediaAssetCallback(&callback);

    // The first iteration only completes the preload and still returns true. The second one writes
    // the package and returns false.
    EXPECT_FALSE(target->isPreloaded());
    EXPECT_TRUE(target->nextIteration());
    EXPECT_TRUE(target->isPreloaded());
    EXPECT_EQ(target->processedEditUnitsCount(), 0u);
    // Without tracks the answer is false, while the last test gets true with two tracks.
    EXPECT_FALSE(target->attemptToAbort());
    EXPECT_FALSE(target->nextIteration());

    ASSERT_EQ(callback.assets.size(), 1u);
    const auto& result = dynamic_cast<const FileBasedAsset&>(*target->resultingAsset());
    EXPECT_EQ(result.assetKind(), AssetKind::IMF_MEDIA_ASSET);
    ASSERT_EQ(result.mediaFilePathsCount(), 1u);
    EXPECT_EQ(std::wstring(result.mediaFilePath(0)), wide(folder.file("ASSETMAP.xml")));

    // The result uses both kinds of path: the media file path leads to the asset map and the meta
    // file path to the composition playlist. Both are parsed back from disk.
    const ::IMF::SDK::Metadata::CPL::CompositionPlaylist cpl(result.metaFilePath());
    EXPECT_EQ(cpl.contentTitle().text(), L"IMFTargetProcessor demo content title");
    // An empty composition still has one segment, which holds no sequences.
    ASSERT_EQ(cpl.segmentsCount(), 1u);
    EXPECT_EQ(cpl.segment(0)->sequenceCount(), 0u);
    const ::IMF::SDK::Metadata::AM::AssetMap assetMap(result.mediaFilePath(0));
    EXPECT_EQ(assetMap.creator().text(), L"Test Product");
    EXPECT_EQ(assetMap.issuer().text(), L"IMFTargetProcessor demo issuer");
}

TEST_F(IMFTarget, PreloadsEachTrackFileInTurnAndNeverIteratesOneThatHasFinished)
{
    info->m_tracks = {proResTrack(1), sampleSoundTrack(2, 1)};
    const auto target = create();
    // The first source is empty, so its target ends within the preload, while the second still has
    // units left.
    target->registerInputTrackSource(0, std::make_shared<ListSource>(Units{}));
    target->registerInputTrackSource(1, std::make_shared<ListSource>(numberedUnits(3)));
    const auto iterationsOf = [&](std::size_t track) {
        return dynamic_cast<TrackFileTarget&>(*factory.requests[track].target).iterations;
    };

    EXPECT_TRUE(target->nextIteration());
    EXPECT_TRUE(target->isPreloaded());
    EXPECT_EQ(iterationsOf(0), 1) << "its source ended during the preload";
    EXPECT_EQ(iterationsOf(1), 1);
    while (target->nextIteration()) {
    }
    EXPECT_EQ(iterationsOf(0), 1);
    // Three units take three iterations: one during the preload and two in the loop.
    EXPECT_EQ(iterationsOf(1), 3);
    // The two tracks differ on purpose: the second one carried three units, so a value of 0 can
    // only come from the first.
    EXPECT_EQ(target->processedEditUnitsCount(), 0u) << "the progress is that of the first track";
    EXPECT_TRUE(std::filesystem::exists(folder.file("ASSETMAP.xml")));
}

TEST_F(IMFTarget, ForwardsEachTrackToItsOwnTargetAndRefusesWhatItCannotFollow)
{
    info->m_tracks = {proResTrack(1), sampleSoundTrack(2, 1)};
    const auto target = create();
    const auto source = std::make_shared<ListSource>();
    target->registerInputTrackSource(1, source);
    EXPECT_EQ(target->inputTrackSource(1), source);
    // Track 1 of the package is track 0 of its own target, since each target holds a single track.
    EXPECT_EQ(factory.requests[1].target->pullInput().inputTrackSource(0), source);

    EXPECT_THROW_MESSAGE(target->registerInputTrackSource(2, source), Exceptions::IndexOutOfBounds,
                         L"trackIndex is larger than the available tracks in this Processor input.");
    EXPECT_THROW(target->trackInfo(2), Exceptions::IndexOutOfBounds);
    EXPECT_THROW_MESSAGE(target->refresh(0, info->m_tracks[0]), Exceptions::OperationNotAllowed,
                         L"IMFTargetProcessor doesn't support refresh opration.");
    EXPECT_NO_THROW(target->setConstraints({}));
    EXPECT_TRUE(target->attemptToAbort());
}

} // namespace
