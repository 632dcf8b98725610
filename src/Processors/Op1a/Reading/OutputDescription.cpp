/*
 * Turns the description of a source file into that of what gets delivered, and fills in edit unit
 * sizes. `describeOutput` works on a clone: one edit rate for all tracks, then temporal
 * properties, then overrides, and last the display range. Its order matters, since the pre-charge
 * it computes is what `isCutSupported` measures afterwards. `detectBoundedEditUnitSizes` is a
 * separate step that writes into a description already made.
 */
#include "Processors/Op1a/Reading/OutputDescription.h"

#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Op1a/MXFGrowingSourceStatus.h"
#include "Op1a/MXFUtilities/BoundedEditUnitSize.h"
#include "Op1a/Op1aReadingObjectsContainer.h"
#include "PresetsAndOverrides/Parameters.h"
#include "Utilities/Config.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/Media/AVCIntraUtils.h"
#include "platform/MXF/Reading/EssenceReader.h"

#include <Vantrel/Features.h>

namespace Vantrel::Processors::Op1a {

using Vantrel::Op1a::Op1aReadingObjectsContainer;

namespace {

const Rational64& framePreChargeOf(const PictureTrackInfo& picture)
{
    KIV_ENFORCE(picture.m_framePreCharge, InvalidValue, L"Frame precharge was not set in picture track");
    return *picture.m_framePreCharge;
}

// The size is missing only while it is 0, so pictures whose size is already known are not looked
// up again.
bool needsBoundedEditUnitSize(const PictureTrackInfo& picture)
{
    return PictureTrackInfoHandler::isAVCIntra(picture) &&
           isHDSignal(PictureTrackInfoHandler::signalStandard(picture)) &&
           !Utilities::AVCIntraUtils::rp2027Constrained(picture) && picture.m_boundedEditUnitSize == 0;
}

} // namespace

OutputDescription describeOutput(const AssetInfo& source, const MediaSessionInternal& session,
                                 Op1aReadingObjectsContainer& container,
                                 const PresetsAndOverrides::SourceOverrides* overrides)
{
    const Rational32 editRate = AssetInfoHandler::computeEditRate(source);
    KIV_ENFORCE(editRate > 0, InvalidValue, L"Op1a AssetInfo cannot have zero edit rate.");
    const AssetInfo_ptr output = source.clone();
    for (const EssenceTrackInfo_ptr& track : output->m_tracks)
        track->m_editRate = editRate;

    // The pre-charge is found at the rate at which the essence will be cut.
    container.getEssenceReader().changeMasterEditRate(editRate);
    // Keeps the pre-charge in the computation; the two checks further down need it.
    constexpr bool skipFramePreCharge = false;
    AssetInfoHandler::adjustTemporalProperties(*output, session, skipFramePreCharge);
    const InputMediaCut* cut = session.inputCut();
    if (overrides)
        AssetInfoHandler::applySourceOverrides(*output, *overrides, cut);
    // Called for its check alone: a picture track still without a pre-charge throws here, whether
    // or not there is a cut.
    if (const auto picture = AssetInfoHandler::pictureTrack(*output, 0))
        framePreChargeOf(*picture);

    if (!cut)
        return {output, {0, output->m_duration}};
    KIV_ENFORCE(isCutSupported(*output), OperationNotAllowed,
                L"Computed pre-charge required for the cut point exceeds the maximum allowed configured precharge.");
    constexpr bool clampStart = true;
    // The start is aligned to the common edit rate, so that delivery begins on an edit unit.
    return {output, {Core::TimeRange(*cut, clampStart).align(editRate).start(), output->m_duration}};
}

bool isCutSupported(const AssetInfo& output)
{
    const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(output, 0);
    if (!picture || !PictureTrackInfoHandler::isAVCLongGOP(*picture) ||
        Utilities::isFeatureActive(Utilities::Features::KX_CUTTER))
        return true;
    // The pre-charge is in seconds and the limit in edit units: 0.48 s at 25 units a second are
    // 12, which a maximum of 12 admits and one of 11 does not. A maximum below 1 means no limit.
    const Core::Int64 preCharge = Core::convertSecondsToUnits(framePreChargeOf(*picture), picture->m_editRate);
    const std::int32_t maximum = Utilities::Config::instance().maxAllowedCutPrecharge();
    return maximum < 1 || preCharge <= maximum;
}

void detectBoundedEditUnitSizes(AssetInfo& output, Op1aReadingObjectsContainer& container,
                                std::optional<BoundsDetectionRules> rules)
{
    // Replaces whatever rules the caller gave by default ones, even if the caller gave none.
    if (const auto picture = AssetInfoHandler::pictureTrack(output, 0); picture && needsBoundedEditUnitSize(*picture))
        rules.emplace();
    if (!rules)
        return;
    // Holds for the AVC-Intra case too: the sizes then stay as they are.
    if (isGrowing(container.getMXFGrowingSourceStatus())) {
        VANTREL_LOG_WARN(L"The MXF Source is still growing. Forced detection of Bounded Edit Unit Size skipped.");
        return;
    }

    for (const EssenceTrackInfo_ptr& track : output.m_tracks) {
        // Empty rules select tracks of every type. A size other than 0 is kept.
        if (track->m_boundedEditUnitSize == 0 && (rules->empty() || rules->contains(track->m_trackType)))
            track->m_boundedEditUnitSize = Vantrel::Op1a::MXFUtilities::boundedEditUnitSize(
                container.containerHelper(), track->m_trackID, shallDeepSearch(*rules, track->m_trackType));
    }
}

} // namespace Vantrel::Processors::Op1a
