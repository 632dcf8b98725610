#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/HostSamples.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/ProcessingState.h>

#include <gtest/gtest.h>

#include <filesystem>

// What a job leaves when it fails in one part of its chain while its target is at work.

namespace {

using namespace Vantrel;
using namespace TestSupport;

std::vector<std::string> filesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files.push_back(entry.path().string());
    return files;
}

TEST(FailedJob, LeavesNoFileThatPassesForItsOutputWhenItFailsWhileTheTargetWaitsForUnits)
{
    // The fault comes from the host, at a moment it chooses: once the target has written every unit pushed so far and
    // the job has waited for more. The abort that follows the failure ends the target's inputs under it. A target that
    // took that end for the media's finished its files, an OP-Atom clip with its AAF or Wave files with their true
    // sizes, and the failed job left them as whole outputs.
    const std::shared_ptr<PullingHost> pulled =
        pullAll(op1aClip({.coding = ClipCoding::DV25, .frames = 10, .soundTracks = 2}));
    struct Case {
        AssetKind kind;
        std::size_t pushed;
    };
    for (const auto& [kind, pushed] :
         {Case{AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, 1}, Case{AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, 4},
          Case{AssetKind::WAVE_MEDIA_ASSET, 1}, Case{AssetKind::WAVE_MEDIA_ASSET, 4}}) {
        SCOPED_TRACE(testing::Message() << "target kind " << static_cast<int>(kind) << ", " << pushed << " units");
        const TempDirectory folder;
        const std::string clip = folder.file("Clip01");
        {
            HostJob job;
            ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
                reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
            FileBasedAsset& target = job.job.setupFileBasedTarget(testProduct());
            target.assetKind(kind);
            if (kind == AssetKind::WAVE_MEDIA_ASSET) {
                std::filesystem::create_directory(clip);
                target.pushBackMediaFilePath(wide(clip + "/track%d.wav").c_str());
            } else {
                target.metaFilePath(wide(clip).c_str());
                target.pushBackMediaFilePath(wide(clip).c_str());
            }
            pushFirst(input, pulled->units, pushed);
            bool faulted = false;
            // The job is told of a stall once it has waited for the host that long.
            job.hangInterval = 500;
            job.afterState = [&] {
                const bool waits = job.states.back() == ProcessingState::STALLED_IN_READER;
                if (!faulted && waits && !job.progress.empty() && job.progress.back() == pushed) {
                    faulted = true;
                    throw Exceptions::IOError(L"The host's own fault.", __FILE__, __LINE__);
                }
            };
            EXPECT_THROW_MESSAGE(job.run(), Exceptions::BaseException, L"The host's own fault.");
            EXPECT_TRUE(faulted);
        }
        EXPECT_EQ(filesUnder(clip), std::vector<std::string>{}) << "the job is gone, and so is its target";
    }
}

} // namespace
