/*
 * Translates between picture formats given as parameter sets and the descriptions that the codecs
 * work with. Everything rests on one constant table that joins an identifier to a family, a raster
 * and a rate. `findFormat` picks the row from the identifier and signal standard, and
 * `formatToDecode` turns the row into a coded format. The enumerator writes rows out as parameters
 * and lists the matching uncompressed formats, while `codedFormatOf` and `bufferFormatOf` go the
 * other way. Both directions share `fieldOrdersOf`, so the field orders that are offered are also
 * the ones accepted.
 */
#include "platform/Codecs/Pellion/PictureFormats.h"

#include "platform/Codecs/Engine/Transform.h"
#include "platform/Codecs/Pellion/Components.h"
#include "platform/Codecs/Picture/Presets.h"
#include "platform/Components/Component.h"

#include <algorithm>
#include <vector>

namespace Pellion {
namespace {

using codecs::CodedPictureFormat;
using codecs::FrameRate;
using codecs::PictureCodec;
using Pixels::Scan;

// What rows of one coding have in common, whatever their raster and rate. The preset matters only
// for encoding; decoding uses the other members.
struct Family {
    std::string_view preset; ///< Empty where nothing is encoded.
    PictureCodec codec;
    ChromaSubSampling chroma;
    ComponentType depth;
    // In bytes, and published unchanged as `kMaxCompressedFrameSize`.
    std::uint32_t maxFrameSize;
};

/// Heights count the lines of one field where there are fields.
struct Raster {
    SignalStandard standard;
    FrameLayout layout;
    // Stored width in samples, which can be less than the displayed shape suggests: `i1440` and
    // `i1920` are both described as 16:9.
    std::uint32_t width;
    std::uint32_t height;
    // Counted in the same lines as `height`, which includes them. They are taken off to get the
    // display height and also serve as its vertical offset.
    std::uint32_t linesAbovePicture;
    // The second entry is 0 where the raster holds a full frame or a single field, as there is no
    // second field to place.
    std::array<std::uint32_t, 2> lineMap;
    // 1 puts the top field first and 2 the bottom field. It has no effect on the scan of a
    // full-frame layout.
    std::uint32_t topness = 1;
};

// One row of the table. The references point to constants that live as long as the program, so
// rows and pointers to them can be kept without any ownership.
struct CompressedFormat {
    std::uint32_t vcid;
    const Family& family;
    const Raster& raster;
    FrameRate rate;
};

/// The largest buffer that MPEG-2's 4:2:2 profile at high level is used with.
constexpr std::uint32_t mpeg2Max = 17'825'792 / 8;
// Two bytes a pixel, as in 8-bit 4:2:2, over the tallest JFIF raster: 720 * 592 * 2 = 852'480. A
// taller or wider JFIF raster would need this raised.
constexpr std::uint32_t jfifMax = 720 * 592 * 2;
// The names cut off the fraction: r23 is 24000/1001, about 23.976, and r59 is 60000/1001, about
// 59.94. Keeping the ratio avoids rounding.
constexpr FrameRate r23{24000, 1001}, r24{24}, r25{25}, r29{30000, 1001}, r50{50}, r59{60000, 1001};

// clang-format off
constexpr Family
    iecDv   {"IEC-DV/SD/25M",             PictureCodec::Dv,       kChroma_420_DV, kComponent_8Bit,  144'000},
    dv25    {"DV/SD/25M",                 PictureCodec::Dv,       kChroma_411,    kComponent_8Bit,  144'000},
    dv50    {"DV/SD/50M",                 PictureCodec::Dv,       kChroma_422,    kComponent_8Bit,  288'000},
    dv100   {"DV/HD/100",                 PictureCodec::Dv,       kChroma_422,    kComponent_10Bit, 576'000},
    jfif10  {"jfif/vcid75",               PictureCodec::Jfif,     kChroma_422,    kComponent_8Bit,  jfifMax},
    jfif10m {"jfif/vcid110",              PictureCodec::Jfif,     kChroma_422,    kComponent_8Bit,  jfifMax},
    jfif14  {"jfif/vcid103",              PictureCodec::Jfif,     kChroma_422,    kComponent_8Bit,  jfifMax},
    jfif15s {"jfif/vcid78",               PictureCodec::Jfif,     kChroma_422,    kComponent_8Bit,  jfifMax},
    imx30   {"m2v/imx/30",                PictureCodec::D10,      kChroma_422,    kComponent_8Bit,  150'000},
    imx40   {"m2v/imx/40",                PictureCodec::D10,      kChroma_422,    kComponent_8Bit,  200'000},
    imx50   {"m2v/imx/50",                PictureCodec::D10,      kChroma_422,    kComponent_8Bit,  250'000},
    mpeg420 {"",                          PictureCodec::Mpeg2,    kChroma_420,    kComponent_8Bit,  mpeg2Max},
    mpeg422 {"",                          PictureCodec::Mpeg2,    kChroma_422,    kComponent_8Bit,  mpeg2Max},
    hd18    {"m2v/xdcam/hd/18",           PictureCodec::Mpeg2,    kChroma_420,    kComponent_8Bit,  mpeg2Max},
    hd25    {"m2v/xdcam/hd/25",           PictureCodec::Mpeg2,    kChroma_420,    kComponent_8Bit,  mpeg2Max},
    hd35    {"m2v/xdcam/hd/35",           PictureCodec::Mpeg2,    kChroma_420,    kComponent_8Bit,  mpeg2Max},
    ex35    {"m2v/xdcam/ex/35",           PictureCodec::Mpeg2,    kChroma_420,    kComponent_8Bit,  mpeg2Max},
    hd50    {"m2v/xdcam/hd422/50",        PictureCodec::Mpeg2,    kChroma_422,    kComponent_8Bit,  mpeg2Max},
    avc50   {"AVC/Intra/HD/50/RP2027",    PictureCodec::AvcIntra, kChroma_420,    kComponent_10Bit, 281'088},
    avc100  {"AVC/Intra/HD/100/RP2027",   PictureCodec::AvcIntra, kChroma_422,    kComponent_10Bit, 568'832},
    xavc50  {"AVC/Intra/HD/50/XAVC/CBG",  PictureCodec::AvcIntra, kChroma_420,    kComponent_10Bit, 281'088},
    xavc100 {"AVC/Intra/HD/100/XAVC/CBG", PictureCodec::AvcIntra, kChroma_422,    kComponent_10Bit, 568'832};

// For separate fields, height, lines above the picture and line map are all per field. `d10_576i`
// stores 304 lines a field with 16 above the picture, which leaves 288 to display and makes a
// coded frame of 608 lines. Rows that end without a topness get 1, the top field first.
constexpr Raster
    dv480i    {kSignal_480i,  kLayout_SeparateFields,  720,  240,  0, {23, 285}, 2},
    dv576i    {kSignal_576i,  kLayout_SeparateFields,  720,  288,  0, {23, 335}, 2},
    dv480p    {kSignal_480p,  kLayout_FullFrame,       720,  480,  0, {45, 0}},
    dv576p    {kSignal_576p,  kLayout_FullFrame,       720,  576,  0, {44, 0}},
    d10_480i  {kSignal_480i,  kLayout_SeparateFields,  720,  256, 13, {7, 270}},
    d10_576i  {kSignal_576i,  kLayout_SeparateFields,  720,  304, 16, {7, 320}},
    jfif480i  {kSignal_480i,  kLayout_SeparateFields,  720,  248,  5, {16, 278}, 2},
    jfif576i  {kSignal_576i,  kLayout_SeparateFields,  720,  296,  8, {15, 328}},
    jfif480p  {kSignal_480p,  kLayout_FullFrame,       720,  496, 10, {31, 0}},
    jfif576p  {kSignal_576p,  kLayout_FullFrame,       720,  592, 16, {29, 0}},
    jfif480m  {kSignal_480i,  kLayout_SingleField,     288,  248,  5, {16, 0}, 2},
    jfif576m  {kSignal_576i,  kLayout_SingleField,     288,  296,  8, {15, 0}},
    jfif480s  {kSignal_480i,  kLayout_SingleField,     352,  248,  5, {16, 0}, 2},
    jfif576s  {kSignal_576i,  kLayout_SingleField,     352,  296,  8, {15, 0}},
    i1920     {kSignal_1080i, kLayout_SeparateFields, 1920,  540,  0, {21, 584}},
    i1440     {kSignal_1080i, kLayout_SeparateFields, 1440,  540,  0, {21, 584}},
    p1920     {kSignal_1080p, kLayout_FullFrame,      1920, 1080,  0, {42, 0}},
    p1440     {kSignal_1080p, kLayout_FullFrame,      1440, 1080,  0, {42, 0}},
    half1920  {kSignal_1080p, kLayout_FullFrame,      1920,  540,  0, {0, 0}},
    half1440  {kSignal_1080p, kLayout_FullFrame,      1440,  540,  0, {0, 0}},
    p1280     {kSignal_720p,  kLayout_FullFrame,      1280,  720,  0, {26, 0}},
    p960      {kSignal_720p,  kLayout_FullFrame,       960,  720,  0, {26, 0}};

// The lookup takes the first row that matches. A standard-definition identifier may have several
// rows if their signal standards differ, as 140 does for 480i and 576i. A high-definition
// identifier is matched by number alone, so a second row with the same number would never be
// reached.
constexpr CompressedFormat compressedFormats[] = {
    {140, dv25, dv480i, r29},  {140, dv25, dv576i, r25},  {143, dv25, dv480p, r29}, {143, dv25, dv576p, r25},
    {141, iecDv, dv576i, r25}, {144, iecDv, dv576p, r25},
    {142, dv50, dv480i, r29},  {142, dv50, dv576i, r25},  {147, dv50, dv480p, r29}, {147, dv50, dv576p, r25},
    {2400, dv100, i1920, r25}, {2401, dv100, i1920, r29}, {2402, dv100, p1280, r59}, {2403, dv100, p1280, r50},

    {75, jfif10, jfif480i, r29},  {75, jfif10, jfif576i, r25},  {110, jfif10m, jfif480m, r29}, {110, jfif10m, jfif576m, r25},
    {103, jfif14, jfif480p, r23}, {103, jfif14, jfif576p, r25}, {78, jfif15s, jfif480s, r29},  {78, jfif15s, jfif576s, r25},

    {162, imx30, d10_480i, r29}, {162, imx30, d10_576i, r25},
    {161, imx40, d10_480i, r29}, {161, imx40, d10_576i, r25},
    {160, imx50, d10_480i, r29}, {160, imx50, d10_576i, r25},

    {4021, mpeg422, d10_480i, r29}, {4022, mpeg422, d10_576i, r25},
    {4037, mpeg422, i1920, r29}, {4038, mpeg422, i1920, r25},
    {4040, mpeg422, p1280, r23}, {4041, mpeg422, p1280, r59}, {4042, mpeg422, p1280, r50},
    {4031, mpeg420, i1920, r29}, {4032, mpeg420, i1920, r25}, {4033, mpeg420, p1920, r23},
    {4034, mpeg420, p1280, r23}, {4035, mpeg420, p1280, r59}, {4036, mpeg420, p1280, r50},

    {4049, hd18, i1440, r25},    {4050, hd18, i1440, r29},    {4051, hd18, p1440, r23}, {4070, hd18, p1440, r25},
    {4053, hd18, half1440, r23}, {4056, hd18, half1440, r25}, {4102, hd18, half1440, r29},
    {4003, hd25, i1440, r25},    {4004, hd25, i1440, r29},
    {4052, hd25, p1440, r23},    {4071, hd25, p1440, r25},    {4105, hd25, p1440, r29},
    {4104, hd25, half1440, r23}, {4100, hd25, half1440, r24}, {4103, hd25, half1440, r25}, {4099, hd25, half1440, r29},
    {4094, hd25, half1920, r23}, {4093, hd25, half1920, r24}, {4095, hd25, half1920, r25}, {4097, hd25, half1920, r29},
    {4043, hd35, i1440, r25},    {4044, hd35, i1440, r29},
    {4045, hd35, p1440, r23},    {4072, hd35, p1440, r25},    {4090, hd35, p1440, r29},
    {4074, hd50, i1920, r25},    {4073, hd50, i1920, r29},
    {4077, hd50, p1920, r23},    {4076, hd50, p1920, r25},    {4075, hd50, p1920, r29},
    {4091, hd50, p1280, r25},    {4092, hd50, p1280, r29},    {4079, hd50, p1280, r50}, {4078, hd50, p1280, r59},
    {4081, ex35, i1920, r25},    {4080, ex35, i1920, r29},
    {4084, ex35, p1920, r23},    {4083, ex35, p1920, r25},    {4082, ex35, p1920, r29},
    {4087, ex35, p1280, r23},    {4089, ex35, p1280, r25},    {4088, ex35, p1280, r29},
    {4086, ex35, p1280, r50},    {4085, ex35, p1280, r59},

    {3405, avc50, i1440, r29},   {3406, avc50, i1440, r25},
    {3407, avc50, p1440, r25},   {3408, avc50, p1440, r29},   {3409, avc50, p1440, r23},
    {3400, avc50, p960, r50},    {3401, avc50, p960, r29},    {3402, avc50, p960, r25},
    {3403, avc50, p960, r23},    {3404, avc50, p960, r59},
    {3415, avc100, i1920, r29},  {3416, avc100, i1920, r25},
    {3417, avc100, p1920, r25},  {3418, avc100, p1920, r29},  {3419, avc100, p1920, r23},
    {3410, avc100, p1280, r50},  {3411, avc100, p1280, r29},  {3412, avc100, p1280, r25},
    {3413, avc100, p1280, r23},  {3414, avc100, p1280, r59},
    {3421, xavc50, i1440, r29},  {3420, xavc50, i1440, r25},
    {3424, xavc50, p1440, r29},  {3423, xavc50, p1440, r25},  {3422, xavc50, p1440, r23},
    {3426, xavc100, i1920, r29}, {3425, xavc100, i1920, r25},
    {3429, xavc100, p1920, r29}, {3428, xavc100, p1920, r25}, {3427, xavc100, p1920, r23},
    {3430, xavc100, p1920, r50}, {3431, xavc100, p1920, r59}, {3438, xavc100, p1280, r50}, {3439, xavc100, p1280, r59},
};
// clang-format on

bool isStandardDefinition(const Raster& raster)
{
    // Depends on the numeric order of `SignalStandard`: the 480 and 576 line values run up to 16,
    // and `kSignal_1080i` is 32. A new standard-definition value above that would get the wrong
    // colour space, aspect ratio and lookup rule.
    return raster.standard < kSignal_1080i;
}

// For high definition the signal standard is ignored, so callers may pass anything there. For
// standard definition it has to equal that of the row: 140 with `kSignal_576i` gives the 25 Hz
// row, and 140 with `kSignal_None` gives null. The pointer leads into the constant table and must
// not be freed.
const CompressedFormat* findFormat(std::uint32_t vcid, std::uint32_t signalStandard)
{
    for (const CompressedFormat& row : compressedFormats)
        if (row.vcid == vcid && (!isStandardDefinition(row.raster) || row.raster.standard == signalStandard))
            return &row;
    return nullptr;
}

const CompressedFormat* findFormat(const IDataFormat& compressed)
{
    // An unset identifier becomes 0, which no row uses, so such a format is simply not found.
    // These are two of the parameters that `describeCompressed` writes, so a format made from a
    // row leads back to that row.
    return findFormat(parameterOf(compressed, kvcID).value_or(0), parameterOf(compressed, kSignalStandard).value_or(0));
}

CodedPictureFormat formatToDecode(const CompressedFormat& row)
{
    const Raster& raster = row.raster;
    // Single fields take a field-first scan too. There it tells which field the picture holds, and
    // `fieldOrdersOf` reads it that way.
    const Scan scan = raster.layout == kLayout_FullFrame ? Scan::Progressive
                      : raster.topness == 1              ? Scan::TopFieldFirst
                                                         : Scan::BottomFieldFirst;
    // The codecs count whole frames, so the height of separate fields is doubled: `i1920` has 540
    // lines and becomes 1080. A single field keeps its own height, 248 for `jfif480m`, and is
    // marked by `singleField`.
    return {.codec = row.family.codec,
            .width = raster.width,
            .height = raster.layout == kLayout_SeparateFields ? 2 * raster.height : raster.height,
            .scan = scan,
            .singleField = raster.layout == kLayout_SingleField,
            .rate = row.rate};
}

// Writes the pairs in order, so a repeated key would end with its last value. The results of
// `SetParameter` are not looked at.
void setParameters(IDataFormat& format, std::initializer_list<std::pair<Key, std::uint32_t>> parameters)
{
    for (const auto& [key, value] : parameters)
        format.SetParameter(key, value);
}

/// Starts a format of either kind with what both say alike.
void describeSignal(IDataFormat& format, const Raster& raster, bool compressed)
{
    // Clears whatever the caller's format held, so an object can be reused from one call to the
    // next without old parameters showing through. For the same reason this function has to run
    // before any other parameter is written.
    format.Reset();
    setParameters(format, {{kIsCompressed, compressed},
                           {kColorSpace, isStandardDefinition(raster) ? kColorSpace_YUV601 : kColorSpace_YUV709},
                           {kSignalStandard, raster.standard},
                           {kIsAlphaPresent, 0}});
}

// Writes the full parameter set of a row. Stored and sampled sizes are equal; only the display
// rectangle is smaller, by the lines above the picture. For `d10_480i` it is 256 - 13 = 243 lines
// at offset 13. The aspect ratio packs two numbers, so 4:3 is 0x00040003. Only the `Mpeg2` codec
// asks for a GOP length; the others, `D10` among them, report 0 for intra coding.
void describeCompressed(IDataFormat& format, const CompressedFormat& row)
{
    const Raster& raster = row.raster;
    describeSignal(format, raster, true);
    setParameters(format, {{kvcID, row.vcid},
                           {kChromaSubSampling, row.family.chroma},
                           {kComponentType, row.family.depth},
                           {kStoredWidth, raster.width},
                           {kStoredHeight, raster.height},
                           {kSampledWidth, raster.width},
                           {kSampledHeight, raster.height},
                           {kSampledXOffset, 0},
                           {kSampledYOffset, 0},
                           {kDisplayWidth, raster.width},
                           {kDisplayHeight, raster.height - raster.linesAbovePicture},
                           {kDisplayXOffset, 0},
                           {kDisplayYOffset, raster.linesAbovePicture},
                           {kVideoLineMap_0, raster.lineMap[0]},
                           {kVideoLineMap_1, raster.lineMap[1]},
                           {kSampledTopness, raster.topness},
                           {kFrameLayout, raster.layout},
                           {kAspectRatio, isStandardDefinition(raster) ? 4u << 16 | 3 : 16u << 16 | 9},
                           {kGOPLength, row.family.codec == PictureCodec::Mpeg2 ? formatToDecode(row).gopLength() : 0},
                           {kMaxCompressedFrameSize, row.family.maxFrameSize}});
}

// The order of the result is the order in which the formats are offered, separate fields before
// mixed ones. It is never empty, which `step` needs because it divides by the size. The
// progressive case must come first, since `upper` is false for it and would otherwise choose a
// "Lower" order.
std::vector<BufferFieldOrder> fieldOrdersOf(const CodedPictureFormat& coded)
{
    const bool upper = coded.scan == Scan::TopFieldFirst;
    if (coded.scan == Scan::Progressive)
        return {kFields_FullFrame};
    if (coded.singleField)
        return {upper ? kFields_SingleUpper : kFields_SingleLower};
    return {upper ? kFields_SeparateUpper : kFields_SeparateLower, upper ? kFields_MixedUpper : kFields_MixedLower};
}

// Lookups by identifier leave the object unchanged, but the two walking methods share one
// position. Use a fresh enumerator for another compressed format or the other direction, or the
// walk goes on from where the last one stopped.
class DataFormatEnumerator : public Jovix::Uzo::Implements<IDataFormatEnumerator> {
public:
    QPResult FindCompressedFormat(std::uint32_t vcid, std::uint32_t signalStandard,
                                  UzoPtr<IDataFormat>& format) const override
    {
        // Done before the lookup so that a miss does not leave the caller holding an earlier
        // format.
        format.reset();
        const CompressedFormat* row = findFormat(vcid, signalStandard);
        if (!row)
            return QPError_Not_Found;
        format = createDataFormat();
        describeCompressed(*format, *row);
        return QPError_None;
    }

    QPResult GetNextDestinationFormat(const IDataFormat& compressed, IDataFormat& next) override
    {
        return step(compressed, Direction::Decode, next);
    }

    QPResult GetNextSourceFormat(const IDataFormat& compressed, IDataFormat& next) override
    {
        return step(compressed, Direction::Encode, next);
    }

private:
    /// Every list is UYVY on the compressed raster, in each way to store the fields, at each depth up to the coded one.
    QPResult step(const IDataFormat& compressed, Direction direction, IDataFormat& next)
    {
        // An unknown format is an error, whereas a known one that cannot be coded in this
        // direction has an empty list and ends on the first call.
        const CompressedFormat* row = findFormat(compressed);
        if (!row)
            return QPError_Invalid_Argument;
        const auto coded = codedFormatOf(compressed, direction);
        if (!coded)
            return QPError_End_Of_Iteration;

        const std::vector<BufferFieldOrder> fieldOrders = fieldOrdersOf(*coded);
        // The coded depth comes first, so a caller that takes the first offer for a 10-bit family
        // keeps its precision.
        const auto types = row->family.depth == kComponent_10Bit ? std::vector{kComponent_10_6, kComponent_8Bit}
                                                                 : std::vector{kComponent_8Bit};
        // The position runs through all field orders for one depth before it moves to the next.
        // For interlaced 10-bit there are 2 * 2 entries: 0 and 1 are 10-bit separate and mixed, 2
        // and 3 the same in 8-bit (2 / 2 = 1, 2 % 2 = 0), and 4 ends the list. At the end `next`
        // is left alone and the position stays, so further calls with the same arguments give the
        // end again.
        if (m_position >= fieldOrders.size() * types.size())
            return QPError_End_Of_Iteration;
        // No width or height is written. The format says that its raster comes from the compressed
        // one, and `bufferFormatOf` accordingly needs the coded format to work out the buffer.
        describeSignal(next, row->raster, false);
        setParameters(next, {{kChromaSubSampling, kChroma_422},
                             {kColorComponentOrder, kOrder_UYVY},
                             {kComponentType, types[m_position / fieldOrders.size()]},
                             {kBufferFieldOrder, fieldOrders[m_position % fieldOrders.size()]},
                             {kComponentRangeType, kRange_Video},
                             {kResolution, kResolution_Full},
                             {kRasterGeometryType, kRaster_FromCompressed}});
        ++m_position;
        return QPError_None;
    }

    std::size_t m_position = 0;
};

} // namespace

// Decoding is described by the table alone. Encoding takes the family's preset and asks for it at
// the size, scan and rate of the row, so a format can be decodable and still give nothing here for
// encoding.
std::optional<CodedPictureFormat> codedFormatOf(const IDataFormat& compressed, Direction direction)
{
    const CompressedFormat* row = findFormat(compressed);
    if (!row)
        return std::nullopt;
    const CodedPictureFormat format = formatToDecode(*row);
    if (direction == Direction::Decode)
        return format;
    // The codecs report an unusable preset by throwing, while callers here expect an empty result.
    // Only `CodecError` is turned into one; other exceptions pass through.
    try {
        return codecs::formatOfPreset(row->family.preset,
                                      {format.width, format.height, format.scan != Scan::Progressive, format.rate});
    } catch (const codecs::CodecError&) {
        return std::nullopt;
    }
}

std::optional<Pixels::BufferFormat> bufferFormatOf(const IDataFormat& uncompressed, const CodedPictureFormat& coded)
{
    const auto type = parameterOf(uncompressed, kComponentType);
    const auto fieldOrder = parameterOf(uncompressed, kBufferFieldOrder);
    const std::vector<BufferFieldOrder> offered = fieldOrdersOf(coded);
    // The comparisons are made on optionals, and an unset one equals no value. A format that lacks
    // its component order, type or field order is therefore rejected without a separate test.
    if (parameterOf(uncompressed, kColorComponentOrder) != kOrder_UYVY ||
        (type != kComponent_8Bit && type != kComponent_10_6) ||
        std::find(offered.begin(), offered.end(), fieldOrder) == offered.end())
        return std::nullopt;
    // The flag is true only for the two orders that store the fields apart. Mixed fields, single
    // fields and full frames all pass false; what tells them apart is already in `coded`.
    return coded.buffer(
        {Pixels::Order::Uyvy, type == kComponent_8Bit ? Pixels::SampleType::Byte : Pixels::SampleType::High10},
        fieldOrder == kFields_SeparateUpper || fieldOrder == kFields_SeparateLower);
}

UzoPtr<IDataFormatEnumerator> createDataFormatEnumerator()
{
    return Jovix::Uzo::makeComponent<DataFormatEnumerator>();
}

} // namespace Pellion
