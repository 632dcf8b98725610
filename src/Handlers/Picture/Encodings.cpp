#include "Handlers/PictureTrackInfoHandler.h"

#include "Handlers/Picture/Raster.h"
#include "Kiv/Assert.h"

namespace Vantrel {

namespace {

using Encoding = PictureTrackInfo::PictureEssenceEncoding;
using enum PictureTrackInfo::PictureEssenceEncoding;

/// A run of consecutive encodings.
struct EncodingRange {
    Encoding first;
    Encoding last;

    bool holds(const PictureTrackInfo& track) const
    {
        return track.m_pictureEssenceEncoding >= first && track.m_pictureEssenceEncoding <= last;
    }
};

constexpr EncodingRange qvxHD{ASSETINFO_PICTUREESSENCEENCODING_VC3_1235, ASSETINFO_PICTUREESSENCEENCODING_VC3_1260};
constexpr EncodingRange qvxHR{ASSETINFO_PICTUREESSENCEENCODING_VC3_1270, ASSETINFO_PICTUREESSENCEENCODING_VC3_1274};
constexpr EncodingRange qvxUncompressed{ASSETINFO_PICTUREESSENCEENCODING_QVXUNCOMPRESSED_STANDARD,
                                        ASSETINFO_PICTUREESSENCEENCODING_QVXUNCOMPRESSED_FIXEDPOINT};
constexpr EncodingRange d10{ASSETINFO_PICTUREESSENCEENCODING_D10_30, ASSETINFO_PICTUREESSENCEENCODING_D10_50};
constexpr EncodingRange xdcam{ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18,
                              ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35};
constexpr EncodingRange mpeg2{d10.first, xdcam.last};
constexpr EncodingRange dv{ASSETINFO_PICTUREESSENCEENCODING_IEC_DV, ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100};
constexpr EncodingRange j2k{ASSETINFO_PICTUREESSENCEENCODING_J2K_UNDEFINED, ASSETINFO_PICTUREESSENCEENCODING_J2K_SD};
constexpr EncodingRange jpeg{ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1,
                             ASSETINFO_PICTUREESSENCEENCODING_MJPEG_FORMAT_A};
constexpr EncodingRange avcIntraClasses{ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50,
                                        ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100};
constexpr EncodingRange xavcIntra{ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50,
                                  ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100};
constexpr EncodingRange avcIntraUnconstrained{ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_420_UNCONSTRAINED,
                                              ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_CAVLC_444_UNCONSTRAINED};
constexpr EncodingRange avcLongGOP{ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_BASELINE,
                                   ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH_444};
constexpr EncodingRange h264Proxies{ASSETINFO_PICTUREESSENCEENCODING_H264_800KBPS,
                                    ASSETINFO_PICTUREESSENCEENCODING_H264_2MBPS};
constexpr EncodingRange proRes{ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_PROXY,
                               ASSETINFO_PICTUREESSENCEENCODING_PRORES_4444_XQ};

constexpr EncodingRange only(Encoding encoding)
{
    return {encoding, encoding};
}

struct FamilyEntry {
    EncodingRange encodings;
    PictureEssenceEncodingFamily family;
};

constexpr FamilyEntry families[] = {
    {only(ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN), PICTUREESSENCEENCODINGFAMILY_UNKNOWN},
    {only(ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED), PICTUREESSENCEENCODINGFAMILY_UNCOMPRESSED},
    {only(ASSETINFO_PICTUREESSENCEENCODING_ACES_MONOSCOPIC_UNCOMPRESSED), PICTUREESSENCEENCODINGFAMILY_ACES},
    {{qvxHD.first, qvxHR.last}, PICTUREESSENCEENCODINGFAMILY_VC3},
    {qvxUncompressed, PICTUREESSENCEENCODINGFAMILY_QVX_UNCOMPRESSED},
    {mpeg2, PICTUREESSENCEENCODINGFAMILY_MPEG_2},
    {dv, PICTUREESSENCEENCODINGFAMILY_DV},
    {j2k, PICTUREESSENCEENCODINGFAMILY_J2K},
    {jpeg, PICTUREESSENCEENCODINGFAMILY_JPEG},
    {{avcIntraClasses.first, h264Proxies.last}, PICTUREESSENCEENCODINGFAMILY_MPEG4_PART_10},
    {proRes, PICTUREESSENCEENCODINGFAMILY_PRORES},
};

bool is(const PictureTrackInfo& track, Encoding encoding)
{
    return track.m_pictureEssenceEncoding == encoding;
}

} // namespace

PictureEssenceEncodingFamily PictureTrackInfoHandler::essenceEncodingFamily(const PictureTrackInfo& track)
{
    for (const FamilyEntry& entry : families) {
        if (entry.encodings.holds(track))
            return entry.family;
    }
    KIV_THROW(NotImplemented,
              L"PictureEssenceEncodingFamily is not implemented for the given PictureEssenceEncoding value: "
                  << track.m_pictureEssenceEncoding);
}

bool PictureTrackInfoHandler::isCompressed(const PictureTrackInfo& track)
{
    return !is(track, ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED);
}

bool PictureTrackInfoHandler::isUncompressedOfNoPixelFormat(const PictureTrackInfo& track)
{
    return is(track, ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED) && !track.m_pixelFormat;
}

bool PictureTrackInfoHandler::isQvxHD(const PictureTrackInfo& track)
{
    return qvxHD.holds(track);
}

bool PictureTrackInfoHandler::isQvxHR(const PictureTrackInfo& track)
{
    return qvxHR.holds(track);
}

bool PictureTrackInfoHandler::isQvxUncompressed(const PictureTrackInfo& track)
{
    return qvxUncompressed.holds(track);
}

bool PictureTrackInfoHandler::isD10Video(const PictureTrackInfo& track)
{
    return d10.holds(track);
}

bool PictureTrackInfoHandler::isD10Compatible(const PictureTrackInfo& track)
{
    return d10.holds(track) || is(track, ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML_I_FRAME) ||
           is(track, ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_I_FRAME);
}

bool PictureTrackInfoHandler::isMPEG2(const PictureTrackInfo& track)
{
    return mpeg2.holds(track);
}

bool PictureTrackInfoHandler::isXDCAM(const PictureTrackInfo& track)
{
    return xdcam.holds(track);
}

bool PictureTrackInfoHandler::isXDCAMLike(const PictureTrackInfo& track)
{
    return is(track, ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_LONG_GOP) ||
           is(track, ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_LONG_GOP);
}

bool PictureTrackInfoHandler::isDV(const PictureTrackInfo& track)
{
    return dv.holds(track);
}

bool PictureTrackInfoHandler::isStandardDefinitionDV(const PictureTrackInfo& track)
{
    return isDV(track) && !is(track, ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100);
}

bool PictureTrackInfoHandler::isJ2K(const PictureTrackInfo& track)
{
    return j2k.holds(track);
}

bool PictureTrackInfoHandler::isJFIF(const PictureTrackInfo& track)
{
    return jpeg.holds(track);
}

bool PictureTrackInfoHandler::isMJPEG(const PictureTrackInfo& track)
{
    return is(track, ASSETINFO_PICTUREESSENCEENCODING_MJPEG_FORMAT_A);
}

bool PictureTrackInfoHandler::isAVCIntra(const PictureTrackInfo& track)
{
    return avcIntraClasses.holds(track) || avcIntraUnconstrained.holds(track);
}

bool PictureTrackInfoHandler::isXAVCIntra(const PictureTrackInfo& track)
{
    return xavcIntra.holds(track);
}

bool PictureTrackInfoHandler::isXAVCIntra4k(const PictureTrackInfo& track)
{
    return is(track, ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED) &&
           (classifyRaster(track) == Raster::UHDTV1 || classifyRaster(track) == Raster::Cinema4K);
}

bool PictureTrackInfoHandler::isAVCLongGOP(const PictureTrackInfo& track)
{
    return avcLongGOP.holds(track);
}

bool PictureTrackInfoHandler::isH264(const PictureTrackInfo& track)
{
    return h264Proxies.holds(track);
}

bool PictureTrackInfoHandler::isLongGOP(const PictureTrackInfo& track)
{
    return is(track, ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML_LONG_GOP) || isXDCAMLike(track) || isXDCAM(track) ||
           isAVCLongGOP(track) || isH264(track);
}

bool PictureTrackInfoHandler::isProRes(const PictureTrackInfo& track)
{
    return proRes.holds(track);
}

bool PictureTrackInfoHandler::isACES(const PictureTrackInfo& track)
{
    return is(track, ASSETINFO_PICTUREESSENCEENCODING_ACES_MONOSCOPIC_UNCOMPRESSED);
}

bool PictureTrackInfoHandler::allowedAsIMFTrack(const PictureTrackInfo& track)
{
    return isJ2K(track) || isProRes(track);
}

} // namespace Vantrel
