/*
 * Answers questions about a picture track's samples and about the memory its uncompressed lines
 * take, without changing the track. Colour model, depth and subsampling come from the compressed
 * data when there is any, and a pixel format beside it is then ignored for them. Component order,
 * component type and bytes per line come from the pixel format alone. The buffer size combines
 * bytes per line, stored height and the number of fields that share a buffer.
 */
#include "Handlers/PictureTrackInfoHandler.h"

#include "Kiv/Assert.h"

namespace Vantrel {

namespace {

constexpr std::uint32_t deepestIntegerComponent = 32;
constexpr std::uint32_t doubleComponentDepth = 255;

// Heights count the lines of one field when fields are separate, so a stored height of 540 gives a
// buffer of 1080 lines. Other layouts, a single field included, count once.
std::uint32_t fieldsPerBuffer(const PictureTrackInfo& track)
{
    return track.m_frameLayout == MXF::SDK::Metadata::Structural::FRAME_LAYOUT_SEPARATE_FIELDS ? 2 : 1;
}

} // namespace

ColorModel PictureTrackInfoHandler::colorModel(const PictureTrackInfo& track)
{
    if (track.m_compressedData)
        return track.m_compressedData->m_colorModel;
    return track.m_pixelFormat ? track.m_pixelFormat->colorModel() : COLORMODEL_UNKNOWN;
}

std::uint32_t PictureTrackInfoHandler::componentDepth(const PictureTrackInfo& track)
{
    if (track.m_compressedData) {
        // A picture that is all alpha has no other depth.
        const std::uint32_t depth = track.m_compressedData->m_componentDepth;
        return depth != 0 ? depth : track.m_alphaSampleDepth.value_or(0);
    }
    return track.m_pixelFormat ? track.m_pixelFormat->componentDepth() : 0;
}

std::uint32_t PictureTrackInfoHandler::bitsPerComponent(const PictureTrackInfo& track)
{
    const std::uint32_t depth = componentDepth(track);
    // Depths up to 32, with 0 for unknown among them, are bit counts already. Above that only the
    // three floating-point codes pass: 255 gives 64, and a value that is no code throws.
    if (depth <= deepestIntegerComponent)
        return depth;

    switch (depth) {
    case HALF_FLOAT_COMPONENT_DEPTH: return 16;
    case FLOAT_COMPONENT_DEPTH: return 32;
    case doubleComponentDepth: return 64;
    }
    KIV_THROW(InvalidValue, L"Value '" << depth << L"' is not allowed by SMPTE ST 377-1:2011 for Component Depth.");
}

std::uint32_t PictureTrackInfoHandler::horizontalSubsampling(const PictureTrackInfo& track)
{
    if (track.m_compressedData)
        return track.m_compressedData->m_horizontalSubSampling;
    return track.m_pixelFormat ? track.m_pixelFormat->horizontalSubsampling() : 0;
}

std::uint32_t PictureTrackInfoHandler::verticalSubsampling(const PictureTrackInfo& track)
{
    if (track.m_compressedData)
        return track.m_compressedData->m_verticalSubsampling;
    return track.m_pixelFormat ? track.m_pixelFormat->verticalSubsampling() : 0;
}

std::uint32_t PictureTrackInfoHandler::chromaComplexity(const PictureTrackInfo& track)
{
    const std::uint64_t lumaPerChroma = std::uint64_t{horizontalSubsampling(track)} * verticalSubsampling(track);
    // Subsampling of 2 by 2 makes the product 4 and the result 1; 2 by 1 gives 2. An unknown
    // factor is 0, and testing for it first avoids a division by zero.
    return lumaPerChroma == 0 ? 0 : static_cast<std::uint32_t>(4 / lumaPerChroma);
}

ComponentOrder PictureTrackInfoHandler::componentOrder(const PictureTrackInfo& track)
{
    return track.m_pixelFormat ? track.m_pixelFormat->componentOrder() : COMPONENTORDER_UNKNOWN;
}

ComponentType PictureTrackInfoHandler::componentType(const PictureTrackInfo& track)
{
    return track.m_pixelFormat ? track.m_pixelFormat->componentType() : COMPONENTTYPE_UNKNOWN;
}

bool PictureTrackInfoHandler::hasAlpha(const PictureTrackInfo& track)
{
    return track.m_alphaSampleDepth.value_or(0) != 0;
}

std::uint32_t PictureTrackInfoHandler::bytesPerLine(const PictureTrackInfo& track)
{
    return track.m_pixelFormat ? track.m_pixelFormat->bytesPerLine(track.m_storedWidth, IPixelFormat::ALL_PLANES) : 0;
}

std::uint32_t PictureTrackInfoHandler::uncompressedBufferHeight(const PictureTrackInfo& track)
{
    return track.m_storedHeight * fieldsPerBuffer(track);
}

std::uint32_t PictureTrackInfoHandler::uncompressedSampledBufferHeight(const PictureTrackInfo& track)
{
    return track.m_sampledHeight * fieldsPerBuffer(track);
}

std::uint32_t PictureTrackInfoHandler::uncompressedDisplayBufferHeight(const PictureTrackInfo& track)
{
    return track.m_displayHeight * fieldsPerBuffer(track);
}

std::uint32_t PictureTrackInfoHandler::uncompressedBufferSize(const PictureTrackInfo& track)
{
    // The sizes come from files, and a product that wrapped would give a buffer too small for its lines.
    const std::uint64_t fieldSize = std::uint64_t{track.m_storedHeight} * bytesPerLine(track);
    // Dividing the limit rather than multiplying the size keeps the test itself from overflowing.
    // With two fields, one may take up to 2,147,483,647 bytes, so the narrowing and doubling below
    // still fit in 32 bits.
    KIV_ENFORCE(fieldSize <= UINT32_MAX / fieldsPerBuffer(track), InvalidFormat,
                L"A picture of " << track.m_storedWidth << L"x" << track.m_storedHeight << L" is too large.");
    return static_cast<std::uint32_t>(fieldSize) * fieldsPerBuffer(track);
}

} // namespace Vantrel
