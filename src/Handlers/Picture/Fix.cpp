/*
 * Corrects the picture properties of a track in a fixed sequence, each step judging one property
 * by what the rest of the track implies. The rectangle comes first, since it fills in absent sizes
 * from which the frame layout is then guessed, and the layout in turn decides about field
 * dominance and sampled topness. Most corrections go through TrackInfoHandlerFixer, which receives
 * the property, its name and `checkOnly`; a few values are set on the track directly.
 */
#include "Handlers/PictureTrackInfoHandler.h"

#include "Handlers/Picture/Raster.h"
#include "Handlers/TrackInfoHandlerFixer.h"
#include "Kiv/Log.h"
#include "Utilities/Media/Labels.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace Vantrel {

namespace {

using namespace MXF::SDK::Metadata::Structural;
using namespace Utilities::EssenceUtilities::Labels;
using TrackInfoHandlerFixer::requireAbsent;
using TrackInfoHandlerFixer::requireValue;

bool isAmong(std::uint32_t value, std::initializer_list<std::uint32_t> values)
{
    return std::ranges::find(values, value) != values.end();
}

// Infers the scan from the size alone: 1920 by 1088 is taken for a full frame, 1920 by 544 for one
// of two separate fields. A size on neither list, such as 720 by 480, gives no layout.
std::optional<std::uint8_t> usualFrameLayout(std::uint32_t width, std::uint32_t height)
{
    const bool isFrame = (height == 720 && isAmong(width, {960, 1280})) ||
                         (isAmong(height, {1080, 1088}) && width == 1920) || (height == 576 && width == 720);
    const bool isField = (isAmong(height, {540, 544}) && isAmong(width, {1440, 1920})) ||
                         (isAmong(height, {240, 243, 288}) && isAmong(width, {720, 1440, 1920}));
    if (isFrame)
        return FRAME_LAYOUT_FULL_FRAME;
    if (isField)
        return FRAME_LAYOUT_SEPARATE_FIELDS;
    return std::nullopt;
}

bool isRec709ButForPALPrimaries(const PictureTrackInfo& track)
{
    // The transfer characteristic is compared under a mask, so labels that differ only outside the
    // mask still match, while the other two labels have to be equal in full. An absent label fails
    // the test.
    return track.m_transferCharacteristic &&
           compareMasked(*track.m_transferCharacteristic, TRANSFER_CHARACTERISTIC_ITU709,
                         TRANSFER_CHARACTERISTIC_UL_MASK) &&
           track.m_codingEquations == CODING_EQUATIONS_ITU709 && track.m_colorPrimaries == COLOR_PRIMARIES_ITU470_PAL;
}

} // namespace

void PictureTrackInfoHandler::fix(PictureTrackInfo& track, bool checkOnly)
{
    fixPictureRectangle(track, checkOnly);
    fixVideoBitrate(track, checkOnly);
    fixFrameLayout(track, checkOnly);
    fixFieldDominance(track, checkOnly);
    fixSampledTopness(track, checkOnly);
    fixBitDepth(track, checkOnly);
    fixColorLevels(track, checkOnly);
    fixColorDescription(track, checkOnly);
    fixAlphaDescription(track, checkOnly);
}

void PictureTrackInfoHandler::fixVideoBitrate(PictureTrackInfo& track, bool checkOnly)
{
    const std::uint64_t computed = computeVideoBitrate(track);
    // An unset rate takes the computed one, so the comparison below then finds nothing to correct.
    if (track.m_videoBitRate == PictureTrackInfo::UNSET_BITRATE)
        track.m_videoBitRate = computed;

    // For these codings a rate that the track states outranks the computed one, which is then
    // required only where the track's own is unknown.
    const bool trustsTheFile = isAVCIntra(track) || isXAVCIntra(track) || isH264(track);
    const bool keepsOwn = trustsTheFile && track.m_videoBitRate != PictureTrackInfo::UNKNOWN_BITRATE;
    if (computed != PictureTrackInfo::UNKNOWN_BITRATE && !keepsOwn)
        requireValue(track.m_videoBitRate, computed, "VideoBitrate", checkOnly);
}

void PictureTrackInfoHandler::fixFrameLayout(PictureTrackInfo& track, bool checkOnly)
{
    // A layout that the track states is kept, even where the size suggests another.
    if (track.m_frameLayout != PictureTrackInfo::UNSET_FRAME_LAYOUT)
        return;

    if (const auto layout = usualFrameLayout(track.m_storedWidth, visibleHeight(track)))
        requireValue(track.m_frameLayout, *layout, "FrameLayout", checkOnly);
    else
        VANTREL_LOG_WARN(L"Unable to determing source frame layout for media, some conversion operation might fail!");
}

void PictureTrackInfoHandler::fixFieldDominance(PictureTrackInfo& track, bool checkOnly)
{
    // Only 1 and 2 name a field. Any other value is dropped, and so is a dominance on a track that
    // is not interlaced, where no field comes first.
    const bool namesAField = track.m_fieldDominance == 1 || track.m_fieldDominance == 2;
    if (!interlaced(track) || !namesAField)
        requireAbsent(track.m_fieldDominance, "FieldDominance", checkOnly);
}

// SD DV starts field 2 on the line above field 1 (IEC 61834-2, SMPTE 314M), so the field that comes first is stored
// second. No file says so by its field 2 offsets, which every writer leaves equal, and the label of the coding and
// both codec libraries take it as a fact of the coding.
void PictureTrackInfoHandler::fixSampledTopness(PictureTrackInfo& track, bool /*checkOnly*/)
{
    constexpr std::uint8_t firstFieldStoredSecond = 2;
    // The layout may have been filled in by `fixFrameLayout` just before, so this step has to
    // follow it.
    if (isStandardDefinitionDV(track) && track.m_frameLayout == FRAME_LAYOUT_SEPARATE_FIELDS)
        track.m_sampledTopness = firstFieldStoredSecond;
}

void PictureTrackInfoHandler::fixBitDepth(PictureTrackInfo& track, bool /*checkOnly*/)
{
    // The depth is corrected in the compressed data, so a track without them has nothing to change
    // here.
    if (!track.m_compressedData)
        return;

    const auto requireDepth = [&](std::uint32_t depth) {
        if (componentDepth(track) != depth)
            track.m_compressedData->m_componentDepth = depth;
    };
    if (isMPEG2(track))
        requireDepth(8);
    else if (track.m_pictureEssenceEncoding == PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100)
        requireDepth(10);
}

void PictureTrackInfoHandler::fixColorDescription(PictureTrackInfo& track, bool checkOnly)
{
    // These two calls may change the labels that the test below reads, so they have to come first.
    replaceObsoleteColorLabels(track);
    removeInvalidNullColorLabels(track);
    if (isRec709ButForPALPrimaries(track)) {
        // The condition is a plain false because the test above has already found the mismatch.
        // That test also makes the dereference valid, as empty primaries would not have equalled
        // the PAL ones.
        TrackInfoHandlerFixer::fixOrCheck(
            false, *track.m_colorPrimaries, COLOR_PRIMARIES_ITU709, "ColorPrimaries",
            "ColorPrimaries shall be equal to 'Color Primaries ITU 709' value when both TransferCharacteristics and "
            "CodingEquations have the values from the corresponding signal reference document.",
            checkOnly, /*logFix=*/true);
    }
}

void PictureTrackInfoHandler::fixAlphaDescription(PictureTrackInfo& track, bool checkOnly)
{
    // With alpha present the three values are left as they are; without it they would describe
    // nothing.
    if (hasAlpha(track))
        return;
    requireAbsent(track.m_alphaSampleDepth, "AlphaSampleDepth", checkOnly);
    requireAbsent(track.m_alphaTransparency, "AlphaTransparency", checkOnly);
    requireAbsent(track.m_alphaPremultiplied, "AlphaPremultiplied", checkOnly);
}

} // namespace Vantrel
