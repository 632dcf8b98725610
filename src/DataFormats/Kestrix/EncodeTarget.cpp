/*
 * Works out the description of the track that a picture encoder will deliver. It starts from a
 * copy of the source, lays the target's coding and raster over it, and then derives what depends
 * on both. The first-line numbers come from a table for certain formats, otherwise from the
 * raster, and as a last resort from the source. The steps build on each other: the line map is
 * looked up by the frame layout and stored height of the track being filled, so the raster must be
 * in place first.
 */
#include "DataFormats/Kestrix/EncodeTarget.h"

#include "DataFormats/PictureTracks.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Utilities/Media/EncodingLabel.h"

#include <array>

namespace Vantrel::Processors {

namespace {

using namespace MXF::SDK::Metadata::Structural;
using Handler = PictureTrackInfoHandler;
using LineMap = std::array<std::int32_t, 2>;

/// A format whose first lines do not follow from its raster.
struct FixedLineMap {
    // Compared with the base of the target label, not with the whole label.
    std::wstring_view labelBase;
    std::uint8_t frameLayout;
    // Counted in the lines of one stored picture, so with separate fields it is the height of a
    // field: IEC-DV has 240 there against 480 as a full frame.
    std::uint32_t storedHeight;
    // The second number is 0 in the rows that are not stored as separate fields, since only one
    // first line exists.
    LineMap lines;
};

// clang-format off
constexpr FixedLineMap fixedLineMaps[] = {
    {L"IEC-DV",          FRAME_LAYOUT_SEPARATE_FIELDS, 240, {23, 285}},
    {L"IEC-DV",          FRAME_LAYOUT_SEPARATE_FIELDS, 288, {23, 335}},
    {L"IEC-DV",          FRAME_LAYOUT_FULL_FRAME,      480, {45, 0}},
    {L"IEC-DV",          FRAME_LAYOUT_FULL_FRAME,      576, {44, 0}},
    {L"IMX 30",          FRAME_LAYOUT_SEPARATE_FIELDS, 256, {7, 270}},
    {L"IMX 30",          FRAME_LAYOUT_SEPARATE_FIELDS, 304, {7, 320}},
    {L"IMX 40",          FRAME_LAYOUT_SEPARATE_FIELDS, 256, {7, 270}},
    {L"IMX 40",          FRAME_LAYOUT_SEPARATE_FIELDS, 304, {7, 320}},
    {L"IMX 50",          FRAME_LAYOUT_SEPARATE_FIELDS, 256, {7, 270}},
    {L"IMX 50",          FRAME_LAYOUT_SEPARATE_FIELDS, 304, {7, 320}},
    {L"DV-based 25",     FRAME_LAYOUT_SEPARATE_FIELDS, 240, {23, 285}},
    {L"DV-based 25",     FRAME_LAYOUT_SEPARATE_FIELDS, 288, {23, 335}},
    {L"DV-based 25",     FRAME_LAYOUT_FULL_FRAME,      480, {45, 0}},
    {L"DV-based 25",     FRAME_LAYOUT_FULL_FRAME,      576, {44, 0}},
    {L"DV-based 50",     FRAME_LAYOUT_SEPARATE_FIELDS, 240, {23, 285}},
    {L"DV-based 50",     FRAME_LAYOUT_SEPARATE_FIELDS, 288, {23, 335}},
    {L"J2K SD",          FRAME_LAYOUT_SEPARATE_FIELDS, 248, {16, 278}},
    {L"J2K SD",          FRAME_LAYOUT_SEPARATE_FIELDS, 296, {15, 328}},
    {L"J2K SD",          FRAME_LAYOUT_FULL_FRAME,      496, {31, 0}},
    {L"J2K SD",          FRAME_LAYOUT_FULL_FRAME,      592, {29, 0}},
    {L"JFIF 10:1",       FRAME_LAYOUT_SEPARATE_FIELDS, 248, {16, 278}},
    {L"JFIF 10:1",       FRAME_LAYOUT_SEPARATE_FIELDS, 296, {15, 328}},
    {L"JFIF 10:1m",      FRAME_LAYOUT_SINGLE_FIELD,    248, {16, 0}},
    {L"JFIF 10:1m",      FRAME_LAYOUT_SINGLE_FIELD,    296, {15, 0}},
    {L"JFIF 14:1",       FRAME_LAYOUT_FULL_FRAME,      248, {31, 0}},
    {L"JFIF 14:1",       FRAME_LAYOUT_FULL_FRAME,      296, {29, 0}},
    {L"JFIF 15:1s",      FRAME_LAYOUT_SINGLE_FIELD,    248, {16, 0}},
    {L"JFIF 15:1s",      FRAME_LAYOUT_SINGLE_FIELD,    296, {15, 0}},
    {L"H.264 800kbps",   FRAME_LAYOUT_SINGLE_FIELD,    240, {23, 0}},
    {L"H.264 800kbps",   FRAME_LAYOUT_SINGLE_FIELD,    288, {23, 0}},
    {L"H.264 800kbps",   FRAME_LAYOUT_FULL_FRAME,      240, {46, 0}},
    {L"H.264 800kbps",   FRAME_LAYOUT_FULL_FRAME,      288, {45, 0}},
    {L"H.264 800kbps",   FRAME_LAYOUT_FULL_FRAME,      180, {26, 0}},
    {L"H.264 800kbps",   FRAME_LAYOUT_FULL_FRAME,      270, {21, 0}},
    {L"H.264 800kbps",   FRAME_LAYOUT_SINGLE_FIELD,    270, {21, 0}},
    {L"H.264 1.5/2Mbps", FRAME_LAYOUT_FULL_FRAME,      360, {26, 0}},
    {L"H.264 1.5/2Mbps", FRAME_LAYOUT_FULL_FRAME,      270, {21, 0}},
    {L"H.264 1.5/2Mbps", FRAME_LAYOUT_SINGLE_FIELD,    270, {21, 0}},
    {L"H.264 1.5/2Mbps", FRAME_LAYOUT_SINGLE_FIELD,    240, {23, 0}},
    {L"H.264 1.5/2Mbps", FRAME_LAYOUT_SINGLE_FIELD,    288, {23, 0}},
};
// clang-format on

/// The picture keeps its place in the source's sampled rectangle.
void takeRaster(PictureTrackInfo& filled, const PictureTrackInfo& source, const PictureTrackInfo& target)
{
    filled.m_frameLayout = target.m_frameLayout;
    filled.m_sampledTopness = target.m_sampledTopness;
    copyRectangles(target, filled);
    // The offsets are written after the rectangles are copied, so that the source's position has
    // the last word over the target's.
    filled.m_displayXOffset = source.m_displayXOffset;
    // Vertical offsets count lines of the stored layout and must be rescaled when the layouts
    // differ. With multipliers 1 for the source and 2 for the target, an offset of 8 becomes 8 * 1
    // / 2 = 4. Multiplying first matters in whole numbers, where 1 / 2 would already be 0.
    filled.m_displayYOffset =
        source.m_displayYOffset * Handler::frameHeightMultiplier(source) / Handler::frameHeightMultiplier(target);
}

void fillLineMap(PictureTrackInfo& filled, const PictureTrackInfo& source, std::wstring_view labelBase)
{
    for (const FixedLineMap& row : fixedLineMaps) {
        // All three must agree. "J2K SD" in separate fields with a stored height of 296 gives {15,
        // 328}; the same label with another height falls through to the general rule below.
        if (row.labelBase == labelBase && row.frameLayout == filled.m_frameLayout &&
            row.storedHeight == filled.m_storedHeight) {
            filled.m_videoLineMap = row.lines;
            return;
        }
    }
    Handler::updateVideoLineMap(filled);
    // Two zeros mean that the raster gave no answer. The source's lines are then put back, as the
    // update may have overwritten the ones that came with the copy.
    if (filled.m_videoLineMap == LineMap{})
        filled.m_videoLineMap = source.m_videoLineMap;
}

} // namespace

PictureTrackInfo_ptr fillEncodeTarget(const PictureTrackInfo& source, const PictureTrackInfo& target,
                                      std::wstring_view targetLabel)
{
    // Whatever is not overwritten below keeps the source's value, so a new member of the track
    // needs a decision here if it should follow the target.
    PictureTrackInfo_ptr filled = source.clone();
    filled->m_pictureEssenceEncoding = target.m_pictureEssenceEncoding;
    filled->m_compressedData = target.m_compressedData;
    filled->m_alphaSampleDepth = target.m_alphaSampleDepth;
    // The copy brought along the source's pixel format, which must not be passed off as that of
    // the encoded track. The target's is not taken over either.
    filled->m_pixelFormat.reset();
    takeRaster(*filled, source, target);
    fillLineMap(*filled, source, Utilities::labelBase(targetLabel));
    // Needs the source beside the filled track, and runs once the target's coding is in place.
    Handler::transformColorLevels(source, *filled);
    // This call may change the track, so it comes last, when the other members have their values.
    Handler::fix(*filled, /*checkOnly=*/false);
    return filled;
}

} // namespace Vantrel::Processors
