/*
 * Converts between packed pictures of one size on top of Pixels::Converter. One table gives each
 * supported ImageFormat its pixel layout and colour matrix, and both the support check and the
 * conversion read it. An image is created empty and then told of a caller's buffer through
 * SetPixelArray; two such images go to imgConvertImage, which has the converter write straight
 * into the target's buffer. Unsuitable arguments are answered with a result code before any pixel
 * is touched.
 */
#include "platform/Pixels/ImageLibrary.h"

#include "platform/Components/Component.h"
#include "platform/Pixels/Converter.h"

#include <stdexcept>

namespace ImageLibrary {
namespace {

using Pixels::Matrix;
using Pixels::Order;
using Pixels::SampleType;

struct FormatRow {
    ImageFormat format;
    Pixels::PixelLayout layout;
    // Applies to the rows below that name no matrix, the RGB ones included.
    Matrix matrix = Matrix::Rec709;
};

constexpr FormatRow formats[] = {
    {IMGFMT_CbYCrY_16, {Order::Uyvy, SampleType::Byte}, Matrix::Rec601},
    {IMGFMT_CbYCrY_10_6, {Order::Uyvy, SampleType::High10}, Matrix::Rec601},
    {IMGFMT_CbYCrY_S2_14, {Order::Uyvy, SampleType::Fixed2_14}, Matrix::Rec601},
    {IMGFMT_CbYCrY_FLOAT, {Order::Uyvy, SampleType::Float}, Matrix::Rec601},
    {IMGFMTX_CbYCrY_V210, {Order::Uyvy, SampleType::V210}, Matrix::Rec601},
    {IMGFMT_YCC_422_16, {Order::Yuyv, SampleType::Byte}, Matrix::Rec601},
    {IMGFMT_CbYCrY709_16, {Order::Uyvy, SampleType::Byte}},
    {IMGFMT_CbYCrY709_10_6, {Order::Uyvy, SampleType::High10}},
    {IMGFMT_CbYCrY709_S2_14, {Order::Uyvy, SampleType::Fixed2_14}},
    {IMGFMT_CbYCrY709_FLOAT, {Order::Uyvy, SampleType::Float}},
    {IMGFMTX_CbYCrY709_V210, {Order::Uyvy, SampleType::V210}},
    {IMGFMT_YCC709_422_16, {Order::Yuyv, SampleType::Byte}},
    {IMGFMT_BGRA_RAW_32_VIDEO, {Order::Bgra, SampleType::Byte}},
    {IMGFMT_RGBA_RAW_32_VIDEO, {Order::Rgba, SampleType::Byte}},
    {IMGFMT_RGB_RAW_INDEX_8, {Order::Rgb, SampleType::Byte}},
    {IMGFMT_BGRA_10_6, {Order::Bgra, SampleType::High10}},
    {IMGFMT_RGBA_10_6, {Order::Rgba, SampleType::High10}},
    {IMGFMTX_RGB_10_6, {Order::Rgb, SampleType::High10}},
    {IMGFMT_BGRA_S2_14, {Order::Bgra, SampleType::Fixed2_14}},
    {IMGFMT_RGBA_S2_14, {Order::Rgba, SampleType::Fixed2_14}},
    {IMGFMT_RGB_S2_14, {Order::Rgb, SampleType::Fixed2_14}},
    {IMGFMTX_BGRA_16_QTVIDEO, {Order::Bgra, SampleType::Word}},
    {IMGFMTX_RGBA_16BE, {Order::Rgba, SampleType::Word}},
    {IMGFMTX_ARGB_16BE_QTVIDEO, {Order::Argb, SampleType::Word}},
    {IMGFMTX_RGB_16BE_QTVIDEO, {Order::Rgb, SampleType::Word}},
    {IMGFMT_RGBA_FLOAT, {Order::Rgba, SampleType::Float}},
};

// Null for IMGFMT_GENERIC and any other value without a row. The pointer goes into the static
// table, so it stays valid.
const FormatRow* rowOf(ImageFormat format)
{
    for (const FormatRow& row : formats)
        if (row.format == format)
            return &row;
    return nullptr;
}

class Image : public Jovix::Uzo::Implements<IImage> {
public:
    UzoResult SetPixelArray(std::uint32_t width, std::uint32_t height, ImageFormat format, const void* pixels) override
    {
        const FormatRow* row = rowOf(format);
        if (!row || !pixels)
            return UzoResult_InvalidArgument;
        // Scan, fields and padding keep their defaults, so this is one progressive image with
        // unpadded rows, and parts[0] below is the whole picture.
        const Pixels::BufferFormat buffer{row->layout, width, height};
        if (!buffer.isValid())
            return UzoResult_InvalidArgument;
        // Both members change only after the checks, so a refused call leaves the earlier pixels
        // in place.
        m_format = format;
        m_view = buffer.view(pixels).parts[0];
        return UzoResult_OK;
    }

    ImageFormat format() const { return m_format; }
    const Pixels::ImageView& view() const { return m_view; }

private:
    ImageFormat m_format = IMGFMT_GENERIC;
    Pixels::ImageView m_view;
};

} // namespace

bool imgIsConversionSupported(ImageFormat from, ImageFormat to)
{
    // IMGFMT_CbYCrY_16 to IMGFMT_BGRA_RAW_32_VIDEO passes, as both have Byte samples; to
    // IMGFMT_CbYCrY_10_6 it fails, Byte against High10.
    return from != to && rowOf(from) && rowOf(to) && rowOf(from)->layout.type == rowOf(to)->layout.type;
}

UzoResult imgCreateImage(IImage** image)
{
    if (!image)
        return UzoResult_InvalidArgument;
    *image = Jovix::Uzo::makeComponent<Image>().detach();
    return UzoResult_OK;
}

UzoResult imgConvertImage(const IImage& source, IImage& target)
{
    // Format and view exist only in this file's Image; for another implementation of IImage the
    // cast gives null and the call is refused.
    const auto* from = dynamic_cast<const Image*>(&source);
    const auto* to = dynamic_cast<const Image*>(&target);
    // An image without pixels is refused here too, since its format is still IMGFMT_GENERIC. Past
    // this test, the look-ups in the convert call find their rows.
    if (!from || !to || !imgIsConversionSupported(from->format(), to->format()))
        return UzoResult_InvalidArgument;
    if (from->view().width != to->view().width || from->view().height != to->view().height)
        return UzoResult_SizeMismatch;
    try {
        thread_local Pixels::Converter converter;
        converter.convert(from->view(), to->view(), {rowOf(from->format())->matrix, rowOf(to->format())->matrix});
        return UzoResult_OK;
    } catch (const std::runtime_error&) {
        return UzoResult_Failed;
    }
}

} // namespace ImageLibrary
