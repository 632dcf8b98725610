/*
 * Runs the jobs of one table alone and then side by side, and compares the bytes of their streams.
 * `setUp` turns a table row into a ready job, and `essenceOf` reads back what that job wrote, so
 * the runs alone supply the reference for the runs at once. The second test repeats the first row
 * over many stops and starts of the library and compares the counts of threads and descriptors in
 * /proc/self with those taken after one job.
 */
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

// Jobs that run side by side in one process, and many jobs and start-ups in a row.

namespace {

using namespace TestSupport;
using namespace Vantrel;

struct LoadJob {
    const char* name;
    Clip clip;
    AssetKind target;
    const char* output;
    const wchar_t* videoLabel = L"";
    bool cut = false;
};

const std::vector<LoadJob>& loadJobs()
{
    static const std::vector<LoadJob> jobs = {
        {"DV rewrap",
         {.coding = ClipCoding::DV25, .frames = 50, .channels = 2},
         AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET,
         "out.mxf"},
        {"DV cut",
         {.coding = ClipCoding::DV25, .frames = 50, .channels = 2},
         AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET,
         "out.mxf",
         L"",
         true},
        {"DV to Wave",
         {.coding = ClipCoding::DV25, .frames = 50, .channels = 2},
         AssetKind::WAVE_MEDIA_ASSET,
         "out_%d.wav"},
        {"DV to OP-Atom",
         {.coding = ClipCoding::DV25, .frames = 50},
         AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET,
         "Clip01"},
        {"DV to IMX",
         {.coding = ClipCoding::DV25, .frames = 25},
         AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET,
         "out.mxf",
         L"IMX 50 - 576i/25"},
        {"DV50 rewrap", {.coding = ClipCoding::DV50, .frames = 25}, AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf"},
        {"DV50 cut to Wave",
         {.coding = ClipCoding::DV50, .frames = 25, .channels = 2},
         AssetKind::WAVE_MEDIA_ASSET,
         "out_%d.wav",
         L"",
         true},
        {"DV with four sound tracks",
         {.coding = ClipCoding::DV25, .frames = 40, .soundTracks = 4},
         AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET,
         "out.mxf"},
    };
    return jobs;
}

// The job writes below `folder`, so the caller keeps the folder for as long as it uses the job or
// its files.
std::unique_ptr<HostJob> setUp(const LoadJob& load, const TempDirectory& folder)
{
    const std::string output = folder.file(load.output);
    auto job = std::make_unique<HostJob>(op1aClip(load.clip), output);
    job->target().assetKind(load.target);
    if (load.target == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
        job->target().metaFilePath(wide(output).c_str());
    // The label is never null: its default is an empty string, whose first character is the
    // terminator, and then both templates stay unset.
    if (*load.videoLabel) {
        job->target().videoTemplate(load.videoLabel);
        job->target().audioTemplate(L"PCM");
    }
    // Start and length in seconds: at 25 frames per second, 15 frames from frame 5 on, which fits
    // the shortest clip that is cut, of 25 frames.
    if (load.cut)
        job->cut({1, 5}, {3, 5});
    job->manager();
    return job;
}

/// The bytes of every stream of every file that the job wrote, as ffmpeg reads them.
std::vector<std::string> essenceOf(HostJob& job)
{
    std::vector<std::string> essence;
    for (const std::string& file : job.writtenFiles()) {
        const int streams = std::stoi(probe(file, "format=nb_streams"));
        for (int stream = 0; stream < streams; ++stream)
            essence.push_back(streamBytes(file, stream));
    }
    return essence;
}

std::size_t entriesIn(const char* folder)
{
    // A default-constructed iterator is the end. Listing /proc/self/fd opens a descriptor that is
    // counted too, but equally in each count, so comparisons hold.
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

TEST(Load, EightDifferentJobsAtOnceWriteTheEssenceThatEachWritesAlone)
{
    startLibrary();
    const std::vector<LoadJob>& loads = loadJobs();
    std::vector<std::vector<std::string>> alone;
    for (const LoadJob& load : loads) {
        SCOPED_TRACE(load.name);
        const TempDirectory folder;
        const std::unique_ptr<HostJob> job = setUp(load, folder);
        job->complete();
        alone.push_back(essenceOf(*job));
        // Without this, two empty results would compare equal below.
        ASSERT_FALSE(alone.back().empty()) << load.name;
    }

    // Declared before the jobs, so that the folders are destroyed after them.
    std::vector<std::unique_ptr<TempDirectory>> folders;
    std::vector<std::unique_ptr<HostJob>> jobs;
    for (const LoadJob& load : loads) {
        folders.push_back(std::make_unique<TempDirectory>());
        jobs.push_back(setUp(load, *folders.back()));
    }
    // Sized before the threads start: each writes only its own element, so nothing is reallocated
    // and no lock is needed.
    std::vector<HostJob::Result> results(jobs.size());
    {
        // A jthread joins in its destructor, so the end of this block waits for every job before a
        // result is read.
        std::vector<std::jthread> threads;
        for (std::size_t index = 0; index < jobs.size(); ++index)
            threads.emplace_back([&, index] { results[index] = jobs[index]->run(); });
    }
    for (std::size_t index = 0; index < jobs.size(); ++index) {
        EXPECT_EQ(results[index], HostJob::Result::CONVERSION_COMPLETED) << loads[index].name;
        EXPECT_TRUE(essenceOf(*jobs[index]) == alone[index]) << loads[index].name;
    }
}

TEST(Load, LeavesNoThreadOrOpenFileAfterManyJobsAndStartUps)
{
    const LoadJob& load = loadJobs().front();
    const auto runOnce = [&] {
        const TempDirectory folder;
        setUp(load, folder)->complete();
    };
    startLibrary();
    // What the first job sets up once and keeps belongs in the counts that follow.
    runOnce();
    const std::size_t threads = entriesIn("/proc/self/task");
    const std::size_t descriptors = entriesIn("/proc/self/fd");

    for (int cycle = 0; cycle < 10; ++cycle) {
        for (int job = 0; job < 5; ++job)
            runOnce();
        stopLibrary();
        startLibrary();
    }
    // Brings the process to the state of the first counts: library started, one job run since.
    runOnce();
    EXPECT_EQ(entriesIn("/proc/self/task"), threads);
    EXPECT_EQ(entriesIn("/proc/self/fd"), descriptors);
}

} // namespace
