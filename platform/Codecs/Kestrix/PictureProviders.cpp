// Which uncompressed pictures each transform offers. A chain is searched by trying every entry of every list and needs
// an exact match at each joint, so the lists are short and all meet in a few common layouts.

#include "platform/Codecs/Kestrix/PictureNodes.h"
#include "platform/Codecs/Kestrix/PictureQueries.h"
#include "platform/Codecs/Kestrix/Providers.h"
#include "platform/Codecs/Kestrix/Required.h"
#include "platform/Codecs/Picture/PicturePlans.h"
#include "platform/Pixels/Converter.h"

#include <algorithm>

namespace codecs {
namespace {

using Pixels::ColorModel;
using Pixels::PixelLayout;
using Pixels::SampleType;
using Pixels::Scan;
using enum Pixels::Order;
using enum Pixels::SampleType;

/// What the codecs and the raster converter mostly work in; the filter reaches these from anywhere in their model.
constexpr PixelLayout commonLayouts[] = {
    {Yuv420Planar, Byte}, {Yuv420Planar, High10}, {Yuv422Planar, Byte}, {Yuv422Planar, High10},
    {Uyvy, Byte},         {Uyvy, High10},         {Rgb, Byte},          {Rgb, High10},
};

/// What the colour-model converter makes.
constexpr PixelLayout convertedLayouts[] = {
    {Yuv422Planar, Byte}, {Yuv422Planar, High10}, {Uyvy, Byte},       {Uyvy, High10}, {Yuv, Byte},
    {Yuv, High10},        {Yuv, High12},          {Yuv, Word},        {Yuva, Byte},   {Yuva, Word},
    {Rgb, Byte},          {Rgb, High10},          {Rgb, High12},      {Rgb, Word},    {Rgb, Half},
    {Bgra, Byte},         {Bgra, Word},           {XyzPlanar, Low12},
};

bool contains(std::span<const PixelLayout> layouts, PixelLayout layout)
{
    return std::find(layouts.begin(), layouts.end(), layout) != layouts.end();
}

/// Adds the picture in another layout, without row padding, if its raster suits that layout.
void offer(KXNodeList& offers, UncompressedPicture picture, PixelLayout layout)
{
    picture.buffer.layout = layout;
    picture.buffer.paddedRowBytes = {};
    if (picture.buffer.isValid())
        offers.emplace_back(describePicture(picture));
}

/// The layouts, at most one planar and one packed, that hold a sampling at a depth with the least to spare.
std::vector<PixelLayout> closestLayouts(const CodedPictureFormat& format, unsigned depth)
{
    Sampling wanted = format.sampling;
    wanted.depth = depth;
    const SampleType exactType = wanted.model == ColorModel::Xyz ? Low12 : wanted.storedType();
    const SampleType widerType = depth < halfFloatDepth ? Word : Half;
    const std::pair<unsigned, unsigned> subsamplings[] = {{2, 2}, {2, 1}, {1, 1}};

    for (const auto& [horizontal, vertical] : subsamplings) {
        if (horizontal > wanted.horizontal || vertical > wanted.vertical)
            continue;
        for (const SampleType type : {exactType, widerType, Float}) {
            std::vector<PixelLayout> found;
            for (const auto& [code, layout] : pixelFormatCodes()) {
                const Pixels::OrderTraits& traits = layout.traits();
                const bool isNewKind = found.empty() || found.back().traits().planar != traits.planar;
                if (layout.type == type && traits.model == wanted.model && traits.hasAlpha() == wanted.alpha &&
                    traits.horizontalSubsampling == horizontal && traits.verticalSubsampling == vertical && isNewKind &&
                    format.buffer(layout).isValid())
                    found.push_back(layout);
            }
            if (!found.empty())
                return found;
        }
    }
    return {};
}

/// The uncompressed side of a codec, at the coded depth and at the others that are given.
KXNodeList offersOfCodec(const CodedPictureFormat& format, std::initializer_list<unsigned> otherDepths)
{
    std::vector<PixelLayout> layouts = closestLayouts(format, format.sampling.depth);
    for (const unsigned depth : otherDepths)
        for (const PixelLayout layout : closestLayouts(format, depth))
            if (!contains(layouts, layout))
                layouts.push_back(layout);
    if (layouts.empty())
        throw CodecError("No uncompressed format has this raster and sampling.");

    KXNodeList offers;
    for (const PixelLayout layout : layouts) {
        const bool onTop = format.scan != Scan::BottomFieldFirst;
        if (format.hasTwoFields())
            offer(offers, {format.buffer(layout, true), false, onTop}, layout);
        offer(offers, {format.buffer(layout), format.singleField, onTop}, layout);
    }
    return offers;
}

/// The buffer of a node that is bound to a codec.
Pixels::BufferFormat bufferFor(const CodedPictureFormat& format, const IKXNode& node)
{
    const UncompressedPicture picture = readPicture(node);
    const Pixels::BufferFormat& buffer = picture.buffer;
    if (buffer.width != format.width || buffer.height != format.height || buffer.scan != format.scanOfUnit() ||
        picture.secondFieldFirst)
        throw CodecError("The uncompressed raster is not that of the codec.");
    return buffer;
}

KXNodeList offerDecoded(const IKXNode& source, const IKXNode*)
{
    const auto [format, describedDepth] = readIdentifyQuery(source);
    return offersOfCodec(format, {std::max(describedDepth, format.sampling.depth)});
}

TransformPlan planDecoding(const IKXNode*, const IKXNode& source, const IKXNode& target)
{
    const CodedPictureFormat format = readIdentifyQuery(source).coded;
    return planPictureDecoding(format, bufferFor(format, target));
}

QueriedFormat formatToEncode(const IKXNode& target)
{
    return readEncodeQuery(required<kxstring_t>(target, presetEntry), target);
}

/// The depth of most decoded pictures, and of the filter's common layouts.
constexpr unsigned byteDepth = 8;

/// Whether an encoder also takes bytes, which its lanes widen as they put each picture into the codec library's layout
/// (`Pixels::widensIntegers`): that spares the chain a filter's step, which copies every picture once more and holds a
/// queue of pictures twice their size. Only encoders of YUV offer them, for the decoded pictures of the 8-bit YUV
/// codecs; an RGB encoder would widen bytes alike, but offers its own depths alone, so its chains keep the filter.
bool widensBytes(const Sampling& sampling)
{
    return sampling.model == ColorModel::Yuv && Pixels::widensIntegers(byteDepth, sampling.depth);
}

KXNodeList offerToEncode(const IKXNode& target, const IKXNode*)
{
    const auto [format, describedDepth] = formatToEncode(target);
    return offersOfCodec(format, {describedDepth, widensBytes(format.sampling) ? byteDepth : describedDepth});
}

TransformPlan planEncoding(const IKXNode*, const IKXNode& source, const IKXNode& target)
{
    const CodedPictureFormat format = formatToEncode(target).coded;
    return planPictureEncoding(bufferFor(format, source), format);
}

/// One step changes the order or the type, or leads to a common layout, or keeps alpha.
bool isOneFilterStep(PixelLayout from, PixelLayout to)
{
    return from.traits().model == to.traits().model &&
           (from.order == to.order || from.type == to.type || contains(commonLayouts, to) ||
            (from.traits().hasAlpha() && to.traits().hasAlpha()));
}

KXNodeList offerFiltered(UncompressedPicture picture)
{
    // Every offer has the first field first in time; that is the same picture, described from its other field.
    if (std::exchange(picture.secondFieldFirst, false) && !picture.singleField)
        picture.setFirstFieldOnTop(!picture.firstFieldOnTop);

    KXNodeList offers;
    const PixelLayout own = picture.buffer.layout;
    for (const auto& [code, layout] : pixelFormatCodes())
        if (isOneFilterStep(own, layout))
            offer(offers, picture, layout);

    const bool hasTwoFields = picture.buffer.scan != Scan::Progressive;
    UncompressedPicture otherFields = picture;
    if (hasTwoFields) {
        otherFields.buffer.separateFields = !picture.buffer.separateFields;
        offer(offers, otherFields, own);
    }
    if (hasTwoFields || picture.singleField) {
        picture.setFirstFieldOnTop(!picture.firstFieldOnTop);
        offer(offers, picture, own);
    }
    return offers;
}

std::optional<Pixels::Matrix> colorConversionOf(const IKXNode* parameters)
{
    if (!parameters)
        return std::nullopt;
    switch (required<kxfourcc_t>(*parameters, ccv1_conversion_type)) {
    case color_conversion_601: return Pixels::Matrix::Rec601;
    case color_conversion_709: return Pixels::Matrix::Rec709;
    default: throw CodecError("The colour conversion is unknown.");
    }
}

KXNodeList offerConverted(const IKXNode& source, const IKXNode* parameters)
{
    const UncompressedPicture picture = readPicture(source);
    if (!colorConversionOf(parameters))
        return offerFiltered(picture);

    KXNodeList offers;
    for (const PixelLayout layout : convertedLayouts)
        if (layout.traits().model != picture.buffer.layout.traits().model)
            offer(offers, picture, layout);
    return offers;
}

TransformPlan planConversion(const IKXNode* parameters, const IKXNode& source, const IKXNode& target)
{
    const UncompressedPicture from = readPicture(source);
    const UncompressedPicture to = readPicture(target);
    const auto matrix = colorConversionOf(parameters);
    if (from.buffer.width != to.buffer.width || from.buffer.height != to.buffer.height ||
        (from.buffer.scan == Scan::Progressive) != (to.buffer.scan == Scan::Progressive))
        throw CodecError("A conversion cannot change the raster.");
    if (!matrix && from.buffer.layout.traits().model != to.buffer.layout.traits().model)
        throw CodecError("The filter cannot change the colour model.");
    return planPictureConversion(from.buffer, to.buffer, matrix.value_or(Pixels::Matrix::Rec709),
                                 from.secondFieldFirst != to.secondFieldFirst);
}

} // namespace

const ProviderFunctions pictureDecoder{uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B50"), false, offerDecoded,
                                       planDecoding};
const ProviderFunctions pictureEncoder{uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B51"), true, offerToEncode,
                                       planEncoding};
const ProviderFunctions pictureConverter{uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B52"), false, offerConverted,
                                         planConversion};

} // namespace codecs
