// Which preset of Kestrix serves which encoding label. Whether a label is available is not decided here.

#include "DataFormats/Kestrix/PicturePresets.h"
#include "Handlers/PictureTrackInfoHandler.h"

#include <optional>

namespace Vantrel::Processors {

namespace {

using Handler = PictureTrackInfoHandler;
using LookupKey = AbstractKXPresetLookupKey<PictureTrackInfo>;
using Preset_ptr = KXPresetGroupEntry<PictureTrackInfo>::Preset_ptr;

constexpr std::uint8_t frame = MXF::SDK::Metadata::Structural::FRAME_LAYOUT_FULL_FRAME;
constexpr std::uint8_t fields = MXF::SDK::Metadata::Structural::FRAME_LAYOUT_SEPARATE_FIELDS;
constexpr std::uint8_t oneField = MXF::SDK::Metadata::Structural::FRAME_LAYOUT_SINGLE_FIELD;
constexpr std::uint8_t anyLayout = PictureTrackInfo::UNSET_FRAME_LAYOUT;

/// The defaults stand for any track.
struct RasterCondition {
    bool operator==(const RasterCondition&) const = default;

    std::uint8_t m_frameLayout = anyLayout;
    std::uint32_t m_storedHeight = 0;
    std::optional<bool> m_hasAlpha;
};

class KXPresetLookupKey final : public LookupKey {
public:
    explicit KXPresetLookupKey(const RasterCondition& condition) : m_condition(condition) {}

    bool matches(const PictureTrackInfo& track) const override
    {
        return agree(m_condition.m_frameLayout, track.m_frameLayout, anyLayout) &&
               agree(m_condition.m_storedHeight, track.m_storedHeight) &&
               (!m_condition.m_hasAlpha || *m_condition.m_hasAlpha == Handler::hasAlpha(track));
    }

private:
    RasterCondition m_condition;
};

template <class Preset, auto... options>
Preset_ptr make(std::string_view key)
{
    return std::make_shared<Preset>(key, options...);
}

constexpr auto plain = make<KXPreset>;
constexpr auto avcWithoutVUI = make<KXAVCPreset, AVCOptions{.m_omitVUI = true}>;
constexpr auto xavcIntra = make<KXAVCPreset, AVCOptions{.m_omitVideoFormat = true}>;
constexpr auto xavcLong = make<KXAVCPreset, AVCOptions{.m_idrFrequency = 5, .m_omitVideoFormat = true}>;
constexpr auto avcProxy = make<KXAVCProxyPreset>;
constexpr auto qvxHR = make<KXQvxHRPreset>;
constexpr auto j2kSD = make<KXJ2KSDPreset>;
constexpr auto jfif = make<KXJFIFPreset>;
constexpr auto d10 = make<KXD10Preset>;
constexpr auto proRes = make<KXProResPreset>;

struct PresetRow {
    std::wstring_view labelBase;
    Preset_ptr (*create)(std::string_view key);
    std::string_view key;
    RasterCondition condition;
};

// clang-format off
constexpr PresetRow presetRows[] = {
    {L"AVC-LongG G6",       avcWithoutVUI, "AVC/Panasonic/G6"},
    {L"AVC-LongG G12",      avcWithoutVUI, "AVC/Panasonic/G12"},
    {L"AVC-LongG G25",      avcWithoutVUI, "AVC/Panasonic/G25"},
    {L"AVC-LongG G50",      avcWithoutVUI, "AVC/Panasonic/G50"},
    {L"XAVC-Long 25",       xavcLong,      "AVC/Sony/XAVC/HD/MXF/25M"},
    {L"XAVC-Long 35",       xavcLong,      "AVC/Sony/XAVC/HD/MXF/35M"},
    {L"XAVC-Long 50",       xavcLong,      "AVC/Sony/XAVC/HD/MXF/50M"},
    {L"AVC-Intra 50",       avcWithoutVUI, "AVC/Intra/HD/50/RP2027"},
    {L"AVC-Intra 100",      avcWithoutVUI, "AVC/Intra/HD/100/RP2027"},
    {L"XAVC-Intra 50",      xavcIntra,     "AVC/Intra/HD/50/XAVC/CBG"},
    {L"XAVC-Intra 100",     xavcIntra,     "AVC/Intra/HD/100/XAVC/CBG"},
    {L"XAVC-Intra 300-CBG", xavcIntra,     "AVC/Intra/4K/300/XAVC/CBG"},
    {L"XAVC-Intra 300-VBR", xavcIntra,     "AVC/Intra/4K/300/XAVC/VBR"},
    {L"XAVC-Intra 480-CBG", xavcIntra,     "AVC/Intra/4K/480/XAVC/CBG"},
    {L"XAVC-Intra 480-VBR", xavcIntra,     "AVC/Intra/4K/480/XAVC/VBR"},
    {L"H.264 LB",           avcProxy,      "avc/hiresproxy/LB"},
    {L"H.264 SQ",           avcProxy,      "avc/hiresproxy/SQ"},
    {L"H.264 HQ",           avcProxy,      "avc/hiresproxy/HQ"},
    {L"H.264 HQX",          avcProxy,      "avc/hiresproxy/HQ+"},
    {L"H.264 800kbps",      avcProxy,      "avc/proxy/1080p/800k",   {frame, 270}},
    {L"H.264 800kbps",      avcProxy,      "avc/proxy/1080i/800k",   {oneField, 270}},
    {L"H.264 800kbps",      avcProxy,      "avc/proxy/720p/800k",    {frame, 180}},
    {L"H.264 800kbps",      avcProxy,      "avc/proxy/525i/800k",    {oneField, 240}},
    {L"H.264 800kbps",      avcProxy,      "avc/proxy/625i/800k",    {oneField, 288}},
    {L"H.264 1.5/2Mbps",    avcProxy,      "avc/proxy/525i/1500k",   {oneField, 240}},
    {L"H.264 1.5/2Mbps",    avcProxy,      "avc/proxy/625i/1500k",   {oneField, 288}},
    {L"H.264 1.5/2Mbps",    avcProxy,      "avc/proxy/1080i/2000k",  {oneField, 270}},
    {L"H.264 1.5/2Mbps",    avcProxy,      "avc/proxy/720p/2000k",   {frame, 360}},

    {L"QvxHD 444",          plain,         "qvx/hd/1256/444"},
    {L"QvxHD LB",           plain,         "qvx/hd/1253/422"},
    {L"QvxHD HQX",          plain,         "qvx/hd/1235/422",        {frame, 1080}},
    {L"QvxHD HQX",          plain,         "qvx/hd/1241/422",        {fields, 540}},
    {L"QvxHD HQX",          plain,         "qvx/hd/1250/422",        {frame, 720}},
    {L"QvxHD HQ",           plain,         "qvx/hd/1238/422",        {frame, 1080}},
    {L"QvxHD HQ",           plain,         "qvx/hd/1243/422",        {fields, 540}},
    {L"QvxHD HQ",           plain,         "qvx/hd/1251/422",        {frame, 720}},
    {L"QvxHD SQ",           plain,         "qvx/hd/1237/422",        {frame, 1080}},
    {L"QvxHD SQ",           plain,         "qvx/hd/1242/422",        {fields, 540}},
    {L"QvxHD SQ",           plain,         "qvx/hd/1252/422",        {frame, 720}},
    {L"QvxHD TR",           plain,         "qvx/hd/1259/422",        {frame, 1080}},
    {L"QvxHD TR",           plain,         "qvx/hd/1260/422",        {fields, 540}},
    {L"QvxHD TR",           plain,         "qvx/hd/1258/422",        {frame, 720}},
    {L"QvxHR 444",          qvxHR,         "qvx/hr/1270/444"},
    {L"QvxHR HQX",          qvxHR,         "qvx/hr/1271/422"},
    {L"QvxHR HQ",           qvxHR,         "qvx/hr/1272/422"},
    {L"QvxHR SQ",           qvxHR,         "qvx/hr/1273/422"},
    {L"QvxHR LB",           qvxHR,         "qvx/hr/1274/422"},

    {L"ACES",               plain,         "aces/rgb",               {.m_hasAlpha = false}},
    {L"ACES",               plain,         "aces/rgba",              {.m_hasAlpha = true}},
    {L"IEC-DV",             plain,         "IEC-DV/SD/25M"},
    {L"DV-based 25",        plain,         "DV/SD/25M"},
    {L"DV-based 50",        plain,         "DV/SD/50M"},
    {L"DV-based 100",       plain,         "DV/HD/100"},
    {L"J2K SD",             j2kSD,         "J2K/SD/NTSC",            {fields, 248}},
    {L"J2K SD",             j2kSD,         "J2K/SD/NTSC",            {frame, 496}},
    {L"J2K SD",             j2kSD,         "J2K/SD/PAL",             {fields, 296}},
    {L"J2K SD",             j2kSD,         "J2K/SD/PAL",             {frame, 592}},
    {L"J2K HD",             plain,         "J2K/HD"},
    {L"J2K DCI",            plain,         "J2K/DCP/2K",             {frame, 858}},
    {L"J2K DCI",            plain,         "J2K/DCP/2K",             {frame, 1080}},
    {L"J2K DCI",            plain,         "J2K/DCP/4K",             {frame, 1716}},
    {L"J2K DCI",            plain,         "J2K/DCP/4K",             {frame, 2160}},
    {L"J2K IMF-YCrCb",      plain,         "J2K/IMF/YUV/10/2K",      {frame, 1080}},
    {L"J2K IMF-YCrCb",      plain,         "J2K/IMF/YUV/10/4K",      {frame, 2160}},
    {L"J2K IMF-RGB-10bit",  plain,         "J2K/IMF/RGB/10/2K",      {frame, 1080}},
    {L"J2K IMF-RGB-10bit",  plain,         "J2K/IMF/RGB/10/4K",      {frame, 2160}},
    {L"J2K IMF-RGB-12bit",  plain,         "J2K/IMF/RGB/12/2K",      {frame, 1080}},
    {L"J2K IMF-RGB-12bit",  plain,         "J2K/IMF/RGB/12/4K",      {frame, 2160}},
    {L"JFIF 10:1",          jfif,          "jfif/vcid75"},
    {L"JFIF 10:1m",         jfif,          "jfif/vcid110"},
    {L"JFIF 14:1",          jfif,          "jfif/vcid103"},
    {L"JFIF 15:1s",         jfif,          "jfif/vcid78"},
    {L"IMX 30",             d10,           "m2v/imx/30"},
    {L"IMX 40",             d10,           "m2v/imx/40"},
    {L"IMX 50",             d10,           "m2v/imx/50"},
    {L"XDCAM-EX 25",        plain,         "m2v/xdcam/hd/25"},
    {L"XDCAM-EX 35",        plain,         "m2v/xdcam/ex/35"},
    {L"XDCAM-HD 18",        plain,         "m2v/xdcam/hd/18"},
    {L"XDCAM-HD 25",        plain,         "m2v/xdcam/hd/25"},
    {L"XDCAM-HD 35",        plain,         "m2v/xdcam/hd/35"},
    {L"XDCAM-HD 50",        plain,         "m2v/xdcam/hd422/50"},
    {L"ProRes 422-Proxy",   proRes,        "prores/apco"},
    {L"ProRes 422-LT",      proRes,        "prores/apcs"},
    {L"ProRes 422",         proRes,        "prores/apcn"},
    {L"ProRes 422-HQ",      proRes,        "prores/apch"},
    {L"ProRes 4444",        proRes,        "prores/ap4h"},
    {L"ProRes 4444-XQ",     proRes,        "prores/ap4x"},
};
// clang-format on

/// Qvx uncompressed has a preset for each kind of sample.
struct QvxUncompressedRow {
    std::string_view key;
    PictureTrackInfo::PictureEssenceEncoding encoding;
    bool hasAlpha;
    ColorModel colorModel;
    std::uint32_t depth;
    std::uint32_t horizontalSubsampling;
    std::uint32_t verticalSubsampling;
};

class KXPresetQvxUncompressedLookupKey final : public LookupKey {
public:
    explicit KXPresetQvxUncompressedLookupKey(const QvxUncompressedRow& row) : m_row(row) {}

    bool matches(const PictureTrackInfo& track) const override
    {
        return agree(m_row.encoding, track.m_pictureEssenceEncoding) && m_row.hasAlpha == Handler::hasAlpha(track) &&
               agree(m_row.colorModel, Handler::colorModel(track)) &&
               agree(m_row.depth, Handler::componentDepth(track)) &&
               agree(m_row.horizontalSubsampling, Handler::horizontalSubsampling(track)) &&
               agree(m_row.verticalSubsampling, Handler::verticalSubsampling(track));
    }

private:
    QvxUncompressedRow m_row;
};

constexpr auto standard = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_QVXUNCOMPRESSED_STANDARD;
constexpr auto fixedPoint = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_QVXUNCOMPRESSED_FIXEDPOINT;
constexpr std::uint32_t halfDepth = HALF_FLOAT_COMPONENT_DEPTH;
constexpr std::uint32_t floatDepth = FLOAT_COMPONENT_DEPTH;

// clang-format off
constexpr QvxUncompressedRow qvxUncompressedRows[] = {
    {"QvxUncompressed/float/rgb/16",     standard,   false, COLORMODEL_RGB, halfDepth,  1, 1},
    {"QvxUncompressed/float/rgb/32",     standard,   false, COLORMODEL_RGB, floatDepth, 1, 1},
    {"QvxUncompressed/rgb/8",            standard,   false, COLORMODEL_RGB, 8,          1, 1},
    {"QvxUncompressed/rgb/10",           standard,   false, COLORMODEL_RGB, 10,         1, 1},
    {"QvxUncompressed/rgb/12",           standard,   false, COLORMODEL_RGB, 12,         1, 1},
    {"QvxUncompressed/rgb/16",           standard,   false, COLORMODEL_RGB, 16,         1, 1},
    {"QvxUncompressed/rgb/s2_14",        fixedPoint, false, COLORMODEL_RGB, floatDepth, 1, 1},
    {"QvxUncompressed/rgba/8",           standard,   true,  COLORMODEL_RGB, 8,          1, 1},
    {"QvxUncompressed/rgba/16",          standard,   true,  COLORMODEL_RGB, 16,         1, 1},
    {"QvxUncompressed/float/yuv/420/16", standard,   false, COLORMODEL_YUV, halfDepth,  2, 2},
    {"QvxUncompressed/float/yuv/420/32", standard,   false, COLORMODEL_YUV, floatDepth, 2, 2},
    {"QvxUncompressed/float/yuv/422/16", standard,   false, COLORMODEL_YUV, halfDepth,  2, 1},
    {"QvxUncompressed/float/yuv/422/32", standard,   false, COLORMODEL_YUV, floatDepth, 2, 1},
    {"QvxUncompressed/float/yuv/444/16", standard,   false, COLORMODEL_YUV, halfDepth,  1, 1},
    {"QvxUncompressed/float/yuv/444/32", standard,   false, COLORMODEL_YUV, floatDepth, 1, 1},
    {"QvxUncompressed/yuv/420/8",        standard,   false, COLORMODEL_YUV, 8,          2, 2},
    {"QvxUncompressed/yuv/420/10",       standard,   false, COLORMODEL_YUV, 10,         2, 2},
    {"QvxUncompressed/yuv/420/12",       standard,   false, COLORMODEL_YUV, 12,         2, 2},
    {"QvxUncompressed/yuv/420/16",       standard,   false, COLORMODEL_YUV, 16,         2, 2},
    {"QvxUncompressed/yuv/422/8",        standard,   false, COLORMODEL_YUV, 8,          2, 1},
    {"QvxUncompressed/yuv/422/10",       standard,   false, COLORMODEL_YUV, 10,         2, 1},
    {"QvxUncompressed/yuv/422/12",       standard,   false, COLORMODEL_YUV, 12,         2, 1},
    {"QvxUncompressed/yuv/422/16",       standard,   false, COLORMODEL_YUV, 16,         2, 1},
    {"QvxUncompressed/yuv/422/s2_14",    fixedPoint, false, COLORMODEL_YUV, floatDepth, 2, 1},
    {"QvxUncompressed/yuv/444/8",        standard,   false, COLORMODEL_YUV, 8,          1, 1},
    {"QvxUncompressed/yuv/444/10",       standard,   false, COLORMODEL_YUV, 10,         1, 1},
    {"QvxUncompressed/yuv/444/12",       standard,   false, COLORMODEL_YUV, 12,         1, 1},
    {"QvxUncompressed/yuv/444/16",       standard,   false, COLORMODEL_YUV, 16,         1, 1},
    {"QvxUncompressed/yuv/444/s2_14",    fixedPoint, false, COLORMODEL_YUV, floatDepth, 1, 1},
    {"QvxUncompressed/yuva/4204/8",      standard,   true,  COLORMODEL_YUV, 8,          2, 2},
    {"QvxUncompressed/yuva/4204/16",     standard,   true,  COLORMODEL_YUV, 16,         2, 2},
    {"QvxUncompressed/yuva/4224/8",      standard,   true,  COLORMODEL_YUV, 8,          2, 1},
    {"QvxUncompressed/yuva/4224/16",     standard,   true,  COLORMODEL_YUV, 16,         2, 1},
    {"QvxUncompressed/yuva/4444/8",      standard,   true,  COLORMODEL_YUV, 8,          1, 1},
    {"QvxUncompressed/yuva/4444/16",     standard,   true,  COLORMODEL_YUV, 16,         1, 1},
};
// clang-format on

} // namespace

void initializePicturePresets(KXPresetMap<PictureTrackInfo>& presets)
{
    for (const PresetRow& row : presetRows) {
        KXPresetGroupEntry<PictureTrackInfo>& group = presets[row.labelBase];
        if (row.condition == RasterCondition())
            group.m_singlePreset = row.create(row.key);
        else
            group.m_lookups.emplace_back(std::make_shared<KXPresetLookupKey>(row.condition), row.create(row.key));
    }
    for (const QvxUncompressedRow& row : qvxUncompressedRows)
        presets[L"QvxUncompressed"].push_back(KXPresetQvxUncompressedLookupKey(row), KXPreset(row.key));
}

} // namespace Vantrel::Processors
