/*
 * Works out which encoding a picture track has, in two stages that share the visitor's
 * `m_picture`. The first picks a family from the descriptor and then narrows it by the coding
 * label, the video compression ID (VCID) or a sub-descriptor, whichever that family relies on.
 * `finalize` comes after the descriptor's other visits and settles what needs their figures, such
 * as chroma subsampling and the variants told by bit rate. Where a family cannot do without its
 * label or a listed ID, the deduction throws `InvalidValue`; elsewhere the encoding may stay
 * unknown.
 */
#include "AAF/TrackInfoVisitors.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/PictureTrackInfo.h"
#include "Utilities/Media/PictureEssenceCodingMapping.h"
#include "Utilities/Media/QvxUtils.h"
#include "platform/AAF/Descriptors/MediaInfo.h"
#include "platform/MXF/Metadata/Structural/Queries.h"

#include <algorithm>
#include <span>

namespace Vantrel::AAF::TrackInfoVisitors {

using Encoding = PictureTrackInfo::PictureEssenceEncoding;
using Mapping = Utilities::Media::PictureEssenceCodingMapping;
using Label = MXF::SDK::Types::UniversalLabel;
using enum PictureTrackInfo::PictureEssenceEncoding;

namespace {

/// A range of video compression ids. An entry without an encoding marks ids that must not occur.
struct VCIDRange {
    // Both ends belong to the range, so a single ID has `first` equal to `last`.
    std::uint32_t first;
    std::uint32_t last;
    // Empty for IDs that are listed as not expected; a lookup then gives the same result as for an
    // ID outside the table.
    std::optional<Encoding> encoding;
};

// clang-format off
constexpr VCIDRange h264ProxyEncodings[] = {
    {3470, 3475, ASSETINFO_PICTUREESSENCEENCODING_H264_800KBPS},
    {3476, 3479, ASSETINFO_PICTUREESSENCEENCODING_H264_2MBPS},
    {3480, 3490, ASSETINFO_PICTUREESSENCEENCODING_H264_800KBPS},
    {3491, 3492, ASSETINFO_PICTUREESSENCEENCODING_H264_1500KBPS},
};

// Each entry holds a single ID, and the gaps count: 1236 or 1239 finds nothing. The table is
// consulted only where the label gave no encoding.
constexpr VCIDRange vc3Encodings[] = {
    {1235, 1235, ASSETINFO_PICTUREESSENCEENCODING_VC3_1235}, {1237, 1237, ASSETINFO_PICTUREESSENCEENCODING_VC3_1237},
    {1238, 1238, ASSETINFO_PICTUREESSENCEENCODING_VC3_1238}, {1241, 1241, ASSETINFO_PICTUREESSENCEENCODING_VC3_1241},
    {1242, 1242, ASSETINFO_PICTUREESSENCEENCODING_VC3_1242}, {1243, 1243, ASSETINFO_PICTUREESSENCEENCODING_VC3_1243},
    {1244, 1244, ASSETINFO_PICTUREESSENCEENCODING_VC3_1244}, {1250, 1250, ASSETINFO_PICTUREESSENCEENCODING_VC3_1250},
    {1251, 1251, ASSETINFO_PICTUREESSENCEENCODING_VC3_1251}, {1252, 1252, ASSETINFO_PICTUREESSENCEENCODING_VC3_1252},
    {1253, 1253, ASSETINFO_PICTUREESSENCEENCODING_VC3_1253}, {1256, 1256, ASSETINFO_PICTUREESSENCEENCODING_VC3_1256},
    {1258, 1258, ASSETINFO_PICTUREESSENCEENCODING_VC3_1258}, {1259, 1259, ASSETINFO_PICTUREESSENCEENCODING_VC3_1259},
    {1260, 1260, ASSETINFO_PICTUREESSENCEENCODING_VC3_1260},
};

// Covers 4003 to 4105 without a gap, with the unexpected IDs spelled out as ranges of their own.
// So 4085 gives XDCAM EX 35, while 4060 lies in a range without an encoding and is rejected. When
// splitting a range, keep its neighbours from overlapping it, because the first match wins.
constexpr VCIDRange mpeg2LongGOPEncodings[] = {
    {4003, 4004, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25},
    {4005, 4026, std::nullopt},
    {4027, 4027, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25},
    {4028, 4042, std::nullopt},
    {4043, 4045, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35},
    {4046, 4048, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25},
    {4049, 4051, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18},
    {4052, 4052, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25},
    {4053, 4053, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18},
    {4054, 4055, std::nullopt},
    {4056, 4056, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18},
    {4057, 4069, std::nullopt},
    {4070, 4070, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18},
    {4071, 4071, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25},
    {4072, 4072, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35},
    {4073, 4079, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50},
    {4080, 4089, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35},
    {4090, 4090, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35},
    {4091, 4092, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50},
    {4093, 4097, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25},
    {4098, 4098, std::nullopt},
    {4099, 4101, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25},
    {4102, 4102, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18},
    {4103, 4105, ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25},
};

// Tells only HD from SD, and is a fallback for labels that give no encoding.
constexpr VCIDRange j2kEncodings[] = {
    {550, 552, ASSETINFO_PICTUREESSENCEENCODING_J2K_HD},
    {553, 556, ASSETINFO_PICTUREESSENCEENCODING_J2K_SD},
    {557, 564, ASSETINFO_PICTUREESSENCEENCODING_J2K_HD},
    {565, 566, ASSETINFO_PICTUREESSENCEENCODING_J2K_SD},
};

// Sparse on purpose of the lookup: an ID that is not listed does not throw for JFIF but leaves the
// encoding as it was.
constexpr VCIDRange jfifEncodings[] = {
    {75, 75, ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1},
    {78, 78, ASSETINFO_PICTUREESSENCEENCODING_JFIF_15_1S},
    {103, 103, ASSETINFO_PICTUREESSENCEENCODING_JFIF_14_1},
    {110, 110, ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1M},
};
// clang-format on

/// Null if no range holds the id.
const VCIDRange* findVCID(std::span<const VCIDRange> table, std::uint32_t vcid)
{
    // Returns the first range that holds the ID. The ranges of each table do not overlap, so their
    // order does not affect the result. The pointer refers into the table and is valid as long as
    // that is.
    for (const VCIDRange& range : table) {
        if (vcid >= range.first && vcid <= range.last)
            return &range;
    }
    return nullptr;
}

// An ID outside the table and one marked as unexpected both come back empty. Callers that must
// reject them need only one test, but cannot tell the two apart.
std::optional<Encoding> encodingOfVCID(std::span<const VCIDRange> table, std::uint32_t vcid)
{
    const VCIDRange* range = findVCID(table, vcid);
    return range ? range->encoding : std::nullopt;
}

// Call this after the encoding has been taken from the label, because the slice count only refines
// an encoding that is already set.
void readAVCSubDescriptor(const Descriptors::GenericPictureEssenceDescriptor& descriptor, PictureTrackInfo& track)
{
    const auto* avc = Descriptors::firstSubDescriptor<Descriptors::AVCSubDescriptor>(descriptor);
    if (!avc)
        return;
    // A rate that the sub-descriptor does not state leaves the track's own value in place.
    if (const auto average = avc->avcAverageBitrate())
        track.m_videoBitRate = *average;
    if (const auto maximum = avc->avcMaximumBitrate())
        track.m_maxBitRate = *maximum;
    // Eight slices a picture tell the XAVC variants from the AVC-Intra classes that they share their labels with.
    constexpr std::uint16_t xavcSliceCount = 8;
    // An absent slice count compares unequal to 8 and changes nothing. With 8 slices, AVC-Intra
    // 100 becomes XAVC Intra 100; an encoding other than the two classes below stays as it is.
    if (avc->zuvoSliceCount() == xavcSliceCount) {
        if (track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50)
            track.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50;
        else if (track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100)
            track.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100;
    }
}

// Sorts by profile and level only, treating I-frame and long-GOP pictures alike, and leaves the
// choice of variant to the mapping. It may be called again as more figures become known: an
// encoding that has already moved on to an XDCAM variant matches no case and is kept.
void refineMPEG2Encoding(PictureTrackInfo& track)
{
    switch (track.m_pictureEssenceEncoding) {
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_I_FRAME:
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_LONG_GOP:
        Mapping::UpdateSupported_MPEG2_422P_HL_EssEnc(track);
        break;
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_I_FRAME:
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_LONG_GOP:
        Mapping::UpdateSupported_MPEG_2_MP_HL_EssEnc(track);
        break;
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_H14_I_FRAME:
    case ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_H14_LONG_GOP:
        Mapping::UpdateSupported_MPEG_2_MP_H14_EssEnc(track);
        break;
    default: break;
    }
}

void deduceMPEG2LongGOPEncoding(const std::optional<Label>& label, PictureTrackInfo& track)
{
    // A VCID outranks the label. If it is set but not expected, this throws even when a label is
    // there to fall back on; with neither, the encoding stays as it was.
    if (track.m_vcid != 0) {
        const std::optional<Encoding> encoding = encodingOfVCID(mpeg2LongGOPEncodings, track.m_vcid);
        KIV_ENFORCE(encoding.has_value(), InvalidValue, L"VCID " << track.m_vcid << L" was not expected.");
        track.m_pictureEssenceEncoding = *encoding;
    } else if (label) {
        track.m_pictureEssenceEncoding = Mapping::getMPEGEssenceEncoding(*label);
        // A first attempt with the figures known so far; `finalize` repeats it for tracks without
        // a VCID.
        refineMPEG2Encoding(track);
    }
}

/// Some writers round the stored height of JPEG 2000 up to whole macroblocks, as for other codings (1088 lines for
/// 1080), and describe no codestream. A codestream has no macroblocks: the lines that it holds are those displayed. A
/// descriptor of any other rectangles is left as it is; its pictures then decode to the lines that they have.
void fitRoundedUpJ2KFrame(PictureTrackInfo& track)
{
    constexpr std::uint32_t macroblockLines = 16;
    // Integer division rounds up to the next multiple of 16: for 1080 lines, 1095 / 16 is 68, and
    // 68 * 16 gives 1088. A height of 720 is a multiple already and gives 720.
    const std::uint32_t roundedUp = (track.m_displayHeight + macroblockLines - 1) / macroblockLines * macroblockLines;
    // Every condition must point to mere padding: frame layout 0, a stored height that is exactly
    // the rounded one, no vertical offsets and equal widths. A stored height of 1088 for 1080
    // displayed lines qualifies; 1090 does not, nor does 720 for 720, where there is nothing to
    // cut.
    if (track.m_frameLayout != 0 || track.m_storedHeight <= track.m_displayHeight ||
        track.m_storedHeight != roundedUp || track.m_displayYOffset != 0 || track.m_sampledYOffset != 0 ||
        track.m_storedWidth != track.m_displayWidth)
        return;
    track.m_storedHeight = track.m_displayHeight;
    // The sampled lines must not exceed the stored ones: 1088 comes down to 1080, and a smaller
    // height is kept.
    track.m_sampledHeight = std::min(track.m_sampledHeight, track.m_storedHeight);
}

} // namespace

// Expects `m_vcid` to be set in the track already. The families are tried in order and the first
// match decides, so moving a branch can change the result for media that answers to more than one
// test.
void PictureTrackInfoVisitor::deducePictureEssenceEncoding(
    const Descriptors::GenericPictureEssenceDescriptor& descriptor)
{
    PictureTrackInfo& track = m_picture;
    const std::optional<Label> label = descriptor.pictureEssenceCoding();
    const std::uint32_t vcid = track.m_vcid;
    // A reference, not a copy: the helpers that change the track's encoding change this too, and
    // the assignments below go straight into the track.
    Encoding& encoding = track.m_pictureEssenceEncoding;

    // A first guess, made before the family is known. It stands where no later branch has anything
    // better, as for JFIF with an unlisted ID.
    if (encoding == ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN && label)
        encoding = Mapping::getQvxHRCompressionID(*label);
    // Starts afresh for every family, uncompressed pictures included; whatever compressed data the
    // track held before is gone.
    track.m_compressedData = CompressedData();

    const Descriptors::MediaInfoComputeVisitor media(descriptor);
    // Tested ahead of MPEG-4 Part 10 because H.264 is that same coding, and a proxy is told by its
    // VCID alone. A VCID of 0 is in no range and throws.
    if (media.isH264Proxy()) {
        const std::optional<Encoding> proxy = encodingOfVCID(h264ProxyEncodings, vcid);
        KIV_ENFORCE(proxy.has_value(), InvalidValue,
                    L"Couldn't deduce H264 proxy picture essence coding as ResolutionID was not set.");
        encoding = *proxy;
    } else if (media.isMPEG4Part10()) {
        if (label)
            encoding = Mapping::getAVCCompressionID(*label);
        readAVCSubDescriptor(descriptor, track);
    } else if (media.isQvxHD()) {
        // The label's answer replaces an encoding known before, even if that answer is unknown;
        // the VCID is then the next source.
        if (label)
            encoding = Mapping::getQvxHDCompressionID(*label);
        // A private label names no compression ID, and may come without a VCID: the bitstream then tells it.
        if (encoding == ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN && vcid != 0) {
            const std::optional<Encoding> vc3 = encodingOfVCID(vc3Encodings, vcid);
            // Only a VCID that is set and not in the table is an error. Without one the encoding
            // stays unknown and the deduction ends normally.
            KIV_ENFORCE(vc3.has_value(), InvalidValue, L"Unexpected VC-3 resolution ID: " << vcid << L".");
            encoding = *vc3;
        }
    } else if (media.isQvxHR()) {
        KIV_ENFORCE(label.has_value(), InvalidValue, L"Unexpected NULL picture essence coding label in QvxHR media.");
        // Looks the label up again because the first guess is skipped when the track already had
        // an encoding.
        encoding = Mapping::getQvxHRCompressionID(*label);
        KIV_ENFORCE(encoding != ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN, InvalidValue,
                    L"Failed to recognize QvxHR compression level.");
    } else if (media.isDV()) {
        if (label)
            encoding = Mapping::getDVCompressionID(*label);
        // The essence container is the second source for DV. If the descriptor has none, a default
        // label is looked up, and no result is enforced.
        if (encoding == ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN)
            encoding = Mapping::getDVEssenceContainerCompressionID(essenceContainerOf(descriptor).value_or(Label()));
    } else if (media.isD10()) {
        if (label)
            encoding = Mapping::getMPEGEssenceEncoding(*label);
    } else if (media.isMPEG2() && media.isLongGOP()) {
        deduceMPEG2LongGOPEncoding(label, track);
    } else if (media.isJ2K()) {
        if (label)
            encoding = Mapping::getJ2KCompressionID(*label);
        // Here a VCID of 0 throws as well, unlike for QvxHD. `J2K_UNDEFINED` is not the same as
        // unknown: it passes this test and is worked out in `finalize`.
        if (encoding == ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN) {
            const std::optional<Encoding> j2k = encodingOfVCID(j2kEncodings, vcid);
            KIV_ENFORCE(j2k.has_value(), InvalidValue,
                        L"VCID " << vcid << L" was not expected for J2K picture essence kind.");
            encoding = *j2k;
        }
    } else if (media.isJFIF()) {
        // Motion JPEG is decided before the ID is looked at, so its VCID has no influence.
        if (media.isMJPEG())
            encoding = ASSETINFO_PICTUREESSENCEENCODING_MJPEG_FORMAT_A;
        else if (const std::optional<Encoding> jfif = encodingOfVCID(jfifEncodings, vcid))
            encoding = *jfif;
    } else if (media.isProRes()) {
        // ProRes has no table of IDs to fall back on, so both a missing label and an unrecognized
        // one are errors.
        KIV_ENFORCE(label.has_value(), InvalidValue, L"Unexpected NULL picture essence coding label in ProRes media.");
        encoding = Mapping::getProResCompressionID(*label);
        KIV_ENFORCE(encoding != ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN, InvalidValue,
                    L"Failed to recognize ProRes compression level.");
    } else if (media.isUncompressedPicture()) {
        encoding = ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED;
    } else if (media.isQvxUncompressed()) {
        encoding = media.isQvxUncompressedFixedPointFormat()
                       ? ASSETINFO_PICTUREESSENCEENCODING_QVXUNCOMPRESSED_FIXEDPOINT
                       : ASSETINFO_PICTUREESSENCEENCODING_QVXUNCOMPRESSED_STANDARD;
    }
}

// Call this once the descriptor's visits are done, since the updates work on the figures that
// those put into the track. At most one branch applies, and the encoding found earlier selects it.
void PictureTrackInfoVisitor::finalize()
{
    PictureTrackInfo& track = m_picture;
    if (PictureTrackInfoHandler::isQvxHD(track))
        Utilities::updateQvxHDChromaSubSampling(track);
    else if (PictureTrackInfoHandler::isQvxHR(track))
        Utilities::updateQvxHRChromaSubSampling(track);
    else if (track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_IEC_DV ||
             track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25)
        Mapping::UpdateDV25_ChromaSubSampling(track);
    else if (track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_J2K_UNDEFINED) {
        // The height is corrected first, so that the update after it works with 1080 lines and not
        // with the padded 1088.
        fitRoundedUpJ2KFrame(track);
        Mapping::updateUndefinedJ2KEssenceEncoding(track);
    } else if (track.m_vcid == 0)
        // The XDCAM variants of long-GOP MPEG-2 without a VCID are told by their samples and bit rate, which the
        // descriptor's later visits fill in.
        refineMPEG2Encoding(track);
}

} // namespace Vantrel::AAF::TrackInfoVisitors
