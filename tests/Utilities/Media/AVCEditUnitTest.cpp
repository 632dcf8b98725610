/*
 * Runs the edit unit analysis on a small H.264 stream that ffmpeg encodes, and on units put
 * together anew from its NAL units. The fixture splits the stream into two frames, and its helpers
 * cut out single units by header byte for the tests to join in other orders. Positions found in
 * whole frames are compared with ffmpeg's own trace of the same stream. The parameter set maps
 * live as long as one test, so a later call to analyze can use sets that an earlier one read.
 */
#include "Utilities/Media/AVCEditUnit.h"

#include "platform/MXF/Types/Exceptions.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

#include <sstream>

namespace {

using namespace Vantrel::Utilities::EssenceUtilities::AVC;
using namespace std::string_literals;
using Vantrel::Exceptions::InvalidFormat;

// The literals need the s suffix because they begin with zero bytes, at which a conversion from a
// plain C string would stop.
const std::string prefix = "\0\0\1"s;
const std::string aud = "\0\0\0\1\x09\x10"s;
const std::string filler = "\0\0\0\1\x0c\xff\xff\x80"s;

std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

/// Two intra frames of four slices, each led by a delimiter and its parameter sets.
class AVCEditUnitTest : public testing::Test {
protected:
    AVCEditUnitTest()
    {
        const std::string stream = TestSupport::readFile(m_path);
        // The search starts at 1 to pass over the delimiter that opens the first frame. It
        // compares the start code and header byte only, so the delimiter's payload may differ
        // between frames.
        const std::size_t second = stream.find(aud.substr(0, 5), 1);
        m_frames = {stream.substr(0, second), stream.substr(second)};
    }

    /// The first NAL unit of a frame with that header byte, behind a three-byte start code.
    std::string nal(char header, int frame = 0) const
    {
        const std::size_t start = m_frames[frame].find(prefix + header);
        // For the last unit the inner search finds nothing, and substr cuts the resulting huge
        // length down to the end of the frame.
        const std::string unit = m_frames[frame].substr(start, m_frames[frame].find(prefix, start + 1) - start);
        // Where a four-byte start code follows, its first zero is still attached here and is
        // trimmed off. That costs the unit nothing, since a NAL unit does not end in a zero byte.
        return unit.substr(0, unit.find_last_not_of('\0') + 1);
    }

    std::string sps() const { return nal(0x67); }
    std::string pps() const { return nal(0x68); }
    std::string slice(int frame = 0) const { return nal(0x65, frame); }

    bool analyze(const std::string& unit, bool intraOnly = true)
    {
        return analyzeAVCEditUnit(MXF::SDK::DataIO::Slice::copyOf(bytesOf(unit)), m_sequenceSets, m_pictureSets, m_info,
                                  intraOnly, true);
    }

    const std::string m_path = TestSupport::cachedFixture(
        "intra-slices.h264",
        "ffmpeg -v error -f lavfi -i testsrc2=s=128x128 -frames:v 2 -c:v libx264 -g 1 -pix_fmt yuv420p "
        "-x264-params slices=4:aud=1:threads=1 \"$OUT\"");
    std::vector<std::string> m_frames;
    MXF::SDK::Essence::MPEG::AVC::SequenceParameterSetMap m_sequenceSets;
    MXF::SDK::Essence::MPEG::AVC::PictureParameterSetMap m_pictureSets;
    AVCEditUnitInfo m_info;
};

TEST_F(AVCEditUnitTest, LocatesTheIdrPicIdsThatFFmpegTraces)
{
    // Each line: the bit position of the field in its NAL unit, and its value.
    std::istringstream trace(TestSupport::outputOf(
        "ffmpeg -i " + TestSupport::shellQuoted(m_path) +
        " -c copy -bsf:v trace_headers -f null - 2>&1 | awk '/ idr_pic_id /{print $(NF-4), $NF}'"));
    // The trace runs on through both frames, so the locations must come in stream order, one
    // traced line for each slice.
    for (const std::string& frame : m_frames) {
        ASSERT_TRUE(analyze(frame));
        EXPECT_TRUE(m_info.m_hasSPS && m_info.m_hasPPS && m_info.m_isIDRPicture);
        EXPECT_EQ(m_info.m_sliceCount, 4u);
        ASSERT_EQ(m_info.m_idrPicIdFieldLocations.size(), 4u);
        for (const auto& location : m_info.m_idrPicIdFieldLocations) {
            std::size_t tracedBit = 0;
            unsigned tracedId = 0;
            ASSERT_TRUE(trace >> tracedBit >> tracedId);
            // The traced position counts bits from the NAL header byte, which follows the
            // three-byte prefix. A field at bit 2 of the fourth byte after the header byte is at 4
            // * 8 + 2 = 34.
            const std::size_t nalStart = frame.rfind(prefix, location.m_byteOffset) + prefix.size();
            EXPECT_EQ((location.m_byteOffset - nalStart) * 8 + location.m_bitOffset, tracedBit);
            EXPECT_EQ(m_info.m_idrPicId, tracedId);
            EXPECT_EQ(location.m_entropyCodingModeFlag, 1);

            // CABAC fills the rest of the header's last byte with ones.
            const unsigned alignmentBits = 0xff >> location.m_headerEndBitOffset;
            EXPECT_TRUE(location.m_headerEndBitOffset == 0 ||
                        (frame[location.m_headerEndByteOffset] & alignmentBits) == alignmentBits);
        }
    }
}

TEST_F(AVCEditUnitTest, ThePictureStartsAtWhatFollowsTheLastParameterSet)
{
    const struct {
        std::string header, picture;
        bool startsWithFiller;
    } cases[] = {
        {aud + sps() + pps(), nal(0x06) + filler + slice(), false},
        {aud + sps() + pps(), filler + slice(), true},
        {aud + filler + sps() + pps(), slice(), false},
        // Filler data that pads the end of the picture does not make it start with filler data.
        {aud + sps() + pps(), slice() + filler, false},
        {sps() + pps(), '\0' + slice(), false},
        {"", slice(), false},
    };
    for (const auto& [header, picture, startsWithFiller] : cases) {
        EXPECT_TRUE(analyze(header + picture));
        EXPECT_EQ(m_info.m_pictureDataOffset, std::ssize(header));
        EXPECT_EQ(m_info.m_pictureStartsWithFillerData, startsWithFiller);
        EXPECT_EQ(m_info.m_hasSPS, !header.empty());
    }
    for (const std::string& noPicture : {""s, "text"s, prefix, aud + filler}) {
        EXPECT_FALSE(analyze(noPicture));
        EXPECT_EQ(m_info.m_pictureDataOffset, -1);
    }
}

TEST_F(AVCEditUnitTest, AcceptsASecondFieldAndNothingElseAfterThePicture)
{
    const std::string field = aud + sps() + pps() + slice();
    // The second field may bring its own delimiter and picture parameter set, and its slice adds
    // to the same count.
    EXPECT_TRUE(analyze(field + aud + pps() + slice()));
    EXPECT_EQ(m_info.m_sliceCount, 2u);
    // Without the intra-only rule, a parameter set after the picture is accepted.
    EXPECT_TRUE(analyze(field + sps(), false));

    EXPECT_THROW_MESSAGE(analyze(field + aud + sps()), InvalidFormat, L"frame data before SPS.");
    EXPECT_THROW_MESSAGE(analyze(field + pps()), InvalidFormat, L"frame data before PPS.");
    EXPECT_THROW_MESSAGE(analyze(field + aud + aud), InvalidFormat, L"more than 2 Access Unit Delimiters");
    // The slice of the second frame carries another idr_pic_id, so it cannot belong to the same
    // picture.
    EXPECT_THROW_MESSAGE(analyze(field + slice(1)), InvalidFormat, L"Different idr_pic_id value of '1'");
    // Eight bytes keep the prefix, the header byte and four bytes of payload. The cut set fails in
    // the parser, so the SDK's own exception comes out.
    EXPECT_THROW(analyze(sps().substr(0, 8) + pps() + slice()), MXF::SDK::Exceptions::BaseException);
}

} // namespace
