#pragma once

#include "Model/BoundsBox.h"
#include "Model/EssenceTrackInfo.h"
#include "Model/PixelFormat.h"
#include "Model/SampleLayouts.h"
#include "platform/MXF/Types/UniversalLabel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Vantrel {

/// A track of picture essence: its coding, sample layout, geometry and colour. Codes and sizes are those of the
/// picture descriptor of ST 377-1, so the heights of separate fields count the lines of one field.
class PictureTrackInfo final : public EssenceTrackInfo {
public:
    /// Each family is a contiguous range of values; the rules that classify encodings rely on it.
    enum PictureEssenceEncoding : std::int32_t {
        ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN = 0,
        ASSETINFO_PICTUREESSENCEENCODING_ABSTRACT = 1,
        ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED = 2,
        ASSETINFO_PICTUREESSENCEENCODING_ACES_MONOSCOPIC_UNCOMPRESSED = 3,

        // VC-3: Qvx HD
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1235 = 4,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1237 = 5,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1238 = 6,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1241 = 7,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1242 = 8,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1243 = 9,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1244 = 10,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1250 = 11,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1251 = 12,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1252 = 13,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1253 = 14,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1256 = 15,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1258 = 16,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1259 = 17,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1260 = 18,

        // VC-3: Qvx HR
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1270 = 19,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1271 = 20,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1272 = 21,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1273 = 22,
        ASSETINFO_PICTUREESSENCEENCODING_VC3_1274 = 23,

        // Qvx uncompressed
        ASSETINFO_PICTUREESSENCEENCODING_QVXUNCOMPRESSED_STANDARD = 24,
        ASSETINFO_PICTUREESSENCEENCODING_QVXUNCOMPRESSED_FIXEDPOINT = 25,

        // D-10
        ASSETINFO_PICTUREESSENCEENCODING_D10_30 = 26,
        ASSETINFO_PICTUREESSENCEENCODING_D10_40 = 27,
        ASSETINFO_PICTUREESSENCEENCODING_D10_50 = 28,

        // MPEG-2
        ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML = 29,
        ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML_I_FRAME = 30,
        ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML_LONG_GOP = 31,
        ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML_NO_I_FRAME = 32,
        ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_I_FRAME = 33,
        ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_LONG_GOP = 34,
        ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_I_FRAME = 35,
        ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_LONG_GOP = 36,
        ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_H14_I_FRAME = 37,
        ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_H14_LONG_GOP = 38,

        // XDCAM
        ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18 = 39,
        ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25 = 40,
        ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35 = 41,
        ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50 = 42,
        ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35 = 43,

        // DV
        ASSETINFO_PICTUREESSENCEENCODING_IEC_DV = 44,
        ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25 = 45,
        ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50 = 46,
        ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100 = 47,

        // JPEG 2000
        ASSETINFO_PICTUREESSENCEENCODING_J2K_UNDEFINED = 48,
        ASSETINFO_PICTUREESSENCEENCODING_J2K_DIGITAL_CINEMA = 49,
        ASSETINFO_PICTUREESSENCEENCODING_J2K_UNDEFINED_DIGITAL_CINEMA = 50,
        ASSETINFO_PICTUREESSENCEENCODING_J2K_AMD_2K_DIGITAL_CINEMA = 51,
        ASSETINFO_PICTUREESSENCEENCODING_J2K_AMD_4K_DIGITAL_CINEMA = 52,
        ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_2K_LOSSY = 53,
        ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_4K_LOSSY = 54,
        ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_8K_LOSSY = 55,
        ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_2K_REVERSIBLE = 56,
        ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_4K_REVERSIBLE = 57,
        ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_8K_REVERSIBLE = 58,
        ASSETINFO_PICTUREESSENCEENCODING_J2K_HD = 59,
        ASSETINFO_PICTUREESSENCEENCODING_J2K_SD = 60,

        // JPEG
        ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1 = 61,
        ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1M = 62,
        ASSETINFO_PICTUREESSENCEENCODING_JFIF_14_1 = 63,
        ASSETINFO_PICTUREESSENCEENCODING_JFIF_15_1S = 64,
        ASSETINFO_PICTUREESSENCEENCODING_MJPEG_FORMAT_A = 65,

        // AVC intra
        ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50 = 66,
        ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100 = 67,
        ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50 = 68,
        ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100 = 69,
        ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_420_UNCONSTRAINED = 70,
        ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED = 71,
        ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_444_UNCONSTRAINED = 72,
        ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_CAVLC_444_UNCONSTRAINED = 73,

        // AVC long GOP
        ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_BASELINE = 74,
        ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_CONSTRAINED_BASELINE = 75,
        ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_MAIN = 76,
        ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_EXTENDED = 77,
        ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH = 78,
        ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH_10 = 79,
        ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH_422 = 80,
        ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH_444 = 81,

        // Plain H.264
        ASSETINFO_PICTUREESSENCEENCODING_H264_800KBPS = 82,
        ASSETINFO_PICTUREESSENCEENCODING_H264_1500KBPS = 83,
        ASSETINFO_PICTUREESSENCEENCODING_H264_2MBPS = 84,

        // ProRes
        ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_PROXY = 85,
        ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_LT = 86,
        ASSETINFO_PICTUREESSENCEENCODING_PRORES_422 = 87,
        ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_HQ = 88,
        ASSETINFO_PICTUREESSENCEENCODING_PRORES_4444 = 89,
        ASSETINFO_PICTUREESSENCEENCODING_PRORES_4444_XQ = 90,
    };

    static constexpr std::uint64_t UNSET_BITRATE = UINT64_MAX; ///< No bit rate was given.
    static constexpr std::uint64_t UNKNOWN_BITRATE = 0;        ///< The bit rate could not be determined.
    static constexpr std::uint8_t UNSET_FRAME_LAYOUT = 255;

    PictureTrackInfo();

    void store(Kiv::ISerializer& serializer) const override;
    void load(const xercesc::DOMElement& element) override;

    PictureTrackInfo_ptr clone() const;
    /// Takes over the fields below; what the base classes hold (identity, rates, file, fillers) stays.
    void copyPictureInfoFrom(const PictureTrackInfo& other);

    PictureEssenceEncoding m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN;
    std::uint32_t m_vcid = 0; ///< The video compression identifier; 0 for none.
    std::optional<std::uint8_t> m_signalStandard;
    std::uint64_t m_videoBitRate = UNSET_BITRATE; ///< In bits per second.
    std::uint64_t m_maxBitRate = 0;

    // A complete description has one of the first two and at most one of the other two.
    std::optional<CompressedData> m_compressedData;
    std::shared_ptr<IPixelFormat> m_pixelFormat; ///< Immutable, hence shared between copies.
    std::optional<CDCIData> m_cdciData;
    std::optional<RGBAData> m_rgbaData;

    std::uint8_t m_frameLayout = UNSET_FRAME_LAYOUT;
    std::uint8_t m_sampledTopness = 1; ///< 0 when the top field is stored first, 1 when second.

    // Each rectangle lies within the one before it. A size of 0 means "not given".
    std::uint32_t m_storedWidth = 0;
    std::uint32_t m_storedHeight = 0;
    std::uint32_t m_sampledWidth = 0;
    std::uint32_t m_sampledHeight = 0;
    std::int32_t m_sampledXOffset = 0;
    std::int32_t m_sampledYOffset = 0;
    std::uint32_t m_displayWidth = 0;
    std::uint32_t m_displayHeight = 0;
    std::int32_t m_displayXOffset = 0;
    std::int32_t m_displayYOffset = 0;

    // The active area of ST 2067-2 Annex H, within the display rectangle. Not compared.
    std::optional<std::uint32_t> m_activeWidth;
    std::optional<std::uint32_t> m_activeHeight;
    std::optional<std::uint32_t> m_activeXOffset;
    std::optional<std::uint32_t> m_activeYOffset;

    std::array<std::int32_t, 2> m_videoLineMap{}; ///< The first active line of each field; 0, 0 when not given.

    std::optional<std::uint32_t> m_alphaSampleDepth;
    std::optional<std::uint8_t> m_alphaTransparency;
    std::optional<bool> m_alphaPremultiplied;

    MXF::SDK::Templates::Rational<int> m_displayAspectRatio{0, 1};
    std::optional<std::uint8_t> m_activeFormatDescriptor;
    std::vector<MXF::SDK::Types::UniversalLabel> m_alternativeCenterCuts; ///< ST 2067-2 Annex G. Not compared.
    /// The coding label of pictures whose encoding is "Unknown", for the host to be told what they are. Neither stored
    /// nor compared.
    std::optional<MXF::SDK::Types::UniversalLabel> m_unreadCoding;

    std::optional<MXF::SDK::Types::UniversalLabel> m_transferCharacteristic;
    std::optional<MXF::SDK::Types::UniversalLabel> m_codingEquations;
    std::optional<MXF::SDK::Types::UniversalLabel> m_colorPrimaries;

    std::optional<std::uint8_t> m_fieldDominance; ///< The number of the field that comes first in time.

    std::optional<BoundsBox> m_sourceBox;  ///< The whole image, padding included.
    std::optional<BoundsBox> m_essenceBox; ///< The part that was really sampled; absent means the source box.
    std::optional<BoundsBox> m_validBox;   ///< The part that is valid for display.

private:
    PictureTrackInfo* doClone() const override;
    bool equals(const TrackInfo& other) const override;
};

} // namespace Vantrel

template <>
const Kiv::Basic::EnumTable<Vantrel::PictureTrackInfo::PictureEssenceEncoding>
    Kiv::Basic::EnumToStringMap<Vantrel::PictureTrackInfo::PictureEssenceEncoding>::s_instance;
