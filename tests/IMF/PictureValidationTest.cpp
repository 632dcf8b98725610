#include "IMF/Validation/IMFApplication2EValidator.h"
#include "IMF/Validation/IMFApplicationProResValidator.h"

#include "Utilities/Media/Labels.h"
#include "platform/MXF/Essence/Picture/PictureFormat.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "tests/Support/ExpectThrow.h"

#include <Vantrel/Exceptions.h>

#include <functional>

namespace {

using namespace MXF::SDK::Metadata::Structural;
using namespace Vantrel;
using namespace Vantrel::IMF;
using namespace Vantrel::Utilities::EssenceUtilities::Labels;
using enum PictureTrackInfo::PictureEssenceEncoding;
using Exceptions::InvalidValue;
using MXF::SDK::Types::UniversalLabel;
using Track = PictureTrackInfo;

enum Sampling { YCbCr422, YCbCr444, RGB444 };

/// Progressive HD at 25 frames a second, with legal levels.
Track track(int system, Sampling sampling, std::uint32_t depth = 10)
{
    const std::array<UniversalLabel, 3> labels[] = {
        {COLOR_PRIMARIES_ITU470_PAL, TRANSFER_CHARACTERISTIC_ITU709, CODING_EQUATIONS_ITU601},
        {COLOR_PRIMARIES_SMPTE170M, TRANSFER_CHARACTERISTIC_ITU709, CODING_EQUATIONS_ITU601},
        {COLOR_PRIMARIES_ITU709, TRANSFER_CHARACTERISTIC_ITU709, CODING_EQUATIONS_ITU709},
        {COLOR_PRIMARIES_ITU709, TRANSFER_CHARACTERISTIC_IEC6196624_xvYCC, CODING_EQUATIONS_ITU709},
        {COLOR_PRIMARIES_ITU2020, TRANSFER_CHARACTERISTIC_ITU2020, CODING_EQUATIONS_SMPTERP224_ITU_BT2020_NCL},
        {COLOR_PRIMARIES_P3D65, TRANSFER_CHARACTERISTIC_SMPTE_ST_2084, CODING_EQUATIONS_ITU709},
        {COLOR_PRIMARIES_ITU2020, TRANSFER_CHARACTERISTIC_SMPTE_ST_2084, CODING_EQUATIONS_SMPTERP224_ITU_BT2020_NCL},
    };
    Track track;
    track.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_2K_LOSSY;
    track.m_editRate = 25;
    track.m_frameLayout = 0;
    track.m_storedWidth = 1920;
    track.m_storedHeight = 1080;
    track.m_compressedData = {sampling == RGB444 ? COLORMODEL_RGB : COLORMODEL_YUV, depth,
                              sampling == YCbCr422 ? 2u : 1u, 1};
    track.m_colorPrimaries = labels[system - 1][0];
    track.m_transferCharacteristic = labels[system - 1][1];

    const std::uint32_t step = 1u << (depth - 8);
    if (sampling == RGB444) {
        track.m_rgbaData = {16 * step, 235 * step, {}, {}};
    } else {
        track.m_codingEquations = labels[system - 1][2];
        track.m_cdciData = {0, 16 * step, 235 * step, (system == 4 ? 253 : 224) * step + 1};
    }
    return track;
}

void make4K(Track& track, std::uint32_t width)
{
    track.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_4K_REVERSIBLE;
    track.m_storedWidth = width;
    track.m_storedHeight = 2160;
}

void interlace(Track& track)
{
    track.m_frameLayout = 1;
    track.m_storedHeight = 540;
}

/// For each of the seven systems, the depths at which it admits the changed track.
std::string admitted(
    Sampling sampling, const std::function<void(Track&)>& change = [](Track&) {})
{
    std::string result;
    for (int system = 1; system <= 7; ++system) {
        for (const std::uint32_t depth : {8, 10, 12, 14, 16}) {
            Track candidate = track(system, sampling, depth);
            change(candidate);
            try {
                IMFApplication2EValidator().validatePictureTrackInfo(candidate);
                result += std::to_string(depth) + ' ';
            } catch (const InvalidValue&) {
            }
        }
        result += '|';
    }
    return result;
}

TEST(IMFPictureValidation, AdmitsTheImagesOfApplication2E)
{
    const auto uhd = [](Track& t) { make4K(t, 3840); };
    const auto dci = [](Track& t) { make4K(t, 4096); };
    const auto fast = [](Track& t) { t.m_editRate = 120; };
    const auto fullRange = [](Track& t) {
        t.m_rgbaData = {0, (1u << t.m_compressedData->m_componentDepth) - 1, {}, {}};
    };
    const std::string extendedRGB = "||8 10 ||10 12 |10 12 16 |10 12 16 |";

    EXPECT_EQ(admitted(YCbCr422), "8 10 |8 10 |8 10 |8 10 |10 12 ||10 12 16 |");
    EXPECT_EQ(admitted(YCbCr422, uhd), "||8 10 |8 10 |10 12 ||10 12 16 |");
    EXPECT_EQ(admitted(YCbCr422, dci), "|||||||");
    EXPECT_EQ(admitted(YCbCr422, fast), "|||||||");
    EXPECT_EQ(admitted(YCbCr422, interlace), "8 10 |8 10 |8 10 |||||");
    EXPECT_EQ(admitted(YCbCr444), "8 10 |8 10 |8 10 |||||");
    EXPECT_EQ(admitted(YCbCr444, dci), "||8 10 |||||");
    EXPECT_EQ(admitted(YCbCr444, interlace), "|||||||");
    EXPECT_EQ(admitted(RGB444), "8 10 |8 10 |8 10 ||10 12 |10 12 16 |10 12 16 |");
    EXPECT_EQ(admitted(RGB444, dci), extendedRGB);
    EXPECT_EQ(admitted(RGB444, fast), extendedRGB);
    EXPECT_EQ(admitted(RGB444, fullRange), extendedRGB);
}

TEST(IMFPictureValidation, ARefusalNamesTheRuleAndItsClause)
{
    const struct {
        Track track;
        std::function<void(Track&)> spoil;
        std::wstring message;
    } cases[] = {
        // clang-format off
        {track(3, RGB444), [](Track& t) { t.m_compressedData->m_colorModel = ColorModel(3); },
         L"Color Component shall be RGB or YCbCr. Actual: 3. Defined in section 5.1.3.5 @ SMPTE ST 2067-20:2016."},
        {track(3, RGB444), [](Track& t) { t.m_transferCharacteristic = t.m_colorPrimaries = {}; }, L"Transfer Characteristic value shall be present."},
        {track(3, YCbCr422), [](Track& t) { t.m_codingEquations = t.m_colorPrimaries = {}; }, L"Coding Equations value shall be present"},
        {track(3, RGB444), [](Track& t) { t.m_colorPrimaries = COLOR_PRIMARIES_SMPTE_DCDM; }, L"Not applicable Color Primaries value"},
        {track(3, RGB444), [](Track& t) { t.m_transferCharacteristic = TRANSFER_CHARACTERISTIC_SMPTE_ST_2084; },
         L"' for Color Primaries value '" + COLOR_PRIMARIES_ITU709.toString() + L"'. Defined in section 6.1.2.1.5 @ SMPTE ST 2067-20:2016 and section 6.1.1 @ SMPTE ST 2067-21:2016."},
        {track(3, YCbCr422), [](Track& t) { t.m_codingEquations = CODING_EQUATIONS_ITU601; },
         L"Not applicable Coding Equations value '" + CODING_EQUATIONS_ITU601.toString() + L"' for Color Primaries"},
        {track(6, YCbCr422), [](Track&) {}, L"combines COLOR.6 colorimetry with YCbCr"},
        {track(3, RGB444), [](Track& t) { t.m_rgbaData.reset(); }, L"For RGB sampling RGB data"},
        {track(3, RGB444), [](Track& t) { t.m_rgbaData->m_alphaMinRef = 0; }, L"Alpha Max Ref and Alpha Min Ref values shall not be present."},
        {track(5, RGB444, 8), [](Track&) {}, L"COLOR.5 not allowed for Component Min Ref 16, Component Max Ref 235, Pixel Bit Depth 8. Defined in Table 10 @ SMPTE ST 2067-20:2016."},
        {track(5, RGB444, 12), [](Track& t) { t.m_rgbaData->m_componentMinRef = 16; }, L"Ref 16 and Component Max Ref 3760 values for Pixel Bit Depth 12. Defined in Table 6 @ SMPTE ST 2067-21:2016."},
        {track(3, YCbCr422), [](Track& t) { t.m_cdciData->m_colorSiting = 4; }, L"Color Siting value shall be present and shall be 00h."},
        {track(4, YCbCr422, 8), [](Track& t) { t.m_cdciData->m_colorRange = 225; }, L"For COLOR.4 with Pixel Bit Depth 8 Color Range value shall be 254. Actual: 225."},
        {track(5, YCbCr422, 16), [](Track&) {}, L"(only for COLOR.7). Actual: 16. Defined in Table 12"},
        {track(3, YCbCr422), [](Track& t) { t.m_compressedData->m_verticalSubsampling = 2; }, L"Actual horizontalSubsampling: 2 verticalSubsampling: 2."},
        {track(3, YCbCr422), [](Track& t) { t.m_displayWidth = 4097; }, L"Unsupported Image Frame Width. Actual: 4097."},
        {track(3, YCbCr422), [](Track& t) { t.m_sampledWidth = 2049; }, L"Profile. Actual: J2K IMF 2K Single Tile Lossy Profile. Defined in Table 5"},
        {track(3, YCbCr422), [](Track& t) { make4K(t, 2048); t.m_storedHeight = 1556; }, L"Unsupported JPEG 2000 Profile."},
        {track(3, YCbCr422), [](Track& t) { interlace(t); t.m_displayHeight = 541; }, L"Width 1920 or Image Frame Height 1082. Defined in Table 2"},
        {track(3, YCbCr422), [](Track& t) { interlace(t); t.m_editRate = 50; }, L"Unsupported Frame Rate. Defined in Table 2 @ SMPTE ST 2067-20:2016."},
        // clang-format on
    };
    for (auto [candidate, spoil, message] : cases) {
        spoil(candidate);
        EXPECT_THROW_MESSAGE(IMFApplication2EValidator().validatePictureTrackInfo(candidate), InvalidValue, message)
            << message;
    }
}

TEST(IMFPictureValidation, ProResHasItsOwnProfilesAndNoCOLOR4)
{
    const auto validate = [](Track candidate, Track::PictureEssenceEncoding encoding) {
        candidate.m_pictureEssenceEncoding = encoding;
        (*candidate.m_colorPrimaries)[UniversalLabel::versionByte] = 0x7f;
        IMFApplicationProResValidator().validatePictureTrackInfo(candidate);
    };
    EXPECT_NO_THROW(validate(track(3, YCbCr422), ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_HQ));
    EXPECT_NO_THROW(validate(track(7, RGB444, 12), ASSETINFO_PICTUREESSENCEENCODING_PRORES_4444_XQ));
    EXPECT_THROW_MESSAGE(validate(track(3, YCbCr422), ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_PROXY),
                         Exceptions::InvalidFormat, L"Unsupported PictureEssenceEncoding of ProRes 422 Proxy");
    EXPECT_THROW_MESSAGE(validate(track(3, YCbCr444), ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_HQ),
                         Exceptions::InvalidFormat, L"ProRes 422 HQ for ProRes in 4:4:4 mode");
    EXPECT_THROW_MESSAGE(validate(track(4, YCbCr422), ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_HQ),
                         Exceptions::InvalidFormat, L"COLOR.4 colorimetry system is not allowed");
}

TEST(IMFPictureValidation, DescriptorsHaveExactlyThePrescribedProperties)
{
    MXF::SDK::Metadata::PartitionMetadata metadata;
    MXF::SDK::GenericContainer::PictureFormat format;
    format.width = 1920;
    format.height = 1080;
    format.color.primaries = 1;
    const auto describe = [&](auto& descriptor) {
        format.describe(descriptor);
        descriptor.sampleRate(25);
    };
    const IMFApplication2EValidator validator;

    auto& cdci = metadata.create<CDCIEssenceDescriptor>();
    const auto expectCDCIRefusal = [&](const wchar_t* message) {
        EXPECT_THROW_MESSAGE(validator.validateCDCIEssenceDescriptor(cdci), InvalidValue, message);
    };
    describe(cdci);
    EXPECT_NO_THROW(validator.validateCDCIEssenceDescriptor(cdci));
    cdci.imageEndOffset(0);
    expectCDCIRefusal(
        L"Image End Offset shall not be present in GenericPictureEssenceDescriptor. Defined in Table 7 @");
    cdci.sampledHeight(1081);
    expectCDCIRefusal(L"or shall be equal to Stored Height.. Defined in Table 7 @ SMPTE ST 2067-20:2016.");
    cdci.blackRefLevel.clear();
    expectCDCIRefusal(L"Black Ref Level shall be present in CDCIEssenceDescriptor. Defined in Table 11 @ SMPTE ST "
                      L"2067-20:2016, Section 6.1.2.3.3..");
    cdci.verticalSubsampling(2);
    expectCDCIRefusal(L"Vertical Subsampling shall be present in CDCIEssenceDescriptor and shall be 01h.");
    EXPECT_NO_THROW(IMFApplicationProResValidator().validateCDCIEssenceDescriptor(cdci));

    auto& rgba = metadata.create<RGBAEssenceDescriptor>();
    describe(rgba);
    EXPECT_NO_THROW(validator.validateRGBAEssenceDescriptor(rgba));
    rgba.scanningDirection.clear();
    EXPECT_THROW_MESSAGE(validator.validateRGBAEssenceDescriptor(rgba), InvalidValue, L"shall be equal to 00h.");

    auto& j2k = metadata.create<JPEG2000PictureSubDescriptor>();
    const auto validateLayout = [&](ColorModel model, std::uint8_t depth) {
        validator.validateJPEG2000PictureSubDescriptor(j2k, model, depth);
    };
    j2k.codingStyleDefault(MXF::SDK::Types::DataStream(UniversalLabel().bytes()));
    EXPECT_THROW_MESSAGE(validateLayout(COLORMODEL_RGB, 8), InvalidValue, L"J2CLayout shall be present");
    j2k.j2cLayout(rgba.pixelLayout());
    EXPECT_NO_THROW(validateLayout(COLORMODEL_RGB, 8));
    EXPECT_THROW_MESSAGE(validateLayout(COLORMODEL_RGB, 12), InvalidValue, L"if RGB sampling is used");
    EXPECT_THROW_MESSAGE(validateLayout(COLORMODEL_YUV, 8), InvalidValue, L"if YCbCr sampling is used");
}

} // namespace
