/*
 * Finds the timecode at which the asset starts. A timecode component in the material package comes
 * first, then one in the sole top-level file package, and failing both a default of zero is
 * generated. A component's start count is in frames of its own base, so it is rescaled to the
 * essence's rounded rate, or kept at its base when that rate is too high for a timecode to count
 * in. Missing properties, inconsistent rates and overflowing counts throw, while a fallback or a
 * corrected drop-frame flag only logs a warning.
 */
#include "Op1a/Extraction/StartTimecode.h"

#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Log.h"
#include "Op1a/MXFUtilities/MetadataQueries.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Reading/ContainerTrack.h"

#include <algorithm>

namespace Vantrel::Op1a::Extraction {

using namespace Structural;
using MXF::SDK::Utils::TimeCode;

namespace {

// The timecode takes its base as a std::uint8_t, so larger rates must be capped, diverted or
// refused before the cast.
constexpr std::int64_t largestBase = UINT8_MAX;

// Gives whole frames per second, so 30000/1001 counts as 30. An unusable rate is refused before
// the conversion.
std::int64_t roundedRate(const Rational32& editRate)
{
    KIV_ENFORCE(MXFIO::isUsableRate(editRate), InvalidFormat, L"AssetInfo has zero Edit Rate.");
    return MXFIO::nearestUnits(1, editRate);
}

bool canDropFrames(std::int64_t base)
{
    return base == 30 || base == 60;
}

TimeCode generateDefaultTimecode(const AssetInfo& assetInfo)
{
    VANTREL_LOG_WARN(L"Neither MaterialPackage timecode or Top-Level FilePackage timecode are defined. Defaulting to "
                     L"00:00:00:00 timecode.");
    const Rational32 editRate = AssetInfoHandler::computeEditRate(assetInfo);
    // The clamp keeps the narrowing cast from wrapping: a rate of 48000 becomes 255 instead of
    // 128, and a rate that rounds to 0 becomes 1.
    const auto base = static_cast<std::uint8_t>(std::clamp<std::int64_t>(roundedRate(editRate), 1, largestBase));
    // Drop-frame needs both a fitting base and a fractional rate: 30000/1001 gets it, while 30/1
    // and 24000/1001 do not.
    return continuousTimecode(base, 0, canDropFrames(base) && editRate.denominator() != 1);
}

// Dereferences the base and the flag unchecked, so the caller must have made sure that both are
// present. A flag of true at base 25, for example, is turned into false.
bool dropFrameOf(const TimecodeComponent& component)
{
    const std::uint16_t base = *component.roundedTimecodeBase();
    if (!*component.dropFrame() || canDropFrames(base))
        return *component.dropFrame();
    VANTREL_LOG_WARN(L"The DropFrame value 'true' is not applicable for the Rounded Timecode Base '"
                     << base << L"' in MaterialPackage timecode. Setting DropFrame to false.");
    return false;
}

/// Without pictures, the asset's rate is a default, and the timecode track's own rate stands for the essence's.
Rational32 essenceRate(const AssetInfo& assetInfo, const TimelineTrack& timecodeTrack)
{
    bool isDefaultRate = false;
    const Rational32 editRate = AssetInfoHandler::computeEditRate(assetInfo, &isDefaultRate);
    // A timecode track without an edit rate leaves the default in place.
    return isDefaultRate ? timecodeTrack.editRate().value_or(editRate) : editRate;
}

/// Sound alone may have its timecode track run at the sampling rate, which no timecode counts in; the timecode still
/// counts frames at its base, and the track's origin is taken in them.
TimeCode timecodeAtItsBase(const TimecodeComponent& component, std::int64_t origin, const TimelineTrack& timecodeTrack,
                           bool dropFrame)
{
    // The caller has ruled out a base of 0. A base above 255 is capped to fit the cast.
    const auto base = static_cast<std::uint8_t>(std::min<std::int64_t>(*component.roundedTimecodeBase(), largestBase));
    std::int64_t frames = 0;
    // The origin is in edit units of the track, so the track's rate is needed only when there is
    // an origin to convert.
    if (const std::optional<Rational32> trackRate = timecodeTrack.editRate(); trackRate && origin != 0) {
        KIV_ENFORCE(MXFIO::isUsableRate(*trackRate), InvalidFormat, L"The timecode track has zero Edit Rate.");
        // Converts the magnitude and restores the sign afterwards, so opposite origins give
        // opposite counts. An origin of 96000 at 48000/1 is 2 seconds, or 50 frames at base 25,
        // and -96000 gives -50.
        const std::int64_t originFrames =
            MXFIO::unitsWithin(MXFIO::secondsOf(std::max(origin, -origin), *trackRate), Rational32(base, 1));
        frames = origin < 0 ? -originFrames : originFrames;
    }
    const bool overflows = __builtin_add_overflow(*component.startTimecode(), frames, &frames);
    KIV_ENFORCE(!overflows, InvalidElement, L"TimecodeComponent StartTimecode is out of range.");
    return continuousTimecode(base, frames, dropFrame);
}

TimeCode timecodeAtAssetRate(const AssetInfo& assetInfo, const TimecodeComponent& component, std::int64_t origin,
                             const TimelineTrack& timecodeTrack)
{
    // These three checks must precede dropFrameOf and the dereferences that follow.
    KIV_ENFORCE(component.roundedTimecodeBase(), InvalidElement, L"TimecodeComponent Rounded Timecode Base not found.");
    KIV_ENFORCE(component.dropFrame(), InvalidElement, L"TimecodeComponent DropFrame not found.");
    KIV_ENFORCE(component.startTimecode(), InvalidElement, L"TimecodeComponent StartTimecode not found.");
    const bool dropFrame = dropFrameOf(component);

    const Rational32 editRate = essenceRate(assetInfo, timecodeTrack);
    const std::int64_t base = *component.roundedTimecodeBase();
    const std::int64_t fps = roundedRate(editRate);
    // A base of 0 is kept out of this branch so that it reaches the error below.
    if (base != 0 && fps > largestBase)
        return timecodeAtItsBase(component, origin, timecodeTrack, dropFrame);
    // Testing for 0 first also guards the remainder. Base 25 with 50 fps passes, while base 24
    // with 30 fps leaves 6 over and is refused. Past this point fps lies between 1 and 255, so the
    // cast at the end loses nothing.
    if (base == 0 || fps < base || fps > largestBase || fps % base != 0)
        KIV_THROW(InvalidElement, L"StartTimecode has the Rounded Timecode Base '"
                                      << base << L"' which is inconsistent with essence Edit Rate '" << editRate
                                      << L".");

    std::int64_t frames = 0;
    // The origin is added while still at the component's base, then the sum is scaled. Start 90000
    // and origin 10 at base 25 with 50 fps give 90010 * 2 = 180020. The product is computed only
    // if the sum did not overflow.
    const bool overflows = __builtin_add_overflow(*component.startTimecode(), origin, &frames) ||
                           __builtin_mul_overflow(frames, fps / base, &frames);
    KIV_ENFORCE(!overflows, InvalidElement, L"TimecodeComponent StartTimecode is out of range.");
    return continuousTimecode(static_cast<std::uint8_t>(fps), frames, dropFrame);
}

void validateSourcePackageEssenceTracksEditRate(const AssetInfo& assetInfo, const SourcePackage& package,
                                                const TimelineTrack& timecodeTrack)
{
    for (const TimelineTrack* track : getAllEssenceTracks(package)) {
        KIV_ENFORCE(track->editRate(), InvalidFormat, L"Essence track in SourcePackage has no edit rate defined.");
        // Compares the exact rates, not the rounded ones, so 30000/1001 does not match 30/1.
        KIV_ENFORCE(essenceRate(assetInfo, timecodeTrack) == track->editRate(), InvalidFormat,
                    L"Essence track edit rate does not match the asset edit rate.");
    }
}

} // namespace

// The timecodes made in this file all pass through here, so the day overflow setting is the same
// for each.
TimeCode continuousTimecode(std::uint8_t roundedBase, std::int64_t frameCounter, bool dropFrame)
{
    TimeCode timecode(roundedBase, frameCounter, dropFrame);
    timecode.maintainDayOverflowInFrameCounter(true);
    return timecode;
}

TimeCode getStartTimecode(const Context& context)
{
    const AssetInfo& assetInfo = context.assetInfo;
    // Origin 0 is passed, so an origin on the material package's timecode track has no effect.
    if (const TimecodeComponent* component = MXFUtilities::findTimecodeComponent(context.materialPackage))
        return timecodeAtAssetRate(assetInfo, *component, 0, *getTimecodeTrack(context.materialPackage));

    if (context.topLevelSourcePackages.size() > 1) {
        VANTREL_LOG_WARN(L"No timecode component was found in the MaterialPackage and we have more than one top level "
                         L"FilePackage, so none can be taken as source, therefore we're generating a default one.");
        return generateDefaultTimecode(assetInfo);
    }

    VANTREL_LOG_WARN(
        L"No timecode component was found in the MaterialPackage, proceeding with the Top-Level FilePackage "
        L"to compute the timecode for the first edit unit in the MaterialPackage.");
    const SourcePackage& package = **context.topLevelSourcePackages.begin();
    const TimecodeComponent* component = MXFUtilities::findTimecodeComponent(package);
    if (!component)
        return generateDefaultTimecode(assetInfo);
    const TimelineTrack& track = *getTimecodeTrack(package);
    validateSourcePackageEssenceTracksEditRate(assetInfo, package, track);
    // A track that states no origin counts as starting at 0.
    return timecodeAtAssetRate(assetInfo, *component, track.origin().value_or(0), track);
}

} // namespace Vantrel::Op1a::Extraction
