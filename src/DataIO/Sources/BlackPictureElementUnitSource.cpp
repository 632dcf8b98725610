/*
 * Fills one buffer with black on construction, which every read then hands out. The constructor
 * takes the buffer's size from the track, finds a four-byte pattern for the track's component
 * order and type, and repeats it to the end. The static method works from a target track instead
 * and chooses the pixel format for its black, with the same refusal of YUV with alpha.
 */
#include "DataIO/Sources/BlackPictureElementUnitSource.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Vantrel::DataIO {
namespace {

using Pattern = std::array<std::uint8_t, 4>;

// Four bytes are two pixels of 8-bit 4:2:2, but only one chroma and one luma word at 16 bits. That
// is enough, since both chroma components have the same value in black.
struct BlackPattern {
    ComponentOrder order;
    ComponentType type;
    Pattern bytes;
};

// Luma 16 and chroma 128, at the top of a little-endian word where components have 16 bits; alpha is opaque.
constexpr BlackPattern blackPatterns[] = {
    {COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, {0x80, 0x10, 0x80, 0x10}},
    {COMPONENTORDER_UYVY_4220, COMPONENTTYPE_USHORT_12_4, {0x00, 0x80, 0x00, 0x10}},
    {COMPONENTORDER_UYVY_4220, COMPONENTTYPE_USHORT_10_6, {0x00, 0x80, 0x00, 0x10}},
    {COMPONENTORDER_UYVY_4220, COMPONENTTYPE_SHORT, {0x00, 0x80, 0x00, 0x10}},
    {COMPONENTORDER_YUYV_4220, COMPONENTTYPE_8BIT, {0x10, 0x80, 0x10, 0x80}},
    {COMPONENTORDER_YUYV_4220, COMPONENTTYPE_USHORT_12_4, {0x00, 0x10, 0x00, 0x80}},
    {COMPONENTORDER_YUYV_4220, COMPONENTTYPE_USHORT_10_6, {0x00, 0x10, 0x00, 0x80}},
    {COMPONENTORDER_YUYV_4220, COMPONENTTYPE_SHORT, {0x00, 0x10, 0x00, 0x80}},
    {COMPONENTORDER_BGRA_4444, COMPONENTTYPE_8BIT, {0x00, 0x00, 0x00, 0xFF}},
    {COMPONENTORDER_RGBA_4444, COMPONENTTYPE_8BIT, {0x00, 0x00, 0x00, 0xFF}},
};

bool isPlainRGB(ComponentOrder order)
{
    return order == COMPONENTORDER_RGB_4440 || order == COMPONENTORDER_BGR_4440;
}

bool isRGBWithAlphaLast(ComponentOrder order)
{
    return order == COMPONENTORDER_BGRA_4444 || order == COMPONENTORDER_RGBA_4444;
}

void requireYUVWithoutAlpha(const PictureTrackInfo& track)
{
    KIV_ENFORCE(!PictureTrackInfoHandler::hasAlpha(track), NotImplemented,
                L"Vantrel doesn't have black picture source generator with alpha for YCbCr colorspace.");
}

Pattern blackPatternOf(const PictureTrackInfo& track)
{
    const bool isYUV = PictureTrackInfoHandler::colorModel(track) == COLORMODEL_YUV;
    const ComponentOrder order = PictureTrackInfoHandler::componentOrder(track);
    const ComponentType type = PictureTrackInfoHandler::componentType(track);

    if (isYUV) {
        requireYUVWithoutAlpha(track);
    } else if (isPlainRGB(order)) {
        KIV_ENFORCE(!PictureTrackInfoHandler::hasAlpha(track), InvalidFormat,
                    L"Cannot insert alpha channel into RGB 4440/BGR 4440 interleaved pixel format.");
        // Black is zero in every component here, whatever its type, so these orders need no rows
        // in the table.
        return {};
    }

    for (const BlackPattern& row : blackPatterns) {
        // The last test makes the colour model agree with the order: a YUV track can only match a
        // 4:2:2 row, and any other track only a row with alpha.
        if (row.order == order && row.type == type && isYUV != isRGBWithAlphaLast(order))
            return row.bytes;
    }
    KIV_THROW(InvalidFormat, L"Cannot generate black picture for picture track info format '"
                                 << PictureTrackInfoHandler::formatDescription(track) << L"'.");
}

/// Doubles the filled part with each copy.
void fillWith(const Pattern& pattern, std::span<std::uint8_t> bytes)
{
    std::memcpy(bytes.data(), pattern.data(), std::min(pattern.size(), bytes.size()));
    // For 10 bytes, 4 are filled at first, then 4 more are copied, then the last 2. A copy is
    // never longer than the filled part, so source and target don't overlap, and the filled length
    // stays a multiple of the pattern until the end.
    for (std::size_t filled = pattern.size(); filled < bytes.size(); filled *= 2)
        std::memcpy(bytes.data() + filled, bytes.data(), std::min(filled, bytes.size() - filled));
}

// Picks the narrowest type that holds the bits: 9 bits go into the 10-bit type, 12 into the 12-bit
// one, and anything above into full 16-bit words.
ComponentType componentTypeHolding(std::uint32_t bits)
{
    if (bits <= 8)
        return COMPONENTTYPE_8BIT;
    if (bits <= 10)
        return COMPONENTTYPE_USHORT_10_6;
    return bits <= 12 ? COMPONENTTYPE_USHORT_12_4 : COMPONENTTYPE_SHORT;
}

// Keeps the target's own order if it is plain RGB, or has alpha last at 8 bits. Otherwise 8-bit
// black becomes BGRA even for a target without alpha, and deeper black becomes BGRA only if the
// target has alpha.
ComponentOrder rgbOrderFor(const PictureTrackInfo& target, std::uint32_t bits)
{
    if (target.m_pixelFormat) {
        const ComponentOrder order = target.m_pixelFormat->componentOrder();
        if (isPlainRGB(order) || (bits == 8 && isRGBWithAlphaLast(order)))
            return order;
    }
    return bits == 8 || PictureTrackInfoHandler::hasAlpha(target) ? COMPONENTORDER_BGRA_4444 : COMPONENTORDER_RGB_4440;
}

} // namespace

BlackPictureElementUnitSource::BlackPictureElementUnitSource(const PictureTrackInfo& pictureTrackInfo)
{
    const std::uint32_t size = PictureTrackInfoHandler::uncompressedBufferSize(pictureTrackInfo);
    // A size of zero means that the format's size could not be worked out, so it is refused before
    // a buffer is made.
    if (size == 0)
        KIV_THROW(InvalidFormat, L"Failed to compute uncompressed buffer size for picture format: "
                                     << PictureTrackInfoHandler::formatDescription(pictureTrackInfo) << L".");

    m_picture = Slice(QVMemoryBlockFactory::instance().create(size));
    fillWith(blackPatternOf(pictureTrackInfo), m_picture.bytes());
}

std::unique_ptr<IPixelFormat>
BlackPictureElementUnitSource::constructBlackPixelFormat(const PictureTrackInfo& targetTrackInfo)
{
    const std::uint32_t bits = PictureTrackInfoHandler::bitsPerComponent(targetTrackInfo);
    if (PictureTrackInfoHandler::colorModel(targetTrackInfo) == COLORMODEL_RGB)
        return createPixelFormat(rgbOrderFor(targetTrackInfo, bits), componentTypeHolding(bits));

    requireYUVWithoutAlpha(targetTrackInfo);
    // The order is UYVY even if the target is laid out differently; only the depth follows the
    // target.
    return createPixelFormat(COMPONENTORDER_UYVY_4220, componentTypeHolding(bits));
}

} // namespace Vantrel::DataIO
