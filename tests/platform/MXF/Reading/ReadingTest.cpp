/*
 * Opens MXF clips written by ffmpeg and GStreamer from memory and checks what the reading classes
 * deliver against an independent result: ffmpeg's own demultiplexing, a second read, or numbers
 * worked out by hand. Most tests start from the bytes of a good clip, change, cut or rebuild some
 * of them, open the result as a FileInMemory and read or seek through its essence reader. The
 * tests on partitions work on the reader below that, and some of those on index tables build
 * segments directly. Helpers at the top find the partitions, patch their packs in place and turn
 * an element's offset into its pre-charge.
 */
#include "platform/MXF/DataIO/ByteWriter.h"
#include "platform/MXF/DataIO/MemoryDataSource.h"
#include "tests/Support/Command.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/platform/MXF/Reading/FileInMemory.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>

namespace {

using namespace MXF::SDK;
using namespace Metadata::Structural;
using namespace MXFIO;
using namespace TestSupport;
using IndexTables::IndexTableSegment;
using Templates::Rational64;
using Tracks = FileInMemory::Tracks;

const Clip openGOP{.coding = ClipCoding::MPEG2OpenGOP, .frames = 40};

/// ffmpeg starts a partition, with the index of the one before, every 250 frames or so.
const Clip severalPartitions{.frames = 600, .options = "-s 64x48"};

// Walks from the header partition along nextPartition until that gives null, so the offsets come
// in file order, header first. For a whole file the footer's is the last, which the tests on cut
// files rely on.
std::vector<std::uint64_t> partitionOffsets(Reader2& reader)
{
    std::vector<std::uint64_t> offsets;
    for (const Partition* partition = reader.headerPartition(); partition; partition = reader.nextPartition(*partition))
        offsets.push_back(partition->offset());
    return offsets;
}

// How many edit units before the wanted position the element is stored. After a seek to frame 30,
// a pre-charge of 6 means that the element is the one of unit 24; callers find the stored unit as
// frame minus this value.
std::int64_t preChargeOf(const EssenceReader::ElementEditUnit& element)
{
    return element.temporalReference - element.offset;
}

// Replaces bytes in place, so all later offsets stay valid. The replacement has to end within the
// string, which is not checked.
void overwrite(std::string& bytes, std::uint64_t offset, const std::vector<std::uint8_t>& replacement)
{
    std::copy(replacement.begin(), replacement.end(), bytes.data() + offset);
}

/// The file with all its partition packs changed.
template <class Change>
std::string withPacks(const std::string& bytes, Change change)
{
    // Offsets and packs come from the unchanged bytes and only the copy is written, so a change to
    // the links between partitions cannot disturb the walk. The new pack is laid over the old one
    // and must therefore serialize to the same length: change values, not the number of batch
    // items.
    FileInMemory file(bytes);
    std::string changed = bytes;
    for (const std::uint64_t offset : partitionOffsets(file.reader)) {
        Packs::PartitionPack pack = file.reader.partitionAtOffset(offset)->partitionPack();
        change(pack);
        overwrite(changed, offset, pack.serialize());
    }
    return changed;
}

// Cuts the file where the footer's own content ends, so the footer keeps its pack and index and
// only what follows goes. The footer has to be found first, so the bytes passed in must still lead
// to it.
std::string withoutRIP(const std::string& bytes)
{
    return bytes.substr(0, FileInMemory(bytes).reader.footerPartition()->essenceStart());
}

// Covers files with interleaved essence, with one clip of pictures or sound, and by two writers. A
// new kind of clip needs only another path in the list.
TEST(MxfReading, ElementsEqualThoseThatFfmpegDemultiplexes)
{
    std::vector<std::string> paths = {
        op1aClip(severalPartitions),
        op1aClip({.frames = 12, .rate = "30000/1001", .soundTracks = 3, .bits = 24}),
        op1aClip({.coding = ClipCoding::D10, .frames = 5, .soundTracks = 0}),
        opAtomPictureClip({.coding = ClipCoding::VC3, .frames = 3}),
        opAtomPictureClip(openGOP),
        opAtomSoundClip({}),
        gstreamerClip(GStreamerClip::UncompressedWithPCM, 30),
        gstreamerClip(GStreamerClip::MPEGWithMPEGAudio, 30),
        gstreamerClip(GStreamerClip::PCMOnly, 30),
    };
    for (const ClipCoding coding : {ClipCoding::DV25, ClipCoding::AVCLongGOP, ClipCoding::VC3, ClipCoding::JPEG2000})
        paths.push_back(op1aClip({.coding = coding, .frames = 5, .channels = 2}));

    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        FileInMemory file(readFile(path));
        // A common rate for all clips. A file with sound alone has no picture rate to cut by, and
        // at 25 its sound comes in units of 1/25 s.
        file.essence().changeMasterEditRate(25);
        const Tracks tracks = file.readAll();
        const std::vector<TimelineTrack*> material = getAllEssenceTracks(file.first<MaterialPackage>());
        ASSERT_EQ(tracks.size(), material.size());
        // ffmpeg numbers its streams in the order of the material package's tracks, so the counter
        // must advance once for each track, in whichever branch is taken.
        for (int stream = 0; const TimelineTrack* track : material) {
            const std::vector<std::string>& elements = tracks.at(*track->trackID());
            // Pictures must agree packet by packet. Sound is compared as one run of bytes, because
            // the two sides may cut it into packets of different lengths.
            if (trackKind(*track) == TrackKind::Picture)
                EXPECT_TRUE(elements == streamPackets(path, stream++));
            else
                EXPECT_TRUE(joined(elements) == streamBytes(path, stream++));
        }
    }
}

// One reader goes straight through the file and keeps every element; another seeks in the same
// bytes and must give the same elements. The cases take away, one by one, the helps a seek can
// use: the random index pack, the footer's offset, the index itself.
TEST(MxfReading, SeekingGivesWhatReadingThroughGives)
{
    const std::string indexed = readFile(op1aClip(severalPartitions));
    // For the case where nothing points to the footer, the packs are changed first and the file is
    // cut afterwards, since withoutRIP still needs the random index pack to find the footer. An
    // index SID of 99 belongs to no essence here, so the index is not found. The run-in repeats
    // 0x06, the first byte of every partition key, so a search that stopped at that byte alone
    // would fail.
    const std::pair<const char*, std::string> cases[] = {
        {"index in several partitions", indexed},
        {"no random index pack", withoutRIP(indexed)},
        {"nothing points to the footer", withoutRIP(withPacks(indexed, [](auto& pack) { pack.footerPartition = 0; }))},
        {"no index", withPacks(indexed, [](auto& pack) { pack.indexSID = 99; })},
        {"run-in", std::string(1000, '\x06') + indexed},
        {"constant size", readFile(op1aClip({.coding = ClipCoding::D10, .frames = 5, .channels = 2}))},
        {"clip of constant size", readFile(opAtomPictureClip({.coding = ClipCoding::VC3, .frames = 3}))},
        {"clip with index entries", readFile(opAtomPictureClip(openGOP))},
        {"GStreamer", readFile(gstreamerClip(GStreamerClip::UncompressedWithPCM, 30))},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const Tracks expected = FileInMemory(bytes).readAll();
        const auto frames = static_cast<std::int64_t>(expected.begin()->second.size());
        ASSERT_GE(frames, 3);
        FileInMemory file(bytes);
        // Goes backwards, so that no seek can be met by just reading on. The step keeps long clips
        // quick: 600 frames give steps of 13 and 47 seeks from 599 down to 1, while clips of fewer
        // than 50 frames are tried at every frame.
        for (std::int64_t frame = frames - 1; frame >= 0; frame -= 1 + frames / 50) {
            ASSERT_TRUE(file.essence().seek({frame, 25})) << frame;
            // One round takes one element of each track; the first of the round is the leading
            // one. With pre-charge the elements lie before the sought frame, hence the subtraction
            // when looking up the expected bytes.
            for (std::size_t track = 0; track < expected.size(); ++track) {
                const auto element = file.essence().nextElementEditUnit();
                EXPECT_EQ(element.isLeading, track == 0);
                EXPECT_TRUE(valueOf(*element.editUnit.data) ==
                            expected.at(element.trackID).at(frame - preChargeOf(element)))
                    << frame;
            }
            // The position is the sought frame even when the elements just read were pre-charge
            // from before it.
            EXPECT_EQ(file.essence().position(), Rational64(frame, 25));
        }
        // The end is exclusive: with 40 frames, 39 is the last that can be sought and 40 is
        // refused, as is anything negative.
        EXPECT_FALSE(file.essence().seek({frames, 25}));
        EXPECT_FALSE(file.essence().seek({-1, 25}));
    }
}

/// The file, every key `from` in it replaced by `to`, gives the same sets, duration and essence, and seeks.
void expectReadLikeTheOriginalWithKeysReplaced(const std::string& path, const std::string& from, const std::string& to)
{
    FileInMemory original(readFile(path));
    std::string bytes = original.source.bytes;
    int replaced = 0;
    // The search resumes at the place just replaced, so `to` must differ from `from` or the loop
    // would not end. Both must also have the same length, for then nothing in the file moves and
    // its offsets and byte counts stay true.
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at)) {
        bytes.replace(at, to.size(), to);
        ++replaced;
    }
    // Without this the test would pass on a file that holds hardly any such key and prove nothing.
    ASSERT_GT(replaced, 2);

    FileInMemory file(bytes);
    EXPECT_EQ(file.metadata->sets().size(), original.metadata->sets().size());
    EXPECT_EQ(file.essence().indexableDuration(), original.essence().indexableDuration());
    EXPECT_TRUE(file.readAll() == original.readAll());
    // The seek comes after a read to the end, so it also shows that a reader which has run out can
    // be set back.
    ASSERT_TRUE(file.essence().seek({2, 25}));
    EXPECT_TRUE(file.essence().nextElementEditUnit().editUnit.data);
}

TEST(MxfReading, FillOfEitherRegistryVersionIsSkipped)
{
    // ffmpeg writes the fill key of the second version; early writers wrote the first.
    const std::string secondVersion("\x06\x0e\x2b\x34\x01\x01\x01\x02\x03\x01\x02\x10\x01\x00\x00\x00", 16);
    std::string firstVersion = secondVersion;
    // Index 7, the eighth byte, is the registry version and the only difference between the two
    // keys.
    firstVersion[7] = '\x01';
    for (const std::string& path :
         {op1aClip(severalPartitions), op1aClip({.coding = ClipCoding::D10, .frames = 5, .channels = 2})}) {
        SCOPED_TRACE(path);
        expectReadLikeTheOriginalWithKeysReplaced(path, secondVersion, firstVersion);
    }
}

TEST(MxfReading, KLVsOfUnknownKeysAreSkippedWhereverTheyStand)
{
    // Some writers key their private sets by UUIDs, halves exchanged; a decoder skips what it does not know by its
    // length. Every fill item becomes such a packet here: after each partition pack, among the sets, between the
    // index table segments and among the essence elements.
    const std::string fill("\x06\x0e\x2b\x34\x01\x01\x01\x02\x03\x01\x02\x10\x01\x00\x00\x00", 16);
    // The length is passed because the key holds a zero byte at index 3, where a string made from
    // the plain literal would end.
    const std::string dark("\x80\x53\x08\x00\x36\x21\x08\x04\xb3\xb3\x98\xa5\x1c\x90\x11\xd4", 16);
    for (const std::string& path :
         {op1aClip(severalPartitions), op1aClip({.coding = ClipCoding::D10, .frames = 5, .channels = 2}),
          opAtomPictureClip({.coding = ClipCoding::VC3, .frames = 3}), opAtomSoundClip({})}) {
        SCOPED_TRACE(path);
        expectReadLikeTheOriginalWithKeysReplaced(path, fill, dark);
    }
}

TEST(MxfReading, EssenceElementsAreToldByTheEssenceDictionaryAlone)
{
    using namespace Types::Literals;
    // An element of the generic container and one of an older writer's private container: whatever follows the
    // designator of the essence dictionary (item, element type and number, registry version) is an element's.
    for (const KLV::Key element :
         {"060e2b34.01020101.0d010301.15010501"_ul, "060e2b34.01020101.0e040301.16030102"_ul}) {
        // Flips one bit in each byte in turn to show which bytes decide. A change in indices 0 to
        // 5 (06 0e 2b 34 01 02) makes the key something else; from index 6 on it stays an element.
        for (std::size_t byte = 0; byte < KLV::Key::size(); ++byte) {
            KLV::Key changed = element;
            changed[byte] ^= 0x10;
            EXPECT_EQ(isEssenceElement(changed), byte >= 6) << "byte " << byte;
        }
        EXPECT_TRUE(isEssenceElement(element));
    }
    // Each of these differs from an element within the first six bytes: the fill key only at index
    // 5, the packs and sets from index 4, the UUID from the very first byte.
    const std::pair<const char*, KLV::Key> others[] = {
        {"fill", "060e2b34.01010102.03010210.01000000"_ul},
        {"a partition pack", "060e2b34.02050101.0d010201.01020400"_ul},
        {"a system item", "060e2b34.02050101.0d010301.04010100"_ul},
        {"a set of the header metadata", "060e2b34.02530101.0d010101.01012f00"_ul},
        {"an index table segment", "060e2b34.02530101.0d010201.01100100"_ul},
        {"a writer's private set, keyed by a UUID", "80530800.36210804.b3b398a5.1c9011d4"_ul},
    };
    for (const auto& [name, key] : others)
        EXPECT_FALSE(isEssenceElement(key)) << name;
}

// Cuts two frames out of a clip at eight neighbouring places, writes what the reader delivers as a
// raw stream and lets a decoder judge it. The pictures come out right only if pre-charge and
// roll-out bring in all that the two frames depend on.
TEST(MxfReading, EveryCutOfALongGOPFileDecodesToTheRightPictures)
{
    constexpr int length = 2;
    const TempDirectory folder;
    for (const ClipCoding coding : {ClipCoding::MPEG2OpenGOP, ClipCoding::AVCLongGOP}) {
        const std::string path = op1aClip({.coding = coding, .frames = 40});
        const std::vector<std::string> pictures = pictureChecksums(path);
        FileInMemory file(readFile(path));
        for (int frame = 8; frame <= 15; ++frame) {
            ASSERT_TRUE(file.essence().seek({frame, 25}));
            std::string stream;
            std::int64_t delivered = 0;
            std::int64_t preCharge = -1;
            while (true) {
                const auto element = file.essence().nextElementEditUnit();
                // Only the leading track, here the picture, goes into the stream; sound elements
                // in between are passed over.
                if (!element.isLeading)
                    continue;
                // Elements at or after the end still count while they are roll-out, since a
                // picture inside the cut can depend on one stored after it. The first leading
                // element beyond the end that is not roll-out closes the cut.
                if (file.essence().position() >= Rational64(frame + length, 25) && !element.isRollOut)
                    break;
                // The pre-charge is that of the first element delivered; later elements must not
                // overwrite it.
                preCharge = delivered++ == 0 ? preChargeOf(element) : preCharge;
                stream += valueOf(*element.editUnit.data);
            }
            const std::string cut = folder.file(coding == ClipCoding::AVCLongGOP ? "cut.h264" : "cut.m2v");
            writeFile(cut, stream);
            const std::vector<std::string> decoded = pictureChecksums(cut);

            // Counted from the end, for the decoder drops the leading pictures of an open GOP.
            const std::size_t start = decoded.size() - (delivered - preCharge);
            // With 7 elements delivered, 4 of them pre-charge, the wanted pictures begin 3 from
            // the end. The subtraction is unsigned, so too few decoded pictures wrap round to a
            // huge start, which the first comparison catches before the pictures are compared.
            ASSERT_TRUE(start < decoded.size() && decoded.size() - start >= length) << frame;
            EXPECT_TRUE(std::equal(&decoded[start], &decoded[start] + length, &pictures[frame])) << frame;
            // For frames 14 and 15 this rules out a reader that simply starts at the beginning of
            // the clip, which would decode correctly too.
            EXPECT_LT(preCharge, 14);
        }
    }
}

// With the flag check forced, a seek may start only at a picture marked for random access. In the
// AVC clip frame 30 is reached from 24, a pre-charge of 6; in the open GOP clip the reader goes
// back all 30 frames to the start.
TEST(MxfReading, ForcedRandomAccessGoesBackToAClosedGOP)
{
    struct Forcing : ContentStorageProfile {
        std::optional<bool> forceRandomAccessFlagCheck() const override { return true; }
    };
    for (const auto& [coding, isClosed] :
         {std::pair{ClipCoding::MPEG2OpenGOP, false}, {ClipCoding::AVCLongGOP, true}}) {
        FileInMemory file(readFile(op1aClip({.coding = coding, .frames = 40})));
        // Has to be set before the seek, which is where the starting picture is chosen.
        file.essence().setContentStorageProfile(std::make_shared<Forcing>());
        ASSERT_TRUE(file.essence().seek({30, 25}));
        EXPECT_EQ(preChargeOf(file.essence().nextElementEditUnit()), isClosed ? 6 : 30);
    }
}

TEST(MxfReading, PositionsCountFromTheOrigin)
{
    FileInMemory file(readFile(op1aClip(openGOP)));
    // Read from a separate copy, before any origin is set, so that its indices are those of the
    // stored units.
    const Tracks stored = FileInMemory(file.source.bytes).readAll();
    // Changes only the metadata in memory. The essence reader is first asked for after this, so it
    // meets the new origin.
    for (TimelineTrack* track : getAllEssenceTracks(file.first<SourcePackage>()))
        track->origin(15);

    // 40 stored frames less the origin of 15 leave 25, one second at 25 frames a second.
    EXPECT_EQ(file.essence().indexableDuration(), Rational64(1));
    const auto picture = file.essence().nextElementEditUnit();
    const auto sound = file.essence().nextElementEditUnit();
    // Position 0 is stored unit 15, and a pre-charge of 5 means that reading starts at stored unit
    // 10. Sound goes back as far as the picture does.
    EXPECT_EQ(preChargeOf(picture), 5);
    EXPECT_EQ(preChargeOf(sound), 5);
    EXPECT_EQ(file.essence().position(), Rational64(0));

    ContentStorageReader container(file.reader, file.first<EssenceContainerData>());
    const auto reader = container.elementReader(container.tracks().at(1).trackID, 0, 25);
    ASSERT_TRUE(reader->seek(3));
    const ElementReader::EditUnit unit = reader->read();
    // The sought unit 3 counts from the origin: 15 + 3 = 18 in the container. The duration checked
    // below, by contrast, is that of the container, all 40 units with those before the origin.
    EXPECT_EQ(unit.containerEditUnit, 18);
    EXPECT_EQ(unit.numberOfEditUnits, 1);
    EXPECT_TRUE(valueOf(*unit.data) == stored.at(sound.trackID).at(18));
    EXPECT_EQ(file.reader.klvReader().absoluteOffset(), unit.data->endAbsoluteOffset());
    EXPECT_EQ(reader->duration(), 40);
}

TEST(MxfReading, SoundWithoutPicturesIsCutToTheSample)
{
    const std::string clip = opAtomSoundClip({});
    FileInMemory atom(readFile(clip));
    // At 30000/1001 a unit lasts 1601.6 samples of 48 kHz sound, so whole samples cannot give
    // units of equal length.
    atom.essence().changeMasterEditRate({30000, 1001});
    std::vector<std::size_t> samples;
    const Tracks tracks = atom.readAll();
    for (const std::string& element : tracks.begin()->second)
        samples.push_back(element.size() / 2);
    // Each boundary is the exact one rounded to a sample: 1601.6, 3203.2 and 4804.8 become 1602,
    // 3203 and 4805, which gives lengths of 1602, 1601 and 1602. Rounding boundaries rather than
    // lengths keeps the error from growing: five units are exactly 8008 samples. The last unit has
    // what is left of 19200.
    EXPECT_EQ(samples,
              (std::vector<std::size_t>{1602, 1601, 1602, 1601, 1602, 1602, 1601, 1602, 1601, 1602, 1602, 1582}));

    for (const auto& [path, blockAlign] : {std::pair{clip, 2}, {gstreamerClip(GStreamerClip::PCMOnly, 30), 4}}) {
        FileInMemory file(readFile(path));
        file.essence().changeMasterEditRate(25);
        ASSERT_TRUE(file.essence().seek({7, 25}));
        // One unit at 25 is 1920 samples, so seven units skip 13440 samples: 26880 bytes at a
        // block align of 2, or 53760 at 4. Reading on after the seek must give just the rest.
        EXPECT_TRUE(joined(file.readAll().begin()->second) == streamBytes(path, 0).substr(7 * 1920 * blockAlign))
            << path;
    }
}

TEST(MxfReading, ASeekUsesTheIndexAndReadsLittle)
{
    FileInMemory file(readFile(op1aClip(severalPartitions)));
    // Clears what opening the file has cost, so the limits below cover the seek and the index it
    // loads. Both limits are needed: one catches many small reads, the other a few large ones.
    file.source.reads = file.source.bytesRead = 0;
    ASSERT_TRUE(file.essence().seek({590, 25}));
    EXPECT_EQ(file.essence().indexableDuration(), Rational64(24));
    EXPECT_LT(file.source.reads, 200u);
    EXPECT_LT(file.source.bytesRead, 20000u);
}

// Readers share the dictionary and the pool of blocks; the thread sanitizer watches what else they might share.
TEST(MxfReading, ReadersOnSeveralThreadsGetWhatOneGetsAlone)
{
    const std::string bytes = readFile(op1aClip(openGOP));
    FileInMemory alone(bytes);
    const Tracks expected = alone.readAll();

    constexpr int readerCount = 4;
    // Sized before any thread starts, so the references handed to the threads stay valid, and each
    // thread writes only its own element.
    std::vector<Tracks> results(readerCount);
    {
        // A jthread joins when destroyed, so leaving this block waits for all readers; the results
        // must not be compared before that.
        std::vector<std::jthread> threads;
        for (int i = 0; i < readerCount; ++i) {
            threads.emplace_back([&bytes, &result = results[i], i] {
                FileInMemory file(bytes);
                // The threads start at frames 0, 7, 14 and 21 and so do different work at the same
                // time. Only the second pass, from frame 0, is kept and compared.
                file.essence().seek({i * 7, 25});
                file.readAll();
                file.essence().seek({0, 25});
                result = file.readAll();
                file.metadata->serialize();
            });
        }
    }
    for (const Tracks& result : results)
        EXPECT_TRUE(result == expected);
}

// Plays a file that is still being written: first a header that is incomplete, then one open
// reader whose visible part grows step by step. Each time it must go on where it stopped, so that
// in the end no element is missing or doubled.
TEST(MxfReading, AFileThatIsCutShortGoesOnWhenTheRestArrives)
{
    const std::string pictureClip = opAtomPictureClip({.coding = ClipCoding::VC3, .frames = 3});
    for (const std::string& path :
         {op1aClip(severalPartitions), op1aClip({.coding = ClipCoding::D10, .frames = 5, .channels = 2}), pictureClip,
          opAtomSoundClip({})}) {
        SCOPED_TRACE(path);
        FileInMemory whole(readFile(path));
        whole.essence().changeMasterEditRate(25);
        const Tracks expected = whole.readAll();
        const std::uint64_t metadataEnd = whole.reader.headerPartition()->headerMetadataEnd();
        // Some of the header pack's length field, or all of it and not yet the rest of the pack, is no damage.
        std::set<std::uint64_t> early{0, 10, 60, 600, metadataEnd / 2};
        for (std::uint64_t size = KLV::keySize; size < 100; ++size)
            early.insert(size);
        // Too few bytes must be told apart from damage: the caller may wait and try again after
        // NotEnoughData.
        for (const std::uint64_t size : early)
            EXPECT_THROW(FileInMemory(whole.source.bytes, size), Exceptions::NotEnoughData) << size;

        // Sizes to stop at, kept sorted by the set: a coarse stride of 4999 bytes, and places
        // around each partition, such as inside its key, inside its pack and one byte short of its
        // essence.
        std::set<std::uint64_t> sizes;
        const std::uint64_t footer = whole.reader.footerPartition()->offset();
        for (std::uint64_t size = metadataEnd; size < footer; size += 4999)
            sizes.insert(size);
        for (const std::uint64_t offset : partitionOffsets(whole.reader)) {
            const Partition& partition = *whole.reader.partitionAtOffset(offset);
            sizes.insert({offset, offset + 9, offset + 40, partition.indexStart(), partition.essenceStart() - 1,
                          partition.essenceStart()});
        }

        FileInMemory file(whole.source.bytes, metadataEnd);
        file.essence().changeMasterEditRate(25);
        Tracks tracks;
        Rational64 indexed;
        // The header partition adds sizes below the end of its metadata, which lower_bound passes
        // over. The loop always finds a size beyond the footer's offset, since the footer itself
        // adds offset + 9, so it ends before the set does.
        for (auto size = sizes.lower_bound(metadataEnd); *size <= footer; ++size) {
            file.source.visible = *size;
            // Returning without an exception means that the essence is at its end, which is true
            // only if everything has been delivered. NotEnoughData is the usual outcome here, and
            // tracks keeps what was read until then.
            try {
                file.readOn(tracks);
                EXPECT_TRUE(tracks == expected) << "The essence ended early at " << *size;
            } catch (const Exceptions::NotEnoughData&) {
            }
            // The duration that can be indexed may grow as more of the file becomes visible, but
            // must never shrink.
            EXPECT_TRUE(file.essence().indexableDuration() >= indexed) << *size;
            indexed = file.essence().indexableDuration();
        }
        // The pictures of that clip cannot be told apart before the index comes, in the footer.
        EXPECT_EQ(tracks.empty(), path == pictureClip);
        file.source.visible = file.source.bytes.size();
        file.readOn(tracks);
        EXPECT_TRUE(tracks == expected);
        EXPECT_EQ(file.essence().indexableDuration(), whole.essence().indexableDuration());
    }
}

TEST(MxfReading, FollowsAClipWhoseLengthIsNotWrittenYet)
{
    const std::string path = opAtomSoundClip({});
    FileInMemory whole(readFile(path));
    // The sound stands in the file as one long packet, the first in the essence of its body
    // partition.
    const KLV::Packet clip =
        whole.reader.klvAt(whole.reader.nextBodyPartition(*whole.reader.headerPartition(), 1)->essenceStart());
    std::string unfinished = whole.source.bytes;
    // Keeps the first byte of the length field, which says how many bytes follow, and zeroes the
    // rest. The packet then states a length of 0 in a field of unchanged width, so the value does
    // not move.
    overwrite(unfinished, clip.keyAbsoluteOffset() + KLV::keySize + 1, std::vector<std::uint8_t>(clip.berLength() - 1));

    FileInMemory file(unfinished, clip.valueAbsoluteOffset() + 9000);
    file.essence().changeMasterEditRate(25);
    Tracks tracks;
    EXPECT_THROW(file.readOn(tracks), Exceptions::NotEnoughData);
    // A unit of 1/25 s is 1920 samples of 2 bytes, 3840 bytes. The 9000 visible bytes hold two
    // whole units and part of a third, which is not delivered.
    EXPECT_EQ(tracks.begin()->second.size(), 2u);

    // The bytes change beneath the open reader, so the length now written must be read afresh and
    // not remembered as 0.
    file.source.bytes = whole.source.bytes;
    file.source.visible = file.source.bytes.size();
    file.readOn(tracks);
    EXPECT_TRUE(joined(tracks.begin()->second) == streamBytes(path, 0));
}

TEST(MxfReading, GoesOnWhereAWriterHadReservedTheSpaceWithZeros)
{
    FileInMemory whole(readFile(op1aClip(severalPartitions)));
    const Tracks expected = whole.readAll();
    std::uint64_t cut = 0;
    std::size_t framesBefore = 0;
    {
        // A separate reader finds where the element that a seek to frame 300 starts from is
        // stored. Cutting at its key makes the zeros begin exactly between two packets, with 300
        // less the pre-charge units before them.
        FileInMemory probe(whole.source.bytes);
        ASSERT_TRUE(probe.essence().seek({300, 25}));
        const auto first = probe.essence().nextElementEditUnit();
        cut = first.editUnit.data->keyAbsoluteOffset();
        framesBefore = static_cast<std::size_t>(300 - preChargeOf(first));
    }

    std::string reserved = whole.source.bytes;
    // The file keeps its size, but the remaining partitions, the footer and the random index pack
    // are zeros too, so nothing at the end can help the reader.
    std::fill(reserved.begin() + static_cast<std::ptrdiff_t>(cut), reserved.end(), '\0');
    FileInMemory file(reserved);
    Tracks tracks;
    EXPECT_THROW(file.readOn(tracks), Exceptions::KeyNotFound);
    EXPECT_EQ(tracks.at(expected.begin()->first).size(), framesBefore);
    // Trying again must fail in the same way and leave the reader at the same place; otherwise the
    // read after the real bytes arrive would skip something.
    EXPECT_THROW(file.readOn(tracks), Exceptions::KeyNotFound);

    file.source.bytes = whole.source.bytes;
    file.readOn(tracks);
    EXPECT_TRUE(tracks == expected);
}

TEST(MxfPartitions, AreFoundWithoutHelpFromTheEndOfTheFile)
{
    FileInMemory whole(readFile(op1aClip(severalPartitions)));
    const std::vector<std::uint64_t> offsets = partitionOffsets(whole.reader);
    ASSERT_EQ(offsets.size(), 5u);
    const std::vector<std::uint8_t> rip = whole.reader.rip()->serialize();
    // The 20 bytes passed over are the key of 16 and a length field of 4; parse takes the value
    // alone.
    EXPECT_EQ(Packs::RandomIndexPack::parse(std::span(rip).subspan(20)).entries, whole.reader.rip()->entries);
    // The pack ends with its own overall length in four bytes, by which it is found from the end
    // of the file. With an entry of 12 bytes for each of the five partitions that is 20 + 60 + 4 =
    // 84, small enough for the last byte to hold it all.
    EXPECT_EQ(rip.back(), rip.size());

    FileInMemory cut(whole.source.bytes, offsets[3] + 5000);
    EXPECT_FALSE(cut.reader.loadRIP());
    EXPECT_EQ(cut.reader.footerPartition(), nullptr);
    // The argument limits how far back from the end the search goes. The last partition begins
    // 5000 bytes before the cut, so 1000 finds nothing and 6000 finds it.
    EXPECT_EQ(cut.reader.lastPartition(1000), nullptr);
    const Partition* last = cut.reader.lastPartition(6000);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->offset(), offsets[3]);
    EXPECT_EQ(cut.reader.previousIndexPartition(*last, last->partitionPack().indexSID)->offset(), offsets[2]);
    EXPECT_EQ(cut.reader.partitionAtOffset(offsets[1] + 1), nullptr);

    // The random index pack is looked for at the very end, where zeros now stand, but it still
    // follows the footer and can be reached from there.
    FileInMemory padded(whole.source.bytes + std::string(100, '\0'));
    EXPECT_FALSE(padded.reader.loadRIP());
    EXPECT_TRUE(padded.reader.loadRipFromFooter());

    // More bytes than a run-in may have, and no partition pack among them: this is no MXF file,
    // and waiting for more would not help.
    EXPECT_THROW(FileInMemory(std::string(70000, 'x')), Exceptions::InvalidFormat);
}

TEST(MxfPartitions, WrongByteCountsAreConcealedAndWrongBatchesRefused)
{
    const std::string bytes = readFile(op1aClip(severalPartitions));
    // One count too small, one slightly too large and one reaching past the end of the file.
    // Counts of zero are left alone, as they say that the partition has no such part.
    for (const int error : {-100, 37, 1000000}) {
        const std::string damaged = withPacks(bytes, [&](Packs::PartitionPack& pack) {
            pack.indexByteCount += pack.indexByteCount ? error : 0;
            pack.headerByteCount += pack.headerByteCount ? error : 0;
        });
        FileInMemory file(damaged);
        EXPECT_EQ(file.essence().indexableDuration(), Rational64(24));
        EXPECT_TRUE(file.readAll() == FileInMemory(bytes).readAll());

        // A second reader on the same source, which counts the calls of the hook. The counter is
        // mutable because the hook is const.
        struct CountingReader : Reader2 {
            using Reader2::Reader2;
            void indexByteCountErrorConcealed(const Partition*) const override { ++concealed; }
            mutable int concealed = 0;
        } reader(file.source);
        // Asking where the footer's essence starts requires its index byte count, and so brings
        // the error to light. The hook must be called once for it, not again and again.
        reader.footerPartition()->essenceStart();
        EXPECT_EQ(reader.concealed, 1);
    }

    std::string wrongItemSize = bytes;
    // After the key and length (20 bytes) and the fixed fields comes the batch: an item count of
    // four bytes, then an item size of four. Index 7 is the last byte of that size, which now says
    // 8 where the labels of the batch take 16.
    wrongItemSize[20 + Packs::PartitionPack::fixedSize + 7] = 8;
    EXPECT_THROW(FileInMemory{wrongItemSize}, Exceptions::InvalidLength);
}

TEST(MxfPartitions, AHeaderPackLongerThanAnyIsRefusedAsDamagedNotAwaited)
{
    std::string damaged = readFile(op1aClip({.frames = 5}));
    // The low seven bits of the first length byte count the bytes that follow: 0x83 means three.
    // Filled with 0xFF these give the largest length the field can hold, 16777215 in that example.
    const std::size_t lengthBytes = damaged.at(KLV::keySize) & 0x7f;
    ASSERT_GT(lengthBytes, 1u);
    std::fill_n(damaged.begin() + KLV::keySize + 1, lengthBytes, '\xff');
    // The outcome must be the same for the whole file and for its first 100 bytes. Were it
    // NotEnoughData, a caller would wait for bytes that never come.
    for (const std::uint64_t visible : {std::uint64_t{damaged.size()}, std::uint64_t{100}})
        EXPECT_THROW(FileInMemory(damaged, visible), Exceptions::InvalidLength) << visible;
}

TEST(MxfIndex, SegmentsSurviveWritingAndCombineInAnyOrder)
{
    IndexTableSegment entries;
    entries.indexStartPosition = 10;
    entries.indexDuration = 2;
    entries.sliceCount = entries.posTableCount = 1;
    // The second element lies in slice 1, 8 bytes after that slice begins, and uses the first
    // position table; the first element uses none, for its index is -1.
    entries.deltaEntries = {{-1, 0, 0}, {1, 1, 8}};
    entries.indexEntries = {{1, 0, 0xC0, 5000, {70}, {{1, 3}}}, {-1, -1, 0x33, 6000, {80}, {0}}};
    entries.vbeByteCount = 99;
    const std::vector<std::uint8_t> bytes = entries.serialize();
    DataIO::Memory::MemoryDataSource source(bytes);
    EXPECT_TRUE(IndexTableSegment(*KLV::Reader(source).nextKLV()) == entries);

    const auto constantSize = [](std::int64_t start, std::int64_t duration, std::uint32_t size) {
        IndexTableSegment segment;
        segment.indexStartPosition = start;
        segment.indexDuration = duration;
        segment.editUnitByteCount = size;
        return segment;
    };
    IndexTables::IndexTable table;
    // The later segment goes in first. It has a duration of 0 and so is open-ended, while the
    // other covers unit 0 alone.
    table.add(constantSize(1, 0, 100));
    table.add(constantSize(0, 1, 612));
    // Unit 0 takes 612 bytes and each later one 100, so unit 3 starts at 612 + 2 * 100 = 812.
    // Units 0 to 4 end at 1012 and a sixth would end at 1112, so 1050 bytes hold five.
    EXPECT_EQ(table.streamOffset(3), 812u);
    EXPECT_EQ(table.duration(1050), 5);

    table.add(entries);
    // Unit 11 starts at 6000 and its slice 1 at 80 more; the delta of 8 gives 6088, the second
    // element.
    EXPECT_EQ(table.deltaEntryAt(11, 6088)->posTableIndex, 1);
    // Unit 12 lies after the two units with entries, so the open-ended segment applies again: 612
    // + 11 * 100 = 1712.
    EXPECT_EQ(table.streamOffset(12), 1712u);
    // The end of this segment, start plus duration, does not fit in 64 bits.
    EXPECT_THROW(table.add(constantSize(INT64_MAX, 1, 1)), Exceptions::InvalidValue);
}

/// A two-byte length cannot count the entries of a long clip's segment: writers let it wrap, or give the largest
/// length. The array's own count and size give its length then.
TEST(MxfIndex, EntriesBeyondWhatALocalLengthCountsAreReadWhole)
{
    IndexTableSegment segment;
    segment.indexDuration = 6000;
    // A segment without entries serves as the frame: its key is reused, its length field is
    // dropped and its value is kept, so that the entries can be appended by hand as one more item.
    const std::vector<std::uint8_t> head = segment.serialize();
    const std::size_t lengthSize = 1 + (head[16] & 0x7F);
    std::vector<std::uint8_t> value(head.begin() + 16 + static_cast<std::ptrdiff_t>(lengthSize), head.end());
    std::vector<std::uint8_t> entries;
    DataIO::ByteWriter array(entries);
    array.u32(6000);
    // The size of an entry: two offsets of one byte, one byte of flags and a stream offset of
    // eight.
    array.u32(11);
    for (std::uint64_t unit = 0; unit < 6000; ++unit) {
        array.u8(0);
        array.u8(0);
        array.u8(unit % 12 == 0 ? 0xC0 : 0x22);
        array.u64(unit * 1000);
    }
    ASSERT_GT(entries.size(), UINT16_MAX);
    // Builds the packet with a true outer length, whatever the two-byte length of the entries'
    // item states. `missing` drops bytes from the end of the array and from the outer length
    // alike.
    const auto segmentWith = [&](std::uint16_t statedLength, std::size_t missing) {
        std::vector<std::uint8_t> bytes(head.begin(), head.begin() + 16);
        const std::size_t length = value.size() + 4 + entries.size() - missing;
        bytes.insert(bytes.end(),
                     {0x84, 0, std::uint8_t(length >> 16), std::uint8_t(length >> 8), std::uint8_t(length)});
        bytes.insert(bytes.end(), value.begin(), value.end());
        bytes.insert(bytes.end(), {0x3F, 0x0A, std::uint8_t(statedLength >> 8), std::uint8_t(statedLength)});
        bytes.insert(bytes.end(), entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(missing));
        DataIO::Memory::MemoryDataSource source(bytes);
        return IndexTableSegment(*KLV::Reader(source).nextKLV());
    };
    // The array takes 8 + 6000 * 11 = 66008 bytes, which wraps to 472 in two bytes; the other
    // writer's habit is 65535. Neither is the real length.
    for (const std::uint16_t stated : {static_cast<std::uint16_t>(entries.size()), std::uint16_t{UINT16_MAX}}) {
        const IndexTableSegment read = segmentWith(stated, 0);
        ASSERT_EQ(read.indexEntries.size(), 6000u) << stated;
        EXPECT_EQ(read.indexEntries.back().streamOffset, 5999000u) << stated;
        // 5988 is 12 * 499, one of the units flagged 0xC0, so the entries are read in step right
        // up to the end.
        EXPECT_EQ(read.indexEntries[5988].flags, 0xC0) << stated;
    }
    // One entry short: the array still claims 6000 but the packet ends after 5999, and reading
    // must not run past it.
    EXPECT_THROW(segmentWith(UINT16_MAX, 11), Exceptions::InvalidLength);
}

/// Some writers of interlaced long-GOP pictures index each field: two equal entries an edit unit, their offsets in
/// fields, and one more for the end. Entries that are not in such pairs keep their places.
TEST(MxfIndex, AnEntryForEachFieldIsReadAsOneForEachEditUnit)
{
    const auto segmentOf = [](std::vector<IndexTables::IndexEntry> entries) {
        IndexTableSegment segment;
        segment.indexDuration = 3;
        segment.indexEntries = std::move(entries);
        return segment;
    };
    const IndexTables::IndexEntry first{0, 0, 0xC0, 0}, second{4, -2, 0x22, 100}, third{-2, -4, 0x33, 180};
    const IndexTables::IndexEntry end{0, 0, 0xC0, 250};

    IndexTables::IndexTable fields;
    // Seven entries for a duration of 3, twice three and one for the end. The offsets in fields
    // are halved: 4 and -2 of the second entry become 2 and -1 in frames, and -4 of the third
    // becomes -2.
    fields.add(segmentOf({first, first, second, second, third, third, end}));
    EXPECT_EQ(fields.duration(250), 3);
    ASSERT_TRUE(fields.entry(1));
    EXPECT_EQ(fields.entry(1)->temporalOffset, 2);
    EXPECT_EQ(fields.entry(1)->keyFrameOffset, -1);
    EXPECT_EQ(fields.entry(2)->streamOffset, 180u);
    EXPECT_EQ(fields.entry(2)->keyFrameOffset, -2);
    // The largest temporal offset after halving; the raw value would be 4.
    EXPECT_EQ(fields.maximumReordering(), 2);

    // Six entries of three edit units that are not pairs: the first three count.
    IndexTables::IndexTable frames;
    // The count alone would suit two entries a unit, but the first two differ. Were they paired
    // all the same, unit 1 would start at 180 and not at 100.
    frames.add(segmentOf({first, second, third, third, end, end}));
    EXPECT_EQ(frames.duration(250), 3);
    EXPECT_EQ(frames.entry(1)->streamOffset, 100u);
    EXPECT_EQ(frames.entry(2)->streamOffset, 180u);
}

TEST(MxfIndex, PosTableValuesInSecondsAreNoticed)
{
    struct Agreeing : PosTableFixingDecisionListener {
        // Counts the question and agrees to it: the incremented count is not zero and so converts
        // to true.
        bool valuesAreInSeconds(std::uint32_t, const IndexTableSegment&) override { return ++asked; }
        int asked = 0;
    };
    struct Case {
        Templates::Rational32 value;
        Rational64 seconds;
        int asked;
    };
    // A value is normally in edit units: 1/4 of a unit at 25 is 1/100 s, and nobody is asked. A
    // value of 7/48000 looks like a number of samples in seconds, so the listener is asked and, as
    // it agrees, the value is taken as it stands.
    for (const Case& test : {Case{{1, 4}, {1, 100}, 0}, Case{{7, 48000}, {7, 48000}, 1}}) {
        FileInMemory file(readFile(op1aClip({})));
        const KLV::Packet packet = file.reader.footerPartition()->indexTableSegmentKLVs().at(0);
        IndexTableSegment segment(packet);
        // The last delta entry is that of the sound, the second element of each unit. It is
        // pointed at position table 1, which every index entry then has to supply.
        segment.posTableCount = segment.deltaEntries.back().posTableIndex = 1;
        for (IndexTables::IndexEntry& entry : segment.indexEntries)
            entry.posTable = {test.value};
        const std::vector<std::uint8_t> bytes = segment.serialize();
        // The file is cut where the old segment began and ends with the new one. The footer's
        // index byte count must match the new size, and the other partitions claim no index.
        FileInMemory changed(
            withPacks(file.source.bytes, [&](auto& pack) { pack.indexByteCount = pack.isFooter() ? bytes.size() : 0; })
                .substr(0, packet.keyAbsoluteOffset()) +
            std::string(bytes.begin(), bytes.end()));

        Agreeing listener;
        changed.essence().registerPosTableFixingDecisionListener(&listener);
        // Two frames are read but one question is expected: the decision is kept and not asked for
        // again.
        for (int frame = 0; frame < 2; ++frame) {
            changed.essence().nextElementEditUnit();
            EXPECT_EQ(changed.essence().nextElementEditUnit().posTableOffset, test.seconds);
        }
        EXPECT_EQ(listener.asked, test.asked);
    }
}

TEST(MxfReading, DamageIsReportedWithItsOffset)
{
    const std::string bytes = readFile(op1aClip({.frames = 5}));
    FileInMemory whole(bytes);
    const std::uint64_t primer = whole.reader.headerPartition()->headerMetadataStart();
    const Partition& footer = *whole.reader.footerPartition();
    ASSERT_FALSE(footer.indexTableSegmentKLVs().empty());
    const std::uint64_t segment = footer.indexTableSegmentKLVs().front().keyAbsoluteOffset();

    // Gives the message of an InvalidLength from opening or from `read`. Any other exception
    // passes through and fails the test.
    const auto messageOf = [](const std::string& damaged, auto read) {
        try {
            FileInMemory file(damaged);
            read(file);
        } catch (const Exceptions::InvalidLength& failure) {
            return std::wstring(failure.what());
        }
        return std::wstring(L"no failure");
    };
    // A length field of nine bytes does not exist.
    std::string badLength = bytes;
    // 0x89 announces nine length bytes, one more than a 64-bit length can fill. It stands right
    // after the key of the first packet of the header metadata, so opening the file is enough to
    // meet it.
    badLength[primer + KLV::keySize] = '\x89';
    EXPECT_NE(messageOf(badLength, [](FileInMemory&) {}).find(L"offset " + std::to_wstring(primer)),
              std::wstring::npos);

    // The index entries of a segment claim items of one byte.
    std::string badBatch = bytes;
    const KLV::Packet packet = whole.reader.klvAt(segment);
    const std::string value = valueOf(packet);
    std::size_t entries = 0;
    // Steps through the local set, whose items each have a tag of two bytes, a length of two and
    // then the value, until the tag of the index entries, 3F 0A, is found.
    while (entries + 4 <= value.size() && value.compare(entries, 2, "\x3f\x0a") != 0)
        entries += 4 + (std::uint8_t(value[entries + 2]) << 8 | std::uint8_t(value[entries + 3]));
    ASSERT_LT(entries + 12, value.size());
    // Past the tag and length (4) and the entry count (4), the last byte of the four-byte item
    // size is at 3.
    badBatch[packet.valueAbsoluteOffset() + entries + 4 + 4 + 3] = '\x01';
    const std::wstring message = messageOf(badBatch, [](FileInMemory& file) { file.essence().indexableDuration(); });
    EXPECT_NE(message.find(L"index table segment at offset " + std::to_wstring(segment)), std::wstring::npos)
        << message;
}

TEST(MxfReading, DamageGivesOnlyTheLayersOwnExceptions)
{
    // The fixed seed gives the same damage in every run, so a failure can be repeated.
    std::mt19937 random(5);
    for (const std::string& path : {op1aClip({.frames = 15, .options = "-s 64x48"}), opAtomSoundClip({.frames = 2}),
                                    opAtomPictureClip({.frames = 15, .options = "-s 64x48"})}) {
        const std::string bytes = readFile(path);
        int refused = 0;
        for (int round = 0; round < 300; ++round) {
            std::string damaged = bytes;
            for (int change = 0; change < 6; ++change) {
                // Odd changes fall in the first 7000 bytes, with the header and its metadata, even
                // ones in the last 1200, with the end of the file. Clips must be longer than 7000
                // bytes, or at() throws outside the try block.
                const std::size_t offset = change % 2 ? random() % 7000 : bytes.size() - 1 - random() % 1200;
                // About a third of the bytes become 0xFF, which makes lengths and counts extreme
                // more often than chance would.
                damaged.at(offset) = static_cast<char>(random() % 3 ? random() : 0xFF);
            }
            try {
                FileInMemory file(damaged);
                file.essence().changeMasterEditRate(25);
                file.essence().indexableDuration();
                file.essence().seek({1, 25});
                file.readAll();
                file.metadata->serialize();
            } catch (const Exceptions::BaseException&) {
                // Only the layer's own exceptions are caught, so a std::bad_alloc or
                // std::out_of_range would escape and fail the test. Damage that goes unnoticed is
                // allowed, but at least one round for each clip must be refused.
                ++refused;
            }
        }
        EXPECT_GT(refused, 0);
    }
}

} // namespace
