/*
 * Writes MXF files into memory with the library and judges them with ffmpeg, MediaInfo, a layout
 * parser and the library's own reader. A test sets the fields of a Writer, turns analysers into a
 * source with mux() or clip(), and passes it to write(), which links the packages, runs the
 * Creator to its end and returns the path of a copy on disk. The fields are read at different
 * steps, so they must be set before the step that uses them. Tests that need control between units
 * call begin() and end() themselves.
 */
#include "platform/MXF/Essence/AVC/AVCEssenceAnalyzer.h"
#include "platform/MXF/Essence/Data/S436MAnalyzers.h"
#include "platform/MXF/Essence/Picture/DVEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/JPEG2000EssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/MPEG2VideoEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/ProResEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/VC3EssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/AACEssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/AES3EssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/ESAudioEssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/PCMToWave.h"
#include "platform/MXF/Essence/Sound/S331MMux.h"
#include "platform/MXF/Essence/Sound/WaveEssenceAnalyzer.h"
#include "platform/MXF/Metadata/EssenceContainerLabels.h"
#include "platform/MXF/Types/Factories.h"
#include "platform/MXF/Writing/Creator.h"
#include "platform/MXF/Writing/GenericOPBuilder.h"
#include "platform/MXF/Writing/Mux.h"
#include "platform/MXF/Writing/SystemItemGenerator.h"
#include "platform/MXF/Writing/Wrapper.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/MxfLayout.h"
#include "tests/platform/MXF/Essence/EncodedStream.h"
#include "tests/platform/MXF/Reading/FileInMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

namespace {

using namespace MXF::SDK;
using namespace MXF::SDK::GenericContainer;
using namespace MXF::SDK::Metadata::Structural;
using namespace TestSupport;
using MXFIO::Creator;
using Index = MXFIO::IndexTableGeneration;
using Templates::Rational32;
using Templates::Rational64;

constexpr Rational32 ntsc(30000, 1001);

/// A file in memory that refuses to grow beyond its capacity.
struct MemorySink final : DataIO::RandomAccessDataSink {
    // The capacity is checked before anything is stored, so a refused write leaves both the bytes
    // and the offset as they were. A write in the middle overwrites, and one that passes the end
    // makes the string longer, since replace() cuts the replaced range at the end.
    void write(const void* data, std::uint64_t size) override
    {
        if (offset + size > capacity)
            throw Exceptions::IOError("The disk is full.");
        bytes.replace(offset, size, static_cast<const char*>(data), size);
        offset += size;
    }
    // Notes the block behind the slice, so that a test can tell whether the very memory it pushed
    // arrived here.
    void writeSlice(const DataIO::Slice& slice) override
    {
        // Fill comes as slices of zeros that all fills share; the blocks that matter carry essence.
        if (std::any_of(slice.data(), slice.data() + slice.size(), [](std::uint8_t byte) { return byte != 0; }))
            blocks.push_back(slice.block());
        write(slice.data(), slice.size());
    }
    std::uint64_t absoluteOffset() const override { return offset; }
    // Stops at the current end, so the offset never exceeds the size, which replace() in write()
    // requires.
    std::uint64_t seek(std::uint64_t to) override { return offset = std::min<std::uint64_t>(to, bytes.size()); }

    std::string bytes;
    std::uint64_t offset = 0;
    std::uint64_t capacity = UINT64_MAX;
    std::vector<const DataIO::Block*> blocks;
};

// Passes writes on to a MemorySink but is no RandomAccessDataSink, so the Creator cannot go back
// to what it has written. The bytes still gather in the sink behind it, where end() finds them.
struct SequentialSink final : DataIO::DataSink {
    explicit SequentialSink(MemorySink& behind) : behind(behind) {}
    void write(const void* data, std::uint64_t size) override { behind.write(data, size); }
    std::uint64_t absoluteOffset() const override { return behind.offset; }
    MemorySink& behind;
};

/// One file from its analysers to its end.
struct Writer {
    explicit Writer(Rational32 rate = 25, OPBuilders::OperationalPattern pattern = OPBuilders::OperationalPattern::OP1a)
        : rate(rate), builder(MetaMetadata::Dictionary::standard(), {L"Company", L"Product", L"1"},
                              Types::Factories::TimeStamp::getCurrentDate(), pattern)
    {
    }

    // Interleaves the analysers behind a system item, for OP1a. Takes rate, label, kag, start and
    // pad as they are at the call. The system item comes first, so layout positions in the tests
    // start with it and not with the first analyser.
    std::unique_ptr<Source> mux(const std::vector<EssenceAnalyzer_ptr>& analyzers)
    {
        Multiplexer::Mux mux(builder.metadata(), label, rate);
        mux.kagSize(kag);
        mux.addAnalyzer(std::make_shared<Multiplexer::SystemItemGenerator>(rate, start, label), true);
        for (const EssenceAnalyzer_ptr& analyzer : analyzers)
            mux.addAnalyzer(analyzer, pad);
        return mux.commit();
    }

    // Wraps a single analyser as one clip. The edit rate is given separately because it may differ
    // from that of the material package: sound is clipped at 48000 in a Writer whose rate is 25.
    std::unique_ptr<Source> clip(const EssenceAnalyzer_ptr& analyzer, Rational32 editRate)
    {
        ClipWrapper::Wrapper wrapper(builder.metadata(), editRate);
        wrapper.addAnalyzer(analyzer);
        return wrapper.commit();
    }

    // Links the packages first, because the source is moved into the Creator at the end.
    // `configure` runs after the defaults, so a test can override them, and before addSource().
    void begin(std::unique_ptr<Source> source)
    {
        builder.link(builder.createMaterialPackage(start, rate), source->sourcePackage());
        const DataIO::DataSink_ptr target =
            canSeek ? Templates::borrowed<DataIO::DataSink>(sink) : std::make_shared<SequentialSink>(sink);
        creator = std::make_unique<Creator>(builder.metadata(), target, spareSpace, maximumSpace);
        creator->nonEssenceKAGSize(kag);
        creator->headerPartitionHasEssence(false);
        configure(*creator);
        creator->addSource(std::move(source), headerIndex, footerIndex);
    }

    // writeUnit() also returns false when a source has nothing to give for the moment, so the
    // status tells a finished file from a stalled one. Only a sink that can seek allows going back
    // to mark the header partition closed and complete.
    std::string end()
    {
        while (creator->writeUnit()) {
        }
        EXPECT_EQ(creator->status(), Creator::Status::Finished);
        if (canSeek) {
            creator->finishWork();
            EXPECT_TRUE(creator->updatePartition(0, Creator::PartitionStatus::ClosedComplete));
        }
        writeFile(folder.file("out.mxf"), sink.bytes);
        return folder.file("out.mxf");
    }

    std::string write(std::unique_ptr<Source> source)
    {
        begin(std::move(source));
        return end();
    }
    std::string write(const std::vector<EssenceAnalyzer_ptr>& analyzers) { return write(mux(analyzers)); }

    // Must stay declared before `start`, whose initialiser reads it.
    Rational32 rate;
    // Ten o'clock, in whole frames per second: 30000/1001 rounds to 30 and counts in drop-frame.
    Utils::TimeCode start = Utils::TimeCode::fromFields(std::lround(rate.toDouble()), {10, 0, 0, 0}, rate == ntsc);
    Types::UniversalLabel label = RP224UniversalLabels::multipleMappings;
    std::uint32_t kag = 512;
    bool pad = true;
    bool canSeek = true;
    std::uint64_t spareSpace = 4096;
    std::uint64_t maximumSpace = 0;
    Index headerIndex = Index::Distributed;
    Index footerIndex = Index::Complete;
    std::function<void(Creator&)> configure = [](Creator&) {};

    TempDirectory folder;
    MemorySink sink;
    OPBuilders::GenericOPBuilder builder;
    std::unique_ptr<Creator> creator;
};

/// 16-bit samples of which no two neighbours are equal, and none is silent.
std::string samples(std::size_t count, int seed = 0)
{
    std::string bytes;
    // Each sample is two bytes, low byte first. The low byte steps by 7, so neighbours differ, and
    // the high byte runs from 1 to 100, so no sample is zero. `seed` shifts the low byte to tell
    // two channels apart.
    for (std::size_t i = 0; i < count; ++i)
        bytes += {static_cast<char>(i * 7 + seed), static_cast<char>(1 + i / 37 % 100)};
    return bytes;
}

// Puts a wave header before bare samples, because the analyser reads wave data. At 48000 samples
// of 16 bits, an edit unit of 1/25 s holds 1920 samples or 3840 bytes.
std::shared_ptr<Wave::WaveEssenceAnalyzer> pcm(DataIO::SliceSource_ptr source)
{
    using Essence::Converters::PCMToWave;
    return std::make_shared<Wave::WaveEssenceAnalyzer>(
        std::make_shared<PCMToWave>(std::move(source), PCMToWave::WaveHeaderStructure{16, 1, 2, 48000}));
}

std::shared_ptr<Wave::WaveEssenceAnalyzer> pcm(const std::string& bytes)
{
    // Blocks of 10,000 bytes are no multiple of the 3840 bytes of an edit unit, so edit units
    // straddle the blocks.
    return pcm(sourceOf(bytes, 10'000));
}

// Picks the analyser for a coding; those not listed are taken as MPEG-2, with D10 flagged. The
// rate is set on whichever analyser was made.
EssenceAnalyzer_ptr pictures(ClipCoding coding, DataIO::SliceSource_ptr source, Rational32 rate = 25)
{
    using J2K = JPEG2000::JPEG2000EssenceAnalyzer;
    EssenceAnalyzer_ptr analyzer;
    switch (coding) {
    case ClipCoding::DV25:
    case ClipCoding::DV50: analyzer = std::make_shared<DV::DVEssenceAnalyzer>(source); break;
    case ClipCoding::AVCLongGOP:
    case ClipCoding::AVCIntra100: {
        const auto avc = std::make_shared<MPEG::AVC::AVCEssenceAnalyzer>(source);
        avc->rp2027_2007_Constraints(coding == ClipCoding::AVCIntra100, true);
        analyzer = avc;
        break;
    }
    case ClipCoding::VC3: analyzer = std::make_shared<VC3::VC3EssenceAnalyzer>(source, rate); break;
    case ClipCoding::ProRes: analyzer = std::make_shared<ProRes::ProResEssenceAnalyzer>(source, 10); break;
    case ClipCoding::JPEG2000:
        analyzer = std::make_shared<J2K>(source, rate, J2K::WrappingScheme::ProgressiveFrame, J2K::ColorSpace::YCbCr);
        break;
    default:
        analyzer = std::make_shared<MPEG::MPEG2Video::MPEG2VideoEssenceAnalyzer>(source, coding == ClipCoding::D10);
    }
    analyzer->editRate(rate);
    return analyzer;
}

// Returns one string per coded frame, taken from a clip made for the test. Joined they are the
// input of an analyser, and one by one they are what must come back out of the written file.
std::vector<std::string> framesOf(ClipCoding coding, int frames = 5, const std::string& rate = "25")
{
    return streamPackets(op1aClip({.coding = coding, .frames = frames, .rate = rate}), 0);
}

EssenceAnalyzer_ptr mpeg2(int frames, const std::string& rate = "25")
{
    // The rate passed on is 0, so the stream's own rate has to agree with the writer's: a stream
    // at 25 in a Writer at 50 is refused with EditRateMismatch.
    return pictures(ClipCoding::MPEG2OpenGOP, sourceOf(joined(framesOf(ClipCoding::MPEG2OpenGOP, frames, rate))), 0);
}

// Reads the file with the library's own reader and returns one track, counted in the order of the
// map's keys. `index` must be below the number of tracks, as nothing checks it.
std::vector<std::string> tracksOf(const std::string& path, std::size_t index)
{
    const FileInMemory::Tracks tracks = FileInMemory(readFile(path)).readAll();
    return std::next(tracks.begin(), index)->second;
}

// One row of the table below. `description` is what MediaInfo reports for format and size, and
// `isConstantSize` selects the expected index placement: an index ahead of the essence is possible
// when all edit units have one size.
struct Coding {
    const char* name;
    ClipCoding coding;
    const char* description;
    bool isConstantSize;
};

class WritingEachCoding : public testing::TestWithParam<Coding> {};

TEST_P(WritingEachCoding, GivesAnOP1aFileThatOthersPlay)
{
    const std::vector<std::string> frames = framesOf(GetParam().coding);
    // Five frames at 25 per second need 5 * 1920 samples; the seed makes a swap of the two
    // channels visible.
    const std::string left = samples(5 * 1920), right = samples(5 * 1920, 3);
    Writer writer;
    const std::string path =
        writer.write({pcm(left), pictures(GetParam().coding, sourceOf(joined(frames))), pcm(right)});

    (GetParam().coding == ClipCoding::JPEG2000 ? expectDecodableMxf : expectPlayableMxf)(path);
    // Comparing inside EXPECT_TRUE keeps whole frames out of the failure message.
    EXPECT_TRUE(streamPackets(path, 1) == frames);
    EXPECT_TRUE(streamBytes(path, 0) == left && streamBytes(path, 2) == right);
    EXPECT_TRUE(tracksOf(path, 1) == frames);
    // The last number is the duration in milliseconds: 5 frames of 40.
    EXPECT_EQ(mediaInfo(path, "Video;%Format% %Width%x%Height% %FrameRate% %Duration%"),
              GetParam().description + std::string(" 25.000 200"));
    EXPECT_EQ(mediaInfo(path, "General;%Format_Profile% %Format_Settings%"), "OP-1a Closed / Complete");
    // In an outline, m marks metadata, i an index, and the number in brackets the edit units in a
    // partition.
    EXPECT_EQ(MxfLayout(path).outline(), GetParam().isConstantSize ? "Hm bi[5] Fmi RIP" : "Hm b[5] Fmi RIP");
}

TEST_P(WritingEachCoding, GivesAnOPAtomFileThatOthersPlay)
{
    const std::vector<std::string> frames = framesOf(GetParam().coding);
    Writer writer(25, OPBuilders::OperationalPattern::OPAtom);
    const std::string path = writer.write(writer.clip(pictures(GetParam().coding, sourceOf(joined(frames))), 25));

    (GetParam().isConstantSize ? expectPlayableMxf : expectDecodableMxf)(path);
    EXPECT_TRUE(streamBytes(path, 0) == joined(frames));
    EXPECT_TRUE(tracksOf(path, 0) == frames);
    EXPECT_EQ(mediaInfo(path, "General;%Format_Profile%"), "OP-Atom");
    // Clip wrapping puts all the frames into a single element.
    EXPECT_EQ(MxfLayout(path).partitions.at(1).elements.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(, WritingEachCoding,
                         testing::Values(Coding{"MPEG2", ClipCoding::MPEG2HD422, "MPEG Video 1920x1080", false},
                                         Coding{"DV25", ClipCoding::DV25, "DV 720x576", true},
                                         Coding{"DV50", ClipCoding::DV50, "DV 720x576", true},
                                         Coding{"AVCLongGOP", ClipCoding::AVCLongGOP, "AVC 320x240", false},
                                         Coding{"AVCIntra", ClipCoding::AVCIntra100, "AVC 1920x1080", true},
                                         Coding{"VC3", ClipCoding::VC3, "VC-3 1920x1080", true},
                                         Coding{"ProRes", ClipCoding::ProRes, "ProRes 320x240", false},
                                         Coding{"JPEG2000", ClipCoding::JPEG2000, "JPEG 2000 320x240", false}),
                         [](const auto& info) { return info.param.name; });

TEST(Writing, D10HasTheLayoutOfST386)
{
    const std::vector<std::string> frames = framesOf(ClipCoding::D10);
    const std::string sound = samples(3 * 1920);
    const auto aes3 = std::make_shared<Essence::Converters::S331MMux>(25);
    aes3->addPCMStream(sourceOf(sound), 16, 16, 1, 48000, 2);
    aes3->addPCMStream(sourceOf(sound), 16, 16, 1, 48000, 2);

    Writer writer;
    writer.label = D10::containerLabel(D10::BitRateClass::Rate30, 25);
    writer.headerIndex = Index::Complete;
    writer.footerIndex = Index::None;
    // Overrides the default that begin() sets, so the essence follows the index in the header
    // partition and no body partition is opened.
    writer.configure = [](Creator& creator) { creator.headerPartitionHasEssence(true); };
    const std::string path =
        writer.write({pictures(ClipCoding::D10, sourceOf(joined(frames))),
                      std::make_shared<AES3::AES3EssenceAnalyzer>(aes3, D10::BitRateClass::Rate30)});

    expectPlayableMxf(path);
    EXPECT_TRUE(streamPackets(path, 0) == frames);
    const std::string first = outputOf("ffmpeg -v error -i " + shellQuoted(path) + " -af 'pan=1c|c0=c0' -f s16le -");
    // The sound lasts three edit units and the pictures five, so the first channel must end in two
    // edit units of silence, each 1920 samples of 2 bytes.
    EXPECT_TRUE(first == sound + std::string(2 * 1920 * 2, '\0'));

    const MxfLayout layout(path);
    EXPECT_EQ(layout.outline(), "Hmi[5] Fm RIP");
    EXPECT_EQ(layout.partitions[0].pack.essenceContainers, std::vector{writer.label});
    // This is exactly 416 steps of the 512-byte alignment grid.
    EXPECT_EQ(layout.partitions[0].segments.at(0).editUnitByteCount, 212'992u);
    EXPECT_EQ(layout.partitions[0].segments.at(0).indexDuration, 5);
}

TEST(Writing, OthersSeekInLongGOPsAcrossPartitions)
{
    // Groups of 12 pictures do not fit evenly into partitions of 16 edit units, so partitions
    // begin inside a group, and the B pictures make the coded order differ from the shown one.
    const std::string input = "-f lavfi -i testsrc2=s=352x288:r=25 -frames:v 60 -pix_fmt yuv420p -g 12 -bf 2 ";
    const std::pair<ClipCoding, EncodedStream> streams[] = {
        {ClipCoding::MPEG2OpenGOP, {"seek.m2v", input + "-sc_threshold 1000000000 -q:v 6"}},
        {ClipCoding::AVCLongGOP, {"seek.h264", input + "-c:v libx264 -preset fast -sc_threshold 0"}},
    };
    for (const auto& [coding, stream] : streams) {
        Writer writer;
        writer.configure = [](Creator& creator) { creator.masterEditUnitsPerPartition(16); };
        const std::string path = writer.write({pictures(coding, sourceOf(stream.bytes)), pcm(samples(60 * 1920))});
        const MxfLayout layout(path);
        EXPECT_EQ(layout.outline(), "Hm b[16] bi[16] bi[16] bi[12] Fmi RIP");

        const std::vector<std::string> types = stream.probe("frame=pict_type");
        const std::vector<IndexTables::IndexEntry> entries = layout.indexEntries();
        for (std::size_t shown = 0; shown < types.size(); ++shown) {
            // The probe lists pictures in display order, the index in coded order. The offset
            // stored at a display position leads to the entry of that picture: for I B B P, coded
            // as I P B B, entry 1 holds 1 because the first B is coded third. The low two bits of
            // the flags are 0 for I, 2 for P and 3 for B.
            const std::uint8_t flags = entries.at(shown + entries.at(shown).temporalOffset).flags;
            EXPECT_EQ("I?PB"[flags & 3], types[shown][0]) << shown;
        }

        const auto checksums = [&](const std::string& seek) {
            return outputOf("ffmpeg -v error " + seek + " -i " + shellQuoted(path) +
                            " -an -vsync 0 -f framemd5 - | grep -v '^#' | awk '{print $NF}'");
        };
        // A checksum of 32 digits and its line break.
        constexpr std::size_t lineSize = 33;
        // 1.64 s is frame 41, inside the group that starts at 36 and the partition that starts at
        // 32. Decoding from there must give the same pictures as decoding from the start.
        EXPECT_EQ(checksums("-ss 1.64"), checksums("").substr(41 * lineSize));
    }
}

TEST(Writing, SoundAtNTSCRatesKeepsItsCadenceAndEverySample)
{
    // At 30000/1001 an edit unit lasts 1601.6 samples, so five of them hold 8008, as 1602, 1601,
    // 1602, 1601 and 1602. Ten pictures need twice that.
    const std::string sound = samples(2 * 8008);
    // The picture varies in size and costs one slice. The first sound, at 3204 or 3202 bytes,
    // costs a second one unless the 512-byte grid or padding makes both sizes take the same room.
    for (const auto& [kag, pad, slices] : {std::tuple{512u, false, 1}, {1u, false, 2}, {1u, true, 1}}) {
        Writer writer(ntsc);
        writer.kag = kag;
        writer.pad = pad;
        const std::string path = writer.write({mpeg2(10, "30000/1001"), pcm(sound), pcm(sound)});

        expectPlayableMxf(path);
        EXPECT_TRUE(streamBytes(path, 2) == sound);
        const MxfLayout layout(path);
        EXPECT_EQ(layout.partitions.back().segments.at(0).sliceCount, slices);
        const std::vector<std::string> elements = layout.valuesAt(3);
        for (std::size_t i = 0; i < elements.size(); ++i)
            EXPECT_EQ(elements[i].size(), i % 5 % 2 == 0 ? 3204u : 3202u);
    }
}

TEST(Writing, SystemItemsCountPackagesAndTimecode)
{
    struct Case {
        Rational32 rate;
        Utils::TimeCode start;
        char rateCode;
        std::vector<std::string> timecodes;
    };
    // The time code bytes are frames, seconds, minutes and hours in decimal digits. For 29 frames
    // the drop-frame bit 0x40 makes 0x69, and the next frame skips to 02, hence 0x42. At 50 the
    // frame number is halved, so 49 becomes 24, and the bit 0x80 on the hours marks the second of
    // the pair.
    const Case cases[] = {
        {ntsc, Utils::TimeCode::fromFields(30, {1, 0, 59, 29}, true), 7, {{0x69, 0x59, 0, 1}, {0x42, 0, 1, 1}}},
        {50, Utils::TimeCode(50, -1, false), 10, {{0x24, 0x59, 0x59, '\xA3'}, {0, 0, 0, 0}}},
    };
    for (const Case& expected : cases) {
        Writer writer(expected.rate);
        writer.start = expected.start;
        // 1700 samples are more than one edit unit and at most two at either rate, so there are
        // two packages.
        const std::vector<std::string> packs = MxfLayout(writer.write({pcm(samples(1700))})).valuesAt(0);
        ASSERT_EQ(packs.size(), 2u);
        // A char, because it goes into the expected pack as the running count.
        for (char i = 0; i < 2; ++i) {
            EXPECT_EQ(packs[i].substr(0, 7), (std::string{0x54, expected.rateCode, 0, 0, 0, 0, i}));
            EXPECT_EQ(packs[i].substr(40), "\x81" + expected.timecodes[i] + std::string(12, '\0'));
        }
    }
}

TEST(Writing, ThePicturesDecideTheLength)
{
    const std::string shorter = samples(2 * 1920 + 100), longer = samples(9 * 1920);
    const std::string line{0, 1, 0, 9, 1, 4, 0, 4, 0, 0, 0, 4, 0, 0, 0, 1, 0x61, 1, 1, 0};
    Writer writer;
    const std::string path = writer.write(
        {mpeg2(5), std::make_shared<S436M::ANCPacketsAnalyzer>(sourceOf(line), 25), pcm(shorter), pcm(longer)});

    expectPlayableMxf(path);
    const MxfLayout layout(path);
    // Short sound is filled with silence: 7880 bytes given, 19200 needed. Long sound is cut at the
    // fifth picture.
    EXPECT_TRUE(joined(layout.valuesAt(3)) == shorter + std::string(5 * 3840 - shorter.size(), '\0'));
    EXPECT_TRUE(joined(layout.valuesAt(4)) == longer.substr(0, 5 * 3840));
    // The data was added before the sound but lies behind it in the package. The four edit units
    // without a line still get an element, with a count of zero in two bytes.
    EXPECT_EQ(joined(layout.valuesAt(5)), line + std::string(4 * 2, '\0'));
    for (const FileDescriptor* descriptor : layout.partitions[0].metadata->sets<FileDescriptor>())
        EXPECT_EQ(descriptor->containerDuration(), 5);
}

TEST(Writing, WithoutPicturesNoSampleIsLostOrAdded)
{
    // The last element leaves too little room for a fill item in the second case.
    for (const auto& [count, stuffing] : {std::pair{2 * 1920 + 100, 0}, {3 * 1920 - 3, 6}}) {
        Writer writer;
        writer.kag = 1;
        const MxfLayout layout(writer.write({pcm(samples(1920)), pcm(samples(count))}));
        EXPECT_TRUE(joined(layout.valuesAt(3)) == samples(count) + std::string(stuffing, '\0'));
        // 3940 and 5757 samples both round up to three edit units. The first track ends after one
        // and does not shorten the file, since no picture sets the length.
        EXPECT_EQ(packageDurationInSeconds(layout.first<MaterialPackage>()), Rational64(3, 25));
    }
}

TEST(Writing, CodedSoundKeepsItsFramesAndTheirTimes)
{
    const std::string tone = "-f lavfi -i sine=r=48000:d=0.38 ";
    const EncodedStream layer2("wrapped.mp2", tone + "-c:a mp2"), aac("wrapped.aac", tone + "-t 0.36 -c:a aac");
    const Rational64 priming(-1024, 48000);

    Writer writer;
    // Built by hand rather than by Writer::mux(), because the AAC track needs a start offset of
    // its own.
    Multiplexer::Mux mux(writer.builder.metadata(), writer.label, 25);
    mux.addAnalyzer(mpeg2(10), false);
    mux.addAnalyzer(std::make_shared<MPEG::ESAudio::ESAudioEssenceAnalyzer>(sourceOf(layer2.bytes)), true);
    mux.addAnalyzer(std::make_shared<MPEG::AAC::AACEssenceAnalyzer>(sourceOf(aac.bytes)), true, priming);
    const std::string path = writer.write(mux.commit());

    // ffmpeg 5.1 demultiplexes AAC but does not know its labels (ST 381-4), so it plays only a file without.
    Writer withoutAAC;
    expectPlayableMxf(
        withoutAAC.write({mpeg2(10), std::make_shared<MPEG::ESAudio::ESAudioEssenceAnalyzer>(sourceOf(layer2.bytes))}));
    EXPECT_TRUE(streamBytes(path, 1) == layer2.bytes);
    EXPECT_TRUE(streamBytes(path, 2) == aac.bytes);
    EXPECT_EQ(mediaInfo(path, "Audio;%Format% "), "MPEG Audio AAC ");
    // Frames of 24 ms in edit units of 40 ms.
    const std::vector<IndexTables::IndexEntry> entries = MxfLayout(path).indexEntries();
    // Frames start at 0, 24, 48, 72 and 96 ms. The first to start in edit unit 1 lies at 48, 8 ms
    // after its beginning at 40, which is 1/5 of 40. In edit unit 2 it is 96 against 80, which is
    // 2/5.
    EXPECT_EQ(entries.at(1).posTable.at(0), Rational32(1, 5));
    EXPECT_EQ(entries.at(2).posTable.at(0), Rational32(2, 5));

    FileInMemory file(readFile(path));
    // Steps over the picture. Each call moves to the next element, so the two checks that follow
    // see first the MPEG audio and then the AAC.
    file.essence().nextElementEditUnit();
    EXPECT_EQ(file.essence().nextElementEditUnit().posTableOffset, 0);
    EXPECT_EQ(file.essence().nextElementEditUnit().posTableOffset, priming);
}

TEST(Writing, SettingsPlaceIndexAndMetadata)
{
    const std::string frames = joined(framesOf(ClipCoding::MPEG2OpenGOP, 10));
    // Writes ten edit units with a fresh Writer and returns only the outline. Sound stands for
    // essence of constant size, long-GOP pictures for essence of varying size.
    const auto outline = [&](bool isConstantSize, Index header, Index footer, std::function<void(Creator&)> configure) {
        Writer writer;
        writer.headerIndex = header;
        writer.footerIndex = footer;
        writer.configure = std::move(configure);
        const EssenceAnalyzer_ptr analyzer =
            isConstantSize ? pcm(samples(10 * 1920)) : pictures(ClipCoding::MPEG2OpenGOP, sourceOf(frames));
        return MxfLayout(writer.write({analyzer})).outline();
    };
    using enum MXFIO::IndexTableGeneration;

    const auto beforeFooter = [](Creator& creator) { creator.indexSerializedBeforeFooter(true); };
    // The index gets a partition of its own before the footer when the footer is to have none;
    // forcing it gives both. A complete index asked for in the header moves to the footer, as
    // varying sizes are not known until the essence is written.
    EXPECT_EQ(outline(false, Distributed, Complete, beforeFooter), "Hm b[10] Fmi RIP");
    EXPECT_EQ(outline(false, Distributed, None, beforeFooter), "Hm b[10] bi Fm RIP");
    EXPECT_EQ(outline(false, Complete, None, beforeFooter), "Hm b[10] Fmi RIP");
    EXPECT_EQ(outline(false, Distributed, Complete, [](Creator& c) { c.forceIndexSerializedBeforeFooter(true); }),
              "Hm b[10] bi Fmi RIP");

    const auto separate = [](Creator& creator) {
        creator.masterEditUnitsPerPartition(2);
        // 6/25 s is six edit units, which is what splits the ten into 6 and 4, rather than the 2
        // set above.
        creator.masterSecondsPerPartition({6, 25});
        creator.createSeparatePartitionsForIndex(true);
        creator.indexSerializedBeforeFooter(true);
    };
    EXPECT_EQ(outline(false, Distributed, None, separate), "Hm b[6] bi b[4] bi Fm RIP");
    EXPECT_EQ(outline(true, Complete, None, separate), "Hm bi b[6] b[4] Fm RIP");

    const auto sparse = [](Creator& creator) {
        creator.masterEditUnitsPerPartition(4);
        // Only every second body partition repeats the metadata.
        creator.metadataRepetitionPeriod(2);
        creator.useFirstContainerForIndexTableGenerationOnHeader(true);
        creator.footerHasMetadata(false);
        creator.writeRIP(false);
    };
    // The index of varying essence trails it: each partition carries the entries for the one
    // before, and the footer those for the last two edit units. Constant sizes need just the one
    // index in the header.
    EXPECT_EQ(outline(false, Distributed, None, sparse), "Hm b[4] bmi[4] bi[2] Fi");
    EXPECT_EQ(outline(true, Distributed, None, sparse), "Hmi b[4] bm[4] b[2] F");
}

TEST(Writing, ALongIndexIsSplitIntoSegments)
{
    // An index entry takes at least 11 bytes, so 7000 need 77,000, more than the 65,535 that the
    // 16-bit length of a local set item can express.
    constexpr int frames = 7000;
    Writer writer;
    writer.kag = 1;
    const std::string path =
        writer.write({std::make_shared<S436M::VBIDataAnalyzer>(sourceOf(std::string(2 * frames, '\0')), 25)});
    // The other demultiplexer knows no descriptor of this data, so it cannot judge the file.
    expectDecodableMxf(path);
    const MxfLayout layout(path);
    EXPECT_EQ(layout.partitions.back().segments.size(), 2u);
    EXPECT_EQ(layout.indexEntries().size(), frames);
}

TEST(Writing, PreChargeLiesBeforeTheOrigin)
{
    const std::vector<EssenceAnalyzer_ptr> analyzers = {mpeg2(10), pcm(samples(10 * 1920))};
    // 2/25 s is two edit units, set on both analysers before they are multiplexed. The source
    // package keeps all 10 with its origin at 2, the material package shows 8, and the source time
    // code starts two frames before 10:00:00:00.
    for (const EssenceAnalyzer_ptr& analyzer : analyzers)
        analyzer->setPreChargeDuration({2, 25});
    Writer writer;
    const MxfLayout layout(writer.write(analyzers));

    for (const Track* track : layout.first<MaterialPackage>().tracks())
        EXPECT_EQ(track->sequence()->duration(), 8);
    for (const TimelineTrack* track : layout.first<SourcePackage>().tracks.ofClass<TimelineTrack>())
        EXPECT_TRUE(track->origin() == 2 && track->sequence()->duration() == 10);
    EXPECT_EQ(startTimecode(layout.first<SourcePackage>()).toString(), L"09:59:59:23");
}

TEST(Writing, WithoutSeekingTheFooterHasTheLastWord)
{
    Writer writer;
    writer.canSeek = false;
    const std::string path = writer.write({mpeg2(10), pcm(samples(10 * 1920))});

    expectPlayableMxf(path);
    const MxfLayout layout(path);
    EXPECT_EQ(layout.outline(), "hm b[10] Fmi RIP");
    // The header was written before the length was known and cannot be revisited, so it keeps -1
    // for unknown; the footer repeats the metadata with the real duration.
    EXPECT_EQ(packageDurationInSeconds(layout.first<MaterialPackage>()), -1);
    const auto& footer = *layout.partitions.back().metadata;
    EXPECT_EQ(packageDurationInSeconds(*footer.sets<MaterialPackage>().at(0)), Rational64(10, 25));
    EXPECT_TRUE(footer.incompleteElements().empty());
}

TEST(Writing, AClipOfSoundIsExactToTheSample)
{
    const std::string sound = samples(5000);
    // Writes the clip with one sample as the edit unit, handled in groups of 1920. An announced
    // duration goes with a sink that cannot seek, where the length cannot be filled in afterwards.
    const auto write = [&](Writer& writer, std::optional<Rational32> announced) {
        const auto analyzer = pcm(sound);
        analyzer->groupEditUnits(1920);
        if (announced)
            analyzer->setDuration(*announced);
        writer.headerIndex = Index::Complete;
        writer.footerIndex = Index::None;
        writer.canSeek = !announced;
        return writer.write(writer.clip(analyzer, 48000));
    };

    Writer seeking, sequential, misled, unknowing;
    for (const std::string& path : {write(seeking, std::nullopt), write(sequential, Rational32(5000, 48000))}) {
        expectPlayableMxf(path);
        EXPECT_TRUE(streamBytes(path, 0) == sound);
        EXPECT_EQ(MxfLayout(path).first<FileDescriptor>().containerDuration(), 5000);
    }
    const IndexTables::IndexTableSegment segment =
        MxfLayout(seeking.folder.file("out.mxf")).partitions[1].segments.at(0);
    EXPECT_TRUE(segment.editUnitByteCount == 2 && segment.indexDuration == 5000);
    // One sample too few announced is an error, and so is an unknown length (-1) without seeking.
    EXPECT_THROW(write(misled, Rational32(4999, 48000)), Exceptions::InvalidLength);
    EXPECT_THROW(write(unknowing, Rational32(-1)), Exceptions::NotSupported);
}

TEST(Writing, PushedEssenceIsWrittenUncopiedAndReadWhileTheFileGrows)
{
    const std::vector<std::string> frames = framesOf(ClipCoding::DV25);
    const auto buffer = std::make_shared<DataIO::BufferSliceSource>();
    std::vector<DataIO::Slice> pushed;
    // The size is read before the new slice is added, so it is the index of the next frame. The
    // slices are kept so that their blocks can be compared with those that reach the sink.
    const auto push = [&] { buffer->write(pushed.emplace_back(sliceOf(frames[pushed.size()]))); };

    // The first frame must be there before clip() looks at the stream.
    push();
    Writer writer(25, OPBuilders::OperationalPattern::OPAtom);
    writer.begin(writer.clip(pictures(ClipCoding::DV25, buffer), 25));
    // Each round writes all that was pushed, marks the header open and incomplete, and reads the
    // file as it stands. The frame pushed after the last round is written by end().
    for (; pushed.size() < frames.size(); push()) {
        while (writer.creator->writeUnit()) {
        }
        EXPECT_TRUE(writer.creator->updatePartition(0, Creator::PartitionStatus::OpenIncomplete));

        FileInMemory growing(writer.sink.bytes);
        FileInMemory::Tracks tracks;
        // The reader runs out of data at the growing end, but the frames read up to there stay in
        // `tracks`.
        EXPECT_THROW(growing.readOn(tracks), Exceptions::NotEnoughData);
        EXPECT_EQ(tracks[2].size(), pushed.size());
    }
    // Without this the writer would go on waiting for essence and end() would not see the status
    // Finished.
    buffer->close();
    EXPECT_TRUE(streamPackets(writer.end(), 0) == frames);

    ASSERT_EQ(writer.sink.blocks.size(), pushed.size());
    for (std::size_t i = 0; i < pushed.size(); ++i)
        EXPECT_EQ(writer.sink.blocks[i], pushed[i].block());
}

TEST(Writing, TheHeaderGrowsOnlyWithinItsSpace)
{
    Writer writer;
    writer.spareSpace = writer.maximumSpace = 8192;
    const std::string path = writer.write({pcm(samples(1920))});
    EXPECT_EQ(MxfLayout(path).partitions[0].pack.headerByteCount, 8192u);

    const std::string before = writer.sink.bytes;
    MaterialPackage& material = *writer.builder.metadata().sets<MaterialPackage>().at(0);
    // 4096 characters take 8192 bytes in UTF-16, so the name alone fills the space and the
    // metadata around it no longer fits. The update must refuse.
    material.name(std::wstring(4096, L'x'));
    EXPECT_FALSE(writer.creator->updatePartition(0, Creator::PartitionStatus::ClosedComplete));
    // A name of 500 characters fits; then the name is removed again. The file must end up byte for
    // byte as it was, so neither the refused update nor the longer name may leave a trace.
    for (const std::optional<std::wstring>& name : {std::optional(std::wstring(500, L'x')), {}}) {
        material.name(name);
        EXPECT_TRUE(writer.creator->updatePartition(0, Creator::PartitionStatus::ClosedComplete));
    }
    EXPECT_TRUE(writer.sink.bytes == before);
}

TEST(Writing, FailuresAreNotSwallowed)
{
    Writer whole;
    whole.write({pcm(samples(3 * 1920))});
    // The disk fills up in the header, in the middle and on the very last byte.
    for (const std::uint64_t capacity : {std::size_t{10}, whole.sink.bytes.size() / 2, whole.sink.bytes.size() - 1}) {
        Writer writer;
        writer.sink.capacity = capacity;
        EXPECT_THROW(writer.write({pcm(samples(3 * 1920))}), Exceptions::IOError);
    }

    EXPECT_THROW(Writer().mux({pictures(ClipCoding::DV25, sourceOf(""))}), Exceptions::InvalidFormat);
    EXPECT_THROW(Writer(50).mux({mpeg2(5)}), Exceptions::EditRateMismatch);

    Writer varying;
    Creator creator(varying.builder.metadata(), Templates::borrowed(varying.sink), 0, 0);
    // Long-GOP frames vary in size, yet the index is declared constant. Adding the source is
    // accepted, and the contradiction comes out with the first unit.
    creator.addSource(varying.mux({mpeg2(5)}), Index::Complete, Index::None,
                      MXFIO::IndexTableSegmentType::ConstantSize);
    EXPECT_THROW(creator.writeUnit(), Exceptions::InvalidFormat);
}

} // namespace
