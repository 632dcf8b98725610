#include "Handlers/PictureTrackInfoHandler.h"

#include "Handlers/Picture/Raster.h"

#include <array>
#include <bit>
#include <optional>

namespace Vantrel {

namespace {

using namespace MXF::SDK::Metadata::Structural;

namespace Cost {
constexpr std::uint32_t missingPixelFormat = 10'000;
constexpr std::uint32_t deeperContainer = 300;
constexpr std::uint32_t shallowerContainer = 200;
constexpr std::uint32_t componentType = 100;
constexpr std::uint32_t componentOrder = 50;
constexpr std::uint32_t otherPixelFormat = 100;
constexpr std::uint32_t chromaStepDown = 100;
constexpr std::uint32_t chromaStepUp = 200;
constexpr std::uint32_t rearrangedFields = 1;
constexpr std::uint32_t otherLayout = 10;
constexpr std::uint32_t deinterlacing = 100;
constexpr std::uint32_t aspectRatio = 100;
constexpr std::uint32_t colorRec = 100;
constexpr std::uint32_t alphaProperty = 100;
constexpr std::uint32_t fieldOrder = 10;
constexpr std::uint32_t geometryValue = 1;
} // namespace Cost

/// `cost` when a value is wanted, that is, not the type's default, and the candidate has another.
template <class T>
std::uint32_t mismatch(const T& candidate, const T& wanted, std::uint32_t cost)
{
    return wanted != T{} && candidate != wanted ? cost : 0;
}

template <class T>
std::uint32_t optionalMismatch(const std::optional<T>& candidate, const std::optional<T>& wanted, std::uint32_t cost,
                               T implied = {})
{
    return wanted && candidate.value_or(implied) != *wanted ? cost : 0;
}

std::uint32_t gap(std::uint32_t candidate, std::uint32_t wanted)
{
    if (wanted == 0)
        return 0;
    return candidate > wanted ? candidate - wanted : wanted - candidate;
}

std::uint32_t componentDistance(const IPixelFormat& candidate, const IPixelFormat& wanted)
{
    const std::uint32_t distance = (candidate.componentType() != wanted.componentType() ? Cost::componentType : 0) +
                                   (candidate.componentOrder() != wanted.componentOrder() ? Cost::componentOrder : 0);
    return distance != 0 ? distance : Cost::otherPixelFormat;
}

/// Depths count by the machine word that holds them, so 10 and 12 bits are alike.
std::uint32_t depthDistance(std::uint32_t candidateBits, std::uint32_t wantedBits)
{
    if (candidateBits == 0 || wantedBits == 0 || std::bit_ceil(candidateBits) == std::bit_ceil(wantedBits))
        return 0;
    return candidateBits < wantedBits ? Cost::deeperContainer : Cost::shallowerContainer;
}

bool holdsBothFieldsApart(std::uint8_t layout)
{
    return layout == FRAME_LAYOUT_SEPARATE_FIELDS || layout == FRAME_LAYOUT_SEGMENTED_FRAME;
}

/// A track's rectangles in the lines of its buffer, with absent sizes derived.
struct BufferGeometry {
    explicit BufferGeometry(const PictureTrackInfo& track)
    {
        const std::uint32_t fields = track.m_frameLayout == FRAME_LAYOUT_SEPARATE_FIELDS ? 2 : 1;
        displayWidth = visibleWidth(track);
        displayHeight = visibleHeight(track) * fields;
        details = {track.m_storedWidth,
                   track.m_storedHeight * fields,
                   givenOr(track.m_sampledWidth, track.m_storedWidth),
                   givenOr(track.m_sampledHeight, track.m_storedHeight) * fields,
                   static_cast<std::uint32_t>(track.m_sampledXOffset),
                   track.m_sampledYOffset * fields,
                   static_cast<std::uint32_t>(track.m_displayXOffset),
                   track.m_displayYOffset * fields};
    }

    std::uint32_t displayWidth;
    std::uint32_t displayHeight;
    std::array<std::uint32_t, 8> details; ///< The values that count only as equal or not.
};

std::uint32_t geometryDistance(const BufferGeometry& candidate, const BufferGeometry& wanted)
{
    std::uint32_t distance =
        gap(candidate.displayWidth, wanted.displayWidth) + gap(candidate.displayHeight, wanted.displayHeight) +
        gap(candidate.displayWidth * candidate.displayHeight, wanted.displayWidth * wanted.displayHeight);
    for (std::size_t i = 0; i < wanted.details.size(); ++i)
        distance += mismatch(candidate.details[i], wanted.details[i], Cost::geometryValue);
    return distance;
}

std::uint32_t fieldOrderDistance(const PictureTrackInfo& candidate, const PictureTrackInfo& wanted)
{
    constexpr std::uint8_t firstField = 1;
    return optionalMismatch(candidate.m_fieldDominance, wanted.m_fieldDominance, Cost::fieldOrder, firstField) +
           mismatch(candidate.m_sampledTopness, wanted.m_sampledTopness, Cost::fieldOrder);
}

std::uint32_t alphaDistance(const PictureTrackInfo& candidate, const PictureTrackInfo& wanted)
{
    return optionalMismatch(candidate.m_alphaSampleDepth, wanted.m_alphaSampleDepth, Cost::alphaProperty) +
           optionalMismatch(candidate.m_alphaTransparency, wanted.m_alphaTransparency, Cost::alphaProperty) +
           optionalMismatch(candidate.m_alphaPremultiplied, wanted.m_alphaPremultiplied, Cost::alphaProperty);
}

} // namespace

std::uint32_t PictureTrackInfoHandler::computeUncompressedDistance(const PictureTrackInfo& candidate,
                                                                   const PictureTrackInfo& wanted)
{
    return computePixelFormatDistance(candidate, wanted) + computeChromaDistance(candidate, wanted) +
           computeFrameLayoutDistance(candidate, wanted) + fieldOrderDistance(candidate, wanted) +
           alphaDistance(candidate, wanted) +
           mismatch(candidate.m_displayAspectRatio, wanted.m_displayAspectRatio, Cost::aspectRatio) +
           mismatch(colorRec(candidate), colorRec(wanted), Cost::colorRec) +
           geometryDistance(BufferGeometry(candidate), BufferGeometry(wanted));
}

std::uint32_t PictureTrackInfoHandler::computePixelFormatDistance(const PictureTrackInfo& candidate,
                                                                  const PictureTrackInfo& wanted)
{
    std::uint32_t distance = 0;
    if (candidate.m_pixelFormat && wanted.m_pixelFormat) {
        if (*candidate.m_pixelFormat == *wanted.m_pixelFormat)
            return 0;
        distance = componentDistance(*candidate.m_pixelFormat, *wanted.m_pixelFormat);
    } else if (wanted.m_pixelFormat && isCompressed(candidate) == isCompressed(wanted)) {
        distance = Cost::missingPixelFormat;
    }
    return distance + depthDistance(bitsPerComponent(candidate), bitsPerComponent(wanted));
}

std::uint32_t PictureTrackInfoHandler::computeChromaDistance(const PictureTrackInfo& candidate,
                                                             const PictureTrackInfo& wanted)
{
    const std::uint32_t to = chromaComplexity(wanted);
    if (to == 0)
        return 0;
    const std::uint32_t from = chromaComplexity(candidate);
    if (from == 0 || from == to)
        return 0;
    return from > to ? (from - to + 1) * Cost::chromaStepDown : (to - from + 1) * Cost::chromaStepUp;
}

std::uint32_t PictureTrackInfoHandler::computeFrameLayoutDistance(const PictureTrackInfo& candidate,
                                                                  const PictureTrackInfo& wanted)
{
    const std::uint8_t from = candidate.m_frameLayout;
    const std::uint8_t to = wanted.m_frameLayout;
    if (from == to || from == PictureTrackInfo::UNSET_FRAME_LAYOUT || to == PictureTrackInfo::UNSET_FRAME_LAYOUT)
        return 0;
    if (holdsBothFieldsApart(from) && (holdsBothFieldsApart(to) || to == FRAME_LAYOUT_SINGLE_FIELD))
        return Cost::rearrangedFields;
    return interlaced(candidate) && !interlaced(wanted) ? Cost::deinterlacing : Cost::otherLayout;
}

} // namespace Vantrel
