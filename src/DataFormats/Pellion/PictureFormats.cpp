#include "DataFormats/Pellion/PictureFormats.h"

#include "DataFormats/PictureTracks.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"

#include <algorithm>
#include <initializer_list>

namespace Vantrel::Processors {

namespace {

using namespace MXF::SDK::Metadata::Structural;
using enum Pellion::Key;
using enum Pellion::BufferFieldOrder;
using enum Pellion::ChromaSubSampling;
using enum Pellion::ColorComponentOrder;
using enum Pellion::ColorSpace;
using enum Pellion::ComponentType;
using enum Pellion::FrameLayout;
using enum Pellion::RasterGeometryType;
using enum Pellion::SignalStandard;
using Handler = PictureTrackInfoHandler;
using Pellion::IDataFormat;

struct KeyName {
    std::uint32_t code;
    const wchar_t* name;
};

constexpr KeyName keyNames[] = {
    {kIsCompressed, L"kIsCompressed"},
    {kColorSpace, L"kColorSpace"},
    {kChromaSubSampling, L"kChromaSubSampling"},
    {kComponentType, L"kComponentType"},
    {kIsAlphaPresent, L"kIsAlphaPresent"},
    {kSignalStandard, L"kSignalStandard"},
    {kvcID, L"kvcID"},
    {kStoredWidth, L"kStoredWidth"},
    {kStoredHeight, L"kStoredHeight"},
    {kSampledWidth, L"kSampledWidth"},
    {kSampledHeight, L"kSampledHeight"},
    {kSampledXOffset, L"kSampledXOffset"},
    {kSampledYOffset, L"kSampledYOffset"},
    {kDisplayWidth, L"kDisplayWidth"},
    {kDisplayHeight, L"kDisplayHeight"},
    {kDisplayXOffset, L"kDisplayXOffset"},
    {kDisplayYOffset, L"kDisplayYOffset"},
    {kVideoLineMap_0, L"kVideoLineMap_0"},
    {kVideoLineMap_1, L"kVideoLineMap_1"},
    {kSampledTopness, L"kSampledTopness"},
    {kFrameLayout, L"kFrameLayout"},
    {kAspectRatio, L"kAspectRatio"},
    {kGOPLength, L"kGOPLength"},
    {kColorComponentOrder, L"kColorComponentOrder"},
    {kResolution, L"kResolution"},
    {kComponentRangeType, L"kComponentRangeType"},
    {kBufferFieldOrder, L"kBufferFieldOrder"},
    {kRasterGeometryType, L"kRasterGeometryType"},
};

struct ColorSpaceRow {
    std::uint32_t code = 0;
    ColorModel model = COLORMODEL_UNKNOWN;
    ColorRec colorRec = ColorRec::Unknown;
};

constexpr ColorSpaceRow colorSpaces[] = {
    {kColorSpace_RGB709, COLORMODEL_RGB, ColorRec::Rec709},
    {kColorSpace_YUV601, COLORMODEL_YUV, ColorRec::Rec601},
    {kColorSpace_YUV709, COLORMODEL_YUV, ColorRec::Rec709},
};

struct SubsamplingRow {
    std::uint32_t code;
    std::uint32_t horizontal;
    std::uint32_t vertical;
};

constexpr SubsamplingRow subsamplings[] = {
    {kChroma_422, 2, 1},    {kChroma_4224, 2, 1},         {kChroma_444, 1, 1},
    {kChroma_4444, 1, 1},   {kChroma_411, 4, 1},          {kChroma_420, 2, 2},
    {kChroma_420_DV, 2, 2}, {kChroma_420_Centered, 2, 2}, {kChroma_420_Cosited, 2, 2},
};

struct DepthRow {
    std::uint32_t code = 0;
    std::uint32_t bits = 0;
};

constexpr DepthRow codedDepths[] = {
    {kComponent_8Bit, 8}, {kComponent_10Bit, 10}, {kComponent_16Bit, 16}, {kComponent_Float, 32}};

struct FrameLayoutRow {
    std::uint32_t code;
    std::uint8_t frameLayout;
};

constexpr FrameLayoutRow frameLayouts[] = {
    {kLayout_FullFrame, FRAME_LAYOUT_FULL_FRAME},           {kLayout_SeparateFields, FRAME_LAYOUT_SEPARATE_FIELDS},
    {kLayout_SingleField, FRAME_LAYOUT_SINGLE_FIELD},       {kLayout_MixedFields, FRAME_LAYOUT_MIXED_FIELDS},
    {kLayout_SegmentedFrame, FRAME_LAYOUT_SEGMENTED_FRAME},
};

struct ComponentOrderRow {
    std::uint32_t code = 0;
    std::uint32_t chroma = 0; ///< The only subsampling with which the order means something.
    ComponentOrder order = COMPONENTORDER_UNKNOWN;
};

constexpr ComponentOrderRow componentOrders[] = {
    {kOrder_YUYV, kChroma_422, COMPONENTORDER_YUYV_4220},  {kOrder_UYVY, kChroma_422, COMPONENTORDER_UYVY_4220},
    {kOrder_RGB, kChroma_444, COMPONENTORDER_RGB_4440},    {kOrder_BGR, kChroma_444, COMPONENTORDER_BGR_4440},
    {kOrder_ARGB, kChroma_4444, COMPONENTORDER_ARGB_4444}, {kOrder_BGRA, kChroma_4444, COMPONENTORDER_BGRA_4444},
    {kOrder_RGBA, kChroma_4444, COMPONENTORDER_RGBA_4444}, {kOrder_ABGR, kChroma_4444, COMPONENTORDER_ABGR_4444},
};

struct ComponentTypeRow {
    std::uint32_t code;
    ComponentType type;
};

constexpr ComponentTypeRow componentTypes[] = {
    {kComponent_8Bit, COMPONENTTYPE_8BIT},           {kComponent_10_6, COMPONENTTYPE_USHORT_10_6},
    {kComponent_2_14, COMPONENTTYPE_SHORT_2_14},     {kComponent_16Bit, COMPONENTTYPE_SHORT},
    {kComponent_Float, COMPONENTTYPE_FLOAT},         {kComponent_V210, COMPONENTTYPE_V210},
    {kComponent_Packed10Bit, COMPONENTTYPE_UNKNOWN},
};

struct FieldOrderRow {
    std::uint32_t code;
    std::uint8_t frameLayout;
    std::uint8_t topness;
};

constexpr FieldOrderRow fieldOrders[] = {
    {kFields_MixedUpper, FRAME_LAYOUT_MIXED_FIELDS, 1},
    {kFields_MixedLower, FRAME_LAYOUT_MIXED_FIELDS, 2},
    {kFields_SeparateUpper, FRAME_LAYOUT_SEPARATE_FIELDS, 1},
    {kFields_SeparateLower, FRAME_LAYOUT_SEPARATE_FIELDS, 2},
    {kFields_SingleUpper, FRAME_LAYOUT_SINGLE_FIELD, 1},
    {kFields_SingleLower, FRAME_LAYOUT_SINGLE_FIELD, 2},
    {kFields_FullFrame, FRAME_LAYOUT_FULL_FRAME, 1},
    {kFields_SegmentedUpper, PictureTrackInfo::UNSET_FRAME_LAYOUT, 0},
    {kFields_SegmentedLower, PictureTrackInfo::UNSET_FRAME_LAYOUT, 0},
    {kFields_SecondOnlyUpper, FRAME_LAYOUT_SINGLE_FIELD, 1},
    {kFields_SecondOnlyLower, FRAME_LAYOUT_SINGLE_FIELD, 2},
};

struct StandardRaster {
    std::uint32_t code;
    std::uint32_t width;
    std::uint32_t frameHeight;
};

constexpr StandardRaster standardRasters[] = {
    {kSignal_480i, 720, 486},    {kSignal_480p, 720, 486},    {kSignal_576i, 720, 576},  {kSignal_576p, 720, 576},
    {kSignal_1080i, 1920, 1080}, {kSignal_1080p, 1920, 1080}, {kSignal_720p, 1280, 720},
};

/// A row of defaults for a code that the table lacks.
template <class Row, std::size_t count>
Row rowOrDefault(const Row (&table)[count], std::uint32_t code)
{
    const Row* row = std::ranges::find(table, code, &Row::code);
    return row != std::end(table) ? *row : Row{};
}

template <class Row, std::size_t count>
const Row& requiredRow(const Row (&table)[count], std::uint32_t code, const wchar_t* kind)
{
    const Row* row = std::ranges::find(table, code, &Row::code);
    if (row == std::end(table))
        KIV_THROW(NotImplemented, L"Current " << kind << L" is not expected");
    return *row;
}

ColorSpaceRow colorSpaceOf(const IDataFormat& format)
{
    return rowOrDefault(colorSpaces, readParameter(format, kColorSpace));
}

/// A format must be complete, also in what a track takes nothing from.
void requireParameters(const IDataFormat& format, std::initializer_list<Pellion::Key> keys)
{
    for (const Pellion::Key key : keys)
        readParameter(format, key);
}

CompressedData readCodedSamples(const IDataFormat& compressed)
{
    const ColorModel model = colorSpaceOf(compressed).model;
    const SubsamplingRow& chroma =
        requiredRow(subsamplings, readParameter(compressed, kChromaSubSampling), L"ChromaSubSampling");
    const std::uint32_t depth = rowOrDefault(codedDepths, readParameter(compressed, kComponentType)).bits;
    return {model, depth, chroma.horizontal, chroma.vertical};
}

void readCodedRaster(PictureTrackInfo& track, const IDataFormat& compressed)
{
    const auto read = [&compressed](Pellion::Key key) { return readParameter(compressed, key); };
    const auto readSigned = [&read](Pellion::Key key) { return static_cast<std::int32_t>(read(key)); };
    track.m_storedWidth = read(kStoredWidth);
    track.m_storedHeight = read(kStoredHeight);
    track.m_sampledWidth = read(kSampledWidth);
    track.m_sampledHeight = read(kSampledHeight);
    track.m_sampledXOffset = readSigned(kSampledXOffset);
    track.m_sampledYOffset = readSigned(kSampledYOffset);
    track.m_displayWidth = read(kDisplayWidth);
    track.m_displayHeight = read(kDisplayHeight);
    track.m_displayXOffset = readSigned(kDisplayXOffset);
    track.m_displayYOffset = readSigned(kDisplayYOffset);
    track.m_videoLineMap = {readSigned(kVideoLineMap_0), readSigned(kVideoLineMap_1)};
    track.m_sampledTopness = static_cast<std::uint8_t>(std::max(read(kSampledTopness), 1u));
    track.m_frameLayout = requiredRow(frameLayouts, read(kFrameLayout), L"FrameLayout").frameLayout;
}

std::shared_ptr<IPixelFormat> readPixelFormat(const IDataFormat& uncompressed)
{
    const ComponentOrderRow order = rowOrDefault(componentOrders, readParameter(uncompressed, kColorComponentOrder));
    const bool orderApplies = order.chroma == readParameter(uncompressed, kChromaSubSampling);
    const ComponentType type =
        requiredRow(componentTypes, readParameter(uncompressed, kComponentType), L"ComponentType").type;
    return createPixelFormat(orderApplies ? order.order : COMPONENTORDER_UNKNOWN, type);
}

void takeStandardRaster(PictureTrackInfo& track, std::uint32_t signalStandard)
{
    const StandardRaster& raster = requiredRow(standardRasters, signalStandard, L"SignalStandard");
    const std::uint32_t multiplier = Handler::frameHeightMultiplier(track);
    if (raster.frameHeight % multiplier != 0) {
        KIV_THROW(InvalidValue,
                  L"Uncompressed picture track info's display height is not deducing into integral number of pixels");
    }
    track.m_storedWidth = track.m_sampledWidth = track.m_displayWidth = raster.width;
    track.m_storedHeight = track.m_sampledHeight = track.m_displayHeight = raster.frameHeight / multiplier;
    track.m_sampledXOffset = track.m_sampledYOffset = track.m_displayXOffset = track.m_displayYOffset = 0;
}

/// The rectangles of the coded pictures, in the lines of the track's own layout.
void takeCodedRaster(PictureTrackInfo& track, const PictureTrackInfo& coded)
{
    copyRectangles(coded, track);
    clampRectangles(track);

    const auto convert = [from = Handler::frameHeightMultiplier(coded),
                          to = Handler::frameHeightMultiplier(track)](auto& lines) { lines = lines * from / to; };
    convert(track.m_storedHeight);
    convert(track.m_sampledHeight);
    convert(track.m_sampledYOffset);
    convert(track.m_displayHeight);
    convert(track.m_displayYOffset);
}

/// Sets the pixel format and the field layout, and the raster if it is a standard one.
bool queryUDFData(PictureTrackInfo& track, const IDataFormat& uncompressed)
{
    if (readParameter(uncompressed, kIsCompressed) != 0)
        KIV_THROW(InvalidValue, L"Uncompressed DataFormat is expected");
    requireParameters(uncompressed, {kSignalStandard, kComponentRangeType, kIsAlphaPresent});

    makeUncompressed(track, readPixelFormat(uncompressed));
    const FieldOrderRow& fields =
        requiredRow(fieldOrders, readParameter(uncompressed, kBufferFieldOrder), L"BufferFieldOrder");
    track.m_frameLayout = fields.frameLayout;
    track.m_sampledTopness = fields.topness;
    if (fields.frameLayout == PictureTrackInfo::UNSET_FRAME_LAYOUT ||
        readParameter(uncompressed, kResolution) != Pellion::kResolution_Full)
        return false;

    if (readParameter(uncompressed, kRasterGeometryType) == kRaster_Standard)
        takeStandardRaster(track, readParameter(uncompressed, kSignalStandard));
    return Handler::componentOrder(track) != COMPONENTORDER_UNKNOWN &&
           Handler::componentType(track) != COMPONENTTYPE_UNKNOWN;
}

} // namespace

std::uint32_t readParameter(const IDataFormat& format, Pellion::Key key)
{
    std::uint32_t value = 0;
    if (!Pellion::QPSUCCEEDED(format.GetParameter(key, value)))
        KIV_THROW(OperationNotAllowed,
                  L"IDataFormat::GetParameter (" << rowOrDefault(keyNames, key).name << L") failed");
    return value;
}

bool queryCDFData(PictureTrackInfo& track, const IDataFormat& compressed)
{
    if (readParameter(compressed, kIsCompressed) != 1)
        KIV_THROW(InvalidValue, L"Compressed DataFormat is expected");

    track.m_vcid = readParameter(compressed, kvcID);
    track.m_pixelFormat.reset();
    track.m_compressedData = readCodedSamples(compressed);
    readCodedRaster(track, compressed);
    requireParameters(compressed, {kIsAlphaPresent, kAspectRatio});
    return track.m_compressedData->m_colorModel != COLORMODEL_UNKNOWN && track.m_compressedData->m_componentDepth != 0;
}

bool fillUncompressedPictureTrackInfoCore(PictureTrackInfo& candidate, const IDataFormat& uncompressed,
                                          const IDataFormat& compressed, const PictureTrackInfo& coded)
{
    if (!queryUDFData(candidate, uncompressed) || Handler::interlaced(candidate) != Handler::interlaced(coded))
        return false;
    if (!haveSameColorSpace(compressed, uncompressed))
        Handler::setColorRec(candidate, colorSpaceOf(uncompressed).colorRec);

    switch (readParameter(uncompressed, kRasterGeometryType)) {
    case kRaster_Standard: return true;
    case kRaster_Custom: return false;
    case kRaster_FromCompressed: takeCodedRaster(candidate, coded); return true;
    default: KIV_THROW(NotImplemented, L"Current RasterGeometryType is not expected");
    }
}

void clampRectangles(PictureTrackInfo& track)
{
    track.m_sampledWidth = std::min(track.m_sampledWidth, track.m_storedWidth);
    track.m_sampledHeight = std::min(track.m_sampledHeight, track.m_storedHeight);
    track.m_displayWidth = std::min(track.m_displayWidth, track.m_sampledWidth);
    track.m_displayHeight = std::min(track.m_displayHeight, track.m_sampledHeight);
}

bool haveSameColorSpace(const IDataFormat& first, const IDataFormat& second)
{
    return readParameter(first, kColorSpace) == readParameter(second, kColorSpace);
}

bool colorspaceConversionAllowed(const PictureTrackInfo& source, const IDataFormat& compressed,
                                 const IDataFormat& uncompressed)
{
    return Handler::colorRec(source) == colorSpaceOf(compressed).colorRec ||
           haveSameColorSpace(compressed, uncompressed);
}

} // namespace Vantrel::Processors
