/*
 * Converts pictures by passes through zimg, or by mere repacking where size, matrix and working
 * layout already agree. A picture is split into its parts, each placed on the lines of its source;
 * where X'Y'Z' meets another colour model, a part takes a detour over floats; each pass then
 * brings its samples into aligned working layouts and runs a kept filter on them. Scratch images,
 * filters and temporary memory belong to the object, so a view into a scratch image holds only
 * until that image is reshaped.
 */
#include "platform/Pixels/Converter.h"

#include "platform/Pixels/CinemaColor.h"
#include "platform/Pixels/Packing.h"
#include "platform/Pixels/ZimgLibrary.h"

#include <stdexcept>
#include <string>

namespace Pixels {

/// The lines of the source that the target shows.
struct Converter::Placement {
    // In lines of the source part, and may be fractional or negative: -0.25 starts a quarter of a
    // line above its first line.
    double top = 0;
    double height = 0;
    zimg_field_parity_e parity = ZIMG_FIELD_PROGRESSIVE; ///< Sites the chroma of 4:2:0 fields.

    friend bool operator==(const Placement&, const Placement&) = default;
};

struct Converter::Filter {
    // Holds what a graph is built from. Addresses and strides are absent, because they are passed
    // with each run, so one graph serves many buffers.
    struct Key {
        PixelLayout sourceLayout, targetLayout;
        unsigned sourceWidth, sourceHeight, targetWidth, targetHeight;
        Placement placement;
        ConversionOptions options;

        friend bool operator==(const Key&, const Key&) = default;
    };

    Key key;
    std::unique_ptr<zimg_filter_graph, decltype(&zimg_filter_graph_free)> graph;
    std::size_t memorySize = 0;
};

namespace {

/// Enough for both fields of a conversion of two stages.
constexpr std::size_t maxKeptFilters = 4;
/// What zimg asks of addresses and strides while it is held to 256-bit vectors.
constexpr std::size_t zimgAlignment = 32;

[[noreturn]] void throwZimgError()
{
    // Stays an empty text if zimg has nothing to report.
    char text[256] = "";
    zimg().zimg_get_last_error(text, sizeof text);
    throw std::runtime_error(std::string("Picture conversion failed: ") + text);
}

zimg_pixel_type_e pixelType(SampleType type)
{
    switch (type) {
    case SampleType::Byte: return ZIMG_PIXEL_BYTE;
    case SampleType::Half: return ZIMG_PIXEL_HALF;
    case SampleType::Float: return ZIMG_PIXEL_FLOAT;
    // Integers of more than 8 bits all travel in 16-bit words; the depth set beside the type tells
    // zimg how many bits count.
    default: return ZIMG_PIXEL_WORD;
    }
}

zimg_image_format describe(const ImageView& image, Matrix matrix, zimg_field_parity_e parity)
{
    const OrderTraits& traits = image.layout.traits();
    const bool yuv = traits.model == ColorModel::Yuv;
    zimg_image_format format;
    // The defaults leave transfer and primaries unspecified on both sides, so zimg converts
    // neither.
    zimg().zimg_image_format_default(&format, ZIMG_API_VERSION);
    format.width = image.width;
    format.height = image.height;
    format.pixel_type = pixelType(image.layout.type);
    format.depth = image.layout.depth();
    // zimg wants the logarithm of the factor: 1 becomes 0 and 2 becomes 1.
    format.subsample_w = traits.horizontalSubsampling / 2;
    format.subsample_h = traits.verticalSubsampling / 2;
    format.color_family = yuv ? ZIMG_COLOR_YUV : ZIMG_COLOR_RGB;
    format.matrix_coefficients = !yuv                       ? ZIMG_MATRIX_RGB
                                 : matrix == Matrix::Rec601 ? ZIMG_MATRIX_ST170_M
                                                            : ZIMG_MATRIX_BT709;
    format.pixel_range = traits.model == ColorModel::Xyz ? ZIMG_RANGE_FULL : ZIMG_RANGE_LIMITED;
    format.field_parity = parity;
    // Declared premultiplied, alpha travels beside the colours and never changes them.
    format.alpha = traits.hasAlpha() ? ZIMG_ALPHA_PREMULTIPLIED : ZIMG_ALPHA_NONE;
    return format;
}

zimg_resample_filter_e kernelOf(Quality quality)
{
    switch (quality) {
    case Quality::Draft: return ZIMG_RESIZE_BILINEAR;
    case Quality::Good: return ZIMG_RESIZE_BICUBIC;
    default: return ZIMG_RESIZE_SPLINE36;
    }
}

/// Whether zimg can work on the image where it lies.
bool isReadyForZimg(const ImageView& image)
{
    // A packed order, or other samples than the working ones, must be unpacked first, however well
    // the memory is aligned.
    if (image.layout != image.layout.workingLayout())
        return false;
    for (unsigned i = 0; i < image.layout.planeCount(); ++i) {
        const Plane& plane = image.planes[i];
        if (reinterpret_cast<std::uintptr_t>(plane.data) % zimgAlignment != 0 || plane.stride % zimgAlignment != 0)
            return false;
    }
    return true;
}

template <typename Buffer>
Buffer bufferOf(const ImageView& image)
{
    Buffer buffer{ZIMG_API_VERSION};
    // The mask ZIMG_BUFFER_MAX says that the whole plane is in memory, not a ring of a few lines.
    for (unsigned i = 0; i < image.layout.planeCount(); ++i)
        buffer.plane[i] = {image.planes[i].data, image.planes[i].stride, ZIMG_BUFFER_MAX};
    return buffer;
}

ColorModel modelOf(const ImageView& image)
{
    return image.layout.traits().model;
}

} // namespace

// Defined here, where Filter is complete, as the vector of filters needs that to destroy its
// elements.
Converter::Converter() = default;
Converter::~Converter() = default;

void Converter::convert(const ImageView& source, const ImageView& target, const ConversionOptions& options)
{
    convertPart(source, target, {0, static_cast<double>(source.height)}, options);
}

void Converter::convert(const Picture& source, const Picture& target, const ConversionOptions& options)
{
    if (source.partCount() != target.partCount())
        throw std::runtime_error("Picture conversion cannot interlace or deinterlace.");
    if (source.partCount() == 1)
        return convert(source.parts[0], target.parts[0], options);

    const double scale = static_cast<double>(source.height()) / target.height();
    // At equal height a change of field order moves the picture by one line. From top first to
    // bottom first the shift is -1: the first field gets top 0 and the second -1, both whole
    // lines, so no line is interpolated. With the same order both get 0.
    const double lineShift = scale == 1 ? static_cast<double>(source.parityOf(0)) - target.parityOf(0) : 0;
    for (unsigned part = 0; part < 2; ++part) {
        // A field's lines lie a quarter of their spacing above or below those of a half-height frame.
        const unsigned from = source.parityOf(part);
        const unsigned to = target.parityOf(part);
        // The target's first line edge is taken to frame lines of the source and from there to
        // lines of the source field. At half the height (scale 2) the top field gets ((0 - 0.5) *
        // 2 + 0.5 - 0) / 2 = -0.25 and the bottom field 0.25.
        Placement placement{((to - 0.5) * scale + 0.5 - from + lineShift) / 2, scale * target.parts[part].height};
        if (scale == 1)
            placement.parity = from == 0 ? ZIMG_FIELD_TOP : ZIMG_FIELD_BOTTOM;
        convertPart(source.parts[part], target.parts[part], placement, options);
    }
}

void Converter::convertPart(const ImageView& source, const ImageView& target, const Placement& placement,
                            const ConversionOptions& options)
{
    const bool fromXyz = modelOf(source) == ColorModel::Xyz;
    // With X'Y'Z' on both sides or on neither, one pass is enough.
    if (fromXyz == (modelOf(target) == ColorModel::Xyz))
        return resample(source, target, placement, options);

    const auto floatsOf = [](bool xyz) {
        return PixelLayout{xyz ? Order::XyzPlanar : Order::RgbPlanar, SampleType::Float};
    };
    // The stage has the target's size already, so placement and scaling belong to the first pass
    // alone. It needs memory of its own, because the second pass reads it while reshaping the
    // other scratch images.
    ImageView stage = m_cinemaStage.reshape(floatsOf(fromXyz), target.width, target.height);
    resample(source, stage, placement, options);
    if (fromXyz)
        cinemaXyzToRec709(stage);
    else
        rec709ToCinemaXyz(stage);
    // The samples have changed their colour model in place, so the view must be relabelled before
    // the second pass describes it to zimg.
    stage.layout = floatsOf(!fromXyz);
    resample(stage, target, {0, static_cast<double>(stage.height)}, options);
}

void Converter::resample(const ImageView& source, const ImageView& target, const Placement& placement,
                         const ConversionOptions& options)
{
    const bool sameRaster = source.width == target.width && source.height == target.height && placement.top == 0 &&
                            placement.height == source.height;
    // The matrices matter only if the source is YUV.
    const bool sameMatrix = modelOf(source) != ColorModel::Yuv || options.sourceMatrix == options.targetMatrix;
    if (sameRaster && sameMatrix && source.layout.workingLayout() == target.layout.workingLayout())
        return repack(source, target);

    ImageView input = source;
    if (!isReadyForZimg(source)) {
        input = m_unpackedSource.reshape(source.layout.workingLayout(), source.width, source.height);
        repack(source, input);
    }
    // A target that zimg can write to directly saves the copy at the end.
    const bool inPlace = isReadyForZimg(target);
    const ImageView output =
        inPlace ? target : m_unpackedTarget.reshape(target.layout.workingLayout(), target.width, target.height);

    // The filter is looked up by the working layouts, so packings that unpack alike share one. The
    // reference points into m_filters and holds until the next lookup, which may erase or move
    // filters.
    const Filter& filter = filterFor(input, output, placement, options);
    const auto from = bufferOf<zimg_image_buffer_const>(input);
    const auto to = bufferOf<zimg_image_buffer>(output);
    if (zimg().zimg_filter_graph_process(filter.graph.get(), &from, &to, m_filterMemory.reserve(filter.memorySize),
                                         nullptr, nullptr, nullptr, nullptr) != ZIMG_ERROR_SUCCESS)
        throwZimgError();
    if (!inPlace)
        repack(output, target);
}

const Converter::Filter& Converter::filterFor(const ImageView& source, const ImageView& target,
                                              const Placement& placement, const ConversionOptions& options)
{
    const Filter::Key key{source.layout, target.layout, source.width, source.height,
                          target.width,  target.height, placement,    options};
    for (const Filter& filter : m_filters)
        if (filter.key == key)
            return filter;

    zimg_image_format from = describe(source, options.sourceMatrix, placement.parity);
    from.active_region = {0, placement.top, static_cast<double>(source.width), placement.height};
    const zimg_image_format to = describe(target, options.targetMatrix, placement.parity);
    zimg_graph_builder_params parameters;
    zimg().zimg_graph_builder_params_default(&parameters, ZIMG_API_VERSION);
    parameters.resample_filter = parameters.resample_filter_uv = kernelOf(options.quality);

    // A graph that fails to build, or whose memory size cannot be had, throws before it is stored,
    // so the kept filters are all usable.
    Filter filter{key, {zimg().zimg_filter_graph_build(&from, &to, &parameters), zimg().zimg_filter_graph_free}};
    if (!filter.graph ||
        zimg().zimg_filter_graph_get_tmp_size(filter.graph.get(), &filter.memorySize) != ZIMG_ERROR_SUCCESS)
        throwZimgError();
    // New filters go to the end, so the first is the oldest; a hit does not change the order.
    if (m_filters.size() == maxKeptFilters)
        m_filters.erase(m_filters.begin());
    return m_filters.emplace_back(std::move(filter));
}

} // namespace Pixels
