/*
 * Translates an RGBA picture descriptor into the track's colour model, depths and reference
 * levels. The pixel layout becomes a map from component code to depth, and the first family whose
 * three codes are all in it sets the colour model. The levels are first stored as RGBA data and
 * move to the CDCI data if the model proves to be YUV.
 */
#include "Op1a/MXFUtilities/RGBADescriptor.h"

#include "Kiv/Assert.h"
#include "Model/PictureTrackInfo.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"

#include <algorithm>
#include <array>
#include <map>

namespace Vantrel::Op1a::MXFUtilities {

namespace {

/// By the component codes of ST 377-1.
using Depths = std::map<std::uint8_t, std::uint8_t>;

constexpr std::uint8_t alphaCode = 'A';
constexpr std::uint8_t fillCode = 'F';

struct LayoutFamily {
    std::array<std::uint8_t, 3> codes;
    ColorModel colorModel;
    const wchar_t* layoutName;
};

constexpr LayoutFamily layoutFamilies[] = {
    {{'R', 'G', 'B'}, COLORMODEL_RGB, L"RGBALayout"},
    {{'Y', 'U', 'V'}, COLORMODEL_YUV, L"RGBALayout"},
    {{0xd8, 0xd9, 0xda}, COLORMODEL_XYZ, L"XYZ Color Layout"},
};

Depths depthsOf(const Structural::RGBAEssenceDescriptor& descriptor)
{
    const auto layout = descriptor.pixelLayout();
    KIV_ENFORCE(layout, InvalidFormat, L"Null RGBALayout in the RGBADescriptor is not supported..");
    Depths depths;
    // A code that occurs twice keeps the depth of its later slot.
    for (std::size_t i = 0; i < layout->capacity; ++i)
        depths[layout->get(i).code] = layout->get(i).depth;
    return depths;
}

CompressedData compressedDataOf(const Depths& depths)
{
    // Further components, such as alpha or fill, do not hinder a match. The order of the families
    // matters only for a layout that holds more than one of them.
    for (const auto& [codes, colorModel, layoutName] : layoutFamilies) {
        if (!std::all_of(codes.begin(), codes.end(), [&](std::uint8_t code) { return depths.contains(code); }))
            continue;
        const std::uint8_t depth = depths.at(codes[0]);
        KIV_ENFORCE(depths.at(codes[1]) == depth && depths.at(codes[2]) == depth, InvalidFormat,
                    layoutName << L" with components having different depths is not supported.");
        return {colorModel, depth, 1, 1};
    }
    // A layout without a full family is no error: the track gets default values.
    return {};
}

} // namespace

void fillDataFromRGBADescriptor(const Structural::RGBAEssenceDescriptor& descriptor, PictureTrackInfo& track,
                                bool generatedFile)
{
    const RGBAData levels{descriptor.componentMinRef(), descriptor.componentMaxRef(), descriptor.alphaMinRef(),
                          descriptor.alphaMaxRef()};
    if (!levels.empty())
        track.m_rgbaData = levels;
    track.m_compressedData.emplace();

    const Depths depths = depthsOf(descriptor);
    track.m_compressedData = compressedDataOf(depths);
    if (track.m_compressedData->m_colorModel == COLORMODEL_YUV) {
        // YUV levels are black and white references, so the RGBA data set above is withdrawn,
        // alpha levels included.
        track.m_rgbaData.reset();
        const CDCIData lumaLevels{.m_blackRefLevel = levels.m_componentMinRef,
                                  .m_whiteRefLevel = levels.m_componentMaxRef};
        if (!lumaLevels.empty())
            track.m_cdciData = lumaLevels;
    }

    if (depths.contains(alphaCode))
        track.m_alphaSampleDepth = depths.at(alphaCode);
    // Files from elsewhere may have a fill component, which then has no effect on the track.
    KIV_ENFORCE(!generatedFile || !depths.contains(fillCode), InvalidFormat,
                L"Unexpected fill component in generated Single Item MXF file.");
}

} // namespace Vantrel::Op1a::MXFUtilities
