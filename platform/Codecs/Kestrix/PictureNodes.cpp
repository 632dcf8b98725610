/*
 * Translates an uncompressed picture format into a node and back. Writing makes three children,
 * for colour, memory and raster; reading needs only the last two, because the pixel format code
 * already determines the layout from which the colour child is derived. Both directions search the
 * same table of codes, so a layout without a row there can be neither written nor read. Reading
 * fills one picture in two steps and judges the buffer only when both are done.
 */
#include "platform/Codecs/Kestrix/PictureNodes.h"

#include "platform/Codecs/Kestrix/Required.h"
#include "platform/Codecs/Picture/CodedPictureFormat.h"
#include "platform/MXF/Types/FrameLayout.h"

#include <algorithm>

namespace codecs {
namespace {

using namespace MXF::SDK::Metadata::Structural;
using Pixels::ColorModel;
using Pixels::PixelLayout;
using Pixels::Scan;
using enum Pixels::Order;
using enum Pixels::SampleType;

// Codes and layouts must each stay unique, because the table is searched both ways and the first
// match wins. The order of rows is also a preference: `closestLayouts` keeps the first fitting row
// of a kind. A new row widens what the filter offers as well.
constexpr PixelFormatCode codes[] = {
    {fourcc("yu12"), {Yuv420Planar, Byte}},
    {fourcc("X0A6"), {Yuv420Planar, High10}},
    {fourcc("X0C4"), {Yuv420Planar, High12}},
    {fourcc("X012"), {Yuv420Planar, Low12}},
    {fourcc("X016"), {Yuv420Planar, Word}},
    {fourcc("PY0H"), {Yuv420Planar, Half}},
    {fourcc("PY0F"), {Yuv420Planar, Float}},
    {fourcc("yv12"), {Yvu420Planar, Byte}},
    {fourcc("W0A6"), {Yvu420Planar, High10}},
    {fourcc("W0C4"), {Yvu420Planar, High12}},
    {fourcc("W012"), {Yvu420Planar, Low12}},
    {fourcc("W016"), {Yvu420Planar, Word}},
    {fourcc("yu16"), {Yuv422Planar, Byte}},
    {fourcc("X2A6"), {Yuv422Planar, High10}},
    {fourcc("X2C4"), {Yuv422Planar, High12}},
    {fourcc("X212"), {Yuv422Planar, Low12}},
    {fourcc("X216"), {Yuv422Planar, Word}},
    {fourcc("yv16"), {Yvu422Planar, Byte}},
    {fourcc("W2A6"), {Yvu422Planar, High10}},
    {fourcc("W2C4"), {Yvu422Planar, High12}},
    {fourcc("W212"), {Yvu422Planar, Low12}},
    {fourcc("W216"), {Yvu422Planar, Word}},
    {fourcc("yu24"), {Yuv444Planar, Byte}},
    {fourcc("yv24"), {Yvu444Planar, Byte}},
    {fourcc("2vuy"), {Uyvy, Byte}},
    {fourcc("HW16"), {Uyvy, High10}},
    {fourcc("YIC4"), {Uyvy, High12}},
    {fourcc("v216"), {Uyvy, Word}},
    {fourcc("CY2E"), {Uyvy, Fixed2_14}},
    {fourcc("UY2H"), {Uyvy, Half}},
    {fourcc("UY2F"), {Uyvy, Float}},
    {fourcc("uya8"), {Uyavya, Byte}},
    {fourcc("U26A"), {Uyavya, Word}},
    {fourcc("CA2E"), {Uyavya, Fixed2_14}},
    {fourcc("YI08"), {Yuv, Byte}},
    {fourcc("YI10"), {Yuv, High10}},
    {fourcc("YI12"), {Yuv, High12}},
    {fourcc("YI16"), {Yuv, Word}},
    {fourcc("YI2E"), {Yuv, Fixed2_14}},
    {fourcc("YU4H"), {Yuv, Half}},
    {fourcc("YU4F"), {Yuv, Float}},
    {fourcc("u48a"), {Yuva, Byte}},
    {fourcc("U46A"), {Yuva, Word}},
    {fourcc("r4fl"), {Ayuv, Float}},
    {fourcc("rgb8"), {Rgb, Byte}},
    {fourcc("HB16"), {Rgb, High10}},
    {fourcc("RIC4"), {Rgb, High12}},
    {fourcc("RB16"), {Rgb, Word}},
    {fourcc("RB2E"), {Rgb, Fixed2_14}},
    {fourcc("RGBH"), {Rgb, Half}},
    {fourcc("RGBF"), {Rgb, Float}},
    {fourcc("BR2E"), {Bgr, Fixed2_14}},
    {fourcc("bgra"), {Bgra, Byte}},
    {fourcc("B16A"), {Bgra, Word}},
    {fourcc("BA2E"), {Bgra, Fixed2_14}},
    {fourcc("RA2E"), {Rgba, Fixed2_14}},
    {fourcc("RBAH"), {Rgba, Half}},
    {fourcc("R412"), {XyzPlanar, Low12}},
};

// Lists each component once, in the order in which it first appears, with its depth and
// subsampling at the same index. With the letters "yuva", components "1020" would give the model
// "uyv", the second 'y' being skipped, and a horizontal subsampling of 2 would be listed as {2, 1,
// 2}.
void describeColor(IKXNode& color, PixelLayout layout)
{
    const Pixels::OrderTraits& traits = layout.traits();
    const std::string_view letters = traits.model == ColorModel::Yuv   ? "yuva"
                                     : traits.model == ColorModel::Rgb ? "rgba"
                                                                       : color_model_xyz;
    const unsigned depth = layout.type == Half ? halfFloatDepth : layout.type == Float ? floatDepth : layout.depth();
    std::string model;
    std::vector<std::uint8_t> horizontal, vertical;
    for (const char component : traits.components) {
        const char letter = letters[component - '0'];
        if (model.find(letter) != std::string::npos)
            continue;
        // Only 'u' and 'v' can be subsampled; luma, alpha and the RGB components are listed with
        // 1.
        const bool isChroma = letter == 'u' || letter == 'v';
        model += letter;
        horizontal.push_back(isChroma ? traits.horizontalSubsampling : 1);
        vertical.push_back(isChroma ? traits.verticalSubsampling : 1);
    }
    // The depths take their count from `model`, so this must come before the next line moves the
    // string away.
    color.SetField(vclr_color_depth, std::vector<std::uint8_t>(model.size(), depth));
    color.SetField(vclr_color_model, std::move(model));
    color.SetField(vclr_horizontal_subs, std::move(horizontal));
    color.SetField(vclr_vertical_subs, std::move(vertical));
}

void describeMemory(IKXNode& memory, const Pixels::BufferFormat& buffer)
{
    const auto row = std::find_if(std::begin(codes), std::end(codes),
                                  [&buffer](const PixelFormatCode& known) { return known.layout == buffer.layout; });
    if (row == std::end(codes))
        throw CodecError("The pixel layout has no code.");
    std::vector<std::uint64_t> rowBytes;
    // One length per plane, in plane order; `readMemory` insists on the same count.
    for (unsigned plane = 0; plane < buffer.layout.planeCount(); ++plane)
        rowBytes.push_back(buffer.rowBytes(plane));
    // The wrapper makes this a "vfcc" value, the type that `readMemory` asks for. A bare number
    // would be stored as "vui4".
    memory.SetField(uncv_pixel_format, kxfourcc_t{row->code});
    memory.SetField(uncv_row_bytes, std::move(rowBytes));
}

void describeRaster(IKXNode& raster, const UncompressedPicture& picture)
{
    const Pixels::BufferFormat& buffer = picture.buffer;
    // The single field is tested first because its scan need not tell it apart: `readRaster` sets
    // no field order in the buffer for one, so a test of the scan could take it for a full frame.
    const std::uint8_t layout = picture.singleField                ? FRAME_LAYOUT_SINGLE_FIELD
                                : buffer.scan == Scan::Progressive ? FRAME_LAYOUT_FULL_FRAME
                                : buffer.separateFields            ? FRAME_LAYOUT_SEPARATE_FIELDS
                                                                   : FRAME_LAYOUT_MIXED_FIELDS;
    const bool interlaced = layout != FRAME_LAYOUT_FULL_FRAME;
    raster.SetField(aafv_frame_layout, layout);
    raster.SetField(aafv_sampled_width, buffer.width);
    // Separate fields state the height of one field, so a buffer of 1080 rows is written as 540,
    // and `readRaster` doubles it again. Mixed fields and a single field state the buffer's height
    // as it is.
    raster.SetField(aafv_sampled_height, layout == FRAME_LAYOUT_SEPARATE_FIELDS ? buffer.height / 2 : buffer.height);
    // Topness and dominance are 0 for a full frame. Otherwise 1 is the usual case, and 2 means
    // that the first field is not on top or that the second comes first in time.
    raster.SetField(aafv_sampled_topness, static_cast<std::uint8_t>(!interlaced ? 0 : picture.firstFieldOnTop ? 1 : 2));
    raster.SetField(aafv_field_dominance, static_cast<std::uint8_t>(!interlaced                ? 0
                                                                    : picture.secondFieldFirst ? 2
                                                                                               : 1));
}

void readMemory(const IKXNode& memory, Pixels::BufferFormat& buffer)
{
    const std::uint32_t code = required<kxfourcc_t>(memory, uncv_pixel_format);
    const auto row = std::find_if(std::begin(codes), std::end(codes),
                                  [code](const PixelFormatCode& known) { return known.code == code; });
    const auto rowBytes = required<std::vector<std::uint64_t>>(memory, uncv_row_bytes);
    // The first test must stay first, since `row` cannot be dereferenced at the end of the table.
    // The count has to match so that the copy below fills exactly the planes of the layout.
    if (row == std::end(codes) || rowBytes.size() != row->layout.planeCount())
        throw CodecError("The pixel format " + fourccText(code) + " is unknown or has other planes.");
    buffer.layout = row->layout;
    std::copy(rowBytes.begin(), rowBytes.end(), buffer.paddedRowBytes.begin());
}

void readRaster(const IKXNode& raster, UncompressedPicture& picture)
{
    const auto layout = required<std::uint8_t>(raster, aafv_frame_layout);
    const auto height = required<std::uint32_t>(raster, aafv_sampled_height);
    // The height is bounded before it is doubled below, where 2^31 would wrap to 0 in 32 bits. A
    // segmented frame passes and, matching none of the layouts tested below, is read like a full
    // frame.
    if (layout > FRAME_LAYOUT_SEGMENTED_FRAME || height > Pixels::maxDimension)
        throw CodecError("The frame layout or the height of a picture is unknown.");

    Pixels::BufferFormat& buffer = picture.buffer;
    buffer.separateFields = layout == FRAME_LAYOUT_SEPARATE_FIELDS;
    buffer.width = required<std::uint32_t>(raster, aafv_sampled_width);
    buffer.height = buffer.separateFields ? 2 * height : height;
    // Top first is provisional. `setFirstFieldOnTop` changes the scan only if it is already
    // interlaced, so this has to come before that call, which then settles the order.
    if (buffer.separateFields || layout == FRAME_LAYOUT_MIXED_FIELDS)
        buffer.scan = Scan::TopFieldFirst;
    picture.singleField = layout == FRAME_LAYOUT_SINGLE_FIELD;
    // Both fields are optional: a missing value, or one of another type, compares unequal to 2 and
    // so means first field on top and first in time.
    picture.setFirstFieldOnTop(raster.Find<std::uint8_t>(aafv_sampled_topness) != 2);
    picture.secondFieldFirst = raster.Find<std::uint8_t>(aafv_field_dominance) == 2;
}

} // namespace

std::span<const PixelFormatCode> pixelFormatCodes()
{
    return codes;
}

// A progressive scan stays as it is, so for a single field the flag alone may carry the answer.
// Whoever changes `buffer.scan` later must call this again to keep the two in step.
void UncompressedPicture::setFirstFieldOnTop(bool onTop)
{
    firstFieldOnTop = onTop;
    if (buffer.scan != Scan::Progressive)
        buffer.scan = onTop ? Scan::TopFieldFirst : Scan::BottomFieldFirst;
}

NIBPtr<IKXNode> describePicture(const UncompressedPicture& picture)
{
    NIBPtr<IKXNode> node = kxnode(node_media_format);
    node->SetField(mfmt_encoding, nib_encType_uvideo);
    node->SetField(mfmt_media_type, kxfourcc_t{media_type_video});
    // The parent's list keeps each child alive, so the temporary pointer from `AddChild` may go at
    // the end of the statement.
    describeColor(*node->AddChild(node_video_color), picture.buffer.layout);
    describeMemory(*node->AddChild(node_uncompressed_video), picture.buffer);
    describeRaster(*node->AddChild(node_aaf_video), picture);
    return node;
}

UncompressedPicture readPicture(const IKXNode& node)
{
    UncompressedPicture picture;
    readMemory(*requiredChild(node, node_uncompressed_video), picture.buffer);
    readRaster(*requiredChild(node, node_aaf_video), picture);
    // The layout and row lengths come from one child and the size from the other, so neither
    // reader could make this test alone.
    if (!picture.buffer.isValid())
        throw CodecError("The raster of a picture does not suit its pixel format.");
    return picture;
}

} // namespace codecs
