/*
 * Runs H.264 intra frames made by ffmpeg through the AVC-Intra header normalizer and the repair of
 * repeated idr_pic_id values, then compares bytes or has ffmpeg decode the result. Fixtures are
 * cut into single frames, and helpers split a frame into its 512-byte header and its picture so
 * that tests can recombine them. The repair needs the analyzer's findings for the same unit first,
 * and both must live across the whole run of frames. A smaller test covers the start-code record
 * that a slice's block carries when the slice is made writable.
 */
#include "Model/PictureTrackInfo.h"
#include "Model/TrackCast.h"
#include "Processors/Fixers/AVC/AVCIntraNormalizerProcessor.h"
#include "Processors/Fixers/AVC/AVCStreamAnalyzer.h"
#include "Processors/Fixers/AVC/ConsecutiveIdrRepair.h"
#include "Processors/Fixers/AVC/RP2027Headers.h"
#include "Processors/Fixers/WritableSlice.h"
#include "platform/MXF/DataIO/SyncWordFinder.h"
#include "platform/MXF/Types/FrameLayout.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::Exceptions;
using namespace Vantrel::Processors;
using enum AVCIntraNormalizerMode;

namespace {

constexpr std::size_t classFrameSize = 568'832; // Class 100, 1080 lines at 25 Hz, with its header.
// A class frame without its header is therefore 568'832 - 512 = 568'320 bytes.
constexpr std::size_t headerSize = 512;

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes bytesOf(const MXF::SDK::DataIO::Slice& slice)
{
    return Bytes(slice.bytes().begin(), slice.bytes().end());
}

Bytes concatenated(const Bytes& head, const Bytes& tail)
{
    Bytes whole = head;
    whole.insert(whole.end(), tail.begin(), tail.end());
    return whole;
}

// The frame must hold at least 512 bytes, since the iterator arithmetic here and in pictureOf is
// unchecked.
Bytes headerOf(const Bytes& frame)
{
    return Bytes(frame.begin(), frame.begin() + headerSize);
}

Bytes pictureOf(const Bytes& frame)
{
    return Bytes(frame.begin() + headerSize, frame.end());
}

/// Class 100 at 1080i25 as the encoder writes it: each frame in its fixed size, behind a header of its own.
Units encodedFrames()
{
    const std::string path = cachedFixture(
        "avcintra100-1080i25.h264",
        "ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 3 -c:v libx264 -avcintra-class 100 "
        "-pix_fmt yuv422p10le -flags +ildct+ilme -x264opts tff=1 -f h264 \"$OUT\"");
    const Bytes stream = bytesOf(readFile(path));
    return splitEvery(classFrameSize, stream);
}

PictureTrackInfo_ptr intraTrack(PictureTrackInfo::PictureEssenceEncoding encoding)
{
    auto track = std::make_shared<PictureTrackInfo>();
    track->m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_PICTURE;
    track->m_pictureEssenceEncoding = encoding;
    track->m_editRate = Core::RATE_25;
    track->m_frameLayout = MXF::SDK::Metadata::Structural::FRAME_LAYOUT_SEPARATE_FIELDS;
    track->m_storedWidth = track->m_sampledWidth = track->m_displayWidth = 1920;
    // With separate fields the height is that of one field: 2 x 540 gives the 1080 lines.
    track->m_storedHeight = track->m_sampledHeight = track->m_displayHeight = 540;
    track->m_displayAspectRatio = Core::RATIO_16_9;
    return track;
}

PictureTrackInfo_ptr classTrack()
{
    return intraTrack(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100);
}

/// The same coding without the constraints of its class: no header is known and no size is kept.
PictureTrackInfo_ptr unconstrainedTrack()
{
    return intraTrack(PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED);
}

// Variant 0 is the header that the normalizer writes. Variant 1, used further down, is one that it
// replaces.
Bytes standardHeader()
{
    return bytesOf(createRP2027_SPS_PPSHeader(*classTrack()).at(0));
}

// A new normalizer serves each call, so no held header or first-frame state passes from one run to
// the next.
Units normalized(const PictureTrackInfo_ptr& track, AVCIntraNormalizerMode mode, const Units& input,
                 bool xavcOnHeaderMismatch = false)
{
    AVCIntraNormalizerProcessor normalizer(emptySession(), L"AVCIntraNormalizerProcessor", {}, track, mode,
                                           AVCIntraBufferHandlingMode::BUFFER_HANDLING_IN_PLACE, xavcOnHeaderMismatch,
                                           true);
    ProcessorHarness harness(normalizer);
    return harness.process(input);
}

/// What ffmpeg makes of a stream: the MD5 of each decoded frame, and whatever it complains of.
std::string decoded(const Units& frames)
{
    TempDirectory directory;
    const Bytes stream = joined(frames);
    writeFile(directory.file("in.h264"), std::string(stream.begin(), stream.end()));
    // Errors are merged into the output and the comment lines dropped. What is left is one line
    // per decoded frame plus any complaint, so comparing two results compares both.
    return outputOf("ffmpeg -v error -i " + shellQuoted(directory.file("in.h264")) +
                    " -f framemd5 - 2>&1 | grep -v '^#'");
}

} // namespace

TEST(AVCIntraNormalizer, GivesEachFrameTheHeaderThatItsModeWants)
{
    const Units encoded = encodedFrames();
    ASSERT_EQ(encoded.size(), 3u);
    Units pictures;
    for (const Bytes& frame : encoded)
        pictures.push_back(pictureOf(frame));

    const Units withStandardHeaders = normalized(classTrack(), NORMALIZER_MODE_HEADERS_ON_ALL_EDIT_UNITS, pictures);
    ASSERT_EQ(withStandardHeaders.size(), 3u);
    for (const Bytes& frame : withStandardHeaders) {
        EXPECT_EQ(frame.size(), classFrameSize);
        EXPECT_EQ(headerOf(frame), standardHeader());
    }
    // The pictures went in without headers, so they decode only if the added parameter sets suit
    // them. Three lines mean three frames, and "rror" matches both "Error" and "error".
    const std::string frames = decoded(withStandardHeaders);
    EXPECT_EQ(std::ranges::count(frames, '\n'), 3) << frames;
    EXPECT_EQ(frames.find("rror"), std::string::npos) << frames;

    const Units stripped = normalized(classTrack(), NORMALIZER_MODE_STRIP_HEADERS, encoded);
    ASSERT_EQ(stripped.size(), 3u);
    // Strip mode leaves the first frame its header, which gives a decoder the parameter sets for
    // the frames after it.
    EXPECT_EQ(stripped[0], encoded[0]);
    for (std::size_t i = 1; i < stripped.size(); ++i) {
        EXPECT_EQ(stripped[i].size(), classFrameSize - headerSize);
        // The six bytes of the access unit delimiter are part of the 568'320, so a stripped frame
        // still opens with a delimiter and does not grow by one.
        EXPECT_EQ(Bytes(stripped[i].begin(), stripped[i].begin() + 6),
                  Bytes(std::begin(AVC_AUD_BUFFER), std::end(AVC_AUD_BUFFER)));
    }
    EXPECT_EQ(decoded(stripped), decoded(encoded));
}

TEST(AVCIntraNormalizer, PutsAHeldHeaderInFrontOfTheNextPictureOnly)
{
    // The first header comes as a unit of its own, and must lead the first picture once, on any stream.
    const Units encoded = encodedFrames();
    // Three units go in and two come out: the lone header yields no unit of its own. The third
    // unit already has a header, so a held one that was not let go would show there as a second.
    const Units input = {headerOf(encoded[0]), pictureOf(encoded[0]), encoded[1]};
    struct Case {
        PictureTrackInfo_ptr track;
        AVCIntraNormalizerMode mode;
    };
    const Case cases[] = {
        {classTrack(), NORMALIZER_MODE_HEADERS_ON_ALL_EDIT_UNITS},
        {classTrack(), NORMALIZER_MODE_HEADER_ON_FIRST_EDIT_UNIT},
        {unconstrainedTrack(), NORMALIZER_MODE_HEADERS_ON_ALL_EDIT_UNITS},
        {unconstrainedTrack(), NORMALIZER_MODE_HEADER_ON_FIRST_EDIT_UNIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const Units output = normalized(c.track, c.mode, input);
        EXPECT_TRUE(output == (Units{encoded[0], encoded[1]}));
    }
}

TEST(AVCIntraNormalizer, TellsOfAnEncoderHeaderAsXAVC)
{
    AVCIntraNormalizerProcessor normalizer(emptySession(), L"AVCIntraNormalizerProcessor", {}, classTrack(),
                                           NORMALIZER_MODE_HEADER_ON_FIRST_EDIT_UNIT,
                                           AVCIntraBufferHandlingMode::BUFFER_HANDLING_IN_PLACE, true, true);
    ProcessorHarness harness(normalizer);
    // Preloading lets the processor see the first header before the run, so the output track info
    // already names the XAVC encoding when it is read. The frames themselves then pass with their
    // own headers.
    harness.feed(encodedFrames()).preload();
    EXPECT_EQ(qv_track_cast<PictureTrackInfo>(harness.outputTrackInfo())->m_pictureEssenceEncoding,
              PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100);
    harness.run();
    EXPECT_EQ(harness.output().units(), encodedFrames());
}

TEST(AVCIntraNormalizer, ReplacesAHeaderWithoutStopBitAndRefusesAUnitTooShortForOne)
{
    const std::vector<MXF::SDK::DataIO::Slice> variants = createRP2027_SPS_PPSHeader(*classTrack());
    ASSERT_EQ(variants.size(), 2u);
    const Bytes withoutStopBit = bytesOf(variants[1]);
    const Units encoded = encodedFrames();
    const Bytes picture = pictureOf(encoded[0]);
    const Bytes next = pictureOf(encoded[1]);

    const Units output = normalized(classTrack(), NORMALIZER_MODE_HEADERS_ON_ALL_EDIT_UNITS,
                                    {concatenated(withoutStopBit, picture), concatenated(withoutStopBit, next)});
    EXPECT_TRUE(output == (Units{concatenated(standardHeader(), picture), concatenated(standardHeader(), next)}));

    // 300 bytes are fewer than the 512 of a header. A complete unit goes first, so the refusal
    // concerns a later unit and not the start of the stream.
    const Bytes parameterSetsOnly(withoutStopBit.begin(), withoutStopBit.begin() + 300);
    EXPECT_THROW(normalized(classTrack(), NORMALIZER_MODE_HEADERS_ON_ALL_EDIT_UNITS,
                            {concatenated(withoutStopBit, picture), parameterSetsOnly}),
                 InvalidFormat);
}

namespace {

/// Two intra frames of three slices, whose idr_pic_ids are 0 and 1, each ending with its last slice.
Units intraFrames(const std::string& name, const std::string& coder)
{
    const std::string path = cachedFixture(
        name, "ffmpeg -v error -f lavfi -i testsrc2=s=176x144 -frames:v 2 -c:v libx264 -g 1 -pix_fmt yuv420p "
              "-coder " +
                  coder + " -x264-params slices=3:aud=1:threads=1 -f h264 \"$OUT\"");
    const std::string stream = readFile(path);
    // The search starts at offset 1 to skip the delimiter that opens the first frame. The explicit
    // length 5 is needed because the text begins with zero bytes, at which a plain C string would
    // end.
    const std::size_t second = stream.find(std::string("\0\0\0\1\x09", 5), 1);
    return {bytesOf(stream.substr(0, second)), bytesOf(stream.substr(second))};
}

/// The frame four times over, as the repair leaves it.
Units repairedRun(const Bytes& frame)
{
    // One analyzer and one repair serve all four units, because a repeated id shows only against
    // the unit before it.
    AVCStreamAnalyzer analyzer(true, true);
    ConsecutiveIdrRepair repair(AVCIntraBufferHandlingMode::BUFFER_HANDLING_IN_PLACE);
    Units repaired;
    for (int i = 0; i < 4; ++i) {
        // Each round starts from a new copy, so changes made in place do not reach the next
        // round's input.
        MXF::SDK::DataIO::Slice unit = MXF::SDK::DataIO::Slice::copyOf(frame);
        const auto info = analyzer.analyze(unit);
        repair.checkForConsecutiveIDRPicIds(unit, info, std::nullopt);
        repaired.push_back(bytesOf(unit));
    }
    return repaired;
}

std::vector<unsigned> tracedIdrPicIds(const Units& frames)
{
    TempDirectory directory;
    const Bytes stream = joined(frames);
    writeFile(directory.file("in.h264"), std::string(stream.begin(), stream.end()));
    // The filter prints the header fields of each slice, and awk keeps the last word of the
    // idr_pic_id lines. That gives one number per slice, so a frame of three slices adds three.
    // The trace comes through the log, which is why ffmpeg is not limited to errors here.
    std::istringstream trace(
        outputOf("ffmpeg -i " + shellQuoted(directory.file("in.h264")) +
                 " -c copy -bsf:v trace_headers -f null - 2>&1 | awk '/ idr_pic_id /{print $NF}'"));
    std::vector<unsigned> ids;
    for (unsigned id = 0; trace >> id;)
        ids.push_back(id);
    return ids;
}

TEST(WritableSlice, ForgetsWhereTheReaderFoundTheStartCodesOfTheBytesItLetsChangeInPlace)
{
    using MXF::SDK::DataIO::Slice;
    using MXF::SDK::DataIO::SyncWordFinder;
    // The start codes lie at offsets 0 and 5.
    const std::uint8_t bytes[] = {0, 0, 1, 0x09, 0x10, 0, 0, 1, 0x65};
    Slice shared = Slice::copyOf(bytes);
    SyncWordFinder::recordPrefixes(shared);
    // The copy shares the block, so the record of start codes is common to both slices.
    Slice other = shared;
    makeWritable(other);
    EXPECT_NE(other.block(), shared.block()) << "a block that another holds is copied";
    EXPECT_TRUE(shared.block()->prefixPlaces()->known) << "and keeps its record";

    // The move leaves a single holder, so the block can be changed where it is. Its record has to
    // go, because a later write could move or remove a start code and leave the recorded places
    // wrong.
    Slice alone = std::move(shared);
    makeWritable(alone);
    EXPECT_FALSE(alone.block()->prefixPlaces()->known);
}

} // namespace

TEST(ConsecutiveIdrRepair, AlternatesTheIdrPicIdOfARepeatedFrame)
{
    // Coder 0 is CAVLC, whose slice data follows the header at any bit, and coder 1 is CABAC,
    // whose data starts at a byte boundary. A header that grows therefore moves the data
    // differently in the two.
    for (const auto& [name, coder] : {std::pair{"intra-cavlc.h264", "0"}, std::pair{"intra-cabac.h264", "1"}}) {
        SCOPED_TRACE(name);
        const Units frames = intraFrames(name, coder);
        ASSERT_EQ(tracedIdrPicIds(frames), (std::vector<unsigned>{0, 0, 0, 1, 1, 1}));
        {
            // idr_pic_id is an Exp-Golomb code: 0 is written as "1" and 1 as "010". Going from 0
            // to 1 therefore adds two bits to each slice header.
            ScopedFeature fixer(L"ENABLE_IDR_PIC_ID_ZERO_FIXER", true);
            const Units repaired = repairedRun(frames[0]);
            // The frame has no padding to give up: the longer codes make it grow, and its last slice stays whole.
            EXPECT_GE(repaired[1].size(), frames[0].size());
            EXPECT_EQ(tracedIdrPicIds(repaired), (std::vector<unsigned>{0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1}));
            EXPECT_EQ(decoded(repaired), decoded(Units(4, frames[0])));
        }
        {
            ScopedFeature fixer(L"ENABLE_IDR_PIC_ID_ZERO_FIXER", false);
            // With the feature off, a run of frames with id 0 comes back byte for byte, repeated
            // ids included.
            EXPECT_EQ(repairedRun(frames[0]), Units(4, frames[0]));
        }
        // A code of the same length takes the place of the old one.
        const Units patched = repairedRun(frames[1]);
        // Id 1 is "010" and id 2 is "011", three bits each, so no bit after the code moves.
        EXPECT_EQ(patched[1].size(), frames[1].size());
        EXPECT_EQ(tracedIdrPicIds(patched), (std::vector<unsigned>{1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2}));
        EXPECT_EQ(decoded(patched), decoded(Units(4, frames[1])));
    }
}
