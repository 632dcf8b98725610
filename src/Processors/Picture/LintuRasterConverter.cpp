/*
 * Translates picture descriptions into the Lintu library's image headers and runs conversions
 * between two of them. Tables and small helpers map component order, component type, sampling and
 * frame layout, and toLintuImgHeader joins the results into one header. The adapter builds its two
 * headers once, in its constructor, and the const convert only reads them. canHandle and
 * bufferSize build temporary headers through the same mapping, so their answers rest on the same
 * description as a later conversion.
 */
#include "Processors/Picture/LintuRasterConverter.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Processors/Picture/LintuAdapter.h"

namespace Vantrel::Processors {
namespace {

using namespace MXF::SDK::Metadata::Structural;

// One row ties a model component order to the two values that the library needs for it, the colour
// family and the order within that family. YUYV and YUVA share the same pair, so only the sampling
// code tells them apart.
struct OrderCode {
    ComponentOrder order;
    Lintu::ColorFamily family;
    Lintu::ComponentOrder code;
};

// The orders that are not listed, the planar ones among them, have no description in the library's header.
constexpr OrderCode orderCodes[] = {
    {COMPONENTORDER_YUYV_4220, Lintu::ColorFamily::Yuv, Lintu::ComponentOrder::Natural},
    {COMPONENTORDER_UYVY_4220, Lintu::ColorFamily::Yuv, Lintu::ComponentOrder::Uyvy},
    {COMPONENTORDER_YUVA_4444, Lintu::ColorFamily::Yuv, Lintu::ComponentOrder::Natural},
    {COMPONENTORDER_BGRA_4444, Lintu::ColorFamily::Rgb, Lintu::ComponentOrder::Bgra},
    {COMPONENTORDER_RGBA_4444, Lintu::ColorFamily::Rgb, Lintu::ComponentOrder::Rgba},
    {COMPONENTORDER_ABGR_4444, Lintu::ColorFamily::Rgb, Lintu::ComponentOrder::Abgr},
    {COMPONENTORDER_ARGB_4444, Lintu::ColorFamily::Rgb, Lintu::ComponentOrder::Argb},
    {COMPONENTORDER_RGB_4440, Lintu::ColorFamily::Rgb, Lintu::ComponentOrder::Rgb},
    {COMPONENTORDER_BGR_4440, Lintu::ColorFamily::Rgb, Lintu::ComponentOrder::Bgr},
};

struct TypeCode {
    ComponentType type;
    Lintu::ComponentType code;
};

constexpr TypeCode typeCodes[] = {
    {COMPONENTTYPE_8BIT, Lintu::ComponentType::Byte},
    {COMPONENTTYPE_SHORT, Lintu::ComponentType::Short},
    {COMPONENTTYPE_USHORT_10_6, Lintu::ComponentType::Short10_6},
};

Lintu::Sampling samplingCode(const PictureTrackInfo& track, ComponentOrder order)
{
    const std::uint32_t horizontal = PictureTrackInfoHandler::horizontalSubsampling(track);
    const std::uint32_t vertical = PictureTrackInfoHandler::verticalSubsampling(track);
    if (horizontal == 2 && vertical == 1)
        return Lintu::Sampling::Chroma422;
    // Factors of 1 and 1 do not show whether a fourth component is stored, so the order decides:
    // RGB and BGR count as three components, any other order as four. Factors of 2 and 2, as in
    // 4:2:0, end as Unknown.
    if (horizontal == 1 && vertical == 1)
        return order == COMPONENTORDER_RGB_4440 || order == COMPONENTORDER_BGR_4440 ? Lintu::Sampling::Full444
                                                                                    : Lintu::Sampling::Full4444;
    return Lintu::Sampling::Unknown;
}

Lintu::FrameLayout frameLayoutCode(std::uint8_t layout)
{
    // Segmented frames have no code of their own.
    if (layout > FRAME_LAYOUT_MIXED_FIELDS)
        return Lintu::FrameLayout::Unknown;
    // The library's values run one above the model's: layout 0 becomes 1, and
    // FRAME_LAYOUT_MIXED_FIELDS is the last one shifted this way.
    return static_cast<Lintu::FrameLayout>(layout + 1);
}

Lintu::ImgHeader headerOf(const PictureTrackInfo& track)
{
    // The braces zero the header, which toLintuImgHeader relies on: it writes colour family,
    // component order and component type only on a table match, so an unlisted format would
    // otherwise leave them indeterminate.
    Lintu::ImgHeader header{};
    LintuAdapter::toLintuImgHeader(track, header);
    return header;
}

} // namespace

LintuAdapter::LintuAdapter(const PictureTrackInfo& source, const PictureTrackInfo& target)
{
    toLintuImgHeader(source, m_sourceHeader);
    toLintuImgHeader(target, m_targetHeader);
}

void LintuAdapter::toLintuImgHeader(const PictureTrackInfo& track, Lintu::ImgHeader& header)
{
    const ComponentOrder order = PictureTrackInfoHandler::componentOrder(track);
    for (const OrderCode& row : orderCodes) {
        if (row.order == order) {
            header.colorFamily = row.family;
            header.componentOrder = row.code;
        }
    }
    const ComponentType type = PictureTrackInfoHandler::componentType(track);
    for (const TypeCode& row : typeCodes) {
        if (row.type == type)
            header.componentType = row.code;
    }
    header.sampling = samplingCode(track, order);
    header.frameLayout = frameLayoutCode(track.m_frameLayout);
    // Topness 1, that of ordinary files, stores the first field on the even lines.
    header.fieldOrder =
        track.m_sampledTopness == 1 ? Lintu::FieldOrder::FirstOnEvenLines : Lintu::FieldOrder::FirstOnOddLines;
    header.storedWidth = track.m_storedWidth;
    header.storedHeight = track.m_storedHeight;
    // The model counts the display window from the sampled one and that from the stored raster, so
    // the header's single offset is their sum. It is added unsigned because signed overflow is
    // undefined, and negative offsets still work: 8 and -2 become 8 + 4294967294, which wraps to
    // 6.
    header.displayX = static_cast<std::int32_t>(static_cast<std::uint32_t>(track.m_sampledXOffset) +
                                                static_cast<std::uint32_t>(track.m_displayXOffset));
    header.displayY = static_cast<std::int32_t>(static_cast<std::uint32_t>(track.m_sampledYOffset) +
                                                static_cast<std::uint32_t>(track.m_displayYOffset));
    header.displayWidth = track.m_displayWidth;
    header.displayHeight = track.m_displayHeight;
}

void LintuAdapter::convert(const void* source, void* target, LintuRasterConverter::RenderQuality quality,
                           LintuRasterConverter::RenderMode mode) const
{
    const auto lintuQuality = quality == LintuRasterConverter::Draft  ? Lintu::LintuQuality::Draft
                              : quality == LintuRasterConverter::Good ? Lintu::LintuQuality::Good
                                                                      : Lintu::LintuQuality::Best;
    // A whole picture goes through the overload without a render mode; the other call names the
    // field to write. A mode outside the three enumerators is treated as SecondField.
    Lintu::LintuResult result;
    if (mode == LintuRasterConverter::FullFrame)
        result = Lintu::LintuConvert(source, m_sourceHeader, target, m_targetHeader, lintuQuality);
    else
        result = Lintu::LintuConvert(source, m_sourceHeader, target, m_targetHeader, lintuQuality,
                                     mode == LintuRasterConverter::FirstField ? Lintu::LintuRenderMode::FirstField
                                                                              : Lintu::LintuRenderMode::SecondField);

    switch (result) {
    case Lintu::LintuResult::Success: return;
    case Lintu::LintuResult::FrameBufferMisaligned: KIV_THROW(IOError, L"Lintu: returned FrameBufferMisaligned error.");
    case Lintu::LintuResult::FrameLineMisaligned: KIV_THROW(IOError, L"Lintu: returned FrameLineMisaligned error.");
    case Lintu::LintuResult::OperationNotSupported:
        // The library's own text is appended for this result alone, with a separating space only
        // when there is a text.
        KIV_THROW(OperationNotAllowed, L"Lintu: returned OperationNotSupported error."
                                           << (Lintu::LintuFailure().empty() ? L"" : L" ")
                                           << Kiv::Utilities::StringHelper::fromUTF8Lossy(Lintu::LintuFailure()));
    case Lintu::LintuResult::CPUNotSupported: KIV_THROW(OperationNotAllowed, L"Lintu: returned CPUNotSupported error.");
    case Lintu::LintuResult::InvalidSrcFormat: KIV_THROW(IOError, L"Lintu: returned InvalidSrcFormat error.");
    case Lintu::LintuResult::InvalidDstFormat: KIV_THROW(IOError, L"Lintu: returned InvalidDstFormat error.");
    }
    // A result without a case above falls out of the switch and ends here, so an unknown code
    // cannot pass for success.
    KIV_THROW(OperationNotAllowed, L"Lintu: not supported error code returned.");
}

LintuRasterConverter::LintuRasterConverter(const PictureTrackInfo_const_ptr& source,
                                           const PictureTrackInfo_const_ptr& target)
    : m_adapter(std::make_unique<LintuAdapter>(*source, *target))
{
}

// Defined here, where LintuAdapter is complete: the header only declares that class, and
// unique_ptr needs the full type to delete it.
LintuRasterConverter::~LintuRasterConverter() = default;

bool LintuRasterConverter::canHandle(const PictureTrackInfo& source, const PictureTrackInfo& target)
{
    // A lone field carries no lines of the other one, so it may only become a lone field of the
    // same topness. Other source layouts pass this test whatever the target's layout is.
    if (source.m_frameLayout == FRAME_LAYOUT_SINGLE_FIELD &&
        (target.m_frameLayout != FRAME_LAYOUT_SINGLE_FIELD || source.m_sampledTopness != target.m_sampledTopness))
        return false;
    const Lintu::ImgHeader sourceHeader = headerOf(source);
    const Lintu::ImgHeader targetHeader = headerOf(target);
    // The processors measure units by the model's frame size, so a format that the library lays out otherwise
    // would be refused frame by frame.
    const auto laidOutAsModel = [](const PictureTrackInfo& track, const Lintu::ImgHeader& header) {
        // Zero is ruled out first, since two sizes that could not be computed would otherwise
        // compare equal and count as a match.
        const std::uint64_t size = Lintu::ImgSize(header);
        return size != 0 && size == PictureTrackInfoHandler::uncompressedBufferSize(track);
    };
    return Lintu::LintuCanConvert(sourceHeader, targetHeader) && laidOutAsModel(source, sourceHeader) &&
           laidOutAsModel(target, targetHeader);
}

std::uint32_t LintuRasterConverter::bufferSize(const PictureTrackInfo_const_ptr& track)
{
    return static_cast<std::uint32_t>(Lintu::ImgSize(headerOf(*track)));
}

void LintuRasterConverter::convert(const void* source, void* target, RenderMode mode, RenderQuality quality) const
{
    // The adapter takes quality before mode, the reverse of this method. The two are different
    // enum types, so swapped arguments do not compile.
    m_adapter->convert(source, target, quality, mode);
}

} // namespace Vantrel::Processors
