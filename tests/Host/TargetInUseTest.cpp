#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/HostSamples.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Features.h>
#include <Vantrel/InFileEditTargetAsset.h>
#include <Vantrel/ProcessingState.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

// Files that one job writes or edits while another job, in this process or in another, is given them too.

namespace {

using namespace Vantrel;
using namespace TestSupport;

/// The checksums of every decoded frame of every stream, without ffmpeg's header.
std::string frameChecksums(const std::string& path)
{
    return outputOf("ffmpeg -v error -i " + shellQuoted(path) +
                    " -map 0 -f framemd5 - | grep -v '^#' | sed 's/.*, //'");
}

/// Intra-coded pictures that all differ, and two mono tracks of PCM.
std::string sourceClip()
{
    return op1aClip({.coding = ClipCoding::DV25, .frames = 100, .soundTracks = 2});
}

/// ProRes pictures with colour labels, and sound that names its physical source, as an IMF package takes them.
std::string packageSource(const TempDirectory& scratch)
{
    return withPhysicalSource(op1aClip({.coding = ClipCoding::ProRes,
                                        .frames = 10,
                                        .bits = 24,
                                        .options = "-s 1920x1080 -aspect 16:9 -color_primaries bt709 -color_trc bt709 "
                                                   "-color_range tv -colorspace bt709 "}),
                              scratch.file("package.mxf"));
}

/// A job whose input the test pushes: it holds its target open, partly written, until `finish` pushes the rest.
class HeldJob {
public:
    /// More than the target reads ahead before it writes its first unit.
    static constexpr std::size_t held = 90;

    /// `pattern` is the target's path, or its pattern for a Wave target, or the folder of a clip or a package. The job
    /// is held once it has written a unit, or, with `first` 0, once it waits for its first. A clip's atoms go into
    /// `mediaFolder` where one is given.
    HeldJob(AssetKind kind, const std::string& pattern, std::size_t first = held,
            const std::string& source = sourceClip(), const std::string& mediaFolder = "")
        : m_pulled(pullAll(source)), m_first(first)
    {
        ISampleBasedPushInputAsset& input = m_job.job.setupSampleBasedPushInput(
            reinterpret_cast<const unsigned char*>(m_pulled->description.data()), m_pulled->description.size());
        FileBasedAsset& target = m_job.job.setupFileBasedTarget(testProduct());
        target.assetKind(kind);
        target.pushBackMediaFilePath(wide(mediaFolder.empty() ? pattern : mediaFolder).c_str());
        if (kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
            target.metaFilePath(wide(pattern).c_str());
        // Progress is reported as units flow; a target that has taken all that there is and waits is reported as
        // stalled once it has waited for a hang interval, which is four times shorter than the wait that aborts it.
        m_job.hangInterval = 2000;
        m_job.afterProgress = [this] {
            if (m_job.progress.back() > 0)
                tellHalfWritten();
        };
        m_job.afterState = [this] {
            if (m_job.states.back() == ProcessingState::STALLED_IN_READER) {
                tellHalfWritten();
                tellWaiting();
            }
        };
        m_input = &input;
        std::future<void> written = m_written.get_future();
        pushFirst(input, m_pulled->units, m_first);
        m_run = std::async(std::launch::async, [this] {
            // A job that ends before it has written half its units must not leave the test waiting.
            try {
                const HostJob::Result result = m_job.run();
                tellHalfWritten();
                tellWaiting();
                return result;
            } catch (...) {
                tellHalfWritten();
                tellWaiting();
                throw;
            }
        });
        written.wait();
    }

    /// Returns once the job has taken every unit pushed and waits for the next: it writes nothing until `finish`, save
    /// what its target's cache still hands the system.
    void waitUntilWaiting() { m_waiting.wait(); }

    /// Pushes the rest, and gives the job's result.
    HostJob::Result finish()
    {
        for (std::thread& writer : pushAll(*m_input, m_pulled->units, m_first))
            writer.join();
        return m_run.get();
    }

private:
    /// On the job's thread.
    void tellHalfWritten()
    {
        if (!std::exchange(m_halfWritten, true))
            m_written.set_value();
    }

    /// On the job's thread.
    void tellWaiting()
    {
        if (!std::exchange(m_isWaiting, true))
            m_waitingPromise.set_value();
    }

    const std::shared_ptr<PullingHost> m_pulled;
    const std::size_t m_first;
    HostJob m_job;
    ISampleBasedPushInputAsset* m_input = nullptr;
    bool m_halfWritten = false;
    std::promise<void> m_written;
    bool m_isWaiting = false;
    std::promise<void> m_waitingPromise;
    std::shared_future<void> m_waiting = m_waitingPromise.get_future().share();
    std::future<HostJob::Result> m_run;
};

TEST(TargetInUse, ASecondJobGivenAFileThatAJobWritesFailsAtOnceAndTheFirstCompletesWhole)
{
    // Both jobs completed, and the file held the first job's bytes where the second had not written over them, after
    // the second had emptied it: readers took it for damaged. The first job's file must end as a job alone makes it.
    struct Case {
        AssetKind kind;
        const char* pattern;
        const char* written; ///< The first file that both jobs are given.
        bool inAnotherProcess;
    };
    const Case cases[] = {
        {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf", "out.mxf", true},
        {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf", "out.mxf", false},
        {AssetKind::WAVE_MEDIA_ASSET, "out%d.wav", "out0.wav", false},
        {AssetKind::WAVE_MEDIA_ASSET, "out%d.wav", "out0.wav", true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.pattern << (row.inAnotherProcess ? " in another process" : ""));
        const TempDirectory folder;
        const std::string written = folder.file(row.written);
        // What one job alone makes of the same samples.
        const TempDirectory reference;
        {
            HeldJob one(row.kind, reference.file(row.pattern));
            ASSERT_EQ(one.finish(), HostJob::Result::CONVERSION_COMPLETED);
        }

        HeldJob first(row.kind, folder.file(row.pattern));
        if (row.inAnotherProcess) {
            const std::string kind = row.kind == AssetKind::WAVE_MEDIA_ASSET ? "--to wave " : "";
            const CommandResult second =
                runCommand(std::string(VANTREL_EXAMPLES_FOLDER) + "/convert " + kind + shellQuoted(sourceClip()) + " " +
                           shellQuoted(folder.file(row.pattern)) + " 2>&1");
            EXPECT_EQ(second.exitCode, 1);
            EXPECT_NE(second.output.find("Another job is writing '" + written + "' now"), std::string::npos)
                << second.output;
        } else {
            HostJob second(sourceClip(), folder.file(row.pattern));
            second.target().assetKind(row.kind);
            EXPECT_THROW_MESSAGE(second.run(), Exceptions::IOError,
                                 L"Another job is writing '" + wide(written) + L"' now");
        }
        ASSERT_EQ(first.finish(), HostJob::Result::CONVERSION_COMPLETED);
        for (const auto& made : std::filesystem::directory_iterator(reference.path())) {
            const std::string name = made.path().filename().string();
            EXPECT_EQ(frameChecksums(folder.file(name)), frameChecksums(made.path().string())) << name;
        }
        if (row.kind == AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET)
            expectPlayableMxf(written);
    }
}

/// Each file of a clip's or a package's folder by its name, less the identifiers in it that are drawn anew for every
/// job, with what the job writes alike from the same samples: a picture's bytes, every frame of an MXF file.
std::map<std::string, std::string> packageFiles(const std::string& folder)
{
    static const std::regex drawn(R"((\.[0-9a-f]{8}(\.mxf)|_[0-9a-f-]{36}(\.xml))$)");
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string path = entry.path().string();
        files[std::regex_replace(name, drawn, "$2$3")] = name.ends_with(".jpg")   ? readFile(path)
                                                         : name.ends_with(".mxf") ? frameChecksums(path)
                                                                                  : "";
    }
    return files;
}

TEST(TargetInUse, ASecondJobGivenTheFolderOfAClipOrAPackageThatAJobWritesFailsAtOnceAndTheFirstCompletesWhole)
{
    // Set up before the first had taken a unit, a second clip completed; the first then wrote its head frame over the
    // second's, failed on finding the AAF's place taken, and removed the head frame of the clip that was left. Once the
    // first had written its head frame, the second was refused for a file of that name, as if it were the user's.
    const ScopedFeature imf(Utilities::Features::ENABLE_IMF);
    const ScopedFeature labels(Utilities::Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019);
    const TempDirectory sources;
    const std::string package = packageSource(sources);
    const struct {
        AssetKind kind;
        const char* convertKind;
        std::string first;
        std::string second;
        std::size_t pushedFirst; ///< Before the second job.
        const char* held;
    } cases[] = {
        {AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, "opatom", sourceClip(),
         op1aClip({.coding = ClipCoding::DV25, .frames = 50, .soundTracks = 2, .options = "-vf negate"}), 0,
         "Another job is writing a clip into the folder '"},
        {AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, "opatom", sourceClip(), sourceClip(), 90,
         "Another job is writing a clip into the folder '"},
        {AssetKind::IMF_MEDIA_ASSET, "imf", package, package, 5,
         "Another job is writing an IMF package into the folder '"},
    };
    for (const auto& row : cases) {
        for (const bool inAnotherProcess : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.convertKind << (inAnotherProcess ? " in another process" : ""));
            const TempDirectory reference;
            {
                HeldJob one(row.kind, reference.file("Clip01"), row.pushedFirst, row.first);
                ASSERT_EQ(one.finish(), HostJob::Result::CONVERSION_COMPLETED);
            }
            const TempDirectory folder;
            const std::string clip = folder.file("Clip01");
            HeldJob first(row.kind, clip, row.pushedFirst, row.first);
            if (row.kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET && row.pushedFirst > 0) {
                // It is made once its picture is decoded, which may come after the target's first unit.
                for (int wait = 0; wait < 60'000 && !std::filesystem::exists(clip + "/Clip01.jpg"); ++wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ASSERT_TRUE(std::filesystem::exists(clip + "/Clip01.jpg"));
            }
            const std::string held = row.held + clip + "' now";
            if (inAnotherProcess) {
                const CommandResult second =
                    runCommand(std::string(VANTREL_EXAMPLES_FOLDER) + "/convert --to " + row.convertKind + " " +
                               shellQuoted(row.second) + " " + shellQuoted(clip) + " 2>&1");
                EXPECT_EQ(second.exitCode, 1);
                EXPECT_NE(second.output.find(held), std::string::npos) << second.output;
            } else {
                HostJob second(row.second, clip);
                second.target().assetKind(row.kind);
                if (row.kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
                    second.target().metaFilePath(wide(clip).c_str());
                EXPECT_THROW_MESSAGE(second.run(), Exceptions::IOError, wide(held));
            }
            ASSERT_EQ(first.finish(), HostJob::Result::CONVERSION_COMPLETED);
            const std::map<std::string, std::string> written = packageFiles(clip);
            EXPECT_TRUE(written == packageFiles(reference.file("Clip01")));
            EXPECT_THAT(written, testing::Contains(testing::Key(
                                     row.kind == AssetKind::IMF_MEDIA_ASSET ? "ASSETMAP.xml" : "Clip01.jpg")));
        }
    }
}

TEST(TargetInUse, ClipsThatShareAMediaFolderLeaveNoFolderOfTheirUnfinishedFilesWhicheverFinishesFirst)
{
    // Only the job that made the "Creating" folder took it away, so where it finished first the folder stayed, empty.
    // One that was there before any job is the host's, and stays.
    for (const bool firstFinishesFirst : {true, false}) {
        for (const bool hostsFolder : {false, true}) {
            SCOPED_TRACE(testing::Message() << (firstFinishesFirst ? "the first" : "the second") << " finishes first"
                                            << (hostsFolder ? ", in the host's folder" : ""));
            const TempDirectory folder;
            const std::string media = folder.file("media");
            const std::string creating = media + "/Creating";
            if (hostsFolder)
                std::filesystem::create_directories(creating);
            std::optional<HeldJob> first(std::in_place, AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, folder.file("Clip01"),
                                         HeldJob::held, sourceClip(), media);
            std::optional<HeldJob> second(std::in_place, AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, folder.file("Clip02"),
                                          HeldJob::held, sourceClip(), media);
            std::optional<HeldJob>& earlier = firstFinishesFirst ? first : second;
            std::optional<HeldJob>& later = firstFinishesFirst ? second : first;
            EXPECT_EQ(earlier->finish(), HostJob::Result::CONVERSION_COMPLETED);
            EXPECT_TRUE(std::filesystem::exists(creating)) << "the other's files are made there";
            EXPECT_EQ(later->finish(), HostJob::Result::CONVERSION_COMPLETED);
            EXPECT_EQ(std::filesystem::exists(creating), hostsFolder);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(media), {}), hostsFolder ? 7 : 6);
        }
    }
}

/// A host that takes a job's samples only once it is told to, and holds the job, whose input is open, till then.
class HeldHost final : public IMediaAssetDescriptionListener {
public:
    /// Takes the sources in the listener's first call, as a host must, but reads them only later.
    void onMediaAssetDescriptionUpdated(const unsigned char*, std::size_t) override
    {
        if (m_reader.joinable())
            return;
        std::vector<DataIO::IQVSource_ptr> sources;
        for (std::size_t track = 0; track < asset->trackCount(); ++track)
            sources.push_back(asset->trackSource(track));
        tell();
        go.get_future().wait();
        bytes.resize(sources.size());
        m_reader = std::thread([this, sources] {
            std::vector<std::thread> tracks;
            for (std::size_t track = 0; track < sources.size(); ++track)
                tracks.emplace_back([this, source = sources[track], track] {
                    while (const Core::Optional<DataIO::QVElementUnit> unit = source->readUnit())
                        bytes[track] += bytesOf(*unit);
                });
            for (std::thread& reading : tracks)
                reading.join();
        });
    }

    ~HeldHost() override { join(); }

    /// Once the job holds its input open, or has ended without getting that far.
    void tell()
    {
        if (!m_told.exchange(true))
            told.set_value();
    }

    /// Joined first, and then read, by the thread that destroys the host.
    void join()
    {
        if (m_reader.joinable())
            m_reader.join();
    }

    ISampleBasedPullOutputAsset* asset = nullptr;
    std::promise<void> told;
    std::promise<void> go;
    /// What was read of each track, unit after unit.
    std::vector<std::string> bytes;

private:
    std::atomic<bool> m_told = false;
    std::thread m_reader;
};

TEST(TargetInUse, AnEditInPlaceIsRefusedAFileInUseAndKeepsItsOwnFileFromOtherJobs)
{
    const TempDirectory folder;
    const std::string file = folder.file("master.mxf");
    std::filesystem::copy_file(sourceClip(), file);
    const auto editOf = [&](HostJob& job) {
        IInFileEditTargetAsset& asset = job.job.setupInFileEditTarget(testProduct());
        asset.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        asset.pushBackMediaFilePath(wide(file).c_str());
        asset.setEditStartPosition({0, 1});
        return &job.session();
    };

    // A job that reads the file, held as its host waits to take the samples, and one that writes it.
    {
        HostJob reader(file);
        HeldHost host;
        host.asset = &reader.job.setupSampleBasedPullTarget(Core::SharedPtr<HeldHost>(&host, false));
        std::future<HostJob::Result> run = std::async(std::launch::async, [&] {
            const std::shared_ptr<void> told(nullptr, [&](void*) { host.tell(); });
            return reader.run();
        });
        host.told.get_future().wait();
        HostJob edit(sourceClip());
        EXPECT_THROW_MESSAGE(editOf(edit), Exceptions::IOError,
                             L"Another job is reading or writing '" + wide(file) + L"'");
        host.go.set_value();
        EXPECT_EQ(run.get(), HostJob::Result::CONVERSION_COMPLETED);
    }
    {
        HeldJob writer(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, file);
        HostJob edit(sourceClip());
        EXPECT_THROW_MESSAGE(editOf(edit), Exceptions::IOError,
                             L"Another job is reading or writing '" + wide(file) + L"'");
        ASSERT_EQ(writer.finish(), HostJob::Result::CONVERSION_COMPLETED);
    }

    const std::string before = readFile(file);
    // An edit that reads its own file, by any name, is not taken for another job.
    const std::string link = folder.file("link.mxf");
    std::filesystem::create_hard_link(file, link);
    for (const std::string& input : {file, link}) {
        HostJob own(input);
        EXPECT_THROW_MESSAGE(editOf(own), Exceptions::OperationNotAllowed,
                             L"The file to edit in place '" + wide(file) + L"' is the input '" + wide(input) + L"'");
    }
    HostJob edit(sourceClip());
    editOf(edit);
    HostJob reader(file, folder.file("copy.mxf"));
    EXPECT_THROW_MESSAGE(reader.run(), Exceptions::IOError, L"Another job is editing '" + wide(file) + L"' in place");
    HostJob writer(sourceClip(), file);
    EXPECT_THROW_MESSAGE(writer.run(), Exceptions::IOError, L"Another job is writing '" + wide(file) + L"' now");
    EXPECT_TRUE(readFile(file) == before) << "neither job changed a byte of it";
}

TEST(TargetInUse, ATargetOverAFileThatAnotherJobReadsFailsAtOnceAndTheReaderGetsTheFileAsItWas)
{
    // The target emptied the file and wrote its own over it; the reader, which had read the file's index, went on at
    // its offsets through the other job's pictures, laid out as its own were, and completed. Under a Wave target, the
    // reader failed.
    const std::string other =
        op1aClip({.coding = ClipCoding::DV25, .frames = 100, .soundTracks = 2, .options = "-vf negate"});
    const struct {
        AssetKind kind;
        const char* pattern;
        const char* read;
        bool inAnotherProcess;
    } cases[] = {
        {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "master.mxf", "master.mxf", false},
        {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "master.mxf", "master.mxf", true},
        {AssetKind::WAVE_MEDIA_ASSET, "master%d.mxf", "master0.mxf", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.pattern << (row.inAnotherProcess ? " in another process" : ""));
        const TempDirectory folder;
        const std::string file = folder.file(row.read);
        HostJob(sourceClip(), file).complete();
        const std::string before = readFile(file);
        std::vector<std::string> expected;
        const std::shared_ptr<PullingHost> alone = pullAll(file);
        for (const std::vector<DataIO::QVElementUnit>& track : alone->units) {
            expected.emplace_back();
            for (const DataIO::QVElementUnit& unit : track)
                expected.back() += bytesOf(unit);
        }

        HostJob reader(file);
        HeldHost host;
        host.asset = &reader.job.setupSampleBasedPullTarget(Core::SharedPtr<HeldHost>(&host, false));
        std::future<HostJob::Result> run = std::async(std::launch::async, [&] {
            const std::shared_ptr<void> told(nullptr, [&](void*) { host.tell(); });
            return reader.run();
        });
        host.told.get_future().wait();
        const std::string refusal = "Another job is reading '" + file + "' now";
        if (row.inAnotherProcess) {
            const CommandResult writer = runCommand(std::string(VANTREL_EXAMPLES_FOLDER) + "/convert " +
                                                    shellQuoted(other) + " " + shellQuoted(file) + " 2>&1");
            EXPECT_EQ(writer.exitCode, 1);
            EXPECT_NE(writer.output.find(refusal), std::string::npos) << writer.output;
        } else {
            HostJob writer(other, folder.file(row.pattern));
            writer.target().assetKind(row.kind);
            EXPECT_THROW_MESSAGE(writer.run(), Exceptions::IOError, wide(refusal));
        }
        host.go.set_value();
        EXPECT_EQ(run.get(), HostJob::Result::CONVERSION_COMPLETED);
        host.join();
        EXPECT_TRUE(host.bytes == expected) << "the reader got what the file held when it began";
        EXPECT_TRUE(readFile(file) == before) << "the file is as it was";
    }
}

} // namespace

namespace {

TEST(TargetInUse, AJobThatWasStoppedLeavesItsPathToTheNextJobThoughItsHostKeepsTheJob)
{
    // A host that kept an aborted job's manager, as one that reads its result does, kept its file claimed until it let
    // go of it: the next job on that path, of the process or of another, was told that another job was writing it.
    enum class Stop { fails, isCancelled, isAborted, stalls };
    const std::shared_ptr<PullingHost> pulled = pullAll(sourceClip());
    for (const AssetKind kind : {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, AssetKind::WAVE_MEDIA_ASSET}) {
        for (const Stop stop : {Stop::fails, Stop::isCancelled, Stop::isAborted, Stop::stalls}) {
            const bool isWave = kind == AssetKind::WAVE_MEDIA_ASSET;
            SCOPED_TRACE(testing::Message() << (isWave ? "Wave" : "OP1a") << ", stop " << static_cast<int>(stop));
            const TempDirectory folder;
            const std::string path = folder.file(isWave ? "track%d.wav" : "master.mxf");
            HostJob job;
            ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
                reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
            FileBasedAsset& target = job.job.setupFileBasedTarget(testProduct());
            target.assetKind(kind);
            target.pushBackMediaFilePath(wide(path).c_str());
            pushFirst(input, pulled->units, 4);
            job.hangInterval = 500;
            bool stalled = false;
            job.afterState = [&] {
                if (stalled || job.states.back() != ProcessingState::STALLED_IN_READER)
                    return;
                stalled = true;
                if (stop == Stop::fails)
                    throw Exceptions::IOError(L"The host's own fault.", __FILE__, __LINE__);
                if (stop == Stop::isCancelled)
                    job.manager().cancel();
                if (stop == Stop::isAborted)
                    job.manager().abort();
            };
            if (stop == Stop::fails)
                EXPECT_THROW_MESSAGE(job.run(), Exceptions::BaseException, L"The host's own fault.");
            else
                EXPECT_EQ(job.run(), HostJob::Result::CONVERSION_ABORTED);
            ASSERT_TRUE(stalled);

            HostJob next(sourceClip(), path);
            next.target().assetKind(kind);
            EXPECT_NO_THROW(next.complete());
            const CommandResult other =
                runCommand(std::string(VANTREL_EXAMPLES_FOLDER) + "/convert" + (isWave ? " --to wave " : " ") +
                           shellQuoted(sourceClip()) + " " + shellQuoted(path) + " 2>&1");
            EXPECT_EQ(other.exitCode, 0) << other.output;
        }
    }
}

} // namespace

namespace {

TEST(TargetInUse, TheFolderOfAClipOrAPackageIsFreeForTheNextJobOnceAJobThereHasEndedThoughItsHostKeepsTheJob)
{
    // A failed job's target held the folder for as long as the host kept the job's objects, so that the next job of
    // the process, or of another, was told that another job was writing there; a cancelled package's next job was
    // told so too, instead of that the folder held a package.
    const ScopedFeature imf(Utilities::Features::ENABLE_IMF);
    const ScopedFeature labels(Utilities::Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019);
    const TempDirectory sources;
    const std::string package = packageSource(sources);
    enum class Stop { failsAsItBegins, failsAtAStall, cancelledAtAStall };
    const struct {
        AssetKind kind;
        Stop stop;
        bool nextInAnotherProcess;
        const char* refusal; ///< Of the next job, for what the first left there.
    } cases[] = {
        {AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, Stop::failsAsItBegins, false, nullptr},
        {AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, Stop::failsAtAStall, false, nullptr},
        {AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, Stop::failsAtAStall, true, nullptr},
        {AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, Stop::cancelledAtAStall, false, "holds the AAF file '"},
        {AssetKind::IMF_MEDIA_ASSET, Stop::failsAsItBegins, false, nullptr},
        {AssetKind::IMF_MEDIA_ASSET, Stop::failsAtAStall, true, nullptr},
        {AssetKind::IMF_MEDIA_ASSET, Stop::cancelledAtAStall, false, "holds a package already"},
    };
    for (const auto& row : cases) {
        const bool isClip = row.kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET;
        SCOPED_TRACE(testing::Message() << (isClip ? "clip" : "package") << ", stop " << static_cast<int>(row.stop)
                                        << (row.nextInAnotherProcess ? ", next in another process" : ""));
        const std::string source = isClip ? sourceClip() : package;
        const std::shared_ptr<PullingHost> pulled = pullAll(source);
        const TempDirectory folder;
        // The host's own folder, which a failed job leaves, as it found it.
        const std::string clip = folder.file("Clip01");
        std::filesystem::create_directory(clip);

        HostJob job;
        ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
            reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
        FileBasedAsset& target = job.job.setupFileBasedTarget(testProduct());
        target.assetKind(row.kind);
        target.pushBackMediaFilePath(wide(clip).c_str());
        if (isClip)
            target.metaFilePath(wide(clip).c_str());
        pushFirst(input, pulled->units, 4);
        job.hangInterval = 500;
        bool stopped = false;
        job.afterState = [&] {
            if (stopped ||
                (row.stop != Stop::failsAsItBegins && job.states.back() != ProcessingState::STALLED_IN_READER))
                return;
            stopped = true;
            if (row.stop == Stop::cancelledAtAStall)
                job.manager().cancel();
            else
                throw Exceptions::IOError(L"The host's own fault.", __FILE__, __LINE__);
        };
        if (row.stop == Stop::cancelledAtAStall) {
            EXPECT_EQ(job.run(), HostJob::Result::CONVERSION_ABORTED);
        } else {
            EXPECT_THROW_MESSAGE(job.run(), Exceptions::BaseException, L"The host's own fault.");
        }
        ASSERT_TRUE(stopped);
        const std::map<std::string, std::string> left = packageFiles(clip);
        EXPECT_EQ(left.empty(), !row.refusal);

        if (row.nextInAnotherProcess) {
            const CommandResult next =
                runCommand(std::string(VANTREL_EXAMPLES_FOLDER) + "/convert --to " + (isClip ? "opatom " : "imf ") +
                           shellQuoted(source) + " " + shellQuoted(clip) + " 2>&1");
            EXPECT_EQ(next.exitCode, 0) << next.output;
        } else {
            HostJob next(source, clip);
            next.target().assetKind(row.kind);
            if (isClip)
                next.target().metaFilePath(wide(clip).c_str());
            if (row.refusal) {
                EXPECT_THROW_MESSAGE(next.run(), Exceptions::IOError, wide(row.refusal));
                EXPECT_TRUE(packageFiles(clip) == left) << "what the cancelled job kept changed";
            } else {
                next.complete();
            }
        }
        if (!row.refusal) {
            EXPECT_THAT(packageFiles(clip), testing::Contains(testing::Key(isClip ? "Clip01.aaf" : "ASSETMAP.xml")));
        }
    }
}

} // namespace

namespace {

/// The largest file below the folder: the one that takes the pictures.
std::string largestFileIn(const std::string& folder)
{
    std::filesystem::path largest;
    std::uintmax_t size = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.file_size() >= size) {
            size = entry.file_size();
            largest = entry.path();
        }
    }
    return largest.string();
}

TEST(TargetInUse, AFileThatAnotherProgramRemovesMovesOrCutsWhileTheJobWritesItFailsTheJob)
{
    // The job completed: a removed file was gone and a moved one elsewhere, and the bytes written after a cut lay
    // past a hole of zeros, which mxf2raw took for a whole file and ffmpeg for damaged pictures. Where the other
    // program then put a file of its own at the name, the failed job removed that one as its own.
    enum class Change { removed, moved, cut, removedAndReplaced, movedAndReplaced };
    // By name: a failure that gave the row as "change 2" was once read as the second row, not the third.
    const char* const changeNames[] = {"removed", "moved", "cut", "removed and replaced", "moved and replaced"};
    const struct {
        AssetKind kind;
        const char* pattern;
        Change change;
        const char* told;
    } cases[] = {
        {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf", Change::removed, "' was removed by another program"},
        {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf", Change::moved, "' was moved away"},
        {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf", Change::cut, "' was cut to "},
        {AssetKind::WAVE_MEDIA_ASSET, "out%d.wav", Change::removed, "' was removed by another program"},
        {AssetKind::WAVE_MEDIA_ASSET, "out%d.wav", Change::cut, "' was cut to "},
        {AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, "Clip01", Change::removed, "' was removed by another program"},
        {AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, "Clip01", Change::moved, "' was moved away"},
        {AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, "Clip01", Change::cut, "' was cut to "},
        {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf", Change::removedAndReplaced,
         "' was removed by another program"},
        {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf", Change::movedAndReplaced, "' was moved away"},
        {AssetKind::WAVE_MEDIA_ASSET, "out%d.wav", Change::removedAndReplaced, "' was removed by another program"},
        {AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, "Clip01", Change::movedAndReplaced, "' was moved away"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.pattern << ", " << changeNames[static_cast<int>(row.change)]);
        const TempDirectory folder;
        const std::string moved = folder.file("moved");
        const std::string theirs = "another program's file";
        std::string written;
        {
            // Beyond what the target's cache holds, so that the file has bytes on the disk to lose to a cut.
            HeldJob job(row.kind, folder.file(row.pattern), 190,
                        op1aClip({.coding = ClipCoding::DV25, .frames = 200, .soundTracks = 2}));
            written = largestFileIn(folder.path());
            ASSERT_FALSE(written.empty());
            switch (row.change) {
            case Change::removed: std::filesystem::remove(written); break;
            case Change::moved: std::filesystem::rename(written, moved); break;
            case Change::removedAndReplaced:
                std::filesystem::remove(written);
                std::ofstream(written) << theirs;
                break;
            case Change::movedAndReplaced:
                std::filesystem::rename(written, moved);
                std::ofstream(written) << theirs;
                break;
            case Change::cut:
                // A cut that lands between the job's look at the file and the write that follows is covered by that
                // write, which makes the file as long as before past a hole, so its length tells nothing of the cut.
                // The file is cut while the job waits for units instead, and the next write must find it short.
                job.waitUntilWaiting();
                // The target's cache gives the disk what it cannot hold of the units pushed, in its own time.
                for (int look = 0; std::filesystem::file_size(written) == 0; ++look) {
                    ASSERT_LT(look, 3000) << "the job wrote nothing of its first units";
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                std::filesystem::resize_file(written, std::filesystem::file_size(written) / 2);
                break;
            }
            EXPECT_THROW_MESSAGE(job.finish(), Exceptions::IOError, wide("'" + written + row.told));
        }
        // What the failed job made is gone; a file moved away is the other program's now, and so is one that it put in
        // the place of the job's.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
            if (entry.is_regular_file())
                left.push_back(entry.path().string());
        }
        std::sort(left.begin(), left.end());
        std::vector<std::string> kept;
        if (row.change == Change::moved || row.change == Change::movedAndReplaced)
            kept.push_back(moved);
        if (row.change == Change::removedAndReplaced || row.change == Change::movedAndReplaced) {
            kept.push_back(written);
            std::ostringstream bytes;
            bytes << std::ifstream(written).rdbuf();
            EXPECT_EQ(bytes.str(), theirs);
        }
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(left, kept);
    }
}

} // namespace
