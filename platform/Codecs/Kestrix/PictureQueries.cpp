/*
 * Turns a query into a coded picture format plus the bit depth that the caller described. For
 * existing material, the coding label picks a table row, the descriptor's fields give sampling and
 * raster, and the row overrides the depth where it has one. For encoding, the preset makes a
 * format from the size, rate and flags asked for, and the IDR frequency and colour signalling are
 * added to it. No state is kept between calls, but the raster reader needs the codec to be set
 * already.
 */
#include "platform/Codecs/Kestrix/PictureQueries.h"

#include "platform/Codecs/Kestrix/CodingLabel.h"
#include "platform/Codecs/Picture/Presets.h"
#include "platform/MXF/Types/FrameLayout.h"

namespace codecs {
namespace {

using namespace MXF::SDK::Metadata::Structural;
using Pixels::ColorModel;
using Pixels::Scan;

struct PictureCoding {
    std::string_view item;
    PictureCodec codec;
    unsigned depth = 0; ///< 0 where only the descriptor tells.
    Variant variant = Variant::None;
    bool fixedPoint = false;
};

// Labels that begin with another row's label stand ahead of it, as the D-10 row does before the
// shorter MPEG-2 one, so that a search from the top meets the more specific row first. The views
// are built from C strings, so a zero byte inside a label would cut it short.
constexpr PictureCoding pictureCodings[] = {
    {"\x04\x01\x02\x02\x01\x02\x01", PictureCodec::D10, 8},
    {"\x04\x01\x02\x02\x01\x01", PictureCodec::Mpeg2, 8},
    {"\x04\x01\x02\x02\x01\x02", PictureCodec::Mpeg2, 8},
    {"\x04\x01\x02\x02\x01\x03", PictureCodec::Mpeg2, 8},
    {"\x04\x01\x02\x02\x01\x04", PictureCodec::Mpeg2, 8},
    {"\x04\x01\x02\x02\x01\x05", PictureCodec::Mpeg2, 8},
    {"\x04\x01\x02\x02\x01\x31", PictureCodec::AvcLongGop},
    {"\x04\x01\x02\x02\x01\x32\x21", PictureCodec::AvcIntra, 10},
    {"\x04\x01\x02\x02\x01\x32\x31", PictureCodec::AvcIntra, 10},
    {"\x04\x01\x02\x02\x01\x32", PictureCodec::AvcIntra},
    {"\x04\x01\x02\x02\x02", PictureCodec::Dv, 8},
    {"\x04\x01\x02\x02\x03\x01", PictureCodec::Jpeg2000},
    {"\x04\x01\x02\x02\x03\x04", PictureCodec::Aces, halfFloatDepth},
    {"\x04\x01\x02\x02\x03\x06\x05", PictureCodec::ProRes, 12, Variant::Full4444},
    {"\x04\x01\x02\x02\x03\x06\x06", PictureCodec::ProRes, 12, Variant::Full4444Xq},
    {"\x04\x01\x02\x02\x03\x06", PictureCodec::ProRes, 10},
    {"\x04\x01\x02\x02\x03\x07\x01", PictureCodec::QvxUncompressed},
    {"\x04\x01\x02\x02\x03\x07\x02", PictureCodec::QvxUncompressed, floatDepth, Variant::None, true},
    {"\x04\x01\x02\x02\x71", PictureCodec::Vc3},
    {"\x0E\x04\x02\x01\x02\x01", PictureCodec::Jfif, 8},
};

std::uint32_t numberOr(const IKXNode& query, const std::string& path, std::uint32_t fallback)
{
    // A missing entry and a stored 0 are treated alike, so a caller whose fallback is not 0 can
    // never get 0 back.
    const std::uint32_t number = query.Find<std::uint32_t>(path).value_or(0);
    return number != 0 ? number : fallback;
}

Sampling describedSampling(const IKXNode& query)
{
    if (required<kxstring_t>(query, "DescriptorType") == "CDCI")
        return {ColorModel::Yuv, numberOr(query, "ComponentDepth", 8), numberOr(query, "HorizontalSubsampling", 2),
                numberOr(query, "VerticalSubsampling", 1), numberOr(query, "AlphaSampleDepth", 0) != 0};

    // Pairs of a component's code and its depth; alpha is the fourth.
    const auto layout = required<std::vector<std::uint8_t>>(query, "PixelLayout");
    // The reads of the first two bytes below rely on this check.
    if (layout.size() < 6)
        throw CodecError("The pixel layout has fewer than three components.");
    // The first component stands for all: its letter gives the model and its depth the depth, with
    // 8 in place of 0. Eight bytes alone do not mean alpha; the fourth depth must also be other
    // than 0.
    return {layout[0] == 'R' ? ColorModel::Rgb : ColorModel::Xyz, layout[1] != 0 ? layout[1] : 8u, 1, 1,
            layout.size() >= 8 && layout[7] != 0};
}

/// The stored size without the rounding to whole macroblocks, which decoders take off. Lines in front of the picture,
/// such as the blanking of D-10, are coded and stay.
unsigned decodedSize(const IKXNode& query, const std::string& size, const std::string& offset)
{
    // A stored height of 1088 with a sampled height of 1080 differs by 8 and becomes 1080; 608
    // against 576 differs by 32 and stays 608.
    constexpr unsigned macroblockPair = 32;
    unsigned result = required<std::uint32_t>(query, "Stored" + size);
    for (const std::string rectangle : {"Sampled", "Display"}) {
        // A missing rectangle falls back to the size reached so far and changes nothing. The
        // display size is thus measured against the sampled one, if that was accepted.
        const unsigned inner = numberOr(query, rectangle + size, result);
        if (numberOr(query, rectangle + offset, 0) != 0 || inner > result || result - inner >= macroblockPair)
            break;
        result = inner;
    }
    return result;
}

void readRaster(const IKXNode& query, CodedPictureFormat& format)
{
    const auto layout = required<std::uint8_t>(query, "FrameLayout");
    format.width = decodedSize(query, "Width", "XOffset");
    format.height = decodedSize(query, "Height", "YOffset");
    if (layout > FRAME_LAYOUT_SEGMENTED_FRAME || format.height > Pixels::maxDimension)
        throw CodecError("The frame layout or the height is unknown.");
    // The descriptor gives the height of one field here, so 540 becomes 1080. This has to come
    // before the DV test below, which would otherwise take such a picture for standard definition.
    if (layout == FRAME_LAYOUT_SEPARATE_FIELDS)
        format.height *= 2;
    format.singleField = layout == FRAME_LAYOUT_SINGLE_FIELD;
    // These layouts have no field order to work out, so the scan stays as it was.
    if (layout == FRAME_LAYOUT_FULL_FRAME || layout == FRAME_LAYOUT_SEGMENTED_FRAME)
        return;

    const bool firstFieldOnTop = query.Find<std::uint8_t>("StoredF2Offset").value_or(0) == 0;
    // Dominance is ignored for a single field, and a missing value counts as first field first.
    const bool secondFieldFirst = !format.singleField && query.Find<std::uint8_t>("FieldDominance") == 2;
    // Standard-definition DV has the bottom field first, whatever a descriptor says.
    const bool isSdDv = format.codec == PictureCodec::Dv && format.height < 720;
    // Either a second field on top or a second field that comes first swaps the order, and both
    // together cancel out. With offset 0 and dominance 1, true and false differ, giving top first;
    // dominance 2 makes them equal, giving bottom first.
    format.scan = isSdDv || firstFieldOnTop == secondFieldFirst ? Scan::BottomFieldFirst : Scan::TopFieldFirst;
}

struct ColorName {
    std::string_view name;
    int code;
};

// By ITU-T H.273. What it has no number for stays unspecified.
constexpr ColorName primariesNames[] = {{"709", 1},  {"601_625", 5}, {"601_525", 6},
                                        {"2020", 9}, {"DCI-P3", 11}, {"P3D65", 12}};
constexpr ColorName transferNames[] = {{"709", 1},
                                       {"274", 1},
                                       {"470BG", 5},
                                       {"240M", 7},
                                       {"Linear", 8},
                                       {"61966_2_4", 11},
                                       {"1361_ExtGamut", 12},
                                       {"2020", 14},
                                       {"2020_10", 14},
                                       {"2020_12", 15},
                                       {"PQ", 16},
                                       {"ST428_1", 17},
                                       {"HLG", 18}};
constexpr ColorName matrixNames[] = {{"709", 1}, {"601", 6}, {"240M", 7}, {"YCgCo", 8}, {"2020", 9}};

int colorCode(const IKXNode& query, const std::string& path, std::span<const ColorName> names)
{
    // A missing name equals no row, so it ends as unspecified just as an unknown name does.
    const auto name = query.Find<kxstring_t>(path);
    for (const ColorName& row : names)
        if (name == row.name)
            return row.code;
    return ColorSignalling::unspecified;
}

ColorSignalling readColor(const IKXNode& query)
{
    return {colorCode(query, "color_primaries", primariesNames),
            colorCode(query, "transfer_characteristic", transferNames),
            colorCode(query, "coding_equations", matrixNames), query.Find<std::int32_t>("video_full_range_flag") == 1,
            query.Find<std::int32_t>("video_format").value_or(ColorSignalling().videoFormat)};
}

} // namespace

QueriedFormat readIdentifyQuery(const IKXNode& query)
{
    const PictureCoding& coding = rowOfCodingLabel(pictureCodings, query, "PictureEssenceCoding");
    CodedPictureFormat format{coding.codec, coding.variant, describedSampling(query)};
    // Kept before the row's depth replaces it: a descriptor that says 8 bits for a 10-bit ProRes
    // label gives a coded depth of 10 and a described depth of 8.
    const unsigned describedDepth = format.sampling.depth;
    if (coding.depth != 0)
        format.sampling.depth = coding.depth;
    format.sampling.fixedPoint = coding.fixedPoint;
    readRaster(query, format);
    return {format, describedDepth};
}

QueriedFormat readEncodeQuery(std::string_view preset, const IKXNode& query)
{
    const auto rate = required<rational_t>(query, "frame_rate");
    // The values are matched to the request's members by position, so their order must follow its
    // declaration. For the topness, only 2 sets the flag; a missing value or 0 counts as 1.
    const EncodeRequest request{required<std::uint32_t>(query, "image_width"),
                                required<std::uint32_t>(query, "image_height"),
                                numberOr(query, "interlaced", 0) != 0,
                                {rate.numerator, rate.denominator},
                                numberOr(query, "color_depth", 0),
                                numberOr(query, "alpha_depth", 0) != 0,
                                numberOr(query, "sampled_topness", 1) == 2,
                                numberOr(query, "single_field", 0) != 0};
    CodedPictureFormat format = formatOfPreset(preset, request);
    format.idrFrequency = numberOr(query, "idr_frequency", 0);
    format.color = readColor(query);
    // A missing or zero colour depth means that the caller named none, so the preset's own depth
    // is reported.
    return {format, request.depth != 0 ? request.depth : format.sampling.depth};
}

} // namespace codecs
