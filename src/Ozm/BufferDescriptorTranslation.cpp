/*
 * Fills a picture or sound track description from the buffer descriptor of a plug-in's
 * uncompressed samples. Small tables turn the plug-in's codes into library values, and helper
 * checks then compare the values that must agree with each other. Both translations write into the
 * track first and judge afterwards, so after a false result the track is partly overwritten and
 * its content must not be used. A known but unsupported value is logged and gives false, whereas a
 * pixel format, component type or spatial field order that the code does not know throws
 * `NotImplemented`.
 */
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Ozm/OzmUtilities.h"

#include <algorithm>
#include <optional>

namespace Vantrel::Ozm {

using namespace Vosk;

namespace {

/// A plug-in value that the library has no use for.
constexpr int unsupported = -1;

// `componentOrder` is a plain int, not the library's enum, so that it can also hold `unsupported`.
struct PixelFormatRow {
    std::int32_t pixelFormat;
    int componentOrder;
};

// The rows marked `unsupported` do real work: a format listed here is refused with a log line,
// while one with no row at all throws. Removing such a row would turn a refusal into an exception.
constexpr PixelFormatRow pixelFormats[] = {
    // plug-in                 library
    {VoskPixelFormat_YUYV, COMPONENTORDER_YUYV_4220},
    {VoskPixelFormat_UYVY, COMPONENTORDER_UYVY_4220},
    {VoskPixelFormat_RGB, COMPONENTORDER_RGB_4440},
    {VoskPixelFormat_RGBA, COMPONENTORDER_RGBA_4444},
    {VoskPixelFormat_ARGB, COMPONENTORDER_ARGB_4444},
    {VoskPixelFormat_BGR, COMPONENTORDER_BGR_4440},
    {VoskPixelFormat_BGRA, COMPONENTORDER_BGRA_4444},
    {VoskPixelFormat_ABGR, COMPONENTORDER_ABGR_4444},
    {VoskPixelFormat_Unknown, unsupported},
    {VoskPixelFormat_None, unsupported},
    {VoskPixelFormat_YVYU, unsupported},
    {VoskPixelFormat_VYUY, unsupported},
};

struct ComponentTypeRow {
    std::int32_t componentType;
    int libraryType;
};

// Float and big-endian types are listed for the same reason as the unsupported pixel formats: they
// must end in a refusal, not in an exception.
constexpr ComponentTypeRow componentTypes[] = {
    {VoskComponentType_8Bit, COMPONENTTYPE_8BIT},
    {VoskComponentType_16Bit, COMPONENTTYPE_SHORT},
    {VoskComponentType_10In16Bit, COMPONENTTYPE_USHORT_10_6},
    {VoskComponentType_14In16Bit, COMPONENTTYPE_SHORT_2_14},
    {VoskComponentType_V210, COMPONENTTYPE_V210},
    {VoskComponentType_Unknown, unsupported},
    {VoskComponentType_Float, unsupported},
    {VoskComponentType_FloatBigEndian, unsupported},
    {VoskComponentType_16BitBigEndian, unsupported},
    {VoskComponentType_10In16BitBigEndian, unsupported},
    {VoskComponentType_14In16BitBigEndian, unsupported},
};

struct ColorSpaceRow {
    std::int32_t colorSpace;
    ColorRec colorRec;
};

// Unlike the two tables above, a value without a row here is refused, not thrown. The RGB and YUV
// variants of 709 share one `ColorRec`, so whether the variant suits the pixel format is left to
// `colorModelFits`.
constexpr ColorSpaceRow colorSpaces[] = {
    {VoskColorSpace_RGB709, ColorRec::Rec709},
    {VoskColorSpace_YUV601, ColorRec::Rec601},
    {VoskColorSpace_YUV709, ColorRec::Rec709},
    {VoskColorSpace_YUV2020, ColorRec::Rec2020},
};

struct FieldOrderRow {
    std::uint8_t frameLayout;
    std::uint8_t sampledTopness;
};

/// By spatial field order, from -1. A frame layout of 255 marks an order that the library does not process.
constexpr FieldOrderRow spatialFieldOrders[] = {
    {255, 0}, {0, 1}, {3, 1}, {3, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 2},
};

// Returns the first row whose `column` member equals `key`, or null when there is none. The
// pointer leads into the static table and stays valid. `Key` is deduced from both the key and the
// column, so the two must have exactly the same type.
template <class Row, std::size_t N, class Key>
const Row* findRow(const Row (&rows)[N], Key key, Key Row::*column)
{
    const auto found =
        std::find_if(std::begin(rows), std::end(rows), [&](const Row& row) { return row.*column == key; });
    return found == std::end(rows) ? nullptr : found;
}

// Returns false in every case, so that a check can log and leave in one statement.
bool refuseImage(const wchar_t* field, std::int64_t value)
{
    VANTREL_LOG_INFO(L"OzmUtilities::translateBufferDescriptor (image) failed due to "
                     << field << L" = " << value << L" is not supported in Vantrel.");
    return false;
}

bool refuseAudio(const wchar_t* field, std::int64_t value)
{
    VANTREL_LOG_INFO(L"OzmUtilities::translateBufferDescriptor (audio) failed due to "
                     << field << L" = " << value << L" is not supported in Vantrel.");
    return false;
}

// Packed 4:2:2 orders need the chroma stated as 4:2:2, while the RGB orders also accept
// `VoskChroma_None`. So RGBA passes with None or 4444 and fails with 422. An order not listed here
// fails with any chroma.
bool chromaFits(int componentOrder, std::int32_t chroma)
{
    switch (componentOrder) {
    case COMPONENTORDER_YUYV_4220:
    case COMPONENTORDER_UYVY_4220: return chroma == VoskChroma_422;
    case COMPONENTORDER_YUVA_4444:
    case COMPONENTORDER_AYUV_4444:
    case COMPONENTORDER_ARGB_4444:
    case COMPONENTORDER_ABGR_4444:
    case COMPONENTORDER_RGBA_4444:
    case COMPONENTORDER_BGRA_4444: return chroma == VoskChroma_None || chroma == VoskChroma_4444;
    case COMPONENTORDER_RGB_4440:
    case COMPONENTORDER_BGR_4440: return chroma == VoskChroma_None || chroma == VoskChroma_444;
    default: return false;
    }
}

// The colour space table looks at the colour space alone, so a YUV pixel format with
// `VoskColorSpace_RGB709` gets through the lookup. This check is what refuses the pair.
bool colorModelFits(ColorModel model, std::int32_t colorSpace)
{
    switch (model) {
    case COLORMODEL_RGB: return colorSpace == VoskColorSpace_RGB709 || colorSpace == VoskColorSpace_RGBFullRange;
    case COLORMODEL_YUV:
        return colorSpace == VoskColorSpace_YUV601 || colorSpace == VoskColorSpace_YUV709 ||
               colorSpace == VoskColorSpace_YUV2020;
    default: return false;
    }
}

} // namespace

// The order of the checks decides which field the log names when several are wrong.
bool OzmUtilities::translateBufferDescriptor(const IMAGEBUFFERDESCRIPTOR& descriptor, PictureTrackInfo& track)
{
    track.m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED;
    // The descriptor has a single width and height, so the stored, sampled and display rectangles
    // are made equal, with zero offsets. An unset size is copied as well and refused only by the
    // last check.
    track.m_storedWidth = track.m_sampledWidth = track.m_displayWidth = descriptor.width;
    track.m_storedHeight = track.m_sampledHeight = track.m_displayHeight = descriptor.height;
    track.m_sampledXOffset = track.m_sampledYOffset = track.m_displayXOffset = track.m_displayYOffset = 0;
    track.m_compressedData.reset();

    const auto* const order = findRow(pixelFormats, descriptor.ePixelFormat, &PixelFormatRow::pixelFormat);
    if (!order)
        KIV_THROW(NotImplemented, L"eVoskPixelFormat = " << descriptor.ePixelFormat << L" is not expected.");
    const auto* const type = findRow(componentTypes, descriptor.eCompType, &ComponentTypeRow::componentType);
    if (!type)
        KIV_THROW(NotImplemented, L"eVoskComponentType = " << descriptor.eCompType << L" is not expected.");
    // Both lookups come before either refusal, so an unknown component type throws even when the
    // pixel format is merely unsupported.
    if (order->componentOrder == unsupported)
        return refuseImage(L"descriptor.ePixelFormat", descriptor.ePixelFormat);
    if (type->libraryType == unsupported)
        return refuseImage(L"descriptor.eCompType", descriptor.eCompType);

    // The casts must stay below the two refusals, since `unsupported` is no value of either enum.
    const auto componentOrder = static_cast<ComponentOrder>(order->componentOrder);
    const auto componentType = static_cast<ComponentType>(type->libraryType);
    track.m_pixelFormat = createPixelFormat(componentOrder, componentType);

    const auto* const colorSpace = findRow(colorSpaces, descriptor.eColorSpace, &ColorSpaceRow::colorSpace);
    if (!colorSpace) {
        VANTREL_LOG_INFO(L"OzmUtilities::translateBufferDescriptor (image) failed due to Colorspace value '"
                         << descriptor.eColorSpace << L"' is not supported in Vantrel.");
        return false;
    }
    PictureTrackInfoHandler::setColorRec(track, colorSpace->colorRec);

    // The value is about to become an array index, so anything outside the enum's range has to
    // stop here.
    if (descriptor.eSpatFO < VoskFieldOrder_Unknown || descriptor.eSpatFO > VoskFieldOrder_SegmentedBottomFirst)
        KIV_THROW(NotImplemented, L"eVoskFieldOrder_Spatial = " << descriptor.eSpatFO << L" is not expected.");
    // The first row stands for -1, hence the subtraction: field order 0 takes index 1, which gives
    // layout 0 and topness 1.
    const FieldOrderRow& fieldOrder = spatialFieldOrders[descriptor.eSpatFO - VoskFieldOrder_Unknown];
    track.m_frameLayout = fieldOrder.frameLayout;
    // The exclusive or with 3 below exchanges 1 and 2: 1 ^ 3 is 2, and 2 ^ 3 is 1.
    track.m_sampledTopness = fieldOrder.sampledTopness;
    // A bottom-first temporal order exchanges which field is on top.
    if (descriptor.eTempFO == VoskFieldOrder_BottomFirst)
        track.m_sampledTopness ^= 3;

    if (descriptor.eLineOrder != VoskLineOrder_TopDown)
        return refuseImage(L"descriptor.eLineOrder", descriptor.eLineOrder);
    if (componentOrder == COMPONENTORDER_UNKNOWN)
        return refuseImage(L"descriptor.ePixelFormat", descriptor.ePixelFormat);
    if (componentType == COMPONENTTYPE_UNKNOWN)
        return refuseImage(L"descriptor.eCompType", descriptor.eCompType);
    // An unknown spatial order passes the range check above and is caught here through its marker
    // layout.
    if (track.m_frameLayout == PictureTrackInfo::UNSET_FRAME_LAYOUT)
        return refuseImage(L"descriptor.eSpatFO", descriptor.eSpatFO);
    // Needs `m_pixelFormat`, so it cannot move above the call of `createPixelFormat`.
    if (!colorModelFits(track.m_pixelFormat->colorModel(), descriptor.eColorSpace))
        return refuseImage(L"descriptor.eColorSpace", descriptor.eColorSpace);
    if (!chromaFits(componentOrder, descriptor.eChroma))
        return refuseImage(L"descriptor.eChroma", descriptor.eChroma);

    // Both orders must be progressive or neither: a progressive spatial order with a bottom-first
    // temporal one is refused.
    if ((descriptor.eSpatFO == VoskFieldOrder_Progressive) != (descriptor.eTempFO == VoskFieldOrder_Progressive)) {
        VANTREL_LOG_INFO(L"OzmUtilities::translateBufferDescriptor (image) failed due to inconsistent Spatial vs "
                         L"Temporal field information: eSpatFO = "
                         << descriptor.eSpatFO << L", eTempFO = " << descriptor.eTempFO << L".");
        return false;
    }
    if (descriptor.width == UINT32_MAX || descriptor.height == UINT32_MAX) {
        VANTREL_LOG_INFO(L"OzmUtilities::translateBufferDescriptor (image) failed due to unset rectangle sizes: "
                         L"Width = "
                         << descriptor.width << L", Height = " << descriptor.height << L".");
        return false;
    }
    return true;
}

bool OzmUtilities::translateBufferDescriptor(const AUDIOBUFFERDESCRIPTOR& descriptor, SoundTrackInfo& track)
{
    track.m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
    switch (descriptor.eAudioFormat) {
    case VoskAudioFormat_PCM:
        track.m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
        break;
    case VoskAudioFormat_PCMBigEndian:
        track.m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF;
        break;
    // An unknown format does not end the translation yet; the remaining fields are filled before
    // it is refused below.
    default: track.m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNKNOWN;
    }
    track.m_channelsCount = descriptor.NChannels;
    track.m_quantizationBits = descriptor.bitsPerSample;
    WaveData waveData;
    // The bytes that one sample takes over all channels: 2 channels of 3 bytes give 6.
    waveData.m_blockAlign = static_cast<std::uint16_t>(descriptor.NChannels * descriptor.nChannelByteSize);
    track.m_waveData = waveData;

    if (track.m_soundEssenceEncoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNKNOWN)
        return refuseAudio(L"descriptor.eAudioFormat", descriptor.eAudioFormat);
    if (descriptor.NChannels == 0)
        return refuseAudio(L"descriptor.NChannels", descriptor.NChannels);
    // A channel's bytes must have room for its bits. 24 bits fit in 3 bytes, or in 4 with padding,
    // but in 2 bytes 16 < 24 and the descriptor is refused.
    if (waveData.m_blockAlign == 0 || descriptor.nChannelByteSize * 8 < descriptor.bitsPerSample)
        return refuseAudio(L"descriptor.nChannelByteSize", descriptor.nChannelByteSize);
    return true;
}

} // namespace Vantrel::Ozm
