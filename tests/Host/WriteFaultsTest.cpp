#include "tests/Support/ExpectThrow.h"
#include "tests/Support/FaultyDisk.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/ChainManager.h>
#include <Vantrel/Features.h>
#include <Vantrel/IEventNotifier.h>
#include <Vantrel/IOFactory.h>
#include <Vantrel/InFileEditTargetAsset.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string_view>
#include <typeinfo>

// A full disk, or a write-back that fails, must fail the job with an IOError and leave its source as it was.

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace Features = Utilities::Features;

/// The folders of one job: `out` is on the faulty disk, `scratch` is not.
struct Folders {
    TempDirectory out;
    TempDirectory scratch;
};

std::string dvClip()
{
    return op1aClip({.coding = ClipCoding::DV25, .frames = 12, .channels = 2});
}

/// Sets a job up and gives the path of its source.
using SetUp = std::string (*)(std::optional<HostJob>& job, const Folders& folders);

std::string toOp1a(std::optional<HostJob>& job, const Folders& folders)
{
    job.emplace(dvClip(), folders.out.file("out.mxf"));
    return dvClip();
}

std::string toOpAtom(std::optional<HostJob>& job, const Folders& folders)
{
    const std::string clipFolder = folders.out.file("Clip01");
    job.emplace(dvClip(), clipFolder);
    job->target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    job->target().metaFilePath(wide(clipFolder).c_str());
    return dvClip();
}

/// Into a clip folder that the host has made, which stays when the job fails.
std::string toOpAtomInAFolderOfTheHost(std::optional<HostJob>& job, const Folders& folders)
{
    std::filesystem::create_directory(folders.out.file("Clip01"));
    return toOpAtom(job, folders);
}

std::string toWave(std::optional<HostJob>& job, const Folders& folders)
{
    job.emplace(dvClip(), folders.out.file("out_%d.wav"));
    job->target().assetKind(AssetKind::WAVE_MEDIA_ASSET);
    return dvClip();
}

std::string toIMF(std::optional<HostJob>& job, const Folders& folders)
{
    // IMF sound track files take their channel labels from the physical source tracks that the library names.
    const std::string source =
        withPhysicalSource(op1aClip({.coding = ClipCoding::ProRes,
                                     .frames = 3,
                                     .bits = 24,
                                     .options = "-s 1920x1080 -aspect 16:9 -color_primaries bt709 -color_trc bt709 "
                                                "-color_range tv -colorspace bt709 "}),
                           folders.scratch.file("source.mxf"));
    job.emplace(source, folders.out.path());
    job->target().assetKind(AssetKind::IMF_MEDIA_ASSET);
    return source;
}

std::string editInPlace(std::optional<HostJob>& job, const Folders& folders)
{
    const std::string edited = folders.out.file("edited.mxf");
    std::filesystem::copy_file(op1aClip({.coding = ClipCoding::DV25, .frames = 30, .channels = 2}), edited);
    job.emplace(dvClip());
    IInFileEditTargetAsset& asset = job->job.setupInFileEditTarget(testProduct());
    asset.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    asset.pushBackMediaFilePath(wide(edited).c_str());
    asset.setEditStartPosition({0, 1});
    return dvClip();
}

enum class Moment {
    AtTheStart,    ///< Nothing fits.
    InTheMiddle,   ///< Half of what the job writes fits.
    AtTheLastByte, ///< All but one byte fits.
    AfterOneFile,  ///< The largest file of the job fits whole, and the others must make do with what is left.
    OnClosing,     ///< Every byte is written, and the write-back that `fsync` and `close` report fails.
};

struct Case {
    const char* name;
    SetUp setUp;
    Moment moment;
};

std::string showName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

void PrintTo(const Case& faultCase, std::ostream* stream)
{
    *stream << faultCase.name;
}

class WriteFault : public LibraryTest, public testing::WithParamInterface<Case> {
protected:
    const ScopedFeature m_imf{Features::ENABLE_IMF};
    const ScopedFeature m_labels{Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019};
};

struct CleanRun {
    std::uint64_t written; ///< Every byte that the job writes, some of them more than once.
    std::uint64_t largest; ///< The length of its largest file.
};

/// What the job writes when nothing fails.
CleanRun bytesOfCleanRun(SetUp setUp)
{
    const Folders folders;
    std::optional<HostJob> job;
    setUp(job, folders);
    const FaultyDisk disk(folders.out.path());
    job->complete();
    std::uint64_t largest = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folders.out.path())) {
        if (entry.is_regular_file())
            largest = std::max<std::uint64_t>(largest, entry.file_size());
    }
    return {disk.written(), largest};
}

TEST_P(WriteFault, FailsTheJobWithAnIOErrorAndLeavesTheSourceAsItWas)
{
    const Case& faultCase = GetParam();
    const CleanRun clean = faultCase.moment == Moment::AtTheStart ? CleanRun{} : bytesOfCleanRun(faultCase.setUp);

    const Folders folders;
    std::optional<HostJob> job;
    const std::string source = faultCase.setUp(job, folders);
    const std::string sourceBytes = readFile(source);
    {
        FaultyDisk disk(folders.out.path());
        // As on a real disk, the files that the failed job removes make room again for whatever it writes after.
        disk.freeRoomOnRemoval();
        switch (faultCase.moment) {
        case Moment::AtTheStart: disk.fillAfter(0); break;
        case Moment::InTheMiddle: disk.fillAfter(clean.written / 2); break;
        case Moment::AtTheLastByte: disk.fillAfter(clean.written - 1); break;
        case Moment::AfterOneFile: disk.fillAfter(clean.largest); break;
        case Moment::OnClosing: disk.failClosing(); break;
        }
        try {
            job->run();
            ADD_FAILURE() << "the job did not fail";
        } catch (const Exceptions::IOError& failure) {
            // The target's failure, which the input that the job reads does not lead.
            EXPECT_FALSE(std::wstring_view(failure.message()).starts_with(L"'" + wide(source) + L"'"))
                << narrow(failure.message());
            // The system's own reason, which is what tells an operator what to do about it.
            if (faultCase.moment != Moment::OnClosing) {
                EXPECT_NE(narrow(failure.message()).find("No space left on device"), std::string::npos)
                    << narrow(failure.message());
            }
            // A temporary file is named with the file that it stands for.
            if (const std::string message = narrow(failure.message()); message.find("/.") != std::string::npos) {
                EXPECT_NE(message.find(".aaf'"), std::string::npos) << message;
            }
            // The write of essence that failed first, and not a temporary file written as the job tidied up after it.
            if (faultCase.moment == Moment::InTheMiddle) {
                const std::string message = narrow(failure.message());
                const std::size_t named = message.find(folders.out.path() + "/");
                EXPECT_NE(named, std::string::npos) << message;
                EXPECT_EQ(message.find("/.", named), std::string::npos) << message;
            }
        } catch (const Exceptions::BaseException& other) {
            ADD_FAILURE() << "the job failed with " << typeid(other).name() << ": " << narrow(other.message());
        }
        EXPECT_GT(disk.failures(), 0);
        job.reset();
    }
    EXPECT_TRUE(readFile(source) == sourceBytes) << "the source changed";
    // What the failed job made is gone; a file edited in place is the master itself, and the host's folder stays.
    std::vector<std::string> left;
    if (faultCase.setUp == editInPlace)
        left = {"edited.mxf"};
    if (faultCase.setUp == toOpAtomInAFolderOfTheHost)
        left = {"Clip01"};
    EXPECT_EQ(entriesBelow(folders.out.path()), left);
}

#define VANTREL_FAULT_CASES(format, setUp)                                                                             \
    Case{#format "AtTheStart", setUp, Moment::AtTheStart}, Case{#format "InTheMiddle", setUp, Moment::InTheMiddle},    \
        Case{#format "AtTheLastByte", setUp, Moment::AtTheLastByte}, Case                                              \
    {                                                                                                                  \
#format "OnClosing", setUp, Moment::OnClosing                                                                  \
    }

INSTANTIATE_TEST_SUITE_P(Targets, WriteFault,
                         testing::Values(VANTREL_FAULT_CASES(OP1a, toOp1a), VANTREL_FAULT_CASES(OpAtom, toOpAtom),
                                         VANTREL_FAULT_CASES(OpAtomInAFolderOfTheHost, toOpAtomInAFolderOfTheHost),
                                         VANTREL_FAULT_CASES(Wave, toWave), VANTREL_FAULT_CASES(IMF, toIMF),
                                         VANTREL_FAULT_CASES(InPlaceEdit, editInPlace),
                                         Case{"OP1aAfterOneFile", toOp1a, Moment::AfterOneFile},
                                         Case{"OpAtomAfterOneFile", toOpAtom, Moment::AfterOneFile},
                                         Case{"WaveAfterOneFile", toWave, Moment::AfterOneFile},
                                         Case{"IMFAfterOneFile", toIMF, Moment::AfterOneFile}),
                         showName);

using ReservedSpace = LibraryTest;

TEST_F(ReservedSpace, ADiskWithoutRoomForTheHeadersReserveFailsTheJobBeforeItsEssence)
{
    // The flavour reserves megabytes of header space, which the job writes over only at its end.
    const Folders folders;
    HostJob job(op1aClip({.coding = ClipCoding::AVCIntra100, .frames = 2, .soundTracks = 0}),
                folders.out.file("out.mxf"));
    std::uint64_t writtenWhenFull = 0;
    {
        FaultyDisk disk(folders.out.path());
        disk.fillAfter(4 << 20);
        try {
            job.run();
            ADD_FAILURE() << "the job did not fail";
        } catch (const Exceptions::IOError& failure) {
            EXPECT_NE(narrow(failure.message()).find("No space left on device"), std::string::npos)
                << narrow(failure.message());
        }
        writtenWhenFull = disk.written();
    }
    // No more than the header's start: not one picture, which takes some 450 kB.
    EXPECT_LT(writtenWhenFull, 64u << 10);
    EXPECT_EQ(entriesBelow(folders.out.path()), std::vector<std::string>{});
}

/// Lowers the process's limit of file size, as `ulimit -f` does, for as long as it lives, and ignores the signal that
/// a write past it would raise, as a host under such a limit must.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes) : m_signal(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        const rlimit lowered{bytes, m_limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_limit{};
    void (*m_signal)(int);
};

/// Keeps the media files of every location that the job announces.
class LocationListener final : public IEventNotifier {
public:
    void onProgress(const IProgress&, Core::Int64) override {}
    void onWarning(const IWarning&) override {}
    void onStateUpdate(const ProcessingState&) override {}
    void onMediaAssetLocationChanged(const FileBasedAsset& asset) override
    {
        for (std::size_t file = 0; file < asset.mediaFilePathsCount(); ++file)
            announced.push_back(narrow(asset.mediaFilePath(file)));
    }

    std::vector<std::string> announced;
};

using FailedClip = LibraryTest;

TEST_F(FailedClip, TellsTheHostOfNoFinishedClipThatTheFailedJobRemoves)
{
    // A picture atom larger than the limit fails as it is written, while the AAF of the clip still fits: the target
    // finishes the clip on its way out and the failed job then removes it, so the host must not hear of it at its
    // final place.
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = 12, .channels = 2});
    const TempDirectory folder;
    const std::string clip = folder.file("Clip01");
    LocationListener listener;
    {
        JobDefinition job;
        FileBasedAsset& input = job.setupFileBasedInput();
        input.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        input.pushBackMediaFilePath(wide(source).c_str());
        FileBasedAsset& target = job.setupFileBasedTarget(testProduct());
        target.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        target.metaFilePath(wide(clip).c_str());
        target.pushBackMediaFilePath(wide(clip).c_str());
        IOFactory& factory = IOFactory::getInstance();
        const MediaSession_ptr session = factory.createMediaSession(job);
        const ChainManager_ptr manager = factory.createChainManager(*session, L"limited");
        manager->setEventNotifier(&listener, 60'000, 10);
        const FileSizeLimit limit(1 << 20);
        EXPECT_THROW_MESSAGE(manager->run(), Exceptions::IOError, L"File too large");
    }
    EXPECT_EQ(entriesBelow(folder.path()), std::vector<std::string>{});
    for (const std::string& file : listener.announced)
        EXPECT_EQ(std::filesystem::path(file).parent_path().filename(), "Creating") << "announced " << file;
}

} // namespace
