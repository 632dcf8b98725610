/*
 * Checks sound and picture files that hold one track each, both those made by ffmpeg and those
 * that MediaWriterIF writes here. The writing helpers share one path: a Filelist with a tape
 * behind it, a track with one segment and descriptor, a writer attached to the clip, frames
 * written in order, then close. The tests open the file again through openAtom, compare its
 * samples byte for byte with what went in, and ask outside tools about the same file. For PCM the
 * central question is counting: the file's track and index count samples while the clip counts
 * frames, and silence fills the last frame. Other tests alter bytes of finished files, cut them
 * short, or read them while they grow or while another thread asks for sizes.
 */
#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Descriptors/Providers.h"
#include "platform/AAF/Helper.h"
#include "platform/AAF/Media/MediaIF.h"
#include "platform/AAF/Media/MediaWriterIF.h"
#include "platform/AAF/Mobs/MasterMobIF.h"
#include "platform/AAF/Mobs/SourceMobs.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/Probe.h"
#include "tests/Support/TempDirectory.h"
#include "tests/platform/MXF/Reading/FileInMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace Moravel14::Zuvo::Generic {
namespace {

namespace Providers = Descriptors::Providers;
using TestSupport::ClipCoding;

std::wstring wide(const std::string& text)
{
    // Each byte becomes one wide character, which is right for ASCII paths such as the ones used
    // here, not for UTF-8 text beyond that.
    return {text.begin(), text.end()};
}

std::string bytesOf(const MXF::SDK::DataIO::Slice& slice)
{
    // The string is a copy, so it can be kept after the slice is gone, and it holds zero bytes
    // like any others.
    return {reinterpret_cast<const char*>(slice.data()), slice.size()};
}

std::unique_ptr<ContainerIF> openAtom(const std::string& path)
{
    // An empty helper ends in a null pointer, which the tests check before they use the container.
    const std::optional<Helper> helper = CreateHelper(wide(path));
    if (!helper)
        return nullptr;
    return helper->OpenContainer(wide(path));
}

TEST(AtomMediaTest, ReadsTheOneTrackFilesOfAnotherWriter)
{
    struct Case {
        std::string path;
        std::int64_t sampleSize; ///< Of each edit unit.
    };
    const TestSupport::Clip clip{.coding = ClipCoding::DV50, .frames = 10};
    // The sizes are for 25 frames a second: a DV50 picture has 288000 bytes, and mono 16-bit sound
    // has 48000 / 25 = 1920 samples of two bytes, 3840 in all.
    const Case cases[] = {{TestSupport::opAtomPictureClip(clip), 288'000},
                          {TestSupport::opAtomSoundClip(clip), 1920 * 2}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        const std::unique_ptr<ContainerIF> container = openAtom(test.path);
        ASSERT_NE(container, nullptr);
        EXPECT_TRUE(container->IsMediaFile());
        EXPECT_TRUE(container->IsComplete());
        EXPECT_GE(container->GetKindCode(), 3u);
        EXPECT_EQ(container->GetMasterMobIDs().size(), 1u);
        EXPECT_EQ(container->GetFileMobIDs().size(), 1u);
        EXPECT_EQ(container->GetPhysicalMobIDs().size(), 1u);

        const std::unique_ptr<MediaIF> media = container->CreateMedia();
        ASSERT_NE(media, nullptr);
        EXPECT_EQ(media->GetSampleCount(), 10);
        const std::vector<std::string> packets = TestSupport::streamPackets(test.path, 0);
        // The packets are joined before the comparison, so it does not matter whether the outside
        // reader cuts the sound where the edit units end.
        std::string all;
        for (const std::string& packet : packets)
            all += packet;
        std::string read;
        for (std::int64_t index = 0; index < 10; ++index) {
            EXPECT_EQ(media->GetSampleSize(index), test.sampleSize) << index;
            read += bytesOf(media->ReadSample(index));
        }
        // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print both on a
        // failure, which for ten pictures means 2880000 bytes each.
        EXPECT_TRUE(read == all) << read.size() << " bytes read of " << all.size();
    }
}

/// One DV track and its clip, written by our media writer into a folder.
struct WrittenAtom {
    std::string path;
    MobID masterMob;
    std::vector<std::string> frames;
};

WrittenAtom writeDVAtom(const TestSupport::TempDirectory& folder)
{
    const std::string source = TestSupport::op1aClip({.coding = ClipCoding::DV50, .frames = 10, .soundTracks = 0});
    // The frames come from ffmpeg's reading of the source. They serve both as input for the writer
    // and as the expected result of reading back.
    const std::vector<std::string> frames = TestSupport::streamPackets(source, 0);

    const Rational32 rate{25, 1};
    PhysicalMobDescription tape{.mobName = L"TAPE 3",
                                .timecode = TimeCode(25, false, 10 * 3600 * 25),
                                .tracks = {{TrackKind::Picture, 1, 1}, {TrackKind::Timecode, 2, 1}}};
    // The slash in the name is deliberate: the name check at the end of this function makes sure
    // it does not reach the file name, where it would point into a folder.
    Filelist clip(TimeCode(25, false, 0), L"Take/1", rate, tape);
    MediaSegment segment{.sourceMobID = tape.mobID, .sourceMobSlotID = 1};
    segment.mediaDescriptor = Providers::DVDescriptorProvider(rate, Providers::DVClass::DVBased50);
    // insertTrack returns a reference to the track inside the clip, so the segment added next and
    // the writer's work both belong to the clip that is attached below.
    MediaTrack& track = clip.insertTrack(MediaTrack({TrackKind::Picture, 0}, rate));
    track.AddSegment(segment);

    MediaWriterIF writer(track, {.mediaFolder = wide(folder.path()), .creatingFolder = L"Creating"});
    writer.attachToFilelist(clip);
    for (const std::string& frame : frames)
        writer.write(
            MXF::SDK::DataIO::Slice::copyOf({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()}));
    // The clip is brought up to date last, once the file has been finished and closed. The file
    // name is asked for after that too.
    writer.finalize();
    writer.close();
    writer.updateFilelist();
    const std::wstring name = writer.fileName();
    EXPECT_EQ(name.find(L'/'), std::wstring::npos);
    return {folder.path() + "/" + std::string(name.begin(), name.end()), clip.GetID(), frames};
}

TEST(AtomMediaTest, WrittenDVFileIsOPAtomThatOtherToolsPlayAndWeReadBack)
{
    TestSupport::TempDirectory folder;
    const WrittenAtom atom = writeDVAtom(folder);
    ASSERT_TRUE(std::filesystem::exists(atom.path)) << atom.path;
    // The file is built in the Creating folder and found in the media folder at the end, so
    // nothing may stay behind in the first.
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("Creating")));

    // GStreamer 1.22 takes no OP-Atom DV, not even that of ffmpeg.
    TestSupport::expectDecodableMxf(atom.path);
    EXPECT_EQ(TestSupport::mediaInfo(atom.path, "General;%Format_Profile%"), "OP-Atom");
    EXPECT_EQ(TestSupport::mediaInfo(atom.path, "Video;%Width%x%Height%"), "720x576");
    EXPECT_EQ(TestSupport::mediaInfo(atom.path, "Video;%FrameCount%"), "10");

    const std::unique_ptr<ContainerIF> container = openAtom(atom.path);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetMasterMobIDs(), std::vector<MobID>{atom.masterMob});
    const std::unique_ptr<MediaIF> media = container->CreateMedia();
    ASSERT_NE(media, nullptr);
    // The count has to be asserted, since the loop below uses it as the range of atom.frames.
    ASSERT_EQ(media->GetSampleCount(), 10);
    for (std::int64_t index = 0; index < 10; ++index)
        EXPECT_TRUE(bytesOf(media->ReadSample(index)) == atom.frames[index]) << index;

    // A second clip of the same name gets a file of its own.
    const WrittenAtom again = writeDVAtom(folder);
    // The second write goes to the same folder under the same clip name, so the writer has to
    // choose a new file name without touching the first file.
    EXPECT_NE(again.path, atom.path);
    EXPECT_TRUE(std::filesystem::exists(atom.path));
}

TEST(AtomMediaTest, DVAtomCutShortWithItsIndexIsReadFrameByFrameToTheCut)
{
    // The index was in the footer. The clip's length, which the writer filled in, and the file track's duration give
    // the size of the frames, which DV codes in one size.
    TestSupport::TempDirectory folder;
    const WrittenAtom atom = writeDVAtom(folder);
    const std::string bytes = TestSupport::readFile(atom.path);
    // The first picture is found by its content, so the test needs no knowledge of how long the
    // header is.
    const std::size_t firstFrame = bytes.find(atom.frames[0]);
    ASSERT_NE(firstFrame, std::string::npos);
    // What stays is the header, six whole pictures and 1000 bytes of the seventh. The footer goes
    // with the rest.
    TestSupport::writeFile(atom.path, bytes.substr(0, firstFrame + 6 * atom.frames[0].size() + 1000));

    const std::unique_ptr<ContainerIF> container = openAtom(atom.path);
    ASSERT_NE(container, nullptr);
    const std::unique_ptr<MediaIF> media = container->CreateMedia();
    ASSERT_NE(media, nullptr);
    // The seventh picture has begun but is not complete, so it does not count.
    ASSERT_EQ(media->GetAvailableLength(), 6);
    for (std::int64_t index = 0; index < 6; ++index)
        EXPECT_TRUE(bytesOf(media->ReadSample(index)) == atom.frames[index]) << index;
    // Asking for the incomplete picture gives an empty slice and neither a fragment nor an
    // exception.
    EXPECT_TRUE(media->ReadSample(6).empty());
}

/// Writes the picture of a clip that ffmpeg made into an atom file of its own, with a descriptor of the family's
/// provider that the writer completes from the essence.
std::string writePictureAtom(const TestSupport::TempDirectory& folder, const std::string& source,
                             const std::shared_ptr<Descriptors::FileDescriptor>& descriptor,
                             const Rational32& rate = {25, 1})
{
    // Timecode counts whole frames, so the rate is rounded: 30000/1001 gives 30. The exact rate
    // still goes to the clip and the track.
    const auto framesPerSecond = static_cast<std::uint16_t>(round(Rational64(rate)));
    PhysicalMobDescription tape{.timecode = TimeCode(framesPerSecond, false, 0),
                                .tracks = {{TrackKind::Picture, 1, 1}}};
    Filelist clip(TimeCode(framesPerSecond, false, 0), L"Family", rate, tape);
    MediaSegment segment{.sourceMobID = tape.mobID, .sourceMobSlotID = 1};
    segment.mediaDescriptor = descriptor;
    MediaTrack& track = clip.insertTrack(MediaTrack({TrackKind::Picture, 0}, rate));
    track.AddSegment(segment);

    MediaWriterIF writer(track, {.mediaFolder = wide(folder.path())});
    writer.attachToFilelist(clip);
    for (const std::string& frame : TestSupport::streamPackets(source, 0))
        writer.write(
            MXF::SDK::DataIO::Slice::copyOf({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()}));
    // The writer is closed without finalize() and the clip is not updated, since callers get only
    // the path and look at the file alone.
    writer.close();
    const std::wstring name = writer.fileName();
    return folder.path() + "/" + std::string(name.begin(), name.end());
}

TEST(AtomMediaTest, EachPictureFamilyIsWrittenAsAnAtomThatOtherToolsPlayAndWeReadBack)
{
    constexpr Rational32 pal{25, 1};
    // The pos table index of each delta entry: reordered pictures say so, units of one size need none.
    using Deltas = std::vector<int>;
    // An empty list is expected where all units have one size, -1 where pictures are stored in
    // another order than shown, and 0 for JPEG 2000, whose pictures vary in size but keep their
    // order.
    const struct {
        ClipCoding coding;
        // The descriptor is made when its case runs, so each file gets a fresh one for the writer
        // to complete.
        std::function<std::shared_ptr<Descriptors::FileDescriptor>()> provide;
        Deltas deltas;
    } cases[] = {
        {ClipCoding::D10, [&] { return Providers::D10DescriptorProvider(pal, 30'000'000); }, {}},
        {ClipCoding::DV25, [&] { return Providers::DVDescriptorProvider(pal, Providers::DVClass::IEC); }, {}},
        {ClipCoding::MPEG2HD422,
         [&] {
             return Providers::MPEG2LGOPDescriptorProvider(pal, Providers::MPEG2Profile::Profile422,
                                                           Providers::MPEG2Level::High, 50'000'000, {});
         },
         {-1}},
        {ClipCoding::AVCLongGOP, [&] { return Providers::AVCLongDescriptorProvider(pal); }, {-1}},
        {ClipCoding::AVCIntra100, [&] { return Providers::AVCIntraDescriptorProvider(pal, true); }, {}},
        {ClipCoding::VC3, [&] { return Providers::VC3DescriptorProvider(pal, false); }, {}},
        {ClipCoding::JPEG2000,
         [&] { return Providers::J2KDescriptorProvider(pal, Providers::J2KColorModel::YUV); },
         {0}},
    };
    for (const auto& [coding, provide, deltas] : cases) {
        SCOPED_TRACE(static_cast<int>(coding));
        const std::string source = TestSupport::op1aClip({.coding = coding, .frames = 6, .soundTracks = 0});
        TestSupport::TempDirectory folder;
        const std::string path = writePictureAtom(folder, source, provide());
        TestSupport::FileInMemory file(TestSupport::readFile(path));
        const std::vector<MXF::SDK::KLV::Packet>& segments = file.reader.footerPartition()->indexTableSegmentKLVs();
        // Without this check a file that had no index would pass, since the loop below would have
        // nothing to compare.
        ASSERT_FALSE(segments.empty());
        for (const MXF::SDK::KLV::Packet& klv : segments) {
            const MXF::SDK::IndexTables::IndexTableSegment index(klv);
            Deltas written;
            for (const MXF::SDK::IndexTables::DeltaEntry& delta : index.deltaEntries)
                written.push_back(delta.posTableIndex);
            // The expectation applies to each index segment of the footer, not just to the first.
            EXPECT_EQ(written, deltas);
        }

        TestSupport::expectDecodableMxf(path);
        EXPECT_EQ(TestSupport::mediaInfo(path, "General;%Format_Profile%"), "OP-Atom");
        // The outside tool is asked the same question about the source and the atom, so the test
        // states no sizes or format names of its own.
        EXPECT_EQ(TestSupport::mediaInfo(path, "Video;%Format%|%Width%x%Height%|%FrameCount%"),
                  TestSupport::mediaInfo(source, "Video;%Format%|%Width%x%Height%|%FrameCount%"));

        const std::unique_ptr<ContainerIF> container = openAtom(path);
        ASSERT_NE(container, nullptr);
        const std::unique_ptr<MediaIF> media = container->CreateMedia();
        ASSERT_NE(media, nullptr);
        const std::vector<std::string> frames = TestSupport::streamPackets(source, 0);
        EXPECT_EQ(media->GetSampleCount(), static_cast<std::int64_t>(frames.size()));
        for (std::size_t index = 0; index < frames.size(); ++index)
            EXPECT_TRUE(bytesOf(media->ReadSample(index)) == frames[index]) << index;
    }
}

/// Mono 16-bit PCM in frames of so many samples, by default seven frames at 29.97 in the five-frame cadence of 48 kHz,
/// which no whole count of samples to the frame fits. Each sample holds its own number.
struct WrittenSoundAtom {
    std::string path;
    // The AAF comes from the same clip once the atom is finished, so that both descriptions of one
    // sound can be compared.
    std::vector<std::uint8_t> aaf;
    std::string samples; ///< As written, frame after frame.
};

/// Of the seven frames: they reach a fifth of a sample into the 11212th, with which the atom ends.
constexpr std::int64_t cadenceSamples = 11211;
// Seven frames last 7 * 48000 * 1001 / 30000 = 11211.2 samples, which rounds up to 11212. The
// frames written hold 4 * 1602 + 3 * 1601 = 11211, so one sample of silence is added.
constexpr std::int64_t heldSamples = 11212;

WrittenSoundAtom writeSoundAtom(const TestSupport::TempDirectory& folder, const Rational32& rate = {30000, 1001},
                                const std::vector<int>& frames = {1602, 1601, 1602, 1601, 1602, 1602, 1601})
{
    PhysicalMobDescription tape{.timecode = TimeCode(30, false, 0), .tracks = {{TrackKind::Sound, 1, 1}}};
    Filelist clip(TimeCode(30, false, 0), L"Cadence", rate, tape);
    MediaSegment segment{.sourceMobID = tape.mobID, .sourceMobSlotID = 1};
    segment.mediaDescriptor = Providers::PCMDescriptorProvider({48000, 1}, 16, 1);
    MediaTrack& track = clip.insertTrack(MediaTrack({TrackKind::Sound, 0}, rate));
    track.AddSegment(segment);

    MediaWriterIF writer(track, {.mediaFolder = wide(folder.path())});
    writer.attachToFilelist(clip);
    WrittenSoundAtom atom;
    // The number runs on across frames, so a sample lost, repeated or moved at a frame border
    // changes the bytes from there on. Sixteen bits are enough for the longest case, which stays
    // below 18000 samples.
    std::uint16_t next = 0;
    for (const int samples : frames) {
        std::string frame;
        // Samples are stored with the low byte first: number 258 becomes the bytes 2 and 1.
        for (int sample = 0; sample < samples; ++sample, ++next)
            frame += {static_cast<char>(next & 0xFF), static_cast<char>(next >> 8)};
        atom.samples += frame;
        writer.write(
            MXF::SDK::DataIO::Slice::copyOf({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()}));
    }
    writer.close();
    // The update comes after closing and before the clip is put into the AAF, so the AAF is taken
    // from the clip with the writer's final counts in it.
    writer.updateFilelist();
    atom.path = folder.path() + "/" + std::string(writer.fileName().begin(), writer.fileName().end());
    ContainerIF aaf;
    clip.PutIntoFile(aaf);
    atom.aaf = aaf.serialize();
    return atom;
}

/// The samples of the default atom as it holds them.
std::string heldCadence(const WrittenSoundAtom& atom)
{
    // One missing sample of 16 bits makes two zero bytes. The constants fit the default rate and
    // frames, so this must not be used for an atom written with others.
    return atom.samples + std::string(2 * (heldSamples - cadenceSamples), '\0');
}

const FileMobIF& onlyFileMob(const ContainerIF& container)
{
    // The expectation only records a wrong count. An empty list then throws from at(0), and a mob
    // of another kind throws from the cast. The reference is good for as long as the container
    // lives.
    EXPECT_EQ(container.GetFileMobIDs().size(), 1u);
    return dynamic_cast<const FileMobIF&>(*container.GetMob(container.GetFileMobIDs().at(0)));
}

std::string allSamples(ContainerIF& container)
{
    const std::unique_ptr<MediaIF> media = container.CreateMedia();
    std::string read;
    // Testing the pointer in the loop condition turns missing media into an empty string, which
    // then fails the caller's comparison.
    for (std::int64_t index = 0; media && index < media->GetSampleCount(); ++index)
        read += bytesOf(media->ReadSample(index));
    return read;
}

TEST(AtomMediaTest, SoundAtomCountsItsFileTrackInSamplesAsItsIndexAndItsAAFDo)
{
    using namespace MXF::SDK::Metadata::Structural;
    TestSupport::TempDirectory folder;
    const WrittenSoundAtom atom = writeSoundAtom(folder);

    // Readers that follow the index from the file package's track need both at one rate.
    TestSupport::FileInMemory file(TestSupport::readFile(atom.path));
    // The index is read from the footer with the MXF layer directly, so that the file itself is
    // checked before the AAF layer interprets it.
    const MXF::SDK::IndexTables::IndexTableSegment index(file.reader.footerPartition()->indexTableSegmentKLVs().at(0));
    // In OP-Atom the primary package of the preface is the file package, which is why the cast to
    // a source package is expected to hold.
    const auto& filePackage = dynamic_cast<SourcePackage&>(*file.first<Preface>().primaryPackage());
    const TimelineTrack& track = *getAllEssenceTracks(filePackage).at(0);
    EXPECT_EQ(index.indexEditRate, (MXF::SDK::Templates::Rational32{48000, 1}));
    EXPECT_EQ(track.editRate(), index.indexEditRate);
    EXPECT_EQ(track.sequence()->duration(), heldSamples);
    EXPECT_EQ(index.indexDuration, heldSamples);
    EXPECT_TRUE(index.deltaEntries.empty()) << "one element in each edit unit";
    EXPECT_EQ(descriptorOf(filePackage, track)->containerDuration(), heldSamples);

    const std::unique_ptr<ContainerIF> inAtom = openAtom(atom.path);
    const std::unique_ptr<ContainerIF> inAAF = CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(atom.aaf);
    ASSERT_NE(inAtom, nullptr);
    ASSERT_NE(inAAF, nullptr);
    const FileMobIF& atomMob = onlyFileMob(*inAtom);
    const FileMobIF& aafMob = onlyFileMob(*inAAF);
    EXPECT_EQ(aafMob.GetMobID(), atomMob.GetMobID());
    // The slot ID comes from the atom and is used for the AAF's mob too, so both have to number
    // the slot alike as well.
    const SlotID slot = atomMob.GetSlotIDAt(0);
    EXPECT_EQ(aafMob.GetSlotEditRate(slot), (Rational32{48000, 1}));
    EXPECT_EQ(atomMob.GetSlotEditRate(slot), (Rational32{48000, 1}));
    EXPECT_EQ(aafMob.GetSegments(slot).at(0).length, heldSamples);
    // Two rates live side by side in one mob: its slot runs at 48000 to the second and is 11212
    // long, while the mob as a whole answers with the picture rate and seven frames.
    EXPECT_EQ(aafMob.GetEditRate(), (Rational32{30000, 1001})) << "the clip still counts frames";
    EXPECT_EQ(aafMob.GetLength(), 7);
    EXPECT_TRUE(allSamples(*inAtom) == heldCadence(atom));
}

/// Readers take a clip of PCM, which counts frames, for the samples that its frames reach into. Where its samples fall
/// short of that, as at 30000/1001, where a frame lasts 1601.6 samples, or where the sound ends inside its last frame,
/// the atom ends with silence up to that sample, and its index, its file track and its AAF count it.
TEST(AtomMediaTest, SoundAtomHoldsEverySampleThatItsFramesReachInto)
{
    // The expected counts are the frames' duration rounded up: 3 * 1601.6 = 4804.8 gives 4805 for
    // 4804 samples written, 3 * 4800 = 14400 for 10600 written, and 2 * 1920 = 3840 with nothing
    // to add.
    const struct {
        const char* name;
        Rational32 rate;
        std::vector<int> frames;
        std::int64_t held;
    } cases[] = {
        {"joined on the sample before the end of each frame", {30000, 1001}, {1601, 1601, 1602}, 4805},
        {"ending inside its last frame", {10, 1}, {4800, 4800, 1000}, 14400},
        {"in frames of whole samples", {25, 1}, {1920, 1920}, 3840},
    };
    for (const auto& [name, rate, frames, held] : cases) {
        SCOPED_TRACE(name);
        TestSupport::TempDirectory folder;
        const WrittenSoundAtom atom = writeSoundAtom(folder, rate, frames);
        // The subtraction is unsigned, so held must not be smaller than the samples written. Each
        // sample takes two bytes.
        const std::string silence(2 * static_cast<std::size_t>(held) - atom.samples.size(), '\0');

        const std::unique_ptr<ContainerIF> inAtom = openAtom(atom.path);
        const std::unique_ptr<ContainerIF> inAAF = CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(atom.aaf);
        ASSERT_NE(inAtom, nullptr);
        ASSERT_NE(inAAF, nullptr);
        // The atom and the AAF have to state the same length, as a reader may go by either.
        for (const ContainerIF* container : {inAtom.get(), inAAF.get()}) {
            const FileMobIF& mob = onlyFileMob(*container);
            EXPECT_EQ(mob.GetSegments(mob.GetSlotIDAt(0)).at(0).length, held);
        }
        EXPECT_TRUE(allSamples(*inAtom) == atom.samples + silence);
        // As ffmpeg decodes it, in 32-bit samples, and as its index and tracks declare it.
        EXPECT_EQ(TestSupport::soundChannels(atom.path).at(0).size(), 4 * static_cast<std::size_t>(held));
        // The outside reader gives the duration in samples here, so it has to match held exactly,
        // including the added silence.
        EXPECT_EQ(TestSupport::probe(atom.path, "stream=duration_ts"), std::to_string(held));
    }
}

/// Of 48 kHz at `rate`: the samples in each of `count` frames from frame `first` of a source, in its sequence.
std::vector<int> framesOfCut(const Rational32& rate, int first, int count)
{
    // Gives the number of samples before a frame, rounded to the nearest: adding half the divisor
    // before an integer division does that. At 30000/1001, frame 4 starts at 6406.4, so 6406, and
    // frame 5 at 8008. The 64-bit argument is needed, since frame 23 at 60000/1001 already takes
    // the product past 2147483647.
    const auto before = [&](std::int64_t frame) {
        return (2 * frame * 48000 * rate.denominator() + rate.numerator()) / (2 * rate.numerator());
    };
    std::vector<int> frames;
    // Each frame is the difference of two rounded positions, so rounding errors do not add up.
    // From frame 0 at 30000/1001 the sequence is 1602, 1601, 1602, 1601, 1602.
    for (int frame = first; frame < first + count; ++frame)
        frames.push_back(static_cast<int>(before(frame + 1) - before(frame)));
    return frames;
}

/// A clip of PCM is read in its frames, whose sequence starts again at its first, and its last frame holds every
/// sample that is left: a cut whose first frame lies elsewhere in its source's sequence ends a sample later than the
/// frames that the clip's sequence gives it, or the clip ends with the silence that its frames reach into.
TEST(AtomMediaTest, SoundAtomIsReadInItsFramesWithEverySampleThatItHolds)
{
    // Seven frames from frame 4 hold 17618 - 6406 = 11212 samples, one more than the same count
    // from frame 0, so they need no silence and the last frame read is one longer. From frame 1 at
    // 60000/1001, 22 frames hold 17617 and last 17617.6, so one sample of silence follows. At
    // 24000/1001 a frame has 2002 whole samples.
    const struct {
        const char* name;
        Rational32 rate;
        std::vector<int> frames;
    } cases[] = {
        {"cut from frame 4 at 30000/1001", {30000, 1001}, framesOfCut({30000, 1001}, 4, 7)},
        {"cut from frame 0 at 30000/1001, and silence", {30000, 1001}, framesOfCut({30000, 1001}, 0, 7)},
        {"cut from frame 1 at 60000/1001, and silence", {60000, 1001}, framesOfCut({60000, 1001}, 1, 22)},
        {"cut from frame 3 at 60000/1001", {60000, 1001}, framesOfCut({60000, 1001}, 3, 9)},
        {"at 24000/1001", {24000, 1001}, framesOfCut({24000, 1001}, 1, 5)},
        {"at 50", {50, 1}, framesOfCut({50, 1}, 1, 5)},
        {"ending inside its last frame", {10, 1}, {4800, 4800, 1000}},
    };
    for (const auto& [name, rate, frames] : cases) {
        SCOPED_TRACE(name);
        TestSupport::TempDirectory folder;
        const WrittenSoundAtom atom = writeSoundAtom(folder, rate, frames);
        const std::unique_ptr<ContainerIF> container = openAtom(atom.path);
        ASSERT_NE(container, nullptr);
        const FileMobIF& mob = onlyFileMob(*container);
        // The length is taken from the file's own track, which counts samples, while the media
        // below counts frames.
        const auto held = static_cast<std::size_t>(mob.GetSegments(mob.GetSlotIDAt(0)).at(0).length);
        // The check also guards the unsigned subtraction further down, which would wrap if the
        // atom held less than was written.
        ASSERT_GE(2 * held, atom.samples.size());

        const std::unique_ptr<MediaIF> media = container->CreateMedia();
        EXPECT_EQ(media->GetSampleCount(), static_cast<std::int64_t>(frames.size()));
        std::string read;
        for (std::size_t frame = 0; frame < frames.size(); ++frame)
            read += bytesOf(media->ReadSample(static_cast<std::int64_t>(frame)));
        // The total proves that the last frame takes in what is left over, since the frames before
        // it follow the clip's own sequence.
        EXPECT_EQ(read.size(), 2 * held);
        EXPECT_TRUE(read == atom.samples + std::string(2 * held - atom.samples.size(), '\0'));
        // One frame past the end gives a slice that tests false, even though samples and frames
        // did not divide evenly.
        EXPECT_FALSE(media->ReadSample(static_cast<std::int64_t>(frames.size())));
    }
}

/// Earlier writers gave the file package's track of PCM the rate of the pictures: the same file with that track.
std::string atFrameRate(std::string bytes)
{
    // Both texts of a pair have the same length, so no offset or length elsewhere in the file has
    // to change. The search goes on behind the new text, and a pattern that is not found at all
    // fails the test, as the file would then be unaltered.
    const auto replaceAll = [&](const std::string& from, const std::string& to) {
        int count = 0;
        for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()), ++count)
            bytes.replace(at, from.size(), to);
        EXPECT_GT(count, 0);
    };
    using namespace std::string_literals;
    // Local tags 4B01 (edit rate) and 0202 (duration, of `heldSamples`) with eight bytes each.
    replaceAll("\x4b\x01\x00\x08\x00\x00\xbb\x80\x00\x00\x00\x01"s,
               "\x4b\x01\x00\x08\x00\x00\x75\x30\x00\x00\x03\xe9"s);
    // The value 0x2BCC is 11212 and becomes 7. The pair before it turns 0xBB80 over 1, which is
    // 48000/1, into 0x7530 over 0x3E9, which is 30000/1001. The suffix s keeps the zero bytes
    // inside the texts.
    replaceAll("\x02\x02\x00\x08\x00\x00\x00\x00\x00\x00\x2b\xcc"s,
               "\x02\x02\x00\x08\x00\x00\x00\x00\x00\x00\x00\x07"s);
    return bytes;
}

TEST(AtomMediaTest, SoundAtomWhoseFileTrackCountsFramesStillReads)
{
    TestSupport::TempDirectory folder;
    const WrittenSoundAtom atom = writeSoundAtom(folder);
    const std::string earlier = folder.file("earlier.mxf");
    // The file's samples are the same as before: what the track says about them has changed, from
    // samples to frames.
    TestSupport::writeFile(earlier, atFrameRate(TestSupport::readFile(atom.path)));

    const std::unique_ptr<ContainerIF> container = openAtom(earlier);
    ASSERT_NE(container, nullptr);
    const FileMobIF& mob = onlyFileMob(*container);
    // These two checks confirm that the altered track is the one being read, before the samples
    // are compared.
    EXPECT_EQ(mob.GetSlotEditRate(mob.GetSlotIDAt(0)), (Rational32{30000, 1001}));
    EXPECT_EQ(mob.GetLength(), 7);
    // Its frames in the 1602/1601 sequence, the last with the silence that ends the clip.
    EXPECT_TRUE(allSamples(*container) == heldCadence(atom));
}

/// A clip holds all the edit units of its track, whatever the descriptor states for the size of a PCM sample.
TEST(AtomMediaTest, FirstElementOfAClipHoldsAllEditUnitsOfItsTrack)
{
    TestSupport::TempDirectory folder;
    const WrittenSoundAtom atom = writeSoundAtom(folder);
    const std::string earlier = folder.file("earlier.mxf");
    TestSupport::writeFile(earlier, atFrameRate(TestSupport::readFile(atom.path)));
    const std::string clip = TestSupport::opAtomPictureClip({.coding = ClipCoding::DV50, .frames = 3});
    // The two sound files hold the same 22424 bytes, counted once as 11212 units of a sample and
    // once as 7 units of a frame. The picture file holds 3 * 288000 = 864000 bytes in 3 units.
    const struct {
        std::string path;
        MediaIF::FirstElement expected;
    } cases[] = {
        {atom.path, {heldSamples * 2, heldSamples, {48000, 1}}},
        {earlier, {heldSamples * 2, 7, {30000, 1001}}},
        {clip, {3 * 288'000, 3, {25, 1}}},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        const std::unique_ptr<ContainerIF> container = openAtom(path);
        ASSERT_NE(container, nullptr);
        const std::optional<MediaIF::FirstElement> element = container->CreateMedia()->GetFirstElement();
        ASSERT_TRUE(element.has_value());
        EXPECT_EQ(element->length, expected.length);
        EXPECT_EQ(element->editUnits, expected.editUnits);
        EXPECT_EQ(element->editRate, expected.editRate);
    }
}

/// A caller that has found the size of a sample can only settle one that the descriptor leaves in doubt.
TEST(AtomMediaTest, SampleSizeIsSettledOnlyWhereTheDescriptorGivesTwo)
{
    TestSupport::TempDirectory folder;
    const std::string stated = TestSupport::opAtomSoundClip({.frames = 10});
    std::string bytes = TestSupport::readFile(stated);
    // The pattern is a local tag of two bytes, a length of 2 and the value 2, so its sixth byte is
    // the low byte of the block align. The explicit length keeps the zero bytes in the string.
    const std::string blockAlign("\x3d\x0a\x00\x02\x00\x02", 6);
    // Setting the value to 3 makes it disagree with the two bytes of a 16-bit mono sample, which
    // leaves a reader with two sizes to choose from.
    for (std::size_t at = bytes.find(blockAlign); at != std::string::npos; at = bytes.find(blockAlign, at + 1))
        bytes[at + 5] = 3;
    const std::string inDoubt = folder.file("doubt.mxf");
    TestSupport::writeFile(inDoubt, bytes);
    // Where the descriptor is clear, an offered 3 changes nothing. In doubt, an offered 2 is
    // taken, and a 0 settles nothing, so the altered block align of 3 stays in force.
    const struct {
        std::string path;
        std::uint32_t settled;
        std::uint32_t sampleSize; ///< Of each edit unit, once settled.
    } cases[] = {{stated, 3, 1920 * 2}, {inDoubt, 2, 1920 * 2}, {inDoubt, 0, 1920 * 3}};
    for (const auto& [path, settled, sampleSize] : cases) {
        SCOPED_TRACE(path + " settled at " + std::to_string(settled));
        const std::unique_ptr<ContainerIF> container = openAtom(path);
        ASSERT_NE(container, nullptr);
        const std::unique_ptr<MediaIF> media = container->CreateMedia();
        media->SettlePCMSampleSize(settled);
        EXPECT_EQ(media->GetSampleSize(0), sampleSize);
        // The essence has 38400 bytes whatever the size is. Units of 3840 give 10, and units of
        // 5760 give 6 whole ones and a rest that counts as a seventh.
        EXPECT_EQ(media->GetSampleCount(), 10 * 1920 * 2 / sampleSize + (10 * 1920 * 2 % sampleSize ? 1 : 0));
    }
}

TEST(AtomMediaTest, DVDescriptorStatesTheFieldOrderThatTheDecoderShows)
{
    const struct {
        const char* name;
        ClipCoding coding;
        std::string rate;
        Providers::DVClass dvClass;
        std::string options;
    } cases[] = {
        {"DV25 at 625 lines", ClipCoding::DV25, "25", Providers::DVClass::IEC, ""},
        {"DV50 at 625 lines", ClipCoding::DV50, "25", Providers::DVClass::DVBased50, ""},
        {"DV25 at 525 lines", ClipCoding::DV25, "30000/1001", Providers::DVClass::DVBased25,
         "-s 720x480 -pix_fmt yuv411p"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string source = TestSupport::op1aClip(
            {.coding = test.coding, .frames = 3, .rate = test.rate, .soundTracks = 0, .options = test.options});
        // The rate is needed twice, as text for the command that makes the source and as a
        // fraction for the descriptor. The two values in the cases above are the ones told apart
        // here.
        const Rational32 rate = test.rate == "25" ? Rational32{25, 1} : Rational32{30000, 1001};
        TestSupport::TempDirectory folder;
        const std::string path =
            writePictureAtom(folder, source, Providers::DVDescriptorProvider(rate, test.dvClass), rate);

        // Of each picture, whether it is interlaced and whether its top field comes first; ffmpeg's DV decoder
        // reads that from the bitstream, its demultiplexer from the descriptor.
        const std::string decoded = TestSupport::probe(path, "frame=interlaced_frame,top_field_first",
                                                       "-select_streams v -read_intervals %+#1");
        // This comes first because it takes the order from the pictures themselves: interlaced,
        // and the top field not first. It is the yardstick for the descriptor's statement.
        ASSERT_EQ(decoded, "1 0") << "SD DV is coded bottom field first";
        // The two letters stand for the field coded first and the field shown first, both of them
        // the bottom one.
        EXPECT_EQ(TestSupport::probe(path, "stream=field_order", "-select_streams v"), "bb");
        EXPECT_EQ(TestSupport::mediaInfo(path, "Video;%ScanOrder%"), "BFF");
    }
}

TEST(AtomMediaTest, PrivatePropertiesOfTheDescriptorSurviveTheAtomFile)
{
    const UUID plugIn = "0a1b2c3d.4e5f6071.8293a4b5.c6d7e8f9"_ul.bytes();
    const MXF::SDK::Types::BoundsBox valid{{0, 1}, {4, 1}, {1920, 1}, {1072, 1}};
    // The provider is asked for intra pictures and the four private properties are then set on its
    // result, before the writer completes the same descriptor from the essence.
    const auto picture = Providers::XAVCIntraDescriptorProvider({25, 1}, true);
    picture->zuvoMediaContainer(L"Plug-in media");
    picture->zuvoMediaContainerGUID(plugIn);
    picture->zuvoValidBox(valid);
    picture->zuvoAlphaPremultiplied(true);

    const std::string source =
        TestSupport::op1aClip({.coding = ClipCoding::AVCIntra100, .frames = 2, .soundTracks = 0});
    TestSupport::TempDirectory folder;
    const std::string path = writePictureAtom(folder, source, picture);
    // Readers that know nothing of the properties step over them.
    TestSupport::expectDecodableMxf(path);
    const std::unique_ptr<ContainerIF> container = openAtom(path);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->GetFileMobIDs().size(), 1u);
    const auto& file = dynamic_cast<const FileMobIF&>(*container->GetMob(container->GetFileMobIDs().front()));
    // The cast goes to the general picture descriptor because the private properties are read
    // through that type, whatever the concrete class is.
    const auto* read = dynamic_cast<const Descriptors::GenericPictureEssenceDescriptor*>(&file.GetDescriptor());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->zuvoMediaContainer(), L"Plug-in media");
    EXPECT_EQ(read->zuvoMediaContainerGUID(), plugIn);
    EXPECT_EQ(read->zuvoValidBox(), valid);
    EXPECT_EQ(read->zuvoAlphaPremultiplied(), true);
    // A property that was not set has to come back as absent and not as some default value.
    EXPECT_EQ(read->zuvoVCID(), std::nullopt);
    const auto* avc = Descriptors::firstSubDescriptor<Descriptors::AVCSubDescriptor>(*read);
    ASSERT_NE(avc, nullptr);
    // The test sets no slice count itself, so the value shows that the sub-descriptor made on the
    // writing side went through the file as well.
    EXPECT_EQ(avc->zuvoSliceCount(), 8u);
}

/// The file as the growing-file flavour of an editor's atoms has it: the pack of the first body partition made a
/// footer, closed but incomplete, that the header points to, with the essence still after it.
std::string withFooterPackBeforeTheEssence(std::string bytes)
{
    // These 13 bytes are common to the partition packs. The next byte gives the kind, 2 for a
    // header, 3 for a body and 4 for a footer, and the one after it the state.
    const std::string packKey("\x06\x0e\x2b\x34\x02\x05\x01\x01\x0d\x01\x02\x01\x01", 13);
    // Finds where a pack's value starts: behind 16 bytes of key and the length field. A first
    // length byte of 0x83 announces three more, so the value starts at 17 + 3 = 20, while a short
    // length below 0x80 gives 17.
    const auto valueAt = [&](std::size_t pack) {
        const auto length = static_cast<std::uint8_t>(bytes.at(pack + 16));
        return pack + 17 + (length & 0x80 ? length & 0x7f : 0);
    };
    const std::size_t second = bytes.find(packKey + '\x03');
    EXPECT_NE(second, std::string::npos) << "no body partition";
    bytes.replace(second + 13, 2, "\x04\x02");
    // FooterPartition follows the versions, the KAG size and ThisPartition and PreviousPartition.
    const std::size_t footerField = 2 + 2 + 4 + 8 + 8;
    // The header pack stands at offset 0. Its FooterPartition field, 24 bytes into the value,
    // receives the altered pack's own ThisPartition, which lies at 2 + 2 + 4 = 8. Nothing is
    // inserted, so the other offsets in the file stay true.
    bytes.replace(valueAt(0) + footerField, 8, bytes.substr(valueAt(second) + 8, 8));
    return bytes;
}

TEST(AtomMediaTest, GrowingLongGOPFileIsReadAsFarAsItIsWrittenAndWholeOnceClosed)
{
    const std::string source =
        TestSupport::op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 24, .soundTracks = 0});
    const std::vector<std::string> frames = TestSupport::streamPackets(source, 0);
    const Rational32 rate{25, 1};
    PhysicalMobDescription tape{.timecode = TimeCode(25, false, 0), .tracks = {{TrackKind::Picture, 1, 1}}};
    Filelist clip(TimeCode(25, false, 0), L"Growing", rate, tape);
    // The length is declared unknown because the clip is still being recorded when its file is
    // first read.
    clip.setEWC(unknownLength, 0, false);
    MediaSegment segment{.sourceMobID = tape.mobID, .sourceMobSlotID = 1};
    segment.mediaDescriptor = Providers::MPEG2LGOPDescriptorProvider(rate, Providers::MPEG2Profile::Profile422,
                                                                     Providers::MPEG2Level::High, 50'000'000, {});
    MediaTrack& track = clip.insertTrack(MediaTrack({TrackKind::Picture, 0}, rate));
    track.AddSegment(segment);

    TestSupport::TempDirectory folder;
    MediaWriterIF writer(track, {.mediaFolder = wide(folder.path())});
    // The period is set before the first picture is written. Forty milliseconds is one frame at 25
    // to the second.
    ASSERT_TRUE(writer.setFlushPeriod(std::chrono::milliseconds(40)));
    writer.attachToFilelist(clip);
    const auto write = [&](std::size_t from, std::size_t to) {
        for (std::size_t index = from; index < to; ++index)
            writer.write(MXF::SDK::DataIO::Slice::copyOf(
                {reinterpret_cast<const std::uint8_t*>(frames[index].data()), frames[index].size()}));
    };
    // Half of the 24 pictures are written and the writer stays open, so the readers below meet a
    // file without its end.
    write(0, 12);
    const std::string path = folder.path() + "/" + std::string(writer.fileName().begin(), writer.fileName().end());
    const std::string flavoured = folder.file("flavoured.mxf");
    // The altered form is a separate copy of the file as it stands now, so the writer can go on
    // with its own file undisturbed.
    TestSupport::writeFile(flavoured, withFooterPackBeforeTheEssence(TestSupport::readFile(path)));
    for (const std::string& grown : {path, flavoured}) {
        SCOPED_TRACE(grown);
        const std::unique_ptr<ContainerIF> growing = openAtom(grown);
        ASSERT_NE(growing, nullptr);
        EXPECT_FALSE(growing->IsComplete());
        const std::unique_ptr<MediaIF> media = growing->CreateMedia();
        ASSERT_NE(media, nullptr);
        // Reading stops at the footer pack: the flavour wraps its clip in one element, whose length stays zero
        // until the writer finishes it.
        const std::int64_t available = media->GetAvailableLength();
        // The plain growing file has to offer some pictures already. The altered copy may offer
        // none, so for it only the upper limit and the content are checked.
        if (grown == path) {
            EXPECT_GT(available, 0);
        }
        // How much is on disk depends on the last flush, so the test sets a limit at the 12
        // pictures written and names no exact number.
        EXPECT_LE(available, 12);
        for (std::int64_t index = 0; index < available; ++index)
            EXPECT_TRUE(bytesOf(media->ReadSample(index)) == frames[index]) << index;
    }
    // The rest is written after the growing file has been opened and read, which shows that the
    // reading did not get in the writer's way.
    write(12, frames.size());
    writer.close();

    const std::unique_ptr<ContainerIF> container = openAtom(path);
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->IsComplete());
    const std::unique_ptr<MediaIF> media = container->CreateMedia();
    // The file is opened anew after closing, so the count comes from the finished file and has to
    // cover the pictures of both calls.
    ASSERT_EQ(media->GetSampleCount(), static_cast<std::int64_t>(frames.size()));
    for (std::size_t index = 0; index < frames.size(); ++index)
        EXPECT_TRUE(bytesOf(media->ReadSample(index)) == frames[index]) << index;
    // Pictures of varying size stay one to a KLV here, which ffmpeg does not take in OP-Atom (see docs/limitations.md).
    EXPECT_EQ(TestSupport::mediaInfo(path, "General;%Format_Profile%|%IsTruncated%"), "OP-Atom|");
}

TEST(AtomMediaTest, SizeQuestionsFromAnotherThreadGoAlongsideReading)
{
    const std::string path = TestSupport::opAtomSoundClip({.coding = ClipCoding::DV50, .frames = 10});
    const std::unique_ptr<ContainerIF> container = openAtom(path);
    ASSERT_NE(container, nullptr);
    const std::unique_ptr<MediaIF> media = container->CreateMedia();
    ASSERT_NE(media, nullptr);

    std::atomic<bool> reading = true;
    // The counter needs no atomic type: the watcher alone changes it, and the test reads it after
    // join().
    std::int64_t asked = 0;
    std::thread watcher([&] {
        // The body runs before the condition is tested, so at least one round of questions is
        // asked even if the reading is over before the thread gets going.
        do {
            container->RefreshSizeInfo();
            // The file is finished and nobody writes to it, so the size and the length have to be
            // right on each pass and not just plausible.
            EXPECT_EQ(container->GetSizeInfo().availableSize, std::filesystem::file_size(path));
            EXPECT_EQ(media->GetAvailableLength(), 10);
            ++asked;
        } while (reading);
    });
    // Twenty passes over the file give the two threads time to overlap. Each sample has 1920 * 2 =
    // 3840 bytes.
    for (int round = 0; round < 20; ++round) {
        for (std::int64_t index = 0; index < 10; ++index)
            EXPECT_EQ(media->ReadSample(index).size(), 1920u * 2);
    }
    // The flag has to fall before the join, or the watcher would go on asking and the join would
    // not return.
    reading = false;
    watcher.join();
    EXPECT_GT(asked, 0);
}

} // namespace
} // namespace Moravel14::Zuvo::Generic
