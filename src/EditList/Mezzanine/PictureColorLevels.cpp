#include "EditList/Mezzanine/PictureColorLevels.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"

#include <algorithm>

namespace Vantrel::EditList::PictureColorLevels {

namespace {

using Handler = PictureTrackInfoHandler;
using Level = std::optional<std::uint32_t>;
using Transform = std::uint32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t);

/// The value at another component depth. The depths come from the handler, which also knows formats that a pixel
/// format describes.
Level converted(const Level& value, Transform transform, const PictureTrackInfo& clip, const PictureTrackInfo& target)
{
    if (!value)
        return std::nullopt;
    return transform(Handler::componentDepth(clip), Handler::componentDepth(target), *value);
}

constexpr std::uint8_t unspecifiedSiting = 255;

/// Codes 0 and 4 of ST 377-1 name the same siting for the formats met here.
bool sameSiting(std::uint8_t a, std::uint8_t b)
{
    const auto isCositedOrMidpoint = [](std::uint8_t siting) { return siting == 0 || siting == 4; };
    return a == b || (isCositedOrMidpoint(a) && isCositedOrMidpoint(b));
}

void mergeSiting(std::size_t clipIndex, const std::optional<std::uint8_t>& clip, std::optional<std::uint8_t>& target)
{
    if (!clip || *clip == unspecifiedSiting)
        return;
    if (!target || *target == unspecifiedSiting) {
        target = clip;
        return;
    }
    if (!sameSiting(*target, *clip)) {
        KIV_THROW(InvalidStructure, L"Not all clips have the same Color Siting value. Difference found at clip ["
                                        << clipIndex << L"]. Target value: " << unsigned{*target} << L" Clip value: "
                                        << unsigned{*clip} << L".");
    }
}

} // namespace

void adjustTargetCDCIData(std::size_t clipIndex, const PictureTrackInfo_const_ptr& clip,
                          const PictureTrackInfo_ptr& target)
{
    if (!clip->m_cdciData)
        return;
    const CDCIData& levels = *clip->m_cdciData;
    const Level black = converted(levels.m_blackRefLevel, &Handler::transformMinRefLevel, *clip, *target);
    const Level white = converted(levels.m_whiteRefLevel, &Handler::transformMaxRefLevel, *clip, *target);
    const Level range = converted(levels.m_colorRange, &Handler::transformColorRange, *clip, *target);

    if (!target->m_cdciData) {
        target->m_cdciData = CDCIData{levels.m_colorSiting, black, white, range};
        return;
    }
    CDCIData& merged = *target->m_cdciData;
    mergeSiting(clipIndex, levels.m_colorSiting, merged.m_colorSiting);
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
        target->m_rgbaData = RGBAData{componentMin, componentMax, alphaMin, alphaMax};
        return;
    }
    RGBAData& merged = *target->m_rgbaData;
    validateColorDataProperty(L"Component Min Ref", clipIndex, componentMin, merged.m_componentMinRef, true);
    validateColorDataProperty(L"Component Max Ref", clipIndex, componentMax, merged.m_componentMaxRef, false);
    validateColorDataProperty(L"Alpha Min Ref", clipIndex, alphaMin, merged.m_alphaMinRef, true);
    validateColorDataProperty(L"Alpha Max Ref", clipIndex, alphaMax, merged.m_alphaMaxRef, false);
}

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
    const std::uint32_t chosen = keepMinimum ? std::min(*clipValue, *targetValue) : std::max(*clipValue, *targetValue);
    if (chosen == *targetValue) {
        VANTREL_LOG_WARN(L"Kept " << name << L" value " << *targetValue << L" for the target. Clip [" << clipIndex
                                  << L"] has " << *clipValue << L".");
        return;
    }
    VANTREL_LOG_WARN(L"Changing " << name << L" value for the target from " << *targetValue << L" to " << chosen
                                  << L" of clip [" << clipIndex << L"].");
    targetValue = chosen;
}

} // namespace Vantrel::EditList::PictureColorLevels
