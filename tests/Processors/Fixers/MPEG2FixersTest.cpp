/*
 * Drives the MPEG-2 fixers with hand-built and encoded streams and compares the output with
 * expected bytes. Small builders put together sequence headers, picture headers and slices; a test
 * wraps a fixer in a ProcessorHarness, feeds it units, and checks what comes out, in places also
 * the output track, the log or the exception. The expected bytes are mostly the input with one
 * header field changed, so a stray change elsewhere fails the comparison. Two tests encode with
 * ffmpeg, cut the stream at its sequence headers and ask ffprobe what the mended stream says.
 * Fixers remember what they met earlier in a stream, so streams don't share one.
 */
#include "Model/PictureTrackInfo.h"
#include "Model/TrackCast.h"
#include "Processors/Fixers/AspectRatio/AspectRatioFixerMPEG2Processor.h"
#include "Processors/Fixers/MPEG2/D10TrimmingProcessor.h"
#include "Processors/Fixers/MPEG2/MPEGBFrameReferenceFixerProcessor.h"
#include "Processors/Fixers/MPEG2/MPEGBitRateSequenceHeaderFixProcessor.h"
#include "Processors/Fixers/MPEG2/MPEGFrameSequenceHeaderFixProcessor.h"
#include "platform/MXF/DataIO/SliceReader.h"
#include "platform/MXF/DataIO/SyncWordFinder.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::Exceptions;
using namespace Vantrel::Processors;

namespace {

using Encoding = PictureTrackInfo::PictureEssenceEncoding;

// Sets the picture type and the fields given here. The bit rate is not among them, so a test that
// needs one sets m_videoBitRate on the returned track itself.
PictureTrackInfo_ptr track(Encoding encoding, Rational32 editRate, Rational32 aspectRatio = Core::RATIO_16_9)
{
    auto info = std::make_shared<PictureTrackInfo>();
    info->m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_PICTURE;
    info->m_pictureEssenceEncoding = encoding;
    info->m_editRate = editRate;
    info->m_displayAspectRatio = aspectRatio;
    return info;
}

void append(Bytes& to, const Bytes& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

/// A sequence header of 720x576 without matrices; `bitRate` in units of 400 bit/s.
Bytes sequenceHeader(unsigned aspect, unsigned frameRateCode, std::uint32_t bitRate)
{
    // Byte 7 holds the aspect code in its upper half and the frame rate code in its lower half:
    // aspect 2 and rate 3 give 0x23. The 18-bit bit rate fills bytes 8 and 9 and the top two bits
    // of byte 10, above the marker bit 0x20. For 125000, which is 50 Mbit/s, these bytes are 0x7A,
    // 0x12 and 0x27; for 125001 the last one is 0x67. The tests patch headers by these offsets, so
    // the layout must not shift. Both codes must fit four bits, or they would spoil the byte.
    return {0x00,
            0x00,
            0x01,
            0xB3,
            0x2D,
            0x02,
            0x40,
            static_cast<std::uint8_t>(aspect << 4 | frameRateCode),
            static_cast<std::uint8_t>(bitRate >> 10),
            static_cast<std::uint8_t>(bitRate >> 2),
            static_cast<std::uint8_t>((bitRate & 3) << 6 | 0x20 | 0x07),
            0x5C};
}

Bytes pictureHeader(unsigned temporalReference, unsigned codingType)
{
    // The ten bits of the temporal reference are split eight and two over bytes 4 and 5, and the
    // coding type takes the next three bits. Reference 5 of a P picture gives 0x01 and 0x57: 5 >>
    // 2 is 1, and 1 << 6 | 2 << 3 | 7 is 0x57. temporalReferences() reads the same bits back.
    return {0x00,
            0x00,
            0x01,
            0x00,
            static_cast<std::uint8_t>(temporalReference >> 2),
            static_cast<std::uint8_t>((temporalReference & 3) << 6 | codingType << 3 | 0x07),
            0xFF,
            0xF8};
}

Bytes sliceData(std::size_t size = 40)
{
    Bytes slice{0x00, 0x00, 0x01, 0x01};
    // The filler has no zero byte, so no start code can arise inside the slice. `size` counts the
    // filler alone: the default makes 44 bytes.
    slice.resize(slice.size() + size, 0x5A);
    return slice;
}

/// The temporal references of the picture headers, in stream order.
std::vector<unsigned> temporalReferences(const Bytes& stream)
{
    std::vector<unsigned> references;
    // The bound keeps stream[at + 5] inside the stream, so a picture header cut off before its
    // sixth byte is not counted, and a stream of fewer than six bytes gives an empty result.
    for (std::size_t at = 0; at + 6 <= stream.size(); ++at) {
        if (stream[at] == 0 && stream[at + 1] == 0 && stream[at + 2] == 1 && stream[at + 3] == 0)
            references.push_back(stream[at + 4] << 2 | stream[at + 5] >> 6);
    }
    return references;
}

// The picture_coding_type values of MPEG video, which pictureHeader() shifts into bits 3 to 5 of
// its byte 5.
constexpr unsigned I = 1, P = 2, B = 3;

} // namespace

TEST(D10Trimming, CutsOnlyZerosAndSequenceEndCodes)
{
    // The frame under test is `frameSize` bytes of 0x11 with `surplus` behind them. As 0x11 is not
    // zero, a trimmer that looked for padding inside the picture would find none there.
    struct Case {
        Encoding encoding;
        Rational32 editRate;
        std::size_t frameSize;
        Bytes surplus;
        std::size_t expectedSize; ///< 0 when the frame is refused.
    };
    using enum PictureTrackInfo::PictureEssenceEncoding;
    // The picture sizes follow from bit rate and edit rate. 50 Mbit/s at 25 Hz is 50000000 / 8 /
    // 25 = 250000 bytes; at 30000/1001 Hz it is 208541.67, cut to 208541; 30 Mbit/s at that rate
    // is 125125 exactly.
    const Case cases[] = {
        {ASSETINFO_PICTUREESSENCEENCODING_D10_50, Core::RATE_25, 250'000, {}, 250'000},
        {ASSETINFO_PICTUREESSENCEENCODING_D10_50, Core::RATE_25, 250'000, {0, 0, 0, 0}, 250'000},
        {ASSETINFO_PICTUREESSENCEENCODING_D10_50, Core::RATE_25, 250'000, {0, 0, 0, 0, 0, 0, 1, 0xB7}, 250'000},
        {ASSETINFO_PICTUREESSENCEENCODING_D10_50, Core::RATE_2997, 208'541, {0, 0, 1, 0xB7, 0, 0}, 208'541},
        {ASSETINFO_PICTUREESSENCEENCODING_D10_30, Core::RATE_2997, 125'125, {0, 0, 0}, 125'125},
        // An end code needs its two zeros within the surplus.
        {ASSETINFO_PICTUREESSENCEENCODING_D10_50, Core::RATE_25, 250'000, {1, 0xB7}, 0},
        {ASSETINFO_PICTUREESSENCEENCODING_D10_50, Core::RATE_25, 250'000, {0, 0, 0, 7, 0}, 0},
        {ASSETINFO_PICTUREESSENCEENCODING_D10_50, Core::RATE_25, 250'000, {0, 0, 0, 1}, 0},
        // D-10 has no size at other rates.
        {ASSETINFO_PICTUREESSENCEENCODING_D10_50, Core::RATE_24, 250'000, {9, 9, 9}, 250'003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameSize + c.surplus.size());
        Bytes frame(c.frameSize, 0x11);
        append(frame, c.surplus);
        D10TrimmingProcessor trimmer(emptySession(), L"D10TrimmingProcessor", {}, track(c.encoding, c.editRate));
        ProcessorHarness harness(trimmer);
        if (c.expectedSize == 0) {
            try {
                // If this returns, the next line has to record the failure, because a try block
                // that ends without an exception would otherwise pass.
                harness.process({frame});
                ADD_FAILURE() << "the frame was trimmed";
            } catch (const Exceptions::InvalidFormat& failure) {
                const std::wstring message = failure.message();
                // The refused rows all have pictures of 250000 bytes, so the text can hold that
                // number, while the whole size is taken from the frame. starts_with leaves room
                // for what the exception may add behind.
                EXPECT_TRUE(message.starts_with(L"Unable to trim frame to size required to comply with D-10 "
                                                L"specification. Trimmed information contains non-zero data. The "
                                                L"picture of " +
                                                std::to_wstring(frame.size()) +
                                                L" bytes holds more than zeros past "
                                                L"the 250000 bytes of a D-10 picture at its rate."))
                    << message;
            }
            continue;
        }
        // Makes the expected frame out of the input. In the last row both sizes are 250003, so
        // nothing is cut and the three nines must come through. Two frames in one run show that
        // the trimming does not stop after the first.
        frame.resize(c.expectedSize);
        EXPECT_EQ(harness.process({frame, frame}), (Units{frame, frame}));
    }
}

TEST(D10Trimming, RefusesTracksAndUnitsThatItCannotServe)
{
    using enum PictureTrackInfo::PictureEssenceEncoding;
    // The encoding is checked on construction, before the processor has seen a unit.
    EXPECT_THROW_MESSAGE(D10TrimmingProcessor(emptySession(), L"trim", {},
                                              track(ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Core::RATE_25)),
                         OperationNotAllowed, L"MPEG-2 D-10 compatible source picture track is expected");

    D10TrimmingProcessor trimmer(emptySession(), L"trim", {},
                                 track(ASSETINFO_PICTUREESSENCEENCODING_D10_50, Core::RATE_25));
    ProcessorHarness harness(trimmer);
    DataIO::ElementUnit::Metadata offset;
    offset.m_posTableOffsetInSeconds = Rational32(1, 2);
    // feed() stands outside the expectation, so the refusal has to come while the harness runs.
    // The ten bytes are far short of a D-10 picture, yet it is the offset of half a second that
    // gets reported.
    harness.feed(unitOf(Bytes(10, 0), offset));
    EXPECT_THROW_MESSAGE(harness.run(), NotImplemented, L"posTableOffset not supported by D10TrimmingProcessor.");
}

TEST(AspectRatioFixerIMX, RewritesEveryHeaderThatTheLeapsReach)
{
    // At 25 Hz and 50 Mbit/s the search leaps 166666 bytes after each header; a header inside the leap stays.
    Bytes frame = sequenceHeader(2, 3, 125'000);
    append(frame, sliceData());
    const Bytes skipped = sequenceHeader(2, 3, 125'000);
    frame.resize(200'000, 0x5A);
    // Byte 1000 lies within the leap behind the header at 0, and byte 180000 lies past it. The
    // copies overwrite bytes that must already exist, which is why the frame is brought to 200000
    // bytes first.
    std::copy(skipped.begin(), skipped.end(), frame.begin() + 1000);
    std::copy(skipped.begin(), skipped.end(), frame.begin() + 180'000);
    frame.resize(250'000, 0x5A);

    // Both modes must give the same bytes; the mode may decide where the fix is written, not what
    // it writes.
    for (const auto mode :
         {AspectRatioFixerProcessor::OPERATION_MODE_COPY, AspectRatioFixerProcessor::OPERATION_MODE_IN_PLACE}) {
        LogCapture log;
        AspectRatioFixerIMXProcessor fixer(
            emptySession(), L"AspectRatioFixerIMXProcessor", {}, mode,
            track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_D10_50, Core::RATE_25));
        ProcessorHarness harness(fixer);
        const Units output = harness.process({frame, frame});
        ASSERT_EQ(output.size(), 2u);
        Bytes expected = frame;
        // Byte 7 goes from 0x23 to 0x33: aspect code 3 for the track's 16:9, with the frame rate
        // code 3 kept. The header at 1000 is expected to keep its 0x23.
        expected[7] = 0x33;
        expected[180'007] = 0x33;
        EXPECT_TRUE(output[0] == expected && output[1] == expected);
        // Four headers are rewritten over the two frames, yet the log has the fix once.
        EXPECT_EQ(std::ranges::count(log.lines(), L"AspectRatioFixerProcessor: applied fix to bitstream."), 1);
    }
}

TEST(AspectRatioFixerXDCAM, LooksOnlyAtTheHeaderAheadOfThePicture)
{
    const auto xdcam = [](Rational32 ratio) {
        return track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Core::RATE_25, ratio);
    };
    Bytes twoHeaders = sequenceHeader(1, 3, 125'000);
    append(twoHeaders, pictureHeader(0, I));
    append(twoHeaders, sequenceHeader(1, 3, 125'000));
    Bytes pictureFirst = pictureHeader(0, I);
    append(pictureFirst, sequenceHeader(3, 3, 125'000));
    // A start code with two bytes behind it is no header yet.
    Bytes cutShort = sliceData();
    append(cutShort, {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02});

    struct Case {
        Rational32 ratio;
        Bytes frame;
        Bytes expected;
    };
    Bytes fixed = twoHeaders;
    // 0x13 becomes 0x23, the code for 4:3, in the first header alone. The second header stands
    // behind the picture header and keeps 0x13, although it is just as wrong.
    fixed[7] = 0x23;
    // In the second row the only header comes after the picture header, so its 16:9 stays on a 4:3
    // track. A sequence header has no aspect code for 14:9, and the frame of the third row passes
    // unchanged instead of being refused. Seven zero bytes hold no start code and pass as well.
    const Case cases[] = {
        {Core::RATIO_4_3, twoHeaders, fixed},
        {Core::RATIO_4_3, pictureFirst, pictureFirst},
        {Rational32(14, 9), twoHeaders, twoHeaders},
        {Core::RATIO_16_9, Bytes(7, 0), Bytes(7, 0)},
    };
    for (const Case& c : cases) {
        AspectRatioFixerXDCAMProcessor fixer(emptySession(), L"AspectRatioFixerXDCAMProcessor", {},
                                             AspectRatioFixerProcessor::OPERATION_MODE_IN_PLACE, xdcam(c.ratio));
        ProcessorHarness harness(fixer);
        EXPECT_EQ(harness.process({c.frame}), Units{c.expected});
    }

    AspectRatioFixerXDCAMProcessor fixer(emptySession(), L"AspectRatioFixerXDCAMProcessor", {},
                                         AspectRatioFixerProcessor::OPERATION_MODE_IN_PLACE, xdcam(Core::RATIO_16_9));
    ProcessorHarness harness(fixer);
    // The slice in front does not end the search, so the start code at byte 44 is found. The six
    // bytes in the message are counted from there: four of start code and two behind it.
    EXPECT_THROW_MESSAGE(harness.process({cutShort}), InvalidFormat,
                         L"Received an incomplete Sequence Header. Header Size: '6' bytes.");

    EXPECT_THROW_MESSAGE(
        AspectRatioFixerXDCAMProcessor(emptySession(), L"AspectRatioFixerXDCAMProcessor", {},
                                       AspectRatioFixerProcessor::OPERATION_MODE_IN_PLACE,
                                       track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_D10_50, Core::RATE_25)),
        OperationNotAllowed, L"The AspectRatioFixerXDCAMProcessor only supports XDCAM compatible video.");
}

/// Where the finder of start codes finds them in the slice, as the target's analyser would.
std::vector<std::uint64_t> foundStartCodes(const MXF::SDK::DataIO::Slice& slice)
{
    using MXF::SDK::DataIO::SyncWordFinder;
    MXF::SDK::DataIO::SliceReader reader(slice);
    SyncWordFinder finder(reader, SyncWordFinder::startCodePrefix, SyncWordFinder::prefixMask);
    std::vector<std::uint64_t> found;
    while (finder.find().found) {
        found.push_back(reader.absoluteOffset());
        // find() leaves the reader on the first byte of the prefix. Without this step the next
        // search would find the same prefix again and the loop would not end; a longer step could
        // miss a prefix that begins soon after.
        reader.readAligned(1);
    }
    return found;
}

TEST(AspectRatioFixerXDCAM, FixesInPlaceOnlyABlockThatNobodyElseHoldsAndForgetsItsStartCodes)
{
    using MXF::SDK::DataIO::Slice;
    // A damaged header whose sizes and aspect read 00 00 01: the fix writes the aspect over the prefix's last byte.
    Bytes frame = sequenceHeader(0, 1, 125'000);
    // With aspect 0 and rate 1 byte 7 is 0x01, so bytes 5 to 7 now read as a prefix. The frame has
    // prefixes at 0, at 5, at 12 for the picture header and at 20 for the slice.
    frame[5] = frame[6] = 0x00;
    append(frame, pictureHeader(0, I));
    append(frame, sliceData());
    const auto readerBlock = [&] {
        Slice picture = Slice::copyOf(frame);
        // Recorded before the fix, so that a record which outlived the change would give itself
        // away by still listing offset 5.
        MXF::SDK::DataIO::SyncWordFinder::recordPrefixes(picture);
        return picture;
    };
    const auto fixerOf = [] {
        return AspectRatioFixerXDCAMProcessor(
            emptySession(), L"AspectRatioFixerXDCAMProcessor", {}, AspectRatioFixerProcessor::OPERATION_MODE_IN_PLACE,
            track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Core::RATE_25, Core::RATIO_16_9));
    };
    Bytes fixed = frame;
    // Aspect code 3 with frame rate code 1 kept. Bytes 5 to 7 then read 00 00 31, which is no
    // prefix, so offset 5 has to vanish from the list once this is written.
    fixed[7] = 0x31;

    // Another holder, such as a second branch or a source that sends the frame again, keeps seeing what was read.
    const Slice kept = readerBlock();
    ASSERT_EQ(foundStartCodes(kept), (std::vector<std::uint64_t>{0, 5, 12, 20}));
    AspectRatioFixerXDCAMProcessor shared = fixerOf();
    ProcessorHarness copying(shared);
    // The copy of the slice leaves `kept` as a second holder of the same block, so the fixer must
    // write to another block even though its mode is in place.
    copying.feed(DataIO::ElementUnit(Slice(kept))).run();
    EXPECT_EQ(copying.output().units(), Units{fixed});
    EXPECT_EQ(Bytes(kept.begin(), kept.end()), frame);
    EXPECT_EQ(foundStartCodes(kept), (std::vector<std::uint64_t>{0, 5, 12, 20}));

    Slice alone = readerBlock();
    // Taken before the slice is moved away. A plain pointer does not count as a holder, so the
    // fixer still finds the block unshared.
    MXF::SDK::DataIO::Block* block = alone.block();
    AspectRatioFixerXDCAMProcessor unshared = fixerOf();
    ProcessorHarness inPlace(unshared);
    inPlace.feed(DataIO::ElementUnit(std::move(alone))).run();
    // The harness's sink holds the block now.
    const Slice output(MXF::SDK::DataIO::BlockHolder(block), 0, frame.size());
    // The bytes are read through the pointer taken earlier. Had the fixer worked on a copy, this
    // block would not show the new aspect code.
    EXPECT_EQ(Bytes(output.begin(), output.end()), fixed) << "fixed in the reader's block";
    EXPECT_EQ(foundStartCodes(output), (std::vector<std::uint64_t>{0, 12, 20}));
}

TEST(MPEGBitRateSequenceHeaderFix, StatesFiftyMegabitsExactlyInTrackAndEveryUnit)
{
    LogCapture log;
    auto source = track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Core::RATE_25);
    // 50000400 / 400 is 125001, one unit more than the 125000 of exactly 50 Mbit/s.
    source->m_videoBitRate = 50'000'400;
    MPEGBitRateSequenceHeaderFixProcessor fixer(emptySession(), L"MPEGBitRateSequenceHeaderFixer", {}, source);
    ProcessorHarness harness(fixer);

    // Behind a group-of-pictures header; the header after the first slice is not looked at.
    Bytes unit{0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, 0x00};
    append(unit, sequenceHeader(3, 3, 125'001));
    append(unit, pictureHeader(0, I));
    append(unit, sliceData());
    append(unit, sequenceHeader(3, 3, 125'001));
    Bytes expected = unit;
    // The group header takes eight bytes, so byte 10 of the sequence header is byte 18 of the
    // unit. 125001 and 125000 differ in their lowest bit alone, which is bit 6 of this byte: 0x67
    // becomes 0x27. The header behind the slice is expected to keep 0x67.
    expected[8 + 10] &= ~0x40;
    // The upper sixteen bits of the rate are the same for both values, so these two bytes are
    // right already and the patch above is the whole difference.
    EXPECT_EQ(unit[8 + 8], 0x7A);
    EXPECT_EQ(unit[8 + 9], 0x12);

    // The third unit has no sequence header and must pass untouched after two units that were
    // mended.
    EXPECT_EQ(harness.process({unit, unit, sliceData()}), (Units{expected, expected, sliceData()}));
    EXPECT_EQ(qv_track_cast<PictureTrackInfo>(harness.outputTrackInfo())->m_videoBitRate, 50'000'000u);
    // The message is expected once, though two units carry the wrong rate.
    EXPECT_EQ(std::ranges::count_if(log.lines(),
                                    [](const std::wstring& line) {
                                        return line.find(L"in MPEG Sequence Header, from 125001 to 125000.") !=
                                               std::wstring::npos;
                                    }),
              1);
}

namespace {

/// An encoded stream, cut ahead of each sequence header.
Units groupsOfPictures(const std::string& path)
{
    const std::string stream = readFile(path);
    Units units;
    // The length has to be given, since the literal begins with zero bytes and would otherwise
    // make an empty string.
    const std::string sequenceStart("\0\0\1\xB3", 4);
    for (std::size_t at = 0; at < stream.size();) {
        // Searching from at + 1 passes over the header that opens the current unit. When no
        // further header follows, find() gives npos and min() turns it into the end of the stream.
        // Headers at 0 and 900 in a stream of 1500 bytes give units of 900 and 600 bytes.
        const std::size_t next = std::min(stream.find(sequenceStart, at + 1), stream.size());
        units.emplace_back(stream.begin() + at, stream.begin() + next);
        at = next;
    }
    return units;
}

std::string decodedFrames(const std::string& file)
{
    // Lines that begin with # describe the output and not the frames, so they are dropped and one
    // checksum line per decoded frame is left. `file` goes into the command as it stands and must
    // come quoted, as written() returns it.
    return outputOf("ffmpeg -v error -i " + file + " -f framemd5 - | grep -v '^#'");
}

std::string written(const TempDirectory& directory, const Units& units)
{
    // The name is fixed, so a second call with the same directory replaces the file. Streams that
    // are to exist side by side need a directory each.
    const std::string path = directory.file("stream.m2v");
    const Bytes stream = joined(units);
    writeFile(path, std::string(stream.begin(), stream.end()));
    return shellQuoted(path);
}

} // namespace

TEST(MPEGBitRateSequenceHeaderFix, MendsAnEncodedStreamThatFFprobeThenReadsAsFiftyMegabits)
{
    // Each GOP of two pictures a unit, behind its own sequence header.
    const std::string path = cachedFixture(
        "mpeg2-50000400.m2v",
        "ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 6 -c:v mpeg2video -pix_fmt yuv422p "
        "-b:v 50000400 -minrate 50000400 -maxrate 50000400 -bufsize 17825792 -g 2 -bf 1 -f mpeg2video \"$OUT\"");
    const Units units = groupsOfPictures(path);
    // Six frames with -g 2 make three groups. Fewer units would mean that the stream was not cut
    // at its headers, and the comparison of units at the end would prove little.
    ASSERT_GE(units.size(), 3u);

    auto source = track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Core::RATE_25);
    source->m_videoBitRate = 50'000'400;
    MPEGBitRateSequenceHeaderFixProcessor fixer(emptySession(), L"MPEGBitRateSequenceHeaderFixer", {}, source);
    ProcessorHarness harness(fixer);
    const Units fixed = harness.process(units);

    TempDirectory before, after;
    const auto probe = [](const std::string& file) {
        return outputOf("ffprobe -v error -show_entries stream=bit_rate -of csv=p=0 " + file + " | head -n1");
    };
    // The unfixed stream is probed too, so the test cannot pass merely because the encoder wrote
    // 50 Mbit/s in the first place.
    EXPECT_EQ(probe(written(before, units)), "50000400,\n");
    EXPECT_EQ(probe(written(after, fixed)), "50000000,\n");
    // Equal checksums show that the fix changes what the stream states and none of its pictures.
    EXPECT_EQ(decodedFrames(written(after, fixed)), decodedFrames(written(before, units)));
    // Only bit 6 of the byte after the bit rate's first two changes, in every unit.
    for (std::size_t i = 0; i < units.size(); ++i) {
        Bytes expected = units[i];
        // A unit begins with its sequence header, so the header's byte 10 is the unit's byte 10.
        // The low bits of the rate go from 01 to 00.
        expected[10] &= ~0x40;
        EXPECT_EQ(fixed[i], expected);
    }
}

TEST(AspectRatioFixerXDCAM, MakesAnEncodedStreamSayWidescreen)
{
    const std::string path = cachedFixture(
        "mpeg2-4x3.m2v", "ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 6 -c:v mpeg2video "
                         "-pix_fmt yuv422p -b:v 50M -aspect 4:3 -g 2 -bf 1 -f mpeg2video \"$OUT\"");
    const Units units = groupsOfPictures(path);
    LogCapture log;
    AspectRatioFixerXDCAMProcessor fixer(
        emptySession(), L"AspectRatioFixerXDCAMProcessor", {}, AspectRatioFixerProcessor::OPERATION_MODE_IN_PLACE,
        track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Core::RATE_25, Core::RATIO_16_9));
    ProcessorHarness harness(fixer);
    const Units fixed = harness.process(units);

    TempDirectory before, after;
    const auto probe = [](const std::string& file) {
        return outputOf("ffprobe -v error -show_entries stream=display_aspect_ratio -of csv=p=0 " + file +
                        " | head -n1");
    };
    EXPECT_EQ(probe(written(before, units)), "4:3,\n");
    EXPECT_EQ(probe(written(after, fixed)), "16:9,\n");
    EXPECT_EQ(decodedFrames(written(after, fixed)), decodedFrames(written(before, units)));
    // The loop below indexes both lists by the input's size, so a unit that got lost has to stop
    // the test here.
    ASSERT_EQ(fixed.size(), units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        Bytes expected = units[i];
        // Sets the upper half to aspect code 3 and keeps the frame rate code. At 25 Hz that code
        // is 3, so the byte goes from 0x23 to 0x33.
        expected[7] = 0x30 | (expected[7] & 0x0F);
        EXPECT_EQ(fixed[i], expected);
    }
    EXPECT_EQ(std::ranges::count(log.lines(), L"AspectRatioFixerProcessor: applied fix to bitstream."), 1);
}

TEST(MPEGBitRateSequenceHeaderFix, TrustsTheStreamAfterARightHeader)
{
    auto source = track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Core::RATE_25);
    // This is 125002 units of 400 bit/s, a value that neither of the headers below states.
    source->m_videoBitRate = 50'000'800;
    MPEGBitRateSequenceHeaderFixProcessor fixer(emptySession(), L"MPEGBitRateSequenceHeaderFixer", {}, source);
    ProcessorHarness harness(fixer);
    const Bytes right = sequenceHeader(3, 3, 125'000);
    const Bytes wrong = sequenceHeader(3, 3, 125'001);
    // The first header already says 125000, and that settles it for the rest of the stream: the
    // 125001 in the second unit passes as it is.
    EXPECT_EQ(harness.process({right, wrong}), (Units{right, wrong}));
    // This compares pointers. The output offers the very track it was given, still with 50000800,
    // because no header had to be mended.
    EXPECT_EQ(harness.outputTrackInfo(), source);

    EXPECT_THROW_MESSAGE(MPEGBitRateSequenceHeaderFixProcessor(
                             emptySession(), L"fixer", {},
                             track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100, Core::RATE_25)),
                         InvalidValue, L"Source track info handler is expected to be MPEG2.");
}

TEST(MPEGFrameSequenceHeaderFix, GivesTheTrackRateUntilAHeaderHasIt)
{
    OpAtom::MPEGFrameSequenceHeaderFixProcessor fixer(
        emptySession(), L"MPEGFrameRateFixer", {},
        track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35, Core::RATE_2398));
    ProcessorHarness harness(fixer);
    // Frame rate code 4 stands for 30000/1001 Hz, while the track has 24000/1001 Hz, which is code
    // 1. Byte 7 therefore goes from 0x34 to 0x31. 87500 units are 35 Mbit/s.
    Bytes unit = sequenceHeader(3, 4, 87'500);
    append(unit, sliceData());
    Bytes fixed = unit;
    fixed[7] = 0x31;
    const Bytes right = fixed;
    Bytes wrongAfterRight = unit;
    // The first unit is mended. The second has the right code and ends the work, so the third,
    // which equals the first, comes out with its 0x34.
    EXPECT_EQ(harness.process({unit, fixed, wrongAfterRight}), (Units{fixed, right, wrongAfterRight}));

    EXPECT_THROW_MESSAGE(OpAtom::MPEGFrameSequenceHeaderFixProcessor(
                             emptySession(), L"fixer", {},
                             track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Core::RATE_2398)),
                         InvalidValue, L"Picture essence encoding 42 is not supported");
}

TEST(MPEGFrameSequenceHeaderFix, RefusesASequenceExtensionWhenNoHeaderGaveTheRate)
{
    OpAtom::MPEGFrameSequenceHeaderFixProcessor fixer(
        emptySession(), L"MPEGFrameRateFixer", {},
        track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35, Core::RATE_2398));
    ProcessorHarness harness(fixer);
    // Code 0 names no frame rate, so this header leaves the question open and the fixer meets the
    // extension, start code B5, with the rate still unsettled.
    Bytes unit = sequenceHeader(3, 0, 87'500);
    append(unit, {0x00, 0x00, 0x01, 0xB5, 0x14, 0x82, 0x00, 0x01, 0x00, 0x00});
    append(unit, sliceData());
    EXPECT_THROW_MESSAGE(harness.process({unit}), NotImplemented,
                         L"Frame rate 24000/1001 provided for MPEG sequence header extension manipulation");
}

namespace {

/// I2 P5 B3 B4 of a first GOP without its leading B-pictures, then a whole GOP: one picture a unit.
Units openingGOPs()
{
    Units units;
    const std::pair<unsigned, unsigned> pictures[] = {{2, I}, {5, P}, {3, B}, {4, B}, {2, I}, {0, B}, {1, B}};
    for (std::size_t i = 0; i < std::size(pictures); ++i) {
        Bytes unit = i % 4 == 0 ? sequenceHeader(3, 3, 125'000) : Bytes{};
        append(unit, pictureHeader(pictures[i].first, pictures[i].second));
        // The slice grows by one byte from picture to picture, so neighbouring units without a
        // header differ in size and a moved border shows in the sizes.
        append(unit, sliceData(30 + i));
        units.push_back(unit);
    }
    return units;
}

} // namespace

TEST(MPEGBFrameReferenceFixer, CountsTheFirstGOPFromZeroWhereverTheUnitsDivideIt)
{
    const auto longGOP = track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Core::RATE_25);
    const Bytes stream = joined(openingGOPs());
    // Whole pictures, and pieces that split start codes and headers.
    for (const Units& input : {openingGOPs(), splitEvery(5, stream), splitEvery(13, stream)}) {
        MPEGBFrameReferenceFixerProcessor fixer(emptySession(), L"MPEGBFrameReferenceFixer", {}, longGOP);
        ProcessorHarness harness(fixer);
        const Units output = harness.process(input);
        // The units keep their number and sizes even where one ends inside a header that the next
        // one completes.
        ASSERT_EQ(output.size(), input.size());
        for (std::size_t i = 0; i < input.size(); ++i)
            EXPECT_EQ(output[i].size(), input[i].size());
        EXPECT_EQ(temporalReferences(joined(output)), (std::vector<unsigned>{0, 3, 1, 2, 2, 0, 1}));
    }

    // A unit of several blocks, as a host may give, leaves as one unit, with the temporal offset that it came with.
    MPEGBFrameReferenceFixerProcessor fixer(emptySession(), L"MPEGBFrameReferenceFixer", {}, longGOP);
    ProcessorHarness harness(fixer);
    std::vector<std::uint64_t> sizes;
    std::vector<Rational64> offsets;
    for (const Bytes& picture : openingGOPs()) {
        DataIO::Chain blocks;
        // Nine bytes are fewer than the twelve of a sequence header, so the headers lie across
        // blocks.
        for (const Bytes& piece : splitEvery(9, picture))
            blocks.push_back(DataIO::Slice::copyOf(piece));
        sizes.push_back(picture.size());
        // The offsets run 1/1000, 2/1000 and so on, a different one for each picture, so offsets
        // that changed places would show.
        offsets.push_back(Rational64(static_cast<std::int64_t>(sizes.size()), 1000));
        harness.feed(DataIO::ElementUnit(std::move(blocks), {offsets.back()}));
    }
    harness.run();
    EXPECT_EQ(harness.output().sizes(), sizes);
    std::vector<Rational64> offsetsOut;
    for (const DataIO::ElementUnit::Metadata& metadata : harness.output().metadata())
        offsetsOut.push_back(metadata.m_posTableOffsetInSeconds);
    EXPECT_EQ(offsetsOut, offsets);
    EXPECT_EQ(temporalReferences(harness.output().bytes()), (std::vector<unsigned>{0, 3, 1, 2, 2, 0, 1}));
}

TEST(MPEGBFrameReferenceFixer, CountsAnIPictureLeftAloneInItsGOPFromZeroAndLeavesTheNextGOPAsItIs)
{
    // A cut at an open GOP of an I picture and two B pictures before it keeps only the I picture.
    const auto longGOP = track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Core::RATE_25);
    Units input = openingGOPs();
    input.erase(input.begin() + 1, input.begin() + 4);
    MPEGBFrameReferenceFixerProcessor fixer(emptySession(), L"MPEGBFrameReferenceFixer", {}, longGOP);
    ProcessorHarness harness(fixer);
    const Units output = harness.process(input);
    EXPECT_EQ(temporalReferences(joined(output)), (std::vector<unsigned>{0, 2, 0, 1}));
    // From the second unit on the output must equal the input byte for byte, so the change of 2 to
    // 0 stays within the first unit.
    EXPECT_EQ(std::vector(output.begin() + 1, output.end()), std::vector(input.begin() + 1, input.end()));
}

TEST(MPEGBFrameReferenceFixer, LeavesAStreamAloneThatHasItsBPictures)
{
    const auto longGOP = track(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50, Core::RATE_25);
    Units closed = openingGOPs();
    closed.erase(closed.begin(), closed.begin() + 4);
    Units open = openingGOPs();
    std::swap(open[1], open[2]);
    // A stream closed while the first header is held leaves as it came.
    const Units held = {openingGOPs().front()};
    for (const Units& input : {closed, open, held}) {
        MPEGBFrameReferenceFixerProcessor fixer(emptySession(), L"MPEGBFrameReferenceFixer", {}, longGOP);
        ProcessorHarness harness(fixer);
        EXPECT_EQ(harness.process(input), input);
    }

    Units backwards = openingGOPs();
    // P5 behind I2 starts the renumbering, with 2 to take off. A reference of 1 would then fall
    // below zero, so the fixer has to throw and cannot write a wrapped number.
    backwards[2] = pictureHeader(1, B);
    MPEGBFrameReferenceFixerProcessor fixer(emptySession(), L"MPEGBFrameReferenceFixer", {}, longGOP);
    ProcessorHarness harness(fixer);
    EXPECT_THROW_MESSAGE(harness.process(backwards), IOError,
                         L"Temporal reference frame should be greater than the first frame header one.");
}
