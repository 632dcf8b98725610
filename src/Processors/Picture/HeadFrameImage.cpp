/*
 * Works out how a picture track becomes its JPEG head frame: transforms to a small 8-bit raster,
 * and the function that compresses the result. createHeadframeCreationRoutine settles the aspect
 * ratio and from it the height, then tries pixel formats by preference until a transform strategy
 * is valid. The compress function it picks shares the description of that format and derives
 * offsets, line lengths and planes from it at each call. Each compression has its own
 * libjpeg-turbo handle, and the JPEG memory goes back to the library through TJBufferHolder.
 */
#include "Processors/Picture/HeadFrameImage.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"

#include "platform/Codecs/Engine/Transform.h"
#include "platform/Codecs/Picture/ImageLibraries.h"

#include <array>
#include <numeric>
#include <vector>

namespace Vantrel::Processors {
namespace {

using Handler = PictureTrackInfoHandler;
using namespace MXF::SDK::Metadata::Structural;

// Tried from left to right, and the first order with a valid strategy wins: a 4:4:4 source keeps
// its full chroma if it can and falls back to 4:2:2.
constexpr std::array<ComponentOrder, 4> yuv444Candidates = {
    COMPONENTORDER_YVU_4440_PLANAR, COMPONENTORDER_YUV_4440_PLANAR, COMPONENTORDER_YVU_4220_PLANAR,
    COMPONENTORDER_YUV_4220_PLANAR};
constexpr std::array<ComponentOrder, 2> yuvCandidates = {COMPONENTORDER_YVU_4220_PLANAR,
                                                         COMPONENTORDER_YUV_4220_PLANAR};
constexpr std::array<ComponentOrder, 3> rgbCandidates = {COMPONENTORDER_BGRA_4444, COMPONENTORDER_RGB_4440,
                                                         COMPONENTORDER_BGR_4440};

struct RGBPixelFormat {
    ComponentOrder order;
    TJPF format;
};

// Each order in rgbCandidates needs a row here; without one, compress throws NotImplemented for a
// format that createHeadframeCreationRoutine has already accepted.
constexpr RGBPixelFormat rgbPixelFormats[] = {
    {COMPONENTORDER_BGRA_4444, TJPF_BGRA},
    {COMPONENTORDER_BGR_4440, TJPF_BGR},
    {COMPONENTORDER_RGB_4440, TJPF_RGB},
};

struct Subsampling {
    std::uint32_t horizontal;
    std::uint32_t vertical;
    TJSAMP code;
};

constexpr Subsampling subsamplings[] = {{1, 1, TJSAMP_444}, {2, 1, TJSAMP_422}, {2, 2, TJSAMP_420}};

/// The image library's compressor. The library is opened on its first use, and a failure to open it is the codecs'
/// own exception, which reaches the host only as the library's.
tjhandle newCompressor()
{
    try {
        return codecs::turboJpeg().tjInitCompress();
    } catch (const codecs::CodecError& failure) {
        KIV_THROW(CodecError, Kiv::Utilities::StringHelper::fromUTF8Lossy(failure.what()));
    }
}

/// One compressor, destroyed on every path.
class TJHandleHolder {
public:
    TJHandleHolder() : m_handle(newCompressor())
    {
        KIV_ENFORCE(m_handle != nullptr, OperationNotAllowed,
                    L"Couldn't create libjpeg-turbo compressor instance: " << codecs::turboJpeg().tjGetErrorStr()
                                                                           << L".");
    }
    ~TJHandleHolder()
    {
        if (codecs::turboJpeg().tjDestroy(m_handle) < 0)
            VANTREL_LOG_ERROR(L"Failed to destroy libjpeg-turbo compressor instance: "
                              << codecs::turboJpeg().tjGetErrorStr() << L".");
    }
    // A copy would hold the same handle and destroy it a second time.
    TJHandleHolder(const TJHandleHolder&) = delete;
    TJHandleHolder& operator=(const TJHandleHolder&) = delete;

    tjhandle get() const { return m_handle; }

private:
    tjhandle m_handle;
};

std::uint32_t displayOffsetLines(const PictureTrackInfo& track)
{
    // The display rectangle is placed within the sampled one, and that within the stored one, so
    // the offsets add up: 2 and 6 skip 8 stored lines.
    return static_cast<std::uint32_t>(track.m_displayYOffset + track.m_sampledYOffset);
}

class TJRGBCompressFunction final : public ITJCompressFunction {
public:
    explicit TJRGBCompressFunction(PictureTrackInfo_const_ptr trackInfo) : m_trackInfo(std::move(trackInfo))
    {
        // tjCompress2 gets a start address and a width but no column offset, so the stored lines
        // must be exactly as wide as the picture.
        KIV_ENFORCE(m_trackInfo->m_storedWidth == m_trackInfo->m_displayWidth, NotImplemented,
                    L"DisplayXOffset cropping is not supported.");
    }

    int compress(const std::uint8_t* data, std::uint64_t inBufferSize, TJBufferHolder& output, int quality,
                 int flags) const override
    {
        const std::uint32_t lineLength = Handler::bytesPerLine(*m_trackInfo);
        const std::uint64_t sliceDisplayOffset = std::uint64_t{displayOffsetLines(*m_trackInfo)} * lineLength;
        KIV_ENFORCE(sliceDisplayOffset < inBufferSize, InvalidFormat, L"Invalid Y offset.");
        const std::uint64_t bitmapSize =
            std::uint64_t{lineLength} * Handler::uncompressedDisplayBufferHeight(*m_trackInfo);
        // The library gets a bare pointer and no size, so offset and picture must both fit. With
        // lines of 1600 bytes, a buffer height of 225 and an offset of 2 lines, that takes 360000
        // + 3200 = 363200 bytes.
        KIV_ENFORCE(inBufferSize >= bitmapSize + sliceDisplayOffset, InvalidFormat,
                    L"HeadFrameExtractor received a buffer that doesn't fit the associated picture track info.");

        const ComponentOrder order = Handler::componentOrder(*m_trackInfo);
        const RGBPixelFormat* pixelFormat = nullptr;
        for (const RGBPixelFormat& row : rgbPixelFormats)
            if (row.order == order)
                pixelFormat = &row;
        if (!pixelFormat)
            KIV_THROW(NotImplemented, L"ComponentOrder '" << order << L"' is not implemented.");

        const TJHandleHolder compressor;
        // Pitch 0 means lines without padding, each width times bytes per pixel long. The null
        // buffer of a fresh TJBufferHolder leaves the allocation to the library.
        return codecs::turboJpeg().tjCompress2(compressor.get(), data + sliceDisplayOffset,
                                               static_cast<int>(m_trackInfo->m_displayWidth), 0,
                                               static_cast<int>(m_trackInfo->m_displayHeight), pixelFormat->format,
                                               &output.m_buffer, &output.m_size, TJSAMP_422, quality, flags);
    }

private:
    const PictureTrackInfo_const_ptr m_trackInfo;
};

class TJYUVPlanesCompressFunction final : public ITJCompressFunction {
public:
    explicit TJYUVPlanesCompressFunction(PictureTrackInfo_const_ptr trackInfo) : m_trackInfo(std::move(trackInfo)) {}

    int compress(const std::uint8_t* data, std::uint64_t inBufferSize, TJBufferHolder& output, int quality,
                 int flags) const override
    {
        const std::uint32_t h = Handler::horizontalSubsampling(*m_trackInfo);
        const std::uint32_t v = Handler::verticalSubsampling(*m_trackInfo);
        const Subsampling* subsampling = nullptr;
        for (const Subsampling& row : subsamplings)
            if (row.horizontal == h && row.vertical == v)
                subsampling = &row;
        if (!subsampling)
            KIV_THROW(NotImplemented, L"HeadframeExtractor doesn't support creating headframe from the picture having "
                                      L"HorizontalSubsampling = '"
                                          << h << L"' and VerticalSubsampling = '" << v << L"'.");
        const ComponentOrder order = Handler::componentOrder(*m_trackInfo);
        if (order < COMPONENTORDER_YUV_4200_PLANAR || order > COMPONENTORDER_YVU_4440_PLANAR)
            KIV_THROW(NotImplemented, L"ComponentOrder '" << order << L"' is not implemented.");

        // The planes lie one after the other. A plane's bytes per luma line, times the lines, is its size, which
        // also holds for the halved chroma lines of 4:2:0.
        const IPixelFormat& format = *m_trackInfo->m_pixelFormat;
        const std::uint64_t offset = displayOffsetLines(*m_trackInfo);
        std::array<const std::uint8_t*, 3> planes{};
        std::uint64_t start = 0;
        // For 400 by 225 stored pixels in 8-bit 4:2:2 with line lengths of 400, 200 and 200, the
        // planes begin at 0, 90000 and 135000, and start ends at 180000, the size the buffer is
        // checked against. The line offset moves each plane by its own line length.
        for (unsigned plane = 0; plane < 3; ++plane) {
            const std::uint64_t lineLength = format.bytesPerLine(m_trackInfo->m_storedWidth, plane);
            planes[plane] = data + start + offset * lineLength;
            start += m_trackInfo->m_storedHeight * lineLength;
        }
        // A short frame would have the compressor read past its end.
        KIV_ENFORCE(inBufferSize >= start, InvalidFormat,
                    L"HeadFrameExtractor received a buffer that doesn't fit the associated picture track info.");

        const bool swapped = order == COMPONENTORDER_YVU_4200_PLANAR || order == COMPONENTORDER_YVU_4220_PLANAR ||
                             order == COMPONENTORDER_YVU_4440_PLANAR;
        // The library expects Y, Cb, Cr. The YVU orders store Cr ahead of Cb, so the last two
        // planes change places; otherwise the colours would come out wrong.
        const unsigned char* yuv[3] = {planes[0], planes[swapped ? 2 : 1], planes[swapped ? 1 : 2]};
        const TJHandleHolder compressor;
        // Null strides make the library derive each plane's line length from the width and the
        // subsampling, so the planes must be packed.
        return codecs::turboJpeg().tjCompressFromYUVPlanes(
            compressor.get(), yuv, static_cast<int>(m_trackInfo->m_displayWidth), nullptr,
            static_cast<int>(m_trackInfo->m_displayHeight), subsampling->code, &output.m_buffer, &output.m_size,
            quality, flags);
    }

private:
    const PictureTrackInfo_const_ptr m_trackInfo;
};

std::uint8_t headFrameLayout(std::uint8_t sourceLayout)
{
    // Whatever is neither full nor segmented counts as interlaced below, so an unknown value has
    // to be stopped first.
    if (sourceLayout > FRAME_LAYOUT_SEGMENTED_FRAME)
        KIV_THROW(InvalidFormat, L"Unexpected source frame layout value '" << unsigned{sourceLayout}
                                                                           << L"' at HeadFrameExtractorProcessor.");
    // An interlaced source gives its head frame from one field.
    if (sourceLayout == FRAME_LAYOUT_FULL_FRAME || sourceLayout == FRAME_LAYOUT_SEGMENTED_FRAME)
        return FRAME_LAYOUT_FULL_FRAME;
    return FRAME_LAYOUT_SINGLE_FIELD;
}

// The split between YUV and RGB follows the source, and createHeadframeCreationRoutine relies on
// that when it picks the compress function. A 4:2:0 source gets the 4:2:2 orders, as the YUV lists
// hold no 4:2:0 one.
std::vector<ComponentOrder> candidateOrders(const PictureTrackInfo& source)
{
    if (Handler::colorModel(source) != COLORMODEL_YUV)
        return {rgbCandidates.begin(), rgbCandidates.end()};
    if (Handler::horizontalSubsampling(source) == 1 && Handler::verticalSubsampling(source) == 1)
        return {yuv444Candidates.begin(), yuv444Candidates.end()};
    return {yuvCandidates.begin(), yuvCandidates.end()};
}

} // namespace

void TJBufferHolder::release()
{
    // The library allocated this memory, so tjFree has to take it back. Clearing both members lets
    // the destructor run harmlessly after an explicit release.
    if (m_buffer)
        codecs::turboJpeg().tjFree(m_buffer);
    m_buffer = nullptr;
    m_size = 0;
}

const char* jpegErrorText()
{
    return codecs::turboJpeg().tjGetErrorStr();
}

// A numerator of 0 stands for a ratio that is not set. Then SD gives 4:3, HD gives 16:9, and
// anything else its display raster with square pixels: 1000 by 500 leads to a head frame 200 lines
// high.
Rational32 headframeAspectRatio(const PictureTrackInfo& track)
{
    const Rational32 ratio = Handler::displayAspectRatio(track);
    if (ratio.numerator() != 0)
        return ratio;
    const SignalStandard standard = Handler::signalStandard(track);
    if (isSDSignal(standard))
        return {4, 3};
    if (isHDSignal(standard))
        return {16, 9};
    VANTREL_LOG_WARN(L"HeadFrameExtractor: aspect ratio was not set. Assuming 1:1 pixel aspect ratio.");
    // A ratio of 0:1 does not depend on the height, which may be 0 too;
    // createHeadframeCreationRoutine then refuses it, as it asks for more than 0.
    if (track.m_displayWidth == 0)
        return {0, 1};
    return {static_cast<std::int32_t>(track.m_displayWidth), static_cast<std::int32_t>(track.m_displayHeight)};
}

std::uint32_t headFrameHeight(const Rational32& aspectRatio)
{
    // Multiplying first keeps the integer division from yielding 0: 16:9 gives 9 * 400 / 16 = 225
    // lines, 4:3 gives 300, and a remainder is dropped. The numerator must not be 0.
    return static_cast<std::uint32_t>(aspectRatio.denominator()) * headFrameWidth /
           static_cast<std::uint32_t>(aspectRatio.numerator());
}

HeadframeCreationRoutine createHeadframeCreationRoutine(const PictureTrackInfo& source)
{
    HeadframeCreationRoutine routine;
    const Rational32 aspectRatio = headframeAspectRatio(source);
    KIV_ENFORCE(aspectRatio > 0, InvalidFormat, L"Failed to detect input picture aspect ratio.");

    const PictureTrackInfo_ptr headFrame = std::make_shared<PictureTrackInfo>();
    headFrame->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED;
    // Stored, sampled and display widths are equal, which the constructor of TJRGBCompressFunction
    // demands.
    headFrame->m_storedWidth = headFrame->m_sampledWidth = headFrame->m_displayWidth = headFrameWidth;
    headFrame->m_storedHeight = headFrame->m_sampledHeight = headFrame->m_displayHeight = headFrameHeight(aspectRatio);
    headFrame->m_frameLayout = headFrameLayout(source.m_frameLayout);

    ChainProcessing::PictureProcessingSetup setup;
    setup.m_allowDegradation = true;
    for (const ComponentOrder order : candidateOrders(source)) {
        // Each round gives the same headFrame object another pixel format, and the break leaves it
        // with the accepted one. The compress function reads it through the shared pointer, so
        // changing it later would make compression misread the frames.
        headFrame->m_pixelFormat = createPixelFormat(order, COMPONENTTYPE_8BIT);
        auto strategy = std::make_shared<ChainProcessing::PictureProcessingStrategy>(source, *headFrame, setup);
        if (strategy->isValid()) {
            routine.strategy = std::move(strategy);
            break;
        }
    }
    // No candidate worked: both members stay null, and the caller has to test strategy before
    // using the routine.
    if (!routine.strategy)
        return routine;

    if (Handler::colorModel(source) == COLORMODEL_YUV)
        routine.compressFunction = std::make_shared<TJYUVPlanesCompressFunction>(headFrame);
    else
        routine.compressFunction = std::make_shared<TJRGBCompressFunction>(headFrame);
    return routine;
}

} // namespace Vantrel::Processors
