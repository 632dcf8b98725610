#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/ChainResult.h>
#include <Vantrel/Features.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/InFileEditTargetAsset.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

// An IMF package, written by the library, converted back into an OP1a file through its composition.

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace Features = Utilities::Features;

constexpr std::size_t bytesPerSample = 3;
constexpr int palFrames = 10;
constexpr std::size_t palBytesPerFrame = 48000 / 25 * bytesPerSample;

/// A ProRes 422 HQ file with two 24-bit sound tracks whose channels name their physical source, and the package
/// that the library writes of it.
struct WrittenPackage {
    WrittenPackage(const std::string& rate, int frames)
    {
        const ScopedFeature imf(Features::ENABLE_IMF);
        const ScopedFeature labels(Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019);
        {
            HostJob rewrap(op1aClip({.coding = ClipCoding::ProRes,
                                     .frames = frames,
                                     .rate = rate,
                                     .soundTracks = 2,
                                     .bits = 24,
                                     .options = "-s 1920x1080 -aspect 16:9 -color_primaries bt709 -color_trc bt709 "
                                                "-colorspace bt709 -color_range tv -profile:v 3"}),
                           source);
            rewrap.target().presetsAndOverrides(
                presetsDocument("<ContainerConstraints><ContainerConstraintTemplate><TemplateName>Encode Zuvo "
                                "Physical Source</TemplateName></ContainerConstraintTemplate></ContainerConstraints>")
                    .c_str());
            rewrap.complete();
        }
        HostJob writing(source, packageFolder.path());
        writing.target().assetKind(AssetKind::IMF_MEDIA_ASSET);
        writing.complete();
        const auto& package = dynamic_cast<const FileBasedAsset&>(*writing.manager().result().outputMediaAsset(0));
        cpl = narrow(package.metaFilePath());
        assetMap = narrow(package.mediaFilePath(0));
    }

    const TempDirectory folder;
    const TempDirectory packageFolder;
    const std::string source = folder.file("source.mxf");
    std::string cpl;
    std::string assetMap;
};

/// Each made once for all tests.
const WrittenPackage& palPackage()
{
    static const WrittenPackage package("25", palFrames);
    return package;
}

/// Half a second, whose sound is no whole number of frames at any other rate.
const WrittenPackage& ntscPackage()
{
    static const WrittenPackage package("30000/1001", 15);
    return package;
}

/// A job that plays a composition of the package into an OP1a file.
struct Playing {
    Playing(const WrittenPackage& package, const std::string& target, const std::string& cpl = "") : job("", target)
    {
        FileBasedAsset& input = job.job.setupFileBasedInput();
        input.assetKind(AssetKind::IMF_MEDIA_ASSET);
        input.metaFilePath(wide(cpl.empty() ? package.cpl : cpl).c_str());
        input.pushBackMediaFilePath(wide(package.assetMap).c_str());
    }

    HostJob job;
};

class IMFConversion : public LibraryTest {
protected:
    IMFConversion() : m_package(palPackage()) {}

    const WrittenPackage& m_package;
    const ScopedFeature m_imf{Features::ENABLE_IMF};
    const TempDirectory m_folder;
};

TEST_F(IMFConversion, PlaysTheCompositionIntoAnOp1aFileWithEveryPictureAndSample)
{
    const struct {
        const WrittenPackage& package;
        std::size_t samples;
    } cases[] = {{palPackage(), 48000 / 25 * palFrames}, {ntscPackage(), 24024}};
    for (const auto& [package, samples] : cases) {
        SCOPED_TRACE(samples);
        const std::string played = m_folder.file("played.mxf");
        Playing(package, played).job.complete();

        expectPlayableMxf(played);
        EXPECT_EQ(pictureChecksums(played), pictureChecksums(package.source));
        for (int stream : {1, 2}) {
            SCOPED_TRACE(stream);
            const std::string bytes = streamBytes(played, stream);
            EXPECT_EQ(bytes.size(), samples * bytesPerSample);
            EXPECT_TRUE(bytes == streamBytes(package.source, stream)) << "the samples differ";
        }
        std::filesystem::remove(played);
    }
}

TEST_F(IMFConversion, PlaysJustTheCutOfTheComposition)
{
    const std::string played = m_folder.file("cut.mxf");
    Playing playing(m_package, played);
    playing.job.cut({3, 25}, {4, 25});
    playing.job.complete();

    expectPlayableMxf(played);
    const std::vector<std::string> pictures = pictureChecksums(m_package.source);
    EXPECT_EQ(pictureChecksums(played), std::vector<std::string>(pictures.begin() + 3, pictures.begin() + 7));
    for (int stream : {1, 2}) {
        SCOPED_TRACE(stream);
        EXPECT_TRUE(streamBytes(played, stream) ==
                    streamBytes(m_package.source, stream).substr(3 * palBytesPerFrame, 4 * palBytesPerFrame))
            << "the samples differ";
    }
}

TEST_F(IMFConversion, RefusesACompositionOfTwoSegmentsAndAnyWhileTheToggleIsOff)
{
    // The written composition with its segment twice, beside it, so that its chunk paths still hold.
    std::string text = readFile(m_package.cpl);
    const std::size_t begin = text.find("<Segment>");
    const std::size_t end = text.find("</Segment>") + std::string_view("</Segment>").size();
    ASSERT_NE(begin, std::string::npos);
    text.insert(end, text.substr(begin, end - begin));
    const std::string twoSegments = m_package.packageFolder.file("two-segments.xml");
    writeFile(twoSegments, text);
    EXPECT_THROW_MESSAGE(Playing(m_package, m_folder.file("two.mxf"), twoSegments).job.run(),
                         Exceptions::NotImplemented,
                         L"IMFAssetInfoExtractor doesn't support CompositionPlaylists having more than 1 Segment.");
    std::filesystem::remove(twoSegments);

    const ScopedFeature off(Features::ENABLE_IMF, false);
    EXPECT_THROW_MESSAGE(Playing(m_package, m_folder.file("off.mxf")).job.run(), Exceptions::OperationNotAllowed,
                         L"IMF package reading is experimental and not enabled in the default configuration "
                         L"settings. Please check the ENABLE_IMF toggle for more information.");
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.path()));
}

TEST_F(IMFConversion, NamesATrackOfTheCompositionByItsPlaceInARefusal)
{
    // The picture resource at 75/1: its ten edit units end inside a frame of the composition. A package's tracks
    // have no IDs.
    std::string text = readFile(m_package.cpl);
    const std::size_t resource = text.find("<Resource");
    const std::string rate = "<EditRate>25 1</EditRate>";
    const std::size_t at = text.find(rate, resource);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, rate.size(), "<EditRate>75 1</EditRate>");
    const std::string changed = m_package.packageFolder.file("fast-pictures.xml");
    writeFile(changed, text);
    EXPECT_THROW_MESSAGE(Playing(m_package, m_folder.file("fast.mxf"), changed).job.run(),
                         Exceptions::OperationNotAllowed,
                         L"The clip at index '0' of the edit track at index '0' ends at 2/15 s, which lies inside an "
                         L"edit unit of the track's edit rate 25/1.");
    std::filesystem::remove(changed);
}

TEST_F(IMFConversion, RefusesATargetThatIsOneOfThePackagesTrackFilesBeforeWritingAnything)
{
    // The job's input names the composition and the asset map, and not the track files that they lead to.
    const std::string package = m_folder.file("package");
    std::filesystem::copy(m_package.packageFolder.path(), package);
    const auto inPackage = [&](const std::string& written) {
        return package + "/" + std::filesystem::path(written).filename().string();
    };
    const std::string cpl = inPackage(m_package.cpl);
    const std::string picture = package + "/v000000.mxf";
    const std::string sound = package + "/a000002.mxf";
    const std::string bytes = readFile(picture) + readFile(sound);
    for (const std::string& target : {picture, "file://" + sound}) {
        SCOPED_TRACE(target);
        Playing playing(m_package, target, cpl);
        playing.job.input().clearMediaFilePaths();
        playing.job.input().pushBackMediaFilePath(wide(inPackage(m_package.assetMap)).c_str());
        const std::string file = target == picture ? picture : sound;
        EXPECT_THROW_MESSAGE(playing.job.run(), Exceptions::OperationNotAllowed,
                             L"The target '" + wide(file) + L"' is a file that the job reads through its input '" +
                                 wide(cpl) + L"': a job never writes over what it reads, and nothing is written.");
    }
    // An edit in place is opened with its session, before the package leads to its track files, which the edit's own
    // claim then refused as one that "another job" edited.
    const std::string link = m_folder.file("link.mxf");
    std::filesystem::create_symlink(sound, link);
    for (const std::string& edited : {picture, link}) {
        SCOPED_TRACE(edited);
        HostJob editing;
        FileBasedAsset& input = editing.job.setupFileBasedInput();
        input.assetKind(AssetKind::IMF_MEDIA_ASSET);
        input.metaFilePath(wide(cpl).c_str());
        input.pushBackMediaFilePath(wide(inPackage(m_package.assetMap)).c_str());
        IInFileEditTargetAsset& edit = editing.job.setupInFileEditTarget(testProduct());
        edit.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        edit.pushBackMediaFilePath(wide(edited).c_str());
        EXPECT_THROW_MESSAGE(editing.run(), Exceptions::OperationNotAllowed,
                             L"The file to edit in place '" + wide(edited) + L"' is" +
                                 (edited == link ? L" '" + wide(sound) + L"'," : L"") +
                                 L" a file that the job reads through its input '" + wide(cpl) +
                                 L"': an edit would write over the essence that it reads, and the file is left as it "
                                 L"is.");
    }
    EXPECT_EQ(readFile(picture) + readFile(sound), bytes);
}

TEST_F(IMFConversion, ACancelAtAnyMomentEndsTheJobCancelledWithTheSameWholeFramesOfEveryTrack)
{
    // The sound track files count samples, so the composition's sound comes a sample at a time. Stopped at once, its
    // reader left the sound less than a frame, which the cut into the frames of the target refused, and the cancel
    // failed the job ("AudioEditRateConverter hasn't received enough data to produce any output."). It now plays
    // every track on to the end of one frame, the first at least. The cancel comes while the target's progress is
    // reported, from a thread that the report waits for, or as soon as the manager takes one.
    const struct {
        const char* name;
        AssetKind kind;
        const char* output;
    } targets[] = {{"Wave", AssetKind::WAVE_MEDIA_ASSET, "w%d.wav"},
                   {"OP1a", AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf"}};
    const struct {
        const WrittenPackage& package;
        int rate;            ///< Frames in 1001 s.
        std::size_t samples; ///< Of the whole composition.
    } packages[] = {{palPackage(), 25'025, 48000 / 25 * palFrames}, {ntscPackage(), 30'000, 24024}};
    for (const auto& [package, rate, wholeSamples] : packages) {
        for (const auto& [name, kind, output] : targets) {
            for (const int reports : {0, 1, 2, 3, 5}) {
                SCOPED_TRACE(testing::Message()
                             << name << " at " << rate << "/1001, cancel after " << reports << " reports");
                const TempDirectory folder;
                Playing playing(package, folder.file(output));
                HostJob& job = playing.job;
                job.target().assetKind(kind);
                job.progressInterval = 1;
                bool completed = false;
                if (reports == 0) {
                    job.cancelAtOnce();
                } else {
                    bool cancelled = false;
                    HostJob::Result result{};
                    job.afterProgress = [&] {
                        if (cancelled || static_cast<int>(job.progress.size()) < reports)
                            return;
                        cancelled = true;
                        std::thread([&manager = job.manager()] { manager.cancel(); }).join();
                    };
                    try {
                        result = job.run();
                    } catch (const Exceptions::BaseException& failure) {
                        ADD_FAILURE() << "the job failed: " << narrow(failure.message());
                        continue;
                    }
                    // A job may end before it has given that many reports, and a cancel during one of the last may
                    // find every unit written: the job then completes.
                    if (!cancelled) {
                        EXPECT_EQ(result, HostJob::Result::CONVERSION_COMPLETED);
                    }
                    if (result == HostJob::Result::CONVERSION_COMPLETED)
                        completed = true;
                    else
                        EXPECT_EQ(result, HostJob::Result::CONVERSION_ABORTED);
                }

                // Samples of each sound stream, and the pictures of an OP1a file.
                std::vector<std::size_t> samples;
                std::size_t pictures = 0;
                for (const std::string& file : job.writtenFiles()) {
                    if (kind == AssetKind::WAVE_MEDIA_ASSET) {
                        samples.push_back(streamBytes(file, 0).size() / bytesPerSample);
                        continue;
                    }
                    expectDecodableMxf(file);
                    pictures = std::stoul(probe(file, "stream=nb_read_frames", "-count_frames -select_streams v:0"));
                    for (const int stream : {1, 2})
                        samples.push_back(streamBytes(file, stream).size() / bytesPerSample);
                }
                ASSERT_EQ(samples.size(), 2U);
                EXPECT_EQ(samples[0], samples[1]);
                if (completed) {
                    EXPECT_EQ(samples[0], wholeSamples) << "a completed job wrote less than the composition";
                }
                // Whole frames end within less than a sample of their exact end, whichever way a cadence rounds.
                const std::size_t frames = (samples[0] * rate + 48'048'000 / 2) / 48'048'000;
                EXPECT_GE(frames, 1U);
                const long long off =
                    static_cast<long long>(samples[0] * rate) - static_cast<long long>(frames) * 48'048'000;
                EXPECT_LT(std::abs(off), rate) << "not a whole number of frames";
                if (kind == AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET) {
                    EXPECT_EQ(pictures, frames);
                }
            }
        }
    }
}

} // namespace
