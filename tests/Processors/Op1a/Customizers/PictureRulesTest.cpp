/*
 * Checks how the picture rules reconcile a descriptor proposed from the bit stream with what the
 * input track says. Picture builds both sides for one set of delivery flags, a test alters either
 * side, and customize() then rewrites the descriptor in place and returns the warnings it logged.
 * Without delivery flags the track's values replace the proposed ones where they fit. With HDF,
 * SDF or RDD 9 flags, gaps are filled and contradictions throw. Data has to be spoiled before
 * customize() is called, as the rules run there.
 */
#include "Processors/Op1a/Customizers/PictureAnalyzerCustomizerImpl.h"

#include "Utilities/Media/Labels.h"
#include "platform/MXF/Essence/Picture/PictureFormat.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gmock/gmock.h>

#include <functional>
#include <tuple>

namespace {

using namespace MXF::SDK::Metadata::Structural;
using namespace MXF::SDK::Types::Literals;
using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::Processors::Op1a;
using namespace Vantrel::Utilities::EssenceUtilities::Labels;
using MXF::SDK::GenericContainer::EssenceAnalyzerType;
using MXF::SDK::GenericContainer::PictureFormat;
using MXF::SDK::Metadata::PartitionMetadata;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr ConstraintFlags hdf{.m_ardZdfHdf = true};
constexpr ConstraintFlags sdf{.m_ardZdfSdf = true};
constexpr ConstraintFlags rdd9{.m_smpteRdd9 = true};
constexpr ConstraintFlags xdcam{.m_sonyXdcam = true};

/// A track of 1080i, or of 576i for SDF, and the descriptor that an analyser proposes for the same pictures.
template <class Descriptor = MPEG2VideoDescriptor>
struct Picture {
    // Starts from 1920 by 1080 and shrinks the picture when the SDF flag is set. The customizer is
    // already built when this body runs, so later changes to the track reach it through the
    // pointer they share.
    explicit Picture(const ConstraintFlags& flags = {}) : delivery(flags)
    {
        format.width = 1920;
        format.height = 1080;
        format.scan = PictureFormat::Scan::TopFieldFirst;
        format.aspectRatio = {16, 9};
        // The track counts lines per field and the format per frame: two fields of 288 lines make
        // the 576 of format.height. Stored, sampled and displayed sizes move together so that they
        // do not contradict each other.
        if (flags.m_ardZdfSdf) {
            track->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_IEC_DV;
            track->m_storedWidth = track->m_sampledWidth = track->m_displayWidth = format.width = 720;
            track->m_storedHeight = track->m_sampledHeight = track->m_displayHeight = 288;
            track->m_videoLineMap = {};
            format.height = 576;
        }
        // Comes last because it describes the format as it stands now. A test that alters the
        // format afterwards has to call describe() again.
        format.describe(descriptor);
    }

    /// Gives the warnings.
    std::vector<std::wstring> customize()
    {
        const LogCapture log(LogCapture::Level::Warn);
        customizer.customizePictureDescriptor(descriptor);
        return log.lines();
    }

    // Declared first, so the feature is off before the other members are built and until they are
    // gone. Tests that expect absent levels depend on it.
    ScopedFeature defaultLevels{Utilities::Features::INSERT_DEFAULT_VIDEO_LEVELS, false};
    PartitionMetadata metadata;
    Descriptor& descriptor = metadata.create<Descriptor>();
    PictureFormat format;
    PictureTrackInfo_ptr track = samplePictureTrack(1);
    AnalyzerCustomizerImpl delivery;
    // Has to stay below delivery and track, from which it is built. A structured binding in one of
    // the tests also relies on the order and number of these members.
    PictureAnalyzerCustomizerImpl customizer{delivery, track};
};

// Builds the warning for a value that the input overrides. For DisplayHeight with '540' and '536',
// 540 was found in the stream and 536 is kept; a property that the descriptor lacks reads 'null'.
std::wstring mismatch(const std::wstring& name, const std::wstring& found, const std::wstring& input)
{
    return L"The value of " + name + L" extracted from the bit stream is '" + found +
           L"' but doesn't match the value of '" + input +
           L"' as written in the input media. We're preserving the input information.";
}

// Builds the warning for a property that a delivery specification fills in. The value gets no
// quotes here, so callers pass them along with a number and leave them out for a label.
std::wstring missing(const std::wstring& name, const std::wstring& rules, const std::wstring& value)
{
    return L"No information about " + name + L" is available. In order to comply with " + rules +
           L" specification, the property is being set to " + value + L".";
}

// Runs the search on one growing set of descriptors. One that is linked to the stored track ID
// wins; failing that, an unlinked one of the requested kind is taken, provided there is exactly
// one.
TEST(AnalyzerCustomizer, FindsTheLinkedDescriptorOrTheOnlyUnlinkedOneOfItsKind)
{
    PartitionMetadata metadata;
    auto& multiple = metadata.create<MultipleDescriptor>();
    AnalyzerCustomizerImpl customizer({});
    customizer.storeTrackID(3);
    const auto find = [&](EssenceAnalyzerType kind) { return &customizer.determineSpecificDescriptor(multiple, kind); };
    const auto add = [&](FileDescriptor& descriptor, std::optional<std::uint32_t> track) {
        descriptor.linkedTrack(track);
        multiple.subDescriptors.append(descriptor);
        return &descriptor;
    };

    // Linked to track 2 while the search is for 3: a descriptor of another track is no fallback,
    // even if it is the sole candidate.
    add(metadata.create<CDCIEssenceDescriptor>(), 2);
    EXPECT_THROW_MESSAGE(find(EssenceAnalyzerType::Picture), Exceptions::InvalidState, L"Unable to determine");
    const FileDescriptor* unlinked = add(metadata.create<CDCIEssenceDescriptor>(), {});
    add(metadata.create<WAVEAudioEssenceDescriptor>(), {});
    EXPECT_EQ(find(EssenceAnalyzerType::Picture), unlinked);
    EXPECT_THROW_MESSAGE(find(EssenceAnalyzerType::Compound), Exceptions::NotImplemented, L"Type: 1 is not expected.");

    // Now two picture descriptors are unlinked. Sound still succeeds, because the link to track 3
    // outranks the unlinked WAVE descriptor added earlier, but the picture search has two equal
    // candidates and throws.
    add(metadata.create<CDCIEssenceDescriptor>(), {});
    const FileDescriptor* linked = add(metadata.create<WAVEAudioEssenceDescriptor>(), 3);
    EXPECT_EQ(find(EssenceAnalyzerType::Sound), linked);
    EXPECT_THROW_MESSAGE(find(EssenceAnalyzerType::Picture), Exceptions::InvalidState, L"more than one Picture descr");
}

TEST(PictureRules, TheInputWinsWhereItFitsAndARepetitionChangesNothing)
{
    Picture picture;
    auto& [_, metadata, descriptor, format, track, delivery, customizer] = picture;
    track->m_sampledXOffset = 8; // With it the track's sampled width no longer fits.
    // Neither width appears among the warnings below, and 1900 and 1880 are still there at the
    // end: where the track's width is not usable, the proposed one stays and nothing is logged.
    descriptor.sampledWidth(1900);
    descriptor.displayWidth(1880);
    track->m_displayHeight = 536;
    track->m_displayYOffset = 4;
    descriptor.displayXOffset.clear();
    track->m_activeWidth = 1440;
    track->m_videoLineMap = {20, 583};
    track->m_displayAspectRatio = 0;
    track->m_alternativeCenterCuts = {"060e2b34.0401010d.04010101.00010000"_ul};
    track->m_fieldDominance = 2;
    track->m_alphaTransparency = 1;
    // The log prints these in decimal: 0x24 is the 36 that wins and 0x44 the 68 that gives way.
    track->m_activeFormatDescriptor = 0x24;
    descriptor.activeFormatDescriptor(0x44);

    EXPECT_THAT(picture.customize(),
                ElementsAre(mismatch(L"SampledXOffset", L"0", L"8"), mismatch(L"DisplayXOffset", L"null", L"0"),
                            mismatch(L"DisplayYOffset", L"0", L"4"), mismatch(L"DisplayHeight", L"540", L"536"),
                            mismatch(L"AspectRatio", L"16:9", L"0:0"),
                            mismatch(L"ActiveFormatDescriptor", L"68", L"36")));
    // The first run left the input's values in the descriptor, so the second finds no difference
    // to report.
    EXPECT_THAT(picture.customize(), IsEmpty());

    EXPECT_EQ(descriptor.sampledWidth(), 1900u);
    EXPECT_EQ(descriptor.displayWidth(), 1880u);
    EXPECT_EQ(descriptor.displayHeight(), 536u);
    EXPECT_EQ(descriptor.activeWidth(), 1440u);
    EXPECT_FALSE(descriptor.activeHeight());
    EXPECT_THAT(descriptor.videoLineMap(), ElementsAre(20, 583));
    // Read as raw bytes to see numerator and denominator both at zero. The warning says 0:0
    // accordingly, although the HDF refusal in the table below prints the same track value as 0:1.
    EXPECT_EQ(*descriptor.value(descriptor.aspectRatio.definition()), MXF::SDK::Metadata::Bytes(8, 0));
    EXPECT_EQ(descriptor.alternativeCenterCuts(), track->m_alternativeCenterCuts);
    EXPECT_EQ(descriptor.fieldDominance(), 2);
    EXPECT_EQ(descriptor.alphaTransparency(), 1);
    EXPECT_EQ(descriptor.activeFormatDescriptor(), 0x24);
    EXPECT_FALSE(descriptor.blackRefLevel() || descriptor.whiteRefLevel() || descriptor.colorRange());
}

TEST(PictureRules, AContradictedColorLabelTakesTheOthersWithIt)
{
    for (const bool contradicts : {false, true}) {
        Picture picture;
        picture.descriptor.colorPrimaries(COLOR_PRIMARIES_ITU709);
        picture.descriptor.captureGamma(TRANSFER_CHARACTERISTIC_ITU709);
        picture.descriptor.codingEquations(CODING_EQUATIONS_ITU709);
        // The next line alters the eighth byte of the label, which holds the registry version. In
        // the matching case the label must still count as ITU-R 709, so the comparison has to
        // ignore that byte.
        picture.track->m_colorPrimaries = contradicts ? COLOR_PRIMARIES_ITU2020 : COLOR_PRIMARIES_ITU709;
        (*picture.track->m_colorPrimaries)[7] = 0x0e;

        // The contradiction is reported once, for the primaries. Gamma and coding equations came
        // from the same overruled stream and are removed without a warning of their own.
        EXPECT_EQ(picture.customize().size(), contradicts ? 1u : 0u);
        EXPECT_EQ(picture.descriptor.colorPrimaries(), picture.track->m_colorPrimaries);
        EXPECT_EQ(picture.descriptor.captureGamma().has_value(), !contradicts);
        EXPECT_EQ(picture.descriptor.codingEquations().has_value(), !contradicts);
    }
}

TEST(PictureRules, DefaultLevelsFollowTheDepthOfTheBitstream)
{
    Picture<CDCIEssenceDescriptor> cdci;
    Picture<RGBAEssenceDescriptor> rgba;
    // Has to follow both fixtures, since each of them switches the feature off. Destruction runs
    // in reverse, so the switches are undone in the opposite order.
    const ScopedFeature on(Utilities::Features::INSERT_DEFAULT_VIDEO_LEVELS);

    cdci.format.depth = 10;
    cdci.format.fullRange = true;
    cdci.format.describe(cdci.descriptor);
    // The track claims 8 bits and the stream has 10. That is worth a warning but changes nothing:
    // the full-range white of 1024 - 1 = 1023 stays.
    EXPECT_THAT(cdci.customize(), ElementsAre(testing::HasSubstr(L"component depth is 8 bits, but")));
    EXPECT_EQ(cdci.descriptor.whiteRefLevel(), 1023u);

    // With the levels gone the defaults step in, scaled to the stream's 10 bits: 16 * 4 = 64, 235
    // * 4 = 940 and 224 * 4 + 1 = 897. The track's 8 bits would have given 16, 235 and 225.
    cdci.descriptor.blackRefLevel.clear();
    cdci.descriptor.whiteRefLevel.clear();
    cdci.descriptor.colorRange.clear();
    cdci.customize();
    EXPECT_EQ(cdci.descriptor.blackRefLevel(), 64u);
    EXPECT_EQ(cdci.descriptor.whiteRefLevel(), 940u);
    EXPECT_EQ(cdci.descriptor.colorRange(), 897u);

    // At 12 bits the factor is 16: 16 * 16 = 256 and 235 * 16 = 3760.
    rgba.format.depth = 12;
    rgba.format.describe(rgba.descriptor);
    rgba.descriptor.componentMinRef.clear();
    rgba.descriptor.componentMaxRef.clear();
    rgba.customize();
    EXPECT_EQ(rgba.descriptor.componentMinRef(), 256u);
    EXPECT_EQ(rgba.descriptor.componentMaxRef(), 3760u);

    // The track's RGBA data replace the pair as a whole. They give a maximum only, so the 256 of
    // the previous run is removed instead of standing beside 4095.
    rgba.track->m_rgbaData.emplace().m_componentMaxRef = 4095;
    rgba.customize();
    EXPECT_FALSE(rgba.descriptor.componentMinRef());
    EXPECT_EQ(rgba.descriptor.componentMaxRef(), 4095u);
}

TEST(PictureRules, SomeCodingsHaveARuleOfTheirOwn)
{
    using enum PictureTrackInfo::PictureEssenceEncoding;

    Picture d10;
    d10.track->m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_D10_50;
    d10.descriptor.pictureEssenceCoding("060e2b34.04010101.04010202.01020000"_ul);
    d10.customize();
    EXPECT_EQ(d10.descriptor.pictureEssenceCoding(), "060e2b34.04010103.04010202.01020200"_ul);

    Picture vc3;
    vc3.track->m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_VC3_1235;
    vc3.descriptor.captureGamma(TRANSFER_CHARACTERISTIC_ITU709);
    vc3.customize();
    EXPECT_FALSE(vc3.descriptor.captureGamma());

    Picture proxy;
    proxy.track->m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_H264_800KBPS;
    proxy.track->m_frameLayout = 2;
    proxy.descriptor.frameLayout(0);
    proxy.customize();
    EXPECT_EQ(proxy.descriptor.frameLayout(), 2);

    Picture xavc;
    auto& avc = xavc.metadata.create<AVCSubDescriptor>();
    // The link lets customize() reach the sub-descriptor, as it is handed the picture descriptor
    // alone. The track's maximum bit rate ends up there.
    xavc.descriptor.linkedSubDescriptors.append(avc);
    xavc.track->m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED;
    xavc.track->m_storedWidth = 3840;
    xavc.track->m_storedHeight = 2160;
    xavc.track->m_maxBitRate = 250'060'800;
    xavc.customize();
    EXPECT_EQ(avc.avcMaximumBitrate(), 250'060'800u);
}

// Absent properties are filled in, while the signal standard and the siting are corrected.
// ElementsAre() compares the order too, so moving a rule in the customizer changes this list.
TEST(PictureRules, HDFFillsInWhatIsMissing)
{
    Picture picture(hdf);
    MPEG2VideoDescriptor& descriptor = picture.descriptor;
    descriptor.storedF2Offset.clear();
    descriptor.signalStandard(1);
    descriptor.colorSiting(4);

    const std::wstring rules = L"ARD_ZDF_HDF";
    EXPECT_THAT(picture.customize(),
                ElementsAre(missing(L"StoredF2Offset", rules, L"'0'"),
                            missing(L"ActiveFormatDescriptor", rules, L"'4'"),
                            missing(L"TransferCharacteristic", rules, TRANSFER_CHARACTERISTIC_ITU709.toString()),
                            L"Changing ColorSiting value from '4' in the input file to 0 in order to match the "
                            L"ARD_ZDF_HDF|ARD_ZDF_SDF specification as they have the same meaning.",
                            mismatch(L"SignalStandard", L"1", L"4"), missing(L"ImageStartOffset", rules, L"'0'"),
                            missing(L"ImageEndOffset", rules, L"'0'"), missing(L"PaddingBits", rules, L"'0'")));
    EXPECT_EQ(descriptor.storedF2Offset(), 0);
    EXPECT_EQ(descriptor.activeFormatDescriptor(), 4);
    EXPECT_EQ(descriptor.captureGamma(), TRANSFER_CHARACTERISTIC_ITU709);
    EXPECT_EQ(descriptor.colorSiting(), 0);
    EXPECT_EQ(descriptor.colorRange(), 225u);
    EXPECT_EQ(descriptor.signalStandard(), 4);
    EXPECT_EQ(descriptor.imageEndOffset(), 0u);
    EXPECT_EQ(descriptor.paddingBits(), 0);
}

TEST(PictureRules, SDFChoosesTheActiveFormatByTheAspectRatio)
{
    // The first element is spelled out as a tuple because it gives the braced ones their type. A
    // ratio of 0:1, which HDF refuses, is accepted here and gets the same code 0 as 4:3.
    for (const auto& [width, height, activeFormat] : {std::tuple{16, 9, 4}, {4, 3, 0}, {0, 1, 0}}) {
        Picture picture(sdf);
        picture.track->m_displayAspectRatio = {width, height};
        picture.descriptor.signalStandard.clear();
        picture.customize();
        EXPECT_EQ(picture.descriptor.activeFormatDescriptor(), activeFormat);
        EXPECT_EQ(picture.descriptor.captureGamma(), TRANSFER_CHARACTERISTIC_ITU470_PAL);
        EXPECT_EQ(picture.descriptor.signalStandard(), 1);
    }
}

TEST(PictureRules, RDD9SitesChromaByItsSubsamplingAndGivesFramesNoFieldProperties)
{
    // An absent siting and 255, the code for unknown, both leave the choice to the rule: 0 for a
    // vertical subsampling of 1 and 6 for one of 2.
    for (const std::optional<std::uint8_t> found : {std::optional<std::uint8_t>(), {255}}) {
        for (const auto& [subsampling, siting] : {std::pair{1, 0}, {2, 6}}) {
            Picture picture(xdcam);
            picture.track->m_compressedData->m_verticalSubsampling = subsampling;
            // The permitted GOP length goes with the rate: 15 passes at 30000/1001 and 16 does
            // not, whereas 13 is already refused at the sample track's own rate.
            picture.track->m_editRate = {30000, 1001};
            picture.descriptor.colorSiting(found);
            // A layout of 0 means whole frames, so the second-field offsets proposed for 1080i and
            // any field dominance must be gone afterwards.
            picture.descriptor.frameLayout(0);
            picture.descriptor.maxGOP(15);
            picture.descriptor.bPictureCount(2);
            picture.descriptor.profileAndLevel(0x82);
            picture.descriptor.activeFormatDescriptor(0x14);
            picture.customize();
            EXPECT_EQ(picture.descriptor.colorSiting(), siting);
            EXPECT_EQ(picture.descriptor.paddingBits(), 0);
            EXPECT_EQ(picture.descriptor.activeFormatDescriptor(), 0x14);
            EXPECT_FALSE(picture.descriptor.storedF2Offset() || picture.descriptor.displayF2Offset() ||
                         picture.descriptor.fieldDominance());

            // The statistics grow while the file is written.
            picture.descriptor.maxGOP(16);
            EXPECT_THROW_MESSAGE(picture.customize(), Exceptions::InvalidFormat, L"'16' for property 'MaxGOP'");
        }
    }
}

TEST(PictureRules, RefusesWhatBreaksARule)
{
    using Track = PictureTrackInfo;
    using Descriptor = MPEG2VideoDescriptor;
    const auto against = [](const std::wstring& what, const wchar_t* rules) {
        return L"Value of " + what + L" indicated in the bit stream is not compliant with the " + rules +
               L" specification.";
    };
    // Moves all three sizes at once, so the track stays consistent in itself and it is the signal
    // standard that fails.
    const auto resize = [](Track& track, std::uint32_t width, std::uint32_t height) {
        track.m_storedWidth = track.m_sampledWidth = track.m_displayWidth = width;
        track.m_storedHeight = track.m_sampledHeight = track.m_displayHeight = height;
    };
    const wchar_t *const hd = L"ARD_ZDF_HDF", *const sd = L"ARD_ZDF_SDF", *const rdd = L"SMPTE RDD 9:2013";

    // Each row spoils a fixture that would otherwise pass; rows with empty flags apply without any
    // delivery rules. Numbers in the messages are decimal, so 0x50 reads '80', except for the
    // profile and level. The values given to m_cdciData are siting, black, white and range, in
    // that order.
    const struct {
        ConstraintFlags flags;
        // Gets the track's content and not its pointer, because the customizer keeps the pointer
        // it was built with. Assigning a whole sample track, as one SDF row does, still reaches
        // it.
        std::function<void(Track&, Descriptor&)> spoil;
        std::wstring message;
    } cases[] = {
        // clang-format off
        {{}, [](Track&, Descriptor& d) { d.storedHeight.clear(); }, L"didn't fill GenericPictureEssenceDescriptor::storedHeight"},
        {{}, [](Track&, Descriptor& d) { d.frameLayout.clear(); }, L"FrameLayout is not expected to be NULL."},
        {{}, [](Track& t, Descriptor&) { t.m_fieldDominance = 3; }, L"Unexpected FieldDominance value of 3."},
        {{}, [](Track& t, Descriptor&) { t.m_alphaPremultiplied = true; }, L"alpha pre-multiplied"},
        {hdf, [](Track&, Descriptor& d) { d.displayF2Offset(-1); }, against(L"'-1' for property 'DisplayF2Offset'", hd)},
        {hdf, [](Track& t, Descriptor&) { t.m_displayAspectRatio = 0; }, against(L"'0:1' for AspectRatio", hd)},
        {hdf, [](Track& t, Descriptor&) { t.m_activeFormatDescriptor = 0x50; }, L"'80' for property ActiveFormatDescriptor"},
        {hdf, [](Track&, Descriptor& d) { d.captureGamma(TRANSFER_CHARACTERISTIC_ITU470_PAL); },
         against(L"'" + TRANSFER_CHARACTERISTIC_ITU470_PAL.toString() + L"' for TransferCharacteristic", hd)},
        {hdf, [](Track&, Descriptor& d) { d.colorSiting(6); }, against(L"'6' for property ColorSiting", L"ARD_ZDF_HDF|ARD_ZDF_SDF")},
        {hdf, [](Track& t, Descriptor&) { t.m_cdciData = {{}, 16, 255, 225}; }, against(L"'255' for property 'WhiteReflevel'", hd)},
        {hdf, [](Track&, Descriptor& d) { d.imageStartOffset(8); }, against(L"'8' for property 'ImageStartOffset'", hd)},
        {hdf, [&](Track& t, Descriptor&) { resize(t, 720, 288); }, L"SignalStandard of original input media is not compliant with the ARD_ZDF_HDF or"},
        {hdf, [&](Track& t, Descriptor& d) { resize(t, 4096, 2160); t.m_frameLayout = 0; d.signalStandard(7); },
         against(L"'7' for property SignalStandard", L"ARD_ZDF_HDF or SMPTE RDD 9:2013")},
        {sdf, [](Track& t, Descriptor&) { t.m_displayAspectRatio = {5, 4}; }, against(L"'5:4' for AspectRatio", sd)},
        {sdf, [](Track&, Descriptor& d) { d.activeFormatDescriptor(0x48); }, L"'72' for property ActiveFormatDescriptor"},
        {sdf, [](Track& t, Descriptor&) { t.m_transferCharacteristic = TRANSFER_CHARACTERISTIC_ITU709; }, L"' for TransferCharacteristic"},
        {sdf, [](Track& t, Descriptor&) { t = *samplePictureTrack(1); }, L"SignalStandard of original input media is not compliant with the ARD_ZDF_SDF"},
        {rdd9, [](Track&, Descriptor& d) { d.storedF2Offset(1); }, against(L"'1' for property 'storedF2Offset'", rdd)},
        {rdd9, [](Track&, Descriptor& d) { d.displayF2Offset.clear(); }, L"didn't fill GenericPictureEssenceDescriptor::displayF2Offset"},
        {rdd9, [](Track& t, Descriptor&) { t.m_displayAspectRatio = {4, 3}; }, against(L"'4:3' for AspectRatio", rdd)},
        {rdd9, [](Track& t, Descriptor&) { t.m_cdciData = {1, {}, {}, {}}; }, against(L"'1' for property ColorSiting", L"SMTPE RDD 9:2013")},
        {rdd9, [](Track& t, Descriptor&) { t.m_cdciData = {{}, 0, {}, {}}; }, against(L"'0' for property 'BlackRefLevel'", rdd)},
        {rdd9, [](Track&, Descriptor& d) { d.paddingBits(4); }, against(L"'4' for property 'PaddingBits'", rdd)},
        {rdd9, [](Track&, Descriptor& d) { d.maxGOP(13); }, against(L"'13' for property 'MaxGOP'", rdd)},
        {rdd9, [](Track&, Descriptor& d) { d.bPictureCount(3); }, against(L"'3' for property 'bPictureCount'", rdd)},
        {rdd9, [](Track&, Descriptor& d) { d.profileAndLevel(0x4a); }, against(L"'0x4a' for property 'ProfileAndLevel'", rdd)},
        // clang-format on
    };
    // A fresh fixture for each row keeps one spoiled value from causing the next refusal.
    // Exception types vary, so the base class is expected and the text identifies the rule.
    for (const auto& [flags, spoil, message] : cases) {
        Picture picture(flags);
        spoil(*picture.track, picture.descriptor);
        EXPECT_THROW_MESSAGE(picture.customize(), Exceptions::BaseException, message) << message;
    }
}

} // namespace
