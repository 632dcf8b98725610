/*
 * Runs the source processor over real and hand-made clips and compares what it delivers, mostly
 * element by element, with what ffmpeg takes from the same file or with what was put in. Op1aInput
 * opens a path, with a cut if one is given, and a test either reads everything at once or preloads
 * and steps through it. Cuts and seeks may deliver pictures from before the wanted frame, so
 * expectations are slices that start at the pre-charge. HandMadeFile supplies layouts such as
 * separate containers, empty elements and sound in one clip. The last test reads from a local FTP
 * server.
 */
#include "Model/DataTrackInfo.h"
#include "Op1a/MXFAssetInfoExtractor.h"
#include "Utilities/Media/EssenceUtilities.h"
#include "Utilities/Media/Labels.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "tests/Op1a/HandMadeFile.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/Op1aInput.h"
#include "tests/Support/Probe.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <numeric>
#include <sstream>

namespace {

using namespace MXF::SDK::Metadata::Structural;
using namespace MXF::SDK::Types::Literals;
using namespace TestSupport;
using namespace Vantrel;
using MXF::SDK::IndexTables::IndexEntry;
using enum ClipCoding;
using Elements = Op1aInput::Elements;
namespace Labels = Utilities::EssenceUtilities::Labels;

// One frame at 25 a second holds 48,000 / 25 = 1,920 samples, of 2 bytes each.
constexpr std::size_t soundBytesPerFrame = 1920 * 2;

// Warnings left over from earlier are dropped at the start, and one logged during the test fails
// it at the end unless the test takes it first.
class Op1aSource : public LibraryTest {
protected:
    Op1aSource() { takeWarnings(); }
    ~Op1aSource() override { EXPECT_THAT(takeWarnings(), testing::IsEmpty()); }
};

InputMediaCut cutOfFrames(int first, int count)
{
    // Start and duration in seconds, as exact fractions: frames 17 to 25 are (17, 9), which gives
    // 17/25 and 9/25.
    return {Core::Rational(first, 25), Core::Rational(count, 25)};
}

std::string concatenated(const Elements& elements)
{
    return std::accumulate(elements.begin(), elements.end(), std::string());
}

Elements slice(const Elements& elements, std::size_t first, std::size_t count)
{
    // Both ends stop at the last element, so a range that runs past it gives fewer elements or
    // none: 4 from position 8 of 10 gives 2.
    return {elements.begin() + std::min(first, elements.size()),
            elements.begin() + std::min(first + count, elements.size())};
}

int preChargeOf(Op1aInput& input, std::size_t track)
{
    // The pre-charge is kept in seconds. Times 25 it must be a whole number of frames, which the
    // denominator shows.
    const Rational64 frames = input.processor().trackInfo(track)->m_framePreCharge.value() * 25;
    EXPECT_EQ(frames.denominator(), 1);
    return static_cast<int>(frames.numerator());
}

/// Whether a decoder that is given the pictures shows these frames of the whole clip.
bool decodesTo(const Elements& pictures, const Elements& wanted, const std::string& extension)
{
    const TempDirectory folder;
    writeFile(folder.file("cut." + extension), concatenated(pictures));
    const Elements decoded = pictureChecksums(folder.file("cut." + extension));
    // The wanted frames are searched for as one run, because the pictures of the pre-charge, and
    // those read past the range, are decoded as well.
    return std::search(decoded.begin(), decoded.end(), wanted.begin(), wanted.end()) != decoded.end();
}

/// AVC with B pictures in open GOPs of 12, of which only the first starts with an IDR picture.
struct OpenGOPAVC {
    OpenGOPAVC()
    {
        // Gives the time stamp and the flags of each packet in stored order, where pictures that
        // others refer to come before the B pictures shown ahead of them.
        std::istringstream packets(
            outputOf("ffprobe -v fatal -show_entries packet=pts,flags -of default=nw=1:nk=1 " + stream));
        std::vector<IndexEntry> entries(pictures.size());
        long firstTime = 0;
        for (int stored = 0, keyFrame = 0; stored < std::ssize(entries); ++stored) {
            long time = 0;
            std::string flags;
            packets >> time >> flags;
            firstTime = stored == 0 ? time : firstTime;
            keyFrame = flags[0] == 'K' ? stored : keyFrame;
            // Time stamps in a transport stream count 90,000 a second, so a picture at 25 a second
            // lasts 3,600. They are taken relative to the first stored picture, which is also the
            // first displayed.
            const long displayed = (time - firstTime) / 3600;
            // The two offsets are filed under different positions: the temporal offset under the
            // displayed one, from where it leads to the stored one, and the key frame offset under
            // the stored one. The key frame displayed at 12 is stored at 10, so entry 12 gets a
            // temporal offset of -2, and entry 13 a key frame offset of -3.
            entries.at(displayed).temporalOffset = static_cast<std::int8_t>(stored - displayed);
            entries[stored].keyFrameOffset = static_cast<std::int8_t>(keyFrame - stored);
            // Only the first picture is marked for random access. The later key frames are
            // followed by B pictures that also refer to the GOP before, so decoding cannot start
            // there without losing some.
            entries[stored].flags = stored == 0          ? IndexEntry::randomAccess
                                    : stored == keyFrame ? IndexEntry::sequenceHeader
                                                         : IndexEntry::forwardPrediction;
        }
        for (std::size_t stored = 0; stored < pictures.size(); ++stored) {
            // The entry comes before its element because it takes the size of the stream so far as
            // its offset.
            file.indexEditUnit(entries[stored]);
            file.addElement(0, pictures[stored]);
        }
        path = file.write();
    }

    // Scene cuts, adaptive B pictures and pyramids are off, so the key frames and the two B
    // pictures between the others fall at fixed places, on which the numbers in the tests rest.
    // The members after it are built from this stream, so it must stay first.
    const std::string stream = cachedFixture(
        "open.ts",
        "ffmpeg -v error -f lavfi -i testsrc2=s=320x240:r=25 -frames 48 -c:v libx264 -pix_fmt yuv420p -x264-params "
        "keyint=12:open-gop=1:bframes=2:b-adapt=0:b-pyramid=0:scenecut=0:repeat-headers=1 -f mpegts \"$OUT\"");
    const Elements pictures = streamPackets(stream, 0);
    // The model gives the metadata alone, so its number of frames must be that of the stream.
    HandMadeFile file{op1aClip({.coding = AVCLongGOP, .frames = 48, .soundTracks = 0})};
    std::string path;
};

TEST_F(Op1aSource, DeliversWhatFfmpegCopies)
{
    for (const Clip& clip :
         {Clip{.frames = 30, .rate = "30000/1001", .soundTracks = 2}, Clip{.coding = MPEG2HD422, .frames = 5},
          Clip{.coding = D10}, Clip{.coding = DV50, .frames = 2}, Clip{.coding = AVCIntra100, .frames = 2},
          Clip{.coding = AVCLongGOP}}) {
        const std::string path = op1aClip(clip);
        SCOPED_TRACE(path);
        Op1aInput input(path);
        const LogCapture log;
        const std::vector<Elements> tracks = input.readAll();

        ASSERT_EQ(std::ssize(tracks), 1 + clip.soundTracks);
        for (int track = 0; track < std::ssize(tracks); ++track) {
            EXPECT_EQ(std::ssize(tracks[track]), clip.frames);
            EXPECT_TRUE(input.harness().output(track).closed());
            // ffmpeg unpacks the AES3 elements of D-10.
            EXPECT_TRUE((clip.coding == D10 && track > 0) || tracks[track] == streamPackets(path, track));
        }
        // An edit unit counts once, however many tracks it has: 30 for the first clip, although it
        // delivers 90 elements.
        EXPECT_EQ(input.processor().processedEditUnitsCount(), static_cast<std::uint64_t>(clip.frames));
        EXPECT_TRUE(
            log.contains(L"closing track id '2'. Processed edit units: " + std::to_wstring(clip.frames) + L"."));
    }
}

TEST_F(Op1aSource, CutsLongGOPsToTheFrame)
{
    for (const auto& [coding, extension] :
         {std::pair(MPEG2OpenGOP, "m2v"), {MPEG2ClosedGOP, "m2v"}, {AVCLongGOP, "h264"}}) {
        const std::string path = op1aClip({.coding = coding, .frames = 40, .options = "-pix_fmt yuv422p"});
        const Elements frames = pictureChecksums(path);
        const Elements pictures = streamPackets(path, 0);
        const Elements sound = streamPackets(path, 1);
        // The cuts cover the very start, single frames near the GOP borders, a range across
        // several of them and the last two frames of the 40.
        for (const auto& [first, count] : {std::pair(0, 2), {12, 1}, {17, 9}, {23, 2}, {38, 2}}) {
            SCOPED_TRACE(path + " from " + std::to_string(first));
            Op1aInput input(path, cutOfFrames(first, count));
            const std::vector<Elements> tracks = input.readAll();

            const int preCharge = preChargeOf(input, 0);
            EXPECT_LT(preCharge, 15);
            // All tracks must start at the same frame, or sound and picture would be out of step
            // by the difference.
            EXPECT_EQ(preChargeOf(input, 1), preCharge);
            // Past the range, only the pictures that its frames need: sound read beside any more would outlast the cut.
            EXPECT_EQ(std::ssize(tracks[0]), picturesNeeded(path, first - preCharge, first + count));
            EXPECT_TRUE(tracks[0] == slice(pictures, first - preCharge, tracks[0].size()));
            // The sound runs for as many edit units as the picture, including those before and
            // after the range, hence the picture's size here.
            EXPECT_TRUE(tracks[1] == slice(sound, first - preCharge, tracks[0].size()));
            EXPECT_TRUE(decodesTo(tracks[0], slice(frames, first, count), extension));
            // These two describe the cut without its pre-charge: for (17, 9) a duration of 9/25
            // and a start 17 frames after ten hours.
            EXPECT_EQ(input.processor().outputAssetInfo()->m_duration, Rational64(count, 25));
            EXPECT_EQ(input.processor().outputAssetInfo()->m_startTimecode.toFrameCounter(), 900'000 + first);
        }
    }
}

TEST_F(Op1aSource, CutsOpenGOPAVCFromItsIDRPictureOrForTheCutter)
{
    const OpenGOPAVC clip;
    const Elements frames = pictureChecksums(clip.stream);
    // Without the cutter, reading starts at the one IDR picture, so the pre-charge is all that
    // lies before the cut. With it, reading starts one key frame before the nearest: 40 lies after
    // the one stored at 34, so it starts at 22. For 17 the nearest is stored at 10, which leads
    // back to 0, and 5 has none before 0.
    const struct {
        bool cutter;
        int first;
        int preCharge;
    } cases[] = {
        // The key frames are displayed at 12, 24 and 36, and stored two pictures earlier.
        {false, 40, 40},
        {true, 5, 5},
        {true, 17, 17},
        {true, 40, 40 - 22},
    };
    for (const auto& [cutter, first, preCharge] : cases) {
        SCOPED_TRACE(first);
        const ScopedFeature feature(Utilities::Features::KX_CUTTER, cutter);
        Op1aInput input(clip.path, cutOfFrames(first, 4));
        const Elements pictures = input.readAll()[0];
        EXPECT_EQ(preChargeOf(input, 0), preCharge);
        EXPECT_TRUE(pictures == slice(clip.pictures, first - preCharge, pictures.size()));
        EXPECT_TRUE(decodesTo(pictures, slice(frames, first, 4), "h264"));
    }

    const ScopedSettings settings("<MaxAllowedCutPrecharge>39</MaxAllowedCutPrecharge>");
    // The pre-charge equals the first frame here, since reading starts at the IDR picture. A limit
    // of 39 still allows 39 and refuses 40.
    EXPECT_NO_THROW(Op1aInput(clip.path, cutOfFrames(39, 1)).readAll());
    EXPECT_THROW_MESSAGE(Op1aInput(clip.path, cutOfFrames(40, 1)).readAll(), Exceptions::OperationNotAllowed,
                         L"exceeds the maximum allowed configured precharge.");
}

TEST_F(Op1aSource, SeeksEvenAfterItsEndAndSendsTheIDRPictureFirst)
{
    const OpenGOPAVC clip;
    Op1aInput input(clip.path);
    // One second is well within the clip, so this seek fails for want of a preload. The seek to
    // two seconds below asks for frame 50 of 48.
    EXPECT_FALSE(input.processor().seek(1));
    EXPECT_THROW_MESSAGE(input.processor().trackCount(), Exceptions::InvalidState, L"has not been preloaded yet.");
    input.readAll();
    EXPECT_EQ(input.processor().availableDuration(), Rational64(48, 25));
    EXPECT_FALSE(input.processor().seek(2));

    for (const auto& [position, keyFrame] : {std::pair(40, 34), {3, 0}}) {
        // The first reading has gone to the end, so what it delivered has to be cleared before
        // each seek.
        input.harness().output().reset();
        ASSERT_TRUE(input.processor().seek(Rational64(position, 25)));
        // A seek holds back the delivery until it is released, which the next test looks at by
        // itself.
        input.processor().unsuppressIterating();
        Elements expected = slice(clip.pictures, keyFrame, 48);
        // The GOP stored at 34 does not start with an IDR picture, so picture 0 is sent ahead of
        // it for the decoder. From position 0 it comes by itself and must not appear twice.
        if (keyFrame > 0)
            expected.insert(expected.begin(), clip.pictures[0]);
        while (input.processor().nextIteration()) {
        }
        EXPECT_TRUE(input.delivered()[0] == expected);
        // The IDR picture sent ahead is not counted: position 40 has a pre-charge of 6.
        EXPECT_EQ(preChargeOf(input, 0), position - keyFrame);
    }
}

TEST_F(Op1aSource, DeliversNothingBetweenASeekAndItsReleaseOrAfterAnAbort)
{
    Op1aInput input(op1aClip({.coding = DV25}));
    input.harness().preload();
    ASSERT_TRUE(input.processor().seek(Rational64(4, 25)));
    // The step reports that there is more to do, although nothing may reach the outputs yet.
    EXPECT_TRUE(input.harness().step());
    EXPECT_THAT(input.delivered()[0], testing::IsEmpty());

    input.processor().unsuppressIterating();
    // One step delivers one element, the picture of frame 4. The abort then allows no further one
    // but still closes the outputs, the sound's too.
    input.harness().step();
    input.processor().attemptToAbort();
    EXPECT_FALSE(input.harness().step());
    EXPECT_TRUE(input.delivered()[0] == slice(streamPackets(op1aClip({.coding = DV25}), 0), 4, 1));
    EXPECT_TRUE(input.harness().output(1).closed());
}

TEST_F(Op1aSource, StoppedBetweenEditUnitsDeliversTheRestOfTheOneItIsIn)
{
    // A cancel ends each of the target's tracks at the count of the one that the target has read most of, which every
    // track must reach, and at least one. The abort above stops at once.
    const std::string clip = op1aClip({.coding = DV25, .soundTracks = 2});
    const std::vector<Elements> whole = Op1aInput(clip).readAll();
    ASSERT_EQ(whole.size(), 3u);
    // Each edit unit has three elements, one for each track, so these counts stop before the first
    // unit, inside it, at its end and just inside the second.
    for (const int elementsBefore : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(elementsBefore);
        Op1aInput input(clip);
        input.harness().preload();
        for (int element = 0; element < elementsBefore; ++element)
            ASSERT_TRUE(input.harness().step());
        input.processor().attemptToStopBetweenEditUnits();
        while (input.harness().step()) {
        }

        // Rounds up to whole edit units: 1 to 3 elements give 1 and 4 give 2. With none read the
        // division gives 0, which the maximum raises to 1.
        const std::size_t editUnits = std::max(1, (elementsBefore + 2) / 3);
        for (std::size_t track = 0; track < whole.size(); ++track) {
            EXPECT_TRUE(input.delivered()[track] == slice(whole[track], 0, editUnits)) << track;
            EXPECT_TRUE(input.harness().output(track).closed()) << track;
        }
    }
}

TEST_F(Op1aSource, ReadsMPEGSoundButRefusesToCutIt)
{
    const std::string path = gstreamerClip(GStreamerClip::MPEGWithMPEGAudio, 30);
    // GStreamer writes the generic sound descriptor.
    EXPECT_THROW_MESSAGE(Op1aInput(path).description(), Exceptions::InvalidFormat, L"Expecting a MPEGAudioDescriptor");
    Op1aInput whole(path);
    whole.replaceSoundDescriptor<MPEGAudioDescriptor>();
    const std::vector<Elements> tracks = whole.readAll();
    // Compared as joined bytes, so it does not matter how the stream is divided into elements.
    EXPECT_TRUE(concatenated(tracks[0]) == streamBytes(path, 0));
    EXPECT_TRUE(concatenated(tracks[1]) == streamBytes(path, 1));

    Op1aInput cut(path, cutOfFrames(20, 5));
    cut.replaceSoundDescriptor<MPEGAudioDescriptor>();
    ASSERT_TRUE(cut.processor().nextIteration());
    // The refusal depends on whether the sound is wanted: a null sink for the track is accepted,
    // so the pictures can still be cut, and a real one is refused.
    cut.processor().registerOutputTrackSink(1, nullptr);
    EXPECT_THROW_MESSAGE(cut.processor().registerOutputTrackSink(1, std::make_shared<CollectingSink>()),
                         Exceptions::NotImplemented, L"partial MPEG-1 sound");
}

TEST_F(Op1aSource, GivesEmptyDataElementsAnEmptyFrameAndRefusesAnEmptyPicture)
{
    const auto emptySlice = Utilities::EssenceUtilities::createSliceForEmptySMPTE436DataTrackFrame();
    const std::string empty(emptySlice.begin(), emptySlice.end());
    // A picture of no bytes is never left out: every later one would come a frame early against the data.
    for (const bool picturesWhole : {true, false}) {
        SCOPED_TRACE(picturesWhole ? "pictures whole" : "a picture of no bytes");
        HandMadeFile file(op1aClip({.coding = DV25, .frames = 3, .soundTracks = 2}));
        auto& ancillary = file.metadata().create<ANCPacketsDescriptor>();
        ancillary.essenceContainer(Labels::ANC_ESSENCE_CONTAINER_UL);
        file.turnIntoData(1, ancillary);
        auto& blanking = file.metadata().create<VBIDataDescriptor>();
        blanking.essenceContainer(Labels::VBI_ESSENCE_CONTAINER_UL);
        file.turnIntoData(2, blanking);
        const std::string secondPicture = picturesWhole ? "p1" : "";
        // Each row is an edit unit with the elements of its three tracks. The data tracks have
        // their empty elements in different units, the second track in unit 1 and the third in
        // unit 0.
        for (const Elements& unit : {Elements{"p0", "a0", ""}, {secondPicture, "", "v1"}, {"p2", "a2", "v2"}}) {
            for (std::size_t track = 0; track < unit.size(); ++track)
                file.addElement(track, unit[track]);
        }

        Op1aInput input(file.write());
        if (!picturesWhole) {
            EXPECT_THROW_MESSAGE(input.readAll(), Exceptions::InvalidFormat,
                                 L"Edit unit 1 of the track with Id = 2 holds no bytes.");
            continue;
        }
        // The empty frame stands where the empty element was, so each later data element stays at
        // its own edit unit. Both kinds of data get the same one.
        EXPECT_EQ(input.readAll(),
                  (std::vector<Elements>{{"p0", "p1", "p2"}, {"a0", empty, "a2"}, {empty, "v1", "v2"}}));
        EXPECT_EQ(input.processor().processedEditUnitsCount(), 3u);
        EXPECT_EQ(dynamic_cast<const DataTrackInfo&>(*input.description().m_tracks[2]).m_dataEssenceEncodingFamily,
                  DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_VBI);
    }
}

TEST_F(Op1aSource, RefusesASoundElementOfNoBytesWhereEachEditUnitHoldsSamples)
{
    // Dolby E is carried in AES3 samples, a frame's worth in each edit unit: left out, an element of no bytes would put
    // the later sound a frame early against the pictures, as PCM's would. MPEG sound keeps the pace of its own frames,
    // which an edit unit may lack.
    enum class Coding { PCM, DolbyE, MPEG };
    for (const Coding coding : {Coding::PCM, Coding::DolbyE, Coding::MPEG}) {
        SCOPED_TRACE(static_cast<int>(coding));
        // The MPEG case needs a model with frames of that coding; the other two share one clip.
        const std::string model = coding == Coding::MPEG ? gstreamerClip(GStreamerClip::MPEGWithMPEGAudio, 3)
                                                         : op1aClip({.coding = DV25, .frames = 3});
        const Elements pictures = streamPackets(model, 0);
        const Elements sound = streamPackets(model, 1);
        ASSERT_EQ(pictures.size(), 3u);
        // The sound may come in more packets than there are pictures; the first three are used,
        // one for each edit unit.
        ASSERT_GE(sound.size(), 3u);
        HandMadeFile file(model);
        for (std::size_t unit = 0; unit < pictures.size(); ++unit) {
            file.addElement(0, pictures[unit]);
            // The gap is in the middle, so that a sound element left out would show in the place
            // of the one after it.
            file.addElement(1, unit == 1 ? std::string() : sound[unit]);
        }

        Op1aInput input(file.write());
        // The sound bytes are the same as in the PCM case. The descriptor alone makes it Dolby E,
        // so it must be replaced before anything is read.
        if (coding == Coding::DolbyE) {
            input.replaceSoundDescriptor<AES3AudioEssenceDescriptor>().soundEssenceCompression(
                Labels::DOLBY_E_SOUND_ESSENCE_CODING);
        } else if (coding == Coding::MPEG) {
            input.replaceSoundDescriptor<MPEGAudioDescriptor>();
        }
        if (coding == Coding::MPEG) {
            // Nothing takes the place of the missing element, so two elements follow each other
            // directly.
            EXPECT_EQ(input.readAll(), (std::vector<Elements>{pictures, {sound[0], sound[2]}}));
            continue;
        }
        // Taken from the description, so the expected message does not rest on how the model
        // numbers its tracks.
        const std::uint32_t soundTrackID = input.description().m_tracks[1]->m_trackID;
        EXPECT_THROW_MESSAGE(input.readAll(), Exceptions::InvalidFormat,
                             L"Edit unit 1 of the track with Id = " + std::to_wstring(soundTrackID) +
                                 L" holds no bytes.");
    }
}

TEST_F(Op1aSource, ReadsSoundFromAContainerOfItsOwn)
{
    const std::string model = op1aClip({.coding = DV25});
    const Elements pictures = streamPackets(model, 0);
    const Elements allSound = streamPackets(model, 1);
    // Sound of 6 frames ends before the 10 pictures do, which must cost no picture in either
    // wrapping.
    for (const auto& [isClip, soundFrames] : {std::pair(false, 10), {true, 10}, {false, 6}, {true, 6}}) {
        SCOPED_TRACE(std::to_string(soundFrames) + (isClip ? " in a clip" : " in frames"));
        const Elements sound = slice(allSound, 0, soundFrames);
        HandMadeFile file(model);
        file.moveToOwnContainer(1);
        // With one sound element for each frame the containers alternate, and each change starts a
        // partition: 20 bodies for 10 frames, and 13 when the sound ends after 6. As a clip, the
        // sound follows all the pictures in a second body.
        for (std::size_t frame = 0; frame < pictures.size(); ++frame) {
            file.addElement(0, pictures[frame]);
            if (!isClip && frame < sound.size())
                file.addElement(1, sound[frame]);
        }
        if (isClip) {
            file.descriptor(1).essenceContainer("060e2b34.04010101.0d010301.02060400"_ul);
            // The whole sound is one element here, yet it must be delivered frame by frame, just
            // like the other wrapping.
            file.addElement(1, concatenated(sound));
        }

        const std::string path = file.write();
        EXPECT_TRUE(Op1aInput(path).readAll() == (std::vector{pictures, sound}));
        // With 6 frames of sound, the cut from 4 holds four pictures and just two sound elements,
        // since slice stops at the end.
        EXPECT_TRUE(Op1aInput(path, cutOfFrames(4, 4)).readAll() ==
                    (std::vector{slice(pictures, 4, 4), slice(sound, 4, 4)}));
    }
}

TEST_F(Op1aSource, ReadsEveryPictureAfterTheEndOfASoundTrackThatIsShorter)
{
    // The content packages after the sound's end lack its element with nothing in its place: no damage, and their
    // pictures are read, as where the sound has a container of its own.
    const std::string model = op1aClip({.coding = DV25});
    const Elements pictures = streamPackets(model, 0);
    const Elements sound = slice(streamPackets(model, 1), 0, 6);
    HandMadeFile file(model);
    for (std::size_t frame = 0; frame < pictures.size(); ++frame) {
        // Both tracks share a container, so all elements go into one body, and after the sixth
        // frame picture follows picture.
        file.addElement(0, pictures[frame]);
        if (frame < sound.size())
            file.addElement(1, sound[frame]);
    }
    EXPECT_TRUE(Op1aInput(file.write()).readAll() == (std::vector{pictures, sound}));
}

TEST_F(Op1aSource, CutsClipWrappedSoundToTheSample)
{
    const std::string model = op1aClip({.coding = DV25});
    const std::string samples = streamBytes(model, 1);
    // The same sound is described once in frames and once in samples; the bytes of a cut must not
    // depend on it.
    for (const Rational32 trackRate : {25, 48000}) {
        HandMadeFile file(model);
        file.descriptor(1).essenceContainer("060e2b34.04010101.0d010301.02060400"_ul);
        // Rate and durations must change together, in the file package and the material package
        // alike: 10 edit units at 25 become 19,200 at 48,000.
        for (TimelineTrack* track : {&file.fileTrack(1), &file.materialTrack(1)}) {
            track->editRate(trackRate);
            track->sequence()->duration(10 * trackRate.numerator() / 25);
            firstSourceClip(*track)->duration(track->sequence()->duration());
        }
        // Removed after the loop, because this moves the positions: the sound is essence track 1
        // up to here and track 0 afterwards, which is why its samples are added to 0.
        file.metadata().sets<SourcePackage>()[0]->tracks.remove(1);
        file.metadata().sets<MaterialPackage>()[0]->tracks.remove(1);
        file.addElement(0, samples);

        const std::string path = file.write();
        EXPECT_TRUE(concatenated(Op1aInput(path).readAll()[0]) == samples);
        // Three frames in, the cut starts at byte 11,520, and its five frames are 19,200 bytes
        // long.
        EXPECT_TRUE(concatenated(Op1aInput(path, cutOfFrames(3, 5)).readAll()[0]) ==
                    samples.substr(3 * soundBytesPerFrame, 5 * soundBytesPerFrame));
    }
}

TEST_F(Op1aSource, ReadsFromAnFTPServerAndDescribesWhatItCannotSeek)
{
    const std::string path = op1aClip({.frames = 30});
    // A server that refuses to restart a transfer at an offset allows no seeking in the file. Such
    // a file gets a sequential session, which must still give the right duration, but it is not
    // read further here.
    for (const auto fault : {FtpServer::Fault::None, FtpServer::Fault::RefusesRestart}) {
        const FtpServer server(fault);
        writeFile(server.file("clip.mxf"), readFile(path));
        const std::wstring url = server.url(L"clip.mxf");
        // Started before the session is created, so that the check for the password covers opening
        // and describing the file as well as reading it.
        const LogCapture log;
        const MediaSessionInternal_ptr session = Op1a::createOp1aMediaSession(op1aJob({url.begin(), url.end()}));
        const AssetInfo_ptr asset = Op1a::MXFAssetInfoExtractor().extract(*session, false);
        EXPECT_EQ(asset->m_duration, Rational64(30, 25));

        const bool isSequential = dynamic_cast<Op1a::NonRandomAccessOp1aMediaSession*>(session.get());
        EXPECT_EQ(isSequential, fault == FtpServer::Fault::RefusesRestart);
        if (!isSequential) {
            Processors::Op1a::MXFSourceProcessor processor(L"Source", *session, asset);
            ProcessorHarness harness(processor);
            harness.run();
            const Bytes pictures = harness.output().bytes();
            EXPECT_TRUE(std::string(pictures.begin(), pictures.end()) == streamBytes(path, 0));
            EXPECT_TRUE(processor.isSourceComplete());
            EXPECT_THROW_MESSAGE(processor.availableSourceFileSize(), Exceptions::InvalidState, L"not awailable");
        }
        EXPECT_FALSE(log.contains(FtpServer::password));
    }

    // A job that names the kind of asset but no path must be refused when the session is created.
    JobDefinition withoutPath;
    withoutPath.setupFileBasedInput().assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    EXPECT_THROW_MESSAGE(Op1a::createOp1aMediaSession(withoutPath), Exceptions::OperationNotAllowed,
                         L"Expecting one and only one media file path");
}

} // namespace
