#include "ChainProcessing/Managers/GenericChainManager.h"
#include "ChainProcessing/Source/IChainSourceProvider.h"
#include "ChainProcessing/Target/ChainTargetProviderFactory.h"
#include "DataIO/Sound/BlockAlign.h"
#include "EditList/EditListMediaSession.h"
#include "EditList/Mezzanine/EditListInfoMezzanine.h"
#include "Handlers/AssetInfoHandler.h"
#include "Jobs/IAssetInfoExtractor.h"
#include "Model/AssetInfo.h"
#include "Model/SoundTrackInfo.h"
#include "PresetsAndOverrides/Parameters.h"
#include "Processors/EditList/EditListSourceProcessor.h"
#include "Processors/Op1a/Reading/MXFSourceProcessor.h"
#include "tests/EditList/EditListBuilders.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/Op1aTarget.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/TempDirectory.h"
#include "tests/Support/Threads.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/IEventNotifier.h>
#include <Vantrel/IProgress.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

// An edit list whose clips are OP1a files, played by the edit-list source processor into an OP1a file, and checked by
// ffmpeg against the sources.

namespace {

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::EditList;
using Rational32 = MXF::SDK::Templates::Rational<int>;
using Rational64 = MXF::SDK::Templates::Rational<long long>;
using Vantrel::ChainProcessing::ChainManager;

/// An OP1a file as a clip source: its description, and its identity under which the session opens it.
class FileEditSource final : public IEditSource {
public:
    /// Opened at `openedPath`, which may differ from the file described.
    FileEditSource(const std::string& path, const std::wstring& hexID, const std::string& openedPath = "")
        : m_path(openedPath.empty() ? path : openedPath), m_id(hexID), m_assetInfo(describeOp1a(path))
    {
    }

    AssetInfo_const_ptr extract() const override { return m_assetInfo; }
    const EditSourceID& id() const override { return m_id; }

    FileBasedAsset asset() const
    {
        FileBasedAsset asset;
        asset.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        asset.pushBackMediaFilePath(wide(m_path).c_str());
        return asset;
    }

private:
    const std::string m_path;
    const EditSourceID m_id;
    const AssetInfo_ptr m_assetInfo;
};

/// The edit list's session as its own extractor and its processor; what an edit-list input's provider gives.
class EditListProvider final : public ChainProcessing::IChainSourceProvider {
public:
    class Extractor final : public IAssetInfoExtractor {
    public:
        AssetInfo_ptr extract(const MediaSessionInternal& session, bool) override
        {
            return dynamic_cast<const EditListMediaSession&>(session).getContainer().mezzanineFormat()->clone();
        }
    };

    std::unique_ptr<IAssetInfoExtractor> createAssetInfoExtractor() const override
    {
        return std::make_unique<Extractor>();
    }
    Processors::SourcePushProcessor_ptr createSourceProcessor(const wchar_t* name, const MediaSessionInternal& session,
                                                              AssetInfo_const_ptr) const override
    {
        return std::make_shared<Processors::EditList::EditListSourceProcessor>(
            (std::wstring(name) + L"EditListSourceProcessor").c_str(), session);
    }
    bool seekSupported() const override { return false; }
};

/// Tells a waiting thread of the first progress.
class Notifier final : public IEventNotifier {
public:
    void onProgress(const IProgress& progress, Core::Int64) override
    {
        const auto position = progress.getCurrentPos();
        if (!position || position->getValue() == 0)
            return;
        const std::lock_guard lock(m_mutex);
        m_progressed = true;
        m_changed.notify_all();
    }

    void waitForProgress()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_progressed; });
    }

    void onWarning(const IWarning&) override {}
    void onStateUpdate(const ProcessingState&) override {}
    void onMediaAssetLocationChanged(const FileBasedAsset&) override {}

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_progressed = false;
};

/// A job that plays an edit list into an OP1a file.
class Playback {
public:
    explicit Playback(const wchar_t* videoTemplate = L"IMX 30 - 576i/25") : target(folder.file("played.mxf"))
    {
        startLibrary();
        FileBasedAsset& asset = job.setupFileBasedTarget(testProduct());
        asset.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        asset.pushBackMediaFilePath(wide(target).c_str());
        asset.audioTemplate(L"PCM");
        asset.videoTemplate(videoTemplate);
    }

    void setEditList(const EditListInfo_ptr& editList, const std::vector<std::shared_ptr<FileEditSource>>& sources)
    {
        try {
            session = std::make_unique<EditListMediaSession>(job);
            EditListReadingObjectsContainer& container = session->getContainer();
            for (const auto& source : sources)
                container.sourceSessionManager().registerSource(source->id(), source->asset());
            editList->normalize();
            const EditListInfoMezzanine mezzanine(*editList, *job.targetAsset());
            container.setEditListInfo(editList);
            container.setMezzanineFormat(mezzanine.assetInfo());
        } catch (const Exceptions::BaseException& failure) {
            FAIL() << narrow(failure.what());
        }
    }

    ChainManager::ConversionResult run()
    {
        manager = std::make_unique<ChainProcessing::GenericChainManager>(
            L"Play", *session, std::make_shared<EditListProvider>(),
            ChainProcessing::ChainTargetProviderFactory::create(*job.targetAsset()));
        manager->setEventNotifier(&notifier, 60'000, 10);
        return manager->run();
    }

    /// Fails the test, with the library's message, unless the job completes.
    void complete()
    {
        try {
            EXPECT_EQ(run(), ChainManager::CONVERSION_COMPLETED);
        } catch (const Exceptions::BaseException& failure) {
            ADD_FAILURE() << narrow(failure.what());
        }
    }

    TempDirectory folder;
    const std::string target;
    JobDefinition job;
    std::unique_ptr<EditListMediaSession> session;
    std::unique_ptr<ChainProcessing::GenericChainManager> manager;
    Notifier notifier;
};

/// Where ffmpeg sees black pictures, in seconds: the first start and the last end.
std::pair<double, double> blackPictures(const std::string& path)
{
    const std::string log = runCommand("ffmpeg -v info -i " + shellQuoted(path) +
                                       " -map 0:v:0 -vf blackdetect=d=0.04:pix_th=0.1 -f null - 2>&1")
                                .output;
    const std::size_t start = log.find("black_start:");
    const std::size_t end = log.rfind("black_end:");
    if (start == std::string::npos || end == std::string::npos)
        return {-1, -1};
    return {std::stod(log.substr(start + 12)), std::stod(log.substr(end + 10))};
}

std::vector<std::string> slice(const std::vector<std::string>& all, std::size_t first, std::size_t count)
{
    return {all.begin() + static_cast<std::ptrdiff_t>(first), all.begin() + static_cast<std::ptrdiff_t>(first + count)};
}

/// The samples of one channel of the first sound stream, as 16-bit values.
std::vector<std::int16_t> channelSamples(const std::string& path, std::size_t channel)
{
    const std::size_t channels = std::stoul(outputOf("ffprobe -v error -select_streams a:0 -show_entries "
                                                     "stream=channels -of csv=p=0 " +
                                                     shellQuoted(path)));
    const std::string bytes =
        outputOf("ffmpeg -v error -i " + shellQuoted(path) + " -map 0:a:0 -f s16le -acodec pcm_s16le -");
    std::vector<std::int16_t> samples;
    for (std::size_t at = 2 * channel; at + 1 < bytes.size(); at += 2 * channels)
        samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                                    (static_cast<unsigned char>(bytes[at + 1]) << 8)));
    return samples;
}

TEST(EditListPlayback, PlaysClipsOfTwoSourcesInTheirOrderExactToTheFrameAndSample)
{
    Playback playback;
    const std::string firstFile = op1aClip({.coding = ClipCoding::D10, .frames = 12});
    // Longer, so that its pictures from 12 on are not among those of the first.
    const std::string secondFile = op1aClip({.coding = ClipCoding::D10, .frames = 20, .timecode = "11:00:00:00"});
    const auto first = std::make_shared<FileEditSource>(firstFile, L"0a");
    const auto second = std::make_shared<FileEditSource>(secondFile, L"0b");
    const Rational32 rate(25, 1);
    // Picture: frames 2 to 6 of the first, 3 of fill, 12 to 15 of the second, 8 to 10 of the first. The sound cuts
    // away one frame earlier into a longer fill.
    const auto track = [&](std::uint32_t id, std::uint64_t index, long long firstLength) {
        return trackOf(id, rate,
                       {clipOf(first, index, {2, 25}, {firstLength, 25}), fillerOf({8 - firstLength, 25}),
                        clipOf(second, index, {12, 25}, {4, 25}), clipOf(first, index, {8, 25}, {3, 25})});
    };
    playback.setEditList(editListOf({track(1, 0, 5), track(2, 1, 4)}), {first, second});
    const LogCapture log;

    playback.complete();

    expectPlayableMxf(playback.target);
    const std::vector<std::string> a = pictureChecksums(firstFile);
    const std::vector<std::string> b = pictureChecksums(secondFile);
    const std::vector<std::string> played = pictureChecksums(playback.target);
    ASSERT_EQ(played.size(), 15u);
    std::vector<std::string> expected = slice(a, 2, 5);
    for (const auto& part : {slice(played, 5, 3), slice(b, 12, 4), slice(a, 8, 3)})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(played, expected);
    EXPECT_EQ(blackPictures(playback.target), (std::pair<double, double>{0.2, 0.32}));

    const std::vector<std::int16_t> soundA = channelSamples(firstFile, 0);
    const std::vector<std::int16_t> soundB = channelSamples(secondFile, 0);
    std::vector<std::int16_t> expectedSound(soundA.begin() + 2 * 1920, soundA.begin() + 6 * 1920);
    expectedSound.resize(expectedSound.size() + 4 * 1920, 0);
    expectedSound.insert(expectedSound.end(), soundB.begin() + 12 * 1920, soundB.begin() + 16 * 1920);
    expectedSound.insert(expectedSound.end(), soundA.begin() + 8 * 1920, soundA.begin() + 11 * 1920);
    EXPECT_EQ(channelSamples(playback.target, 0), expectedSound);

    const std::vector<std::wstring> lines = log.lines();
    EXPECT_EQ(std::ranges::count_if(lines,
                                    [](const std::wstring& line) {
                                        return line.find(L"EditListSourceProcessor starts internal chain for "
                                                         L"timeline section source: ") != std::wstring::npos;
                                    }),
              5); // Two fills, as the tracks leave the first source at different times.
    // Every inner chain detects hangs as the chain that plays the edit list does.
    EXPECT_EQ(std::ranges::count_if(lines,
                                    [](const std::wstring& line) {
                                        return line.find(L"with an hang detection interval of 00:01:00 and") !=
                                               std::wstring::npos;
                                    }),
              1 + 5);
}

std::optional<std::uint8_t> sitingOf(const std::string& path)
{
    const auto asset = describeOp1a(path);
    const PictureTrackInfo& picture = *AssetInfoHandler::pictureTrack(*asset, 0);
    return picture.m_cdciData ? picture.m_cdciData->m_colorSiting : std::nullopt;
}

// ffmpeg sites 4:2:0 chroma between the lines and 4:2:2 chroma on them. In a target of 4:2:2 the scaler resamples the
// first to the siting of the second, so the two play in one track.
TEST(EditListPlayback, CodesClipsOfOtherChromaSitingsWhereTheTargetResamplesThemToOne)
{
    Playback playback(L"QvxHD HQ - 1080i/25");
    const std::string between =
        op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 3, .options = "-pix_fmt yuv420p"});
    const std::string onTheLines = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 3});
    ASSERT_EQ(sitingOf(between), 6);
    ASSERT_EQ(sitingOf(onTheLines), 0);
    const auto first = std::make_shared<FileEditSource>(between, L"0a");
    const auto second = std::make_shared<FileEditSource>(onTheLines, L"0b");
    const auto track = [&](std::uint32_t id, std::uint64_t index) {
        return trackOf(id, Rational32(25, 1), {clipOf(first, index, 0, {3, 25}), clipOf(second, index, 0, {3, 25})});
    };
    playback.setEditList(editListOf({track(1, 0), track(2, 1)}), {first, second});

    playback.complete();

    expectPlayableMxf(playback.target);
    EXPECT_EQ(pictureChecksums(playback.target).size(), 6u);
    EXPECT_EQ(sitingOf(playback.target), 0);
}

TEST(EditListPlayback, PlaysOnlyTheChannelThatASoundClipTakes)
{
    Playback playback;
    const std::string file = op1aClip({.coding = ClipCoding::D10, .frames = 12, .channels = 2});
    const auto source = std::make_shared<FileEditSource>(file, L"0a");
    const Rational32 rate(25, 1);
    playback.setEditList(
        editListOf(
            {trackOf(1, rate, {clipOf(source, 0, 0, {3, 25}), fillerOf({2, 25}), clipOf(source, 0, {6, 25}, {3, 25})}),
             trackOf(
                 2, rate,
                 {clipOf(source, 1, 0, {3, 25}, {2}), fillerOf({2, 25}), clipOf(source, 1, {6, 25}, {3, 25}, {2})})}),
        {source});

    playback.complete();

    EXPECT_EQ(pictureChecksums(playback.target).size(), 8u);
    const std::vector<std::int16_t> right = channelSamples(file, 1);
    std::vector<std::int16_t> expected(right.begin(), right.begin() + 3 * 1920);
    expected.resize(expected.size() + 2 * 1920, 0);
    expected.insert(expected.end(), right.begin() + 6 * 1920, right.begin() + 9 * 1920);
    EXPECT_EQ(channelSamples(playback.target, 0), expected);
    EXPECT_NE(channelSamples(file, 0), right);
}

TEST(EditListPlayback, FailsWhenASourceEndsBeforeItsClip)
{
    Playback playback;
    const std::string file = op1aClip({.coding = ClipCoding::D10, .frames = 10});
    const auto first = std::make_shared<FileEditSource>(file, L"0a");
    const auto second = std::make_shared<FileEditSource>(file, L"0b");
    // The first clip asks for five pictures from the ninth of ten: the second clip must not start three early.
    playback.setEditList(editListOf({trackOf(1, Rational32(25, 1),
                                             {clipOf(first, 0, {8, 25}, {5, 25}), clipOf(second, 0, 0, {3, 25})})}),
                         {first, second});

    EXPECT_THROW_MESSAGE(playback.run(), Exceptions::NotEnoughData,
                         L"delivered 2 of the 5 edit units of its clip on composition track 0: its media holds less "
                         L"than the composition plays.");
}

TEST(EditListPlayback, RefusesCutsInsideAnEditUnitBeforeWritingAnything)
{
    const std::string file = op1aClip({.coding = ClipCoding::D10, .frames = 12});
    const Rational32 rate(25, 1);
    constexpr long long frame = 1920;
    const auto pictures = [&](const auto& source) { return trackOf(1, rate, {clipOf(source, 0, {2, 25}, {8, 25})}); };
    const struct {
        const char* name;
        std::function<EditListInfo_ptr(const std::shared_ptr<FileEditSource>&)> editList;
        std::wstring message;
    } cases[] = {
        {"sound after a filler of three frames and 700 samples",
         [&](const auto& source) {
             return editListOf({pictures(source), trackOf(2, rate,
                                                          {fillerOf({3 * frame + 700, 48000}),
                                                           clipOf(source, 1, {3, 25}, {5 * frame - 700, 48000})})});
         },
         L"The clip at index '0' of the edit track with ID '2' ends at 323/2400 s, which lies inside an edit unit of "
         L"the track's edit rate 25/1."},
        {"sound from sample 333 of a frame",
         [&](const auto& source) {
             return editListOf(
                 {pictures(source), trackOf(2, rate, {clipOf(source, 1, {3 * frame + 333, 48000}, {8, 25})})});
         },
         L"The clip at index '0' of the edit track with ID '2' plays its source from 2031/16000 s"},
        {"half a picture",
         [&](const auto& source) {
             return editListOf({trackOf(1, rate, {clipOf(source, 0, 0, {1, 2})})});
         },
         L"The clip at index '0' of the edit track with ID '1' ends at 1/2 s"},
    };
    for (const auto& [name, editList, message] : cases) {
        SCOPED_TRACE(name);
        Playback playback;
        const auto source = std::make_shared<FileEditSource>(file, L"0a");
        playback.setEditList(editList(source), {source});
        EXPECT_THROW_MESSAGE(playback.run(), Exceptions::OperationNotAllowed, message);
        EXPECT_FALSE(std::filesystem::exists(playback.target));
    }
}

/// The edit-list source processor alone, driven on the calling thread.
struct ProcessorOnly {
    ProcessorOnly()
    {
        const std::string file = op1aClip({.coding = ClipCoding::D10, .frames = 6});
        source = std::make_shared<FileEditSource>(file, L"0a");
        const Rational32 rate(25, 1);
        playback.setEditList(editListOf({trackOf(1, rate, {clipOf(source, 0, 0, {4, 25})}),
                                         trackOf(2, rate, {clipOf(source, 1, {1, 25}, {4, 25})})}),
                             {source});
        processor = std::make_unique<Processors::EditList::EditListSourceProcessor>(L"Only", *playback.session);
    }

    Playback playback;
    std::shared_ptr<FileEditSource> source;
    std::unique_ptr<Processors::EditList::EditListSourceProcessor> processor;
};

TEST(EditListSource, DropsTheTracksWithoutASinkFromTheEditListAndPlaysTheOthers)
{
    ProcessorOnly only;
    ProcessorHarness harness(*only.processor);
    harness.connectOnly({1});
    const LogCapture log;

    harness.run();

    EXPECT_TRUE(log.contains(L"EditListSourceProcessor removing composition track '0' from edit list as no output "
                             L"sink was connected by the chain."));
    EXPECT_EQ(only.processor->trackCount(), 2u) << "its own tracks stay";
    EXPECT_EQ(only.playback.session->getContainer().editListInfo()->tracksCount(), 1u);
    EXPECT_EQ(only.playback.session->getContainer().mezzanineFormat()->m_tracks.size(), 1u);
    EXPECT_EQ(harness.output(1).units().size(), 4u);
    EXPECT_EQ(only.processor->processedEditUnitsCount(), 4u);
}

/// Pictures of four frames and sound that counts samples, as a package's does, played by the processor alone. The
/// sound is cut into clips at any sample, each from the start of its source, or a filler where a clip has no source.
struct SampleCountingSound {
    explicit SampleCountingSound(const std::vector<Rational64>& soundClips = {{4, 25}},
                                 const std::vector<bool>& fillers = {})
    {
        const std::string file = op1aClip({.coding = ClipCoding::D10, .frames = 6});
        const auto source = std::make_shared<FileEditSource>(file, L"0a");
        const Rational32 rate(25, 1);
        const EditTrack_ptr sound = trackOf(2, rate, {});
        for (std::size_t clip = 0; clip < soundClips.size(); ++clip) {
            const bool filler = clip < fillers.size() && fillers[clip];
            sound->appendClip(filler ? fillerOf(soundClips[clip]) : clipOf(source, 1, 0, soundClips[clip]));
        }
        playback.setEditList(editListOf({trackOf(1, rate, {clipOf(source, 0, 0, {4, 25})}), sound}), {source});
        EditListReadingObjectsContainer& container = playback.session->getContainer();
        const AssetInfo_ptr mezzanine = container.mezzanineFormat()->clone();
        mezzanine->m_tracks[1]->m_editRate = Rational32(48000, 1);
        container.setMezzanineFormat(mezzanine);
        processor = std::make_unique<Processors::EditList::EditListSourceProcessor>(L"Only", *playback.session);
        harness = std::make_unique<ProcessorHarness>(*processor);
    }

    /// Those of track 1 so far, in samples of its own block align.
    std::vector<std::uint64_t> runs() const
    {
        std::vector<std::uint64_t> samples;
        for (const std::uint64_t size : harness->output(1).sizes())
            samples.push_back(size / blockAlign());
        return samples;
    }

    std::uint64_t blockAlign() const
    {
        return DataIO::blockAlignOf(dynamic_cast<const SoundTrackInfo&>(*processor->trackInfo(1)));
    }

    Playback playback;
    std::unique_ptr<Processors::EditList::EditListSourceProcessor> processor;
    std::unique_ptr<ProcessorHarness> harness;
};

TEST(EditListSource, HandsSoundThatCountsSamplesOnInRunsAndCutsThemWhereAClipEnds)
{
    // A sample a unit through the queues and processors of both chains cost a package's sound some 1,920 iterations
    // of each a frame. The inner chains now deliver it a frame of their source a unit, which the clip that it plays
    // cuts at its last sample, also a filler's silence.
    SampleCountingSound whole;
    whole.harness->run();
    EXPECT_EQ(whole.harness->output(0).units().size(), 4u);
    EXPECT_EQ(whole.runs(), std::vector<std::uint64_t>(4, 1920));
    const Bytes sound = whole.harness->output(1).bytes();

    SampleCountingSound cut({{1000, 48000}, {2500, 48000}, {700, 48000}, {3, 25}, {2000, 48000}},
                            {false, false, true, false, true});
    cut.harness->run();
    EXPECT_EQ(cut.runs(), (std::vector<std::uint64_t>{1000, 1920, 580, 700, 1920, 1920, 1920, 1920, 80}))
        << "the runs end where their clips end";
    const auto sample = static_cast<std::ptrdiff_t>(cut.blockAlign());
    Bytes joined(sound.begin(), sound.begin() + 1000 * sample);
    joined.insert(joined.end(), sound.begin(), sound.begin() + 2500 * sample);
    joined.insert(joined.end(), 700 * sample, 0);
    joined.insert(joined.end(), sound.begin(), sound.begin() + 3 * 1920 * sample);
    joined.insert(joined.end(), 2000 * sample, 0);
    EXPECT_TRUE(cut.harness->output(1).bytes() == joined) << "the samples differ";
}

TEST(EditListSource, ACancelEndsEveryTrackAtTheFrameThatTheFurthestHadReachedAlsoInsideARun)
{
    // Sound that counts samples plays on to the end of the frame of the pictures, never past it, also where the stop
    // comes before any unit. Where its clips do not start on frames, its runs span the frames' ends, and the stop
    // cuts the run in which it falls.
    const std::vector<Rational64> onFrames = {{4, 25}};
    const std::vector<Rational64> offFrames = {{1000, 48000}, {4, 25}};
    const struct {
        const std::vector<Rational64>& sound;
        std::size_t steps;
    } cases[] = {{onFrames, 0},  {onFrames, 1},  {onFrames, 2}, {onFrames, 4},
                 {offFrames, 0}, {offFrames, 1}, {offFrames, 3}};
    for (const auto& [clips, steps] : cases) {
        SCOPED_TRACE(testing::Message() << clips.size() << " clips, " << steps << " steps");
        SampleCountingSound only(clips);
        for (std::size_t step = 0; step < steps; ++step)
            ASSERT_TRUE(only.harness->step());
        only.processor->attemptToStopBetweenEditUnits();
        only.harness->run();

        const std::size_t frames = only.harness->output(0).units().size();
        EXPECT_EQ(frames, std::clamp<std::size_t>(steps, 1, 4));
        const std::vector<std::uint64_t> runs = only.runs();
        EXPECT_EQ(std::accumulate(runs.begin(), runs.end(), std::uint64_t{0}), frames * 1920);
        EXPECT_TRUE(only.harness->output(1).closed());
    }
}

TEST(EditListSource, ACancelCountsTheFramesOfATrackThatHadEnded)
{
    // Sound in short clips comes a clip's end at a time, so the pictures can all have been read, and their track
    // ended, while the sound is still in its first frame: the stop must not end the sound after that one frame.
    std::vector<Rational64> clips(12, Rational64{160, 48000});
    clips.push_back({3, 25});
    SampleCountingSound only(clips);
    while (!only.harness->output(0).closed())
        ASSERT_TRUE(only.harness->step());
    const std::vector<std::uint64_t> before = only.runs();
    ASSERT_LT(std::accumulate(before.begin(), before.end(), std::uint64_t{0}), 1920u)
        << "the sound had passed the first frame";
    only.processor->attemptToStopBetweenEditUnits();
    only.harness->run();

    EXPECT_EQ(only.harness->output(0).units().size(), 4u);
    const std::vector<std::uint64_t> runs = only.runs();
    EXPECT_EQ(std::accumulate(runs.begin(), runs.end(), std::uint64_t{0}), 4u * 1920);
    EXPECT_TRUE(only.harness->output(1).closed());
}

TEST(EditListSource, RefusesWhatItCannotDo)
{
    ProcessorOnly only;
    EXPECT_THROW(only.processor->trackInfo(2), Exceptions::IndexOutOfBounds);
    EXPECT_EQ(only.processor->outputTrackSink(1), nullptr);
    only.processor->setOverrides(nullptr);
    try {
        only.processor->setOverrides(std::make_shared<PresetsAndOverrides::SourceOverrides>());
        ADD_FAILURE() << "source overrides of a composition taken";
    } catch (const Exceptions::OperationNotAllowed& refused) {
        EXPECT_STREQ(refused.message(), L"EditListSourceProcessor doesn't support SourceOverrides.");
    }

    ProcessorHarness harness(*only.processor);
    harness.connectOnly({});
    EXPECT_THROW(harness.run(), Exceptions::InvalidElement) << "an edit list without tracks";

    JobDefinition job;
    const EditListMediaSession withoutMezzanine(job);
    EXPECT_THROW(Processors::EditList::EditListSourceProcessor(L"None", withoutMezzanine), Exceptions::InvalidState);
}

TEST(EditListPlayback, KeepsTheSoundInStepWithThePicturesOverManyCutsAtNTSCRate)
{
    Playback playback;
    playback.job.targetAsset()->videoTemplate(L"IMX 30 - 480i/29.97");
    const std::string file =
        op1aClip({.coding = ClipCoding::D10, .frames = 30, .rate = "30000/1001", .options = "-s 720x512"});
    const auto source = std::make_shared<FileEditSource>(file, L"0a");
    const Rational32 rate(30000, 1001);
    auto editList = editListOf({trackOf(1, rate, {}), trackOf(2, rate, {})});
    // Clips of one, two and three frames from odd places, whose sample counts follow no cadence of their own.
    std::size_t frames = 0;
    for (long long clip = 0; clip < 24; ++clip) {
        const long long length = clip % 3 + 1;
        const long long start = (clip * 7) % 25;
        for (std::size_t track = 0; track < 2; ++track)
            editList->track(track)->appendClip(clipOf(source, track, {start * 1001, 30000}, {length * 1001, 30000}));
        frames += static_cast<std::size_t>(length);
    }
    playback.setEditList(editList, {source});

    playback.complete();

    EXPECT_EQ(pictureChecksums(playback.target).size(), frames);
    // The samples of so many frames at 48 kHz, rounded as the frames' own cadence rounds them.
    const std::size_t samples = (frames * 48000 * 1001 + 15000) / 30000;
    EXPECT_EQ(channelSamples(playback.target, 0).size(), samples);
}

/// Small pictures at `rate` beside one channel of 24-bit sound whose sample n holds n + 1, by ffmpeg, which puts the
/// samples in its frames as editors count them: the first sample of frame f is f x 48000 / rate, rounded to the
/// nearest.
std::string rampClip(const std::string& rate, int frames)
{
    return cachedFixture("ramp.mxf", "ffmpeg -v error -y -f lavfi -i testsrc2=s=64x48:r=" + rate +
                                         ",trim=end_frame=" + std::to_string(frames) +
                                         " -f lavfi -i \"aevalsrc='(n+1)/8388608':s=48000\" -map 0 -map 1 -c:v prores "
                                         "-c:a pcm_s24le -shortest -f mxf \"$OUT\"");
}

/// The samples of a sound stream of one channel of 24 bits, as ffmpeg decodes them.
std::vector<std::int32_t> samples24(const std::string& path, int stream = 0)
{
    const std::string bytes =
        outputOf("ffmpeg -v error -i " + shellQuoted(path) + " -map 0:a:" + std::to_string(stream) + " -f s32le -");
    std::vector<std::int32_t> samples(bytes.size() / 4);
    for (std::size_t at = 0; at < samples.size(); ++at) {
        std::uint32_t word = 0;
        for (std::size_t byte = 0; byte < 4; ++byte)
            word |= std::uint32_t{static_cast<unsigned char>(bytes[4 * at + byte])} << (8 * byte);
        samples[at] = static_cast<std::int32_t>(word) >> 8;
    }
    return samples;
}

/// Where frames x 48000 / rate samples is no whole number, each join of the sound lies on that number rounded down,
/// and every sample up to the next join is the next of the clip's source from its first frame on: a clip whose frames
/// hold a sample fewer takes the one after them in its source, never a copy of its last sample or a silent one. The
/// sound ends with the sample that its last frame reaches into, where the last clip's source has it. Sound alone ends
/// with its last sample, and the silent track that the OP1a target adds beside it with it, whether or not the
/// sequences of the target's frames and of the silence end there too. Joins at 1, 2, 3 and 4 frames past a multiple
/// of 5, from sources entered at each place of their sequence; the last clip ends with its source, after 34 or 33
/// frames.
TEST(EditListPlayback, PlaysTheSamplesOfTheClipsSourcesUpToEachJoin)
{
    const std::vector<std::pair<long long, long long>> clips = {{1, 1},  {7, 2},  {13, 3}, {24, 4}, {0, 1},
                                                                {32, 1}, {41, 2}, {2, 3},  {9, 1},  {11, 1},
                                                                {3, 2},  {19, 4}, {45, 3}, {1, 2}};
    const struct {
        const char* text;
        Rational32 rate;
        std::pair<long long, long long> last;
    } cases[] = {{"25", {25, 1}, {46, 4}},
                 {"30000/1001", {30000, 1001}, {46, 4}},
                 {"30000/1001", {30000, 1001}, {47, 3}},
                 {"60000/1001", {60000, 1001}, {47, 3}}};
    for (const auto& [text, rate, last] : cases) {
        SCOPED_TRACE(text + std::string(", ") + std::to_string(last.second) + " frames at last");
        const auto samplesBefore = [&, rate = rate](long long frames, bool nearest) {
            const long long scaled = frames * 48000 * rate.denominator();
            return (scaled + (nearest ? rate.numerator() / 2 : 0)) / rate.numerator();
        };
        Playback playback;
        const auto source = std::make_shared<FileEditSource>(rampClip(text, 50), L"0a");
        const auto sourceSamples = static_cast<std::int32_t>(samples24(rampClip(text, 50)).size());
        auto editList = editListOf({trackOf(2, rate, {})});
        std::vector<std::int32_t> expected;
        long long frames = 0;
        std::vector composition = clips;
        composition.push_back(last);
        for (const auto& [start, length] : composition) {
            editList->track(0)->appendClip(clipOf(source, 1, {start * rate.denominator(), rate.numerator()},
                                                  {length * rate.denominator(), rate.numerator()}));
            const long long first = samplesBefore(start, true) + 1;
            for (long long sample = samplesBefore(frames, false); sample < samplesBefore(frames + length, false);
                 ++sample)
                expected.push_back(static_cast<std::int32_t>(first + sample - samplesBefore(frames, false)));
            frames += length;
        }
        const bool endsInsideASample = frames * 48000 * rate.denominator() % rate.numerator() != 0;
        if (endsInsideASample && expected.back() < sourceSamples)
            expected.push_back(expected.back() + 1);
        playback.setEditList(editList, {source});
        playback.complete();

        const std::vector<std::int32_t> played = samples24(playback.target);
        ASSERT_EQ(played.size(), expected.size());
        EXPECT_EQ(samples24(playback.target, 1), std::vector<std::int32_t>(expected.size())) << "the added silence";
        const std::size_t differs =
            static_cast<std::size_t>(std::ranges::mismatch(played, expected).in1 - played.begin());
        EXPECT_EQ(differs, expected.size())
            << "holds " << played[differs] << " where its source gives " << expected[differs];
    }
}

/// Fillers of different lengths at 30000/1001 whose pictures are coded alone play the black and the silence of the
/// first one that was coded over two cadences of five frames, in turn, rather than each opening an encoder, and the
/// silence of each follows the cadence from its own start, as when it was coded.
TEST(EditListPlayback, PlaysFillersOfAnyLengthAtNTSCRateFromTheCadenceOfTheFirstCoded)
{
    // Cuts of VC-3 as the target codes it, which pass through.
    Playback playback(L"QvxHD HQ - 1080i/29.97");
    const std::string file = playback.folder.file("source.mxf");
    {
        HostJob coding(op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 30, .rate = "30000/1001"}), file);
        coding.target().videoTemplate(L"QvxHD HQ - 1080i/29.97");
        coding.target().audioTemplate(L"PCM");
        coding.complete();
    }
    const auto source = std::make_shared<FileEditSource>(file, L"0a");
    const Rational32 rate(30000, 1001);
    auto editList = editListOf({trackOf(1, rate, {}), trackOf(2, rate, {})});
    constexpr long long fillers = 6, firstFill = 10, cut = 2;
    std::size_t frames = 0;
    for (long long index = 0; index < fillers; ++index) {
        for (std::size_t track = 0; track < 2; ++track) {
            editList->track(track)->appendClip(
                clipOf(source, track, {(3 * index + 1) * 1001, 30000}, {cut * 1001, 30000}));
            editList->track(track)->appendClip(fillerOf({(firstFill + index) * 1001, 30000}));
        }
        frames += static_cast<std::size_t>(firstFill + index + cut);
    }
    playback.setEditList(editList, {source});

    const LogCapture log(LogCapture::Level::Info);
    playback.complete();
    std::size_t encoders = 0;
    for (const std::wstring& line : log.lines())
        encoders += line.find(L"Encoder transform driver is initialized") != std::wstring::npos;
    EXPECT_GE(encoders, 1u);
    EXPECT_LT(encoders, std::size_t(fillers)) << "the fillers after the first that was coded open none";

    EXPECT_EQ(pictureChecksums(playback.target).size(), frames);
    // A filler played from a cadence begun elsewhere than at its own start would take the sound out of step.
    EXPECT_EQ(channelSamples(playback.target, 0).size(), (frames * 48000 * 1001 + 15000) / 30000);
}

TEST(EditListPlayback, FailsWithTheErrorOfASourceThatCannotBeRead)
{
    const std::string file = op1aClip({.coding = ClipCoding::D10, .frames = 12});
    // Frames of the first clip on picture and on sound. When the picture cuts first, the first source's chain is
    // still playing sound as the second one fails, and is torn down by that failure.
    for (const auto& [pictureCut, soundCut] : {std::pair{4, 4}, std::pair{4, 8}}) {
        SCOPED_TRACE(soundCut);
        Playback playback;
        const std::string missing = playback.folder.file("missing.mxf");
        const auto first = std::make_shared<FileEditSource>(file, L"0a");
        const auto second = std::make_shared<FileEditSource>(file, L"0b", missing);
        const auto track = [&](std::uint32_t id, std::uint64_t index, long long cut) {
            return trackOf(id, Rational32(25, 1),
                           {clipOf(first, index, 0, {cut, 25}), clipOf(second, index, 0, {12 - cut, 25})});
        };
        playback.setEditList(editListOf({track(1, 0, pictureCut), track(2, 1, soundCut)}), {first, second});

        try {
            playback.run();
            ADD_FAILURE() << "The job did not fail.";
        } catch (const Exceptions::BaseException& failure) {
            EXPECT_NE(std::wstring(failure.message()).find(L"missing.mxf"), std::wstring::npos)
                << narrow(failure.what());
        }
    }
}

TEST(EditListPlayback, RefusesSoundClipsThatTakeChannelsWithGapsOrTwice)
{
    // One PCM track of two channels.
    const std::string file = op1aClip({.frames = 6, .channels = 2});
    const Rational32 rate(25, 1);
    const auto refuses = [&](const auto& makeTracks, const wchar_t* message) {
        Playback playback;
        const auto source = std::make_shared<FileEditSource>(file, L"0a");
        playback.setEditList(makeTracks(source), {source});
        EXPECT_THROW_MESSAGE(playback.run(), Exceptions::OperationNotAllowed, message);
    };
    refuses(
        [&](const auto& source) {
            return editListOf({trackOf(2, rate, {clipOf(source, 1, 0, {3, 25}, {2, 1})})});
        },
        L"Referencing non-consecutive source channels is not supported.");
    refuses(
        [&](const auto& source) {
            return editListOf({trackOf(2, rate, {clipOf(source, 1, 0, {3, 25}, {1})}),
                               trackOf(3, rate, {clipOf(source, 1, 0, {3, 25}, {1})})});
        },
        L"Referencing same source channels in different mezzanine tracks is not supported.");
}

std::size_t openFileCount()
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

TEST(EditListPlayback, PlaysHundredsOfClipsAndLeavesNoThreadOrFileBehind)
{
    const std::string file = op1aClip({.coding = ClipCoding::D10, .frames = 20});
    std::vector<std::shared_ptr<FileEditSource>> sources;
    for (const wchar_t* id : {L"0a", L"0b", L"0c"})
        sources.push_back(std::make_shared<FileEditSource>(file, id));
    auto editList = editListOf({trackOf(1, Rational32(25, 1), {}), trackOf(2, Rational32(25, 1), {})});
    constexpr int clips = 300;
    for (int clip = 0; clip < clips; ++clip) {
        for (std::size_t track = 0; track < 2; ++track)
            editList->track(track)->appendClip(clipOf(sources[clip % 3], track, {clip % 20, 25}, {1, 25}));
    }

    const std::size_t threadsBefore = threadCount();
    const std::size_t filesBefore = openFileCount();
    {
        Playback playback;
        playback.setEditList(editList, sources);
        playback.complete();
        EXPECT_EQ(pictureChecksums(playback.target).size(), std::size_t(clips));
    }
    EXPECT_EQ(threadCount(), threadsBefore);
    EXPECT_EQ(openFileCount(), filesBefore);
}

TEST(EditListPlayback, AnAbortClosesEveryTrackAndLeavesNoThread)
{
    const std::string file = op1aClip({.coding = ClipCoding::D10, .frames = 20});
    const auto source = std::make_shared<FileEditSource>(file, L"0a");
    auto editList = editListOf({trackOf(1, Rational32(25, 1), {}), trackOf(2, Rational32(25, 1), {})});
    // Many short clips that alternate between two stretches of one source, so that the job lasts.
    for (int clip = 0; clip < 200; ++clip) {
        for (std::size_t track = 0; track < 2; ++track)
            editList->track(track)->appendClip(clipOf(source, track, {clip % 2 * 10, 25}, {2, 25}));
    }

    const std::size_t threadsBefore = threadCount();
    {
        Playback playback;
        playback.setEditList(editList, {source});
        ChainManager::ConversionResult result = ChainManager::CONVERSION_COMPLETED;
        std::thread running([&] {
            try {
                result = playback.run();
            } catch (const Exceptions::BaseException& failure) {
                ADD_FAILURE() << narrow(failure.what());
            }
        });
        playback.notifier.waitForProgress();
        playback.manager->abort();
        running.join();
        EXPECT_EQ(result, ChainManager::CONVERSION_ABORTED);
    }
    EXPECT_EQ(threadCount(), threadsBefore);
}

/// An OP1a file whose description says that its picture starts some frames in, as an edit source would.
class PictureStartsLate final : public ChainProcessing::IChainSourceProvider {
public:
    PictureStartsLate(const std::string& path, long long frames) : m_assetInfo(describeOp1a(path))
    {
        m_assetInfo->m_tracks[0]->m_preFillerLength = Rational64(frames, 25);
    }

    class Extractor final : public IAssetInfoExtractor {
    public:
        explicit Extractor(AssetInfo_ptr assetInfo) : m_assetInfo(std::move(assetInfo)) {}
        AssetInfo_ptr extract(const MediaSessionInternal&, bool) override { return m_assetInfo->clone(); }

    private:
        const AssetInfo_ptr m_assetInfo;
    };

    std::unique_ptr<IAssetInfoExtractor> createAssetInfoExtractor() const override
    {
        return std::make_unique<Extractor>(m_assetInfo);
    }
    Processors::SourcePushProcessor_ptr createSourceProcessor(const wchar_t* name, const MediaSessionInternal& session,
                                                              AssetInfo_const_ptr assetInfo) const override
    {
        return std::make_shared<Processors::Op1a::MXFSourceProcessor>(std::wstring(name) + L"MXFSourceProcessor",
                                                                      session, std::move(assetInfo));
    }
    bool seekSupported() const override { return false; }

private:
    const AssetInfo_ptr m_assetInfo;
};

/// Converts the file, cut, into an OP1a file for which its picture's late start is filled.
std::string convertFilled(const TempDirectory& folder, const std::string& source, Core::Rational start,
                          Core::Rational length, const wchar_t* videoTemplate = L"IMX 30 - 576i/25")
{
    HostJob job(source, folder.file("filled.mxf"));
    job.target().videoTemplate(videoTemplate);
    job.target().audioTemplate(L"PCM");
    job.cut(start, length);
    ChainProcessing::GenericChainManager manager(L"Fill", dynamic_cast<const MediaSessionInternal&>(job.session()),
                                                 std::make_shared<PictureStartsLate>(source, 4),
                                                 ChainProcessing::ChainTargetProviderFactory::create(job.target()));
    manager.setEventNotifier(&job, 60'000, 10);
    try {
        EXPECT_EQ(manager.run(), ChainManager::CONVERSION_COMPLETED);
    } catch (const Exceptions::BaseException& failure) {
        ADD_FAILURE() << narrow(failure.what());
    }
    return folder.file("filled.mxf");
}

TEST(FillPlayback, PlaysBlackBeforeAPictureThatStartsLateAndKeepsTheTracksEquallyLong)
{
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = ClipCoding::D10, .frames = 10});
    const std::string filled = convertFilled(folder, source, {1, 25}, {-1, 1});

    expectPlayableMxf(filled);
    const std::vector<std::string> played = pictureChecksums(filled);
    ASSERT_EQ(played.size(), 9u);
    // Filled pictures are coded anew, so each is matched to the most similar picture of the source.
    EXPECT_EQ(nearestPictures(slice(greyPictures(filled), 3, 6), greyPictures(source)),
              (std::vector<std::size_t>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(blackPictures(filled), (std::pair<double, double>{0, 0.12}));
    const std::vector<std::int16_t> sound = channelSamples(source, 0);
    EXPECT_EQ(channelSamples(filled, 0), std::vector<std::int16_t>(sound.begin() + 1920, sound.end()));
}

TEST(FillPlayback, ACutWithinTheMissingStartGivesExactlyTheCut)
{
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = ClipCoding::D10, .frames = 10});
    const std::string filled = convertFilled(folder, source, {0, 1}, {2, 25});

    EXPECT_EQ(pictureChecksums(filled).size(), 2u);
    EXPECT_EQ(channelSamples(filled, 0).size(), 2u * 1920);
}

TEST(FillPlayback, ARewrapCutWithinTheMissingStartCodesTheFillAsTheSource)
{
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = ClipCoding::D10, .frames = 10});
    const std::string filled = convertFilled(folder, source, {0, 1}, {2, 25}, L"");

    expectPlayableMxf(filled);
    EXPECT_EQ(outputOf("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 " +
                       shellQuoted(filled)),
              outputOf("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 " +
                       shellQuoted(source)));
    EXPECT_EQ(pictureChecksums(filled).size(), 2u);
    // Black from the first picture to the last.
    const auto [blackStart, blackEnd] = blackPictures(filled);
    EXPECT_EQ(blackStart, 0);
    EXPECT_GE(blackEnd, 0.04);
}

} // namespace
