#include "tests/OpAtom/AtomClip.h"
#include "tests/Support/Command.h"
#include "tests/Support/CompositionAAF.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/FileBasedAsset.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

// A simple-sequence composition of two OP-Atom clips, rendered into an OP1a file.

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace Moravel = Moravel14::Zuvo::Generic;

TEST(SequencePlayback, RendersFillAndBothClipsToTheFrame)
{
    const TempDirectory folder;
    const AtomClip a = writeAtomClip(folder, 25, 1);
    const AtomClip b = writeAtomClip(folder, 25, 1);
    constexpr std::int64_t samplesPerFrame = 1920;
    // 10 frames of fill, frames 5 to 24 of the first clip, all of the second.
    Moravel::Composition edit{.name = L"Edit"};
    edit.tracks.push_back(
        {Moravel::TrackKind::Picture,
         25,
         {Moravel::MediaSegment::filler(10), playedClip(a.masterMob, 1, 5, 20), playedClip(b.masterMob, 1, 0, 25)}});
    edit.tracks.push_back({Moravel::TrackKind::Sound,
                           48000,
                           {Moravel::MediaSegment::filler(10 * samplesPerFrame),
                            playedClip(a.masterMob, 2, 5 * samplesPerFrame, 20 * samplesPerFrame),
                            playedClip(b.masterMob, 2, 0, 25 * samplesPerFrame)}});
    edit.timecode = Moravel::TimeCode(25, false, 3600 * 25);
    const std::string aaf = folder.file("edit.aaf");
    saveCompositionAAF(aaf, {a.filelist.get(), b.filelist.get()}, edit);

    HostJob job("", folder.file("played.mxf"));
    FileBasedAsset& input = job.job.setupFileBasedInput();
    input.assetKind(AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET);
    input.metaFilePath(wide(aaf).c_str());
    job.target().videoTemplate(L"DV-based 50 - 576i/25");
    job.target().audioTemplate(L"PCM");
    job.complete();

    const std::string played = folder.file("played.mxf");
    expectPlayableMxf(played);
    const std::vector<std::string> pictures = streamPackets(played, 0);
    ASSERT_EQ(pictures.size(), 55u);
    EXPECT_EQ(std::set<std::string>(pictures.begin(), pictures.begin() + 10).size(), 1u) << "one black picture";
    // Both clips hold the same pictures, which the mezzanine codes anew.
    std::vector<std::size_t> expected;
    for (std::size_t frame = 5; frame < 25; ++frame)
        expected.push_back(frame);
    for (std::size_t frame = 0; frame < 25; ++frame)
        expected.push_back(frame);
    const std::vector<std::string> grey = greyPictures(played);
    EXPECT_EQ(nearestPictures({grey.begin() + 10, grey.end()}, greyPictures(a.tracks[0].path)), expected);

    std::string sound;
    for (std::size_t unit = 5; unit < 25; ++unit)
        sound += a.tracks[1].units[unit];
    for (const std::string& unit : b.tracks[1].units)
        sound += unit;
    const std::string playedSound = streamBytes(played, 1);
    ASSERT_EQ(playedSound.size(), 10 * samplesPerFrame * 2 + sound.size());
    EXPECT_EQ(playedSound.find_first_not_of('\0'), std::size_t(10 * samplesPerFrame * 2)) << "silence during the fill";
    EXPECT_TRUE(playedSound.ends_with(sound));
}

} // namespace
