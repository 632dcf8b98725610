/*
 * Brings the stored, sampled and display rectangles of a track in line with what its coding
 * permits. `fixPictureRectangle` remembers the original values, fills in absent sizes and then
 * applies one of four sets of rules, chosen by the coding. The sets for HD, D-10 and DV-based 100
 * work from known raster sizes, while the generic one merely makes each rectangle fit into the one
 * around it. Corrections go through the fixer together with `checkOnly`, and the geometry boxes
 * are adapted last, by comparing the remembered values with the new ones.
 */
#include "Handlers/PictureTrackInfoHandler.h"

#include "Handlers/Picture/Raster.h"
#include "Handlers/TrackInfoHandlerFixer.h"
#include "Kiv/Assert.h"

#include <algorithm>

namespace Vantrel {

namespace {

using enum PictureTrackInfo::PictureEssenceEncoding;
using TrackInfoHandlerFixer::fixOrCheck;
using TrackInfoHandlerFixer::requireValue;

constexpr const char* storedWidthName = "Picture stored width";
constexpr const char* sampledWidthName = "Picture sampled width";
constexpr const char* displayWidthName = "Picture display width";
constexpr const char* displayXOffsetName = "Picture display X offset";
constexpr const char* storedHeightName = "Picture stored height";
constexpr const char* sampledHeightName = "Picture sampled height";
constexpr const char* displayHeightName = "Picture display height";
constexpr const char* sampledYOffsetName = "Picture sampled Y offset";
constexpr const char* displayYOffsetName = "Picture display Y offset";

constexpr bool logged = true;

void deriveAbsentSizes(PictureTrackInfo& track)
{
    // An absent sampled size falls back to the stored one, and the track is rejected if that is
    // absent too. A stated sampled size is enough, even with a stored size of 0.
    if (track.m_sampledWidth == 0) {
        KIV_ENFORCE(track.m_storedWidth != 0, InvalidFormat,
                    L"Unsupported media. Both sampled width and stored width is 0.");
        track.m_sampledWidth = track.m_storedWidth;
    }
    if (track.m_sampledHeight == 0) {
        KIV_ENFORCE(track.m_storedHeight != 0, InvalidFormat,
                    L"Unsupported media. Both display height and stored height is 0.");
        track.m_sampledHeight = track.m_storedHeight;
    }
    // The sampled sizes are not 0 any more, so neither are the display sizes from here on.
    track.m_displayWidth = visibleWidth(track);
    track.m_displayHeight = visibleHeight(track);
}

/// The 1080-line frame and its field, which are coded in whole macroblocks.
struct HDRaster {
    // Macroblocks are 16 lines high, so 1080 lines take up 68 of them, which makes 1088, and a
    // field of 540 takes 34, which makes 544.
    std::uint32_t visibleHeight;
    std::uint32_t codedHeight;
    const char* offsetRule;
};

constexpr HDRaster hdFrame{1080, 1088, "DisplayYOffset must be <= 8 for 1080p"};
constexpr HDRaster hdField{540, 544, "DisplayYOffset must be <= 4 for 1080i"};

/// MPEG-2 and AVC streams carry their padding below the picture.
bool storesWholeMacroblocks(const PictureTrackInfo& track)
{
    return PictureTrackInfoHandler::isXDCAM(track) || PictureTrackInfoHandler::isAVCIntra(track) ||
           PictureTrackInfoHandler::isXAVCIntra(track) || PictureTrackInfoHandler::isAVCLongGOP(track);
}

void requireWholeMacroblocks(PictureTrackInfo& track, bool checkOnly)
{
    for (const HDRaster& raster : {hdFrame, hdField}) {
        // A stored height that names just the picture is raised to the coded one, 1080 to 1088 or
        // 540 to 544. `hidePadding` then takes care of the other heights.
        if (track.m_storedHeight == raster.visibleHeight)
            requireValue(track.m_storedHeight, raster.codedHeight, storedHeightName, checkOnly);
    }
    // With all padding below the picture, nothing may be skipped above it.
    requireValue(track.m_sampledYOffset, 0, sampledYOffsetName, checkOnly);
    requireValue(track.m_displayYOffset, 0, displayYOffsetName, checkOnly);
}

void hidePadding(PictureTrackInfo& track, const HDRaster& raster, bool checkOnly)
{
    const auto padding = static_cast<std::int32_t>(raster.codedHeight - raster.visibleHeight);
    // The offset cannot exceed the padding, or the picture would run past the coded lines. For a
    // frame that is 1088 - 1080 = 8, so an offset of 12 is replaced by 8.
    fixOrCheck(track.m_displayYOffset <= padding, track.m_displayYOffset, padding, "DisplayYOffset", raster.offsetRule,
               checkOnly, logged);
    // Uses the offset corrected above: the sampled area reaches from the top to the end of the
    // picture, 1080 lines at offset 0 and 1088 at offset 8.
    requireValue(track.m_sampledHeight, raster.visibleHeight + track.m_displayYOffset, sampledHeightName, checkOnly);
    requireValue(track.m_displayHeight, raster.visibleHeight, displayHeightName, checkOnly);
}

/// The HD codings that keep three samples of every four in a line.
bool hasThinRaster(const PictureTrackInfo& track)
{
    switch (track.m_pictureEssenceEncoding) {
    case ASSETINFO_PICTUREESSENCEENCODING_VC3_1244:
    case ASSETINFO_PICTUREESSENCEENCODING_VC3_1258:
    case ASSETINFO_PICTUREESSENCEENCODING_VC3_1259:
    case ASSETINFO_PICTUREESSENCEENCODING_VC3_1260:
    case ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18:
    case ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25:
    case ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35:
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50:
    case ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50: return true;
    default: return false;
    }
}

void requireWidths(PictureTrackInfo& track, std::uint32_t width, bool checkOnly)
{
    requireValue(track.m_storedWidth, width, storedWidthName, checkOnly);
    requireValue(track.m_sampledWidth, width, sampledWidthName, checkOnly);
    requireValue(track.m_displayWidth, width, displayWidthName, checkOnly);
}

void requireThinWidths(PictureTrackInfo& track, bool checkOnly)
{
    // One matching height is enough, so a track with a single deviating value is still recognised.
    const auto hasHeights = [&](std::uint32_t stored, std::uint32_t visible) {
        return track.m_storedHeight == stored || track.m_sampledHeight == visible || track.m_displayHeight == visible;
    };
    // Interlaced tracks are measured against the field of 540 lines, others against the frame of
    // 1080.
    const HDRaster& raster = PictureTrackInfoHandler::interlaced(track) ? hdField : hdFrame;
    // 1440 is three quarters of 1920, just as the 960 below is of 1280.
    if (hasHeights(raster.codedHeight, raster.visibleHeight))
        requireWidths(track, 1440, checkOnly);
    // XDCAM with 720 lines is exempt and keeps its widths.
    if (!PictureTrackInfoHandler::isXDCAM(track) && hasHeights(720, 720))
        requireWidths(track, 960, checkOnly);
}

/// A D-10 field. The stream that ST 356 defines holds lines of the vertical blanking above the picture; some writers
/// code the picture alone, a field of 243 lines then in 248 or 256 stored lines, the picture at their top.
struct IMXField {
    std::uint32_t storedHeight;
    std::uint32_t sampledHeight;
    std::uint32_t displayHeight;
    std::int32_t displayYOffset;
};

/// The first row of a stored height is the one that a sampled height of no other row gets.
// clang-format off
constexpr IMXField imxFields[] = {
    // stored  sampled  display  display Y offset
    {304,      304,     288,     16},
    {256,      256,     243,     13},
    {256,      243,     243,     0},
    {288,      288,     288,     0},
    {248,      243,     243,     0},
    {240,      240,     240,     0},
};
// clang-format on

const IMXField* imxFieldOf(const PictureTrackInfo& track)
{
    // Remembers the fallback for a stored height whose sampled height fits no row. With 256 stored
    // lines, 243 sampled ones select the row without an offset, while 250 match none and end up
    // with the first row, 256, 243 and 13. A stored height outside the table gives null.
    const IMXField* first = nullptr;
    for (const IMXField& field : imxFields) {
        if (field.storedHeight != track.m_storedHeight)
            continue;
        if (field.sampledHeight == track.m_sampledHeight)
            return &field;
        // Only the first match is kept, so the order of rows with the same stored height matters.
        if (!first)
            first = &field;
    }
    return first;
}

/// Some writers give the 1080-line raster of DV-based 100 the height of whole macroblocks, although the picture
/// holds no lines below the raster.
const HDRaster* dv100PaddedRaster(std::uint32_t storedHeight)
{
    // The pointers refer to the constants above, not to copies in the list, so they stay valid
    // after the return.
    for (const HDRaster* raster : {&hdFrame, &hdField}) {
        if (storedHeight == raster->codedHeight)
            return raster;
    }
    return nullptr;
}

std::uint32_t dv100FullWidth(std::uint32_t storedHeight)
{
    // The padded heights 1088 and 544 are accepted here as well, since the caller asks for the
    // width before it corrects the height.
    if (storedHeight == hdFrame.visibleHeight || storedHeight == hdField.visibleHeight ||
        dv100PaddedRaster(storedHeight))
        return 1920;
    if (storedHeight == 720)
        return 1280;
    KIV_THROW(InvalidFormat, L"Unsupported DV-based 100 stored height value = " << storedHeight << L".");
}

bool startsWithin(std::int32_t offset, std::uint32_t outerSize)
{
    // The comparison is signed, so a negative offset passes; in an unsigned one it would turn into
    // a huge number. An offset equal to the size fails, as nothing would be left. The size has to
    // fit into 32 signed bits.
    return offset < static_cast<std::int32_t>(outerSize);
}

void requireEndWithin(std::uint32_t& size, std::int32_t offset, std::uint32_t outerSize, const char* name,
                      const char* rule, bool checkOnly)
{
    // Comparing with the room that is left, as size + offset could wrap for a size from a damaged file.
    const std::uint32_t room = outerSize - offset;
    // Callers check the offset with `startsWithin` first, so at least one sample or line is left.
    // With an outer size of 1920 and an offset of 8 the room is 1912, and a size of 1920 is cut to
    // that.
    fixOrCheck(size <= room, size, room, name, rule, checkOnly, logged);
}

} // namespace

void PictureTrackInfoHandler::fixPictureRectangle(PictureTrackInfo& track, bool checkOnly)
{
    // Taken before anything is changed, because `transformGeometryBoxes` needs the former values
    // to tell which boxes are outdated.
    PictureTrackInfo original;
    original.copyPictureInfoFrom(track);

    // The rules below read sampled and display sizes and count on them being filled in.
    deriveAbsentSizes(track);
    if (isQvxHD(track) || storesWholeMacroblocks(track))
        fixHDPictureRectangle(track, checkOnly);
    else if (isD10Video(track))
        fixIMXPictureRectangle(track, checkOnly);
    else if (track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100)
        fixDVbased100PictureRectangle(track, checkOnly);
    else
        fixGenericPictureRectangle(track, checkOnly);

    // The last argument keeps boxes from being added that the track did not have before.
    transformGeometryBoxes(original, track, false);
}

void PictureTrackInfoHandler::fixHDPictureRectangle(PictureTrackInfo& track, bool checkOnly)
{
    if (storesWholeMacroblocks(track))
        requireWholeMacroblocks(track, checkOnly);
    // Follows the step above so that a stored height just raised from 1080 to 1088 is dealt with
    // here too. Other heights, such as 720, pass through unchanged.
    for (const HDRaster& raster : {hdFrame, hdField}) {
        if (track.m_storedHeight == raster.codedHeight)
            hidePadding(track, raster, checkOnly);
    }
    // The widths come last, since they are chosen by the heights corrected above.
    if (hasThinRaster(track))
        requireThinWidths(track, checkOnly);
}

void PictureTrackInfoHandler::fixIMXPictureRectangle(PictureTrackInfo& track, bool checkOnly)
{
    // An absent sampled height was set to the stored one earlier, so 256 stored lines without it
    // select the row that samples all 256.
    const IMXField* field = imxFieldOf(track);
    if (!field)
        KIV_THROW(InvalidFormat, L"Unsupported stored height value = " << track.m_storedHeight << L".");

    // The stored height serves as the key and is not corrected itself. In the rows with an offset,
    // the offset and the picture fill the sampled area: 16 + 288 = 304 and 13 + 243 = 256.
    requireValue(track.m_sampledHeight, field->sampledHeight, sampledHeightName, checkOnly);
    requireValue(track.m_displayHeight, field->displayHeight, displayHeightName, checkOnly);
    requireValue(track.m_displayYOffset, field->displayYOffset, displayYOffsetName, checkOnly);
}

void PictureTrackInfoHandler::fixDVbased100PictureRectangle(PictureTrackInfo& track, bool checkOnly)
{
    const std::uint32_t fullWidth = dv100FullWidth(track.m_storedHeight);
    // The stored width is the divisor in the scaling below.
    KIV_ENFORCE(track.m_storedWidth != 0, InvalidFormat, L"Unsupported DV-based 100 stored width value = 0.");

    // Converts coded samples to those of the full raster: with 1440 coded for 1920, an offset of
    // 12 becomes 16. The coded width is captured by value because the stored width is corrected
    // further down. A track already at full width is scaled by one.
    const auto widened = [fullWidth, codedWidth = track.m_storedWidth](std::int64_t samples) {
        return samples * fullWidth / codedWidth;
    };
    // A display width that was already given for the full raster would grow too far, 1920 to 2560
    // with 1440 coded samples, so it is capped.
    const auto displayWidth =
        static_cast<std::uint32_t>(std::min<std::int64_t>(widened(track.m_displayWidth), fullWidth));
    const auto displayXOffset = static_cast<std::int32_t>(widened(track.m_displayXOffset));

    requireValue(track.m_storedWidth, fullWidth, storedWidthName, checkOnly);
    requireValue(track.m_sampledWidth, fullWidth, sampledWidthName, checkOnly);
    requireValue(track.m_displayWidth, displayWidth, displayWidthName, checkOnly);
    requireValue(track.m_displayXOffset, displayXOffset, displayXOffsetName, checkOnly);
    // Here the stored height is lowered, 1088 to 1080 or 544 to 540, whereas the macroblock
    // codings have theirs raised.
    if (const HDRaster* raster = dv100PaddedRaster(track.m_storedHeight)) {
        requireValue(track.m_storedHeight, raster->visibleHeight, storedHeightName, checkOnly);
        requireValue(track.m_sampledHeight, raster->visibleHeight, sampledHeightName, checkOnly);
        requireValue(track.m_displayHeight, raster->visibleHeight, displayHeightName, checkOnly);
        requireValue(track.m_displayYOffset, 0, displayYOffsetName, checkOnly);
    }
}

void PictureTrackInfoHandler::fixGenericPictureRectangle(PictureTrackInfo& track, bool checkOnly)
{
    // Works from the outside in. The sampled rectangle is fitted into the stored one first, since
    // its corrected size is the limit for the display rectangle.
    KIV_ENFORCE(startsWithin(track.m_sampledXOffset, track.m_storedWidth), InvalidFormat,
                L"Unexpected Sampled X Offset.");
    KIV_ENFORCE(startsWithin(track.m_sampledYOffset, track.m_storedHeight), InvalidFormat,
                L"Unexpected Sampled Y Offset.");
    requireEndWithin(track.m_sampledWidth, track.m_sampledXOffset, track.m_storedWidth, sampledWidthName,
                     "Picture sampled width <= Picture stored width - Sampled X Offset", checkOnly);
    requireEndWithin(track.m_sampledHeight, track.m_sampledYOffset, track.m_storedHeight, sampledHeightName,
                     "Picture sampled height <= Picture stored height - Sampled Y Offset", checkOnly);

    KIV_ENFORCE(startsWithin(track.m_displayXOffset, track.m_sampledWidth), InvalidFormat,
                L"Unexpected Display X Offset.");
    KIV_ENFORCE(startsWithin(track.m_displayYOffset, track.m_sampledHeight), InvalidFormat,
                L"Unexpected Display Y Offset.");
    // A cut carries on inwards: with 720 stored samples and a sampled offset of 8, the sampled
    // width drops to 712, and a display width of 720 at offset 0 follows it to 712.
    requireEndWithin(track.m_displayWidth, track.m_displayXOffset, track.m_sampledWidth, displayWidthName,
                     "Picture display width <= Picture sampled width - Display X Offset", checkOnly);
    requireEndWithin(track.m_displayHeight, track.m_displayYOffset, track.m_sampledHeight, displayHeightName,
                     "Picture display height <= Picture sampled height - Display Y Offset", checkOnly);
}

} // namespace Vantrel
