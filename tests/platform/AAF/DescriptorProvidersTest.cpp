/*
 * Checks the descriptors that the providers build and how MediaInfoComputeVisitor sorts
 * descriptors into families. The first test calls each provider, compares its container and coding
 * labels with a table, and passes the same descriptor to the visitor, so that writing and
 * classifying are held to agree. The second fills a bare picture descriptor by hand with a coding,
 * a VCID or a container, to show which of them settles the family when others are absent.
 */
#include "platform/AAF/Descriptors/MediaInfo.h"
#include "platform/AAF/Descriptors/Providers.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"

#include <gtest/gtest.h>

#include <functional>

namespace Moravel14::Zuvo::Generic::Descriptors {
namespace {

using namespace Providers;
using Family = MediaInfoComputeVisitor::Family;
using MXF::SDK::Types::equalIgnoringVersion;

constexpr Rational32 pal{25, 1};
// The rate is kept as an exact ratio, since 30000/1001, about 29.97, has no finite decimal form.
constexpr Rational32 ntsc{30000, 1001};
constexpr Rational32 audio{48000, 1};

// Picture and sound descriptors keep their coding under different properties, and this brings both
// to one optional. It is empty for a descriptor of another kind, such as data, and also when the
// property itself is not set.
std::optional<UniversalLabel> codingOf(const FileDescriptor& descriptor)
{
    if (const auto* picture = dynamic_cast<const GenericPictureEssenceDescriptor*>(&descriptor))
        return picture->pictureEssenceCoding();
    if (const auto* sound = dynamic_cast<const GenericSoundEssenceDescriptor*>(&descriptor))
        return sound->soundEssenceCompression();
    return std::nullopt;
}

// Each row is a provider call with the labels and family expected of it. Several rows share a
// container label and differ in their coding, as the AVC rows do, while AES3 and Dolby E share
// both container and family, so the coding alone tells them apart.
TEST(DescriptorProviders, GiveTheRegisteredLabelsOfTheirFamilyAndAreClassedAsIt)
{
    // The labels as the SMPTE registers have them; the version byte does not count. Dolby E is carried in AES3 samples.
    const struct {
        const char* name;
        // The call is stored and not made in the table, so that it runs inside the row's trace and
        // a failure names the row.
        std::function<std::shared_ptr<FileDescriptor>()> provide;
        UniversalLabel container;
        // Left empty where the row makes no statement about the coding; the check below is then
        // skipped.
        std::optional<UniversalLabel> coding;
        Family family;
    } cases[] = {
        {"ANC", [] { return DataDescriptorProvider(pal, DataKind::ANC); }, "060e2b34.04010109.0d010301.020e0000"_ul,
         std::nullopt, Family::ANC},
        {"VBI", [] { return DataDescriptorProvider(pal, DataKind::VBI); }, "060e2b34.04010109.0d010301.020d0000"_ul,
         std::nullopt, Family::VBI},
        {"PCM", [] { return PCMDescriptorProvider(audio, 24, 2); }, "060e2b34.04010101.0d010301.02060200"_ul,
         std::nullopt, Family::PCM},
        {"AES3", [] { return AES3DescriptorProvider(audio, 24, 2); }, "060e2b34.04010101.0d010301.02060400"_ul,
         std::nullopt, Family::PCM},
        {"Dolby E", [] { return AES3DolbyEDescriptorProvider(audio, 24, 2); }, "060e2b34.04010101.0d010301.02060400"_ul,
         "060e2b34.04010101.04020202.03021c00"_ul, Family::PCM},
        {"Layer II", [] { return MPEG1Layer2DescriptorProvider(audio, 192, 2); },
         "060e2b34.04010102.0d010301.02044001"_ul, "060e2b34.04010101.04020202.03020500"_ul, Family::MPEG1Layer2},
        {"AVC-Intra 100 1080i25",
         [] {
             // The interlaced rows give the height of one field, here 540 lines for a picture of
             // 1080.
             return AVCIntraDescriptorProvider(pal, AVCIntraClass::Class100, {1920, 540, 1});
         },
         "060e2b34.0401010a.0d010301.02106001"_ul, "060e2b34.0401010a.04010202.01323102"_ul, Family::AVC},
        {"AVC-Intra 50 720p50",
         [] {
             // A progressive row gives the full frame height, 720 lines, and its rate counts whole
             // frames.
             return AVCIntraDescriptorProvider({50, 1}, AVCIntraClass::Class50, {1280, 720, 0});
         },
         "060e2b34.0401010a.0d010301.02106001"_ul, "060e2b34.0401010a.04010202.01322109"_ul, Family::AVC},
        {"AVC long-GOP", [] { return AVCLongDescriptorProvider(pal); }, "060e2b34.0401010a.0d010301.02106001"_ul,
         "060e2b34.0401010d.04010202.01314001"_ul, Family::AVC},
        {"D-10 50 525", [] { return D10DescriptorProvider(ntsc, 50'000'000); },
         "060e2b34.04010101.0d010301.02010201"_ul, "060e2b34.04010101.04010202.01020102"_ul, Family::D10},
        {"XDCAM-HD 50",
         [] {
             // One field of 544 lines makes 1088 for the frame, the 1080 visible lines rounded up
             // to whole macroblocks of 16.
             return MPEG2LGOPDescriptorProvider(pal, MPEG2Profile::Profile422, MPEG2Level::High, 50'000'000,
                                                {1920, 544, 1});
         },
         "060e2b34.04010102.0d010301.02046001"_ul, "060e2b34.04010103.04010202.01040300"_ul, Family::MPEG2},
        {"XDCAM-HD 25",
         [] {
             // This row has the same container label as the one before it; the profile and level
             // show in the coding.
             return MPEG2LGOPDescriptorProvider(pal, MPEG2Profile::Main, MPEG2Level::High1440, 25'000'000,
                                                {1440, 540, 1});
         },
         "060e2b34.04010102.0d010301.02046001"_ul, "060e2b34.04010108.04010202.01050300"_ul, Family::MPEG2},
        {"DV-based 50 625", [] { return DVDescriptorProvider(pal, DVClass::DVBased50); },
         "060e2b34.04010101.0d010301.02025102"_ul, "060e2b34.04010101.04010202.02020400"_ul, Family::DV},
        {"IEC DV 525", [] { return DVDescriptorProvider(ntsc, DVClass::IEC); },
         "060e2b34.04010101.0d010301.02020102"_ul, "060e2b34.04010101.04010202.02010100"_ul, Family::DV},
        {"DV-based 100 720p50",
         [] {
             // No raster is passed, so the class and the rate of 50 are what leads to the labels
             // for 720p50.
             return DVDescriptorProvider({50, 1}, DVClass::DVBased100);
         },
         "060e2b34.04010101.0d010301.02026302"_ul, "060e2b34.04010101.04010202.02020800"_ul, Family::DV},
        {"J2K progressive", [] { return J2KDescriptorProvider(pal, J2KColorModel::RGB); },
         "060e2b34.0401010d.0d010301.020c0600"_ul, std::nullopt, Family::J2K},
        {"J2K interlaced",
         [] {
             // The interlaced raster gives another container label than the progressive row,
             // though both are of the J2K family.
             return J2KDescriptorProvider(pal, StoredRaster{1920, 540, 1});
         },
         "060e2b34.0401010d.0d010301.020c0400"_ul, std::nullopt, Family::J2K},
        {"VC-3", [] { return VC3DescriptorProvider(pal, false); }, "060e2b34.0401010a.0d010301.02110200"_ul,
         std::nullopt, Family::QvxHD},
        {"Qvx uncompressed", [] { return QvxUncompressedDescriptorProvider(pal, false); },
         "060e2b34.0401010d.0d010301.021e0200"_ul, "060e2b34.0401010d.04010202.03070100"_ul, Family::QvxUncompressed},
    };
    // The bindings take the members in the order of their declaration, so a member added to the
    // struct has to be added here at the same place.
    for (const auto& [name, provide, container, coding, family] : cases) {
        SCOPED_TRACE(name);
        const std::shared_ptr<FileDescriptor> descriptor = provide();
        // An assertion stops the whole test here, since the next line reads the optional and must
        // not do so when it is empty.
        ASSERT_TRUE(descriptor->essenceContainer().has_value());
        // The labels are compared without their version byte, so a provider may write a later
        // registry version and still pass.
        EXPECT_TRUE(equalIgnoringVersion(*descriptor->essenceContainer(), container));
        if (coding) {
            ASSERT_TRUE(codingOf(*descriptor).has_value());
            EXPECT_TRUE(equalIgnoringVersion(*codingOf(*descriptor), *coding));
        }
        // The visitor gets nothing but the descriptor, so what the provider wrote must be enough
        // to find the family.
        EXPECT_EQ(MediaInfoComputeVisitor(*descriptor).family(), family);
    }
}

} // namespace
} // namespace Moravel14::Zuvo::Generic::Descriptors

namespace Moravel14::Zuvo::Generic::Descriptors {
namespace {

// A known coding settles the family without a VCID or container, a VCID does so where there is no
// coding, and a container where there is neither. With none of the three the picture counts as
// uncompressed, but a coding that is not recognised gives Unknown, so it is not mistaken for
// uncompressed.
TEST(MediaInfoComputeVisitor, ClassesPicturesByTheirCodingThenTheirVCIDThenTheirContainer)
{
    const struct {
        const char* name;
        std::optional<UniversalLabel> coding;
        // Zero means that the row has no VCID, and the property is then left unset.
        std::uint32_t vcid;
        std::optional<UniversalLabel> container;
        Family family;
        // The two MPEG-2 rows show why this is checked beside the family: the I-frame coding is
        // classed as D10 and not long GOP, the other as MPEG2 and long GOP.
        bool isLongGOP;
    } cases[] = {
        {"MPEG-2 MP@HL I-frame", "060e2b34.04010103.04010202.01030200"_ul, 0, std::nullopt, Family::D10, false},
        {"MPEG-2 MP@ML long GOP", "060e2b34.04010103.04010202.01011100"_ul, 0, std::nullopt, Family::MPEG2, true},
        {"ProRes 422 HQ", "060e2b34.0401010d.04010202.03060400"_ul, 0, std::nullopt, Family::ProRes, false},
        {"VC-3 1270", "060e2b34.0401010d.04010202.71240000"_ul, 0, std::nullopt, Family::QvxHR, false},
        {"VC-3 by VCID", std::nullopt, 1237, std::nullopt, Family::QvxHD, false},
        {"H.264 proxy by VCID", "060e2b34.0401010d.04010202.01311101"_ul, 3477, std::nullopt, Family::H264Proxy, true},
        {"J2K by VCID", std::nullopt, 560, std::nullopt, Family::J2K, false},
        {"JFIF by VCID", std::nullopt, 75, std::nullopt, Family::JFIF, false},
        {"DV by its container", std::nullopt, 0, "060e2b34.04010101.0d010301.02025102"_ul, Family::DV, false},
        {"nothing at all", std::nullopt, 0, std::nullopt, Family::UncompressedPicture, false},
        {"an unknown coding", "060e2b34.0401010d.04010202.03030100"_ul, 0, std::nullopt, Family::Unknown, false},
    };
    for (const auto& [name, coding, vcid, container, family, isLongGOP] : cases) {
        SCOPED_TRACE(name);
        // Each row starts from a new descriptor, so that no property of an earlier row can decide
        // the result.
        const auto descriptor = create<CDCIDescriptor>();
        // Only the properties that a row names are set, because the test depends on the others
        // being absent, not present with an empty value.
        if (coding)
            descriptor->pictureEssenceCoding(*coding);
        if (vcid != 0)
            descriptor->zuvoVCID(vcid);
        if (container)
            descriptor->essenceContainer(*container);
        // The visitor is created after the properties are set, since it takes the descriptor as it
        // stands.
        const MediaInfoComputeVisitor media(*descriptor);
        EXPECT_EQ(media.family(), family);
        EXPECT_EQ(media.isLongGOP(), isLongGOP);
    }
}

} // namespace
} // namespace Moravel14::Zuvo::Generic::Descriptors
