/*
 * Feeds frames through the DV aspect-ratio fixer, the data-track parser and the AVC Long GOP
 * normalizer, and checks what comes out, what is refused and what is reported. Real bitstreams
 * come from ffmpeg fixtures, and ffprobe or ffmpeg judges the results, while ANC frames are built
 * by hand. A small subclass of the aspect-ratio base stands in for a bitstream, so that the base's
 * handling of units is tested alone. Warnings go to one queue shared by the whole process, so
 * tests that read it empty it before they run a processor.
 */
#include "Model/DataTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Processors/Fixers/AVC/AVCLongGOPNormalizerProcessor.h"
#include "Processors/Fixers/AspectRatio/AspectRatioFixerDVProcessor.h"
#include "Processors/Fixers/DataTrackParser.h"
#include "Utilities/WarningQueue.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::Exceptions;
using namespace Vantrel::Processors;

namespace {

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::string textOf(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The ratio is the one the fixer has to bring the pictures to. It need not be the one that the
// frames state.
PictureTrackInfo_ptr dvTrack(Rational32 aspectRatio)
{
    auto track = std::make_shared<PictureTrackInfo>();
    track->m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_PICTURE;
    track->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25;
    track->m_editRate = Core::RATE_25;
    track->m_displayAspectRatio = aspectRatio;
    return track;
}

// Twelve sequences of 12'000 bytes, each made of 150 blocks of 80 bytes. The offsets in the tests
// below build on this.
constexpr std::size_t dvFrameSize = 144'000;

/// DV25 frames at 625 lines, which say 4:3.
Units dvFrames()
{
    const std::string path = cachedFixture(
        "dv25-4x3.dv", "ffmpeg -v error -f lavfi -i testsrc=size=720x576:rate=25 -frames:v 2 -c:v dvvideo "
                       "-pix_fmt yuv420p -aspect 4:3 -f dv \"$OUT\"");
    return splitEvery(dvFrameSize, bytesOf(readFile(path)));
}

// The result keeps the newline that ffprobe prints, so expected values end in one.
std::string probedAspectRatio(const Units& frames)
{
    TempDirectory directory;
    writeFile(directory.file("out.dv"), textOf(joined(frames)));
    return outputOf("ffprobe -v error -select_streams v -show_entries stream=display_aspect_ratio -of csv=p=0 " +
                    shellQuoted(directory.file("out.dv")));
}

// Gives one MD5 line per decoded picture, so equal results mean equal pixels whatever the headers
// say.
std::string decodedFrames(const Units& frames)
{
    TempDirectory directory;
    writeFile(directory.file("out.dv"), textOf(joined(frames)));
    return outputOf("ffmpeg -v error -i " + shellQuoted(directory.file("out.dv")) + " -f framemd5 - | grep -v '^#'");
}

} // namespace

TEST(AspectRatioFixerDV, ChangesOnlyTheDisplaySelectBits)
{
    const Units frames = dvFrames();
    ASSERT_EQ(frames.size(), 2u);
    // The fixture must say 4:3 to begin with, or the 16:9 found afterwards would prove nothing.
    ASSERT_EQ(probedAspectRatio(frames), "4:3\n");

    LogCapture log;
    AspectRatioFixerDVProcessor fixer(emptySession(), L"AspectRatioFixerDVProcessor", {},
                                      AspectRatioFixerProcessor::OPERATION_MODE_IN_PLACE, dvTrack(Core::RATIO_16_9));
    ProcessorHarness harness(fixer);
    const Units fixed = harness.process(frames);
    ASSERT_EQ(fixed.size(), 2u);
    EXPECT_EQ(probedAspectRatio(fixed), "16:9\n");
    // The change touches how the picture is shown, and the decoded pixels stay the same.
    EXPECT_EQ(decodedFrames(fixed), decodedFrames(frames));
    // Two frames are changed, but the log tells of it once.
    EXPECT_EQ(std::ranges::count(log.lines(), L"AspectRatioFixerProcessor: applied fix to bitstream."), 1);

    // Twelve sequences, each with one byte whose three low bits go from 000 to 010.
    for (std::size_t f = 0; f < fixed.size(); ++f) {
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < dvFrameSize; ++i) {
            if (fixed[f][i] != frames[f][i]) {
                // Keeps the place within the sequence, so that the same byte in different
                // sequences gives the same number.
                changed.push_back(i % 12'000);
                // 000 to 010 flips one bit, hence a difference of 0x02 and nothing in the upper
                // bits.
                EXPECT_EQ(fixed[f][i] ^ frames[f][i], 0x02);
            }
        }
        EXPECT_EQ(changed.size(), 12u);
        // Both places are the third byte of a five-byte pack in a VAUX block, behind the block's
        // three ID bytes. 250 is 3 x 80 + 10, and 10 = 3 + 1 x 5 + 2. 455 is 5 x 80 + 55, and 55 =
        // 3 + 10 x 5 + 2.
        EXPECT_TRUE(std::ranges::all_of(changed, [](std::size_t at) { return at == 250 || at == 455; }));
    }

    // The frames already say 4:3, and 14:9 is not a ratio that the fixer sets, so both runs give
    // back the input.
    for (const Rational32 ratio : {Core::RATIO_4_3, Rational32(14, 9)}) {
        AspectRatioFixerDVProcessor same(emptySession(), L"AspectRatioFixerDVProcessor", {},
                                         AspectRatioFixerProcessor::OPERATION_MODE_COPY, dvTrack(ratio));
        ProcessorHarness unchanged(same);
        EXPECT_EQ(unchanged.process(frames), frames);
    }
}

TEST(AspectRatioFixerDV, RefusesFramesOfAnotherLayout)
{
    const Units frames = dvFrames();
    struct Case {
        Rational32 editRate;
        Bytes frame;
    };
    // The first case is a whole 144'000-byte frame on a track at 29.97 Hz, where a DV25 frame has
    // ten sequences, or 120'000 bytes. The second has the right rate but lacks its last byte.
    const Case cases[] = {
        {Core::RATE_2997, frames[0]},
        {Core::RATE_25, Bytes(frames[0].begin(), frames[0].end() - 1)},
    };
    for (const Case& c : cases) {
        auto track = dvTrack(Core::RATIO_16_9);
        track->m_editRate = c.editRate;
        AspectRatioFixerDVProcessor fixer(emptySession(), L"AspectRatioFixerDVProcessor", {},
                                          AspectRatioFixerProcessor::OPERATION_MODE_IN_PLACE, track);
        ProcessorHarness harness(fixer);
        EXPECT_THROW_MESSAGE(harness.process({c.frame}), InvalidFormat, L"Frame size of DV media is incorrect");
    }
}

// A picture damaged inside, as zeroed bytes leave it, costs itself alone: it is passed on as it stands, and the job
// says so once, naming the first, while the pictures around it are fixed.
TEST(AspectRatioFixerDV, PassesDamagedPicturesOnAsTheyStand)
{
    const Units frames = dvFrames();
    struct Case {
        std::size_t at;
        std::size_t count;
        std::uint8_t value;
        const wchar_t* reason;
    };
    // Each case breaks a different check. The first writes 5 into the upper four bits of the
    // second ID byte of sequence 3, where the number is kept. The second sets the top bit of the
    // first ID byte of sequence 7, whose upper three bits are zero in a header block. The third
    // zeroes 4'096 bytes from byte 100 of sequence 2: its header block, bytes 0 to 79, stays
    // whole, and the VAUX blocks at bytes 240 to 479 are lost.
    const Case cases[] = {
        {3 * 12'000 + 1, 1, 5 << 4, L"Header block sequence number is not expected. Expecting '3', received '5'"},
        {7 * 12'000, 1, 0x9F, L"Header block SCT is not 0"},
        {2 * 12'000 + 100, 4'096, 0x00, L"VAUX block SCT is not 4"},
    };
    for (const Case& c : cases) {
        Bytes damaged = frames[1];
        std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(c.at), c.count, c.value);

        LogCapture log;
        auto& warnings = Utilities::WarningHelper::WarningQueue::getInstance();
        // The queue outlives a case, so warnings left by earlier work would otherwise be counted
        // here.
        while (warnings.popWarning()) {
        }
        AspectRatioFixerDVProcessor fixer(emptySession(), L"AspectRatioFixerDVProcessor", {},
                                          AspectRatioFixerProcessor::OPERATION_MODE_IN_PLACE,
                                          dvTrack(Core::RATIO_16_9));
        ProcessorHarness harness(fixer);
        // The damaged picture stands at places 1 and 3, between and after good ones. One warning
        // is expected for the two, and it names 1, counted from zero.
        const Units output = harness.process({frames[0], damaged, frames[1], damaged});
        ASSERT_EQ(output.size(), 4u);
        EXPECT_EQ(output[1], damaged);
        EXPECT_EQ(output[3], damaged);
        // Only the good pictures are probed. They say 16:9, so the damage before the second of
        // them did not stop the work.
        EXPECT_EQ(probedAspectRatio({output[0], output[2]}), "16:9\n");

        std::vector<std::wstring> told;
        while (const auto warning = warnings.popWarning())
            told.push_back(warning->asString());
        EXPECT_THAT(told, testing::ElementsAre(testing::HasSubstr(
                              std::wstring(c.reason) + L": the DV picture of edit unit 1 of those read is damaged, so "
                                                       L"its aspect ratio cannot be read or set. It, and any later "
                                                       L"picture so damaged, is passed on as it stands.")));
    }
}

namespace {

/// Frames that begin with 'F' say the right aspect ratio; the fix writes the 'F'.
class MarkingFixer final : public AspectRatioFixerProcessor {
public:
    MarkingFixer(OperationMode mode, Rational32 aspectRatio)
        : AspectRatioFixerProcessor(emptySession(), L"MarkingFixer", {}, mode, dvTrack(aspectRatio))
    {
    }

    // Counts the calls of fixRequired, which tells a unit that was passed on unread from one that
    // was read and found right.
    int m_examined = 0;

private:
    // Reads the first byte without a check, so the frames given to this class must not be empty.
    bool fixRequired(std::span<const std::uint8_t> frame) override
    {
        ++m_examined;
        return frame[0] != 'F';
    }

    // Overwrites one byte and keeps the length: "wrong" becomes "Frong". After that fixRequired
    // would answer no for the same frame.
    bool applyFix(std::span<std::uint8_t> frame) override
    {
        frame[0] = 'F';
        return true;
    }
};

} // namespace

TEST(AspectRatioFixer, PassesDropsOrRefusesUnitsWhateverTheBitstream)
{
    using Mode = AspectRatioFixerProcessor::OperationMode;
    // "Fine" counts as right because of its first letter alone.
    const Bytes wrong = bytesOf("wrong"), right = bytesOf("Fine");

    // Neither 4:3 nor 16:9: nothing is looked at.
    MarkingFixer other(AspectRatioFixerProcessor::OPERATION_MODE_IN_PLACE, Rational32(14, 9));
    EXPECT_EQ(ProcessorHarness(other).process({wrong}), (Units{wrong}));
    EXPECT_EQ(other.m_examined, 0);

    // A copy is fixed, and the bytes that came in stay as they were.
    MarkingFixer copying(AspectRatioFixerProcessor::OPERATION_MODE_COPY, Core::RATIO_16_9);
    ProcessorHarness copyHarness(copying);
    // The test keeps a slice of the bytes it hands in, so that it can look at them after the run.
    const DataIO::Slice input = DataIO::Slice::copyOf(wrong);
    copyHarness.feed(DataIO::ElementUnit(input)).run();
    EXPECT_EQ(copyHarness.output().units(), (Units{bytesOf("Frong")}));
    EXPECT_EQ(Bytes(input.begin(), input.end()), wrong);

    // A mode of neither kind serves frames that are right, and fails on the first that is not.
    MarkingFixer unknownMode(static_cast<Mode>(2), Core::RATIO_4_3);
    // The right frame goes first: it shows that the mode matters only once a frame needs changing,
    // and it is still in the output after the throw.
    ProcessorHarness unknownHarness(unknownMode);
    EXPECT_THROW_MESSAGE(unknownHarness.process({right, wrong}), InvalidState,
                         L"Unexpected operation mode in AspectRatioFixerProcessor.");
    EXPECT_EQ(unknownHarness.output().units(), (Units{right}));

    // A position-table offset is refused even where nothing would be fixed, but only once there is an output.
    DataIO::ElementUnit::Metadata offset;
    // Half a second is an arbitrary offset; what counts is that the unit carries one.
    offset.m_posTableOffsetInSeconds = Rational32(1, 2);
    MarkingFixer offsetFixer(AspectRatioFixerProcessor::OPERATION_MODE_IN_PLACE, Rational32(14, 9));
    ProcessorHarness offsetHarness(offsetFixer);
    offsetHarness.feed(unitOf(right, offset));
    EXPECT_THROW_MESSAGE(offsetHarness.run(), NotImplemented,
                         L"posTableOffset not supported by AspectRatioFixerProcessorSink.");

    LogCapture log;
    MarkingFixer unconnected(AspectRatioFixerProcessor::OPERATION_MODE_IN_PLACE, Core::RATIO_16_9);
    ProcessorHarness unconnectedHarness(unconnected);
    // With no output connected, both units are dropped before they are looked at. The offset that
    // was refused above passes without an exception here, and the log has one line for each
    // dropped unit.
    unconnectedHarness.connectOnly({}).feed(unitOf(wrong, offset)).feed(unitOf(wrong)).run();
    EXPECT_EQ(std::ranges::count(log.lines(), L"AspectRatioFixerProcessor output not connected. Discarding data."), 2);
    EXPECT_EQ(unconnected.m_examined, 0);
}

namespace {

// The parser's warnings name the track by this Id, so the expected texts below contain 3.
DataTrackInfo_ptr ancTrack()
{
    auto track = std::make_shared<DataTrackInfo>();
    track->m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_DATA;
    track->m_dataEssenceEncodingFamily = DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC;
    track->m_editRate = Core::RATE_25;
    track->m_trackID = 3;
    return track;
}

/// An ST 436 frame of one packet of that many payload bytes.
Bytes ancFrame(std::uint8_t payloadSize)
{
    Bytes frame{0x00, 0x01, 0x00, 0x09,        0x02, 0x04, 0x00, payloadSize,
                0x00, 0x00, 0x00, payloadSize, 0x00, 0x00, 0x00, 0x01};
    frame.resize(frame.size() + payloadSize, 0x61);
    return frame;
}

/// As a KLV packet with a four-byte length.
Bytes wrapped(const Bytes& value)
{
    Bytes packet{0x06, 0x0E, 0x2B, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0D, 0x01,
                 0x03, 0x01, 0x17, 0x01, 0x02, 0x01, 0x83, 0x00, 0x00, static_cast<std::uint8_t>(value.size())};
    packet.insert(packet.end(), value.begin(), value.end());
    return packet;
}

} // namespace

TEST(DataTrackParser, PassesST436FramesAndEmptiesWhatIsNone)
{
    // A frame that counts zero packets is what an invalid unit is replaced with, so the edit unit
    // itself is kept.
    const Bytes empty{0x00, 0x00};
    // A count of packets that the bytes do not hold, and a packet whose array is not one of bytes.
    Bytes tooShort = ancFrame(8);
    // The packet still claims 8 payload bytes, but 7 are left.
    tooShort.resize(tooShort.size() - 1);
    Bytes notBytes = ancFrame(4);
    // Byte 15 is the low byte of the element size, which now says 2.
    notBytes[15] = 2;
    // Sixteen bytes are not unwrapped, whatever they begin with.
    const Bytes packet = wrapped(ancFrame(0));
    // The packet has 16 key bytes, 4 length bytes and a 16-byte frame. The cut leaves the key
    // alone, with no length to read.
    const Bytes keyOnly(packet.begin(), packet.begin() + 16);

    // Bytes after the packets that a frame counts are no part of it: a target, which finds each frame by its count,
    // cannot carry them.
    Bytes withBytesAfter = ancFrame(4);
    withBytesAfter.insert(withBytesAfter.end(), {0x11, 0x22, 0x33});

    LogCapture log;
    auto& warnings = Utilities::WarningHelper::WarningQueue::getInstance();
    while (warnings.popWarning()) {
    }
    DataTrackParser parser(emptySession(), L"DataTrackParser", {}, ancTrack());
    ProcessorHarness harness(parser);
    // Eight units go in and eight come out. The unit without bytes, at place 2, becomes an empty
    // frame without a warning: the first one told of is place 3, the frame that is a byte short.
    const Units output = harness.process(
        {ancFrame(4), wrapped(ancFrame(8)), {}, tooShort, notBytes, keyOnly, withBytesAfter, withBytesAfter});
    EXPECT_EQ(output, (Units{ancFrame(4), ancFrame(8), empty, empty, empty, empty, ancFrame(4), ancFrame(4)}));
    // Places 3, 4 and 5 are all invalid, yet the log has the line once.
    EXPECT_EQ(std::ranges::count(log.lines(), L"Invalid ANC packet discovered in stream. This and all subsequent "
                                              L"invalid ANC packets will be empty."),
              1);
    // What the host gave is changed, once of each kind: the job says so.
    std::vector<std::wstring> told;
    // The two kinds of change are told separately, once each. Place 7 has the same surplus bytes
    // as place 6 and adds no second warning.
    while (const auto warning = warnings.popWarning())
        told.push_back(warning->asString());
    EXPECT_THAT(told,
                testing::ElementsAre(testing::HasSubstr(L"Edit unit 3 of the data track with Id = 3 holds no "
                                                        L"valid ST 436 frame: it, and any later edit unit"),
                                     testing::HasSubstr(L"Edit unit 6 of the data track with Id = 3 holds 3 bytes "
                                                        L"after the packets or lines that its ST 436 frame "
                                                        L"counts: they are left out")));

    auto picture = std::make_shared<DataTrackInfo>(*ancTrack());
    picture->m_dataEssenceEncodingFamily = DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_UNKNOWN;
    // The refusal comes from the constructor, before any unit is fed.
    EXPECT_THROW_MESSAGE(DataTrackParser(emptySession(), L"DataTrackParser", {}, picture), OperationNotAllowed,
                         L"DataTrackParser only supports ANC or VBI Essence Encodings.");
}

namespace {

PictureTrackInfo_ptr avcLongGOPTrack()
{
    auto track = std::make_shared<PictureTrackInfo>();
    track->m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_PICTURE;
    track->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH;
    track->m_editRate = Core::RATE_25;
    return track;
}

/// One access unit each, led by a delimiter; parameter sets only in the first.
Units accessUnits()
{
    const std::string path = cachedFixture(
        "avc-longgop-aud.h264", "ffmpeg -v error -f lavfi -i testsrc2=s=128x96:rate=25 -frames:v 6 -c:v libx264 "
                                "-x264-params keyint=6:bframes=2:aud=1:threads=1 -f h264 \"$OUT\"");
    const std::string stream = readFile(path);
    const std::string delimiter("\0\0\0\1\x09", 5);
    Units units;
    for (std::size_t at = 0; at < stream.size();) {
        // The search starts one byte on, past the delimiter that opens the current unit. After the
        // last unit find returns npos, the largest size_t, so min gives the stream's size: the
        // last unit runs to the end and the loop stops.
        const std::size_t next = std::min(stream.find(delimiter, at + 1), stream.size());
        units.push_back(bytesOf(stream.substr(at, next - at)));
        at = next;
    }
    return units;
}

} // namespace

TEST(AVCLongGOPNormalizer, WantsAStreamToStartWithParameterSetsAndAnIDRPicture)
{
    const Units units = accessUnits();
    // Six frames with a key interval of six give one IDR picture, in the first unit. The units
    // after it can therefore serve as pictures that must not start a stream.
    ASSERT_EQ(units.size(), 6u);
    {
        AVCLongGOPNormalizerProcessor normalizer(emptySession(), L"AVCLongGOPNormalizerProcessor", {},
                                                 avcLongGOPTrack());
        ProcessorHarness harness(normalizer);
        // A stream that starts as it should is passed on byte for byte.
        EXPECT_EQ(harness.process(units), units);
    }
    {
        AVCLongGOPNormalizerProcessor normalizer(emptySession(), L"AVCLongGOPNormalizerProcessor", {},
                                                 avcLongGOPTrack());
        ProcessorHarness harness(normalizer);
        // The second unit has neither parameter sets nor an IDR picture, and the missing parameter
        // sets are what is reported.
        EXPECT_THROW_MESSAGE(harness.process({units[1]}), InvalidFormat,
                             L"First frame in AVC bitstream has no SPS or PPS.");
    }
    {
        // The second picture behind its delimiter, with the parameter sets of the first.
        constexpr std::size_t delimiterSize = 6;
        const Bytes& first = units[0];
        std::size_t parametersEnd = delimiterSize;
        // Walks to the first start code whose NAL type, the low five bits of the next byte, is 5
        // for an IDR slice or 6 for SEI. Parameter sets have types 7 and 8 and are walked over:
        // 0x67 & 0x1F is 7. The bound of 4 keeps the read at parametersEnd + 3 inside the unit.
        while (parametersEnd + 4 < first.size() &&
               !(first[parametersEnd] == 0 && first[parametersEnd + 1] == 0 && first[parametersEnd + 2] == 1 &&
                 ((first[parametersEnd + 3] & 0x1F) == 5 || (first[parametersEnd + 3] & 0x1F) == 6)))
            ++parametersEnd;
        // The delimiter has to stay first in the access unit, so the parameter sets go between it
        // and the picture.
        Bytes withParameterSets(units[1].begin(), units[1].begin() + delimiterSize);
        withParameterSets.insert(withParameterSets.end(), first.begin() + delimiterSize, first.begin() + parametersEnd);
        withParameterSets.insert(withParameterSets.end(), units[1].begin() + delimiterSize, units[1].end());

        AVCLongGOPNormalizerProcessor normalizer(emptySession(), L"AVCLongGOPNormalizerProcessor", {},
                                                 avcLongGOPTrack());
        ProcessorHarness harness(normalizer);
        // A whole good stream goes through first, so the normalizer is past its first unit when it
        // is refreshed. Without the refresh the next unit would be an ordinary later one.
        harness.feed(units).drain();
        // After a seek the next unit is a first one again.
        harness.refresh(avcLongGOPTrack());
        // The borrowed parameter sets get this unit past the check for SPS and PPS, so the check
        // for an IDR picture is the one that refuses it.
        harness.feed(Units{withParameterSets});
        EXPECT_THROW_MESSAGE(harness.run(), InvalidFormat,
                             L"First frame in AVC Long GOP bitstream is not an IDR picture.");
    }
}
