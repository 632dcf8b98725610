/*
 * Tests the Kestrix nodes, the picture filter, the colour converter, the stream driver and the GOP
 * closer through the harness. Conversions are checked against pictures built in memory, decoding
 * and closing against clips that ffmpeg codes and decodes. LongGopClip holds one such clip as
 * coded units and shown pictures, and several tests cut it at its second GOP to get a stream with
 * an open start. Drivers are reused from one run to the next on purpose, since a flush or
 * Discard() has to leave them ready for a new stream.
 */
#include "platform/Codecs/Log.h"
#include "tests/Support/Command.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/TempDirectory.h"
#include "tests/platform/Codecs/Harness.h"
#include "tests/platform/Pixels/TestPictures.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <sstream>

using namespace codecs;
using namespace CodecHarness;
using namespace Pixels;
using namespace TestPictures;
using testing::HasSubstr;

namespace {

// Gives the code that the call throws, or 0 if it returns normally. Exceptions of other types pass
// through and fail the test.
template <class Call>
std::uint32_t failureOf(Call call)
{
    try {
        call();
    } catch (const NIBException& failure) {
        return failure.rc;
    }
    return 0;
}

TEST(KestrixNodes, StoreTypedValuesAndCopyDeeply)
{
    const NIBPtr<IKXNode> node = kxnode(node_media_format);
    // Does not fit into a byte: 300 - 256 = 44 is what is read back below.
    kxdict_set<std::uint8_t>(node, "narrow", 300);
    kxnode_set<std::uint32_t>(kxnode_add_child(node, node_aaf_video), aafv_sampled_width, 1920);
    const NIBPtr<IKXNode> copy = nib_clone(node);
    // Replaces the value in the copy with one of another type; the original must still give 44.
    // The characters are ones that XML has to escape.
    copy->SetString("narrow", "<&>");

    EXPECT_EQ(kxdict_get_value<std::uint8_t>(node, "narrow"), 44);
    EXPECT_THAT(to_xml(copy),
                testing::AllOf(HasSubstr("\"vstr\">&#60;&#38;&#62;<"), HasSubstr("\"splw\" type=\"vui4\">1920<")));
    const auto child = copy->FindChild(node_aaf_video);
    // The width was stored as a 32-bit number, so asking for it as another type is an error of its
    // own, distinct from that of the missing height.
    EXPECT_EQ(failureOf([&] { kxnode_get_value<kxfourcc_t>(child, aafv_sampled_width); }), 0xA000000Bu);
    EXPECT_EQ(failureOf([&] { kxnode_get_value<std::uint32_t>(child, aafv_sampled_height); }), 0x80000008u);
    EXPECT_EQ(failureOf([&] { kxdict_set<std::uint8_t>(node, "empty", std::vector<std::uint8_t>()); }), 0x80000008u);
    EXPECT_EQ(failureOf([&] { kxdict_get_value<kxstring_t>(nullptr, "any"); }), 0x80000005u);
}

constexpr PixelLayout yuv420{Order::Yuv420Planar, SampleType::Byte};
constexpr PixelLayout uyvy{Order::Uyvy, SampleType::Byte};

TEST(KestrixFilter, ReachesEveryLayoutOfTheModelAndKeepsThePicture)
{
    for (const PixelLayout start : {uyvy, PixelLayout{Order::Rgb, SampleType::Byte}}) {
        const BufferFormat original{start, 64, 32, Scan::TopFieldFirst, true};
        // A breadth-first search: each layout reached for the first time is queued with its
        // converted picture and later serves as a source itself. The loop goes by index because
        // emplace_back may move the elements.
        std::vector<std::pair<BufferFormat, std::string>> reached{{original, numbered(original, 0)}};
        for (std::size_t next = 0; next < reached.size(); ++next) {
            const Offer filter = converterOf({reached[next].first});
            EXPECT_LT(filter.formats.size(), 28u);
            for (std::size_t i = 0; i < filter.formats.size(); ++i) {
                const BufferFormat format = filter.buffer(i);
                // Only the layouts are compared, so formats that differ in other respects count as
                // one, and the search ends.
                if (std::any_of(reached.begin(), reached.end(),
                                [&](auto& known) { return known.first.layout == format.layout; }))
                    continue;
                reached.emplace_back(format, run(*filter.driver(i), {reached[next].second}).units.at(0));
                // Converts straight back to the first format and compares with the first picture,
                // so that losses along a chain of conversions may not add up to more than 2.
                EXPECT_LE(maxDifference(converted(reached.back().second, format, original), reached[0].second, start),
                          2);
            }
        }
        EXPECT_EQ(reached.size(), start == uyvy ? 44u : 13u);
    }
}

TEST(KestrixFilter, HonoursRowPaddingAndFieldDominance)
{
    // The second field of the source, on the odd lines, is the earlier one.
    Offer filter = converterOf({{uyvy, 2, 2, Scan::TopFieldFirst}, false, true, true});
    BufferFormat target = filter.buffer();
    EXPECT_EQ(target.scan, Scan::BottomFieldFirst);
    // A row holds 4 bytes of picture but takes 6, so the target has 12 bytes. The expected result
    // has the odd line first, as the earlier field, and two zeros after each line.
    target = {uyvy, 2, 2, target.scan, true, {6}};
    filter.formats = {describePicture({target, false, false})};
    EXPECT_EQ(run(*filter.driver(), {"evenodd!"}).units, Units{std::string("odd!\0\0even\0\0", 12)});
    // Two by two pixels at 2 bytes each need 8 bytes; the word has 5.
    EXPECT_THAT(run(*filter.driver(), {"short"}).error, HasSubstr("5 bytes instead of 8"));
}

TEST(KestrixColorConverter, UsesTheEquationsOfItsParameter)
{
    // The same red as U, Y, V, Y under each set of equations. Both must come out as R 235, G 16, B
    // 16 for the two pixels, give or take 1, which fails if the parameter is ignored.
    const std::string red601 = "\x5A\x51\xF0\x51", red709 = "\x66\x3F\xF0\x3F";
    for (const auto& [type, red] : {std::pair(color_conversion_601, red601), std::pair(color_conversion_709, red709)}) {
        const NIBPtr<IKXNode> parameters = kxnode(node_color_conversion_v1);
        kxnode_set<kxfourcc_t>(parameters, ccv1_conversion_type, type);
        const Offer converter = converterOf({{uyvy, 2, 1}}, parameters);
        ASSERT_EQ(converter.buffer().layout, (PixelLayout{Order::Rgb, SampleType::Byte}));
        EXPECT_LE(maxDifference(run(*converter.driver(), {red}).units.at(0), "\xEB\x10\x10\xEB\x10\x10", uyvy), 1);
    }
}

TEST(KestrixDriver, KeepsTheOrderAcrossThreadsAndStartsAfreshAfterFlushAndDiscard)
{
    Offer filter = converterOf({{uyvy, 2, 1}});
    // With the target equal to the source the bytes pass unchanged. A picture of 2 by 1 pixels
    // takes 4 bytes, so each four-digit number is one picture and shows its place in the order.
    filter.formats = {filter.given};
    const auto driver = filter.driver(0, 4);
    Units units;
    for (int number = 1000; number < 1100; ++number)
        units.push_back(std::to_string(number));
    EXPECT_EQ(run(*driver, units, 2).units, units);
    EXPECT_EQ(run(*driver, units).units, units);

    push(*driver, "lost");
    // Leaves one whole unit and one half unit behind. If Discard() kept the half, its two bytes
    // would run into the next unit.
    push(*driver, "lo", UnitBoundary::Continues);
    driver->Discard();
    EXPECT_EQ(run(*driver, {"kept"}).units, Units{"kept"});
}

/// 40 pictures in open GOPs of 12 with two B pictures, as ffmpeg codes and decodes them.
struct LongGopClip {
    std::string item;
    Units units;
    // In the order of display, whereas `units` is in coded order.
    Units pictures;

    static constexpr BufferFormat format{yuv420, 160, 96};
    /// The second GOP starts here in coded order, with the I picture that is shown after two leading ones.
    static constexpr std::ptrdiff_t secondGop = 10;

    LongGopClip(std::string codingItem, const std::string& demuxer, const std::string& encoder)
        : item(std::move(codingItem))
    {
        const std::string stream = TestSupport::readFile(TestSupport::cachedFixture(
            "open-gop." + demuxer,
            "ffmpeg -v error -f lavfi -i testsrc2=s=160x96:r=25 -frames 40 -g 12 -bf 2 -threads 1 " + encoder +
                " -f rawvideo \"$OUT\""));
        // The packet sizes cut the stream into units, which relies on the packets lying back to
        // back from the first byte.
        std::istringstream sizes(probe("-f " + demuxer, stream, "packet=size"));
        for (std::size_t at = 0, size = 0; sizes >> size; at += size)
            units.push_back(stream.substr(at, size));
        // At 160 by 96, 4:2:0 with 8 bits takes 160 * 96 * 3 / 2 = 23040 bytes for each picture.
        pictures = split(throughFfmpeg("-f " + demuxer, stream, "-f rawvideo"), format.size());
    }

    NIBPtr<IKXTransformDriverSB> decoder() const { return decoderOf(*identifyQuery(item, format)).driver(); }
    Units fromSecondGop() const { return {units.begin() + secondGop, units.end()}; }
};

// Scene cuts and adaptive B pictures are switched off so that the GOP structure is fixed;
// otherwise `secondGop` would not hold.
LongGopClip avcClip(const std::string& morePictureTypes = "")
{
    return {"\x04\x01\x02\x02\x01\x31\x40", "h264",
            "-c:v libx264 -crf 18 -x264-params open-gop=1:scenecut=0:b-adapt=0:aud=1 " + morePictureTypes};
}

LongGopClip mpeg2Clip()
{
    return {"\x04\x01\x02\x02\x01\x03\x03", "mpegvideo", "-c:v mpeg2video -sc_threshold 1000000000"};
}

TEST(KestrixDriver, GivesOnePictureForEachUnitFromAnOpenGopOn)
{
    for (const LongGopClip& clip : {avcClip(), mpeg2Clip()}) {
        const auto decoder = clip.decoder();
        EXPECT_TRUE(run(*decoder, clip.units, 3).units == clip.pictures);

        Units expected(clip.pictures.begin() + clip.secondGop, clip.pictures.end());
        // Coded order runs I0 P3 B1 B2 and so on up to I12 B10 B11. Cut at I12, pictures 10 and 11
        // lack a reference, and the decoder is to show picture 12 in their place, which keeps one
        // picture for each unit.
        expected[0] = expected[1] = expected[2];
        const Outcome cut = run(*decoder, clip.fromSecondGop());
        EXPECT_TRUE(cut.units == expected) << cut.units.size() << ' ' << cut.error;

        // Dropped while it still decodes ahead.
        for (std::size_t unit = 0; unit < 3; ++unit)
            push(*decoder, clip.units[unit]);
        decoder->Discard();
        EXPECT_TRUE(run(*decoder, clip.units).units == clip.pictures);

        EXPECT_NE(run(*decoder, {clip.units.begin() + 1, clip.units.end()}).error, "");
    }
}

TEST(KestrixDriver, NoticesAndLogsDamageAfterAnOpenStart)
{
    // Static, so that the lambda can reach it without a capture; it is therefore set to 0 again
    // for each run of the test.
    static std::atomic<int> errors;
    errors = 0;
    setLogSink([](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });
    const LongGopClip clip = avcClip();
    Units units = clip.fromSecondGop();
    // Unit 6 after the cut is P18, past the two leading pictures, so its damage cannot be put down
    // to the open start.
    units[6].resize(units[6].size() / 2);
    // The codec library must report through the sink and print nothing itself.
    testing::internal::CaptureStderr();
    EXPECT_THAT(run(*clip.decoder(), units).error, HasSubstr("damaged"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(errors, 1);
    setLogSink(nullptr);
}

Units closed(const Units& units)
{
    const auto closer = create<IGOPCloser>(UzoCompID_GOPCloser);
    const NIBPtr<IKXNode> configuration = kxnode(node_closer_config);
    const NIBPtr<IKXNode> aux = kxnode(node_closer_aux);
    kxnode_set<std::uint64_t>(configuration, ccon_desired_start_point, 5);
    EXPECT_EQ(closer->Configure(bufferProvider(), *configuration), UzoResult_OK);
    // The auxiliary data has to be there right after Configure(), without a wait and before any
    // input. It names the origin, here the desired point 5.
    EXPECT_NE(closer->GetAsyncStatus(0, 0) & IGOPCloser::AuxReady, 0u);
    EXPECT_EQ(closer->PopAux(*aux), UzoResult_OK);
    EXPECT_EQ(kxnode_get_value<std::uint64_t>(aux, caux_origin), 5u);
    const Outcome outcome = run(*closer, units);
    EXPECT_EQ(outcome.error, "");
    return outcome.units;
}

TEST(GopCloser, CodesTheStartAnewUpToTheNextIdrPicture)
{
    for (const bool hasIdr : {true, false}) {
        const LongGopClip clip = avcClip(hasIdr ? "-forced-idr 1 -force_key_frames 'expr:eq(n,30)'" : "");
        // A stream that already starts with an IDR picture comes back byte for byte.
        EXPECT_TRUE(closed(clip.units) == clip.units);

        const Units units = closed(clip.fromSecondGop());
        ASSERT_EQ(units.size(), 30u);
        // A start code and the header byte 0x65 of an IDR slice. The length is given because the
        // string starts with zeros.
        EXPECT_THAT(units[0], HasSubstr(std::string("\0\0\1\x65", 4)));
        // With an IDR picture at 30, the units from there on are copied, so the last one is
        // unchanged. Without it the coding anew runs to the end.
        EXPECT_EQ(units.back() == clip.units.back(), hasIdr);
        const Units pictures = split(throughFfmpeg("-f h264", joined(units), "-f rawvideo"), clip.format.size());
        ASSERT_EQ(pictures.size(), 30u);
        // Starts at 2 because the first two are the leading pictures, whose references were cut
        // off. Picture 2 here is picture 12 of the clip.
        for (std::size_t i = 2; i < pictures.size(); ++i)
            EXPECT_GT(psnr(pictures[i], clip.pictures[clip.secondGop + i], yuv420), 38) << i;
    }
}

} // namespace
