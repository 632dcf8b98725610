/*
 * Folds the clips of a track one by one into a shared target format. Each level of a clip is first
 * brought to the target's component depth, then compared with what the presets or earlier clips
 * left there. A target without the matching data block takes the clip's converted block whole;
 * otherwise the fields merge one at a time. The target is both the scale of the conversion and the
 * place of the result, so its depth and subsampling must be settled before the first clip is
 * merged. `sitingClip` carries state from call to call, so one variable has to serve the whole
 * track.
 */
#include "EditList/Mezzanine/PictureColorLevels.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"

#include <algorithm>
#include <iterator>

namespace Vantrel::EditList::PictureColorLevels {

namespace {

using Handler = PictureTrackInfoHandler;
using Level = std::optional<std::uint32_t>;
using Transform = std::uint32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t);

/// The value at another component depth. The depths come from the handler, which also knows formats that a pixel
/// format describes.
Level converted(const Level& value, Transform transform, const PictureTrackInfo& clip, const PictureTrackInfo& target)
{
    // An absent level stays absent instead of becoming 0, which would win every merge that keeps
    // the minimum.
    if (!value)
        return std::nullopt;
    return transform(Handler::componentDepth(clip), Handler::componentDepth(target), *value);
}

// Counts as no siting in the merge: a clip with this code is never compared, and a target holding
// it still takes the first siting that a later clip gives.
constexpr std::uint8_t unspecifiedSiting = 255;

/// How each siting of ST 377-1 places the colour difference samples.
constexpr const wchar_t* sitingNames[] = {L"co-sited",
                                          L"sited at a midpoint across",
                                          L"sited by three taps",
                                          L"sited in quincunx",
                                          L"sited as Rec. 601 sites them",
                                          L"sited on alternating lines",
                                          L"sited at a vertical midpoint"};

// The number always follows the words, so that a code outside the table can still be identified: 4
// gives "sited as Rec. 601 sites them (4)", and 9 gives "sited as no known code says (9)".
std::wstring sitingText(std::uint8_t siting)
{
    const wchar_t* name = siting < std::size(sitingNames) ? sitingNames[siting] : L"sited as no known code says";
    // Widened to `unsigned`, because a stream would print a `std::uint8_t` as a character.
    return KIV_TEXT(name << L" (" << unsigned{siting} << L")");
}

/// Codes 0 and 4 of ST 377-1 name the same siting for the formats met here, and so does 6, a vertical midpoint, where
/// the target has chroma on every line, so that only the siting across counts.
bool sameSiting(std::uint8_t a, std::uint8_t b, bool linesSubsampled)
{
    const auto isCoSitedAcross = [linesSubsampled](std::uint8_t siting) {
        return siting == 0 || siting == 4 || (!linesSubsampled && siting == 6);
    };
    return a == b || (isCoSitedAcross(a) && isCoSitedAcross(b));
}

/// The siting of the clip's chroma once in the target's sampling: where that resamples it, the scaler's, whatever the
/// clip gave for its own sampling. A siting the clip does not give stays unknown.
std::optional<std::uint8_t> sitingInTarget(const PictureTrackInfo& clip, const PictureTrackInfo& target)
{
    // Dereferences `m_cdciData` unchecked: the caller must have made sure that the clip has it.
    const std::optional<std::uint8_t>& own = clip.m_cdciData->m_colorSiting;
    if (!own || *own == unspecifiedSiting)
        return own;
    return Handler::resampledSiting(clip, target).value_or(*own);
}

// Either fills the target's siting, accepts the clip's as equivalent, or throws with the target
// unchanged. `resampled` affects only the wording of the error. An empty `sitingClip` beside a
// known siting means that no clip supplied it, which the error then attributes to the presets.
void mergeSiting(std::size_t clipIndex, const std::optional<std::uint8_t>& clip, bool resampled,
                 const PictureTrackInfo& target, std::optional<std::uint8_t>& merged,
                 std::optional<std::size_t>& sitingClip)
{
    if (!clip || *clip == unspecifiedSiting)
        return;
    // For example, clips giving 255, 4 and 0 leave the target at 255, then at 4 with `sitingClip`
    // 1, and still at 4 after the last, since 0 is equivalent to 4.
    if (!merged || *merged == unspecifiedSiting) {
        merged = clip;
        sitingClip = clipIndex;
        return;
    }
    // The first siting stays in the target even when an equivalent code follows. Clip order
    // therefore decides which code the track states, but not whether the clips are accepted.
    if (sameSiting(*merged, *clip, Handler::verticalSubsampling(target) > 1))
        return;
    // The clip whose siting the track took may have been resampled or not: it is named by its siting alone.
    const std::wstring differs =
        KIV_TEXT(L"Clip [" << clipIndex << L"] has its colour difference samples " << sitingText(*clip)
                           << (resampled ? L" once the scaler resamples them to the target's subsampling"
                                         : L" in the target's subsampling, which keeps them where they are")
                           << L", and "
                           << (sitingClip ? KIV_TEXT(L"clip [" << *sitingClip << L"], whose siting the track took,")
                                          : std::wstring(L"the target's presets give"))
                           << L" " << sitingText(*merged));
    KIV_THROW(InvalidStructure, L"Not all clips have the same Color Siting value. Difference found at clip ["
                                    << clipIndex << L"]. Target value: " << unsigned{*merged} << L" Clip value: "
                                    << unsigned{*clip} << L". " << differs
                                    << L": a track states one siting. Render the clips of each siting apart, or into a "
                                       L"target of a subsampling that none of them has, which resamples them all.");
}

} // namespace

void adjustTargetCDCIData(std::size_t clipIndex, const PictureTrackInfo_const_ptr& clip,
                          const PictureTrackInfo_ptr& target, std::optional<std::size_t>& sitingClip)
{
    if (!clip->m_cdciData)
        return;
    const CDCIData& levels = *clip->m_cdciData;
    // All conversions come before the target's block is created or changed, since both branches
    // below need the converted values.
    const Level black = converted(levels.m_blackRefLevel, &Handler::transformMinRefLevel, *clip, *target);
    const Level white = converted(levels.m_whiteRefLevel, &Handler::transformMaxRefLevel, *clip, *target);
    const Level range = converted(levels.m_colorRange, &Handler::transformColorRange, *clip, *target);
    const std::optional<std::uint8_t> siting = sitingInTarget(*clip, *target);

    if (!target->m_cdciData) {
        target->m_cdciData = CDCIData{siting, black, white, range};
        // An unspecified siting is stored in the block but names no clip, so that the clip which
        // later supplies a real one is recorded instead.
        if (siting && *siting != unspecifiedSiting)
            sitingClip = clipIndex;
        return;
    }
    CDCIData& merged = *target->m_cdciData;
    // Asked again because `sitingInTarget` returns only the code, not whether it came from the
    // scaler or from the clip.
    const bool resampled = Handler::resampledSiting(*clip, *target).has_value();
    // The siting goes first because it is the one merge here that refuses a clip: when it throws,
    // none of this clip's levels have reached the target.
    mergeSiting(clipIndex, siting, resampled, *target, merged.m_colorSiting, sitingClip);
    validateColorDataProperty(L"Black Ref Level", clipIndex, black, merged.m_blackRefLevel, /*keepMinimum*/ true);
    validateColorDataProperty(L"White Ref Level", clipIndex, white, merged.m_whiteRefLevel, /*keepMinimum*/ false);
    validateColorDataProperty(L"Color Range", clipIndex, range, merged.m_colorRange, /*keepMinimum*/ false);
}

void adjustTargetRGBAData(std::size_t clipIndex, const PictureTrackInfo_const_ptr& clip,
                          const PictureTrackInfo_ptr& target)
{
    if (!clip->m_rgbaData)
        return;
    const RGBAData& levels = *clip->m_rgbaData;
    const Level componentMin = converted(levels.m_componentMinRef, &Handler::transformMinRefLevel, *clip, *target);
    const Level componentMax = converted(levels.m_componentMaxRef, &Handler::transformMaxRefLevel, *clip, *target);
    const Level alphaMin = converted(levels.m_alphaMinRef, &Handler::transformMinRefLevel, *clip, *target);
    const Level alphaMax = converted(levels.m_alphaMaxRef, &Handler::transformMaxRefLevel, *clip, *target);

    if (!target->m_rgbaData) {
        // The block is created even if the clip gives only some of the levels; the absent ones are
        // filled by the first later clip that has them.
        target->m_rgbaData = RGBAData{componentMin, componentMax, alphaMin, alphaMax};
        return;
    }
    RGBAData& merged = *target->m_rgbaData;
    validateColorDataProperty(L"Component Min Ref", clipIndex, componentMin, merged.m_componentMinRef, true);
    validateColorDataProperty(L"Component Max Ref", clipIndex, componentMax, merged.m_componentMaxRef, false);
    validateColorDataProperty(L"Alpha Min Ref", clipIndex, alphaMin, merged.m_alphaMinRef, true);
    validateColorDataProperty(L"Alpha Max Ref", clipIndex, alphaMax, merged.m_alphaMaxRef, false);
}

// Expects both values at the same component depth, since it compares them as plain numbers. The
// final value does not depend on clip order, but the warnings do.
void validateColorDataProperty(const std::wstring& name, std::size_t clipIndex, const Level& clipValue,
                               Level& targetValue, bool keepMinimum)
{
    if (!clipValue)
        return;
    if (!targetValue) {
        targetValue = clipValue;
        return;
    }
    if (*clipValue == *targetValue)
        return;
    // With `keepMinimum`, a target of 64 and a clip of 16 give 16; a next clip of 64 then leaves
    // 16 in place. Each of the two steps logs a warning.
    const std::uint32_t chosen = keepMinimum ? std::min(*clipValue, *targetValue) : std::max(*clipValue, *targetValue);
    // The values are known to differ here, so this means that the clip's value lost.
    if (chosen == *targetValue) {
        VANTREL_LOG_WARN(L"Kept " << name << L" value " << *targetValue << L" for the target. Clip [" << clipIndex
                                  << L"] has " << *clipValue << L".");
        return;
    }
    // Logged before the assignment, because the message shows the value being replaced.
    VANTREL_LOG_WARN(L"Changing " << name << L" value for the target from " << *targetValue << L" to " << chosen
                                  << L" of clip [" << clipIndex << L"].");
    targetValue = chosen;
}

} // namespace Vantrel::EditList::PictureColorLevels
