/*
 * Checks the picture essence analysers against streams that ffmpeg encodes, with ffprobe's packets
 * and frames as the reference. A table of cases pairs encoder options with a factory for the
 * analyser and the description expected of it, and the parameterised tests run over that table.
 * The other tests look up streams by their name in the table, alter bytes or unit boundaries, and
 * compare the units, index values, descriptors or refusals that result. Analysers pull from a
 * source, so several tests feed them in pieces and drain them after each write, then close the
 * source and drain once more.
 */
#include "platform/MXF/Essence/AVC/AVCEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/DVEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/JPEG2000EssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/MPEG2VideoEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/ProResEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/QvxUncompressedEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/VC3EssenceAnalyzer.h"
#include "platform/MXF/Essence/QvxUncompressedHeader.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/Packages.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Types/Exceptions.h"
#include "platform/MXF/Types/Platform.h"
#include "tests/Support/FfmpegNames.h"
#include "tests/platform/MXF/Essence/EncodedStream.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace MXF::SDK::GenericContainer {
namespace {

using namespace Metadata::Structural;
using namespace TestSupport;
using namespace std::string_literals;
using DataIO::SliceSource_ptr;
using JPEG2000::JPEG2000EssenceAnalyzer;
using MPEG::AVC::AVCEssenceAnalyzer;
using MPEG::MPEG2Video::MPEG2VideoEssenceAnalyzer;
using Templates::Rational32;
using Maker = std::function<EssenceAnalyzer_ptr(SliceSource_ptr)>;

// The arguments are captured by copy, so one Maker can be called many times and gives a fresh
// analyser for each source. The tests rely on that when they run the same case whole, in pieces
// and damaged.
template <class Analyzer, class... Arguments>
Maker make(Arguments... arguments)
{
    return [=](SliceSource_ptr source) { return std::make_shared<Analyzer>(source, arguments...); };
}

EssenceAnalyzer_ptr makeConstrainedAVC(SliceSource_ptr source)
{
    // The constraints are set before the analyser is handed out, so they are in place when a test
    // first preloads or describes it.
    auto analyzer = std::make_shared<AVCEssenceAnalyzer>(source);
    analyzer->rp2027_2007_Constraints(true, true);
    return analyzer;
}

std::string pictures(const std::string& sizeAndRate, int frames)
{
    // The trailing space lets callers append further options directly.
    return "-f lavfi -i testsrc2=" + sizeAndRate + " -frames:v " + std::to_string(frames) + " ";
}

std::string tail(const Types::UniversalLabel& label)
{
    // A label is 16 bytes, so 32 hex digits; dropping the first 24 leaves the last four bytes,
    // such as 02046001.
    return Platform::wstringToString(label.toString(Types::StringRepresentation::PlainHex).substr(24));
}

/// Stored and displayed size, layout, the number of the field that comes first and the first line of each field,
/// aspect ratio, sampling, and the ends of the labels.
std::string summaryOf(EssenceAnalyzer& analyzer)
{
    Metadata::PartitionMetadata metadata;
    // Describing the essence comes before any unit is taken, and must not use units up: callers go
    // on to cut the whole stream with the same analyser.
    auto& picture = dynamic_cast<GenericPictureEssenceDescriptor&>(*analyzer.setMetadata(metadata, nullptr, 0, 1));
    std::ostringstream text;
    // An absent field dominance becomes 0 and picks the question mark, so a progressive picture
    // reads "p?" and one with its first field on top "i1". Absent line map entries print as 0,
    // which gives "0/0".
    text << *picture.storedWidth() << "x" << *picture.storedHeight() << " " << *picture.displayWidth() << "x"
         << *picture.displayHeight() << (picture.frameLayout() == 0 ? "p" : "i")
         << "?12"[picture.fieldDominance().value_or(0)] << " " << picture.videoLineMap(0).value_or(0) << "/"
         << picture.videoLineMap(1).value_or(0) << " " << picture.aspectRatio()->numerator() << ":"
         << picture.aspectRatio()->denominator() << " " << picture.sampleRate()->numerator() << " ";
    // The pointer cast yields null for a descriptor of another type, and the RGBA branch takes
    // over. There the cast is to a reference, so a descriptor that is neither kind throws instead
    // of printing something misleading.
    if (const auto* cdci = dynamic_cast<CDCIEssenceDescriptor*>(&picture))
        text << *cdci->componentDepth() << "/" << *cdci->horizontalSubsampling() << "/" << *cdci->verticalSubsampling();
    else
        text << "rgb" << int{dynamic_cast<RGBAEssenceDescriptor&>(picture).pixelLayout()->get(0).depth};
    // The three label ends are the essence container, the picture coding and the element key, in
    // that order. The number after them is the fixed size of an edit unit, 0 in the rows whose
    // units vary in size.
    text << " " << tail(*picture.essenceContainer()) << " " << tail(*picture.pictureEssenceCoding()) << " "
         << tail(analyzer.elementKey(1, 1)) << " " << analyzer.boundedEditUnitSize();
    return text.str();
}

// The name has three uses: it names the cached fixture, its extension tells ffmpeg which format to
// write, and GoogleTest prints it for a failing case through PrintTo. Two cases that share a name
// must therefore share their options as well. The summary may be left empty where a test does not
// read it.
struct Case {
    std::string name;
    std::string options;
    Maker maker;
    std::string summary;

    friend void PrintTo(const Case& value, std::ostream* out) { *out << value.name; }
};

const std::string vc3 = "-c:v " + Ffmpeg::vc3 + " ";
// Forty pictures at 25 per second, a count that later tests depend on for durations, bit rates and
// unit numbers.
const std::string smallGop = pictures("s=320x180:r=25", 40);
// The group length of 12, the two B pictures and the start timecode are asserted again in the
// tests of the index and the descriptor, so a change here has to be carried there.
const std::string openMpeg2 = smallGop + "-c:v mpeg2video -g 12 -bf 2 -timecode 10:00:00:00";
// Ends inside the x264 parameter list, so a case must continue with key=value pairs first and may
// add other options after a space. Turning off scene cuts and adaptive B pictures keeps the group
// pattern independent of the picture content.
const std::string x264 = smallGop + "-c:v libx264 -preset veryfast -x264-params scenecut=0:b-adapt=0:";
const auto progressive = JPEG2000EssenceAnalyzer::WrappingScheme::ProgressiveFrame;

// Stands after the strings it uses, because objects at namespace scope in one file are initialised
// in order. Interlaced rows state the height of one field. MPEG-2 and AVC store whole macroblocks:
// 180 lines need 12 rows of 16, so 192, and 1080 lines need 1088, so 544 a field. The unit size at
// the end can be worked out for D-10: 40,000,000 bits a second over 25 pictures is 1,600,000 bits,
// or 200000 bytes.
const Case cases[] = {
    {"mpeg2.m2v", openMpeg2, make<MPEG2VideoEssenceAnalyzer>(),
     "320x192 320x180p? 0/0 16:9 25 8/2/2 02046001 01011100 15010501 0"},
    {"mpeg2hd.m2v",
     pictures("s=1920x1080:r=30000/1001", 3) + "-pix_fmt yuv422p -c:v mpeg2video -flags +ildct+ilme -top 1",
     make<MPEG2VideoEssenceAnalyzer>(), "1920x544 1920x540i1 21/584 16:9 30000 8/2/1 02046001 01040300 15010501 0"},
    {"d10.m2v",
     pictures("s=720x608:r=25", 2) + "-aspect 4:3 -pix_fmt yuv422p -c:v mpeg2video -threads 2 -g 1 -flags "
                                     "+ildct+low_delay -top 1 -b:v 40M -minrate 40M -maxrate 40M -bufsize 1600000 "
                                     "-rc_init_occupancy 1600000",
     make<MPEG2VideoEssenceAnalyzer>(true), "720x304 720x288i1 7/320 4:3 25 8/2/1 02010301 01020103 05010100 200000"},
    {"avc.h264", x264 + "keyint=16:bframes=3", make<AVCEssenceAnalyzer>(),
     "320x192 320x180p? 0/0 16:9 25 8/2/2 02106001 01314001 15010501 0"},
    {"avcbff.h264", x264 + "keyint=8:bff=1:slices=3 -pix_fmt yuv422p10le", make<AVCEssenceAnalyzer>(),
     "320x96 320x90i2 0/0 16:9 25 10/2/1 02106001 01316001 15010501 0"},
    {"avcintra.h264",
     pictures("s=1280x720:r=50", 2) + "-pix_fmt yuv422p10le -c:v libx264 -preset superfast -avcintra-class 100",
     makeConstrainedAVC, "1280x720 1280x720p? 26/0 16:9 50 10/2/1 02106001 01323109 15010501 284672"},
    {"iec.dv", pictures("s=720x576:r=25", 2) + "-aspect 16:9 -pix_fmt yuv420p", make<DV::DVEssenceAnalyzer>(),
     "720x288 720x288i1 23/335 16:9 25 8/2/2 02020201 02010200 18010101 144000"},
    {"dv50.dv", pictures("s=720x480:r=30000/1001", 2) + "-aspect 4:3 -pix_fmt yuv422p", make<DV::DVEssenceAnalyzer>(),
     "720x240 720x240i1 23/285 4:3 30000 8/2/1 02025001 02020300 18010101 240000"},
    {"dv100.mov", pictures("s=1440x1080:r=25", 2) + "-vf setfield=tff -pix_fmt yuv422p -c:v dvvideo",
     make<DV::DVEssenceAnalyzer>(), "1920x540 1920x540i1 21/584 16:9 25 10/2/1 02026101 02020600 18010101 576000"},
    {"dv720.mov", pictures("s=960x720:r=50", 2) + "-pix_fmt yuv422p -c:v dvvideo", make<DV::DVEssenceAnalyzer>(),
     "1280x720 1280x720p? 26/0 16:9 50 10/2/1 02026301 02020800 18010101 288000"},
    {"vc3hd.mov", pictures("s=1920x1080:r=25", 2) + vc3 + "-pix_fmt yuv422p -flags +ildct -b:v 120M",
     make<VC3::VC3EssenceAnalyzer>(25), "1920x540 1920x540i1 21/584 16:9 25 8/2/1 02110100 71080000 15010c01 606208"},
    {"vc3hr.mov", pictures("s=640x360:r=25", 2) + vc3 + "-pix_fmt yuv422p10le -profile:v " + Ffmpeg::vc3Profile1271,
     make<VC3::VC3EssenceAnalyzer>(25), "640x360 640x360p? 0/0 16:9 25 10/2/1 02110100 71250000 15010c01 102400"},
    {"prores.mov", pictures("s=320x240:r=25", 3) + "-c:v prores_ks -flags +ildct -vf setfield=tff",
     [](SliceSource_ptr source) {
         auto analyzer = std::make_shared<ProRes::ProResEssenceAnalyzer>(source, 10);
         // The edit rate and the coding label set here come back in the expected summary, as 25
         // and as 03060200.
         analyzer->editRate(25);
         analyzer->essenceCoding(pictureCodingLabel(0x0D, 0x03060200));
         return analyzer;
     },
     "320x120 320x120i1 0/0 4:3 25 10/2/1 021c0100 03060200 15011701 0"},
    {"j2k422.mov", pictures("s=320x240:r=25", 3) + "-pix_fmt yuv422p10le -c:v libopenjpeg -format j2k",
     make<JPEG2000EssenceAnalyzer>(25, progressive, JPEG2000EssenceAnalyzer::ColorSpace::YCbCr),
     "320x240 320x240p? 0/0 4:3 25 10/2/1 020c0600 03010100 15010801 0"},
    {"j2k444.mov", pictures("s=160x120:r=25", 2) + "-pix_fmt rgb24 -c:v jpeg2000 -format j2k",
     make<JPEG2000EssenceAnalyzer>(25, progressive, JPEG2000EssenceAnalyzer::ColorSpace::RGB),
     "160x120 160x120p? 0/0 4:3 25 rgb8 020c0600 03010100 15010801 0"},
};

EncodedStream streamNamed(const std::string& name)
{
    // The name has to be one from the table, since the search result is dereferenced without a
    // test for the end. Taking the options from the table as well makes the stream the same cached
    // fixture that the parameterised tests use.
    const Case& found =
        *std::find_if(std::begin(cases), std::end(cases), [&](const Case& c) { return c.name == name; });
    return {found.name, found.options};
}

class PictureAnalyzers : public testing::TestWithParam<Case> {};

// Runs one analyser over the whole stream and a second over the same bytes in pieces. Both have to
// find as many units as ffprobe finds packets; the first is also held to the packet sizes and the
// second to the exact bytes.
TEST_P(PictureAnalyzers, CutTheStreamAsFfmpegDoesAndDescribeIt)
{
    const EncodedStream stream(GetParam().name, GetParam().options);
    const std::vector<std::string> packetSizes = stream.probe("packet=size");

    const EssenceAnalyzer_ptr whole = GetParam().maker(sourceOf(stream.bytes));
    EXPECT_EQ(summaryOf(*whole), GetParam().summary);
    const std::vector<EditUnit> units = allUnits(*whole);
    EXPECT_EQ(sizesOf(units), packetSizes);
    // Compares the memory block behind each unit with the block behind the first one. They are
    // equal as long as the units are views into the one buffer of the source; a copy would live in
    // a block of its own.
    for (const EditUnit& unit : units)
        EXPECT_EQ(unit.chain.makeSlice().block(), units[0].chain.front().block()) << "the essence was copied";

    // The same from a source that is filled bit by bit.
    auto source = std::make_shared<DataIO::BufferSliceSource>();
    const EssenceAnalyzer_ptr piecemeal = GetParam().maker(source);
    std::vector<EditUnit> pieces;
    // Writes at offsets 0, 4099, 8198 and so on. The first offset at or past the end closes the
    // source instead, and the body still drains the analyser once after that, which picks up a
    // last picture whose end is known only when the stream ends.
    for (std::size_t offset = 0; !source->closed(); offset += 4099) {
        // An analyser that has handed out all it was given is still not done while its source is
        // open.
        EXPECT_FALSE(piecemeal->done());
        offset < stream.bytes.size() ? source->write(sliceOf(stream.bytes.substr(offset, 4099))) : source->close();
        for (const EditUnit& unit : allUnits(*piecemeal))
            pieces.push_back(unit);
    }
    EXPECT_TRUE(piecemeal->done());
    EXPECT_EQ(pieces.size(), packetSizes.size());
    // Joined together, the units must give back the stream with nothing lost or added. Comparing
    // inside EXPECT_TRUE keeps a failure from printing the whole essence.
    EXPECT_TRUE(bytesOf(pieces) == stream.bytes);
}

TEST_P(PictureAnalyzers, RefuseOtherEssenceAndSurviveDamage)
{
    // The foreign stream has to be of another coding than the case itself, so ProRes gets MPEG-2
    // and the other cases get ProRes.
    const bool isProRes = GetParam().name == "prores.mov";
    const auto foreign = sourceOf(streamNamed(isProRes ? "mpeg2.m2v" : "prores.mov").bytes);
    EXPECT_THROW(GetParam().maker(foreign)->preload(), Exceptions::InvalidFormat);
    // An empty stream is not an error: preload answers false and does not throw.
    EXPECT_FALSE(GetParam().maker(sourceOf(""))->preload());

    const std::string bytes = EncodedStream(GetParam().name, GetParam().options).bytes;
    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::mt19937 random(3);
    for (int round = 0; round < 150; ++round) {
        std::string damaged = bytes;
        // Even rounds hit the first 900 bytes and odd rounds the first 60, where the headers are,
        // so the stream has to be at least 900 bytes long. Rounds divisible by three write zeros,
        // the others random values. Round 3, for example, puts three zeros into the first 60
        // bytes, while round 4 puts three random values into the first 900.
        for (int hits = 0; hits < 3; ++hits)
            damaged[random() % (round % 2 ? 60 : 900)] = static_cast<char>(round % 3 ? random() : 0);
        const EssenceAnalyzer_ptr analyzer = GetParam().maker(sourceOf(damaged));
        // Validation is on in rounds 0, 4, 8 and so on, and off in between, so that damage also
        // gets past the checks and reaches the parsing behind them.
        analyzer->validate(round % 4 == 0);
        // Two outcomes pass: an exception of the library's own family, or a complete run that
        // leaves the analyser done. An exception of another type leaves the test body and fails
        // it.
        try {
            summaryOf(*analyzer);
            allUnits(*analyzer);
            EXPECT_TRUE(analyzer->done());
        } catch (const Exceptions::BaseException&) {
        }
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so the extension is cut
// off: "mpeg2.m2v" becomes "mpeg2". The part ahead of the dot must therefore be unique in the
// table.
INSTANTIATE_TEST_SUITE_P(Codings, PictureAnalyzers, testing::ValuesIn(cases),
                         [](const auto& info) { return info.param.name.substr(0, info.param.name.find('.')); });

char typeOf(const EditUnit& unit)
{
    // The low two bits of the flags hold the picture type: 0 is I, 2 is P and 3 is B, so flags of
    // 0x33 give B. The value 1 is not a type and shows as a question mark, which matches nothing
    // that ffprobe reports.
    return "I?PB"[unit.flags & 3];
}

// Units come in stored order, while the index has to lead from a place in display order to the
// stored unit. The byte position of a packet serves as the identity of a picture: ffprobe lists
// the positions once by packet, in stored order, and once by frame, in display order.
TEST(LongGopIndex, FollowsThePictureTypesAndTheOrderOfADecoder)
{
    // These cover open groups, closed groups, and a baseline stream without B pictures. The first
    // two repeat the name and options of the table, so they share its cached streams; none needs a
    // summary.
    const Case streams[] = {
        {"mpeg2.m2v", openMpeg2, make<MPEG2VideoEssenceAnalyzer>()},
        {"avc.h264", x264 + "keyint=16:bframes=3", make<AVCEssenceAnalyzer>()},
        {"avcopen.h264", x264 + "keyint=14:bframes=3:open-gop=1:weightp=2:ref=3", make<AVCEssenceAnalyzer>()},
        {"avcbase.h264", x264 + "keyint=30 -profile:v baseline", make<AVCEssenceAnalyzer>()},
    };
    for (const Case& each : streams) {
        SCOPED_TRACE(each.name);
        const EncodedStream stream(each.name, each.options);
        const std::vector<EditUnit> units = allUnits(*each.maker(sourceOf(stream.bytes)));
        const std::vector<std::string> packets = stream.probe("packet=pos");
        const std::vector<std::string> displayedPackets = stream.probe("frame=pkt_pos");
        const std::vector<std::string> displayedTypes = stream.probe("frame=pict_type");
        // Stops the test on a mismatch, because the loop below uses unit numbers as indexes into
        // ffprobe's lists.
        ASSERT_EQ(displayedTypes.size(), units.size());

        int lastDisplayedKey = 0;
        for (int place = 0; place < int(units.size()); ++place) {
            // The temporal offset belongs to the display place, not to the unit stored there. With
            // I B B P on display and I P B B in the stream, place 1 has offset +1, as its B
            // picture is stored third, and place 3 has offset -2, as its P picture is stored
            // second.
            const int stored = place + units[place].temporalOffset;
            ASSERT_EQ(packets.at(stored), displayedPackets[place]);
            EXPECT_EQ(typeOf(units[stored]), displayedTypes[place][0]);
            if (displayedTypes[place] == "I")
                lastDisplayedKey = stored;
            EXPECT_EQ(stored + units[stored].keyFrameOffset, lastDisplayedKey) << place;
        }
    }
}

// Asks for the descriptor once before the units are read and once after, since the group structure
// and the duration can be known only at the end.
TEST(MPEG2Analyzer, ReportsGroupsTimecodeDurationAndPreCharge)
{
    struct Customized : MPEG2VideoEssenceAnalyzer {
        using MPEG2VideoEssenceAnalyzer::MPEG2VideoEssenceAnalyzer;
        // Notes whether the analyser was done at the time of the call. The log checked below,
        // "early done ", shows two calls in all: one ahead of the units and one after the last of
        // them.
        void customizeDescriptor(FileDescriptor&) override { calls += done() ? "done " : "early "; }
        std::string calls;
    } analyzer(sourceOf(streamNamed("mpeg2.m2v").bytes));

    Metadata::PartitionMetadata metadata;
    auto& package = metadata.create<SourcePackage>();
    auto& track = metadata.create<TimelineTrack>();
    // The same number as the last argument of setMetadata below; the origin is later expected on
    // this track.
    track.trackID(2);
    package.tracks.append(track);
    analyzer.setMetadata(metadata, &package, 0, 2);
    // Two units at 25 per second, which the track must show as an origin of 2.
    analyzer.setPreChargeDuration({2, 25});
    analyzer.updateDescriptor();
    const auto& descriptor = dynamic_cast<MPEG2VideoDescriptor&>(*package.descriptor());
    // The duration stays unset until the stream has been read to its end, where it becomes 40.
    EXPECT_EQ(descriptor.containerDuration(), std::nullopt);
    EXPECT_EQ(track.origin(), 2);
    EXPECT_EQ(analyzer.currentTimeCode().toString(), L"10:00:00:00");

    const std::vector<EditUnit> units = allUnits(analyzer);
    analyzer.updateDescriptor();
    EXPECT_EQ(analyzer.calls, "early done ");
    EXPECT_EQ(analyzer.duration(), Rational32(40, 25));
    EXPECT_EQ(descriptor.containerDuration(), 40);
    EXPECT_EQ(descriptor.maxGOP(), 12);
    EXPECT_EQ(descriptor.bPictureCount(), 2);
    EXPECT_EQ(descriptor.constantBFrames(), true);
    EXPECT_EQ(descriptor.closedGOP(), false);
    EXPECT_EQ(descriptor.identicalGOP(), false); // The first group has no B pictures in front of its I picture.
    // The last of 40 units lies 39 frames after the start, and at 25 frames a second 39 is one
    // second and 14 frames.
    EXPECT_EQ(units.back().timeCode.toString(), L"10:00:01:14");
    EXPECT_EQ(units[0].flags, 0xC0);
    EXPECT_EQ(units[10].flags, 0x40);
    EXPECT_EQ(units[11].flags, 0x33);
}

// Settings take effect between construction and the first read, so each analyser is configured
// first and the refusal is expected from the cutting, not from the constructor.
TEST(MPEG2Analyzer, EnforcesItsSettings)
{
    const std::string bytes = streamNamed("mpeg2.m2v").bytes;
    // The literal needs its s suffix: without it the string would end at the first zero byte and
    // no end code would be appended.
    MPEG2VideoEssenceAnalyzer noEndCode(sourceOf(bytes + "\0\0\1\xB7"s));
    noEndCode.forceNoSequenceEndCode(true);
    EXPECT_THROW(allUnits(noEndCode), Exceptions::InvalidFormat);

    // The flag is the one that the D-10 case passes, whose stream has groups of one picture. Here
    // it meets groups of 12, which must be refused.
    MPEG2VideoEssenceAnalyzer intraOnly(sourceOf(bytes), true);
    EXPECT_THROW(allUnits(intraOnly), Exceptions::InvalidFormat);

    MPEG2VideoEssenceAnalyzer bounded(sourceOf(bytes));
    bounded.boundedEditUnitSize(100);
    EXPECT_THROW(allUnits(bounded), Exceptions::InvalidLength);

    // A 320x180 stream that runs on into a 720x608 one: a single descriptor could not describe
    // both, so the second sequence header is refused.
    MPEG2VideoEssenceAnalyzer changingRaster(sourceOf(bytes + streamNamed("d10.m2v").bytes));
    EXPECT_THROW(allUnits(changingRaster), Exceptions::InvalidFormat);

    MPEG2VideoEssenceAnalyzer skipping(sourceOf("junk" + bytes));
    // Exactly the length of "junk". The dropped bytes appear in the count and not in the first
    // unit.
    skipping.maximumToSkip(4);
    EXPECT_TRUE(bytesOf(allUnits(skipping)) == bytes);
    EXPECT_EQ(skipping.droppedLeadingBytes(), 4u);
}

TEST(MPEG2Analyzer, KeepsTwoFieldPicturesInOneUnit)
{
    const std::string frame =
        textOf(allUnits(*make<MPEG2VideoEssenceAnalyzer>()(sourceOf(streamNamed("mpeg2hd.m2v").bytes)))[0].chain);
    // What lies ahead of the first picture start code are the sequence level headers, which the
    // test stream needs once.
    const std::size_t picture = frame.find("\0\0\1\0"s);
    const auto field = [&](char structure) {
        std::string bytes = frame.substr(picture);
        // In MPEG-2 the low two bits of this byte of the picture coding extension give the picture
        // structure: 1 is a top field, 2 a bottom field and 3 a whole frame. The search starts at
        // the picture header, so it cannot hit the sequence extension, which has the same start
        // code.
        char& last = bytes[bytes.find("\0\0\1\xB5"s) + 6];
        last = static_cast<char>((last & ~3) | structure);
        return bytes;
    };
    const std::string pair = field(1) + field(2);
    MPEG2VideoEssenceAnalyzer analyzer(sourceOf(frame.substr(0, picture) + pair + pair));
    // The headers count towards the first unit, and each pair of fields makes one unit. Cutting at
    // each picture start code would give four.
    EXPECT_EQ(sizesOf(allUnits(analyzer)),
              (std::vector{std::to_string(picture + pair.size()), std::to_string(pair.size())}));
}

/// The units that an analyser cuts, with their place in the group, or why it gave up.
std::string outcomeOf(const std::function<EssenceAnalyzer_ptr(SliceSource_ptr)>& maker, const std::string& bytes,
                      std::size_t pieceSize)
{
    // Units go into the text once the allUnits call that found them has returned. If that call
    // throws, the units it had gathered are lost with it, so small pieces show more of what was
    // cut ahead of a failure than one large piece does.
    auto source = std::make_shared<DataIO::BufferSliceSource>();
    const EssenceAnalyzer_ptr analyzer = maker(source);
    std::ostringstream text;
    try {
        for (std::size_t offset = 0; !source->closed(); offset += pieceSize) {
            offset < bytes.size() ? source->write(sliceOf(bytes.substr(offset, pieceSize))) : source->close();
            for (const EditUnit& unit : allUnits(*analyzer))
                text << unit.chain.size() << "/" << int{unit.flags} << "/" << int{unit.temporalOffset} << "/"
                     << int{unit.keyFrameOffset} << " ";
        }
    } catch (const Exceptions::BaseException& failure) {
        // The type and the message are both recorded, so two analysers agree only if they give up
        // for the same reason.
        text << typeid(failure).name() << ": " << Platform::wstringToString(failure.what());
    }
    return text.str();
}

// Uses a variant without the search shortcut as the reference: whatever start codes the analyser
// skips over, its units and its refusals must come out the same as if it had looked at each slice.
TEST(MPEG2Analyzer, CutsAndRefusesAsItWouldIfItStoppedAtEverySlice)
{
    struct StoppingAtEverySlice : MPEG2VideoEssenceAnalyzer {
        using MPEG2VideoEssenceAnalyzer::MPEG2VideoEssenceAnalyzer;
        // Returning null gives the search no set of codes to narrow itself to, so it stops at
        // slices too.
        const DataIO::SyncWordFinder::Codes* codesWithin(std::uint8_t) const override { return nullptr; }
    };
    const std::string hd = streamNamed("mpeg2hd.m2v").bytes;
    const std::size_t picture = hd.find("\0\0\1\0"s);
    const auto field = [&](char structure) {
        // Takes the first picture up to the next picture start code and rewrites its structure
        // bits, which turns a frame picture into a field of the wanted parity.
        std::string bytes = hd.substr(picture, hd.find("\0\0\1\0"s, picture + 1) - picture);
        char& last = bytes[bytes.find("\0\0\1\xB5"s) + 6];
        last = static_cast<char>((last & ~3) | structure);
        return bytes;
    };
    // Also a picture without slices, a slice where a picture should start, and a picture before any sequence header.
    const std::string sd = streamNamed("mpeg2.m2v").bytes;
    const std::size_t second = sd.find("\0\0\1\0"s, sd.find("\0\0\1\0"s) + 1);
    const std::size_t firstSlice = sd.find("\0\0\1\1"s, second);
    // The order matters: the D-10 stream is recognised below by its index, 2. The last three
    // streams are the odd ones: the second picture without its slices, the second picture's start
    // code turned into a slice code, and the stream without its opening headers.
    const std::string streams[] = {
        sd,
        hd,
        streamNamed("d10.m2v").bytes,
        hd.substr(0, picture) + field(1) + field(2) + field(1) + field(2) + "\0\0\1\xB7"s,
        sd.substr(0, firstSlice) + sd.substr(sd.find("\0\0\1\0"s, firstSlice)),
        sd.substr(0, second + 3) + '\x01' + sd.substr(second + 4),
        sd.substr(sd.find("\0\0\1\0"s)),
    };

    // Intact, and with start codes of every kind written over other bytes, bytes changed, or the end cut off.
    std::mt19937 random(7);
    const char codes[] = {'\x01', '\x02', '\xAF', '\0', '\xB3', '\xB5', '\xB7', '\xB8', '\xB2', '\xB4', '\xBA'};
    for (const std::string& stream : streams) {
        for (int round = 0; round < 40; ++round) {
            std::string bytes = stream;
            // Round 0 is left intact, and a later round gets as many hits as its remainder by 4.
            // Round 3 writes three start codes, round 4 has no hit but loses its end, round 5
            // changes one byte, and round 9 writes one start code and is then cut off.
            for (int hit = 0; round > 0 && hit < round % 4; ++hit) {
                // Leaving out the last four positions keeps a whole start code inside the stream,
                // so the replacement does not change its length.
                const std::size_t at = random() % (bytes.size() - 4);
                if (round % 3 == 0)
                    bytes.replace(at, 4, "\0\0\1"s + codes[random() % std::size(codes)]);
                else
                    bytes[at] = static_cast<char>(random());
            }
            if (round % 5 == 4)
                bytes.resize(random() % bytes.size());
            // Tells the stream by its address, which works because the loop variable is a
            // reference into the array and not a copy.
            const bool d10 = &stream == &streams[2];
            // The whole stream in one write, then two sizes that split start codes and headers
            // between writes. Both analysers get the same size, so a difference can come only from
            // the search.
            for (const std::size_t pieceSize : {std::size_t{1} << 30, std::size_t{4099}, std::size_t{61}}) {
                SCOPED_TRACE(testing::Message() << &stream - streams << " " << round << " " << pieceSize);
                EXPECT_EQ(outcomeOf(make<MPEG2VideoEssenceAnalyzer>(d10), bytes, pieceSize),
                          outcomeOf(make<StoppingAtEverySlice>(d10), bytes, pieceSize));
            }
        }
    }
}

/// The units that an analyser cuts from a stream written to it unit by unit, or why it gave up.
std::vector<std::string> cutFromUnits(const Maker& maker, const std::vector<std::string>& units)
{
    auto source = std::make_shared<DataIO::BufferSliceSource>();
    const EssenceAnalyzer_ptr analyzer = maker(source);
    std::vector<std::string> cut;
    try {
        // Runs one turn past the last unit. That turn closes the source and drains what the
        // analyser had held back until the end. Unlike write, writeUnit also hands over where a
        // unit begins and ends.
        for (std::size_t unit = 0; unit <= units.size(); ++unit) {
            unit < units.size() ? source->writeUnit(DataIO::Chain(sliceOf(units[unit]))) : source->close();
            for (const EditUnit& found : allUnits(*analyzer))
                cut.push_back(textOf(found.chain));
        }
    } catch (const Exceptions::InvalidFormat& failure) {
        // A refusal replaces the units cut so far, so the result is one string with the message.
        // Exceptions of other types are not caught and fail the test.
        return {Platform::wstringToString(failure.what())};
    }
    return cut;
}

/// The four bytes from the first start code's prefix on, inverted.
std::string withDamagedStart(std::string unit, std::size_t from = 0)
{
    // The unit must hold a start code at or after the given offset. The code byte is inverted
    // along with the prefix: 00 00 01 B3 becomes FF FF FE 4C, which no longer reads as a start
    // code.
    const std::size_t start = unit.find("\0\0\1"s, from);
    for (std::size_t at = start; at < start + 4; ++at)
        unit[at] = static_cast<char>(~unit[at]);
    return unit;
}

// When a source states its units, one that is cut wrongly would shift all pictures after it
// against their index. The analyser must therefore give back the same units or refuse with the
// number of the offending one.
TEST(StartCodeAnalyzers, KeepEachUnitOfTheirStreamWholeAndRefuseOneThatOpensNoPictureOfItsOwn)
{
    for (const char* name : {"mpeg2.m2v", "avc.h264"}) {
        SCOPED_TRACE(name);
        const Case& coding =
            *std::find_if(std::begin(cases), std::end(cases), [&](const Case& c) { return c.name == name; });
        std::vector<std::string> units;
        for (const EditUnit& unit : allUnits(*coding.maker(sourceOf(streamNamed(name).bytes))))
            units.push_back(textOf(unit.chain));
        // The positions used below, up to a unit 40 appended behind the last, rest on this count.
        ASSERT_EQ(units.size(), 40u);

        // Zeros that begin a unit go with it.
        std::vector<std::string> stuffed = units;
        stuffed[3] = "\0\0"s + stuffed[3];
        stuffed[7] = "\0"s + stuffed[7];
        EXPECT_EQ(cutFromUnits(coding.maker, stuffed), stuffed);
        // The end code of a sequence that a unit begins with goes to the picture that it ends.
        const std::string end = name[0] == 'm' ? "\0\0\1\xB7"s : "\0\0\0\1\x0A"s;
        std::vector<std::string> endAhead = units;
        endAhead[6] = end + endAhead[6];
        std::vector<std::string> endBehind = units;
        endBehind[5] += end;
        // The end code moves from the front of unit 6 to the back of unit 5, so the bytes of the
        // stream stay the same and just the cut shifts.
        EXPECT_EQ(cutFromUnits(coding.maker, endAhead), endBehind);
        EXPECT_EQ(cutFromUnits(coding.maker, endBehind), endBehind);

        const auto refusal = [&](std::vector<std::string> changed) {
            const std::vector<std::string> cut = cutFromUnits(coding.maker, changed);
            // A stream that was cut after all reports its number of units, so a failed match shows
            // what happened in place of the refusal.
            return cut.size() == 1 ? cut.front() : "cut into " + std::to_string(cut.size()) + " units";
        };
        const std::string noStartOfItsOwn =
            "does not begin with a start code that opens a picture, so it would be read "
            "as part of the one before it.";
        std::vector<std::string> damaged = units;
        damaged[5] = withDamagedStart(damaged[5]);
        EXPECT_THAT(refusal(damaged), testing::EndsWith("edit unit 5 of the stream " + noStartOfItsOwn));
        std::vector<std::string> zeros = units;
        // Inserted as a unit of its own, unlike the zeros above that lead into a picture. The
        // former unit 5 becomes unit 6, and the message has to name the inserted one.
        zeros.insert(zeros.begin() + 5, std::string(16, '\0'));
        EXPECT_THAT(refusal(zeros), testing::EndsWith("edit unit 5 of the stream " + noStartOfItsOwn));
        std::vector<std::string> endAlone = units;
        endAlone.insert(endAlone.begin() + 5, end);
        EXPECT_THAT(refusal(endAlone), testing::EndsWith("edit unit 5 of the stream " + noStartOfItsOwn));
        endAlone = units;
        endAlone.push_back(end);
        EXPECT_THAT(refusal(endAlone), testing::EndsWith("edit unit 40 of the stream " + noStartOfItsOwn));
        std::vector<std::string> trailing = units;
        trailing.push_back("no picture");
        EXPECT_THAT(refusal(trailing), testing::EndsWith("edit unit 40 of the stream " + noStartOfItsOwn));
        // A unit of no bytes, as a host may push one; after the last picture, as some sources end a stream, it moves
        // none.
        for (const std::size_t empty : {0u, 5u}) {
            std::vector<std::string> withEmpty = units;
            withEmpty.insert(withEmpty.begin() + std::ptrdiff_t(empty), "");
            EXPECT_THAT(refusal(withEmpty),
                        testing::EndsWith("edit unit " + std::to_string(empty) +
                                          " of the stream holds no bytes, so the pictures after it would be read an "
                                          "edit unit early."));
        }
        std::vector<std::string> emptyLast = units;
        emptyLast.push_back("");
        EXPECT_EQ(cutFromUnits(coding.maker, emptyLast), units);
        // Two pictures in one unit, as under an index that joins two frames.
        const std::string twoPictures = " of the stream holds more than one picture, so the pictures after it would be "
                                        "read an edit unit early.";
        // The first pair, whose first unit carries the stream headers, a pair in the middle, and
        // the last pair, behind which no further unit could reveal the shift.
        for (const std::size_t joined : {0u, 5u, 38u}) {
            std::vector<std::string> two = units;
            two[joined] += two[joined + 1];
            two.erase(two.begin() + joined + 1);
            EXPECT_THAT(refusal(two), testing::EndsWith("edit unit " + std::to_string(joined) + twoPictures));
        }
        // A stream of one unit, such as a file of one edit unit, whose unit begins with the stream; a stream that is
        // not made of units is still cut at every picture.
        EXPECT_EQ(cutFromUnits(coding.maker, {units[0]}), std::vector<std::string>{units[0]});
        EXPECT_THAT(refusal({units[0] + units[1]}), testing::EndsWith("edit unit 0" + twoPictures));
        // The same bytes as in the refusal above, but written without unit boundaries, so there is
        // no promise to break and both pictures are cut.
        EXPECT_EQ(allUnits(*coding.maker(sourceOf(units[0] + units[1]))).size(), 2u);
        // The first picture, behind the headers of its stream.
        std::vector<std::string> headersAlone = units;
        // The search starts at the first picture, a picture header in MPEG-2 or an IDR slice in
        // AVC, so the headers ahead of it stay intact and unit 0 has lost just its picture.
        headersAlone[0] =
            withDamagedStart(headersAlone[0], headersAlone[0].find(name[0] == 'm' ? "\0\0\1\0"s : "\0\0\1\x65"s));
        EXPECT_THAT(refusal(headersAlone),
                    testing::EndsWith(
                        "edit unit 0 of the stream holds no picture, so edit unit 1 would be read as part of it."));
    }
}

TEST(MPEG2Analyzer, DropsBytesAheadOfTheFirstHeaderWithinItsUnitButNeverAWholeUnit)
{
    std::vector<std::string> units;
    for (const EditUnit& unit : allUnits(*make<MPEG2VideoEssenceAnalyzer>()(sourceOf(streamNamed("mpeg2.m2v").bytes))))
        units.push_back(textOf(unit.chain));
    std::shared_ptr<MPEG2VideoEssenceAnalyzer> analyzer;
    const Maker skipping = [&](SliceSource_ptr source) {
        // Kept outside the lambda so that the count of dropped bytes can be read after
        // cutFromUnits has let go of its own pointer.
        analyzer = std::make_shared<MPEG2VideoEssenceAnalyzer>(source);
        analyzer->maximumToSkip(1000);
        return analyzer;
    };
    std::vector<std::string> junkFirst = units;
    junkFirst[0] = "junk" + junkFirst[0];
    EXPECT_EQ(cutFromUnits(skipping, junkFirst), units);
    EXPECT_EQ(analyzer->droppedLeadingBytes(), 4u);

    // One or three units of "junk" come to 4 or 12 bytes, well within the limit of 1000. They are
    // refused all the same, because dropping a whole unit would move the pictures after it.
    for (const std::size_t lost : {1u, 3u}) {
        std::vector<std::string> junkUnits = units;
        junkUnits.insert(junkUnits.begin(), lost, "junk");
        EXPECT_THAT(cutFromUnits(skipping, junkUnits),
                    testing::ElementsAre(testing::EndsWith(
                        lost == 1 ? "edit unit 0 of the stream holds no picture, and would be lost."
                                  : "edit units 0 to 2 of the stream hold no picture, and would be lost.")));
    }
}

TEST(AVCAnalyzer, RefusesAnotherEditRateAndFillsItsSubDescriptor)
{
    const std::string bytes = streamNamed("avc.h264").bytes;
    AVCEssenceAnalyzer mistaken(sourceOf(bytes));
    // The stream itself says 25, and the contradiction has to surface as early as preload.
    mistaken.editRate(50);
    EXPECT_THROW(mistaken.preload(), Exceptions::EditRateMismatch);

    AVCEssenceAnalyzer analyzer(sourceOf(bytes));
    Metadata::PartitionMetadata metadata;
    const FileDescriptor& descriptor = *analyzer.setMetadata(metadata, nullptr, 0, 1);
    // With a key picture each 16 pictures, unit 16 opens the second group. Draining the analyser
    // here also has to come before updateDescriptor, which fills in the group figures checked
    // below.
    EXPECT_EQ(allUnits(analyzer)[16].flags, 0xC4);
    analyzer.updateDescriptor();
    const auto& avc = dynamic_cast<AVCSubDescriptor&>(*descriptor.linkedSubDescriptor(0));
    EXPECT_EQ(avc.avcProfile(), 100);
    EXPECT_EQ(avc.avcMaximumGOPSize(), 16);
    EXPECT_EQ(avc.avcMaximumBPictureCount(), 3);
    EXPECT_EQ(avc.avcClosedGOPIndicator(), true);
    EXPECT_EQ(avc.avcSequenceParameterSetFlag(), 0xB0);
    // The 40 pictures last 40/25 seconds, so the rate is the number of bits times 25 over 40, in
    // whole bits per second.
    EXPECT_EQ(avc.avcAverageBitrate(), bytes.size() * 8 * 25 / 40);
}

/// A NAL unit after a four-byte start code: its header and the bits of its fields (spaces between them are left out),
/// ended by the stop bit.
std::string nalUnit(char header, std::string bits)
{
    bits.erase(std::remove(bits.begin(), bits.end(), ' '), bits.end());
    // Padding follows the stop bit up to a whole byte: "111" becomes 1111, then 11110000, so the
    // delimiter below ends in the byte F0. No emulation prevention is added, so the fields must
    // not produce two zero bytes followed by a byte of 3 or less.
    bits += "1";
    bits.resize((bits.size() + 7) / 8 * 8, '0');
    std::string bytes = "\0\0\0\1"s + header;
    for (std::size_t i = 0; i < bits.size(); i += 8)
        bytes += static_cast<char>(std::stoi(bits.substr(i, 8), nullptr, 2));
    return bytes;
}

// No encoder at hand codes fields apart, so these headers of a 32 x 32 main-profile stream are written by hand: a
// bottom field coded alone and a top field predicted from it.
const std::string handWrittenSequenceSet = nalUnit(0x67, "01001101 00000000 00011110 1 1 1 1 010 0 010 1 0 0 1 0 0");
// The first two bits are Exp-Golomb codes for 0: this is picture set 0, and it refers to sequence
// set 0 above. In that set the width is coded as 010, which stands for 1 and means two
// macroblocks, so 32 samples.
const std::string handWrittenPictureSet = nalUnit(0x68, "1 1 0 0 1 1 1 0 00 1 1 1 0 0 0");

std::string handWrittenFrame(const std::string& sequenceSet = handWrittenSequenceSet)
{
    const std::string delimiter = nalUnit(0x09, "111");
    // Both slices carry frame number 0000 and a field flag of 1; the next bit, 1 here and 0 below,
    // makes them bottom and top. Opposite parity under one frame number is what joins them into a
    // frame, even with a delimiter between them.
    const std::string idrBottom = nalUnit(0x65, "1 011 1 0000 1 1 1 0000 00 1");
    const std::string predictedTop = nalUnit(0x41, "1 1 1 0000 1 0 0001 0 0 0 1");
    return delimiter + sequenceSet + handWrittenPictureSet + idrBottom + delimiter + predictedTop;
}

TEST(AVCAnalyzer, KeepsTwoFieldPicturesInOneUnit)
{
    const std::string frame = handWrittenFrame();
    AVCEssenceAnalyzer analyzer(sourceOf(frame + frame));
    // The sequence set carries no timing information, its last field being 0, so the rate has to
    // come from the caller.
    analyzer.editRate(25);
    // The 32 lines are described as two fields of 16, and the 2 says that the bottom field comes
    // first.
    EXPECT_EQ(summaryOf(analyzer), "32x16 32x16i2 0/0 1:1 25 8/2/2 02106001 01312001 15010501 0");
    const std::vector<EditUnit> units = allUnits(analyzer);
    EXPECT_EQ(sizesOf(units), std::vector(2, std::to_string(frame.size())));
    EXPECT_EQ(units.at(1).flags, 0xC4);
}

TEST(AVCAnalyzer, CallsItsParameterSetsConstantWhileTheirBytesStayTheSame)
{
    // Zero bytes after a NAL unit are no part of it. The same set id with other bytes (two reference frames) is not
    // constant, also when the set before was a repeat of the first.
    const std::string same = handWrittenFrame();
    const std::string padded = handWrittenFrame(handWrittenSequenceSet + "\0\0"s);
    // Differs from the usual set in one field: 011 in place of 010 raises the number of reference
    // frames from one to two.
    const std::string other =
        handWrittenFrame(nalUnit(0x67, "01001101 00000000 00011110 1 1 1 1 011 0 010 1 0 0 1 0 0"));
    constexpr std::uint8_t everyUnit = 0x20, constant = 0x80;
    // Hides the table of the same name for the rest of this test. In the last row the first and
    // last sets are equal, but the one between them differs, which is enough to lose the constant
    // flag.
    const struct {
        std::string stream;
        std::uint8_t flag;
    } cases[] = {
        {same + same + same, everyUnit | constant},
        {same + padded + same, everyUnit | constant},
        {same + same + other, everyUnit},
        {same + other + same, everyUnit},
    };
    for (const auto& row : cases) {
        // Pieces of seven bytes split the parameter sets between writes, so the comparison of
        // their bytes has to work across pieces.
        for (const std::size_t pieceSize : {std::size_t{1} << 30, std::size_t{7}}) {
            SCOPED_TRACE(testing::Message() << &row - cases << " in pieces of " << pieceSize);
            AVCEssenceAnalyzer analyzer(sourceOf(row.stream, pieceSize));
            analyzer.editRate(25);
            Metadata::PartitionMetadata metadata;
            const FileDescriptor& descriptor = *analyzer.setMetadata(metadata, nullptr, 0, 1);
            ASSERT_EQ(allUnits(analyzer).size(), 3u);
            analyzer.updateDescriptor();
            const auto& avc = dynamic_cast<AVCSubDescriptor&>(*descriptor.linkedSubDescriptor(0));
            EXPECT_EQ(avc.avcSequenceParameterSetFlag(), row.flag);
            // The picture set is the same in all four streams, so a change to the sequence set
            // must not cost it its flag.
            EXPECT_EQ(avc.avcPictureParameterSetFlag(), everyUnit | constant);
        }
    }
}

TEST(AVCParameterSets, AreParsedAgainOnlyWhereTheirBytesDiffer)
{
    Essence::MPEG::AVC::LastParsedSet<int> last;
    int parses = 0;
    // The parser returns a running number, so the value of a set tells which parse made it, and an
    // unchanged count shows that none took place.
    const auto take = [&](std::vector<std::string> pieces) { return last.take(pieces, [&] { return ++parses; }); };
    const auto first = take({"\x67\x64\0"s});
    EXPECT_EQ(take({"\x67\x64\0"s}), first);
    EXPECT_EQ(take({"\x67"s, "\x64\0"s}), first) << "the same bytes in other pieces";
    EXPECT_EQ(parses, 1);

    // Shorter, longer and different bytes, each against the one before.
    for (const std::string& bytes : {"\x67\x64"s, "\x67\x64\0\0"s, "\x67\x64\1\0"s}) {
        // The sets are 2, 4 and 4 bytes long and each differs from the one before, so the count
        // goes from 1 to 4 and a comparison by length or by common prefix alone would fail.
        const int before = parses;
        EXPECT_EQ(*take({bytes}), before + 1) << bytes.size() << " bytes";
    }

    // A set that fails to parse leaves none for the same bytes as the one before it.
    EXPECT_THROW(last.take(std::vector{"\x67\x65"s}, []() -> int { throw Exceptions::InvalidFormat("bad"); }),
                 Exceptions::InvalidFormat);
    // These bytes were parsed just before the failure, as number 4, yet they have to be parsed
    // anew: the failed set has displaced them.
    EXPECT_EQ(*take({"\x67\x64\1\0"s}), 5);

    // Bytes above 0x7F, which pieces of chars hold as negative numbers, are the same bytes again too.
    const auto high = take({"\x67\xE4\x80"s});
    EXPECT_EQ(take({"\x67\xE4"s, "\x80"s}), high);
    EXPECT_EQ(parses, 6);
}

TEST(AVCBitReader, DropsEmulationPreventionButCountsIt)
{
    Essence::MPEG::AVC::AVCBitSliceReader reader(sourceOf("\0\0\3\1\0\0\3\3\xFF"s, 1));
    // Two bytes are read, but the position is 3: the 03 that follows two zeros is passed over at
    // once and still counts as a byte of the stream.
    EXPECT_EQ(reader.readBits(16), 0u);
    EXPECT_EQ(reader.position().byteOffset, 3u);
    // Drawn from offsets 3, 4, 5 and 7. The 03 at offset 6 is dropped, while the one at offset 7
    // is data, as it no longer follows two zeros. That puts the reader at offset 8, and the three
    // skipped bits at bit 3 of it.
    EXPECT_EQ(reader.readBits(32), 0x01000003u);
    reader.skipBits(3);
    EXPECT_EQ(reader.position(), (Essence::MPEG::AVC::BitPosition{8, 3}));
}

TEST(JPEG2000Analyzer, JoinsFieldsFindsUnstatedEndsAndCopiesTheMainHeader)
{
    const EncodedStream stream = streamNamed("j2k444.mov");
    std::string field = stream.bytes.substr(0, std::stoul(stream.probe("packet=size")[0]));
    // Four bytes of the tile-part header, six bytes on from its marker, hold the length of the
    // tile-part. Zero means that it runs to the end of the code stream, so the analyser has to
    // find that end itself.
    field.replace(field.find("\xFF\x90\0\x0A"s) + 6, 4, 4, '\0');
    const std::string padding(5, '\0');
    // Two frames of two fields each, with padding behind both. The pieces of 1000 bytes let
    // markers fall anywhere in a write.
    JPEG2000EssenceAnalyzer analyzer(sourceOf(field + field + padding + field + field + padding, 1000), 25,
                                     JPEG2000EssenceAnalyzer::WrappingScheme::InterlacedFrame,
                                     JPEG2000EssenceAnalyzer::ColorSpace::YCbCr);
    Metadata::PartitionMetadata metadata;
    const auto& descriptor = dynamic_cast<CDCIEssenceDescriptor&>(*analyzer.setMetadata(metadata, nullptr, 0, 1));
    // The height of one field: each code stream is 160x120, and the interlaced scheme joins two of
    // them.
    EXPECT_EQ(descriptor.storedHeight(), 120u);
    EXPECT_EQ(descriptor.frameLayout(), 1);
    const auto& header = dynamic_cast<JPEG2000PictureSubDescriptor&>(*descriptor.linkedSubDescriptor(0));
    EXPECT_EQ(header.xsiz(), 160u);
    EXPECT_EQ(header.pictureComponentSizing.count(), 3u);
    EXPECT_EQ(header.codingStyleDefault()->size(), 10u);
    // A unit is exactly two code streams long, so the padding behind a pair is not counted in it.
    EXPECT_EQ(sizesOf(allUnits(analyzer)), std::vector(2, std::to_string(2 * field.size())));
}

TEST(VC3Analyzer, FindsFramesOfVariableSizeAndRefusesACutOne)
{
    const std::string bytes = streamNamed("vc3hr.mov").bytes;
    // Cut far short of the 102400 bytes of a frame at constant size, so the stated size cannot be
    // what finds its end.
    std::string variable = bytes.substr(0, 5000);
    variable[5] |= 0x10;
    // The second frame is shorter but opens with the same header, and it is this header that ends
    // the first one.
    VC3::VC3EssenceAnalyzer analyzer(sourceOf(variable + variable.substr(0, 3000), 777), 25);
    EXPECT_EQ(sizesOf(allUnits(analyzer)), (std::vector{"5000"s, "3000"s}));
    EXPECT_FALSE(analyzer.isCBE());

    // One byte short at constant size, where the length is known, so the last frame is refused and
    // not handed out incomplete.
    VC3::VC3EssenceAnalyzer cut(sourceOf(bytes.substr(0, bytes.size() - 1)), 25);
    EXPECT_THROW(allUnits(cut), Exceptions::InvalidFormat);
}

TEST(DVAnalyzer, PassesADamagedHeaderOnlyWithoutValidation)
{
    std::string bytes = streamNamed("iec.dv").bytes;
    // A frame of this stream is 144000 bytes, so the damage starts exactly at the second frame and
    // the first stays intact. The 480 bytes are six DIF blocks of 80.
    bytes.replace(144000, 480, 480, '\xFF');
    DV::DVEssenceAnalyzer strict(sourceOf(bytes));
    EXPECT_THROW(allUnits(strict), Exceptions::InvalidFormat);
    DV::DVEssenceAnalyzer lenient(sourceOf(bytes));
    // Without validation the damaged frame is still cut, so both frames come out.
    lenient.validate(false);
    EXPECT_EQ(allUnits(lenient).size(), 2u);
}

TEST(QvxUncompressedAnalyzer, TakesAllFromTheFrameHeader)
{
    using QvxUncompressed::FrameHeader;
    // Eight by four pixels of three 16-bit components take 6 bytes each, 192 in all. With the 64
    // bytes of the header that makes the 256 at the end of the summary.
    const DataIO::Slice frame = DataIO::Slice::zeroed(FrameHeader::size + 8 * 4 * 6);
    // The size written to the header is that of the whole frame, header included.
    FrameHeader{std::uint32_t(frame.size()), 8, 4, FrameHeader::ColorModel::Rgb, 16}.write(frame.bytes().first<64>());
    QvxUncompressed::QvxUncompressedEssenceAnalyzer analyzer(sourceOf(textOf(frame) + textOf(frame)), 24);
    EXPECT_EQ(summaryOf(analyzer), "8x4 8x4p? 0/0 2:1 24 rgb16 021e0100 03070100 15011801 256");
    EXPECT_EQ(allUnits(analyzer).size(), 2u);
}

} // namespace
} // namespace MXF::SDK::GenericContainer
