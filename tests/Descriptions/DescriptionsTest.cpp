/*
 * Checks the descriptions built from an asset or a volume: the XML documents they hand out, the
 * copies they make when filtered or converted, and the track descriptors they read through a
 * session. The documents are validated against their schemas and probed for single values. Several
 * cases guard the same two rules: a description never alters the asset or description it came
 * from, and a document once handed out stays as it was. Volume information is also stored, loaded
 * back and tested with its paths turned into URLs.
 */
#include "Descriptions/EssenceInfo.h"
#include "Descriptions/FormatDescription.h"
#include "Descriptions/MediaAssetDescription.h"
#include "Handlers/JobInput.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "Utilities/SchemaHelper.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TempDirectory.h"
#include "tests/Support/XmlCheckers.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>
#include <Vantrel/VolumeInfo.h>

#include <gmock/gmock.h>

namespace Vantrel {
namespace {

using namespace Exceptions;
using namespace TestSupport;
using MXF::SDK::Utils::TimeCode;
using Utilities::SchemaHelper;

/// What one of the functions with the two out-arguments hands out.
template <typename Object, typename Getter, typename... Leading>
std::string_view bytesOf(const Object& object, Getter getter, Leading... leading)
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    (object.*getter)(leading..., data, size);
    return {reinterpret_cast<const char*>(data), size};
}

std::string documentOf(const IMediaAssetDescription& description)
{
    // Copies the bytes, so callers can pass a temporary description and keep the text after it is
    // destroyed.
    return std::string(bytesOf(description, &IMediaAssetDescription::mediaAssetDescriptionXML));
}

std::string documentOf(const IVolumeInfo& volume)
{
    return std::string(bytesOf(volume, &IVolumeInfo::volumeInfoXML));
}

TEST(EssenceInfo, BuildsAValidDocumentOnce)
{
    const EssenceInfo info(sampleAsset());
    const std::string_view bytes = bytesOf(info, &IEssenceInfo::essenceInfoXML);
    const std::string xml(bytes);
    EXPECT_EQ(schemaViolations(xml, SchemaHelper::essenceInfoSchemaDescriptors()), "");
    EXPECT_EQ(textAt(xml, "ContainerInfo/Duration"), "250");
    EXPECT_EQ(textAt(xml, "TapeName"), "Tape 1");
    // Equal addresses show that the second call returned the document already built. The cast
    // makes a failure print addresses instead of reading the bytes as a terminated string.
    EXPECT_EQ(static_cast<const void*>(bytesOf(info, &IEssenceInfo::essenceInfoXML).data()), bytes.data());
}

TEST(EssenceInfo, NamesTheTapeOnlyOfATapeSource)
{
    const AssetInfo_ptr asset = sampleAsset();
    // The copy is made while the temporary EssenceInfo still exists, so tape doesn't depend on its
    // lifetime.
    const PAMInfo tape(*EssenceInfo(asset).pamInfo());
    EXPECT_EQ(tape.physicalSourceMobDescriptorType(), MediaParameters::TapeDescriptor);
    EXPECT_STREQ(tape.tapeName(), L"Tape 1");
    EXPECT_EQ(tape.physicalSourceMOBOffset(), 900'000);
    EXPECT_STREQ(tape.physicalSourceMobID(), L"00000000000000000000000000-000000-0000000000000000-000000000000-0002");
    EXPECT_STREQ(tape.masterMobID(), L"00000000000000000000000000-000000-0000000000000000-000000000000-0003");

    asset->m_sourceInfo.m_physicalSourceDescriptor = SourceInfo::ImportDescriptor;
    // Only the descriptor type and the tape name may differ from the tape case; the mob IDs and
    // the offset have to stay, which comparing the whole objects verifies.
    const auto expected = tape.clone();
    expected->physicalSourceMobDescriptorType(MediaParameters::ImportDescriptor);
    expected->tapeName(L"");
    EXPECT_TRUE(PAMInfo(*EssenceInfo(asset).pamInfo()) == PAMInfo(*expected));
    EXPECT_FALSE(tape == PAMInfo(*expected));

    // An asset with nothing set counts as an import, not as a tape.
    PAMInfo bare;
    bare.physicalSourceMobDescriptorType(MediaParameters::ImportDescriptor);
    EXPECT_TRUE(PAMInfo(*EssenceInfo(std::make_shared<AssetInfo>()).pamInfo()) == bare);
}

TEST(MediaAssetDescription, FiltersIntoNewDescriptions)
{
    const AssetInfo_ptr asset = sampleAsset();
    const MediaAssetDescription description(asset);
    const std::string whole = documentOf(description);
    EXPECT_EQ(schemaViolations(whole, SchemaHelper::mediaAssetDescriptionSchemaDescriptors()), "");
    // Null and the empty string both mean that no template is applied, so the document comes out
    // the same.
    EXPECT_EQ(documentOf(*description.applyTemplates(nullptr, L"")), whole);

    const auto sound = description.filterTrackTypes(IMediaAssetDescription::SOUND_TRACKS);
    EXPECT_EQ(sound->trackCount(), 1u);
    EXPECT_EQ(textAt(documentOf(*sound), "SoundTrack/ChannelCount"), "2");
    EXPECT_EQ(description.trackCount(), 3u);

    // The capture has to exist before the call whose warning it checks. A filter that matches no
    // track gives a null result rather than an empty description.
    const LogCapture log;
    EXPECT_FALSE(sound->filterTrackTypes(IMediaAssetDescription::PICTURE_TRACKS | IMediaAssetDescription::DATA_TRACKS));
    EXPECT_TRUE(log.contains(LogCapture::Level::Warn, L"resulted in 0 tracks being selected."));

    // A compound track counts as a picture track, which makes two.
    asset->m_tracks.push_back(std::make_shared<CompoundTrackInfo>());
    EXPECT_EQ(MediaAssetDescription(asset).filterTrackTypes(IMediaAssetDescription::PICTURE_TRACKS)->trackCount(), 2u);
}

TEST(MediaAssetDescription, AppliesTemplatesToACopy)
{
    const MediaAssetDescription description(sampleAsset());
    const std::string before = documentOf(description);

    const auto converted = description.applyTemplates(L"IMX 50", L"MPEG-1 Layer III");
    const std::string after = documentOf(*converted);
    EXPECT_EQ(schemaViolations(after, SchemaHelper::mediaAssetDescriptionSchemaDescriptors()), "");
    EXPECT_EQ(converted->trackCount(), 3u);
    EXPECT_EQ(textAt(after, "PictureTrack/PictureEssenceEncoding"), "D10-type Stream 50");
    EXPECT_EQ(textAt(after, "PictureTrack/StoredHeight"), "304");
    EXPECT_EQ(textAt(after, "SoundTrack/SoundEssenceEncoding"), "MPEG-1 Layer III");

    // An empty picture template leaves the picture at XDCAM-HD 50 while the sound alone changes to
    // 32 bits.
    const std::string soundOnly = documentOf(*description.applyTemplates(L"", L"PCM Float LE"));
    EXPECT_EQ(textAt(soundOnly, "PictureTrack/PictureEssenceEncoding"), "XDCAM-HD 50");
    EXPECT_EQ(textAt(soundOnly, "SoundTrack/QuantizationBits"), "32");

    // One unknown label refuses the whole call, even though the picture template is valid.
    EXPECT_THROW(description.applyTemplates(L"IMX 50", L"MP3"), InvalidLabel);
    EXPECT_EQ(documentOf(*description.applyTemplates(nullptr, nullptr)), before);
}

/// An OP-Atom input whose descriptors name their track.
struct OpAtomInput final : IJobInput, IOpAtomInput {
    std::optional<AssetKind> inputAssetKind() const override { return AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET; }
    const InputMediaCut* inputCut() const override { return nullptr; }
    // The method is const but must return a non-const interface of this same object, hence the
    // cast; it is sound as long as the object itself isn't declared const.
    IFormatInput* formatInput() const override { return const_cast<OpAtomInput*>(this); }
    Seconds trackFramePreCharge(const EssenceTrackInfo_ptr&, const Seconds&, const Seconds&, const Seconds&) override
    {
        return 0;
    }

    DataIO::QVBufferHolder trackDescriptorRegXML(const EssenceTrackInfo& track) override
    {
        ++reads;
        DataIO::QVBufferHolder digit(1, 0);
        // Turns the track ID into one digit, which works for IDs up to 9. The tests can then tell
        // from the single byte which track was read.
        digit[0] = static_cast<unsigned char>('0' + track.m_trackID);
        return digit;
    }

    int reads = 0;
};

TEST(MediaAssetDescription, ReadsDescriptorsOnceAndOnlyFromASession)
{
    const AssetInfo_ptr asset = sampleAsset();
    MediaAssetDescription description(asset);
    const auto descriptor = [&](std::size_t index) {
        return bytesOf(description, &IMediaAssetDescription::trackDescriptorRegXML, index);
    };
    // Without a session there is nothing to read from, and the result is null rather than an
    // exception.
    EXPECT_EQ(descriptor(0).data(), nullptr);

    OpAtomInput input;
    description.setMediaSession(&input);
    EXPECT_THROW_MESSAGE(descriptor(3), IndexOutOfBounds, L"Invalid index provided to read track descriptor from.");
    EXPECT_EQ(descriptor(2), "3");
    EXPECT_EQ(descriptor(0), "1");
    // Only two descriptors were asked for, yet there were three reads, one for each track: they
    // are fetched together and then kept. The track IDs are one above the index, so index 2 gives
    // "3".
    EXPECT_EQ(input.reads, 3);
    EXPECT_TRUE(asset->m_tracks[0]->m_trackDescriptorRegXML.empty()) << "the shared asset must stay as it is";
}

TEST(FormatDescription, JoinsThePropertiesWithCommas)
{
    EXPECT_EQ(formatDescription(*sampleDataTrack(1)), L"25/1, ANC");
    EXPECT_TRUE(formatDescription(*sampleSoundTrack(1, 2)).starts_with(L"Uncompressed, Wave ST 382, 25/1, "));
    EXPECT_TRUE(formatDescription(*samplePictureTrack(1)).starts_with(L"XDCAM-HD 50, "));
}

VolumeInfo twoClipVolume()
{
    VolumeInfo volume;
    volume.setVolumeName(L"Karte Ä");
    volume.addClipInfo({L"/aaf/a b.aaf", L"A", L"id-a", 1500, {30000, 1001}, TimeCode(30, 1800, true)});
    // Covers the values that mean nothing is known: an empty ID, a duration of -1 and an edit rate
    // of 0.
    volume.addClipInfo({L"ftp://server/b.aaf", L"B", L"", -1, 0, TimeCode(25, 0, false)});
    return volume;
}

TEST(VolumeInfo, AStoredDocumentIsValidAndLoadsThroughItsURL)
{
    const std::string xml = documentOf(twoClipVolume());
    EXPECT_EQ(schemaViolations(xml, SchemaHelper::volumeInfoSchemaDescriptors()), "");
    EXPECT_EQ(textAt(xml, "AAFPath"), "/aaf/a b.aaf");
    EXPECT_THAT(xml, testing::HasSubstr("Denominator>0<"));

    const TempDirectory folder;
    writeFile(folder.file("my volume.xml"), xml);
    // The file name has a space, written as %20 here, so loading has to decode the URL before it
    // opens the file.
    const std::string url = "file://" + folder.file("my%20volume.xml");
    const std::wstring wideURL(url.begin(), url.end());

    VolumeInfo volume;
    volume.load(wideURL.c_str());
    EXPECT_EQ(documentOf(volume), xml);
    EXPECT_EQ(volume.clipInfoAt(1).duration(), -1);
    EXPECT_THROW_MESSAGE(volume.clipInfoAt(2), IndexOutOfBounds, L"Attempting to read inexistent ClipInfo");

    // Loading appends its clips to those already present, so two become four. The document built
    // by the earlier documentOf() call is kept and still describes two.
    volume.load(wideURL.c_str());
    EXPECT_EQ(volume.clipInfoCount(), 4u);
    EXPECT_EQ(documentOf(volume), xml) << "a document that was handed out must not change";

    // A root element without content is refused as an IOError, like a missing file. A default
    // VolumeInfo, by contrast, writes a document that meets the schema.
    writeFile(folder.file("my volume.xml"), "<VolumeInfo xmlns='urn:ZUVO:Vantrel:VolumeInfo'/>");
    EXPECT_THROW(volume.load(wideURL.c_str()), IOError);
    EXPECT_THROW_MESSAGE(volume.load(L"/no/such.xml"), IOError,
                         L"Failed to load VolumeInfo from xml file: /no/such.xml.");
    EXPECT_EQ(schemaViolations(documentOf(VolumeInfo()), SchemaHelper::volumeInfoSchemaDescriptors()), "");
}

TEST(VolumeInfo, UniformLocatorsTurnOnlyNewPathsIntoURLs)
{
    // Built before the feature is switched on, so its clip keeps the plain path. The copy made at
    // the end, with the feature on, must keep it too: paths are converted when a clip is added,
    // not when a volume is copied. The ftp address already is a URL and stays unchanged.
    const VolumeInfo before = twoClipVolume();
    const ScopedFeature uniform(Utilities::Features::UNIFORM_MEDIA_LOCATORS);
    const VolumeInfo volume = twoClipVolume();
    EXPECT_THAT(textAt(documentOf(volume), "AAFPath"), testing::MatchesRegex("file://.*/aaf/a%20b.aaf"));
    EXPECT_STREQ(volume.clipInfoAt(1).aafPath(), L"ftp://server/b.aaf");
    EXPECT_STREQ(VolumeInfo(before).clipInfoAt(0).aafPath(), L"/aaf/a b.aaf");
}

} // namespace
} // namespace Vantrel
