#include "platform/Codecs/Picture/PicturePlans.h"
#include "tests/Support/Command.h"
#include "tests/Support/FfmpegNames.h"
#include "tests/Support/TempDirectory.h"
#include "tests/Support/Threads.h"
#include "tests/platform/Codecs/Harness.h"
#include "tests/platform/Pixels/TestPictures.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

#include <pthread.h>

using namespace codecs;
using namespace CodecHarness;
using namespace Pixels;
using namespace TestPictures;
using testing::HasSubstr;

namespace {

constexpr rational_t r24{24000, 1000}, r25{25000, 1000}, r29{30000, 1001}, r50{50000, 1000};

/// How a family is labelled, and how ffmpeg reads its bare units.
struct Family {
    std::string item;
    std::string demuxer;
    bool imagePerField = false;
};

const Family avcIntra{"\x04\x01\x02\x02\x01\x32\x30", "-f h264"};
const Family avcLong{"\x04\x01\x02\x02\x01\x31\x40", "-f h264"};
const Family vc3{"\x04\x01\x02\x02\x71", "-f " + TestSupport::Ffmpeg::vc3};
const Family dv{"\x04\x01\x02\x02\x02\x02", "-f dv"};
const Family d10{"\x04\x01\x02\x02\x01\x02\x01", "-f mpegvideo"};
const Family mpeg2{"\x04\x01\x02\x02\x01\x04\x03", "-f mpegvideo"};
const Family j2k{"\x04\x01\x02\x02\x03\x01\x01", "-f j2k_pipe", true};
const Family jfif{"\x0E\x04\x02\x01\x02\x01\x01", "-f mjpeg", true};
const Family proRes{"\x04\x01\x02\x02\x03\x06\x04", "-f image2 -pattern_type none -c:v prores"};
const Family proRes4444{"\x04\x01\x02\x02\x03\x06\x05", "-f image2 -pattern_type none -c:v prores -tag:v ap4h"};

/// A pixel format of ffmpeg and the same in our terms.
struct Raw {
    std::string name;
    PixelLayout layout;
};

const Raw yuv411{"yuv411p", {Order::Yuv411Planar, SampleType::Byte}};
const Raw yuv420{"yuv420p", {Order::Yuv420Planar, SampleType::Byte}};
const Raw yuv422{"yuv422p", {Order::Yuv422Planar, SampleType::Byte}};
const Raw jpeg422{"yuvj422p", {Order::Yuv422Planar, SampleType::Byte}};
const Raw yuv420_10{"yuv420p10le", {Order::Yuv420Planar, SampleType::Low10}};
const Raw yuv422_10{"yuv422p10le", {Order::Yuv422Planar, SampleType::Low10}};
const Raw yuv422_12{"yuv422p12le", {Order::Yuv422Planar, SampleType::Low12}};
const Raw yuva444_12{"yuva444p12le", {Order::Yuva444Planar, SampleType::Low12}};
const Raw rgb16{"rgb48le", {Order::Rgb, SampleType::Word}};

struct Case {
    std::string name;
    std::string preset;
    const Family& family;
    unsigned width, height;
    Scan scan;
    rational_t rate;
    const Raw& raw;
    /// What ffprobe says of the first frame and the stream: top field first, then profile, width and level.
    std::string probed;
    std::size_t unitSize = 0;
    unsigned frames = 2;
};

void PrintTo(const Case& row, std::ostream* out)
{
    *out << row.preset;
}

constexpr Scan prog = Scan::Progressive, top = Scan::TopFieldFirst, bottom = Scan::BottomFieldFirst;

// clang-format off
const Case cases[] = {
    {"AvcIntra100",    "AVC/Intra/HD/100/RP2027",   avcIntra,   1920, 1080, top,    r25, yuv422_10,  "1 High 4:2:2 Intra,1920,41", 568'832},
    {"AvcIntra50",     "AVC/Intra/HD/50/RP2027",    avcIntra,    960,  720, prog,   r29, yuv420_10,  "0 High 10 Intra,960,32", 116'736},
    {"Xavc100",        "AVC/Intra/HD/100/XAVC/CBG", avcIntra,   1280,  720, prog,   r50, yuv422_10,  "0 High 4:2:2 Intra,1280,41", 284'672},
    {"LongG12",        "AVC/Panasonic/G12",         avcLong,    1280,  720, prog,   r50, yuv420,     "0 High,1280,32", 0, 4},
    {"XavcLong50",     "AVC/Sony/XAVC/HD/MXF/50M",  avcLong,    1920, 1080, top,    r25, yuv422_10,  "1 High 4:2:2,1920,40", 0, 3},
    {"Proxy",          "avc/proxy/1080i/800k",      avcLong,     480,  270, prog,   r25, yuv420,     "0 Constrained Baseline,480,21", 0, 4},
    {"Vc3_1243",       "qvx/hd/1243/422",           vc3,        1920, 1080, top,    r25, yuv422,     "1 ,1920", 917'504},
    {"Vc3_1250",       "qvx/hd/1250/422",           vc3,        1280,  720, prog,   r50, yuv422_10,  "0 ,1280", 458'752},
    {"Vc3_1256",       "qvx/hd/1256/444",           vc3,        1920, 1080, prog,   r25, rgb16,      "0 ,1920", 1'835'008, 1},
    {"Vc3_1258",       "qvx/hd/1258/422",           vc3,         960,  720, prog,   r50, yuv422,     "0 ,960", 212'992},
    {"Vc3_1271_12bit", "qvx/hr/1271/422",           vc3,         640,  360, prog,   r25, yuv422_12,  "0 ,640", 102'400},
    {"Vc3_1274",       "qvx/hr/1274/422",           vc3,        1280,  720, prog,   r25, yuv422,     "0 ,1280", 81'920},
    {"IecDv625",       "IEC-DV/SD/25M",             dv,          720,  576, bottom, r25, yuv420,     "0 ,720", 144'000},
    {"IecDv525",       "IEC-DV/SD/25M",             dv,          720,  480, bottom, r29, yuv411,     "0 ,720", 120'000},
    {"Dv50",           "DV/SD/50M",                 dv,          720,  576, bottom, r25, yuv422,     "0 ,720", 288'000},
    {"Dv100",          "DV/HD/100",                 dv,         1920, 1080, top,    r29, yuv422,     "1 ,1280", 480'000},
    {"Dv100_720",      "DV/HD/100",                 dv,         1280,  720, prog,   r50, yuv422,     "0 ,960", 288'000},
    {"Imx50_525",      "m2v/imx/50",                d10,         720,  512, top,    r29, yuv422,     "1 4:2:2,720,5", 208'541, 3},
    {"Imx30_625",      "m2v/imx/30",                d10,         720,  608, top,    r25, yuv422,     "1 4:2:2,720,5", 150'000},
    {"Xdcam50",        "m2v/xdcam/hd422/50",        mpeg2,      1920, 1080, top,    r25, yuv422,     "1 4:2:2,1920,2", 0, 4},
    {"Xdcam25",        "m2v/xdcam/hd/25",           mpeg2,      1440, 1080, prog,   r25, yuv420,     "0 Main,1440,6"},
    {"J2kSd",          "J2K/SD/NTSC",               j2k,         720,  496, bottom, r29, yuv422_10,  "0 ,720"},
    {"J2kImf",         "J2K/IMF/YUV/10/2K",         j2k,        1920, 1080, prog,   r25, yuv422_10,  "0 ,1920", 0, 1},
    {"Jfif10",         "jfif/vcid75",               jfif,        720,  592, top,    r25, jpeg422,    "0 Baseline,720"},
    {"ProResHq",       "prores/apch",               proRes,      720,  486, top,    r29, yuv422_10,  "1 ,720", 0, 1},
    {"ProRes4444",     "prores/ap4h",               proRes4444,  320,  180, prog,   r25, yuva444_12, "0 ,320", 0, 1},
};
// clang-format on

/// ffprobe cannot be told the codec of bare units, so it gets those in a container.
std::string probeFamily(const Family& family, const std::string& stream, const std::string& entries)
{
    const std::string firstFrame = " -read_intervals %+#1";
    if (family.demuxer.find("-c:v") == std::string::npos)
        return probe(family.demuxer + firstFrame, stream, entries);
    return probe("-f mov" + firstFrame, throughFfmpeg(family.demuxer, stream, "-c copy -f mov"), entries);
}

Units numberedPictures(const BufferFormat& format, unsigned count)
{
    Units pictures;
    for (unsigned number = 0; number < count; ++number)
        pictures.push_back(numbered(format, number));
    return pictures;
}

class PictureCodecs : public testing::TestWithParam<Case> {};

TEST_P(PictureCodecs, FfmpegAndTheDecoderBothSeeWhatWasEncoded)
{
    const Case& row = GetParam();
    const auto query = encodeQuery(row.width, row.height, row.scan != prog, row.rate);
    kxdict_set<std::uint32_t>(query, "alpha_depth", row.raw.layout.traits().hasAlpha() ? 16 : 0);
    kxdict_set<std::uint32_t>(query, "color_depth", row.raw.layout.type == SampleType::Low12 ? 12 : 0);
    const Offer encoder = encoderOf(row.preset, *query);
    ASSERT_TRUE(encoder);
    const BufferFormat source = encoder.buffer();
    ASSERT_EQ(source.scan, row.scan);
    const Units pictures = numberedPictures(source, row.frames);
    const Outcome coded = run(*encoder.driver(), pictures);
    ASSERT_EQ(coded.units.size(), row.frames) << coded.error;
    if (row.unitSize != 0) {
        EXPECT_THAT(coded.units, testing::Each(testing::SizeIs(row.unitSize)));
    }

    const std::string stream = joined(coded.units);
    const std::string described = probeFamily(row.family, stream, "frame=top_field_first:stream=profile,width,level");
    EXPECT_EQ(described.substr(0, 1), row.probed.substr(0, 1));
    EXPECT_THAT(described, HasSubstr(row.probed.substr(2)));

    // ffmpeg shows DV at its coded width, and each field of the formats that code them one by one as a picture.
    const unsigned codedWidth = std::stoi(row.probed.substr(row.probed.find(',') + 1));
    const BufferFormat shown{row.raw.layout, codedWidth, row.height, row.scan, row.family.imagePerField};
    const Units seen =
        split(throughFfmpeg(row.family.demuxer, stream, "-an -f rawvideo -pix_fmt " + row.raw.name), shown.size());
    ASSERT_EQ(seen.size(), row.frames);

    const Offer decoder = decoderOf(*identifyQuery(row.family.item, {row.raw.layout, row.width, row.height, row.scan}));
    ASSERT_TRUE(decoder);
    const Outcome decoded = run(*decoder.driver(), coded.units, 3);
    ASSERT_EQ(decoded.units.size(), row.frames) << decoded.error;

    for (unsigned i = 0; i < row.frames; ++i) {
        EXPECT_GT(psnr(seen[i], converted(pictures[i], source, shown), shown.layout), 38) << "frame " << i;
        const std::string own = converted(decoded.units[i], decoder.buffer(), shown);
        const bool sameLibrary = !row.family.imagePerField && codedWidth == row.width &&
                                 decoder.buffer().layout.workingLayout() == shown.layout;
        EXPECT_GT(psnr(own, seen[i], shown.layout), sameLibrary ? 130 : 48) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Families, PictureCodecs, testing::ValuesIn(cases),
                         [](const auto& info) { return info.param.name; });

std::string encodeOne(const std::string& preset, const IKXNode& query)
{
    const Offer encoder = encoderOf(preset, query);
    const Outcome coded = run(*encoder.driver(), numberedPictures(encoder.buffer(), 1));
    EXPECT_EQ(coded.error, "");
    return joined(coded.units);
}

TEST(PictureEncoders, Xavc4kRunsAt24FramesASecond)
{
    const std::string unit = encodeOne("AVC/Intra/4K/300/XAVC/CBG", *encodeQuery(4096, 2160, false, r24));
    EXPECT_EQ(unit.size(), 1'260'032u);
    EXPECT_EQ(probe("-f h264", unit, "stream=width,r_frame_rate"), "4096,24/1\n");
}

TEST(PictureEncoders, CinemaCodestreamsKeepToTheirProfileAndSize)
{
    // Noise takes all the bytes that it is given.
    const Offer encoder = encoderOf("J2K/DCP/2K", *encodeQuery(2048, 858, false, {48, 1}));
    std::string noise(encoder.buffer().size(), '\0');
    std::uint32_t state = 1;
    for (std::size_t at = 0; at < noise.size(); at += 2)
        noise[at] = static_cast<char>((state = state * 1664525 + 1013904223) >> 27);
    const std::string unit = joined(run(*encoder.driver(), {noise}).units);
    EXPECT_THAT(unit.size(), testing::AllOf(testing::Gt(600'000u), testing::Le(651'041u)));
    EXPECT_EQ(probe("-f j2k_pipe", unit, "stream=profile,width"), "JPEG 2000 digital cinema 2K,2048\n");
}

TEST(PictureEncoders, FixedSizeFormatsKeepTheirSizeEvenOnNoise)
{
    const struct {
        std::string preset;
        unsigned width, height;
        bool interlaced;
        rational_t rate;
        std::size_t unitSize;
    } rows[] = {
        {"m2v/imx/50", 720, 512, true, r29, 208'541},
        {"m2v/imx/40", 720, 512, true, r29, 166'833},
        {"m2v/imx/50", 720, 608, true, r25, 250'000},
        {"m2v/imx/30", 720, 608, true, r25, 150'000},
        {"qvx/hd/1243/422", 1920, 1080, true, r25, 917'504},
        {"qvx/hr/1274/422", 1280, 720, false, r25, 81'920},
        {"AVC/Intra/HD/100/RP2027", 1920, 1080, true, r29, 472'576},
        {"DV/SD/50M", 720, 576, true, r25, 288'000},
    };
    for (const auto& row : rows) {
        const Offer encoder = encoderOf(row.preset, *encodeQuery(row.width, row.height, row.interlaced, row.rate));
        std::string noise(encoder.buffer().size(), '\0');
        std::uint32_t state = 1;
        for (char& byte : noise)
            byte = static_cast<char>((state = state * 1664525 + 1013904223) >> 24);
        const Outcome coded = run(*encoder.driver(), {noise, noise});
        EXPECT_EQ(coded.error, "") << row.preset;
        EXPECT_THAT(coded.units, testing::ElementsAre(testing::SizeIs(row.unitSize), testing::SizeIs(row.unitSize)))
            << row.preset;
    }
}

/// Hands out no buffer until it is opened, so that the lanes of a driver stop once they have coded a unit.
class ClosedProvider : public Jovix::Uzo::Implements<IKXBufferProvider> {
public:
    UzoResult QueryBuffer(NIBPtr<IKXMemoryBuffer>& buffer) override
    {
        {
            std::unique_lock lock(m_mutex);
            ++m_waiting;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        }
        return bufferProvider()->QueryBuffer(buffer);
    }

    void awaitWaiting(unsigned count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_waiting >= count; });
    }

    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned m_waiting = 0;
    bool m_open = false;
};

/// A unit of input that counts the copies of itself that are still held.
class CountedUnit : public Jovix::Uzo::Implements<IKXBuffer> {
public:
    CountedUnit(std::string bytes, std::atomic<int>& alive) : m_bytes(std::move(bytes)), m_alive(alive) { ++m_alive; }
    ~CountedUnit() override { --m_alive; }

    const void* ConstPtr() const override { return m_bytes.data(); }
    std::size_t GetBytesUsed() const override { return m_bytes.size(); }

private:
    const std::string m_bytes;
    std::atomic<int>& m_alive;
};

TEST(PictureEncoders, HoldTheInputOfFewPicturesMoreThanTheyHaveLanes)
{
    // Coded units wait for their turn to leave, but the pictures that an encoder has copied, or not yet begun, are the
    // largest buffers of a transcode: a lane keeps none while it codes, and few wait beyond one a lane.
    constexpr unsigned lanes = 8;
    const Offer encoder = encoderOf("prores/apch", *encodeQuery(64, 64, false, r25));
    const auto provider = Jovix::Uzo::makeComponent<ClosedProvider>();
    const auto driver = encoder.driver(0, lanes, provider);
    const std::string picture = numbered(encoder.buffer(), 1);

    std::atomic<int> alive = 0;
    unsigned pushed = 0;
    while (pushed < 4 * lanes && (driver->GetAsyncStatus(0, 0) & IKXTransformDriverSB::AcceptsInput) != 0) {
        driver->PushFrame(Jovix::Uzo::makeComponent<CountedUnit>(picture, alive), UnitBoundary::Ends);
        ++pushed;
    }
    provider->awaitWaiting(lanes);
    EXPECT_GE(pushed, lanes + 1);
    EXPECT_LE(pushed, lanes + lanes / 2);
    EXPECT_EQ(alive, static_cast<int>(pushed - lanes)) << "of " << pushed << " pictures";

    provider->open();
    Outcome coded;
    ASSERT_EQ(driver->Flush(), UzoResult_OK);
    while (driver->GetAsyncStatus(240'000, IKXTransformDriverSB::FlushDone | IKXTransformDriverSB::OutputReady) &
           IKXTransformDriverSB::OutputReady) {
        NIBPtr<IKXMemoryBuffer> unit;
        if (driver->PopFrame(unit) == UzoResult_OK)
            coded.units.emplace_back(static_cast<const char*>(unit->ConstPtr()), unit->GetBytesUsed());
    }
    EXPECT_EQ(coded.units.size(), pushed);
    EXPECT_EQ(alive, 0);
}

/// Flat pictures and noise by turns, on which rate control that remembers the picture before would code differently.
Units flatAndNoisy(const BufferFormat& format, unsigned count)
{
    Units pictures = numberedPictures(format, count);
    std::uint32_t state = 7;
    for (unsigned odd = 1; odd < count; odd += 2)
        for (char& byte : pictures[odd])
            byte = static_cast<char>((state = state * 1664525 + 1013904223) >> 24);
    return pictures;
}

TEST(PictureEncoders, CodeEachPictureAsOneLaneWouldWhereAnyFreeLaneTakesIt)
{
    const struct {
        std::string preset;
        unsigned width, height;
        bool interlaced;
        rational_t rate;
    } rows[] = {
        {"prores/apch", 720, 486, true, r29},
        {"DV/SD/50M", 720, 576, true, r25},
        {"J2K/SD/NTSC", 720, 496, true, r29},
        // VC-3's rate control starts each picture's search from the quantiser that the lane's last picture ended on.
        {"qvx/hd/1258/422", 960, 720, false, r50},
        {"qvx/hr/1274/422", 640, 360, false, r25},
    };
    for (const auto& row : rows) {
        const Offer encoder = encoderOf(row.preset, *encodeQuery(row.width, row.height, row.interlaced, row.rate));
        const Units pictures = flatAndNoisy(encoder.buffer(), 6);
        const Outcome alone = run(*encoder.driver(0, 1), pictures);
        ASSERT_EQ(alone.units.size(), pictures.size()) << row.preset << ": " << alone.error;
        EXPECT_TRUE(run(*encoder.driver(0, 5), pictures).units == alone.units) << row.preset;
    }
}

TEST(PictureEncoders, Vc3CodesNoiseOverTheWholeRangeAsAtLibavcodecsHighestQuantiser)
{
    // The lanes bound the quantiser far below libavcodec's own highest, whose table takes memory and time as each lane
    // opens. Noise over the whole range at the lowest rates takes a coarse quantiser; a bound that cut the search short
    // would fail such a picture or code it otherwise.
    const struct {
        std::string preset;
        unsigned width, height;
        std::string ffmpegOptions;
    } rows[] = {
        {"qvx/hr/1274/422", 640, 360, "-profile:v dnxhr_lb"},
        {"qvx/hd/1258/422", 960, 720, "-b:v 60M"},
    };
    for (const auto& row : rows) {
        const Offer encoder = encoderOf(row.preset, *encodeQuery(row.width, row.height, false, r25));
        ASSERT_TRUE(encoder) << row.preset;
        std::string noise(encoder.buffer().size(), '\0');
        std::uint32_t state = 3;
        for (char& byte : noise)
            byte = static_cast<char>((state = state * 1664525 + 1013904223) >> 24);
        const Outcome coded = run(*encoder.driver(), {noise});
        ASSERT_EQ(coded.units.size(), 1u) << row.preset << ": " << coded.error;
        const std::string size = std::to_string(row.width) + 'x' + std::to_string(row.height);
        EXPECT_TRUE(coded.units[0] == throughFfmpeg("-f rawvideo -pix_fmt yuv422p -s " + size + " -r 25", noise,
                                                    "-c:v " + TestSupport::Ffmpeg::vc3 + ' ' + row.ffmpegOptions +
                                                        " -f " + TestSupport::Ffmpeg::vc3))
            << row.preset;
    }
}

/// A 640x360 picture in planar 4:2:2 whose samples `sample(plane, x, y)` gives.
template <class Sample>
std::string picture640x360(Sample sample)
{
    std::string bytes;
    for (unsigned plane = 0; plane < 3; ++plane)
        for (unsigned y = 0; y < 360; ++y)
            for (unsigned x = 0; x < (plane == 0 ? 640u : 320u); ++x)
                bytes += static_cast<char>(sample(plane, x, y));
    return bytes;
}

/// Blocks of 8 x 8 samples of two levels, as on a chessboard, with lines of `lines(x, y)` swinging 100 above and below.
template <class Lines>
std::string stripedBlocks(Lines lines)
{
    return picture640x360([lines](unsigned plane, unsigned x, unsigned y) {
        const int block = (x / 8 + y / 8) % 2, swing = lines(x, y) ? 100 : -100;
        return plane == 0 ? 100 + 55 * block + swing : plane == 1 ? 155 - 55 * block + swing : 100 + 55 * block - swing;
    });
}

TEST(PictureEncoders, Vc3CodesWhatLibavcodecCodesSoundlyAtItsHighestQuantiserAndRefusesTheRest)
{
    // libavcodec keeps a macroblock's quantiser in a byte. Horizontal lines fit at 243, which the search, stepping up
    // from the 25 of the faint noise before, steps over (from 235 to 256); vertical ones fit only at 264, which
    // libavcodec would code at its low byte, past the unit's size.
    std::uint32_t state = 3;
    const std::string faintNoise = picture640x360([&state](unsigned, unsigned, unsigned) {
        state = state * 1664525 + 1013904223;
        return 98 + (state >> 24) * 60 / 256;
    });
    const std::string horizontalLines = stripedBlocks([](unsigned, unsigned y) { return y % 2 != 0; });
    const std::string verticalLines = stripedBlocks([](unsigned x, unsigned) { return x % 2 != 0; });

    const Offer encoder = encoderOf("qvx/hr/1274/422", *encodeQuery(640, 360, false, r25));
    ASSERT_TRUE(encoder);
    const Units sound{faintNoise, horizontalLines};
    const Outcome coded = run(*encoder.driver(0, 1), sound);
    ASSERT_EQ(coded.units.size(), sound.size()) << coded.error;
    EXPECT_TRUE(joined(coded.units) == throughFfmpeg("-f rawvideo -pix_fmt yuv422p -s 640x360 -r 25", joined(sound),
                                                     "-c:v " + TestSupport::Ffmpeg::vc3 + " -profile:v dnxhr_lb " +
                                                         "-threads 1 -f " + TestSupport::Ffmpeg::vc3));

    const Outcome refused = run(*encoder.driver(0, 1), {faintNoise, verticalLines});
    EXPECT_EQ(refused.units.size(), 1u);
    EXPECT_THAT(refused.error, HasSubstr("too detailed for VC-3 ID 1274"));
}

/// Holds the first buffer that is asked for until it is let go, and counts all that are asked for.
class StallingProvider : public Jovix::Uzo::Implements<IKXBufferProvider> {
public:
    UzoResult QueryBuffer(NIBPtr<IKXMemoryBuffer>& buffer) override
    {
        {
            std::unique_lock lock(m_mutex);
            const bool first = m_queries++ == 0;
            m_changed.notify_all();
            if (first)
                m_changed.wait(lock, [this] { return m_released; });
        }
        return bufferProvider()->QueryBuffer(buffer);
    }

    /// False if fewer were asked for within a time far beyond what coding them takes.
    bool awaitQueries(unsigned count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(2), [&] { return m_queries >= count; });
    }

    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    unsigned queries()
    {
        const std::lock_guard lock(m_mutex);
        return m_queries;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned m_queries = 0;
    bool m_released = false;
};

struct NamedPreset {
    const char* name;
    const char* preset;
};

void PrintTo(const NamedPreset& named, std::ostream* out)
{
    *out << named.preset;
}

class HeldLane : public testing::TestWithParam<NamedPreset> {};

TEST_P(HeldLane, LeavesTheOtherLanesAtWork)
{
    constexpr unsigned lanes = 4;
    const Offer encoder = encoderOf(GetParam().preset, *encodeQuery(256, 144, false, r25));
    ASSERT_TRUE(encoder);
    const auto provider = Jovix::Uzo::makeComponent<StallingProvider>();
    const auto driver = encoder.driver(0, lanes, provider);
    const Units pictures = numberedPictures(encoder.buffer(), 4 * lanes);

    unsigned pushed = 0;
    bool codedByOthers = true;
    while (codedByOthers && pushed < pictures.size() &&
           (driver->GetAsyncStatus(0, 0) & IKXTransformDriverSB::AcceptsInput) != 0) {
        push(*driver, pictures[pushed], UnitBoundary::Ends);
        ++pushed;
        // Lanes that take units in turn would leave those of the held lane waiting, and run out of room sooner.
        codedByOthers = provider->awaitQueries(pushed);
    }
    provider->release();
    EXPECT_TRUE(codedByOthers) << "after " << pushed << " pictures";
    EXPECT_GE(pushed, 2 * lanes - 1);

    Outcome coded;
    ASSERT_EQ(driver->Flush(), UzoResult_OK);
    while (driver->GetAsyncStatus(240'000, IKXTransformDriverSB::FlushDone | IKXTransformDriverSB::OutputReady) &
           IKXTransformDriverSB::OutputReady) {
        NIBPtr<IKXMemoryBuffer> unit;
        if (driver->PopFrame(unit) == UzoResult_OK)
            coded.units.emplace_back(static_cast<const char*>(unit->ConstPtr()), unit->GetBytesUsed());
    }
    EXPECT_TRUE(coded.units == run(*encoder.driver(0, 1), {pictures.begin(), pictures.begin() + pushed}).units);
}

INSTANTIATE_TEST_SUITE_P(PictureEncoders, HeldLane,
                         testing::Values(NamedPreset{"ProRes", "prores/apch"}, NamedPreset{"Vc3", "qvx/hr/1274/422"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A caller told to stop abandons the stream from another thread. Its wait must end at once, and the lanes must begin
// nothing more: each finishes only the picture in hand, so that the stop takes no longer than one picture.
TEST(PictureEncoders, AnAbandonedStreamEndsTheWaitForItAndBeginsNoFurtherPicture)
{
    // IMX lanes take pictures in turn: the held lane has the first and the third waiting for it.
    const Offer encoder = encoderOf("m2v/imx/30", *encodeQuery(720, 608, true, r25));
    ASSERT_TRUE(encoder);
    const auto provider = Jovix::Uzo::makeComponent<StallingProvider>();
    NIBPtr<IKXTransformDriverSB> driver = encoder.driver(0, 2, provider);
    const Units pictures = numberedPictures(encoder.buffer(), 8);
    unsigned pushed = 0;
    while (pushed < pictures.size() && (driver->GetAsyncStatus(0, 0) & IKXTransformDriverSB::AcceptsInput) != 0)
        push(*driver, pictures[pushed++], UnitBoundary::Ends);
    ASSERT_EQ(pushed, 4u);
    ASSERT_TRUE(provider->awaitQueries(3)) << "the other lane coded nothing";

    // The first picture is held, so nothing comes out.
    std::atomic<bool> waitEnded = false;
    std::thread waiter([&] {
        driver->GetAsyncStatus(240'000, IKXTransformDriverSB::OutputReady);
        waitEnded = true;
    });
    driver->Abandon();
    waiter.join();
    EXPECT_TRUE(waitEnded);
    EXPECT_NE(driver->GetAsyncStatus(0, 0) & IKXTransformDriverSB::Error, 0u);
    push(*driver, pictures[pushed], UnitBoundary::Ends);

    // Once the held picture is done its lane ends, as the other has: neither the held lane's third picture nor the one
    // pushed after is begun. What was done before can still be had.
    provider->release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (TestSupport::threadsNamed("vt-pic-encode") != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // A lane hands its instance to a thread of its own to end, which bears the lane's name until it names itself; the
    // count may miss it as the lane leaves, and find it at once after.
    waitForInstancesEnding();
    EXPECT_EQ(TestSupport::threadsNamed("vt-pic-encode"), 0u) << "a lane is still there";
    EXPECT_EQ(provider->queries(), 3u);
    NIBPtr<IKXMemoryBuffer> first;
    EXPECT_EQ(driver->PopFrame(first), UzoResult_OK);
}

/// The idr_pic_id of each slice of an AVC stream, as ffmpeg reads them.
std::vector<unsigned> tracedIdrPicIds(const std::string& stream)
{
    const TestSupport::TempDirectory folder;
    TestSupport::writeFile(folder.file("in.h264"), stream);
    std::istringstream trace(
        TestSupport::outputOf("ffmpeg -f h264 -i " + TestSupport::shellQuoted(folder.file("in.h264")) +
                              " -c copy -bsf:v trace_headers -f null - 2>&1 | awk '/ idr_pic_id /{print $NF}'"));
    std::vector<unsigned> ids;
    for (unsigned id = 0; trace >> id;)
        ids.push_back(id);
    return ids;
}

TEST(PictureEncoders, AvcIntraPicturesCodedSideBySideMakeOneValidStream)
{
    // Each lane's encoder counts only its own pictures, yet neighbours in the stream must differ in idr_pic_id. Above
    // 1080 lines a lane's frame threads give most pictures back only after later ones, which must still leave in their
    // places.
    const struct {
        const char* preset;
        unsigned width, height;
        Scan scan;
        unsigned frames, threads, slicesPerFrame;
        std::size_t unitSize;
    } rows[] = {
        {"AVC/Intra/HD/100/RP2027", 1920, 1080, Scan::TopFieldFirst, 14, 6, 10, 568'832},
        {"AVC/Intra/4K/300/XAVC/CBG", 3840, 2160, Scan::Progressive, 8, 6, 8, 1'260'032},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.preset);
        const Offer encoder =
            encoderOf(row.preset, *encodeQuery(row.width, row.height, row.scan != Scan::Progressive, r25));
        const Units pictures = numberedPictures(encoder.buffer(), row.frames);
        const Outcome coded = run(*encoder.driver(0, row.threads), pictures);
        ASSERT_EQ(coded.units.size(), row.frames) << coded.error;
        EXPECT_THAT(coded.units, testing::Each(testing::SizeIs(row.unitSize)));
        EXPECT_TRUE(run(*encoder.driver(0, row.threads), pictures).units == coded.units)
            << "the stream differs between runs";

        const std::string stream = joined(coded.units);
        const std::vector<unsigned> ids = tracedIdrPicIds(stream);
        ASSERT_EQ(ids.size(), row.frames * row.slicesPerFrame);
        for (unsigned frame = 0; frame < row.frames; ++frame) {
            const auto slices = ids.begin() + frame * row.slicesPerFrame;
            EXPECT_EQ(std::count(slices, slices + row.slicesPerFrame, *slices), row.slicesPerFrame)
                << "frame " << frame;
            if (frame > 0) {
                EXPECT_NE(*slices, *(slices - 1)) << "frame " << frame;
            }
        }
        const BufferFormat shown{yuv422_10.layout, row.width, row.height, row.scan};
        const Units seen = split(throughFfmpeg("-f h264", stream, "-f rawvideo -pix_fmt yuv422p10le"), shown.size());
        ASSERT_EQ(seen.size(), row.frames);
        for (unsigned frame = 0; frame < row.frames; ++frame)
            EXPECT_GT(psnr(seen[frame], converted(pictures[frame], encoder.buffer(), shown), shown.layout), 38)
                << "frame " << frame;
    }
}

TEST(PictureEncoders, AvcIntraLanesHoldNoMoreOnAMachineOfManyCpusThanOnFifteen)
{
    // Each lane of x264, and each of its frame threads, holds tens of MiB: four lanes of four frame threads at 1080
    // lines, and five of three above, are what a transcode holds under 1.5 GiB, and more CPUs must not take it
    // further. A lane of one thread gives each picture back at once, which a frame thread more would not.
    struct Case {
        unsigned cpus;
        unsigned height;
        LaneLayout layout;
    };
    constexpr Case cases[] = {
        {1, 1080, {1, 1, 1}},  {2, 1080, {1, 2, 3}},  {4, 1080, {2, 3, 4}},  {15, 1080, {4, 3, 4}},
        {16, 1080, {4, 3, 4}}, {32, 1080, {4, 3, 4}}, {64, 1080, {4, 3, 4}}, {128, 1080, {4, 3, 4}},
        {1, 2160, {1, 1, 1}},  {2, 2160, {1, 2, 2}},  {4, 2160, {2, 3, 3}},  {15, 2160, {5, 3, 3}},
        {16, 2160, {5, 3, 3}}, {32, 2160, {5, 3, 3}}, {64, 2160, {5, 3, 3}}, {128, 2160, {5, 3, 3}},
    };
    for (const Case& c : cases) {
        CodedPictureFormat format;
        format.codec = PictureCodec::AvcIntra;
        format.width = c.height == 1080 ? 1920 : 3840;
        format.height = c.height;
        const LaneLayout layout = laneLayout(planPictureEncoding({}, format), c.cpus);
        EXPECT_EQ(layout.lanes, c.layout.lanes) << c.cpus << " CPUs, " << c.height << " lines";
        EXPECT_EQ(layout.threadsPerLane, c.layout.threadsPerLane) << c.cpus << " CPUs, " << c.height << " lines";
        EXPECT_EQ(layout.threadsPerInstance, c.layout.threadsPerInstance)
            << c.cpus << " CPUs, " << c.height << " lines";
    }
}

/// Notes, on each thread that asks for an output buffer, its name and how many threads of the process share it.
class ThreadNameProvider : public Jovix::Uzo::Implements<IKXBufferProvider> {
public:
    UzoResult QueryBuffer(NIBPtr<IKXMemoryBuffer>& buffer) override
    {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        const unsigned sharing = TestSupport::threadsNamed(name);
        const std::lock_guard lock(m_mutex);
        m_seen.emplace_back(name, sharing);
        return bufferProvider()->QueryBuffer(buffer);
    }

    std::vector<std::pair<std::string, unsigned>> seen()
    {
        const std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::string, unsigned>> m_seen;
};

/// Keeps each unit that a transform gives.
class CollectedUnits final : public UnitOutput {
public:
    MutableBytes allocate(std::size_t size) override
    {
        m_units.emplace_back(size, '\0');
        return {reinterpret_cast<std::uint8_t*>(m_units.back().data()), size};
    }

    void commit(std::size_t used) override { m_units.back().resize(used); }

    const Units& units() const { return m_units; }

private:
    Units m_units;
};

/// The gradient of `numbered` with a little noise on every sample: flat pictures fit at the finest quantiser and noise
/// fills its slices at the coarsest, but the slices of this one a rate control has to place between the two.
std::string lightlyNoisy(const BufferFormat& format)
{
    const OrderTraits& traits = format.layout.traits();
    const BufferFormat floats{{*planarOrder(traits.model, 1, 1, traits.hasAlpha()), SampleType::Float},
                              format.width,
                              format.height,
                              format.scan};
    std::string bytes = numbered(floats, 0);
    std::uint32_t state = 11;
    for (std::size_t at = 0; at + sizeof(float) <= bytes.size(); at += sizeof(float)) {
        float sample;
        std::memcpy(&sample, bytes.data() + at, sizeof sample);
        sample += static_cast<float>((state = state * 1664525 + 1013904223) >> 24) / 255.0f * 0.06f - 0.03f;
        std::memcpy(bytes.data() + at, &sample, sizeof sample);
    }
    return converted(bytes, floats, format);
}

TEST(PictureEncoders, ProResCodesEachPictureAsOneThreadWouldOnTheThreadsOfItsLane)
{
    // Each lane gives its ProRes instance more threads than it counts, which must not change a byte.
    CodedPictureFormat format;
    format.codec = PictureCodec::ProRes;
    format.variant = Variant::HighQuality;
    format.sampling.depth = 10;
    format.width = 720;
    format.height = 486;
    format.scan = Scan::TopFieldFirst;
    format.rate = FrameRate(30000, 1001);
    const BufferFormat source = format.buffer(format.sampling.codecLayout());
    Units pictures = flatAndNoisy(source, 2);
    pictures.push_back(lightlyNoisy(source));
    const TransformPlan plan = planPictureEncoding(source, format);
    ASSERT_GT(plan.instanceThreadsPerLaneThread, 1u);

    const auto coded = [&](unsigned threads) {
        CollectedUnits output;
        const auto transform = plan.create(threads);
        for (std::uint64_t index = 0; index < pictures.size(); ++index)
            transform->process({reinterpret_cast<const std::uint8_t*>(pictures[index].data()), pictures[index].size()},
                               index, output);
        transform->drain(output);
        return output.units();
    };
    const Units alone = coded(1);
    ASSERT_EQ(alone.size(), pictures.size());
    for (const unsigned threads : {plan.instanceThreadsPerLaneThread, 5u})
        EXPECT_TRUE(coded(threads) == alone) << threads << " threads";

    // A pipeline of one lane codes its pictures beside as many threads of the lane's name as the plan gives.
    const Offer encoder = encoderOf("prores/apch", *encodeQuery(720, 486, true, r29));
    const auto provider = Jovix::Uzo::makeComponent<ThreadNameProvider>();
    const Outcome piped = run(*encoder.driver(0, 1, provider), numberedPictures(encoder.buffer(), 2));
    ASSERT_EQ(piped.units.size(), 2u) << piped.error;
    ASSERT_EQ(provider->seen().size(), 2u);
    for (const auto& [name, sharing] : provider->seen())
        EXPECT_EQ(sharing, plan.instanceThreadsPerLaneThread) << name;
}

/// Takes units until the first has come, and then stands for a stream that has been abandoned.
class AbandonedOnceGiven final : public UnitOutput {
public:
    MutableBytes allocate(std::size_t size) override
    {
        m_unit.assign(size, '\0');
        return {reinterpret_cast<std::uint8_t*>(m_unit.data()), size};
    }

    void commit(std::size_t) override { ++given; }
    bool isAbandoned() const override { return given > 0; }

    std::size_t given = 0;

private:
    std::string m_unit;
};

TEST(PictureEncoders, ALongGopEncoderCodesNothingMoreOfWhatItHoldsForAStreamThatIsAbandoned)
{
    // x264 holds the pictures that it looks ahead at, and codes each as the end of the stream takes it from there:
    // after a cancel, no one wants them.
    CodedPictureFormat format;
    format.codec = PictureCodec::AvcLongGop;
    format.sampling.vertical = 2;
    format.width = 320;
    format.height = 240;
    format.scan = Scan::Progressive;
    format.rate = FrameRate(25);
    format.bitRate = 2'000'000;
    const BufferFormat source = format.buffer(format.sampling.codecLayout());
    const Units pictures = numberedPictures(source, 20);
    const auto transform = planPictureEncoding(source, format).create(2);
    AbandonedOnceGiven output;
    for (std::uint64_t index = 0; index < pictures.size(); ++index)
        transform->process({reinterpret_cast<const std::uint8_t*>(pictures[index].data()), pictures[index].size()},
                           index, output);
    ASSERT_EQ(output.given, 0u) << "the encoder holds none back";
    transform->drain(output);
    EXPECT_EQ(output.given, 1u);
}

TEST(PictureEncoders, CodeOnThreadsNamedForTheirWorkAsDoTheThreadsOfTheirOwn)
{
    // A benchmark tells the encoder's CPU from the rest of a job's by these names. x264 starts the frame threads of a
    // long-GOP stream from the lane's, whose name they take.
    constexpr unsigned frameThreads = 2;
    const Offer encoder = encoderOf("avc/hiresproxy/LB", *encodeQuery(640, 360, false, r25));
    const auto provider = Jovix::Uzo::makeComponent<ThreadNameProvider>();
    const Outcome coded = run(*encoder.driver(0, frameThreads, provider), numberedPictures(encoder.buffer(), 3));
    ASSERT_EQ(coded.units.size(), 3u) << coded.error;
    ASSERT_EQ(provider->seen().size(), 3u);
    for (const auto& [name, sharing] : provider->seen()) {
        EXPECT_EQ(name, "vt-pic-encode");
        EXPECT_GE(sharing, 1 + frameThreads);
    }
}

TEST(PictureEncoders, StartNoMoreLanesThanTheCpusThatTheyMayRunOn)
{
    // A job held to a few of the machine's CPUs, by taskset or a container's cpuset, gains nothing from more lanes,
    // which would only take turns and each hold a coder. D-10's pictures are dealt to the lanes in turn, so every
    // lane that there is starts.
    const Offer encoder = encoderOf("m2v/imx/40", *encodeQuery(720, 608, true, r25));
    constexpr unsigned asked = 8;
    const Units pictures = numberedPictures(encoder.buffer(), asked);
    for (const unsigned wanted : {1u, 2u}) {
        TestSupport::runOnCpus(wanted, [&](unsigned cpus) {
            const auto driver = encoder.driver(0, asked);
            const Outcome coded = run(*driver, pictures);
            ASSERT_EQ(coded.units.size(), asked) << coded.error;
            EXPECT_EQ(TestSupport::threadsNamed("vt-pic-encode"), cpus) << "held to " << cpus << " CPUs";
        });
    }
}

TEST(PictureEncoders, IecDvIsNotMarkedAsDvBased)
{
    EXPECT_EQ(encodeOne("IEC-DV/SD/25M", *encodeQuery(720, 480, true, r29)).at(12'004) & 7, 0);
    EXPECT_EQ(encodeOne("DV/SD/25M", *encodeQuery(720, 480, true, r29)).at(12'004) & 7, 1);
}

TEST(PictureEncoders, D10TimecodesCountOnAcrossThreads)
{
    const Offer encoder = encoderOf("m2v/imx/40", *encodeQuery(720, 608, true, r25));
    const std::string stream = joined(run(*encoder.driver(0, 2), numberedPictures(encoder.buffer(), 3)).units);
    EXPECT_EQ(probe("-f mpegvideo", stream, "frame_side_data=timecode"), "00:00:00:00\n00:00:00:01\n00:00:00:02\n");
}

TEST(PictureEncoders, OpenGopsHaveAnIdrPictureAsOftenAsAsked)
{
    const auto query = encodeQuery(128, 96, false, r25);
    kxdict_set<std::uint32_t>(query, "idr_frequency", 2);
    const Offer encoder = encoderOf("avc/hiresproxy/LB", *query);
    const Units units = run(*encoder.driver(), numberedPictures(encoder.buffer(), 40)).units;
    std::string starts;
    for (const std::string& unit : units) {
        EXPECT_EQ(unit.substr(0, 5), std::string("\0\0\0\1\x09", 5));
        if (unit.find(std::string("\0\0\1\x67", 4)) != std::string::npos)
            starts += unit.find(std::string("\0\0\1\x65", 4)) != std::string::npos ? "IDR " : "I ";
    }
    EXPECT_EQ(starts, "IDR I IDR I ");
}

/// The byte that follows the start code of an MPEG-2 group of pictures' header.
constexpr std::uint8_t mpeg2GroupHeader = 0xB8;

/// The places of the start codes of an MPEG-2 or AVC stream, each with the byte that follows it.
std::vector<std::pair<std::size_t, std::uint8_t>> startCodes(const std::string& stream)
{
    std::vector<std::pair<std::size_t, std::uint8_t>> found;
    for (std::size_t at = stream.find(std::string("\0\0\1", 3)); at != std::string::npos && at + 3 < stream.size();
         at = stream.find(std::string("\0\0\1", 3), at + 3))
        found.emplace_back(at, static_cast<std::uint8_t>(stream[at + 3]));
    return found;
}

TEST(PictureEncoders, IntraClassesHaveTheSlicesByWhichReadersTellTheirMakers)
{
    const struct {
        std::string preset;
        unsigned slices;
        std::size_t firstSlice; ///< Where its four-byte start code begins; 0 for anywhere.
        bool seiAllowed;
    } classes[] = {
        {"AVC/Intra/HD/100/RP2027", 10, 0, true},
        {"AVC/Intra/HD/100/XAVC/CBG", 8, 9728, false},
    };
    for (const auto& row : classes) {
        unsigned slices = 0;
        std::size_t firstSlice = 0;
        bool sei = false;
        for (const auto& [at, header] : startCodes(encodeOne(row.preset, *encodeQuery(1920, 1080, true, r25)))) {
            const unsigned type = header & 0x1F;
            if (type == 1 || type == 5)
                firstSlice = slices++ == 0 ? at - 1 : firstSlice;
            sei = sei || type == 6;
        }
        EXPECT_EQ(slices, row.slices) << row.preset;
        if (row.firstSlice != 0) {
            EXPECT_EQ(firstSlice, row.firstSlice) << row.preset;
        }
        if (!row.seiAllowed) {
            EXPECT_FALSE(sei) << row.preset;
        }
    }
}

TEST(PictureEncoders, LongGopMpeg2StartsEveryGopWithASequenceHeaderAndClosesOnlyTheFirst)
{
    constexpr std::uint8_t sequenceHeader = 0xB3, sequenceEnd = 0xB7, groupHeader = 0xB8;
    const Offer encoder = encoderOf("m2v/xdcam/hd/25", *encodeQuery(1440, 1080, true, r25));
    const Units units = run(*encoder.driver(), numberedPictures(encoder.buffer(), 26)).units;
    ASSERT_EQ(units.size(), 26u);
    std::string gops;
    for (const std::string& unit : units) {
        const auto codes = startCodes(unit);
        ASSERT_FALSE(codes.empty());
        for (const auto& [at, code] : codes) {
            EXPECT_NE(code, sequenceEnd);
            if (code == groupHeader && at + 8 <= unit.size())
                gops += (unit[at + 7] & 0x40) != 0 ? "closed " : "open ";
        }
        const bool startsGop =
            std::any_of(codes.begin(), codes.end(), [](auto code) { return code.second == groupHeader; });
        EXPECT_EQ(codes.front().second == sequenceHeader, startsGop);
    }
    EXPECT_EQ(gops, "closed open open ");
}

TEST(PictureEncoders, SignalTheColoursOfTheQuery)
{
    const auto query = encodeQuery(320, 180, false, r25);
    query->SetString("color_primaries", "2020");
    query->SetString("transfer_characteristic", "PQ");
    query->SetString("coding_equations", "2020");
    const std::string entries = "frame=color_space,color_primaries,color_transfer";
    EXPECT_EQ(probe("-f h264", encodeOne("avc/hiresproxy/SQ", *query), entries), "bt2020nc,bt2020,smpte2084\n");
    EXPECT_EQ(probeFamily(proRes, encodeOne("prores/apcn", *query), entries), "bt2020nc,bt2020,smpte2084\n");
}

TEST(PictureEncoders, RefuseWhatAPresetCannotCode)
{
    EXPECT_FALSE(encoderOf("qvx/hd/1260/422", *encodeQuery(1440, 1080, true, r25)));
    EXPECT_FALSE(encoderOf("qvx/hd/1235/422", *encodeQuery(720, 576, false, r25)));
    EXPECT_FALSE(encoderOf("qvx/hr/1272/422", *encodeQuery(128, 96, false, r25)));
    EXPECT_FALSE(encoderOf("m2v/imx/50", *encodeQuery(720, 608, true, r29)));
    EXPECT_FALSE(encoderOf("AVC/Intra/HD/100/RP2027", *encodeQuery(1920, 1080, false, r24)));
    EXPECT_FALSE(encoderOf("prores/apch", *encodeQuery(0, 0, false, r25)));
    EXPECT_FALSE(encoderOf("prores/apch", *encodeQuery(64, 64, false, {25, 0})));
    EXPECT_FALSE(encoderOf("unknown", *encodeQuery(1920, 1080, false, r25)));
}

TEST(PictureEncoders, OfferTheDepthOfTheDescriptionBesideTheirOwn)
{
    // A chain may not pass through fewer bits than source and target both describe.
    const auto query = encodeQuery(1280, 720, false, r50);
    kxdict_set<std::uint32_t>(query, "color_depth", 10);
    const Offer encoder = encoderOf("DV/HD/100", *query);
    std::string codes;
    for (const auto& format : encoder.formats)
        codes +=
            fourccText(kxnode_get_value<kxfourcc_t>(format->FindChild(node_uncompressed_video), uncv_pixel_format)) +
            ' ';
    EXPECT_EQ(codes, "yu16 2vuy X2A6 HW16 ");
}

TEST(PictureEncoders, TakeBytesForADeeperCodecAndWidenThemAsAFilterWould)
{
    // Decoded bytes then go to the encoder without a filter's step, which would copy every picture once more.
    const Offer encoder = encoderOf("AVC/Intra/HD/100/RP2027", *encodeQuery(1920, 1080, true, r25));
    const BufferFormat deep = encoder.buffer();
    std::size_t bytes = 0;
    while (bytes < encoder.formats.size() && (encoder.buffer(bytes).layout != yuv422.layout ||
                                              encoder.buffer(bytes).separateFields != deep.separateFields))
        ++bytes;
    ASSERT_LT(bytes, encoder.formats.size()) << "no offer of bytes";

    const Units narrow = numberedPictures(encoder.buffer(bytes), 2);
    Units wide;
    for (const std::string& picture : narrow)
        wide.push_back(converted(picture, encoder.buffer(bytes), deep));
    const Outcome coded = run(*encoder.driver(bytes, 1), narrow);
    ASSERT_EQ(coded.units.size(), narrow.size()) << coded.error;
    EXPECT_TRUE(coded.units == run(*encoder.driver(0, 1), wide).units);
}

TEST(UncompressedCodecs, QvxUncompressedGivesEverySampleBack)
{
    for (const std::string kind :
         {"rgb/8", "rgb/10", "rgb/12", "rgb/16", "rgb/s2_14", "float/rgb/16", "float/rgb/32", "rgba/8", "rgba/16",
          "yuv/420/8", "yuv/420/12", "float/yuv/420/16", "yuv/422/10", "yuv/422/s2_14", "float/yuv/422/32", "yuv/444/8",
          "yuv/444/16", "yuva/4224/8", "yuva/4444/16"}) {
        const Offer encoder = encoderOf("QvxUncompressed/" + kind, *encodeQuery(64, 16, true, r25));
        ASSERT_TRUE(encoder) << kind;
        const Units pictures = numberedPictures(encoder.buffer(), 2);
        const std::string item = std::string("\x04\x01\x02\x02\x03\x07") + (kind.ends_with("14") ? '\2' : '\1');
        const Offer decoder = decoderOf(*identifyQuery(item, encoder.buffer()));
        EXPECT_TRUE(run(*decoder.driver(), run(*encoder.driver(), pictures).units).units == pictures) << kind;
    }
}

TEST(UncompressedCodecs, AcesFramesAreOpenExrFiles)
{
    const Offer encoder = encoderOf("aces/rgba", *encodeQuery(64, 16, false, r24));
    const Units pictures = numberedPictures(encoder.buffer(), 1);
    const Units coded = run(*encoder.driver(), pictures).units;
    EXPECT_THAT(coded.at(0), HasSubstr("acesImageContainerFlag"));

    BufferFormat floats{{Order::RgbaPlanar, SampleType::Float}, 64, 16};
    const Units planes = split(converted(pictures[0], encoder.buffer(), floats), floats.size() / 4);
    EXPECT_TRUE(throughFfmpeg("-f exr_pipe", coded[0], "-f rawvideo -pix_fmt gbrapf32le") ==
                planes[1] + planes[2] + planes[0] + planes[3]);
    EXPECT_TRUE(
        run(*decoderOf(*identifyQuery("\x04\x01\x02\x02\x03\x04\x02", encoder.buffer())).driver(), coded).units ==
        pictures);
}

TEST(PictureDecoders, DamageIsAnErrorAndNeverAMissingPicture)
{
    const struct {
        std::string preset;
        std::string item;
        unsigned width, height;
        bool interlaced = false;
    } streams[] = {
        {"avc/hiresproxy/HQ", avcLong.item, 320, 180},
        {"m2v/xdcam/ex/35", mpeg2.item, 1280, 720},
        {"qvx/hr/1273/422", vc3.item, 320, 180},
        {"prores/apcn", proRes.item, 320, 180},
        {"DV/SD/50M", dv.item, 720, 576, true},
        {"m2v/imx/30", d10.item, 720, 608, true},
        {"jfif/vcid103", jfif.item, 720, 592},
        {"J2K/SD/PAL", j2k.item, 720, 592},
        {"QvxUncompressed/yuv/422/8", "\x04\x01\x02\x02\x03\x07\x01", 320, 180},
        {"aces/rgb", "\x04\x01\x02\x02\x03\x04\x01", 320, 180},
    };
    for (const auto& stream : streams) {
        const Offer encoder =
            encoderOf(stream.preset, *encodeQuery(stream.width, stream.height, stream.interlaced, r25));
        const Units coded = run(*encoder.driver(), numberedPictures(encoder.buffer(), 2)).units;
        const Offer decoder = decoderOf(*identifyQuery(stream.item, encoder.buffer()));
        ASSERT_EQ(coded.size(), 2u) << stream.preset;
        const std::string cut =
            coded[1].substr(0, std::min(coded[1].find(std::string(64, '\0'), 1000), coded[1].size()) / 2);
        for (const std::string& damaged : {cut, std::string(coded[1].size(), 'x')})
            EXPECT_NE(run(*decoder.driver(), {coded[0], damaged}).error, "") << stream.preset << ' ' << damaged.size();
    }
}

TEST(PictureDecoders, SayThatALongGopMpeg2StreamStartsWithoutItsSequenceHeader)
{
    const Offer encoder = encoderOf("m2v/xdcam/ex/35", *encodeQuery(1280, 720, false, r25));
    Units coded = run(*encoder.driver(), numberedPictures(encoder.buffer(), 3)).units;
    ASSERT_EQ(coded.size(), 3u);
    const auto codes = startCodes(coded[0]);
    const auto group =
        std::find_if(codes.begin(), codes.end(), [](auto code) { return code.second == mpeg2GroupHeader; });
    ASSERT_NE(group, codes.end());
    const Offer decoder = decoderOf(*identifyQuery(mpeg2.item, encoder.buffer()));
    EXPECT_EQ(run(*decoder.driver(), coded).error, "");

    // As the first unit of a cut at a GOP that did not repeat it.
    coded[0].erase(0, group->first);
    EXPECT_THAT(run(*decoder.driver(), coded).error,
                testing::HasSubstr("The stream does not start with a sequence header"));
}

TEST(PictureDecoders, NameTheDamagedUnitThoughTheyDecodeAUnitAhead)
{
    const Offer encoder = encoderOf("m2v/xdcam/ex/35", *encodeQuery(1280, 720, false, r25));
    const Units coded = run(*encoder.driver(), numberedPictures(encoder.buffer(), 6)).units;
    ASSERT_EQ(coded.size(), 6u);
    const Offer decoder = decoderOf(*identifyQuery(mpeg2.item, encoder.buffer()));
    // The last is decoded as the stream is drained.
    for (const std::size_t damagedUnit : {std::size_t{2}, coded.size() - 1}) {
        Units damaged = coded;
        std::string& unit = damaged[damagedUnit];
        std::fill(unit.begin() + static_cast<std::ptrdiff_t>(unit.size() / 2), unit.end(), '\xFF');
        EXPECT_THAT(run(*decoder.driver(), damaged).error,
                    HasSubstr("Edit unit " + std::to_string(damagedUnit) + " of the codec's input: "));
    }
}

TEST(PictureDecoders, DecodeLongGopStreamsOnTheLanesThreadWhereTheSystemRefusesTheOneThatDecodesAhead)
{
    // The refusal failed the stream as "Edit unit 0 of the codec's input: Resource temporarily unavailable", as if
    // the first picture were damaged, though the lane's own thread can decode every unit. libavcodec does without
    // the slice threads that it cannot have, but opens no AVC decoder whose frame threads it cannot have: that one
    // must be opened again on one thread.
    const struct {
        const char* preset;
        const Family& family;
        PictureCodec codec;
        unsigned threads;
    } streams[] = {
        {"m2v/xdcam/ex/35", mpeg2, PictureCodec::Mpeg2, 2},
        {"AVC/Panasonic/G12", avcLong, PictureCodec::AvcLongGop, 3},
    };
    for (const auto& [preset, family, codec, threads] : streams) {
        SCOPED_TRACE(preset);
        const Offer encoder = encoderOf(preset, *encodeQuery(1280, 720, false, r50));
        const Units coded = run(*encoder.driver(), numberedPictures(encoder.buffer(), 6)).units;
        ASSERT_EQ(coded.size(), 6u);
        const Offer decoder = decoderOf(*identifyQuery(family.item, encoder.buffer()));
        const Outcome threaded = run(*decoder.driver(), coded);
        ASSERT_EQ(threaded.units.size(), coded.size()) << threaded.error;

        CodedPictureFormat format;
        format.codec = codec;
        const auto transform = planPictureDecoding(format, decoder.buffer()).create(threads);
        CollectedUnits output;
        {
            const TestSupport::ThreadsRefused refused;
            for (std::uint64_t index = 0; index < coded.size(); ++index)
                transform->process({reinterpret_cast<const std::uint8_t*>(coded[index].data()), coded[index].size()},
                                   index, output);
            transform->drain(output);
        }
        EXPECT_TRUE(output.units() == threaded.units);
    }
}

TEST(PictureEncoders, SayThatTheProcessIsAtItsLimitWhereTheSystemRefusesTheirThreads)
{
    // x264 gives no reason where its frame threads are refused: a transcode to AVC-Intra failed as "Edit unit 0 of the
    // codec's input: The codec cannot be opened: Generic error in an external library.", as if a picture were at fault.
    CodedPictureFormat format;
    format.codec = PictureCodec::AvcIntra;
    format.variant = Variant::Rp2027;
    format.sampling.depth = 10;
    format.width = 1920;
    format.height = 1080;
    format.scan = Scan::TopFieldFirst;
    format.rate = FrameRate(25);
    format.bitRate = 100'000'000;
    const TransformPlan plan = planPictureEncoding(format.buffer(format.sampling.codecLayout()), format);
    ASSERT_NO_THROW(plan.create(3));

    const TestSupport::ThreadsRefused refused;
    try {
        plan.create(3);
        ADD_FAILURE() << "x264 opened on three threads that the system refused";
    } catch (const LimitReached& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("encoder cannot have its 3 threads"));
    }
    EXPECT_NO_THROW(plan.create(1));
}

TEST(PictureDecoders, DamageAnywhereEndsInAnErrorOrInEveryPicture)
{
    // Damage that still parses may decode; what must never happen is a crash or a picture that goes missing.
    const struct {
        std::string preset;
        std::string item;
        unsigned width, height;
        bool interlaced = false;
    } streams[] = {
        {"avc/hiresproxy/HQ", avcLong.item, 320, 180},
        {"AVC/Intra/HD/50/RP2027", avcIntra.item, 960, 720},
        {"m2v/xdcam/ex/35", mpeg2.item, 1280, 720},
        {"m2v/imx/30", d10.item, 720, 608, true},
        {"qvx/hr/1273/422", vc3.item, 320, 180},
        {"prores/ap4h", proRes4444.item, 320, 180},
        {"DV/SD/25M", dv.item, 720, 576, true},
        {"jfif/vcid75", jfif.item, 720, 592, true},
        {"J2K/SD/PAL", j2k.item, 720, 592, true},
        {"QvxUncompressed/yuv/422/10", "\x04\x01\x02\x02\x03\x07\x01", 64, 16},
        {"aces/rgba", "\x04\x01\x02\x02\x03\x04\x02", 64, 16},
    };
    std::uint32_t state = 7;
    const auto next = [&state](std::size_t bound) { return (state = state * 1664525 + 1013904223) % bound; };
    for (const auto& stream : streams) {
        const Offer encoder =
            encoderOf(stream.preset, *encodeQuery(stream.width, stream.height, stream.interlaced, r25));
        ASSERT_TRUE(encoder) << stream.preset;
        const Units coded = run(*encoder.driver(), numberedPictures(encoder.buffer(), 3)).units;
        ASSERT_EQ(coded.size(), 3u) << stream.preset;
        const Offer decoder = decoderOf(*identifyQuery(stream.item, encoder.buffer()));
        for (unsigned trial = 0; trial < 12; ++trial) {
            Units damaged = coded;
            std::string& unit = damaged[1 + trial % 2];
            if (trial % 3 == 0) {
                unit.resize(next(unit.size()));
            } else {
                for (unsigned flip = 0; flip < 1 + trial; ++flip)
                    unit[next(unit.size())] ^= static_cast<char>(1 + next(255));
            }
            const Outcome decoded = run(*decoder.driver(), damaged);
            if (decoded.error.empty()) {
                EXPECT_EQ(decoded.units.size(), damaged.size()) << stream.preset << " trial " << trial;
            }
        }
    }
}

TEST(PictureDecoders, DescribeDominanceAsTheFieldOrder)
{
    const auto query = identifyQuery(proRes.item, {yuv422_10.layout, 720, 576, top});
    kxdict_set<std::uint8_t>(query, "FieldDominance", 2);
    const UncompressedPicture offered = readPicture(*decoderOf(*query).formats.at(0));
    EXPECT_EQ(offered.buffer.scan, bottom);
    EXPECT_FALSE(offered.secondFieldFirst);
}

} // namespace
