/*
 * Checks that empty stretches in a master clip come out as black pictures and silence while the
 * source's own units stay as they were. Each test writes a clip, edits its AAF in place to put
 * fillers around the essence, runs a host job on the AAF and the atom files, and then compares the
 * packets of the target with the units that were written. The order matters: the AAF must hold the
 * fillers before the job is given it. The expected counts follow from clips of 5 frames with one
 * sound track.
 */
#include "tests/OpAtom/AtomClip.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/TempDirectory.h"

#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Helper.h"
#include "platform/MXF/Metadata/Structural/Packages.h"
#include "platform/MXF/Metadata/Structural/Preface.h"
#include "platform/MXF/Metadata/Structural/Queries.h"

#include <Vantrel/FileBasedAsset.h>

#include <gtest/gtest.h>

#include <set>

// A master clip whose tracks start after a filler, as editors' AAF files give some, rewrapped into a target that
// writes no fillers.

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace Moravel = Moravel14::Zuvo::Generic;
namespace Structural = MXF::SDK::Metadata::Structural;

/// Puts fillers of `ahead` and `behind` frames around the picture and sound of the master clip, as editors' AAF files
/// hold them, and lengthens its timecode by as much.
void fillAroundMasterClip(const std::string& aafPath, const Moravel::MobID& masterMob, std::int64_t ahead,
                          std::int64_t behind = 0)
{
    // A failed assertion here ends only this helper. The test that called it goes on with an AAF
    // that has not been rewritten.
    const auto container = Moravel::CreateHelper(Moravel::ContainerIF::TYPE_AAF).OpenContainer(wide(aafPath));
    ASSERT_NE(container, nullptr);
    Structural::GenericPackage* package =
        Structural::findPreface(container->metadata())->contentStorage()->package(masterMob.umid());
    ASSERT_NE(package, nullptr);
    // The same counts are applied to picture and sound, which works because the clip's sound
    // tracks also have an edit rate of 25, so one edit unit is one frame on either.
    for (Structural::TimelineTrack* track : package->tracks.ofClass<Structural::TimelineTrack>()) {
        Structural::Sequence* sequence = track->sequence();
        ASSERT_NE(sequence, nullptr);
        // The sequence must cover its fillers as well: 5 frames with 3 ahead and none behind
        // become 8. A sequence without a duration counts as 0.
        sequence->duration(ahead + behind + sequence->duration().value_or(0));
        // Fetched before anything is inserted, because a filler ahead takes position 0. It also
        // lends the fillers its data definition, so that they are of the same kind as the track.
        Structural::StructuralComponent* first = sequence->structuralComponent(0);
        // Timecode runs on through the fillers, so its component is stretched to the whole
        // sequence and gets no filler of its own.
        if (dynamic_cast<Structural::TimecodeComponent*>(first)) {
            first->duration(sequence->duration());
            continue;
        }
        // The filler is created in the container's metadata, the same set of objects that the
        // sequence belongs to and that is serialized below.
        const auto filler = [&](std::int64_t frames) -> Structural::Filler& {
            auto& made = container->metadata().create<Structural::Filler>();
            made.dataDefinition(first->dataDefinition());
            made.duration(frames);
            return made;
        };
        // A count of 0 adds no component, so a case with one side empty has no filler of zero
        // length there.
        if (ahead > 0)
            sequence->structuralComponents.insert(0, filler(ahead));
        if (behind > 0)
            sequence->structuralComponents.append(filler(behind));
    }
    Moravel::saveFile(wide(aafPath), container->serialize());
}

// Without a label the job keeps the source's coding: only the filler is coded, as black, and the source's pictures
// pass through unchanged.
TEST(MasterClipFill, RewrapsIntoOP1aWithBlackAndSilenceAheadOfTheSourceAsItIs)
{
    const TempDirectory folder;
    const AtomClip clip = writeAtomClip(folder, 5, 1);
    fillAroundMasterClip(clip.aafPath, clip.masterMob, 3);
    const std::string& aaf = clip.aafPath;
    const std::string target = folder.file("rewrapped.mxf");
    HostJob job("", target);
    FileBasedAsset& input = job.job.setupFileBasedInput();
    input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    input.metaFilePath(wide(aaf).c_str());
    for (const AtomClip::Track& track : clip.tracks)
        input.pushBackMediaFilePath(wide(track.path).c_str());
    job.complete();

    expectPlayableMxf(target);
    const std::vector<std::string> pictures = streamPackets(target, 0);
    // 3 filler frames and 5 of the source.
    ASSERT_EQ(pictures.size(), 8u);
    // A set of the first three packets has one element only if they are identical. That they are
    // black is not decoded here.
    EXPECT_EQ(std::set<std::string>(pictures.begin(), pictures.begin() + 3).size(), 1u) << "one black picture";
    EXPECT_EQ(std::vector<std::string>(pictures.begin() + 3, pictures.end()), clip.tracks[0].units);
    std::string sound;
    for (const std::string& unit : clip.tracks[1].units)
        sound += unit;
    const std::string rewrappedSound = streamBytes(target, 1);
    // This line proves that whatever precedes the source's sound is zero bytes, whatever its
    // length. The next one fixes the length.
    EXPECT_EQ(rewrappedSound, std::string(rewrappedSound.size() - sound.size(), '\0') + sound);
    // 5 units of 3840 bytes are 19200 bytes, and 8 frames need 19200 * 8 / 5 = 30720, which leaves
    // 11520 bytes of silence for the 3 filler frames.
    EXPECT_EQ(rewrappedSound.size(), sound.size() * 8 / 5);
}

// The same of fillers on either side, and of the other coding that an atom clip may hold: the source's pictures pass
// through between black ones, and its sound between silence, each of them in its place.
TEST(MasterClipFill, RewrapsIntoOP1aTheSourceAsItIsBetweenFillersOfEitherSide)
{
    struct Case {
        AtomPicture picture;
        std::int64_t ahead;
        std::int64_t behind;
    };
    // Each coding is tried with a filler on one side only and with fillers of different lengths on
    // both, so that swapping the sides would show.
    const Case cases[] = {
        {AtomPicture::DV50, 0, 2},
        {AtomPicture::DV50, 2, 3},
        {AtomPicture::PrivatelyLabelledVC3, 3, 0},
        {AtomPicture::PrivatelyLabelledVC3, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.picture == AtomPicture::DV50 ? "DV50" : "VC-3") << ", " << c.ahead
                                        << " ahead, " << c.behind << " behind");
        // Each case has a folder of its own, as the target and the AAF have the same names every
        // time.
        const TempDirectory folder;
        const AtomClip clip = writeAtomClip(folder, 5, 1, c.picture);
        fillAroundMasterClip(clip.aafPath, clip.masterMob, c.ahead, c.behind);
        const std::string target = folder.file("rewrapped.mxf");
        HostJob job("", target);
        FileBasedAsset& input = job.job.setupFileBasedInput();
        input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        input.metaFilePath(wide(clip.aafPath).c_str());
        for (const AtomClip::Track& track : clip.tracks)
            input.pushBackMediaFilePath(wide(track.path).c_str());
        job.complete();

        expectPlayableMxf(target);
        const std::vector<std::string> pictures = streamPackets(target, 0);
        const std::size_t ahead = static_cast<std::size_t>(c.ahead);
        // With 2 ahead and 3 behind, 5 + 2 + 3 = 10 pictures are expected.
        ASSERT_EQ(pictures.size(), 5 + ahead + static_cast<std::size_t>(c.behind));
        EXPECT_EQ(std::vector<std::string>(pictures.begin() + c.ahead, pictures.begin() + c.ahead + 5),
                  clip.tracks[0].units);
        // Gathers the packets before and after the source's 5 pictures in one set, so a size of 1
        // also means that both sides use the same black picture.
        std::set<std::string> fill(pictures.begin(), pictures.begin() + c.ahead);
        fill.insert(pictures.begin() + c.ahead + 5, pictures.end());
        EXPECT_EQ(fill.size(), 1u) << "one black picture";

        std::string sound;
        for (const std::string& unit : clip.tracks[1].units)
            sound += unit;
        // 19200 bytes over 5 units give 3840 a frame.
        const std::size_t perUnit = sound.size() / 5;
        const std::string rewrappedSound = streamBytes(target, 1);
        // With 2 ahead and 3 behind this is 7680 zero bytes, the 19200 of the source, and 11520
        // zero bytes. Comparing the whole string checks lengths and places together.
        EXPECT_EQ(rewrappedSound, std::string(perUnit * ahead, '\0') + sound +
                                      std::string(perUnit * static_cast<std::size_t>(c.behind), '\0'));
    }
}

} // namespace
