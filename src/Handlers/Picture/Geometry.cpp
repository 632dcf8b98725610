/*
 * Keeps the rectangles, geometry boxes and video line map of a picture track consistent when its
 * size, layout or aspect ratio changes. Vertical values are counted in the lines of a field or of
 * a frame, depending on the layout, so comparisons between two tracks first bring them to frame
 * lines. The transform methods compare a source with its changed target, drop from the target what
 * no longer holds, and work out boxes and line map anew. The boxes nest, valid in essence in
 * source, and each outer one is computed from the one inside it, so an outdated inner box also
 * invalidates those around it.
 */
#include "Handlers/PictureTrackInfoHandler.h"

#include "Handlers/BoundsBoxConversion.h"
#include "Handlers/Picture/Raster.h"
#include "Kiv/Assert.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <tuple>

namespace Vantrel {

namespace {

using namespace MXF::SDK::Metadata::Structural;
using MXF::SDK::Templates::Rational32;
namespace Descriptors = Moravel14::Zuvo::Generic::Descriptors;

/// A height or a vertical offset in the lines of a frame.
std::int64_t frameLines(const PictureTrackInfo& track, std::int64_t lines)
{
    // With separate fields 540 gives 1080, the same as 1080 lines in a full frame, so a mere
    // change of layout does not look like a change of size. The 64-bit type leaves room for the
    // doubling of any 32-bit height.
    return lines * PictureTrackInfoHandler::frameHeightMultiplier(track);
}

/// What places the essence box around the valid box.
auto essenceBoxGeometry(const PictureTrackInfo& track)
{
    return std::tuple(track.m_sampledWidth, track.m_displayXOffset, frameLines(track, track.m_sampledHeight),
                      frameLines(track, track.m_displayYOffset));
}

/// What places the source box around the essence box.
auto sourceBoxGeometry(const PictureTrackInfo& track)
{
    return std::tuple(track.m_storedWidth, track.m_sampledXOffset, frameLines(track, track.m_storedHeight),
                      frameLines(track, track.m_sampledYOffset));
}

void dropOutdatedBoxes(const PictureTrackInfo& source, PictureTrackInfo& target)
{
    // A change travels outwards only. If just the stored width goes from 1440 to 1920, the source
    // box alone is dropped, while a new aspect ratio drops all three.
    const bool validOutdated = source.m_displayAspectRatio != target.m_displayAspectRatio;
    const bool essenceOutdated = validOutdated || essenceBoxGeometry(source) != essenceBoxGeometry(target);
    const bool sourceOutdated = essenceOutdated || sourceBoxGeometry(source) != sourceBoxGeometry(target);
    if (validOutdated)
        target.m_validBox.reset();
    if (essenceOutdated)
        target.m_essenceBox.reset();
    if (sourceOutdated)
        target.m_sourceBox.reset();
}

Descriptors::PictureRectangles rectanglesOf(const PictureTrackInfo& track)
{
    // The values are matched by position: stored, sampled and display size, then the sampled and
    // display offset, first across and then down. Exchanging two sizes would still compile.
    return {track.m_displayAspectRatio,
            {track.m_storedWidth, track.m_sampledWidth, track.m_displayWidth, track.m_sampledXOffset,
             track.m_displayXOffset},
            {track.m_storedHeight, track.m_sampledHeight, track.m_displayHeight, track.m_sampledYOffset,
             track.m_displayYOffset}};
}

/// What the line map depends on: absent sizes are derived, and mixed fields are counted by the field.
struct ScannedArea {
    explicit ScannedArea(const PictureTrackInfo& track)
    {
        // Mixed fields are stored with the height of a frame, so a stated 1080 is halved to 540,
        // the field height that `interlacedLineMap` looks for.
        const int fieldShift = track.m_frameLayout == FRAME_LAYOUT_MIXED_FIELDS ? 1 : 0;
        sampledWidth = givenOr(track.m_sampledWidth, track.m_storedWidth - track.m_sampledXOffset);
        sampledHeight = givenOr(track.m_sampledHeight, track.m_storedHeight - track.m_sampledYOffset) >> fieldShift;
        // An absent display size is derived from the sampled one, which therefore has to be set
        // first.
        displayWidth = givenOr(track.m_displayWidth, sampledWidth - track.m_displayXOffset);
        displayHeight = givenOr(track.m_displayHeight, sampledHeight - track.m_displayYOffset) >> fieldShift;
        displayXOffset = track.m_displayXOffset;
        displayYOffset = track.m_displayYOffset >> fieldShift;
    }

    bool operator==(const ScannedArea&) const = default;

    std::uint32_t sampledWidth;
    std::uint32_t sampledHeight;
    std::uint32_t displayWidth;
    std::uint32_t displayHeight;
    std::int32_t displayXOffset;
    std::int32_t displayYOffset;
};

using LineMap = std::array<std::int32_t, 2>;

// A display size together with the line on which such a picture begins.
struct ProgressiveRaster {
    std::uint32_t width;
    std::uint32_t height;
    std::int32_t firstLine;
};

constexpr ProgressiveRaster progressiveRasters[] = {
    {960, 720, 26},   {1280, 720, 26},  {1440, 1080, 42}, {1920, 1080, 42}, {2048, 1080, 42},
    {3840, 2160, 42}, {4096, 2160, 42}, {7680, 4320, 42}, {8192, 4320, 42},
};

LineMap progressiveLineMap(const ScannedArea& area)
{
    for (const ProgressiveRaster& raster : progressiveRasters) {
        // Width and height both have to match, so 1440 by 720 finds no row. The second entry is 0,
        // as a progressive picture has no second field.
        if (raster.width == area.displayWidth && raster.height == area.displayHeight)
            return {raster.firstLine, 0};
    }
    // A size outside the table gives two zeros.
    return {};
}

/// SD pictures may begin in the vertical blanking, `linesAbove` the first active line.
/// SD DV starts field 2 on the line above field 1 (IEC 61834-2, SMPTE 314M): on line 335 of 625, where studio rasters
/// take 336.
LineMap interlacedLineMap(std::uint32_t fieldHeight, std::int64_t linesAbove, bool field2Above)
{
    const auto raised = [&](int line) { return static_cast<std::int32_t>(line - linesAbove); };
    switch (fieldHeight) {
    // The HD field starts on fixed lines, whatever the offset. `field2Above` matters to fields of
    // 288 lines alone.
    case 540: return {21, 584};
    case 288: return {raised(23), raised(field2Above ? 335 : 336)};
    case 243: return {raised(20), raised(283)};
    default: return {};
    }
}

} // namespace

std::uint8_t PictureTrackInfoHandler::frameLayout(const PictureTrackInfo& track)
{
    return track.m_frameLayout;
}

bool PictureTrackInfoHandler::interlaced(const PictureTrackInfo& track)
{
    // Every other layout counts as interlaced, including mixed fields and a single field.
    return track.m_frameLayout != FRAME_LAYOUT_FULL_FRAME && track.m_frameLayout != FRAME_LAYOUT_SEGMENTED_FRAME;
}

std::uint8_t PictureTrackInfoHandler::frameHeightMultiplier(const PictureTrackInfo& track)
{
    const std::uint8_t layout = track.m_frameLayout;
    // The multiplier is 2 where the stored height is that of one field. Mixed fields are
    // interlaced too, but have the height of a frame and so get 1.
    return layout == FRAME_LAYOUT_SEPARATE_FIELDS || layout == FRAME_LAYOUT_SINGLE_FIELD ? 2 : 1;
}

bool PictureTrackInfoHandler::setFrameLayout(PictureTrackInfo& track, std::uint8_t layout)
{
    // The old multiplier has to be read before the layout is overwritten, as it tells how the
    // present heights are counted.
    const std::int64_t oldMultiplier = frameHeightMultiplier(track);
    track.m_frameLayout = layout;
    const std::int64_t newMultiplier = frameHeightMultiplier(track);

    const auto convertAll = [&]<class... Lines>(Lines&... lines) {
        // All five values are tested before the first is written, so they are converted together
        // or not at all. From full frame to separate fields 1080 becomes 540, but 1081 would leave
        // half a line and gives false.
        if (((lines * oldMultiplier % newMultiplier != 0) || ...))
            return false;
        ((lines = static_cast<Lines>(lines * oldMultiplier / newMultiplier)), ...);
        return true;
    };
    return convertAll(track.m_storedHeight, track.m_sampledYOffset, track.m_sampledHeight, track.m_displayYOffset,
                      track.m_displayHeight);
}

void PictureTrackInfoHandler::setAspectRatio(PictureTrackInfo& track, std::int32_t numerator, std::int32_t denominator)
{
    // A numerator of 0 is accepted with any denominator, 0 included.
    if (numerator != 0) {
        KIV_ENFORCE(
            denominator != 0, InvalidValue,
            L"PictureTrackInfoHandler received incorrect AspectRatio: divisor can't be zero when divident is not.");
    }
    track.m_displayAspectRatio = Rational32(numerator, denominator);
}

Rational32 PictureTrackInfoHandler::displayAspectRatio(const PictureTrackInfo& track)
{
    // The valid box, where there is one, takes precedence over the stated ratio.
    return track.m_validBox ? track.m_validBox->m_width / track.m_validBox->m_height : track.m_displayAspectRatio;
}

void PictureTrackInfoHandler::transformActiveAreaRectangle(const PictureTrackInfo& source, PictureTrackInfo& target)
{
    // The active area lies within the display rectangle and means nothing once that has another
    // size. Heights are compared in frame lines, so 1080 in a full frame equals 540 in separate
    // fields.
    if (source.m_displayWidth != target.m_displayWidth ||
        frameLines(source, source.m_displayHeight) != frameLines(target, target.m_displayHeight)) {
        target.m_activeWidth.reset();
        target.m_activeHeight.reset();
        target.m_activeXOffset.reset();
        target.m_activeYOffset.reset();
        target.m_alternativeCenterCuts.clear();
        return;
    }
    // Both tracks count lines alike, so the values in the target hold as they are.
    if (frameHeightMultiplier(source) == frameHeightMultiplier(target))
        return;

    // Only vertical values depend on the layout: an active height of 1080 in a full frame becomes
    // 540 in separate fields, and 540 turns back into 1080. Reading from the source keeps a
    // repeated call from scaling twice.
    for (const auto lines : {&PictureTrackInfo::m_activeHeight, &PictureTrackInfo::m_activeYOffset}) {
        if (source.*lines)
            target.*lines =
                static_cast<std::uint32_t>(frameLines(source, *(source.*lines)) / frameHeightMultiplier(target));
    }
}

void PictureTrackInfoHandler::transformGeometryBoxes(const PictureTrackInfo& source, PictureTrackInfo& target,
                                                     bool keepTargetBoxes)
{
    // Outdated boxes have to go first, because the call below keeps every box that it finds and
    // computes just the absent ones.
    dropOutdatedBoxes(source, target);
    if (!target.m_validBox || !target.m_essenceBox || !target.m_sourceBox)
        fillAbsentGeometryBoxes(target);
    if (keepTargetBoxes)
        return;

    // Boxes that the source did not have are taken away again, so a track that came without them
    // does not gain any.
    for (const auto box :
         {&PictureTrackInfo::m_sourceBox, &PictureTrackInfo::m_essenceBox, &PictureTrackInfo::m_validBox}) {
        if (!(source.*box))
            (target.*box).reset();
    }
}

void PictureTrackInfoHandler::fillAbsentGeometryBoxes(PictureTrackInfo& track)
{
    using namespace Descriptors::GenericPictureEssenceDescriptorUtils;
    using AAF::from_MoravelBoundsBox;
    using AAF::to_MoravelBoundsBox;

    const Descriptors::PictureRectangles rectangles = rectanglesOf(track);
    const auto validBox = track.m_validBox ? to_MoravelBoundsBox(*track.m_validBox) : computeValidBox(rectangles);
    // Everything else is built on the valid box, so without one the track is left untouched.
    if (!validBox)
        return;
    const auto essenceBox =
        track.m_essenceBox ? to_MoravelBoundsBox(*track.m_essenceBox) : computeEssenceBox(rectangles, *validBox);
    // The track is written to only after this check, so a failure leaves its boxes as they were.
    KIV_ENFORCE(essenceBox.has_value(), OperationNotAllowed, L"Essence Box is missing.");

    track.m_validBox = from_MoravelBoundsBox(*validBox);
    track.m_essenceBox = from_MoravelBoundsBox(*essenceBox);
    // Without a stored size, all that is known of the image is its essence.
    if (!track.m_sourceBox)
        track.m_sourceBox = from_MoravelBoundsBox(computeSourceBox(rectangles, *essenceBox).value_or(*essenceBox));
}

void PictureTrackInfoHandler::requirePossibleStatedValues(const PictureTrackInfo& track)
{
    struct Stated {
        const wchar_t* name;
        // Wide enough for both unsigned sizes and negative offsets, and for the absolute value of
        // the lowest 32-bit offset.
        std::int64_t value;
        // The two flags do not affect the check; they choose the wording of the message.
        bool isVertical;
        bool isOffset;
    };
    // An absent active value counts as 0 and so passes the check.
    const auto given = [](const std::optional<std::uint32_t>& value) { return std::int64_t{value.value_or(0)}; };
    const Stated stated[] = {
        {L"StoredWidth", track.m_storedWidth, false, false},
        {L"StoredHeight", track.m_storedHeight, true, false},
        {L"SampledWidth", track.m_sampledWidth, false, false},
        {L"SampledHeight", track.m_sampledHeight, true, false},
        {L"SampledXOffset", track.m_sampledXOffset, false, true},
        {L"SampledYOffset", track.m_sampledYOffset, true, true},
        {L"DisplayWidth", track.m_displayWidth, false, false},
        {L"DisplayHeight", track.m_displayHeight, true, false},
        {L"DisplayXOffset", track.m_displayXOffset, false, true},
        {L"DisplayYOffset", track.m_displayYOffset, true, true},
        {L"ActiveWidth", given(track.m_activeWidth), false, false},
        {L"ActiveHeight", given(track.m_activeHeight), true, false},
        {L"ActiveXOffset", given(track.m_activeXOffset), false, true},
        {L"ActiveYOffset", given(track.m_activeYOffset), true, true},
    };
    for (const auto& [name, value, isVertical, isOffset] : stated) {
        // The limit itself is allowed, and offsets may reach it in either direction.
        if (std::abs(value) <= largestRasterSide)
            continue;
        const wchar_t* unit = isVertical ? L"lines" : L"pixels";
        if (isOffset) {
            KIV_THROW(InvalidFormat, L"A picture descriptor states a " << name << L" of " << value
                                                                       << L", where offsets lie within "
                                                                       << largestRasterSide << L" " << unit << L".");
        }
        KIV_THROW(InvalidFormat, L"A picture descriptor states a "
                                     << name << L" of " << value << L", where pictures are " << largestRasterSide
                                     << L" " << unit << (isVertical ? L" high" : L" wide") << L" at most.");
    }
}

void PictureTrackInfoHandler::transformVideoLineMap(const PictureTrackInfo& source, PictureTrackInfo& target)
{
    // A line map is kept as long as the area stays the same. Going from mixed fields with stated
    // heights of 1080 to separate fields of 540 changes nothing here, as both count as 540.
    if (ScannedArea(source) != ScannedArea(target))
        updateVideoLineMap(target);
}

void PictureTrackInfoHandler::updateVideoLineMap(PictureTrackInfo& track)
{
    const ScannedArea area(track);
    track.m_videoLineMap =
        interlaced(track) ? interlacedLineMap(area.displayHeight, track.m_displayYOffset, isStandardDefinitionDV(track))
                          : progressiveLineMap(area);
    // A single field takes the interlaced branch above, which fills in both entries, so the one
    // for the second field is cleared: 21 and 584 become 21 and 0.
    if (track.m_frameLayout == FRAME_LAYOUT_SINGLE_FIELD)
        track.m_videoLineMap[1] = 0;
}

} // namespace Vantrel
