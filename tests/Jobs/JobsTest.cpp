#include "Jobs/CreatedFiles.h"
#include "Jobs/MediaSessionGeneric.h"
#include "MediaAssets/UserProductInfoImpl.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <optional>

#include <sys/stat.h>

using namespace Vantrel;
using namespace Vantrel::Exceptions;
using Core::makeShared;
using testing::ElementsAre;
using testing::HasSubstr;
using TestSupport::LogCapture;
using Utilities::MediaSessionGeneric;

namespace {

constexpr auto productUID = L"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";

UserProductInfo product(const wchar_t* uid = productUID, int release = ProductVersion::RELEASE_BETA)
{
    return {
        L"Company", L"Product", L"Instance", {2, 1, 0, 17, static_cast<ProductVersion::ReleaseVersion>(release)}, uid};
}

struct Channel final : Notifications::INotificationChannel {
    void setNotificationInterval(Core::UInt32) override {}
    void checkSupressedErrors() override {}
};

struct Listener final : ISourceCreationListener {
    void onSourceCreated(ITrackSelector&) override {}
};

struct BoundAsset final : FileBasedAsset, ISessionBoundAsset {
    void close(MediaSessionInternal& session) const override { onClose(session); }

    std::function<void(MediaSessionInternal&)> onClose;
};

FileBasedAsset& inputOf(JobDefinition& job)
{
    return dynamic_cast<FileBasedAsset&>(*job.inputAsset());
}

JobDefinition fullJob()
{
    JobDefinition job;
    FileBasedAsset& input = job.setupFileBasedInput();
    input.assetKind(FileBasedAsset::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    input.metaFilePath(L"/clip.aaf");
    input.pushBackMediaFilePath(L"/v.mxf");
    input.pushBackMediaFilePath(L"/a.mxf");
    job.setupFileBasedTarget(product()).videoTemplate(L"label");
    job.setCutInfo(makeShared<InputMediaCut>(Core::Rational(1, 2), Core::Rational(3, 1)));
    return job;
}

} // namespace

TEST(CreatedFiles, AFailedJobRemovesThePlainFilesThatItLeftUnfinishedButNoDeviceOrPipe)
{
    // A pipe stands in for a device such as /dev/null, which a job may write to and must never remove.
    const TestSupport::TempDirectory folder;
    const std::string unfinished = folder.file("unfinished.mxf");
    const std::string done = folder.file("done.mxf");
    const std::string pipe = folder.file("pipe");
    TestSupport::writeFile(unfinished, "x");
    TestSupport::writeFile(done, "y");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto wide = [](const std::string& path) { return std::wstring(path.begin(), path.end()); };

    CreatedFiles files;
    files.makeFolders(wide(folder.file("made/deeper")));
    for (const std::string& path : {unfinished, done, pipe})
        files.addFile(wide(path));
    files.finished(wide(done));
    files.removeUnfinished();

    EXPECT_FALSE(std::filesystem::exists(unfinished));
    EXPECT_TRUE(std::filesystem::exists(done));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_FALSE(std::filesystem::exists(folder.file("made")));
}

TEST(CreatedFiles, MakesNoFolderOfAPathThatCannotBeLookedUpAndSaysWhy)
{
    // The standard library's look-up threw its own error, which is none of the library's.
    const TestSupport::TempDirectory folder;
    std::filesystem::create_directory_symlink("loop", folder.file("loop"));
    const struct {
        std::string path;
        std::wstring reason;
    } cases[] = {
        {folder.file("loop/made"), L"Too many levels of symbolic links."},
        {folder.file(std::string(300, 'x') + "/made"), L"File name too long."},
    };
    for (const auto& [path, reason] : cases) {
        const std::wstring wide(path.begin(), path.end());
        CreatedFiles files;
        EXPECT_THROW_MESSAGE(files.makeFolders(wide), IOError, L"': " + reason);
        files.removeUnfinished();
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "only the link";
}

TEST(CreatedFiles, WhatAThreadMakesAfterATargetDiscardedTheJobsFilesGoesAsTheRunEndsAndTheNextRunKeepsItsOwn)
{
    // A stop at the start discards the clip while the head frame of its first picture may still be on its way.
    const TestSupport::TempDirectory folder;
    const auto wide = [](const std::string& path) { return std::wstring(path.begin(), path.end()); };
    const std::string clip = folder.file("Clip01");
    CreatedFiles files;
    files.makeFolders(wide(clip));
    TestSupport::writeFile(clip + "/Clip01_v1.mxf", "atom");
    files.addFile(wide(clip + "/Clip01_v1.mxf"));
    files.discardUnfinished();
    EXPECT_FALSE(std::filesystem::exists(clip));

    files.makeFolders(wide(clip));
    TestSupport::writeFile(clip + "/Clip01.jpg", "late");
    files.addFile(wide(clip + "/Clip01.jpg"));
    files.runEnded();
    EXPECT_FALSE(std::filesystem::exists(clip)) << "the late head frame or its folder is left";

    // The next run of the session, which discards nothing, keeps what it leaves.
    files.makeFolders(wide(clip));
    TestSupport::writeFile(clip + "/Clip01.jpg", "next");
    files.addFile(wide(clip + "/Clip01.jpg"));
    files.runEnded();
    EXPECT_TRUE(std::filesystem::exists(clip + "/Clip01.jpg"));
}

TEST(CreatedFiles, TellsAFileThatWasThereBeforeTheJobOpenedItFromOneThatTheJobMade)
{
    const TestSupport::TempDirectory folder;
    const auto wide = [](const std::string& path) { return std::wstring(path.begin(), path.end()); };
    const std::wstring made = wide(folder.file("made.mxf"));
    const std::wstring older = wide(folder.file("older.mxf"));
    const std::wstring earlier = wide(folder.file("earlier.mxf"));
    TestSupport::writeFile(folder.file("older.mxf"), "the host's");

    CreatedFiles files;
    const auto open = [&](const std::wstring& path) {
        files.opening(path);
        TestSupport::writeFile(std::string(path.begin(), path.end()), "the job's");
        files.addFile(path);
    };
    open(made);
    open(older);
    // An earlier job of the session finished it, and this one writes it anew.
    open(earlier);
    files.finished(earlier);
    open(earlier);
    // Opened again by the job that made it.
    files.opening(made);
    const LogCapture log;
    files.removeUnfinished();

    EXPECT_THAT(log.lines(LogCapture::Level::Info),
                ElementsAre(HasSubstr(L"Removed " + made + L", which the failed job had made.")));
    EXPECT_THAT(log.lines(LogCapture::Level::Warn),
                ElementsAre(HasSubstr(L"Removed " + earlier + L", which the failed job had begun to overwrite."),
                            HasSubstr(L"Removed " + older + L", which the failed job had begun to overwrite.")));
}

TEST(CreatedFiles, LeavesTheFileThatAnotherProgramPutsAtTheNameOfOneThatTheJobHadClosed)
{
    // Once the job has closed its file and another program has removed it, a file system may give the next file made
    // the same inode: a file that the other program makes at the name is then not told from the job's by it.
    const TestSupport::TempDirectory folder;
    const std::string path = folder.file("made.mxf");
    const std::wstring wide(path.begin(), path.end());
    CreatedFiles files;
    files.opening(wide);
    TestSupport::writeFile(path, "the job's");
    files.addFile(wide);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::filesystem::remove(path);
        TestSupport::writeFile(path, "another program's");
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        if (after.st_ino == before.st_ino)
            break;
    }
    files.removeUnfinished();

    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(TestSupport::readFile(path), "another program's");
}

TEST(CreatedFiles, ClaimAFolderForTheRunOnceUnderAnyNameAndLetItGoWhenTheRunAndTheTargetsHaveEnded)
{
    const TestSupport::TempDirectory folder;
    const auto wide = [](const std::string& path) { return std::wstring(path.begin(), path.end()); };
    std::filesystem::create_directory(folder.file("Clip01"));
    std::filesystem::create_directory_symlink(folder.file("Clip01"), folder.file("link"));
    const std::wstring clip = wide(folder.file("Clip01"));

    CreatedFiles job;
    std::optional<Kiv::DataIO::FolderClaim> target = job.claimFolder(clip);
    ASSERT_FALSE(target->isRefused());
    // A target that the job makes again, under another name of the folder, is not another job.
    EXPECT_FALSE(job.claimFolder(wide(folder.file("link"))).isRefused());
    CreatedFiles other;
    EXPECT_TRUE(other.claimFolder(clip).isRefused()) << "held by the job alone";
    job.runEnded();
    EXPECT_TRUE(other.claimFolder(clip).isRefused()) << "held by the target alone";
    target.reset();
    EXPECT_FALSE(other.claimFolder(clip).isRefused()) << "once the run and the target have ended";
}

TEST(FileBasedAsset, NormalisesPathsAndWarnsOnlyOfRelativeOnes)
{
    const std::wstring inWorkingFolder = (std::filesystem::current_path() / "clip.mxf").wstring();
    const struct {
        const wchar_t* given;
        std::wstring stored;
        std::size_t warnings;
    } cases[] = {
        {L"clip.mxf", inWorkingFolder, 1},
        {L"/media\\a.mxf", L"/media/a.mxf", 0},
        {L"ftp://server/a\\b.mxf", L"ftp://server/a\\b.mxf", 0},
        {L"", L"", 0},
    };
    for (const auto& [given, stored, warnings] : cases) {
        const LogCapture log;
        FileBasedAsset asset;
        asset.metaFilePath(given);
        asset.pushBackMediaFilePath(given);
        EXPECT_EQ(asset.metaFilePath(), stored);
        EXPECT_EQ(asset.mediaFilePath(0), stored);
        EXPECT_EQ(log.lines(LogCapture::Level::Warn).size(), 2 * warnings) << given;
    }
}

TEST(FileBasedAsset, RefusesNullTextsAndMissingPaths)
{
    FileBasedAsset asset;
    EXPECT_THROW_MESSAGE(asset.metaFilePath(nullptr), InvalidValue, L"Cannot set metaFilePath to NULLs.");
    EXPECT_THROW_MESSAGE(asset.pushBackMediaFilePath(nullptr), InvalidValue, L"Cannot push NULL mediaFilePath.");
    EXPECT_THROW(asset.presetsAndOverrides(nullptr), InvalidValue);
    EXPECT_THROW(asset.mediaFilePath(0), IndexOutOfBounds);
    asset.audioTemplate(nullptr);
    EXPECT_STREQ(asset.audioTemplate(), L"");
}

TEST(FileBasedAsset, CopySharesPolicyAndProductButNotTheListener)
{
    FileBasedAsset asset;
    asset.videoTemplate(L"label");
    asset.presetsAndOverrides("<Presets/>");
    asset.setFileWritingPolicy(makeShared<FileWritingPolicy>());
    asset.setUserProductInfo(product());
    asset.setSourceCreationListener(makeShared<Listener>());

    const FileBasedAsset copy = asset;
    FileBasedAsset assigned;
    const ISourceCreationListener_ptr ownListener = makeShared<Listener>();
    assigned.setSourceCreationListener(ownListener);
    assigned = asset;
    asset.videoTemplate(L"other");

    for (const FileBasedAsset* taken : {&copy, &std::as_const(assigned)}) {
        EXPECT_STREQ(taken->videoTemplate(), L"label");
        EXPECT_STREQ(taken->presetsAndOverrides(), "<Presets/>");
        EXPECT_EQ(taken->fileWritingPolicy(), asset.fileWritingPolicy());
        EXPECT_EQ(taken->userProductInfo(), asset.userProductInfo());
    }
    EXPECT_FALSE(copy.sourceCreationListener());
    EXPECT_TRUE(assigned.sourceCreationListener() == ownListener);
}

TEST(FileBasedAsset, WarnsOfAMaximumDurationThatWillBeIgnored)
{
    const LogCapture log;
    const auto policy = makeShared<FileWritingPolicy>();
    policy->setMaximumDuration({60, 1});
    policy->setOptimizeForReadWhileWrite(true);
    FileBasedAsset asset;
    asset.setFileWritingPolicy(policy);
    asset.setFileWritingPolicy(nullptr);
    EXPECT_TRUE(log.lines().empty());

    policy->setOptimizeForReadWhileWrite(false);
    asset.setFileWritingPolicy(policy);
    EXPECT_THAT(log.lines(LogCapture::Level::Warn),
                ElementsAre(HasSubstr(L"maximumDuration is set but will be ignored")));
    EXPECT_EQ(asset.fileWritingPolicy(), policy.get());
}

TEST(FileWritingPolicy, KeepsTheFirstPageSizeButTheLastPageCount)
{
    constexpr auto video = FileWritingPolicy::VIDEO_ESSENCE;
    FileWritingPolicy policy;
    EXPECT_TRUE(policy.useDirectFileIO());
    EXPECT_THROW(policy.setFileSystemIOPageSize(video, 0), InvalidValue);
    EXPECT_THROW(policy.setFileSystemIOPageSize(video, 1000), InvalidValue);
    policy.setFileSystemIOPageSize(video, 4096);
    policy.setFileSystemIOPageSize(video, 8192);
    policy.setFileSystemIOMaxPagesCount(video, 4);
    policy.setFileSystemIOMaxPagesCount(video, 2);
    EXPECT_THROW(policy.setFileSystemIOMaxPagesCount(video, 0), InvalidValue);

    const FileWritingPolicy copy = policy;
    policy.clearFileSystemIOPageSize(video);
    policy.setFileSystemIOPageSize(video, 8192);
    policy.clearFileSystemIOMaxPagesCount(video);

    EXPECT_THAT(copy.fileSystemIOPageSize(video), testing::Pointee(4096));
    EXPECT_THAT(copy.fileSystemIOMaxPagesCount(video), testing::Pointee(2));
    EXPECT_EQ(copy.fileSystemIOPageSize(FileWritingPolicy::AUDIO_ESSENCE), nullptr);
    EXPECT_THAT(policy.fileSystemIOPageSize(video), testing::Pointee(8192));
    EXPECT_EQ(policy.fileSystemIOMaxPagesCount(video), nullptr);
}

TEST(UserProductInfo, NormalisesTheUIDAndTheReleaseKind)
{
    EXPECT_STREQ(product(L"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9").productUID(), productUID);
    EXPECT_STREQ(product(L"0a.1b.2c.3d.4e.5f.60.71.82.93.a4.b5.c6.d7.e8.f9").productUID(), productUID);
    EXPECT_THROW(product(L"no identifier"), MXFException);
    EXPECT_THROW(product(nullptr), InvalidValue);

    const ProductInfo copy(product());
    EXPECT_STREQ(copy.getUserInfo().productName(), L"Product");
    EXPECT_EQ(copy.getUserInfo().productVersion().build, 17);
    EXPECT_EQ(copy.getUserInfo().getImpl().getProductVersionAsString(), L"2.1.0.17.4");
    for (const int unknown : {9, -1, 0x10001})
        EXPECT_EQ(product(productUID, unknown).productVersion().releaseVersion, ProductVersion::RELEASE_UNKNOWN);
}

TEST(JobDefinition, EqualityFollowsEveryFieldThatCounts)
{
    const struct {
        const char* name;
        bool staysEqual;
        void (*change)(JobDefinition&);
    } cases[] = {
        {"presets", true, [](JobDefinition& job) { inputOf(job).presetsAndOverrides("<Overrides/>"); }},
        {"cut in other terms", true,
         [](JobDefinition& job) {
             job.cutInfo()->m_inPoint = {2, 4};
         }},
        {"cut", false,
         [](JobDefinition& job) {
             job.cutInfo()->m_inPoint = {1, 4};
         }},
        {"no cut", false, [](JobDefinition& job) { job.setCutInfo(nullptr); }},
        {"kind", false, [](JobDefinition& job) { inputOf(job).assetKind(FileBasedAsset::IMF_MEDIA_ASSET); }},
        {"meta path", false, [](JobDefinition& job) { inputOf(job).metaFilePath(L"/other.aaf"); }},
        {"media paths", false, [](JobDefinition& job) { inputOf(job).clearMediaFilePaths(); }},
        {"type of asset", false, [](JobDefinition& job) { job.setInputMediaAsset(makeShared<IMediaAsset>()); }},
        {"template", false, [](JobDefinition& job) { job.targetAsset()->audioTemplate(L"label"); }},
        {"no target", false, [](JobDefinition& job) { job.setTargetMediaAsset(nullptr); }},
        {"parameters", false, [](JobDefinition& job) { job.mediaParameters().tapeName(L"Tape"); }},
        {"channel", false, [](JobDefinition& job) { job.registerNotificationChannel(makeShared<Channel>()); }},
    };
    for (const auto& [name, staysEqual, change] : cases) {
        JobDefinition changed = fullJob();
        change(changed);
        EXPECT_EQ(fullJob() == changed, staysEqual) << name;
    }
}

TEST(JobDefinition, ChannelsAreKeptInOrderAndComparedByIdentity)
{
    JobDefinition job;
    EXPECT_THROW_MESSAGE(job.notificationChannel(0), IndexOutOfBounds, L"Invalid notification channel index passed.");
    EXPECT_THROW_MESSAGE(job.registerNotificationChannel(nullptr), InvalidValue, L"NULL notification channel passed.");

    const auto channel = makeShared<Channel>();
    job.registerNotificationChannel(channel);
    EXPECT_EQ(job.notificationChannel(0), channel.get());
    EXPECT_TRUE(JobDefinition(job) == job);

    JobDefinition other;
    other.registerNotificationChannel(makeShared<Channel>());
    EXPECT_FALSE(other == job);
    job.clearNotificationChannels();
    EXPECT_EQ(channel.useCount(), 1);
}

TEST(JobDefinition, NewTargetMayTakeTheProductOfTheOneItReplaces)
{
    JobDefinition job;
    const UserProductInfo& old = *job.setupFileBasedTarget(product()).userProductInfo();
    EXPECT_STREQ(job.setupFileBasedTarget(old).userProductInfo()->productUID(), productUID);
}

TEST(MediaSession, SharesAssetsAndCutWithTheHostsJobButNotItsParameters)
{
    auto job = std::make_unique<JobDefinition>(fullJob());
    const MediaSessionGeneric session(*job);
    job->mediaParameters().tapeName(L"Tape");
    inputOf(*job).assetKind(FileBasedAsset::WAVE_MEDIA_ASSET);
    job.reset();

    EXPECT_EQ(session.jobDefinition().mediaParameters().tapeName(), nullptr);
    EXPECT_EQ(session.inputAssetKind(), AssetKind::WAVE_MEDIA_ASSET);
    EXPECT_EQ(session.inputCut()->m_duration.numerator(), 3);
    EXPECT_THROW_MESSAGE(session.getContainer(), NotImplemented, L"implemented for MediaSessionGeneric.");
    EXPECT_EQ(MediaSessionGeneric(JobDefinition()).inputAssetKind(), std::nullopt);
}

TEST(MediaSession, ClosesABoundTargetAndOnlyLogsItsFailure)
{
    const auto target = makeShared<BoundAsset>();
    JobDefinition job;
    job.setTargetMediaAsset(target);
    LogCapture log;

    const IMediaAsset* closedFor = nullptr;
    target->onClose = [&](MediaSessionInternal& session) { closedFor = session.jobDefinition().targetAsset(); };
    MediaSessionGeneric{job};
    EXPECT_EQ(closedFor, target.get());

    target->onClose = [](MediaSessionInternal&) { throw IOError(L"Disk full"); };
    MediaSessionGeneric{job};
    target->onClose = [](MediaSessionInternal&) { throw 1; };
    MediaSessionGeneric{job};
    EXPECT_THAT(log.lines(LogCapture::Level::Error),
                ElementsAre(HasSubstr(L"Disk full"), HasSubstr(L"Unknown exception occurred while updating")));
}
