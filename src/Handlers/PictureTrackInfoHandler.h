#pragma once

#include "Handlers/ColorRec.h"
#include "Handlers/SignalStandard.h"
#include "Model/PictureTrackInfo.h"
#include "platform/MXF/Types/FrameLayout.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Vantrel {

enum PictureEssenceEncodingFamily : std::int32_t {
    PICTUREESSENCEENCODINGFAMILY_ACES = 0,
    PICTUREESSENCEENCODINGFAMILY_VC3 = 1,
    PICTUREESSENCEENCODINGFAMILY_QVX_UNCOMPRESSED = 2,
    PICTUREESSENCEENCODINGFAMILY_DV = 3,
    PICTUREESSENCEENCODINGFAMILY_J2K = 4,
    PICTUREESSENCEENCODINGFAMILY_JPEG = 5,
    PICTUREESSENCEENCODINGFAMILY_MPEG_2 = 6,
    PICTUREESSENCEENCODINGFAMILY_MPEG4_PART_10 = 7,
    PICTUREESSENCEENCODINGFAMILY_PRORES = 8,
    PICTUREESSENCEENCODINGFAMILY_UNCOMPRESSED = 9,
    PICTUREESSENCEENCODINGFAMILY_UNKNOWN = 10,
};

/// The rules about picture tracks. They hold no state and touch only the tracks passed in.
/// Each group below has a source of its own in Picture/.
class PictureTrackInfoHandler {
public:
    PictureTrackInfoHandler() = delete;

    // Encodings

    /// Throws `NotImplemented` for the abstract encoding.
    static PictureEssenceEncodingFamily essenceEncodingFamily(const PictureTrackInfo& track);
    /// True for all but "Uncompressed": ACES and the Qvx uncompressed formats need a codec too.
    static bool isCompressed(const PictureTrackInfo& track);
    /// Uncompressed pictures that no pixel format lays out, as files of the generic uncompressed mapping hold them:
    /// described by their sampling, but read by no job.
    static bool isUncompressedOfNoPixelFormat(const PictureTrackInfo& track);
    static bool isQvxHD(const PictureTrackInfo& track);
    static bool isQvxHR(const PictureTrackInfo& track);
    static bool isQvxUncompressed(const PictureTrackInfo& track);
    static bool isD10Video(const PictureTrackInfo& track);
    static bool isD10Compatible(const PictureTrackInfo& track);
    static bool isMPEG2(const PictureTrackInfo& track);
    static bool isXDCAM(const PictureTrackInfo& track);
    static bool isXDCAMLike(const PictureTrackInfo& track);
    static bool isDV(const PictureTrackInfo& track);
    /// IEC DV and DV-based 25 and 50, whose field 2 starts on the line above field 1.
    static bool isStandardDefinitionDV(const PictureTrackInfo& track);
    static bool isJ2K(const PictureTrackInfo& track);
    /// Some writers describe RGB codestreams of JPEG 2000 by a CDCI descriptor, of 4:4:4 with the identity coding
    /// equations (GBR), which no Y'CbCr has; a codestream does not say what its components are. Such a track is RGB,
    /// and the descriptor's black and white are its components' levels.
    static void takeIdentityEquationsOfJ2KAsRGB(PictureTrackInfo& track);
    static bool isJFIF(const PictureTrackInfo& track);
    static bool isMJPEG(const PictureTrackInfo& track);
    /// False for the two XAVC-Intra classes.
    static bool isAVCIntra(const PictureTrackInfo& track);
    static bool isXAVCIntra(const PictureTrackInfo& track);
    /// Unconstrained 4:2:2 AVC-Intra of 3840 or 4096 by 2160.
    static bool isXAVCIntra4k(const PictureTrackInfo& track);
    static bool isAVCLongGOP(const PictureTrackInfo& track);
    /// The three proxy encodings only.
    static bool isH264(const PictureTrackInfo& track);
    /// False for MPEG-2 at the High-1440 level, unless it has been recognised as XDCAM.
    static bool isLongGOP(const PictureTrackInfo& track);
    static bool isProRes(const PictureTrackInfo& track);
    static bool isACES(const PictureTrackInfo& track);
    static bool allowedAsIMFTrack(const PictureTrackInfo& track);

    // Samples: from the compressed data if the track has it, else from its pixel format, else unknown or 0

    static ColorModel colorModel(const PictureTrackInfo& track);
    /// A bit count, or one of the floating-point codes.
    static std::uint32_t componentDepth(const PictureTrackInfo& track);
    /// Always a bit count. Throws `InvalidValue` for a depth that ST 377-1 does not allow.
    static std::uint32_t bitsPerComponent(const PictureTrackInfo& track);
    static std::uint32_t horizontalSubsampling(const PictureTrackInfo& track);
    static std::uint32_t verticalSubsampling(const PictureTrackInfo& track);
    /// Chroma samples per four luma samples: 4 for 4:4:4, 2 for 4:2:2, 1 for 4:2:0 and 4:1:1.
    static std::uint32_t chromaComplexity(const PictureTrackInfo& track);
    static ComponentOrder componentOrder(const PictureTrackInfo& track);
    static ComponentType componentType(const PictureTrackInfo& track);
    static bool hasAlpha(const PictureTrackInfo& track);

    /// Of all planes together, for the stored width.
    static std::uint32_t bytesPerLine(const PictureTrackInfo& track);
    /// The lines in a buffer: both fields for separate fields, the one for a single field.
    static std::uint32_t uncompressedBufferHeight(const PictureTrackInfo& track);
    static std::uint32_t uncompressedSampledBufferHeight(const PictureTrackInfo& track);
    static std::uint32_t uncompressedDisplayBufferHeight(const PictureTrackInfo& track);
    /// Throws `InvalidFormat` for a picture of 4 GiB or more.
    static std::uint32_t uncompressedBufferSize(const PictureTrackInfo& track);

    // Geometry

    static std::uint8_t frameLayout(const PictureTrackInfo& track);
    /// True also while the layout is unknown.
    static bool interlaced(const PictureTrackInfo& track);
    /// 2 where heights count the lines of one field, else 1.
    static std::uint8_t frameHeightMultiplier(const PictureTrackInfo& track);
    /// Converts heights and vertical offsets between frame and field lines. Where one is odd and cannot be halved the
    /// result is false and only the layout has changed.
    static bool setFrameLayout(PictureTrackInfo& track, std::uint8_t layout);
    static void setAspectRatio(PictureTrackInfo& track, std::int32_t numerator, std::int32_t denominator);
    /// The longest side of any picture, four times that of the largest rasters in use (8192 by 4320): more leaves
    /// room for panoramas, while a larger value from a file is damage, and would size buffers and every target.
    static constexpr std::uint32_t largestRasterSide = 32768;
    /// Throws `InvalidFormat`, naming the value, for a width, height or offset that a file states and that no picture
    /// has: one beyond `largestRasterSide`.
    static void requirePossibleStatedValues(const PictureTrackInfo& track);
    /// That of the valid box, if the track has one.
    static MXF::SDK::Templates::Rational32 displayAspectRatio(const PictureTrackInfo& track);

    /// The `transform` operations mend a `target` that began as a copy of `source` and has since been changed.
    static void transformActiveAreaRectangle(const PictureTrackInfo& source, PictureTrackInfo& target);
    /// Recomputes the boxes that no longer fit; unless `keepTargetBoxes`, only those that the source has remain.
    static void transformGeometryBoxes(const PictureTrackInfo& source, PictureTrackInfo& target, bool keepTargetBoxes);
    /// Changes nothing when the track has neither a valid box nor the ratio and sizes to derive one.
    static void fillAbsentGeometryBoxes(PictureTrackInfo& track);
    static void transformVideoLineMap(const PictureTrackInfo& source, PictureTrackInfo& target);
    static void updateVideoLineMap(PictureTrackInfo& track);

    // Signals and bit rates

    /// Throws for an SD raster at a rate of neither television system, and for a proxy of an unusual height.
    static SignalStandard signalStandard(const PictureTrackInfo& track);
    /// The bits per second that the encoding implies; `UNKNOWN_BITRATE` if it implies none.
    static std::uint64_t computeVideoBitrate(const PictureTrackInfo& track);
    /// The track's own bit rate, or else the computed one.
    static std::uint64_t videoBitrate(const PictureTrackInfo& track);

    // Colour levels

    /// Brings the levels to the track's bit depth and within what its encoding admits.
    static void fixColorLevels(PictureTrackInfo& track, bool checkOnly);
    /// Also gives the target the siting of its chroma where that is resampled (`resampledSiting`).
    static void transformColorLevels(const PictureTrackInfo& source, PictureTrackInfo& target);
    /// The siting of the source's chroma once the scaler has resampled it to the target's subsampling; none where the
    /// subsampling stays or either is unknown.
    static std::optional<std::uint8_t> resampledSiting(const PictureTrackInfo& source, const PictureTrackInfo& target);
    static std::uint32_t transformMinRefLevel(std::uint32_t srcBits, std::uint32_t dstBits, std::uint32_t value);
    static std::uint32_t transformMaxRefLevel(std::uint32_t srcBits, std::uint32_t dstBits, std::uint32_t value);
    static std::uint32_t transformColorRange(std::uint32_t srcBits, std::uint32_t dstBits, std::uint32_t range);
    static bool isVideoFullRange(const PictureTrackInfo& track);
    static bool isVideoLegalRange(const PictureTrackInfo& track);
    /// Legal levels at the track's depth; none while that is unknown.
    static CDCIData constructDefaultCDCIData(const PictureTrackInfo& track);
    static RGBAData constructDefaultRGBAData(const PictureTrackInfo& track);

    // Colour labels

    /// What the track itself says.
    static ColorRec colorRec(const PictureTrackInfo& track);
    /// As `colorRec`, but falls back on what is usual for the signal standard.
    static ColorRec identifyColorRec(const PictureTrackInfo& track);
    /// Sets the primaries and, for YUV, the coding equations; never the transfer characteristic.
    static void setColorRec(PictureTrackInfo& track, ColorRec colorRec);
    static void replaceObsoleteColorLabels(PictureTrackInfo& track);
    static void removeInvalidNullColorLabels(PictureTrackInfo& track);

    // Fixes: with `checkOnly`, the first wrong value throws `InvalidFormat` instead of being replaced

    /// Runs all the rules, `fixColorLevels` among them.
    static void fix(PictureTrackInfo& track, bool checkOnly);
    static void fixPictureRectangle(PictureTrackInfo& track, bool checkOnly);
    static void fixHDPictureRectangle(PictureTrackInfo& track, bool checkOnly);
    static void fixIMXPictureRectangle(PictureTrackInfo& track, bool checkOnly);
    static void fixDVbased100PictureRectangle(PictureTrackInfo& track, bool checkOnly);
    static void fixGenericPictureRectangle(PictureTrackInfo& track, bool checkOnly);
    static void fixVideoBitrate(PictureTrackInfo& track, bool checkOnly);
    static void fixFrameLayout(PictureTrackInfo& track, bool checkOnly);
    static void fixFieldDominance(PictureTrackInfo& track, bool checkOnly);
    /// Gives SD DV the topness of its coding, whatever was read; silently in both modes.
    static void fixSampledTopness(PictureTrackInfo& track, bool checkOnly);
    /// Corrects silently in both modes.
    static void fixBitDepth(PictureTrackInfo& track, bool checkOnly);
    static void fixColorDescription(PictureTrackInfo& track, bool checkOnly);
    static void fixAlphaDescription(PictureTrackInfo& track, bool checkOnly);

    // Distances: the cost of a conversion; what `wanted` leaves unset costs nothing

    static std::uint32_t computeUncompressedDistance(const PictureTrackInfo& candidate, const PictureTrackInfo& wanted);
    static std::uint32_t computePixelFormatDistance(const PictureTrackInfo& candidate, const PictureTrackInfo& wanted);
    static std::uint32_t computeChromaDistance(const PictureTrackInfo& candidate, const PictureTrackInfo& wanted);
    static std::uint32_t computeFrameLayoutDistance(const PictureTrackInfo& candidate, const PictureTrackInfo& wanted);

    // Descriptions

    /// A fingerprint of the format. Boxes, active area, levels, siting and field dominance are no part of it.
    static std::uint64_t computeCRC(const PictureTrackInfo& track);
    /// One line for logs and messages.
    static std::wstring formatDescription(const PictureTrackInfo& track, const wchar_t* separator = L", ");
};

} // namespace Vantrel
