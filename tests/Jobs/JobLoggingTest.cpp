#include "Jobs/MediaSessionLogging.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/FaultyDisk.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>
#include <Vantrel/JobDefinition.h>
#include <Vantrel/Notifications/INotification.h>
#include <Vantrel/Notifications/NotificationChannelFactory.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Vantrel;
using testing::ElementsAreArray;
using TestSupport::LogCapture;

/// A channel that the library did not make.
struct HostChannel final : Notifications::INotificationChannel {
    void setNotificationInterval(Core::UInt32) override {}
    void checkSupressedErrors() override {}
};

struct IgnoredNotification final : Notifications::INotification {
    void onNotification(const DataIO::QVBufferHolder&) override {}
};

TEST(JobLogging, DescribesAJobWithoutAnyPassword)
{
    JobDefinition job;
    FileBasedAsset& input = job.setupFileBasedInput();
    input.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    input.pushBackMediaFilePath(L"ftp://editor:s3cret@127.0.0.1:2121/in/a.mxf");
    input.pushBackMediaFilePath(L"/media/b@c.mxf");
    input.metaFilePath(L"ftp://editor:s3cret@127.0.0.1/in/a.aaf");
    input.presetsAndOverrides("<SourceOverrides/>");

    FileBasedAsset& target = job.setupFileBasedTarget(UserProductInfo(
        L"C", L"P", L"V", {1, 0, 0, 0, ProductVersion::RELEASE_RELEASED}, L"01234567-89ab-4def-8123-456789abcdef"));
    target.assetKind(static_cast<AssetKind>(4));
    target.pushBackMediaFilePath(L"/media/out.mxf");
    target.videoTemplate(L"XDCAM-HD 50 - 1080i/25");
    const auto policy = Core::makeShared<FileWritingPolicy>();
    policy->setFileSystemIOPageSize(FileWritingPolicy::VIDEO_ESSENCE, 65536);
    target.setFileWritingPolicy(policy);

    job.setCutInfo(Core::makeShared<InputMediaCut>(Core::Rational(2, 1), Core::Rational(5, 1)));
    auto& factory = Notifications::NotificationChannelFactory::getInstance();
    job.registerNotificationChannel(factory.createDaltrixWebServicesChannel(
        L"https://admin:s3cret@assets.example/service", L"/projects/news", L"admin", L"s3cret"));
    IgnoredNotification notification;
    job.registerNotificationChannel(factory.createNativeChannel(notification));

    const LogCapture log;
    MediaSessionLogging::logJobDefinition(job);
    const std::vector<std::wstring> expected = {
        L"    Input Asset",
        L"        Asset is of type FileBasedAsset",
        L"        MediaFilePath[0]: ftp://127.0.0.1:2121/in/a.mxf",
        L"        MediaFilePath[1]: /media/b@c.mxf",
        L"        Metadata FilePath: ftp://127.0.0.1/in/a.aaf",
        L"        Video Template: not set.",
        L"        Audio Template: not set.",
        L"        AssetKind: MXF OP 1a",
        L"        PresetsAndOverrides: <SourceOverrides/>",
        L"    Target Asset",
        L"        Asset is of type FileBasedAsset",
        L"        MediaFilePath[0]: /media/out.mxf",
        L"        Metadata FilePath: not set.",
        L"        Video Template: XDCAM-HD 50 - 1080i/25",
        L"        Audio Template: not set.",
        L"        AssetKind: 4",
        L"        PresetsAndOverrides: not set.",
        L"        File Writing Policy:",
        L"            Flush Period: " + std::to_wstring(policy->flushPeriod()),
        L"            Maximum Duration: not set.",
        L"            Encode Expected Duration: " + std::wstring(policy->encodeExpectedDuration() ? L"true" : L"false"),
        L"            Optimize for Read While Write: " +
            std::wstring(policy->optimizeForReadWhileWrite() ? L"true" : L"false"),
        L"            Use Direct FileIO: " + std::wstring(policy->useDirectFileIO() ? L"true" : L"false"),
        L"            FileSystem IO Page Size (Multiplexed): not set.",
        L"            FileSystem IO Max Pages Count (Multiplexed): not set.",
        L"            FileSystem IO Page Size (Video): 65536",
        L"            FileSystem IO Max Pages Count (Video): not set.",
        L"            FileSystem IO Page Size (Audio): not set.",
        L"            FileSystem IO Max Pages Count (Audio): not set.",
        L"            FileSystem IO Page Size (Data): not set.",
        L"            FileSystem IO Max Pages Count (Data): not set.",
        L"    CutInfo:",
        L"        CutInPoint: 2/1",
        L"        CutDuration: 5/1",
        L"    MediaParameters:",
        L"        MasterMobID: not set.",
        L"        PhysicalSourceMobID: not set.",
        L"        TapeName: not set.",
        L"        PhysicalSourceMobDescriptorType: not set.",
        L"        PhysicalSourceMobTimecodeTrackStartPosition: not set.",
        L"        HeadFrameOffset: 0",
        L"    Notification Channels:",
        L"        Registered notification Channel found [0]: DaltrixWebServicesNotificationChannel",
        L"            Endpoint: https://assets.example/service",
        L"            DaltrixURI: /projects/news",
        L"            NotificationInterval: 180000",
        L"            NotificationInterval: 180000",
    };
    EXPECT_THAT(log.lines(LogCapture::Level::Info), ElementsAreArray(expected));
}

TEST(JobLogging, OfAFailedJobTellsThatTheFileThatWasAtItsTargetIsGoneAndNotThatTheJobMadeIt)
{
    // An older output at the target is emptied as the job opens it, so the failed job removes it too.
    const wchar_t* const made = L", which the failed job had made.";
    const wchar_t* const overwritten = L", which the failed job had begun to overwrite.";
    const struct {
        AssetKind kind;
        const char* target;
        const char* file;
        bool fileWasThere;
    } cases[] = {
        {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf", "out.mxf", false},
        {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf", "out.mxf", true},
        {AssetKind::WAVE_MEDIA_ASSET, "out_%d.wav", "out_0.wav", false},
        {AssetKind::WAVE_MEDIA_ASSET, "out_%d.wav", "out_0.wav", true},
    };
    const std::string source =
        TestSupport::op1aClip({.coding = TestSupport::ClipCoding::DV25, .frames = 12, .channels = 2});
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.file) + (testCase.fileWasThere ? " over an older file" : " at a new path"));
        const TestSupport::TempDirectory folder;
        const std::string file = folder.file(testCase.file);
        if (testCase.fileWasThere)
            TestSupport::writeFile(file, "an older output");
        TestSupport::HostJob job(source, folder.file(testCase.target));
        job.target().assetKind(testCase.kind);
        const LogCapture log;
        {
            TestSupport::FaultyDisk disk(folder.path());
            disk.fillAfter(4096);
            EXPECT_THROW(job.run(), Exceptions::IOError);
        }
        EXPECT_FALSE(std::filesystem::exists(file));
        const std::wstring removed = L"Removed " + TestSupport::wide(file);
        EXPECT_TRUE(testCase.fileWasThere ? log.contains(LogCapture::Level::Warn, removed + overwritten)
                                          : log.contains(LogCapture::Level::Info, removed + made));
        EXPECT_FALSE(log.contains(removed + (testCase.fileWasThere ? made : overwritten)));
    }
}

TEST(JobLogging, OfAJobThatCouldNotOpenTheFileAtItsTargetLeavesThatFileAsItWas)
{
    // A file that the job cannot open for writing, here a program that is running, is not the job's to remove.
    const TestSupport::TempDirectory folder;
    const std::string file = folder.file("out_0.wav");
    std::filesystem::copy_file("/bin/sleep", file);
    std::filesystem::permissions(file, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    const std::string original = TestSupport::readFile(file);
    std::string program = file;
    char seconds[] = "30";
    char* const arguments[] = {program.data(), seconds, nullptr};
    pid_t running = 0;
    // The spawn returns once the program runs; the kernel then refuses to open it for writing (ETXTBSY), which is what
    // the test rests on.
    ASSERT_EQ(posix_spawn(&running, file.c_str(), nullptr, nullptr, arguments, environ), 0);
    const int probe = ::open(file.c_str(), O_WRONLY);
    const int probeError = errno;
    if (probe != -1)
        ::close(probe);
    EXPECT_EQ(probe, -1);
    EXPECT_EQ(probeError, ETXTBSY);

    const std::string source =
        TestSupport::op1aClip({.coding = TestSupport::ClipCoding::DV25, .frames = 12, .channels = 2});
    TestSupport::HostJob job(source, folder.file("out_%d.wav"));
    job.target().assetKind(AssetKind::WAVE_MEDIA_ASSET);
    const LogCapture log;
    EXPECT_ANY_THROW(job.run());
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(TestSupport::readFile(file), original);
    EXPECT_FALSE(log.contains(L"Removed " + TestSupport::wide(file)));
}

TEST(JobLogging, OfAFailedPackageRemovesOnlyTheDocumentsThatItOpened)
{
    // A stray volume index without an asset map is no package, and the job writes its own over it. A failure after
    // that removes it as the job's, with a warning; one that could not even open it, as a program that is running
    // there, leaves it as it was.
    const TestSupport::ScopedFeature imf(Utilities::Features::ENABLE_IMF);
    const TestSupport::ScopedFeature labels(Utilities::Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019);
    const TestSupport::TempDirectory sources;
    const std::string source = TestSupport::withPhysicalSource(
        TestSupport::op1aClip({.coding = TestSupport::ClipCoding::ProRes,
                               .frames = 3,
                               .bits = 24,
                               .options = "-s 1920x1080 -aspect 16:9 -color_primaries bt709 -color_trc bt709 "
                                          "-color_range tv -colorspace bt709 -profile:v 3"}),
        sources.file("source.mxf"));
    const auto packageJob = [&](const TestSupport::TempDirectory& folder) {
        auto job = std::make_unique<TestSupport::HostJob>(source, folder.path());
        job->target().assetKind(AssetKind::IMF_MEDIA_ASSET);
        return job;
    };
    std::uint64_t whole = 0;
    {
        const TestSupport::TempDirectory folder;
        const auto job = packageJob(folder);
        const TestSupport::FaultyDisk disk(folder.path());
        job->complete();
        whole = disk.written();
    }

    for (const bool isRunning : {false, true}) {
        SCOPED_TRACE(isRunning ? "a running program" : "a plain file");
        const TestSupport::TempDirectory folder;
        const std::string strayIndex = folder.file("VOLINDEX.xml");
        pid_t running = 0;
        if (isRunning) {
            std::filesystem::copy_file("/bin/sleep", strayIndex);
            std::filesystem::permissions(strayIndex, std::filesystem::perms::owner_exec,
                                         std::filesystem::perm_options::add);
            std::string program = strayIndex;
            char seconds[] = "30";
            char* const arguments[] = {program.data(), seconds, nullptr};
            ASSERT_EQ(posix_spawn(&running, strayIndex.c_str(), nullptr, nullptr, arguments, environ), 0);
        } else {
            TestSupport::writeFile(strayIndex, "a stray volume index");
        }
        const std::string before = TestSupport::readFile(strayIndex);
        const auto job = packageJob(folder);
        const LogCapture log;
        {
            // The asset map, written last, does not fit.
            TestSupport::FaultyDisk disk(folder.path());
            disk.fillAfter(whole - 1);
            EXPECT_ANY_THROW(job->run());
        }
        if (running != 0) {
            ::kill(running, SIGKILL);
            ::waitpid(running, nullptr, 0);
        }
        const std::wstring removed = L"Removed " + TestSupport::wide(strayIndex);
        if (isRunning) {
            ASSERT_TRUE(std::filesystem::exists(strayIndex));
            EXPECT_EQ(TestSupport::readFile(strayIndex), before);
            EXPECT_FALSE(log.contains(removed));
        } else {
            EXPECT_FALSE(std::filesystem::exists(strayIndex));
            EXPECT_TRUE(
                log.contains(LogCapture::Level::Warn, removed + L", which the failed job had begun to overwrite."));
            EXPECT_TRUE(log.contains(LogCapture::Level::Info, L"Removed " +
                                                                  TestSupport::wide(folder.file("ASSETMAP.xml")) +
                                                                  L", which the failed job had made."));
        }
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()) || isRunning);
    }
}

TEST(JobLogging, OfAnEmptyJobSaysWhatIsMissing)
{
    const LogCapture log;
    MediaSessionLogging::logJobDefinition(JobDefinition());
    EXPECT_THAT(log.lines(LogCapture::Level::Info),
                ElementsAreArray<std::wstring>({L"    Input Asset", L"        Asset is NULL", L"    Target Asset",
                                                L"        Asset is NULL", L"    CutInfo: not set.",
                                                L"    MediaParameters:", L"        MasterMobID: not set.",
                                                L"        PhysicalSourceMobID: not set.", L"        TapeName: not set.",
                                                L"        PhysicalSourceMobDescriptorType: not set.",
                                                L"        PhysicalSourceMobTimecodeTrackStartPosition: not set.",
                                                L"        HeadFrameOffset: 0", L"    Notification Channels:"}));
}

TEST(JobLogging, NamesTheKindOfASampleAsset)
{
    JobDefinition job;
    job.setupSampleBasedPushTarget(IMediaAssetDescriptionListener_ptr());
    LogCapture log;
    MediaSessionLogging::logJobDefinition(job);
    std::vector<std::wstring> lines = log.lines(LogCapture::Level::Info);
    EXPECT_EQ(std::vector(lines.begin() + 2, lines.begin() + 5),
              (std::vector<std::wstring>{L"    Target Asset", L"        Asset is of type ISampleBasedPushOutputAsset",
                                         L"        No extra information logged for this asset."}));

    job.setupSampleBasedPullTarget(IMediaAssetDescriptionListener_ptr());
    log.clear();
    MediaSessionLogging::logJobDefinition(job);
    lines = log.lines(LogCapture::Level::Info);
    EXPECT_EQ(lines.at(3), L"        Asset type is not defined.");
}

TEST(JobLogging, RefusesAChannelOfTheHostsAtEveryLevel)
{
    JobDefinition job;
    job.registerNotificationChannel(Core::makeShared<HostChannel>());
    for (const LogCapture::Level level : {LogCapture::Level::Trace, LogCapture::Level::Error}) {
        const LogCapture log(level);
        EXPECT_THROW_MESSAGE(MediaSessionLogging::logJobDefinition(job), Exceptions::TypeNotSupported,
                             L"Unknown notification channel found at index 0");
        if (level == LogCapture::Level::Error) {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST(JobLogging, KeepsTheLoginOfAnFTPInputOutOfEveryLine)
{
    const TestSupport::FtpServer server;
    TestSupport::writeFile(server.file("clip.mxf"), TestSupport::readFile(TestSupport::op1aClip({})));
    TestSupport::HostJob job;
    FileBasedAsset& input = job.job.setupFileBasedInput();
    input.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    input.pushBackMediaFilePath(server.url(L"clip.mxf").c_str());

    const LogCapture log;
    EXPECT_FALSE(job.describe().empty());
    EXPECT_TRUE(log.contains(L"MediaFilePath[0]: ftp://127.0.0.1:"));
    EXPECT_FALSE(log.contains(TestSupport::FtpServer::password));
}

} // namespace
