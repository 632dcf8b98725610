/*
 * Turns a preset's key and the pictures a caller wants coded into a complete coded format, or
 * throws a CodecError that says why not. The key is looked up in one constant table and then, if
 * it is not there, taken apart as an uncompressed key. The row found lists the rasters and frame
 * rates it accepts, or none if it takes the caller's raster, and the request is matched against
 * them. The chosen raster and the row make up the format, which is then adjusted for what depends
 * on the pictures and checked for a valid buffer. Everything here is constant data and functions
 * without state, so calls do not affect one another.
 */
#include "platform/Codecs/Picture/Presets.h"

#include "platform/Codecs/Engine/Transform.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

namespace codecs {
namespace {

using Pixels::ColorModel;
using Pixels::Scan;

/// Sets of frame rates.
enum Rates : unsigned { r23 = 1, r24 = 2, r25 = 4, r29 = 8, r48 = 16, r50 = 32, r59 = 64, other = 128, any = 255 };
// The order must be that of the bits in Rates, because rateSetOf turns an index here into a bit:
// 25 is at index 2, and 1 << 2 is 4, which is r25. A new rate needs its entry here and its bit at
// the same position, with the bit of other moved behind them.
constexpr FrameRate namedRates[] = {{24000, 1001}, {24}, {25}, {30000, 1001}, {48}, {50}, {60000, 1001}};
// Exactly 24 is not in this set, nor in broadcast, which builds on it. Tables that take 24 add r24
// themselves.
constexpr unsigned upTo30 = r23 | r25 | r29;
constexpr unsigned broadcast = upTo30 | r50 | r59;

// One picture size that a preset accepts, with its scan and a set of Rates bits. Sizes are
// compared exactly, without scaling or rounding. The rates count frames for interlaced rasters
// too, so 50 fields per second are r25.
struct Raster {
    unsigned width;
    unsigned height;
    Scan scan;
    unsigned rates;
    bool singleField = false;
};

constexpr Scan prog = Scan::Progressive;
constexpr Scan top = Scan::TopFieldFirst;
constexpr Scan bottom = Scan::BottomFieldFirst;

// clang-format off
constexpr Raster fullHd[]   = {{1920, 1080, top, r25 | r29}, {1920, 1080, prog, broadcast}, {1280, 720, prog, broadcast}};
// The widths are the coded ones, three quarters of full HD: 1920 * 3 / 4 = 1440 and 1280 * 3 / 4 =
// 960. A request for 1920 x 1080 finds nothing here.
constexpr Raster thinHd[]   = {{1440, 1080, top, r25 | r29}, {1440, 1080, prog, broadcast}, {960, 720, prog, broadcast}};
constexpr Raster avc4k[]    = {{3840, 2160, prog, broadcast}, {4096, 2160, prog, broadcast | r24}};
// In the MPEG-2 tables, progressive 1080-line pictures stop at 29.97 frames per second, while
// 720-line pictures go up to 59.94.
constexpr Raster mpegFull[] = {{1920, 1080, top, r25 | r29}, {1920, 1080, prog, upTo30}, {1280, 720, prog, broadcast}};
constexpr Raster mpegThin[] = {{1440, 1080, top, r25 | r29}, {1440, 1080, prog, upTo30}};
constexpr Raster mpeg35[]   = {{1440, 1080, top, r25 | r29}, {1440, 1080, prog, upTo30}, {1280, 720, prog, broadcast}};
// Heights are those of the whole coded raster, so a request for D10 must say 608 or 512 lines; 576
// or 480 match only the DV table below. The J2K and JFIF tables for SD have 592 and 496 lines in
// the same way.
constexpr Raster d10[]      = {{720, 608, top, r25}, {720, 512, top, r29}};
constexpr Raster dvSd[]     = {{720, 576, bottom, r25}, {720, 480, bottom, r29}};
constexpr Raster dvHd[]     = {{1920, 1080, top, r25 | r29}, {1280, 720, prog, r50 | r59}};
// The set any includes the bit other, so such a row takes every positive rate, also one that
// namedRates lacks.
constexpr Raster p1080[]    = {{1920, 1080, prog, any}};
constexpr Raster i1080[]    = {{1920, 1080, top, any}};
constexpr Raster p720[]     = {{1280, 720, prog, any}};
constexpr Raster thin1080[] = {{1440, 1080, prog, any}};
constexpr Raster thin720[]  = {{960, 720, prog, any}};
constexpr Raster sd525[]    = {{720, 496, bottom, r29}, {720, 496, prog, r23 | r24}};
constexpr Raster sd625[]    = {{720, 592, top, r25}, {720, 592, prog, r24 | r25}};
constexpr Raster j2kHd[]    = {{1920, 1080, top, r25 | r29}, {1920, 1080, prog, upTo30 | r24}, {1280, 720, prog, broadcast}};
constexpr Raster cinema2k[] = {{2048, 1080, prog, r24 | r48}, {1998, 1080, prog, r24 | r48}, {2048, 858, prog, r24 | r48}};
constexpr Raster cinema4k[] = {{4096, 2160, prog, r24}, {3996, 2160, prog, r24}, {4096, 1716, prog, r24}};
constexpr Raster imf2k[]    = {{1920, 1080, prog, any}, {2048, 1080, prog, any}};
constexpr Raster imf4k[]    = {{3840, 2160, prog, any}, {4096, 2160, prog, any}};
constexpr Raster jfif10[]   = {{720, 592, top, r25}, {720, 496, bottom, r29}};
// These heights are those of a single field, half of the frames above: 592 / 2 = 296 and 496 / 2 =
// 248.
constexpr Raster jfif10m[]  = {{288, 296, top, r25, true}, {288, 248, bottom, r29, true}};
constexpr Raster jfif14[]   = {{720, 592, prog, r24 | r25}, {720, 496, prog, r23 | r24}};
constexpr Raster jfif15s[]  = {{352, 296, top, r25, true}, {352, 248, bottom, r29, true}};

// The last two numbers are the pixels that share a chroma sample, across and down: 4 and 1 for
// 4:1:1, 2 and 2 for 4:2:0, 2 and 1 for 4:2:2.
constexpr Sampling yuv411_8  {ColorModel::Yuv, 8, 4, 1};
constexpr Sampling yuv420_8  {ColorModel::Yuv, 8, 2, 2};
constexpr Sampling yuv420_10 {ColorModel::Yuv, 10, 2, 2};
constexpr Sampling yuv422_8  {ColorModel::Yuv, 8, 2, 1};
constexpr Sampling yuv422_10 {ColorModel::Yuv, 10, 2, 1};
constexpr Sampling yuv444_10 {ColorModel::Yuv, 10, 1, 1};
constexpr Sampling rgb10     {ColorModel::Rgb, 10, 1, 1};
constexpr Sampling rgb12     {ColorModel::Rgb, 12, 1, 1};
constexpr Sampling xyz12     {ColorModel::Xyz, 12, 1, 1};
constexpr Sampling rgbHalf   {ColorModel::Rgb, halfFloatDepth, 1, 1};
constexpr Sampling rgbaHalf  {ColorModel::Rgb, halfFloatDepth, 1, 1, true};

// One row of the table. Trailing members may be left out: no rasters means that the caller's
// raster is taken, and a rate or compression ID of 0 that the row states none.
struct Preset {
    // Compared exactly, including case. For an uncompressed preset this views the caller's text,
    // so such a Preset must not outlive the key it was found by.
    std::string_view key;
    PictureCodec codec;
    Variant variant;
    Sampling sampling;
    std::span<const Raster> rasters; ///< Empty for any.
    std::uint32_t kilobitsPerSecond = 0;
    // Set only in the VC-3 rows. adaptToRequest also picks out two of them by it.
    unsigned compressionId = 0;
};

using enum PictureCodec;
using enum Variant;

// The search takes the first row whose key matches, so a second row with the same key would have
// no effect.
constexpr Preset presets[] = {
    // The rate of an AVC-Intra preset is its class.
    {"AVC/Intra/HD/50/RP2027",    AvcIntra,   Rp2027,              yuv420_10, thinHd,    50'000},
    {"AVC/Intra/HD/100/RP2027",   AvcIntra,   Rp2027,              yuv422_10, fullHd,   100'000},
    {"AVC/Intra/HD/50/XAVC/CBG",  AvcIntra,   Xavc,                yuv420_10, thinHd,    50'000},
    {"AVC/Intra/HD/100/XAVC/CBG", AvcIntra,   Xavc,                yuv422_10, fullHd,   100'000},
    {"AVC/Intra/4K/300/XAVC/CBG", AvcIntra,   Xavc,                yuv422_10, avc4k,    300'000},
    {"AVC/Intra/4K/300/XAVC/VBR", AvcIntra,   XavcVariableSize,    yuv422_10, avc4k,    300'000},
    {"AVC/Intra/4K/480/XAVC/CBG", AvcIntra,   Xavc,                yuv422_10, avc4k,    480'000},
    {"AVC/Intra/4K/480/XAVC/VBR", AvcIntra,   XavcVariableSize,    yuv422_10, avc4k,    480'000},
    {"AVC/Panasonic/G6",          AvcLongGop, DoubledAtHighRates,  yuv420_8,  fullHd,     6'000},
    {"AVC/Panasonic/G12",         AvcLongGop, DoubledAtHighRates,  yuv420_8,  fullHd,    12'000},
    {"AVC/Panasonic/G25",         AvcLongGop, DoubledAtHighRates,  yuv422_10, fullHd,    25'000},
    {"AVC/Panasonic/G50",         AvcLongGop, None,                yuv422_10, fullHd,    50'000},
    {"AVC/Sony/XAVC/HD/MXF/25M",  AvcLongGop, None,                yuv422_10, fullHd,    25'000},
    {"AVC/Sony/XAVC/HD/MXF/35M",  AvcLongGop, None,                yuv422_10, fullHd,    35'000},
    {"AVC/Sony/XAVC/HD/MXF/50M",  AvcLongGop, None,                yuv422_10, fullHd,    50'000},
    {"avc/proxy/1080p/800k",      AvcLongGop, ConstrainedBaseline, yuv420_8,  {},           800},
    {"avc/proxy/1080i/800k",      AvcLongGop, ConstrainedBaseline, yuv420_8,  {},           800},
    {"avc/proxy/720p/800k",       AvcLongGop, ConstrainedBaseline, yuv420_8,  {},           800},
    {"avc/proxy/525i/800k",       AvcLongGop, ConstrainedBaseline, yuv420_8,  {},           800},
    {"avc/proxy/625i/800k",       AvcLongGop, ConstrainedBaseline, yuv420_8,  {},           800},
    {"avc/proxy/525i/1500k",      AvcLongGop, ConstrainedBaseline, yuv420_8,  {},         1'500},
    {"avc/proxy/625i/1500k",      AvcLongGop, ConstrainedBaseline, yuv420_8,  {},         1'500},
    {"avc/proxy/1080i/2000k",     AvcLongGop, ConstrainedBaseline, yuv420_8,  {},         2'000},
    {"avc/proxy/720p/2000k",      AvcLongGop, ConstrainedBaseline, yuv420_8,  {},         2'000},
    {"avc/hiresproxy/LB",         AvcLongGop, None,                yuv420_8,  {},         2'000},
    {"avc/hiresproxy/SQ",         AvcLongGop, None,                yuv420_8,  {},         4'000},
    {"avc/hiresproxy/HQ",         AvcLongGop, None,                yuv420_8,  {},        10'000},
    {"avc/hiresproxy/HQ+",        AvcLongGop, None,                yuv420_8,  {},        20'000},

    // The rate of a VC-3 preset is the nominal one by which libavcodec picks the identifier.
    {"qvx/hd/1235/422",           Vc3,        None,                yuv422_10, p1080,    185'000, 1235},
    {"qvx/hd/1237/422",           Vc3,        None,                yuv422_8,  p1080,    120'000, 1237},
    {"qvx/hd/1238/422",           Vc3,        None,                yuv422_8,  p1080,    185'000, 1238},
    {"qvx/hd/1241/422",           Vc3,        None,                yuv422_10, i1080,    185'000, 1241},
    {"qvx/hd/1242/422",           Vc3,        None,                yuv422_8,  i1080,    120'000, 1242},
    {"qvx/hd/1243/422",           Vc3,        None,                yuv422_8,  i1080,    185'000, 1243},
    {"qvx/hd/1250/422",           Vc3,        None,                yuv422_10, p720,     180'000, 1250},
    {"qvx/hd/1251/422",           Vc3,        None,                yuv422_8,  p720,     180'000, 1251},
    {"qvx/hd/1252/422",           Vc3,        None,                yuv422_8,  p720,     120'000, 1252},
    {"qvx/hd/1253/422",           Vc3,        None,                yuv422_8,  p1080,     36'000, 1253},
    {"qvx/hd/1256/444",           Vc3,        None,                rgb10,     p1080,          0, 1256},
    {"qvx/hd/1258/422",           Vc3,        None,                yuv422_8,  thin720,   75'000, 1258},
    {"qvx/hd/1259/422",           Vc3,        None,                yuv422_8,  thin1080,  84'000, 1259},
    {"qvx/hr/1270/444",           Vc3,        None,                rgb10,     {},             0, 1270},
    {"qvx/hr/1271/422",           Vc3,        None,                yuv422_10, {},             0, 1271},
    {"qvx/hr/1272/422",           Vc3,        None,                yuv422_8,  {},             0, 1272},
    {"qvx/hr/1273/422",           Vc3,        None,                yuv422_8,  {},             0, 1273},
    {"qvx/hr/1274/422",           Vc3,        None,                yuv422_8,  {},             0, 1274},

    {"aces/rgb",                  Aces,       None,                rgbHalf},
    {"aces/rgba",                 Aces,       None,                rgbaHalf},
    {"IEC-DV/SD/25M",             Dv,         Iec,                 yuv411_8,  dvSd,      25'000},
    {"DV/SD/25M",                 Dv,         None,                yuv411_8,  dvSd,      25'000},
    {"DV/SD/50M",                 Dv,         None,                yuv422_8,  dvSd,      50'000},
    {"DV/HD/100",                 Dv,         None,                yuv422_8,  dvHd,     100'000},
    {"J2K/SD/NTSC",               Jpeg2000,   None,                yuv422_10, sd525,     50'000},
    {"J2K/SD/PAL",                Jpeg2000,   None,                yuv422_10, sd625,     50'000},
    {"J2K/HD",                    Jpeg2000,   None,                yuv422_10, j2kHd,    150'000},
    {"J2K/DCP/2K",                Jpeg2000,   Cinema,              xyz12,     cinema2k, 250'000},
    {"J2K/DCP/4K",                Jpeg2000,   Cinema,              xyz12,     cinema4k, 250'000},
    {"J2K/IMF/YUV/10/2K",         Jpeg2000,   Imf,                 yuv422_10, imf2k,    250'000},
    {"J2K/IMF/YUV/10/4K",         Jpeg2000,   Imf,                 yuv422_10, imf4k,    800'000},
    {"J2K/IMF/RGB/10/2K",         Jpeg2000,   Imf,                 rgb10,     imf2k,    400'000},
    {"J2K/IMF/RGB/10/4K",         Jpeg2000,   Imf,                 rgb10,     imf4k,    800'000},
    {"J2K/IMF/RGB/12/2K",         Jpeg2000,   Imf,                 rgb12,     imf2k,    400'000},
    {"J2K/IMF/RGB/12/4K",         Jpeg2000,   Imf,                 rgb12,     imf4k,    800'000},
    {"jfif/vcid75",               Jfif,       None,                yuv422_8,  jfif10,    16'600},
    {"jfif/vcid110",              Jfif,       None,                yuv422_8,  jfif10m,   16'600},
    {"jfif/vcid103",              Jfif,       None,                yuv422_8,  jfif14,    11'400},
    {"jfif/vcid78",               Jfif,       None,                yuv422_8,  jfif15s,   11'100},
    {"m2v/imx/30",                D10,        None,                yuv422_8,  d10,       30'000},
    {"m2v/imx/40",                D10,        None,                yuv422_8,  d10,       40'000},
    {"m2v/imx/50",                D10,        None,                yuv422_8,  d10,       50'000},
    {"m2v/xdcam/hd/18",           Mpeg2,      None,                yuv420_8,  mpegThin,  17'500},
    {"m2v/xdcam/hd/25",           Mpeg2,      ConstantRate,        yuv420_8,  mpegThin,  25'000},
    {"m2v/xdcam/hd/35",           Mpeg2,      None,                yuv420_8,  mpeg35,    35'000},
    {"m2v/xdcam/ex/35",           Mpeg2,      None,                yuv420_8,  mpegFull,  35'000},
    {"m2v/xdcam/hd422/50",        Mpeg2,      ConstantRate,        yuv422_8,  mpegFull,  50'000},
    {"prores/apco",               ProRes,     Proxy,               yuv422_10},
    {"prores/apcs",               ProRes,     Light,               yuv422_10},
    {"prores/apcn",               ProRes,     Standard,            yuv422_10},
    {"prores/apch",               ProRes,     HighQuality,         yuv422_10},
    {"prores/ap4h",               ProRes,     Full4444,            yuv444_10},
    {"prores/ap4x",               ProRes,     Full4444Xq,          yuv444_10},
};

/// The keys of Qvx uncompressed are "QvxUncompressed/", "float/" for floats, one of these, and the depth.
struct UncompressedKind {
    // The closing slash is part of the name and keeps "rgb/" from matching a key that goes on with
    // "rgba/".
    std::string_view name;
    // Its depth of 0 is a placeholder that uncompressedSampling replaces.
    Sampling sampling;
};

constexpr UncompressedKind uncompressedKinds[] = {
    {"rgb/",       {ColorModel::Rgb, 0, 1, 1}},
    {"rgba/",      {ColorModel::Rgb, 0, 1, 1, true}},
    {"yuv/420/",   {ColorModel::Yuv, 0, 2, 2}},
    {"yuv/422/",   {ColorModel::Yuv, 0, 2, 1}},
    {"yuv/444/",   {ColorModel::Yuv, 0, 1, 1}},
    {"yuva/4204/", {ColorModel::Yuv, 0, 2, 2, true}},
    {"yuva/4224/", {ColorModel::Yuv, 0, 2, 1, true}},
    {"yuva/4444/", {ColorModel::Yuv, 0, 1, 1, true}},
};

// The last part of an uncompressed key. The same name can stand for two depths: "16" is a 16-bit
// integer, but a half float after "float/", so a row is found by floats and name together.
struct UncompressedDepth {
    bool floats;
    std::string_view name;
    unsigned depth;
    // Set for "s2_14" alone, which has the depth of a float but is named without "float/".
    bool fixedPoint = false;
};

constexpr UncompressedDepth uncompressedDepths[] = {
    {false, "8", 8}, {false, "10", 10}, {false, "12", 12}, {false, "16", 16}, {false, "s2_14", floatDepth, true},
    {true, "16", halfFloatDepth}, {true, "32", floatDepth},
};
// clang-format on

bool takePrefix(std::string_view& text, std::string_view prefix)
{
    // The text is shortened only when the prefix is there, so a failed attempt leaves it ready for
    // the next one.
    const bool found = text.starts_with(prefix);
    if (found)
        text.remove_prefix(prefix.size());
    return found;
}

// Takes the key apart from the left. "QvxUncompressed/float/yuv/422/16" loses its first two parts,
// "yuv/422/" then selects the kind, and the remaining "16" with floats set selects halfFloatDepth.
// The key is a copy of the view, so the caller's stays whole for error messages.
std::optional<Sampling> uncompressedSampling(std::string_view key)
{
    if (!takePrefix(key, "QvxUncompressed/"))
        return std::nullopt;
    const bool floats = takePrefix(key, "float/");
    for (const UncompressedKind& kind : uncompressedKinds) {
        for (const UncompressedDepth& depth : uncompressedDepths) {
            // The rest after the kind must equal the depth's name, not just start with it, so a
            // key with anything behind the depth is unknown.
            if (depth.floats != floats || !key.starts_with(kind.name) || key.substr(kind.name.size()) != depth.name)
                continue;
            Sampling sampling = kind.sampling;
            sampling.depth = depth.depth;
            sampling.fixedPoint = depth.fixedPoint;
            return sampling;
        }
    }
    return std::nullopt;
}

// Finds a row by its key, or builds one for an uncompressed key. The built row has no rasters and
// therefore accepts the caller's. Returns a copy and throws if neither way succeeds.
Preset findPreset(std::string_view key)
{
    for (const Preset& preset : presets)
        if (preset.key == key)
            return preset;
    if (const auto sampling = uncompressedSampling(key))
        return {key, QvxUncompressed, None, *sampling};
    // This key gets its own message, because the general one below would suggest a misspelt name.
    if (key == "qvx/hd/1260/422")
        throw CodecError("VC-3 compression ID 1260 can be decoded but not encoded.");
    throw CodecError("There is no preset " + std::string(key) + '.');
}

// Gives the one bit of Rates that stands for a frame rate. 30000/1001 is at index 3 and gives 1 <<
// 3 = 8, r29. A rate that is not listed makes std::find return the end, index 7, and 1 << 7 = 128
// is other; this works only while namedRates has exactly as many entries as there are bits before
// other.
unsigned rateSetOf(FrameRate rate)
{
    return 1u << (std::find(std::begin(namedRates), std::end(namedRates), rate) - std::begin(namedRates));
}

// Decides for presets without a raster list, which have no table to reject a request.
bool canCodeFreeRaster(const Preset& preset, const EncodeRequest& request)
{
    constexpr unsigned minVc3Width = 256;
    constexpr unsigned minVc3Height = 120;
    // The limits themselves are allowed: 256 x 120 passes, 255 x 120 does not. VC-3 presets with a
    // raster list do not come here.
    if (preset.codec == Vc3 && (request.width < minVc3Width || request.height < minVc3Height))
        return false;
    // Of the presets without a raster list, those of AVC, VC-3 and ACES therefore take progressive
    // requests only.
    return !request.interlaced || preset.codec == ProRes || preset.codec == QvxUncompressed;
}

// Picks the raster to code: the request's own for a preset without a list, else the listed one
// that fits. Nothing is returned if none does, and formatOfPreset turns that into its error.
std::optional<Raster> findRaster(const Preset& preset, const EncodeRequest& request)
{
    // This has to come first, because rateSetOf would file a zero or negative rate under other,
    // which any accepts.
    if (request.rate.numerator() <= 0 || request.rate.denominator() <= 0)
        return std::nullopt;
    // If the free raster is refused, the loop below runs over an empty list and the result is
    // none.
    if (preset.rasters.empty() && canCodeFreeRaster(preset, request)) {
        const Scan scan = !request.interlaced ? prog : request.bottomFieldFirst ? bottom : top;
        // The flag for a single field counts only for an interlaced request and is dropped for a
        // progressive one.
        return Raster{request.width, request.height, scan, any, request.interlaced && request.singleField};
    }
    // A listed raster brings its own field order, and the request's is ignored. With fullHd, 1920
    // x 1080 interlaced at 25 matches the first row, as r25 is in its set of 4 | 8 = 12.
    // Interlaced at 50 gives 32 & 12 = 0 there, and the progressive row fails on the scan, so
    // there is no match.
    for (const Raster& raster : preset.rasters)
        if (raster.width == request.width && raster.height == request.height &&
            (raster.scan != prog) == request.interlaced && (raster.rates & rateSetOf(request.rate)) != 0)
            return raster;
    return std::nullopt;
}

/// What a preset's row cannot say, because it depends on the pictures.
void adaptToRequest(CodedPictureFormat& format, const EncodeRequest& request)
{
    // For example, AVC/Panasonic/G25 codes 1080 lines at 50 frames per second with 50 Mbit/s, but
    // keeps 25 Mbit/s at 25 frames per second and for 720 lines at any rate.
    if (format.variant == DoubledAtHighRates && format.height == 1080 && format.roundedRate() > 30)
        format.bitRate *= 2;
    // The IEC form of DV is 4:1:1 with 480 lines, as its row says, but 4:2:0 with 576. The plain
    // DV/SD/25M preset stays 4:1:1 for both.
    if (format.variant == Iec && format.height == 576)
        format.sampling = yuv420_8;
    // The other presets ignore the request for alpha and keep what their row says.
    if (format.variant == Full4444 || format.variant == Full4444Xq)
        format.sampling.alpha = request.alpha;
    // Only 12 changes the depth of these two. Any other requested depth, including 0, leaves the
    // 10 bits of the row.
    if ((format.compressionId == 1270 || format.compressionId == 1271) && request.depth == 12)
        format.sampling.depth = 12;
    // The 525-line form of JFIF 14:1 has as many bits for each pixel as the 625-line form.
    if (format.codec == Jfif && format.scan == prog && format.height == 496)
        format.bitRate = 9'600'000;
}

} // namespace

CodedPictureFormat formatOfPreset(std::string_view key, const EncodeRequest& request)
{
    const Preset preset = findPreset(key);
    if (const auto raster = findRaster(preset, request)) {
        // The table counts kilobits and the format bits. The largest rate, 800'000, becomes
        // 800,000,000, which still fits in the 32 bits of the product.
        CodedPictureFormat format{preset.codec,        preset.variant, preset.sampling,
                                  raster->width,       raster->height, raster->scan,
                                  raster->singleField, request.rate,   preset.kilobitsPerSecond * 1000,
                                  preset.compressionId};
        adaptToRequest(format, request);
        // Checked after the adaptation, since a changed sampling can change the codec's layout. It
        // matters most for free rasters, whose sizes come straight from the caller. An invalid one
        // ends in the same error as a raster that was not found.
        if (format.buffer(format.sampling.codecLayout()).isValid())
            return format;
    }
    throw CodecError("The preset " + std::string(key) + " cannot code " + std::to_string(request.width) + 'x' +
                     std::to_string(request.height) + (request.interlaced ? 'i' : 'p') + " at " +
                     std::to_string(request.rate.numerator()) + '/' + std::to_string(request.rate.denominator()) + '.');
}

} // namespace codecs
