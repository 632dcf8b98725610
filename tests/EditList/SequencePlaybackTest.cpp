/*
 * Renders compositions of OP-Atom clips through a host job and compares the output with the units
 * that the atoms hold. A test writes the atoms, lays them out on tracks, saves these as an AAF,
 * points a job at it and runs the job; the played file is then read back as packets, sound bytes
 * or decoded pictures. Picture segments count frames and sound segments count samples, so each
 * place on a sound track is a frame number times samplesPerFrame. Tests of refusals and failures
 * look at the message and at what is left on the disk.
 */
#include "tests/OpAtom/AtomClip.h"
#include "tests/Support/Command.h"
#include "tests/Support/CompositionAAF.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/FaultyDisk.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/Probe.h"
#include "tests/Support/TempDirectory.h"

#include "EditList/EditSourceID.h"
#include "EditList/NetworkLocatorMapParser.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Descriptors/Descriptors.h"
#include "platform/AAF/Helper.h"
#include "platform/MXF/Metadata/Structural/Queries.h"

#include <Vantrel/FileBasedAsset.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

// A simple-sequence composition of two OP-Atom clips, rendered into an OP1a file.

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace Moravel = Moravel14::Zuvo::Generic;
namespace Structural = MXF::SDK::Metadata::Structural;

// One picture at 25 per second lasts 48000 / 25 = 1920 samples. A sample takes two bytes in the
// sound compared here, so byte positions below are frames times 1920 times 2.
constexpr std::int64_t samplesPerFrame = 1920;

/// A job that renders the composition into an OP1a file of PCM sound and, unless told otherwise, DV-based pictures.
void setUpSequenceJob(HostJob& job, const std::string& aaf, const wchar_t* video = L"DV-based 50 - 576i/25",
                      const std::string& locatorMap = "")
{
    FileBasedAsset& input = job.job.setupFileBasedInput();
    input.assetKind(AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET);
    input.metaFilePath(wide(aaf).c_str());
    // The locator map travels as the media file of the input, of which a simple sequence may have
    // only one. Without a map the list stays empty.
    if (!locatorMap.empty())
        input.pushBackMediaFilePath(wide(locatorMap).c_str());
    job.target().videoTemplate(video);
    job.target().audioTemplate(L"PCM");
}

/// Takes the locators out of one file mob of an AAF, as writers leave it that do not know where the media lies, and
/// puts `locators` in their place.
void replaceLocators(const std::string& aaf, const MXF::SDK::Types::UMID32& fileMob,
                     const std::vector<std::wstring>& locators)
{
    // The preface and the package found below belong to the container, so it must stay alive until
    // the changed metadata is serialized.
    const auto container = Moravel::CreateHelper(Moravel::ContainerIF::TYPE_AAF).OpenContainer(wide(aaf));
    // A failed ASSERT leaves only this helper: the calling test goes on, with the AAF unchanged
    // but the failure recorded.
    ASSERT_NE(container, nullptr);
    Structural::Preface& preface = *Structural::findPreface(container->metadata());
    auto* package = dynamic_cast<Structural::SourcePackage*>(preface.contentStorage()->package(fileMob));
    ASSERT_NE(package, nullptr);
    package->descriptor()->locators.removeAll();
    for (const std::wstring& locator : locators)
        Moravel::Descriptors::addLocator(*package->descriptor(), locator);
    // Writes over the AAF that was opened, so a job set up with the same path sees the new
    // locators.
    Moravel::saveFile(wide(aaf), container->serialize());
}

void dropLocators(const std::string& aaf, const MXF::SDK::Types::UMID32& fileMob, const std::wstring& locator = L"")
{
    replaceLocators(aaf, fileMob, locator.empty() ? std::vector<std::wstring>() : std::vector{locator});
}

/// Renders the composition of one clip into an OP1a file that others play, and gives its path.
std::string playedComposition(const TempDirectory& folder, const AtomClip& clip, const Moravel::Composition& edit)
{
    // Both file names are fixed, so a second call with the same folder would replace the files of
    // the first.
    const std::string aaf = folder.file("edit.aaf");
    saveCompositionAAF(aaf, {clip.filelist.get()}, edit);
    const std::string played = folder.file("played.mxf");
    HostJob job("", played);
    setUpSequenceJob(job, aaf);
    job.complete();
    expectPlayableMxf(played);
    return played;
}

TEST(SequencePlayback, RendersFillAndBothClipsToTheFrame)
{
    // The clips have 25 frames each. Fill of 10, 20 frames of the first clip and all of the second
    // add up to the 55 pictures expected.
    const TempDirectory folder;
    const AtomClip a = writeAtomClip(folder, 25, 1);
    const AtomClip b = writeAtomClip(folder, 25, 1);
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
    // The timecode starts at frame 3600 * 25 = 90000, which is one hour at 25 frames a second.
    edit.timecode = Moravel::TimeCode(25, false, 3600 * 25);
    const std::string aaf = folder.file("edit.aaf");
    saveCompositionAAF(aaf, {a.filelist.get(), b.filelist.get()}, edit);

    HostJob job("", folder.file("played.mxf"));
    setUpSequenceJob(job, aaf);
    job.complete();

    const std::string played = folder.file("played.mxf");
    expectPlayableMxf(played);
    const std::vector<std::string> pictures = streamPackets(played, 0);
    ASSERT_EQ(pictures.size(), 55u);
    // A set keeps equal packets once, so a size of 1 means that the ten pictures of the fill are
    // identical.
    EXPECT_EQ(std::set<std::string>(pictures.begin(), pictures.begin() + 10).size(), 1u) << "one black picture";
    // The label is the clips' own coding, so their pictures pass through as they are, and keep their field order.
    std::vector<std::string> expected(a.tracks[0].units.begin() + 5, a.tracks[0].units.end());
    expected.insert(expected.end(), b.tracks[0].units.begin(), b.tracks[0].units.end());
    // Compared inside EXPECT_TRUE, so a mismatch reports a plain false and does not print the
    // bytes of 45 coded pictures.
    EXPECT_TRUE(std::vector(pictures.begin() + 10, pictures.end()) == expected);
    EXPECT_EQ(probe(played, "stream=field_order", "-select_streams v"), "bb");

    std::string sound;
    for (std::size_t unit = 5; unit < 25; ++unit)
        sound += a.tracks[1].units[unit];
    for (const std::string& unit : b.tracks[1].units)
        sound += unit;
    const std::string playedSound = streamBytes(played, 1);
    // The fill takes 10 * 1920 * 2 = 38400 bytes. The next check wants the first byte other than
    // zero at exactly that offset, so the clip's sound may begin neither early nor late.
    ASSERT_EQ(playedSound.size(), 10 * samplesPerFrame * 2 + sound.size());
    EXPECT_EQ(playedSound.find_first_not_of('\0'), std::size_t(10 * samplesPerFrame * 2)) << "silence during the fill";
    EXPECT_TRUE(playedSound.ends_with(sound));
}

TEST(SequencePlayback, PlaysOnWhileTheHostChangesTheMemoryProfileOfItsSections)
{
    const TempDirectory folder;
    const AtomClip a = writeAtomClip(folder, 25, 1);
    Moravel::Composition edit{.name = L"Edit"};
    edit.tracks.push_back(
        {Moravel::TrackKind::Picture,
         25,
         {playedClip(a.masterMob, 1, 0, 10), Moravel::MediaSegment::filler(5), playedClip(a.masterMob, 1, 10, 15)}});
    edit.tracks.push_back(
        {Moravel::TrackKind::Sound,
         48000,
         {playedClip(a.masterMob, 2, 0, 10 * samplesPerFrame), Moravel::MediaSegment::filler(5 * samplesPerFrame),
          playedClip(a.masterMob, 2, 10 * samplesPerFrame, 15 * samplesPerFrame)}});
    const std::string aaf = folder.file("edit.aaf");
    saveCompositionAAF(aaf, {a.filelist.get()}, edit);

    HostJob job("", folder.file("played.mxf"));
    setUpSequenceJob(job, aaf);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t reports = 0;
    bool ended = false;
    // Called while the job runs and handled by another thread, so the count changes under the
    // mutex. It only counts and wakes the host, which makes the change of profile itself.
    job.afterProgress = [&] {
        const std::lock_guard lock(mutex);
        ++reports;
        changed.notify_all();
    };
    job.manager(); // Made before the host's thread may ask for it.
    // The host moves through the profiles at each report, as the sections' chains start and run.
    std::thread host([&] {
        using enum ChainProcessing::MemoryProfileMode;
        // Remembers the count already handled. Reports that come while the host is busy are not
        // lost: the count is then above `seen`, and the next wait returns at once, once for all of
        // them.
        std::size_t seen = 0;
        for (std::size_t step = 0;; ++step) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return ended || reports > seen; });
            // Looked at before the reports, so the thread ends even when some are still unhandled
            // and does not call the manager after the job is done.
            if (ended)
                return;
            seen = reports;
            // Released before the manager is called. With the lock held, a progress report would
            // have to wait for that call, and if the call waited for the rendering in turn,
            // neither could go on.
            lock.unlock();
            // The profiles go round as minimal, default, reduced and again minimal, so the mode
            // differs from one step to the next.
            job.manager().setMemoryProfileMode(
                std::array{MEMORY_PROFILE_MINIMAL, MEMORY_PROFILE_DEFAULT, MEMORY_PROFILE_REDUCED}[step % 3]);
        }
    });
    job.complete();
    {
        // Set under the mutex, so the change cannot fall between the host's test of the condition
        // and its sleep, where the notification would be missed.
        const std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    }
    // The thread refers to the job and to the locals above, so it must have ended before they go.
    // Destroying a std::thread that was not joined would also end the program.
    host.join();

    expectPlayableMxf(folder.file("played.mxf"));
    // Ten frames, five of fill and fifteen more make 30: no picture is lost or doubled where the
    // sections meet.
    EXPECT_EQ(streamPackets(folder.file("played.mxf"), 0).size(), 30u);
}

TEST(SequencePlayback, EndsTheFillOfEachTrackWhereThatTracksClipBegins)
{
    // Pictures last 10 + 20 = 30 frames and sound 4 + 25 = 29, so the tracks differ both where
    // their fill ends and where they end.
    const TempDirectory folder;
    const AtomClip a = writeAtomClip(folder, 25, 1);
    // Fillers that start together on both tracks and end apart: 10 frames of picture, 4 of sound.
    Moravel::Composition edit{.name = L"Edit"};
    edit.tracks.push_back(
        {Moravel::TrackKind::Picture, 25, {Moravel::MediaSegment::filler(10), playedClip(a.masterMob, 1, 5, 20)}});
    edit.tracks.push_back(
        {Moravel::TrackKind::Sound,
         48000,
         {Moravel::MediaSegment::filler(4 * samplesPerFrame), playedClip(a.masterMob, 2, 0, 25 * samplesPerFrame)}});

    const std::string played = playedComposition(folder, a, edit);
    const std::vector<std::string> grey = greyPictures(played);
    ASSERT_EQ(grey.size(), 30u);
    std::vector<std::size_t> expected;
    for (std::size_t frame = 5; frame < 25; ++frame)
        expected.push_back(frame);
    // Each decoded picture is matched with the nearest one of the atom, and the indexes must run
    // from 5 to 24. This finds a shifted or repeated frame and does not depend on the coded bytes
    // being equal.
    EXPECT_EQ(nearestPictures({grey.begin() + 10, grey.end()}, greyPictures(a.tracks[0].path)), expected);

    std::string sound;
    for (const std::string& unit : a.tracks[1].units)
        sound += unit;
    const std::string playedSound = streamBytes(played, 1);
    // Four frames of silence make 4 * 1920 * 2 = 15360 bytes, although the picture's fill lasts 10
    // frames.
    const std::size_t fill = 4 * samplesPerFrame * 2;
    ASSERT_EQ(playedSound.size(), 30 * samplesPerFrame * 2);
    EXPECT_EQ(playedSound.substr(0, fill), std::string(fill, '\0')) << "silence during the fill";
    EXPECT_EQ(playedSound.substr(fill, sound.size()), sound);
    // The sound is one frame shorter than the pictures. The file must hold zeros for that last
    // frame, 3840 bytes, so that both streams have the same length.
    EXPECT_EQ(playedSound.find_first_not_of('\0', fill + sound.size()), std::string::npos) << "silence to the end";
}

/// A filler like one played before is played as that one was coded rather than coded again: the second of two fillers
/// that end apart on the two tracks plays as the first, to the unit, on each track.
TEST(SequencePlayback, PlaysAFillerLikeAnEarlierOneAsThatOneWasCoded)
{
    // On both tracks the second filler begins at frame 15, after 10 + 5 frames of picture and 4 +
    // 11 of sound. The two pairs of fillers thus start alike and end alike, and each track lasts
    // 30 frames in all.
    const TempDirectory folder;
    const AtomClip a = writeAtomClip(folder, 25, 1);
    // Each filler lasts 10 frames of picture and 4 of sound; the clips play frames 5 to 9 and 0 to 4 of the pictures,
    // 0 to 10 and 12 to 22 of the sound.
    Moravel::Composition edit{.name = L"Edit"};
    edit.tracks.push_back({Moravel::TrackKind::Picture,
                           25,
                           {Moravel::MediaSegment::filler(10), playedClip(a.masterMob, 1, 5, 5),
                            Moravel::MediaSegment::filler(10), playedClip(a.masterMob, 1, 0, 5)}});
    edit.tracks.push_back(
        {Moravel::TrackKind::Sound,
         48000,
         {Moravel::MediaSegment::filler(4 * samplesPerFrame), playedClip(a.masterMob, 2, 0, 11 * samplesPerFrame),
          Moravel::MediaSegment::filler(4 * samplesPerFrame),
          playedClip(a.masterMob, 2, 12 * samplesPerFrame, 11 * samplesPerFrame)}});

    const std::string played = playedComposition(folder, a, edit);
    const std::vector<std::string> pictures = streamPackets(played, 0);
    ASSERT_EQ(pictures.size(), 30u);
    EXPECT_EQ(std::set<std::string>(pictures.begin(), pictures.begin() + 10).size(), 1u) << "one black picture";
    // The second filler covers pictures 15 to 24. They must equal pictures 0 to 9 packet by
    // packet, which is stricter than being black again.
    EXPECT_EQ(std::vector(pictures.begin() + 15, pictures.begin() + 25),
              std::vector(pictures.begin(), pictures.begin() + 10));
    const std::vector<std::string> grey = greyPictures(played);
    std::vector<std::size_t> expected;
    for (std::size_t frame : {5, 6, 7, 8, 9})
        expected.push_back(frame);
    const std::vector<std::string> clipGrey = greyPictures(a.tracks[0].path);
    // Only the pictures between the fillers are matched here: 10 to 14 are frames 5 to 9 of the
    // atom, and 25 to 29 are its frames 0 to 4.
    EXPECT_EQ(nearestPictures({grey.begin() + 10, grey.begin() + 15}, clipGrey), expected);
    EXPECT_EQ(nearestPictures({grey.begin() + 25, grey.end()}, clipGrey), (std::vector<std::size_t>{0, 1, 2, 3, 4}));

    const auto soundOf = [&](std::size_t first, std::size_t count) {
        std::string sound;
        for (std::size_t unit = first; unit < first + count; ++unit)
            sound += a.tracks[1].units[unit];
        return sound;
    };
    const std::string fill(4 * samplesPerFrame * 2, '\0');
    // Comparing the whole stream at once also fixes its length. Unit 11 of the atom is not played
    // by either clip, so its sound must not turn up between them.
    EXPECT_EQ(streamBytes(played, 1), fill + soundOf(0, 11) + fill + soundOf(12, 11));
}

/// Fillers of different lengths of a format whose every picture is coded alone play the black picture and the silence
/// of the first one coded, over and over, rather than each opening an encoder to code them again.
TEST(SequencePlayback, PlaysFillersOfAnyLengthFromTheFirstCodedWithoutAnEncoderEach)
{
    const TempDirectory folder;
    const AtomClip a = writeAtomClip(folder, 25, 1);
    // The fillers last 2, 3, 4, 5 and 6 frames, 20 in all, and each is followed by a cut of 2,
    // which gives 30 frames.
    constexpr std::size_t fillers = 5, firstFill = 2, cut = 2;
    Moravel::Composition edit{.name = L"Edit"};
    edit.tracks.push_back({Moravel::TrackKind::Picture, 25, {}});
    edit.tracks.push_back({Moravel::TrackKind::Sound, 48000, {}});
    for (std::size_t index = 0; index < fillers; ++index) {
        // The cuts take up the atom where the one before left off, starting at 0, 2, 4, 6 and 8,
        // so no two of them have the same pictures to compare.
        const std::int64_t fill = firstFill + index, start = cut * index;
        edit.tracks[0].segments.push_back(Moravel::MediaSegment::filler(fill));
        edit.tracks[0].segments.push_back(playedClip(a.masterMob, 1, start, cut));
        edit.tracks[1].segments.push_back(Moravel::MediaSegment::filler(fill * samplesPerFrame));
        edit.tracks[1].segments.push_back(playedClip(a.masterMob, 2, start * samplesPerFrame, cut * samplesPerFrame));
    }

    // The capture has to exist before the composition is played, since the encoders are counted
    // from the lines logged during that run.
    const LogCapture log(LogCapture::Level::Info);
    const std::string played = playedComposition(folder, a, edit);
    std::size_t encoders = 0;
    for (const std::wstring& line : log.lines())
        encoders += line.find(L"Encoder transform driver is initialized") != std::wstring::npos;
    // At least one encoder must be seen. Otherwise a changed log text would give a count of 0, and
    // the upper limit would pass without testing anything.
    EXPECT_GE(encoders, 1u);
    EXPECT_LT(encoders, fillers) << "the fillers after the first that was coded open none";

    const std::vector<std::string> pictures = streamPackets(played, 0);
    const std::string sound = streamBytes(played, 1);
    // Collects the packets of the five fillers together, so its final size of 1 compares them
    // across fillers and not only within one.
    std::set<std::string> black;
    std::size_t frame = 0;
    for (std::size_t index = 0; index < fillers; ++index) {
        const std::size_t fill = firstFill + index;
        // The iterators below go up to this frame, and forming them beyond the end would be
        // undefined, so the test stops here when pictures are missing.
        ASSERT_GE(pictures.size(), frame + fill + cut);
        black.insert(pictures.begin() + static_cast<std::ptrdiff_t>(frame),
                     pictures.begin() + static_cast<std::ptrdiff_t>(frame + fill));
        EXPECT_TRUE(std::vector(pictures.begin() + static_cast<std::ptrdiff_t>(frame + fill),
                                pictures.begin() + static_cast<std::ptrdiff_t>(frame + fill + cut)) ==
                    std::vector(a.tracks[0].units.begin() + static_cast<std::ptrdiff_t>(cut * index),
                                a.tracks[0].units.begin() + static_cast<std::ptrdiff_t>(cut * index + cut)))
            << "cut " << index;
        // Pictures and sound change together in this composition, so the byte offset of a filler's
        // silence follows directly from its first frame.
        const std::size_t silence = frame * samplesPerFrame * 2;
        EXPECT_EQ(sound.substr(silence, fill * samplesPerFrame * 2), std::string(fill * samplesPerFrame * 2, '\0'))
            << "filler " << index;
        frame += fill + cut;
    }
    // After the loop `frame` is the sum of the fillers and cuts, 30, so pictures after the last
    // cut would be noticed here.
    EXPECT_EQ(pictures.size(), frame);
    EXPECT_EQ(black.size(), 1u) << "one black picture in every filler";
}

/// Sound that outlasts the pictures is played whole, as an editor plays the composition, with black after the
/// pictures' end: it had been cut at their end.
TEST(SequencePlayback, PlaysSoundThatOutlastsThePicturesWhole)
{
    const TempDirectory folder;
    const AtomClip a = writeAtomClip(folder, 25, 1);
    Moravel::Composition edit{.name = L"Edit"};
    edit.tracks.push_back({Moravel::TrackKind::Picture, 25, {playedClip(a.masterMob, 1, 0, 10)}});
    edit.tracks.push_back({Moravel::TrackKind::Sound, 48000, {playedClip(a.masterMob, 2, 0, 20 * samplesPerFrame)}});

    const std::string played = playedComposition(folder, a, edit);
    const std::vector<std::string> pictures = streamPackets(played, 0);
    // The sound sets the length: it lasts 20 frames against 10 of picture, and the missing 10
    // pictures are made up with black.
    ASSERT_EQ(pictures.size(), 20u);
    std::vector<std::size_t> expected;
    for (std::size_t frame = 0; frame < 10; ++frame)
        expected.push_back(frame);
    const std::vector<std::string> grey = greyPictures(played);
    EXPECT_EQ(nearestPictures({grey.begin(), grey.begin() + 10}, greyPictures(a.tracks[0].path)), expected);
    EXPECT_EQ(std::set<std::string>(pictures.begin() + 10, pictures.end()).size(), 1u) << "one black picture";
    std::string sound;
    for (std::size_t unit = 0; unit < 20; ++unit)
        sound += a.tracks[1].units[unit];
    EXPECT_EQ(streamBytes(played, 1), sound);
}

/// Editors name the media of a clip relative to the AAF, as a project keeps its media beside it, and by several
/// locators, for the systems that it is opened on: the media is where any of them leads from the AAF's folder.
TEST(SequencePlayback, FindsTheMediaThatALocatorNamesRelativeToTheAAFOrAnyLaterOne)
{
    // The atoms are written into one folder and copied to a place beside the AAF in the other.
    // Their locators are replaced in each case, so a job that succeeds has followed the new ones.
    const TempDirectory folder;
    const TempDirectory media;
    const AtomClip a = writeAtomClip(media, 25, 1);
    // The name has a space and accented letters on purpose: in a locator they stand escaped, the
    // space as %20 and each accented letter as the two bytes of its UTF-8 form, %C3%A9.
    const std::filesystem::path beside = std::filesystem::path(folder.path()) / "Clip 01 \u00e9t\u00e9";
    std::filesystem::create_directory(beside);
    for (const AtomClip::Track& track : a.tracks)
        std::filesystem::copy_file(track.path, beside / std::filesystem::path(track.path).filename());
    Moravel::Composition edit{.name = L"Edit"};
    edit.tracks.push_back({Moravel::TrackKind::Picture, 25, {playedClip(a.masterMob, 1, 5, 10)}});
    edit.tracks.push_back(
        {Moravel::TrackKind::Sound, 48000, {playedClip(a.masterMob, 2, 5 * samplesPerFrame, 10 * samplesPerFrame)}});

    const std::wstring escapedFolder = L"Clip%2001%20%C3%A9t%C3%A9/";
    // The first three cases lead to the copy by a relative path, plain, with a leading dot, and
    // behind a file scheme without slashes. The last gives two locators that lead nowhere before
    // the absolute path, so the search must go on after a miss.
    const std::function<std::vector<std::wstring>(const std::wstring&)> cases[] = {
        [&](const std::wstring& name) { return std::vector{escapedFolder + name}; },
        [&](const std::wstring& name) { return std::vector{L"./" + escapedFolder + name}; },
        [&](const std::wstring& name) { return std::vector{L"file:" + escapedFolder + name}; },
        [&](const std::wstring& name) {
            return std::vector<std::wstring>{L"file:///elsewhere/" + name, L"\\\\server\\share\\" + name,
                                             wide((beside / narrow(name)).string())};
        },
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        SCOPED_TRACE(index);
        const std::string aaf = folder.file("edit.aaf");
        saveCompositionAAF(aaf, {a.filelist.get()}, edit);
        for (std::size_t track = 0; track < a.tracks.size(); ++track) {
            const std::wstring name = wide(std::filesystem::path(a.tracks[track].path).filename().string());
            // Picture and sound lie in files of their own, each with its own file mob, so the
            // locators are replaced once per track.
            replaceLocators(aaf, a.filelist->tracks()[track].ownerMobID().umid(), cases[index](name));
        }
        const std::string played = folder.file("played.mxf");
        HostJob job("", played);
        setUpSequenceJob(job, aaf);
        job.complete();
        std::string sound;
        for (std::size_t unit = 5; unit < 15; ++unit)
            sound += a.tracks[1].units[unit];
        EXPECT_EQ(streamBytes(played, 1), sound);
        // Removed so that the next case cannot pass on the file that this one has written.
        std::filesystem::remove(played);
    }
}

/// Other writers may give the slots of a master mob an origin: a clip of the composition counts its start from it, and
/// one that starts before it is refused, as the edit units there are no part of the master clip.
TEST(SequencePlayback, CountsTheStartOfAClipFromTheOriginOfItsMasterSlot)
{
    constexpr std::int64_t origin = 5;
    const TempDirectory folder;
    const AtomClip a = writeAtomClip(folder, 25, 1);
    const std::string aaf = folder.file("edit.aaf");
    // Saves over the same AAF each time. The origins are set last, as they are written into the
    // finished file, which a new save would replace.
    const auto saveEdit = [&](std::int64_t start) {
        Moravel::Composition edit{.name = L"Edit"};
        edit.tracks.push_back({Moravel::TrackKind::Picture, 25, {playedClip(a.masterMob, 1, start, 10)}});
        edit.tracks.push_back({Moravel::TrackKind::Sound,
                               48000,
                               {playedClip(a.masterMob, 2, start * samplesPerFrame, 10 * samplesPerFrame)}});
        saveCompositionAAF(aaf, {a.filelist.get()}, edit);
        setMasterSlotOrigins(aaf, a.masterMob, {{1, origin}, {2, origin}});
    };

    // A start of 2 counted from the origin 5 means unit 7 of the atom, so units 7 to 16 are
    // expected below.
    saveEdit(2);
    const std::string played = folder.file("played.mxf");
    HostJob job("", played);
    setUpSequenceJob(job, aaf);
    job.complete();
    expectPlayableMxf(played);
    std::vector<std::size_t> expected;
    std::string sound;
    for (std::size_t unit = origin + 2; unit < origin + 12; ++unit) {
        expected.push_back(unit);
        sound += a.tracks[1].units[unit];
    }
    EXPECT_EQ(nearestPictures(greyPictures(played), greyPictures(a.tracks[0].path)), expected);
    EXPECT_EQ(streamBytes(played, 1), sound);

    // Counted from the origin, -3 is unit 2 of the atom. The media is there, yet the clip is
    // refused, and the message gives the slot's beginning as -5, which is how far the atom reaches
    // back before the origin.
    saveEdit(-3);
    const std::string refused = folder.file("refused.mxf");
    HostJob before("", refused);
    setUpSequenceJob(before, aaf);
    try {
        before.run();
        ADD_FAILURE() << "played";
    } catch (const Exceptions::BaseException& failure) {
        EXPECT_NE(std::wstring(failure.message())
                      .find(L"CompositionMob slot with ID '1' plays at segment index '0' from edit unit -3 of slot '1' "
                            L"of MasterMob '"),
                  std::wstring::npos)
            << narrow(failure.message());
        EXPECT_NE(
            std::wstring(failure.message())
                .find(L"', which begins at edit unit -5 at 25/1 and is played from its origin at edit unit 0: the "
                      L"edit units before a master slot's origin are not played."),
            std::wstring::npos)
            << narrow(failure.message());
    }
    EXPECT_FALSE(std::filesystem::exists(refused));
}

/// Some writers label VC-3 privately, in the atom and in the AAF alike, and give no VCID: the first frame of the atom
/// that the file mob's locator, or else the locator map, names tells the compression.
TEST(SequencePlayback, PlaysCutsOfPrivatelyLabelledVC3AsItsBitstreamTellsIt)
{
    const TempDirectory folder;
    const AtomClip clip = writeAtomClip(folder, 25, 1, AtomPicture::PrivatelyLabelledVC3);
    // Frames 3 to 10 and 15 to 20 of the atom, 14 pictures in all, with the sound that belongs to
    // them.
    const struct {
        std::int64_t start, length;
    } cuts[] = {{3, 8}, {15, 6}};
    Moravel::Composition edit{.name = L"Cuts"};
    edit.tracks.push_back({Moravel::TrackKind::Picture, 25, {}});
    edit.tracks.push_back({Moravel::TrackKind::Sound, 48000, {}});
    std::vector<std::string> pictures;
    std::string sound;
    for (const auto& [start, length] : cuts) {
        edit.tracks[0].segments.push_back(playedClip(clip.masterMob, 1, start, length));
        edit.tracks[1].segments.push_back(
            playedClip(clip.masterMob, 2, start * samplesPerFrame, length * samplesPerFrame));
        for (std::int64_t unit = start; unit < start + length; ++unit) {
            pictures.push_back(clip.tracks[0].units[unit]);
            sound += clip.tracks[1].units[unit];
        }
    }
    const std::string privateCoding = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                       0x0e, 0x04, 0x02, 0x01, 0x02, 0x04, 0x01, 0x00};
    // Makes sure that the atom does carry this label. Without that, the check below that the
    // played file lacks it would prove nothing.
    ASSERT_NE(readFile(clip.tracks[0].path).find(privateCoding), std::string::npos);

    const std::string aaf = folder.file("edit.aaf");
    const std::string locatorMap = folder.file("map.xml");
    // The map names the picture's atom, whose file mob then has no locator, or a file that is not there.
    const auto saveEdit = [&](const std::optional<std::string>& mappedPicture) {
        // Each call writes the AAF afresh with its locators, so what an earlier call took out does
        // not carry over. Without a mapped picture the locators stay, and the text returned makes
        // the job use no map.
        saveCompositionAAF(aaf, {clip.filelist.get()}, edit);
        if (!mappedPicture)
            return std::string();
        const MXF::SDK::Types::UMID32 pictureMob = clip.filelist->tracks()[0].ownerMobID().umid();
        // Only the picture's file mob loses its locator. The sound is still found through its own,
        // so the map needs a single entry.
        dropLocators(aaf, pictureMob);
        const Kiv::DataIO::BufferHolder document = EditList::serializeToXML({{pictureMob, wide(*mappedPicture)}});
        writeFile(locatorMap, std::string(reinterpret_cast<const char*>(document.ptr()), document.size()));
        return locatorMap;
    };

    for (const bool byLocator : {true, false}) {
        SCOPED_TRACE(byLocator ? "by the locator" : "by the locator map");
        const std::string map = saveEdit(byLocator ? std::nullopt : std::optional(clip.tracks[0].path));
        const std::string played = folder.file(byLocator ? "located.mxf" : "mapped.mxf");
        HostJob job("", played);
        setUpSequenceJob(job, aaf, L"QvxHD LB - 1080p/25", map);
        job.complete();

        expectPlayableMxf(played);
        EXPECT_EQ(mediaInfo(played, "Video;%Format%|%Width%x%Height%"), "VC-3|1920x1080");
        // Equal packets show that the pictures were passed through and not coded again, although
        // their coding had to be found from the bitstream.
        EXPECT_TRUE(streamPackets(played, 0) == pictures) << "the frames of the cuts, as the atom holds them";
        EXPECT_EQ(streamBytes(played, 1), sound);
        EXPECT_EQ(readFile(played).find(privateCoding), std::string::npos) << "standard labels only";
    }

    const std::string missing = folder.file("missing.mxf");
    const std::string played = folder.file("refused.mxf");
    HostJob job("", played);
    // The call in the argument rewrites both the AAF and the map before the job is set up. The map
    // now names a file that does not exist, and the picture has no locator to fall back on.
    setUpSequenceJob(job, aaf, L"QvxHD LB - 1080p/25", saveEdit(missing));
    try {
        job.run();
        ADD_FAILURE() << "played";
    } catch (const Exceptions::BaseException& refused) {
        const std::wstring message = refused.message();
        // The message must say both where the clip stands in the composition and why its file
        // could not be opened, so the two parts are looked for separately.
        EXPECT_NE(message.find(L"CompositionMob slot with ID '1', segment index '0'"), std::wstring::npos)
            << narrow(message);
        EXPECT_NE(message.find(L"Cannot open '" + wide(missing) + L"' to read it: No such file or directory."),
                  std::wstring::npos)
            << narrow(message);
    }
    EXPECT_FALSE(std::filesystem::exists(played));
}

TEST(SequencePlayback, RefusesWhatItCouldNotPlayBeforeWritingAnything)
{
    const TempDirectory folder;
    const AtomClip a = writeAtomClip(folder, 25, 1);
    const AtomClip b = writeAtomClip(folder, 25, 1);
    const auto picture = [](std::vector<Moravel::MediaSegment> segments) {
        return Moravel::Composition::Track{Moravel::TrackKind::Picture, 25, std::move(segments)};
    };
    const auto sound = [](std::vector<Moravel::MediaSegment> segments) {
        return Moravel::Composition::Track{Moravel::TrackKind::Sound, 48000, std::move(segments)};
    };
    // Five frames of the first clip, then ten of the second.
    const auto cut = [&](Moravel::SlotID slot, std::int64_t unit) {
        return std::vector{playedClip(a.masterMob, slot, 0, 5 * unit), playedClip(b.masterMob, slot, 0, 10 * unit)};
    };
    // Each case breaks one rule in a composition that is otherwise sound. Playing 10 frames from
    // 20 asks for 30 of the 25 there are. A fill of 5 * 1920 + 700 = 10300 samples ends between
    // 9600 and 11520, thus inside the sixth frame.
    const struct {
        const char* name;
        std::vector<Moravel::Composition::Track> tracks;
        const wchar_t* soundLocator; ///< In place of the sound's, unless null.
        // The message is given in parts, because names and identifiers stand between them that a
        // case does not spell out.
        std::vector<std::wstring> message;
    } cases[] = {
        {"a clip longer than what its master clip has left",
         {picture({playedClip(a.masterMob, 1, 20, 10), playedClip(b.masterMob, 1, 0, 10)}),
          sound({playedClip(a.masterMob, 2, 20 * samplesPerFrame, 10 * samplesPerFrame),
                 playedClip(b.masterMob, 2, 0, 10 * samplesPerFrame)})},
         nullptr,
         {L"CompositionMob slot with ID '1' plays at segment index '0' 10 edit units from edit unit 20 of slot '1' of "
          L"MasterMob '",
          L"', which holds only 25 edit units at 25/1."}},
        {"a clip that starts before its master clip",
         {picture({playedClip(a.masterMob, 1, -3, 10), playedClip(b.masterMob, 1, 0, 10)}),
          sound({playedClip(a.masterMob, 2, -3 * samplesPerFrame, 10 * samplesPerFrame),
                 playedClip(b.masterMob, 2, 0, 10 * samplesPerFrame)})},
         nullptr,
         {L"CompositionMob slot with ID '1' plays at segment index '0' from edit unit -3 of slot '1' of MasterMob '",
          L"', which begins at edit unit 0 at 25/1."}},
        {"a clip whose file mob has no locator",
         {picture(cut(1, 1)), sound(cut(2, samplesPerFrame))},
         L"",
         {L"The clip at index '1' of the edit track with ID '2', of master clip '",
          L"' (" + EditList::EditSourceID(b.masterMob.buffer(), 32).to_string() + L"), plays the file mob '" +
              b.filelist->tracks()[1].ownerMobID().umid().toString() +
              L"', which has no locator and which the locator map does not name."}},
        {"a clip whose file mob's locator names no file",
         {picture(cut(1, 1)), sound(cut(2, samplesPerFrame))},
         L"https://media.example/clip_a1.mxf",
         {L"The clip at index '1' of the edit track with ID '2', of master clip '",
          L"', whose locator 'https://media.example/clip_a1.mxf' names no file by a path or a file URL, absolute or "
          L"relative to the AAF, and which the locator map does not name."}},
        {"sound cut inside a frame",
         {picture(cut(1, 1)), sound({Moravel::MediaSegment::filler(5 * samplesPerFrame + 700),
                                     playedClip(b.masterMob, 2, 0, 10 * samplesPerFrame)})},
         nullptr,
         {L"CompositionMob slot with ID '2' ends its segment at index '0' at position 10300 of its edit rate "
          L"48000/1, which lies inside an edit unit of the composition edit rate 25/1."}},
        {"two tracks that play one channel",
         {picture(cut(1, 1)), sound(cut(2, samplesPerFrame)), sound(cut(2, samplesPerFrame))},
         nullptr,
         {L"The clip at index '0' of the edit track with ID '3', of master clip '",
          L"plays the same source channels as the clip at index '0' of the edit track with ID '2'."}},
    };
    for (const auto& [name, tracks, soundLocator, message] : cases) {
        SCOPED_TRACE(name);
        const std::string aaf = folder.file("edit.aaf");
        saveCompositionAAF(aaf, {a.filelist.get(), b.filelist.get()}, Moravel::Composition{.tracks = tracks});
        // A null pointer leaves the AAF as saved. Otherwise the second clip's sound, which is
        // track 1 of its file list, loses its locators, and a new one is put in if the text is not
        // empty.
        if (soundLocator)
            dropLocators(aaf, b.filelist->tracks()[1].ownerMobID().umid(), soundLocator);

        const std::string played = folder.file(std::string(name) + ".mxf");
        HostJob job("", played);
        setUpSequenceJob(job, aaf);
        try {
            job.run();
            ADD_FAILURE() << "played";
        } catch (const Exceptions::BaseException& refused) {
            // The parts are checked with EXPECT, so one that is missing does not hide the others,
            // and the whole message is printed each time.
            for (const std::wstring& part : message)
                EXPECT_NE(std::wstring(refused.message()).find(part), std::wstring::npos) << narrow(refused.message());
        }
        // The refusal has to come before the target is opened: even an empty file left behind
        // fails here.
        EXPECT_FALSE(std::filesystem::exists(played));
    }
}

/// Saves into `aaf` a composition that plays the first `framesOfA` frames of `a` and then the first `framesOfB` of `b`,
/// their pictures on one track and their sound on another.
void saveTwoClipsAAF(const std::string& aaf, const AtomClip& a, std::int64_t framesOfA, const AtomClip& b,
                     std::int64_t framesOfB)
{
    Moravel::Composition edit{.name = L"Edit"};
    edit.tracks.push_back({Moravel::TrackKind::Picture,
                           25,
                           {playedClip(a.masterMob, 1, 0, framesOfA), playedClip(b.masterMob, 1, 0, framesOfB)}});
    edit.tracks.push_back({Moravel::TrackKind::Sound,
                           48000,
                           {playedClip(a.masterMob, 2, 0, framesOfA * samplesPerFrame),
                            playedClip(b.masterMob, 2, 0, framesOfB * samplesPerFrame)}});
    saveCompositionAAF(aaf, {a.filelist.get(), b.filelist.get()}, edit);
}

TEST(SequencePlayback, FailsWithTheSystemsReasonWhereAClipCannotBeReadToItsEndAndLeavesNothing)
{
    // Each clip plays in an inner chain; one whose reading failed ended its streams as they end at the clip's end.
    const TempDirectory clips;
    const AtomClip a = writeAtomClip(clips, 10, 1);
    const AtomClip b = writeAtomClip(clips, 10, 1);
    const std::string aaf = clips.file("edit.aaf");
    saveTwoClipsAAF(aaf, a, 10, b, 10);
    // Counts what an undisturbed run reads from the clips' folder. The marks for the failing runs
    // are taken from it, so they follow when the amount read changes.
    std::uint64_t cleanRead = 0;
    {
        const TempDirectory out;
        HostJob job("", out.file("played.mxf"));
        setUpSequenceJob(job, aaf);
        const FaultyDisk disk(clips.path());
        job.complete();
        // Taken while the disk still exists, and after the job has read everything.
        cleanRead = disk.read();
    }

    // Halfway, and one byte short of the whole. The second is the harder case, as a failure at the
    // very end is easily mistaken for the normal end of a clip.
    for (const std::uint64_t mark : {cleanRead / 2, cleanRead - 1}) {
        SCOPED_TRACE(mark);
        const TempDirectory out;
        // Held in an optional so that the job can be destroyed at a chosen point, while the disk
        // is still failing.
        std::optional<HostJob> job(std::in_place, "", out.file("played.mxf"));
        setUpSequenceJob(*job, aaf);
        {
            FaultyDisk disk(clips.path());
            disk.failReadsAfter(mark);
            EXPECT_THROW_MESSAGE(job->run(), Exceptions::IOError, L"Input/output error");
            // Confirms that a read did fail, so the exception above has the cause that the test
            // means to give.
            EXPECT_GT(disk.failures(), 0);
            // Whatever the job does to clean up must work with the clips still unreadable. Only
            // then is the folder examined.
            job.reset();
        }
        // The output has a folder apart from the clips, so it must be empty, without even a
        // partial file.
        EXPECT_TRUE(std::filesystem::is_empty(out.path()));
    }
}

TEST(SequencePlayback, RefusesATargetThatIsOneOfItsSourcesBeforeWritingAnything)
{
    // The job's input names only the composition's AAF, and a target over an atom that it plays emptied the atom.
    const TempDirectory folder;
    const AtomClip a = writeAtomClip(folder, 25, 1);
    const AtomClip b = writeAtomClip(folder, 25, 1);
    const std::string aaf = folder.file("edit.aaf");
    saveTwoClipsAAF(aaf, a, 10, b, 25);
    // The map places the second clip's picture, whose file mob then has no locator.
    const MXF::SDK::Types::UMID32 mappedMob = b.filelist->tracks()[0].ownerMobID().umid();
    dropLocators(aaf, mappedMob);
    const std::string map = folder.file("map.xml");
    const Kiv::DataIO::BufferHolder document = EditList::serializeToXML({{mappedMob, wide(b.tracks[0].path)}});
    writeFile(map, std::string(reinterpret_cast<const char*>(document.ptr()), document.size()));
    // The link matches the name that the Wave target's pattern gives its first file, link0.mxf,
    // but leads to the first clip's sound. Comparing paths as text would not find this.
    std::filesystem::create_symlink(a.tracks[1].path, folder.file("link0.mxf"));

    const struct {
        const char* name;
        std::string target;
        AssetKind kind;
        std::string written; ///< The first file that the target would open.
        std::string source;
    } cases[] = {
        {"the second clip's sound", b.tracks[1].path, AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, b.tracks[1].path,
         b.tracks[1].path},
        {"the picture that the map places", b.tracks[0].path, AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, b.tracks[0].path,
         b.tracks[0].path},
        {"a Wave file through a link to the first clip's sound", folder.file("link%d.mxf"), AssetKind::WAVE_MEDIA_ASSET,
         folder.file("link0.mxf"), a.tracks[1].path},
    };
    for (const auto& [name, target, kind, written, source] : cases) {
        SCOPED_TRACE(name);
        // Read before the job runs, so the check at the end of the loop can show that the source
        // was not changed or emptied.
        const std::string bytes = readFile(source);
        HostJob job("", target);
        setUpSequenceJob(job, aaf, L"DV-based 50 - 576i/25", map);
        job.target().assetKind(kind);
        // The message names the target and, where that is only another way to the source, the
        // source as well. In the first two cases the paths are equal and that part is left out.
        EXPECT_THROW_MESSAGE(job.run(), Exceptions::OperationNotAllowed,
                             L"The target '" + wide(written) + L"' is" +
                                 (written == source ? L"" : L" '" + wide(source) + L"',") +
                                 L" a file that the job reads through its input '" + wide(aaf) +
                                 L"': a job never writes over what it reads, and nothing is written.");
        EXPECT_EQ(readFile(source), bytes);
    }
    // The same composition and map with a target of its own name in the same folder run to the
    // end, so the refusals above are due to the target and not to the setup.
    HostJob beside("", folder.file("played.mxf"));
    setUpSequenceJob(beside, aaf, L"DV-based 50 - 576i/25", map);
    beside.complete();
}

TEST(SequencePlayback, ACancelAtOnceLeavesNoClipWithAnAtomOfNothing)
{
    // A composition's reader stopped at once at a cancel, which could come before it had given a track anything: the
    // clip had an AAF and atoms of no essence ("no essence" to ffmpeg), which looked like a clip to a host that found
    // them. Such a clip is removed, as after an abort, and the reader now plays every track to the end of a frame, the
    // first at least: one that is kept has units on every track.
    const TempDirectory folder;
    const AtomClip a = writeAtomClip(folder, 25, 1);
    Moravel::Composition edit{.name = L"Edit"};
    edit.tracks.push_back({Moravel::TrackKind::Picture, 25, {playedClip(a.masterMob, 1, 0, 25)}});
    edit.tracks.push_back({Moravel::TrackKind::Sound, 48000, {playedClip(a.masterMob, 2, 0, 25 * samplesPerFrame)}});
    edit.timecode = Moravel::TimeCode(25, false, 3600 * 25);
    const std::string aaf = folder.file("edit.aaf");
    saveCompositionAAF(aaf, {a.filelist.get()}, edit);

    // How far the job gets before the cancel takes effect can differ between runs, so it is tried
    // four times, each with a clip name of its own.
    for (int attempt = 0; attempt < 4; ++attempt) {
        SCOPED_TRACE(testing::Message() << "attempt " << attempt);
        const std::string clip = folder.file("Clip" + std::to_string(attempt));
        {
            // The job lives in an inner block and is destroyed before the folder is examined, so
            // its cleaning up is included in what is checked.
            HostJob job("", clip);
            job.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
            job.target().metaFilePath(wide(clip).c_str());
            setUpSequenceJob(job, aaf);
            job.cancelAtOnce();
        }
        std::vector<std::string> atoms;
        // The clip's folder may be missing altogether, which is a valid outcome, and iterating
        // over a missing folder would throw.
        if (std::filesystem::exists(clip)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(clip)) {
                if (entry.path().extension() == ".mxf")
                    atoms.push_back(entry.path().string());
            }
        }
        // An AAF must be there exactly when atoms are. With nothing kept both sides are false, and
        // an AAF without atoms or atoms without an AAF fail.
        EXPECT_EQ(std::filesystem::exists(clip + "/Clip" + std::to_string(attempt) + ".aaf"), !atoms.empty());
        // Each atom kept is decoded in full. At this log level ffmpeg prints errors only, and they
        // are redirected into the output, so it must be empty.
        for (const std::string& atom : atoms)
            EXPECT_EQ(outputOf("ffmpeg -v error -i " + shellQuoted(atom) + " -map 0 -f null - 2>&1"), "") << atom;
    }
}

// The convert example makes a package of a composition in one step. It gave the composition the overrides that its
// clips' colour needed, which a composition does not take, and was refused with the check's condition: the mezzanine
// that the composition is rendered into takes them.
TEST(SequenceIntoAPackage, TheConvertExampleGivesTheOverridesToTheMezzanine)
{
    const TempDirectory folder;
    const AtomClip clip = writeAtomClip(folder, 25, 1, AtomPicture::PrivatelyLabelledVC3);
    Moravel::Composition edit{.name = L"Cuts"};
    // Two cuts of 8 and 6 frames from one clip, which together give the 14 frames checked in the
    // package.
    edit.tracks.push_back(
        {Moravel::TrackKind::Picture, 25, {playedClip(clip.masterMob, 1, 3, 8), playedClip(clip.masterMob, 1, 15, 6)}});
    edit.tracks.push_back({Moravel::TrackKind::Sound,
                           48000,
                           {playedClip(clip.masterMob, 2, 3 * samplesPerFrame, 8 * samplesPerFrame),
                            playedClip(clip.masterMob, 2, 15 * samplesPerFrame, 6 * samplesPerFrame)}});
    const std::string aaf = folder.file("edit.aaf");
    saveCompositionAAF(aaf, {clip.filelist.get()}, edit);

    // Runs the built example as a program of its own, with a limit of two minutes. Its error
    // output is merged into the text captured, so the check of the exit code can print it.
    const CommandResult made = runCommand(std::string(VANTREL_EXAMPLES_FOLDER) +
                                              "/convert --from sequence --video 'ProRes 422-HQ - 1080p/25' --audio PCM "
                                              "--to imf " +
                                              shellQuoted(aaf) + " " + shellQuoted(folder.file("package")) + " 2>&1",
                                          std::chrono::minutes(2));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // The frames are counted by reading them and not taken from a header, so 14 pictures are
    // really in the file.
    EXPECT_EQ(probe(folder.file("package/v000000.mxf"), "stream=codec_name,nb_read_frames", "-count_frames"),
              "prores 14");
    // The sound must last as long as the pictures: 14 frames at 25 per second are 0.56 seconds.
    EXPECT_EQ(probe(folder.file("package/a000001.mxf"), "stream=codec_name,duration"), "pcm_s24le 0.560000");
}

} // namespace
