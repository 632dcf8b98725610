/*
 * Proposes the uncompressed pictures that a raster conversion could make of a source on the way to
 * a goal. When the goal's raster differs, the source is recast in it, with other field layouts as
 * the fallback. A second pass takes these candidates, or the source itself when there are none,
 * and adds versions with the goal's component type. Each proposal must pass
 * RasterConversionProcessor::canHandle, and those without the type change come first in the list.
 */
#include "Handlers/PictureTrackInfoHandler.h"
#include "Processors/Picture/RasterConversionProcessor.h"

#include <optional>

namespace Vantrel::Processors {
namespace {

using Handler = PictureTrackInfoHandler;
using namespace MXF::SDK::Metadata::Structural;

constexpr std::uint8_t anyLayout = PictureTrackInfo::UNSET_FRAME_LAYOUT;

// Only the first argument has a wildcard: a wanted 0 accepts an actual 1080, but a wanted 1080
// does not accept an actual 0.
bool sameOrAny(std::uint32_t wanted, std::uint32_t actual)
{
    return wanted == 0 || wanted == actual;
}

/// Two known field orders that differ are still the same raster.
bool sameFieldOrder(std::uint8_t a, std::uint8_t b)
{
    return a == b || (a <= 1 && b <= 1);
}

// Offsets are compared as sums, so a sampled offset of 8 with a display offset of 0 equals 0 with
// 8. They have no wildcard: a goal with zero offsets does not match a source whose sum is 8.
bool keepsRaster(const PictureTrackInfo& source, const PictureTrackInfo& goal)
{
    return (goal.m_frameLayout == anyLayout || goal.m_frameLayout == source.m_frameLayout) &&
           sameOrAny(goal.m_storedWidth, source.m_storedWidth) &&
           sameOrAny(goal.m_storedHeight, source.m_storedHeight) &&
           sameOrAny(goal.m_displayWidth, source.m_displayWidth) &&
           sameOrAny(goal.m_displayHeight, source.m_displayHeight) &&
           goal.m_sampledXOffset + goal.m_displayXOffset == source.m_sampledXOffset + source.m_displayXOffset &&
           goal.m_sampledYOffset + goal.m_displayYOffset == source.m_sampledYOffset + source.m_displayYOffset &&
           sameFieldOrder(goal.m_sampledTopness, source.m_sampledTopness);
}

std::uint32_t wantedOr(std::uint32_t wanted, std::uint32_t otherwise)
{
    return wanted != 0 ? wanted : otherwise;
}

/// The source in the goal's raster; empty when the layout cannot be reached by rescaling.
PictureTrackInfo_ptr rasterCandidate(const PictureTrackInfo& source, const PictureTrackInfo& goal)
{
    PictureTrackInfo_ptr candidate = source.clone();
    candidate->m_sampledTopness = goal.m_sampledTopness;
    // Stored, sampled and display sizes are set in this order because each default is capped by
    // the size before it. With a source 1920 wide throughout and a goal that gives only a stored
    // width of 1280, the sampled width becomes min(1920, 1280) = 1280, and the display width
    // follows.
    candidate->m_storedWidth = wantedOr(goal.m_storedWidth, candidate->m_storedWidth);
    candidate->m_storedHeight = wantedOr(goal.m_storedHeight, candidate->m_storedHeight);
    candidate->m_sampledWidth =
        wantedOr(goal.m_sampledWidth, std::min(candidate->m_sampledWidth, candidate->m_storedWidth));
    candidate->m_sampledHeight =
        wantedOr(goal.m_sampledHeight, std::min(candidate->m_sampledHeight, candidate->m_storedHeight));
    candidate->m_displayWidth =
        wantedOr(goal.m_displayWidth, std::min(candidate->m_displayWidth, candidate->m_sampledWidth));
    candidate->m_displayHeight =
        wantedOr(goal.m_displayHeight, std::min(candidate->m_displayHeight, candidate->m_sampledHeight));
    candidate->m_sampledXOffset = goal.m_sampledXOffset;
    candidate->m_sampledYOffset = goal.m_sampledYOffset;
    candidate->m_displayXOffset = goal.m_displayXOffset;
    candidate->m_displayYOffset = goal.m_displayYOffset;

    if (goal.m_frameLayout == anyLayout)
        return candidate;
    // The goal's heights, when it has them, already count in its own layout.
    if (goal.m_storedHeight != 0) {
        candidate->m_frameLayout = goal.m_frameLayout;
        return candidate;
    }
    // The stored height is still the source's here, so the layout is changed through the handler
    // instead of being overwritten. A refusal becomes a null pointer, which the caller tests.
    return Handler::setFrameLayout(*candidate, goal.m_frameLayout) ? candidate : nullptr;
}

/// The other layouts of the same interlacing class, in the order of preference.
void addLayoutAlternatives(const PictureTrackInfo& source, PictureCapabilities& candidates)
{
    // Filled by the branches below; a source in another layout returns before the array is read.
    std::uint8_t alternatives[2];
    if (source.m_frameLayout == FRAME_LAYOUT_SEPARATE_FIELDS)
        alternatives[0] = FRAME_LAYOUT_MIXED_FIELDS;
    else if (source.m_frameLayout == FRAME_LAYOUT_MIXED_FIELDS)
        alternatives[0] = FRAME_LAYOUT_SEPARATE_FIELDS;
    else
        return;
    alternatives[1] = FRAME_LAYOUT_SINGLE_FIELD;

    for (const std::uint8_t layout : alternatives) {
        PictureTrackInfo_ptr candidate = source.clone();
        if (Handler::setFrameLayout(*candidate, layout) && RasterConversionProcessor::canHandle(source, *candidate))
            candidates.push_back(std::move(candidate));
    }
}

} // namespace

PictureCapabilities RasterConversionProcessorFactory::targetCapabilities(const PictureTrackInfo& source,
                                                                         const PictureTrackInfo* goal) const
{
    PictureCapabilities candidates;
    if (!goal || Handler::isCompressed(source))
        return candidates;

    if (!keepsRaster(source, *goal)) {
        PictureTrackInfo_ptr candidate = rasterCandidate(source, *goal);
        if (candidate && RasterConversionProcessor::canHandle(source, *candidate))
            candidates.push_back(std::move(candidate));
        else
            addLayoutAlternatives(source, candidates);
    }

    const ComponentType type = Handler::componentType(*goal);
    if (type == COMPONENTTYPE_UNKNOWN)
        return candidates;

    // The second pass edits clones, so that candidates already in the list keep their component
    // type, and it can append to that list without iterating over it.
    PictureCapabilities working;
    if (candidates.empty())
        working.push_back(source.clone());
    for (const PictureTrackInfo_ptr& candidate : candidates)
        working.push_back(candidate->clone());

    for (const PictureTrackInfo_ptr& candidate : working) {
        const ComponentOrder order = Handler::componentOrder(*candidate);
        if (order == COMPONENTORDER_UNKNOWN)
            continue;
        candidate->m_pixelFormat = createPixelFormat(order, type);
        // An alpha depth that is set must follow the new component depth; one that is not set
        // stays so.
        if (candidate->m_alphaSampleDepth)
            candidate->m_alphaSampleDepth = candidate->m_pixelFormat->componentDepth();
        if (RasterConversionProcessor::canHandle(source, *candidate))
            candidates.push_back(candidate);
    }
    return candidates;
}

} // namespace Vantrel::Processors
