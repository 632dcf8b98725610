/*
 * Checks how an AAF file descriptor is read into picture, sound and data track infos. Descriptors
 * come from create or from the Providers, are adjusted, and go through fillTrackInfo, mostly by
 * way of a helper that starts from an empty track. Tests that call fillTrackInfo directly do so to
 * use a track that already holds values, to see what survives, or to catch a refusal. Labels of
 * audio channels leave by a second output, the TrackMCAData, while the identifiers they give to
 * channels land in the track itself.
 */
#include "AAF/BaseMoravelAssetInfoExtractorImpl.h"

#include "Model/DataTrackInfo.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/Media/Labels.h"
#include "platform/AAF/Descriptors/Providers.h"
#include "platform/MXF/Essence/EssenceAnalyzer.h"
#include "platform/MXF/Types/Factories.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"

#include <Vantrel/Exceptions.h>

#include <functional>

namespace {

using namespace Vantrel;
using namespace Moravel14::Zuvo::Generic::Descriptors;
using namespace MXF::SDK::Types::Literals;
using MXF::SDK::Templates::Rational32;
using MXF::SDK::Types::UniversalLabel;
using MXF::SDK::Types::UUID;
using Vantrel::AAF::BaseMoravelAssetInfoExtractorImpl;
using StoredBox = MXF::SDK::Types::BoundsBox;
namespace Labels = Vantrel::Utilities::EssenceUtilities::Labels;

// Fills a new track, so a field that the descriptor does not give shows its default in the result.
// The caller picks the track class to match or, on purpose, to mismatch the descriptor. Channel
// labels go to a local that is dropped unless the caller passes a place for them.
template <class Track>
Track translated(const FileDescriptor& descriptor, TrackMCAData* mcaData = nullptr)
{
    Track track;
    TrackMCAData ignored;
    BaseMoravelAssetInfoExtractorImpl::fillTrackInfo(track, mcaData ? *mcaData : ignored, descriptor);
    return track;
}

TEST(DescriptorTranslation, TracksWithoutEssenceAreRefusedUntouched)
{
    const auto descriptor = create<CDCIDescriptor>();
    descriptor->storedWidth(1920);
    for (const auto type : {TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND, TrackInfo::ASSETINFO_TRACKTYPE_TIMECODE,
                            TrackInfo::ASSETINFO_TRACKTYPE_UNKNOWN}) {
        PictureTrackInfo track;
        // The object stays a PictureTrackInfo and just this field changes, so the refusal must go
        // by the stored type and not by the C++ class.
        track.m_trackType = type;
        TrackMCAData mcaData;
        EXPECT_THROW_MESSAGE(BaseMoravelAssetInfoExtractorImpl::fillTrackInfo(track, mcaData, *descriptor),
                             Exceptions::InvalidFormat, L"Track type is not supported.");
        // The descriptor says 1920. A zero here shows that the type is checked before anything is
        // written to the track.
        EXPECT_EQ(track.m_storedWidth, 0u);
    }
}

TEST(DescriptorTranslation, EssenceLevelFields)
{
    const struct {
        Rational32 stored;
        Rational32 expected;
    } rates[] = {{{0, 0}, {0, 1}}, {{50, 2}, {25, 1}}, {{30000, -1001}, {-30000, 1001}}};
    for (const auto& [stored, expected] : rates) {
        const auto descriptor = create<GenericDataEssenceDescriptor>();
        descriptor->sampleRate(stored);
        const auto track = translated<DataTrackInfo>(*descriptor);
        // The parts are compared one by one to see the stored form itself, whatever the equality
        // of rationals makes of 50/2 and 25/1.
        EXPECT_EQ(track.m_sampleRate.numerator(), expected.numerator());
        EXPECT_EQ(track.m_sampleRate.denominator(), expected.denominator());
    }

    // A descriptor without a container GUID drops the one that the track held; one without a name keeps the name.
    DataTrackInfo track;
    track.m_mediaContainer = L"kept";
    track.m_mediaContainerGUID = MXF::SDK::Types::Factories::UID::generateUUID();
    track.m_mediaFile = L"/media/old.mxf";
    auto descriptor = create<GenericDataEssenceDescriptor>();
    // An empty locator counts as no name at all, so the path set above must survive it.
    addLocator(*descriptor, L"");
    TrackMCAData mcaData;
    BaseMoravelAssetInfoExtractorImpl::fillTrackInfo(track, mcaData, *descriptor);
    EXPECT_EQ(track.m_mediaContainer, L"kept");
    EXPECT_FALSE(track.m_mediaContainerGUID);
    EXPECT_EQ(track.m_mediaFile, L"/media/old.mxf");
    EXPECT_FALSE(BaseMoravelAssetInfoExtractorImpl::extractDescriptorContainerGUID(*descriptor));

    const UUID guid = MXF::SDK::Types::Factories::UID::generateUUID();
    descriptor = create<GenericDataEssenceDescriptor>();
    descriptor->zuvoMediaContainer(L"Plug-in media");
    descriptor->zuvoMediaContainerGUID(guid);
    addLocator(*descriptor, L"file:///media/Clip%2001/V%C3%A4.mxf");
    // Fills the same track a second time, so the name, the GUID and the path must now replace what
    // the first fill left.
    BaseMoravelAssetInfoExtractorImpl::fillTrackInfo(track, mcaData, *descriptor);
    EXPECT_EQ(track.m_mediaContainer, L"Plug-in media");
    EXPECT_EQ(track.m_mediaContainerGUID, guid);
    EXPECT_EQ(track.m_mediaFile, L"/media/Clip 01/V\u00e4.mxf");
    EXPECT_EQ(*BaseMoravelAssetInfoExtractorImpl::extractDescriptorContainerGUID(*descriptor), guid);
}

TEST(DescriptorTranslation, GenericPictureFields)
{
    const auto descriptor = create<CDCIDescriptor>();
    descriptor->storedWidth(1920);
    descriptor->storedHeight(540);
    // The sampled height is left out on purpose, as is the active height. The first reads back as
    // 0, the second as an empty optional.
    descriptor->sampledWidth(1920);
    descriptor->displayHeight(540);
    descriptor->displayYOffset(4);
    descriptor->activeWidth(1440);
    descriptor->frameLayout(1);
    descriptor->videoLineMap.assign({21, 584});
    descriptor->signalStandard(4);
    descriptor->fieldDominance(1);
    descriptor->activeFormatDescriptor(0x4a);
    descriptor->zuvoAlphaPremultiplied(true);
    descriptor->appendAlternativeCenterCut("060e2b34.04010101.04010101.01010000"_ul);
    descriptor->codingEquations("060e2b34.04010101.04010101.02020000"_ul);
    // A box is given as x, y, width and height, each a fraction: the width is 1920/2 = 960 and the
    // height 540, and 960/540 reduces to 16/9.
    descriptor->zuvoValidBox(StoredBox{{0, 1}, {0, 1}, {1920, 2}, {540, 1}});
    // The y position of 0/0 has no value, which makes the whole box unusable even though its width
    // and height are good.
    descriptor->zuvoEssenceBox(StoredBox{{0, 1}, {0, 0}, {16, 9}, {1, 1}});
    // Contradicts the valid box above, so that the test can tell which of the two sources the
    // aspect ratio is taken from.
    descriptor->aspectRatio(Rational32(4, 3));

    // Has to exist before the translation, since the warnings checked below are logged during it.
    TestSupport::LogCapture log;
    const auto track = translated<PictureTrackInfo>(*descriptor);
    EXPECT_EQ(track.m_storedWidth, 1920u);
    EXPECT_EQ(track.m_storedHeight, 540u);
    EXPECT_EQ(track.m_sampledWidth, 1920u);
    EXPECT_EQ(track.m_sampledHeight, 0u);
    EXPECT_EQ(track.m_displayHeight, 540u);
    EXPECT_EQ(track.m_displayYOffset, 4);
    EXPECT_EQ(track.m_activeWidth, 1440u);
    EXPECT_FALSE(track.m_activeHeight);
    EXPECT_EQ(track.m_frameLayout, 1);
    EXPECT_EQ(track.m_videoLineMap, (std::array<std::int32_t, 2>{21, 584}));
    EXPECT_EQ(track.m_signalStandard, 4);
    EXPECT_EQ(track.m_fieldDominance, 1);
    EXPECT_EQ(track.m_activeFormatDescriptor, 0x4a);
    EXPECT_EQ(track.m_alphaPremultiplied, true);
    EXPECT_EQ(track.m_alternativeCenterCuts.size(), 1u);
    EXPECT_EQ(track.m_codingEquations, "060e2b34.04010101.04010101.02020000"_ul);
    EXPECT_FALSE(track.m_transferCharacteristic);

    // The valid box is 960 by 540: the framing boxes win over the stated 4:3.
    ASSERT_TRUE(track.m_validBox);
    EXPECT_EQ(track.m_validBox->m_width, Rational32(960));
    EXPECT_EQ(track.m_displayAspectRatio, Rational32(16, 9));
    // Overruling the stated ratio is not silent: the warning gives both values, so a reader of the
    // log can see the conflict.
    EXPECT_TRUE(log.contains(Kiv::Log::Level::Warn, L"says 4/3 but interpretation of the image aspect ratio based on "
                                                    L"the Zuvo Framing Boxes is indicating 16/9."));
    // A box that cannot be used is left out with a warning and does not fail the translation.
    EXPECT_FALSE(track.m_essenceBox);
    EXPECT_TRUE(log.contains(Kiv::Log::Level::Warn, L"Invalid input EssenceBoxfound with the following values: "
                                                    L"Width : 16/9Height: 1/1PositionX: 0/1PositionY: 0/0"));
    EXPECT_FALSE(track.m_sourceBox);
}

TEST(DescriptorTranslation, CDCIAndMPEGVideoLevels)
{
    auto descriptor = create<MPEGVideoDescriptor>();
    descriptor->componentDepth(10);
    descriptor->horizontalSubsampling(2);
    // A depth of zero means that there is no alpha, so the track's optional stays empty and does
    // not hold 0.
    descriptor->alphaSampleDepth(0);
    descriptor->bitRate(50'000'000);
    auto track = translated<PictureTrackInfo>(*descriptor);
    // The arguments are color model, depth, horizontal and vertical subsampling. The descriptor
    // gives no vertical value, which reads as 1.
    EXPECT_EQ(track.m_compressedData, CompressedData(COLORMODEL_YUV, 10, 2, 1));
    EXPECT_FALSE(track.m_alphaSampleDepth);
    // Without reference levels there is nothing to store, so the CDCI part is not created at all.
    EXPECT_FALSE(track.m_cdciData);
    EXPECT_EQ(track.m_videoBitRate, 50'000'000u);

    // The same descriptor is extended and translated into a new track, so the differences below
    // come from these four settings.
    descriptor->verticalSubsampling(2);
    descriptor->alphaSampleDepth(8);
    descriptor->blackRefLevel(64);
    descriptor->whiteRefLevel(940);
    track = translated<PictureTrackInfo>(*descriptor);
    EXPECT_EQ(track.m_compressedData->m_verticalSubsampling, 2u);
    EXPECT_EQ(track.m_alphaSampleDepth, 8u);
    ASSERT_TRUE(track.m_cdciData);
    EXPECT_EQ(track.m_cdciData->m_blackRefLevel, 64u);
    EXPECT_EQ(track.m_cdciData->m_whiteRefLevel, 940u);
    // The color range was not given, and having the black and white levels must not make one up.
    EXPECT_FALSE(track.m_cdciData->m_colorRange);
}

TEST(DescriptorTranslation, RGBAPixelLayouts)
{
    // Fills the layout from its first slot on, one code and depth per component, and leaves the
    // later slots as the default has them.
    const auto layoutOf = [](std::initializer_list<std::pair<char, int>> components) {
        RGBALayout layout;
        std::size_t i = 0;
        for (const auto& [code, depth] : components)
            layout.set(i++, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(depth));
        return layout;
    };
    const auto describe = [](const RGBALayout& layout) {
        const auto descriptor = create<RGBADescriptor>();
        descriptor->pixelLayout(layout);
        // Every layout gets the same two levels, so a case can show whether they end up in the
        // RGBA or in the CDCI part of the track.
        descriptor->componentMinRef(64);
        descriptor->componentMaxRef(940);
        return translated<PictureTrackInfo>(*descriptor);
    };

    auto track = describe(layoutOf({{'R', 8}, {'G', 8}, {'B', 8}, {'A', 8}}));
    EXPECT_EQ(track.m_compressedData, CompressedData(COLORMODEL_RGB, 8, 1, 1));
    // The depth of the A component goes to its own field and does not count towards the color
    // depth.
    EXPECT_EQ(track.m_alphaSampleDepth, 8u);
    EXPECT_TRUE(track.m_rgbaData);

    // An empty layout is accepted: the color model is unknown and the depth 0, while the
    // subsampling still reads as 1 by 1.
    track = describe(RGBALayout());
    EXPECT_EQ(track.m_compressedData, CompressedData(COLORMODEL_UNKNOWN, 0, 1, 1));

    // The component codes decide, not the class of the descriptor. This RGBADescriptor is read as
    // YUV, and its minimum and maximum become the black and white levels of the CDCI part.
    track = describe(layoutOf({{'Y', 10}, {'U', 10}, {'V', 10}}));
    EXPECT_EQ(track.m_compressedData, CompressedData(COLORMODEL_YUV, 10, 1, 1));
    EXPECT_FALSE(track.m_rgbaData);
    ASSERT_TRUE(track.m_cdciData);
    EXPECT_EQ(track.m_cdciData->m_blackRefLevel, 64u);
    EXPECT_EQ(track.m_cdciData->m_whiteRefLevel, 940u);

    track = describe(layoutOf({{'\xD8', 12}, {'\xD9', 12}, {'\xDA', 12}}));
    EXPECT_EQ(track.m_compressedData, CompressedData(COLORMODEL_XYZ, 12, 1, 1));

    // The track has one depth for its color components, so 10, 10 and 8 cannot be represented and
    // are refused. XYZ layouts are held to the same rule but report it in words of their own.
    EXPECT_THROW_MESSAGE(describe(layoutOf({{'R', 10}, {'G', 10}, {'B', 8}})), Exceptions::InvalidFormat,
                         L"RGBALayout with components having different depths is not supported.");
    EXPECT_THROW_MESSAGE(describe(layoutOf({{'\xD8', 12}, {'\xD9', 10}, {'\xDA', 12}})), Exceptions::InvalidFormat,
                         L"XYZ Color Layout with components having different depths is not supported.");
}

TEST(DescriptorTranslation, PictureEssenceEncodingFromLabelsClassesAndVCIDs)
{
    using Make = std::function<Providers::PictureDescriptor_ptr()>;
    using MXF::SDK::GenericContainer::containerLabel;
    // Wraps a maker and sets the VCID on what it returns, so a row can reuse a maker and vary just
    // the id. The inner lambda copies its captures, because it runs long after this call's
    // arguments are gone.
    const auto withVCID = [](Make make, std::uint32_t vcid) {
        return [=] {
            auto descriptor = make();
            descriptor->zuvoVCID(vcid);
            return descriptor;
        };
    };
    // Builds a plain CDCI descriptor that has nothing but a container and perhaps a VCID to go by.
    // A vcid of 0 means that none is set, as in the ProRes row, which must then fail for want of a
    // coding label.
    const auto inContainer = [](const UniversalLabel& container, std::uint32_t vcid) {
        return [=] {
            Providers::PictureDescriptor_ptr descriptor = create<CDCIDescriptor>();
            descriptor->essenceContainer(container);
            if (vcid)
                descriptor->zuvoVCID(vcid);
            return descriptor;
        };
    };
    const Make vc3 = [] { return Providers::VC3DescriptorProvider(25, false); };
    // Profile, level and picture size stay fixed, so the bit rate alone separates the two rows
    // without a VCID: 50,000,000 is recognized as XDCAM-HD 50, while 40,000,000 falls back to the
    // long GOP encoding of the label.
    const auto mpeg2At = [](std::uint32_t bitRate) -> Make {
        return [=] {
            return Providers::MPEG2LGOPDescriptorProvider(25, Providers::MPEG2Profile::Profile422,
                                                          Providers::MPEG2Level::High, bitRate, {1920, 540, 1});
        };
    };
    // Also serves the rows with a VCID, where the id wins over the bit rate: with 4080 the same 50
    // Mbps descriptor becomes XDCAM-EX 35, and an id that is not accepted fails where the label
    // would have sufficed.
    const Make xdcam = mpeg2At(50'000'000);
    const Make proxy = [] { return Providers::H264ProxyDescriptorProvider(25, 2'000'000, {1920, 1080, 0}, 3477); };
    const UniversalLabel j2kContainer = containerLabel(0x0D, 0x0C, 0x06);
    const UniversalLabel proResContainer = containerLabel(0x0D, 0x1C, 0x01);

    const struct {
        const char* name;
        // Makers and not finished descriptors, so each one is built inside the loop, under the
        // trace that names its row.
        Make make;
        const wchar_t* expected; ///< The encoding, or the failure's message.
    } cases[] = {
        {"VC-3 by VCID", withVCID(vc3, 1237), L"VC-3 1237"},
        {"VC-3 1256 by VCID", withVCID(vc3, 1256), L"VC-3 1256"},
        {"VC-3 without a resolution", withVCID(vc3, 1239), L"Unexpected VC-3 resolution ID: 1239."},
        {"H.264 proxy", proxy, L"H.264 2 Mbps"},
        {"H.264 proxy 3491", withVCID(proxy, 3491), L"H.264 1500 kbps"},
        {"XDCAM-EX by VCID", withVCID(xdcam, 4080), L"XDCAM-EX 35"},
        {"MPEG-2 of an excluded VCID", withVCID(xdcam, 4010), L"VCID 4010 was not expected."},
        {"MPEG-2 of an unknown VCID", withVCID(xdcam, 5000), L"VCID 5000 was not expected."},
        // Without a VCID the samples and the bit rate tell the XDCAM variant of the label's encoding.
        {"XDCAM by label and bit rate", xdcam, L"XDCAM-HD 50"},
        {"MPEG-2 long GOP by label", mpeg2At(40'000'000), L"MPEG-2 4:2:2 Profile High Level Long-GOP"},
        {"J2K HD by VCID", inContainer(j2kContainer, 560), L"J2K HD"},
        {"J2K SD by VCID", inContainer(j2kContainer, 566), L"J2K SD"},
        {"J2K of an unknown VCID", inContainer(j2kContainer, 600), L"VCID 600 was not expected for J2K"},
        {"ProRes without label", inContainer(proResContainer, 0),
         L"Unexpected NULL picture essence coding label in "
         L"ProRes media."},
        {"JFIF 10:1", [] { return Providers::JFIFDescriptorProvider(25, Providers::JFIFClass::Ratio10To1, 0); },
         L"JFIF 10:1"},
        {"DV by container",
         [] {
             auto descriptor = Providers::DVDescriptorProvider(25, Providers::DVClass::DVBased50);
             // Takes away the coding label that would otherwise answer first, so that the
             // container has to identify the encoding.
             descriptor->pictureEssenceCoding(std::nullopt);
             return descriptor;
         },
         L"DV-based 50"},
        {"AVC-Intra with eight slices",
         [] {
             // AVCSubDescriptorGivesTheBitRates asks another provider for the same class and
             // picture size and must get AVC-Intra 100, so neither of those can be what tells the
             // two encodings apart.
             return Providers::XAVCIntraDescriptorProvider(25, Providers::AVCIntraClass::Class100, {1920, 540, 1});
         },
         L"XAVC-Intra 100"},
        {"uncoded", [] { return Providers::QvxUncompressedDescriptorProvider(25, true); },
         L"QvxUncompressed Standard Format"},
    };
    for (const auto& [name, make, expected] : cases) {
        SCOPED_TRACE(name);
        const auto descriptor = make();
        PictureTrackInfo track;
        TrackMCAData mcaData;
        // Nothing marks a row as success or failure. A row that should fail but returns does not
        // match its message, and one that should succeed but throws InvalidValue does not contain
        // its encoding's name, so both mistakes are caught. Exceptions outside that type leave the
        // loop and fail the test.
        try {
            BaseMoravelAssetInfoExtractorImpl::fillTrackInfo(track, mcaData, *descriptor);
            EXPECT_EQ(std::wstring(Kiv::Basic::enumToWString(track.m_pictureEssenceEncoding)), expected);
        } catch (const Exceptions::InvalidValue& failure) {
            EXPECT_PRED_FORMAT2(::testing::IsSubstring, std::wstring(expected), std::wstring(failure.message()));
        }
    }
}

TEST(DescriptorTranslation, AVCSubDescriptorGivesTheBitRates)
{
    const auto descriptor =
        Providers::AVCIntraDescriptorProvider(25, Providers::AVCIntraClass::Class100, {1920, 540, 1});
    // Refers to the sub-descriptor that the provider has already attached, so the rates set here
    // are the ones that the translation reads.
    auto& avc = *firstSubDescriptor<AVCSubDescriptor>(*descriptor);
    avc.avcAverageBitrate(111'000'000);
    avc.avcMaximumBitrate(113'000'000);
    // A second sub-descriptor with an absurd rate of 1. If the last one won, or the values were
    // summed, the average below would differ from 111,000,000.
    addSubDescriptor<AVCSubDescriptor>(*descriptor).avcAverageBitrate(1);
    const auto track = translated<PictureTrackInfo>(*descriptor);
    EXPECT_EQ(std::wstring(Kiv::Basic::enumToWString(track.m_pictureEssenceEncoding)), L"AVC-Intra 100");
    // The average becomes the track's bit rate, and the maximum has a field of its own.
    EXPECT_EQ(track.m_videoBitRate, 111'000'000u);
    EXPECT_EQ(track.m_maxBitRate, 113'000'000u);
}

TEST(DescriptorTranslation, SoundWrappingAndEncoding)
{
    using MXF::SDK::GenericContainer::containerLabel;
    const UniversalLabel d10Container = Labels::MXF_GC_SMPTE_D_10_Mappings_UL;
    UniversalLabel laterVersion = Labels::SMPTE382_UNCOMPRESSED_SOUND_ESSENCE_CODING_UL;
    // The eighth byte of a SMPTE label is the version of the registry. A label that differs there
    // alone names the same coding, so the comparison has to pass over it.
    laterVersion[7] = 0x0d;
    // Gives the plain base class, so that the container and the coding label are all there is to
    // decide the wrapping.
    const auto generic = [](std::optional<UniversalLabel> container, std::optional<UniversalLabel> coding,
                            std::uint32_t bits) -> std::shared_ptr<GenericSoundEssenceDescriptor> {
        auto descriptor = create<GenericSoundEssenceDescriptor>();
        descriptor->essenceContainer(container);
        descriptor->soundEssenceCompression(coding);
        descriptor->quantizationBits(bits);
        return descriptor;
    };
    // Overwrites container, coding and bits on a descriptor of a given class. An empty optional
    // clears what the provider may have set, so no label is left over to influence the result. The
    // descriptor passed in is itself changed, not a copy.
    const auto ofClass = [](std::shared_ptr<GenericSoundEssenceDescriptor> descriptor,
                            std::optional<UniversalLabel> container, std::optional<UniversalLabel> coding,
                            std::uint32_t bits) {
        descriptor->essenceContainer(container);
        descriptor->soundEssenceCompression(coding);
        descriptor->quantizationBits(bits);
        return descriptor;
    };
    // Makes a new descriptor for each row, because ofClass alters the one it is given.
    const auto aes3 = [] { return Providers::AES3DescriptorProvider(48000, 24, 2); };

    // The rows show what takes precedence. A D-10 container means ST 331 for a plain descriptor
    // but not for an AES3 one, whose class decides. The A-law label reads as uncompressed at 16
    // bits and as unknown at 8. An MPEG audio descriptor without a coding is taken for Layer II.
    const struct {
        const char* name;
        std::shared_ptr<GenericSoundEssenceDescriptor> descriptor;
        const wchar_t* wrapping;
        const wchar_t* encoding;
    } cases[] = {
        {"no coding", generic(containerLabel(0x01, 0x06, 0x01), std::nullopt, 24), L"Wave ST 382", L"Uncompressed"},
        {"ST 382 of a later version", generic(std::nullopt, laterVersion, 24), L"Wave ST 382", L"Uncompressed"},
        {"AIFF", generic(std::nullopt, Labels::AIFF_UNCOMPRESSED_SOUND_CODING, 24), L"Wave ST 382",
         L"Uncompressed AIFF"},
        {"AES3 descriptor", aes3(), L"AES-3 ST 382", L"Uncompressed"},
        {"D-10 container", generic(d10Container, std::nullopt, 24), L"AES-3 ST 331", L"Uncompressed"},
        {"AES3 in D-10", ofClass(aes3(), d10Container, std::nullopt, 24), L"AES-3 ST 382", L"Uncompressed"},
        {"Dolby E", ofClass(aes3(), std::nullopt, Labels::DOLBY_E_SOUND_ESSENCE_CODING, 24), L"AES-3 ST 382",
         L"Dolby E"},
        {"A-law of 16 bits",
         ofClass(Providers::PCMDescriptorProvider(48000, 16, 1), std::nullopt, Labels::ALAW_CODED_AUDIO_DEFAULT, 16),
         L"Wave ST 382", L"Uncompressed"},
        {"A-law of 8 bits",
         ofClass(Providers::PCMDescriptorProvider(48000, 8, 1), std::nullopt, Labels::ALAW_CODED_AUDIO_DEFAULT, 8),
         L"Unknown", L"Unknown"},
        {"Layer III", generic(std::nullopt, Labels::MPEG1_LAYER3_SOUND_ESSENCE_CODING, 0), L"MPEG ST 381-2",
         L"MPEG-1 Layer III"},
        {"MPEG audio without coding", create<MPEGAudioDescriptor>(), L"MPEG ST 381-2", L"MPEG-1 Layer II"},
        {"MPEG audio of an unknown coding",
         ofClass(create<MPEGAudioDescriptor>(), std::nullopt, "060e2b34.04010101.0f000000.00000000"_ul, 0), L"Unknown",
         L"Unknown"},
    };
    for (const auto& [name, descriptor, wrapping, encoding] : cases) {
        SCOPED_TRACE(name);
        // Sound that cannot be identified does not throw, unlike a picture with an unexpected
        // VCID: wrapping and encoding both come back as Unknown.
        const auto track = translated<SoundTrackInfo>(*descriptor);
        EXPECT_EQ(std::wstring(Kiv::Basic::enumToWString(track.m_soundEssenceWrapping)), wrapping);
        EXPECT_EQ(std::wstring(Kiv::Basic::enumToWString(track.m_soundEssenceEncoding)), encoding);
    }
}

TEST(DescriptorTranslation, SoundSideData)
{
    auto aes3 = Providers::AES3DescriptorProvider(48000, 24, 2);
    auto track = translated<SoundTrackInfo>(*aes3);
    EXPECT_EQ(track.m_channelsCount, 2u);
    EXPECT_EQ(track.m_quantizationBits, 24u);
    EXPECT_EQ(track.m_audioSamplingRate, Rational32(48000));
    ASSERT_TRUE(track.m_waveData);
    // One sample of both channels takes 2 * 24 / 8 = 6 bytes.
    EXPECT_EQ(track.m_waveData->m_blockAlign, 6);
    // The AES3 class alone is not enough. The part appears once the descriptor carries channel
    // status, as it does below.
    EXPECT_FALSE(track.m_aes3Data);

    // The provider made an AES3 descriptor, which is what makes this cast valid. The reference
    // reaches into the descriptor, so the next translation sees the modes.
    auto& modes = static_cast<AES3AudioEssenceDescriptor&>(*aes3).channelStatusMode;
    modes.assign({1, 2});
    track = translated<SoundTrackInfo>(*aes3);
    ASSERT_TRUE(track.m_aes3Data);
    EXPECT_EQ(track.m_aes3Data->m_channelStatusModeVector, (std::vector<std::uint8_t>{1, 2}));
    // The fixed status data was not given and stays empty next to the modes.
    EXPECT_TRUE(track.m_aes3Data->m_fixedChannelStatusDataVector.empty());

    const auto mpeg = create<MPEGAudioDescriptor>();
    track = translated<SoundTrackInfo>(*mpeg);
    ASSERT_TRUE(track.m_mpegAudioData);
    // For MPEG audio the part is created even when the descriptor gives no bitrate, which then
    // reads as 0.
    EXPECT_EQ(track.m_mpegAudioData->m_mpegAudioBitrate, 0u);
}

TEST(DescriptorTranslation, MCALabelsIdentifyTheChannels)
{
    const UUID left = MXF::SDK::Types::Factories::UID::generateUUID();
    const UUID right = MXF::SDK::Types::Factories::UID::generateUUID();
    // Attaches labels for a left and a right channel and one for the group they form. The right
    // label has channel id 2 throughout; the left one's id is up to the caller and may be missing
    // or out of range.
    const auto labelled = [&](std::uint32_t channels, std::optional<std::uint32_t> firstID) {
        auto descriptor = Providers::PCMDescriptorProvider(48000, 24, channels);
        auto& first = addSubDescriptor<AudioChannelLabelSubDescriptor>(*descriptor);
        first.mcaLinkID(left);
        first.mcaTagSymbol(L"chL");
        first.mcaChannelID(firstID);
        first.rfc5646SpokenLanguage("de");
        auto& second = addSubDescriptor<AudioChannelLabelSubDescriptor>(*descriptor);
        second.mcaLinkID(right);
        second.mcaTagSymbol(L"chR");
        second.mcaChannelID(2);
        addSubDescriptor<SoundfieldGroupLabelSubDescriptor>(*descriptor).mcaTagSymbol(L"sgST");
        return descriptor;
    };

    TrackMCAData mcaData;
    auto track = translated<SoundTrackInfo>(*labelled(2, 1), &mcaData);
    ASSERT_EQ(track.m_channelData.size(), 2u);
    // Channel ids count from one, so id 1 belongs to entry 0 and id 2 to entry 1.
    EXPECT_EQ(track.m_channelData[0].channelUUID, left);
    EXPECT_EQ(track.m_channelData[1].channelUUID, right);
    ASSERT_EQ(mcaData.audioChannels.size(), 2u);
    EXPECT_EQ(mcaData.audioChannels[0]->m_mcaTagSymbol, L"chL");
    EXPECT_EQ(mcaData.audioChannels[0]->m_rfc5646SpokenLanguage, L"de");
    // The group label is collected separately and takes no entry among the channels.
    EXPECT_EQ(mcaData.soundfieldGroups.size(), 1u);

    track = translated<SoundTrackInfo>(*labelled(4, std::nullopt));
    ASSERT_EQ(track.m_channelData.size(), 4u);
    // The left label has no id here and still finds the first channel.
    EXPECT_EQ(track.m_channelData[0].channelUUID, left);
    // Channels 3 and 4 have no label. They are given identifiers all the same, and these must
    // differ, or the two could not be told apart.
    EXPECT_NE(track.m_channelData[2].channelUUID, track.m_channelData[3].channelUUID);

    // A channel id beyond the channels names none of them.
    track = translated<SoundTrackInfo>(*labelled(2, 7));
    // Id 7 would be entry 6 of 2. The label is passed over, and the first channel must not fall
    // back to it.
    EXPECT_NE(track.m_channelData[0].channelUUID, left);

    auto grouped = Providers::PCMDescriptorProvider(48000, 24, 3);
    addSubDescriptor<SoundfieldGroupLabelSubDescriptor>(*grouped).mcaLinkID(left);
    track = translated<SoundTrackInfo>(*grouped);
    // A group label is enough to have the channels listed, one entry for each of the three, but
    // its link id belongs to the group and must not turn up on a channel.
    ASSERT_EQ(track.m_channelData.size(), 3u);
    EXPECT_NE(track.m_channelData[0].channelUUID, left);

    SoundTrackInfo unlabelled;
    // Five entries against the descriptor's two channels: without any label the list is left as it
    // was, neither resized nor refilled.
    unlabelled.m_channelData.resize(5);
    TrackMCAData none;
    BaseMoravelAssetInfoExtractorImpl::fillTrackInfo(unlabelled, none, *Providers::PCMDescriptorProvider(48000, 24, 2));
    EXPECT_EQ(unlabelled.m_channelData.size(), 5u);
    EXPECT_TRUE(none.empty());
}

TEST(DescriptorTranslation, DataFamilies)
{
    EXPECT_EQ(translated<DataTrackInfo>(*Providers::DataDescriptorProvider(25, Providers::DataKind::ANC))
                  .m_dataEssenceEncodingFamily,
              DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC);
    EXPECT_EQ(translated<DataTrackInfo>(*Providers::DataDescriptorProvider(25, Providers::DataKind::VBI))
                  .m_dataEssenceEncodingFamily,
              DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_VBI);
    // A plain data descriptor is accepted with an unknown family. Reading tolerates this, whereas
    // AAFDescriptorCreator refuses to write such a track.
    EXPECT_EQ(translated<DataTrackInfo>(*create<GenericDataEssenceDescriptor>()).m_dataEssenceEncodingFamily,
              DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_UNKNOWN);

    // A descriptor of another kind gives only what every file descriptor has.
    const auto multiple = create<MultipleDescriptor>();
    multiple->sampleRate(25);
    const auto picture = translated<PictureTrackInfo>(*multiple);
    EXPECT_EQ(picture.m_sampleRate, Rational32(25));
    // No picture data could be read, so the optional stays empty and is not filled with zeros.
    EXPECT_FALSE(picture.m_compressedData);
    // A picture descriptor read into a sound track is no error either: the shared sample rate is
    // taken over, and the sound fields keep their defaults.
    const auto sound = translated<SoundTrackInfo>(*Providers::VC3DescriptorProvider(25, false));
    EXPECT_EQ(sound.m_channelsCount, 0u);
    EXPECT_EQ(sound.m_sampleRate, Rational32(25));
}

} // namespace
