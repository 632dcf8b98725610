#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/MxfLayout.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/FileBasedAsset.h>

#include <gtest/gtest.h>

// A long-GOP cut rewrapped to OP1a starts at the key picture before the cut; what a player plays of each sound track
// must still be the source's sound of the cut.

namespace {

using namespace TestSupport;
using Vantrel::AssetKind;

constexpr int cutStart = 17;
constexpr int cutLength = 10;
constexpr std::size_t bytesPerFrame = 1920 * 4;

struct CutCase {
    std::string name;
    ClipCoding coding;
    bool throughOpAtom;
};

std::string showName(const testing::TestParamInfo<CutCase>& info)
{
    return info.param.name;
}

/// The source's clip rewrapped by our own writer into OP-Atom files, returned in the order of the tracks.
std::vector<std::string> opAtomClipOf(const std::string& source, const TempDirectory& folder)
{
    const std::string clipFolder = folder.file("Clip01");
    HostJob job(source, clipFolder);
    job.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    job.target().metaFilePath(wide(clipFolder).c_str());
    job.complete();
    return job.writtenFiles();
}

class LongGOPCut : public testing::TestWithParam<CutCase> {};

TEST_P(LongGOPCut, PlaysTheCutsSoundOnEveryTrackOfTheRewrappedFile)
{
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = GetParam().coding, .frames = 30, .soundTracks = 2});
    const std::string target = folder.file("cut.mxf");
    HostJob job(GetParam().throughOpAtom ? "" : source, target);
    if (GetParam().throughOpAtom) {
        const std::vector<std::string> files = opAtomClipOf(source, folder);
        Vantrel::FileBasedAsset& input = job.job.setupFileBasedInput();
        input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        input.metaFilePath(wide(folder.file("Clip01/Clip01.aaf")).c_str());
        for (const std::string& file : files)
            input.pushBackMediaFilePath(wide(file).c_str());
    }
    job.cut({cutStart, 25}, {cutLength, 25});
    job.complete();
    expectDecodableMxf(target);

    const std::vector<std::string> sourceSound = soundChannels(source);
    const std::vector<std::string> played = playedSoundChannels(target);
    ASSERT_EQ(played.size(), 2u);
    for (std::size_t channel = 0; channel < played.size(); ++channel) {
        const std::string cut = sourceSound.at(channel).substr(cutStart * bytesPerFrame, cutLength * bytesPerFrame);
        // How long a file plays is not in question here, only that each track plays the cut's sound from its start.
        EXPECT_TRUE(played[channel].substr(0, cut.size()) == cut)
            << "track " << channel << ": " << played[channel].size() << " bytes played for " << cut.size();
    }
}

using enum ClipCoding;

INSTANTIATE_TEST_SUITE_P(FfmpegClips, LongGOPCut,
                         testing::Values(CutCase{"MPEG2FromOP1a", MPEG2HD422, false},
                                         CutCase{"AVCFromOP1a", AVCLongGOP, false},
                                         CutCase{"MPEG2FromOpAtom", MPEG2HD422, true},
                                         CutCase{"AVCFromOpAtom", AVCLongGOP, true}),
                         showName);

} // namespace
