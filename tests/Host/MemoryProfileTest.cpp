#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/TempDirectory.h"

#include <gmock/gmock.h>

// The memory profiles bound the queues between the threads of a chain. Whatever a codec keeps in flight, every job
// must still run in each of them: the rest of the host tests run again under each profile, and these jobs hold more
// pictures in flight, in the decoder and the encoder's lanes, than the smallest queues count.

namespace {

using namespace TestSupport;
using namespace Vantrel;
using Profile = ChainProcessing::MemoryProfileMode;

class MemoryProfiles : public LibraryTest, public testing::WithParamInterface<Profile> {};

TEST_P(MemoryProfiles, TranscodeWhatTheCodecsHoldMoreOfThanAQueueCounts)
{
    // Long-GOP pictures are decoded several frames behind, and intra encoders code many at once.
    const std::string clip = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 40, .channels = 2});
    for (const char* label : {"ProRes 422-HQ", "AVC-Intra 100 - 1080i/25"}) {
        SCOPED_TRACE(label);
        const TempDirectory folder;
        HostJob job(clip, folder.file("out.mxf"));
        job.memoryProfile = GetParam();
        job.hangInterval = 5'000;
        job.target().videoTemplate(wide(label).c_str());
        job.complete();
        EXPECT_EQ(probe(folder.file("out.mxf"), "stream=nb_read_frames", "-count_frames -select_streams v"), "40");
        EXPECT_EQ(probe(folder.file("out.mxf"), "stream=duration", "-select_streams a:0"), "1.600000");
    }
}

std::string nameOf(const testing::TestParamInfo<Profile>& info)
{
    switch (info.param) {
    case ChainProcessing::MEMORY_PROFILE_MINIMAL: return "Minimal";
    case ChainProcessing::MEMORY_PROFILE_REDUCED: return "Reduced";
    default: return "Default";
    }
}

INSTANTIATE_TEST_SUITE_P(, MemoryProfiles,
                         testing::Values(ChainProcessing::MEMORY_PROFILE_MINIMAL,
                                         ChainProcessing::MEMORY_PROFILE_REDUCED,
                                         ChainProcessing::MEMORY_PROFILE_DEFAULT),
                         nameOf);

} // namespace
