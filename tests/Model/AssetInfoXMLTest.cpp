/*
 * Checks the XML form of AssetInfo, its tracks and its audio labels in both directions: objects
 * are written, held against the schema, loaded again and compared with what they started from. The
 * text from qualifiedXML() is what the schema judges, while the text from plainXML() serves for
 * looking up fragments and for editing. Tests of the readers change that plain text with
 * replaced() and pass it to loaded(), so a rejection comes from the reader and not from schema
 * validation. The setEvery helpers feed assetWithEveryField(), which both the round trip and the
 * rejection test start from.
 */
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XMLUtils.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "Utilities/SchemaHelper.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/XmlCheckers.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gmock/gmock.h>

#include <regex>
#include <sstream>
#include <stdexcept>

namespace Vantrel {
namespace {

using namespace Exceptions;
using namespace TestSupport;
using Kiv::XML::XMLManager;
using MXF::SDK::Types::UniversalLabel;
using testing::HasSubstr;
using testing::Not;

/// The document without namespaces and white space between elements, which makes it easy to edit.
std::string plainXML(const Kiv::ISerializable& object)
{
    // White space goes only where it fills the whole gap between two tags. A value made of nothing
    // but white space would vanish too, so no expectation on this text can rest on one.
    std::ostringstream xml;
    XMLManager::serialize(object, L"Root", xml);
    return std::regex_replace(xml.str(), std::regex(R"(>\s+<)"), "><");
}

std::string qualifiedXML(const AssetInfo& asset)
{
    std::ostringstream xml;
    XMLManager::serialize(asset, Utilities::SchemaHelper::assetInfoSchemaDescriptors(), L"AssetInfo", xml);
    return xml.str();
}

/// Loads without validating, so that the readers' own checks show.
template <typename T>
std::shared_ptr<T> loaded(const std::string& xml)
{
    // The parser gets the bytes with their exact length, so it doesn't depend on a terminating
    // zero.
    const auto document =
        XMLManager::loadFromMemory(reinterpret_cast<const unsigned char*>(xml.data()), xml.size(), {});
    // Stops with the text itself when a test has built something that isn't XML, before the null
    // document is dereferenced below.
    if (!document)
        throw std::runtime_error("Malformed test document: " + xml);
    auto object = std::make_shared<T>();
    object->load(*Kiv::XML::XMLUtils::documentElement(*document));
    return object;
}

/// Puts `replacement` in the place of the first element of that name.
std::string replaced(std::string xml, const std::string& name, const std::string& replacement)
{
    // The start tag is searched with its closing bracket, so "Timecode" doesn't hit
    // <TimecodeTrack>, but an element with attributes or a self-closing one isn't found either. If
    // the name doesn't occur, begin is npos and std::string::replace throws std::out_of_range, so
    // a test can't go on with an unedited document.
    const std::string endTag = "</" + name + ">";
    const std::size_t begin = xml.find("<" + name + ">");
    return xml.replace(begin, xml.find(endTag, begin) + endTag.size() - begin, replacement);
}

// The number shows up at the end of the label's text: numberedLabel(2) is expected to end in
// 00.02.
UniversalLabel numberedLabel(std::uint8_t number)
{
    return numberedUUID(number).bytes();
}

// The values are picked to expose narrow or unsigned types on the way: 4,000,000,000 doesn't fit a
// signed 32-bit integer, 5,000,000,000 doesn't fit 32 bits at all, and several offsets are
// negative. The center cuts are given as 2, 1 so that sorting them would be noticed. CDCIData
// takes the color siting first, here 6, although the XML has it last.
void setEveryPictureField(PictureTrackInfo& track)
{
    track.m_essencePreCharge = {3, 25};
    track.m_framePreCharge = {2, 25};
    track.m_boundedEditUnitSize = 4'000'000'000;
    track.m_mediaContainer = L"Card";
    track.m_mediaContainerGUID = numberedUUID(7);
    track.m_preFillerLength = {1, 5};
    track.m_postFillerLength = {2, 5};
    track.m_vcid = 4076;
    track.m_signalStandard = 4;
    track.m_maxBitRate = 5'000'000'000;
    track.m_cdciData = CDCIData{6, 16, 235, 225};
    track.m_sampledTopness = 0;
    track.m_sampledWidth = 1918;
    track.m_sampledXOffset = -1;
    track.m_sampledYOffset = -2;
    track.m_displayWidth = 1916;
    track.m_displayHeight = 538;
    track.m_displayXOffset = -3;
    track.m_displayYOffset = -4;
    track.m_activeWidth = 1440;
    track.m_activeHeight = 530;
    track.m_activeXOffset = 240;
    track.m_activeYOffset = 5;
    track.m_alphaSampleDepth = 8;
    track.m_alphaTransparency = 1;
    track.m_alphaPremultiplied = true;
    track.m_activeFormatDescriptor = 200;
    track.m_alternativeCenterCuts = {numberedLabel(2), numberedLabel(1)};
    track.m_transferCharacteristic = numberedLabel(3);
    track.m_codingEquations = numberedLabel(4);
    track.m_colorPrimaries = numberedLabel(5);
    track.m_fieldDominance = 2;
    track.m_sourceBox = BoundsBox{-9, -5, 18, 10};
    track.m_essenceBox = BoundsBox{{-17, 2}, -4, 17, 8};
    track.m_validBox = BoundsBox{-8, {-9, 2}, 16, 9};
}

void setEverySoundField(SoundTrackInfo& track)
{
    // The zero in the middle must neither end the data nor shrink to one digit: the first stream
    // is expected as 8500ab. The second takes only the first byte, so the two streams differ in
    // length.
    const std::uint8_t status[] = {0x85, 0x00, 0xAB};
    track.m_audioRefLevel = -20;
    track.m_referenceImageEditRate = {30000, 1001};
    track.m_referenceAudioAlignmentLevel = -18;
    track.m_aes3Data = AES3Data{{1, 255}, {{status, 3}, {status, 1}}};
}

void setEveryLabelField(MCALabelInfo& label)
{
    label.m_mcaTagName = L"Left";
    label.m_rfc5646SpokenLanguage = L"de";
    label.m_mcaTitle = L"Title";
    label.m_mcaTitleVersion = L"Version";
    label.m_mcaTitleSubVersion = L"Sub-version";
    label.m_mcaEpisode = L"Episode";
    label.m_mcaPartitionKind = L"Reel";
    // An empty text has to survive the round trip like the filled ones around it.
    label.m_mcaPartitionNumber = L"";
    label.m_mcaAudioContentKind = L"PRM";
    label.m_mcaAudioElementKind = L"FCMP";
}

// Relies on sampleAsset() having a picture track at index 0 and a sound track at index 1; the
// casts to references throw std::bad_cast otherwise. The compound track carries what can't go into
// the first picture track, because the reader refuses CDCIData and RGBAData in the same one.
AssetInfo_ptr assetWithEveryField()
{
    const AssetInfo_ptr asset = sampleAsset();
    setEveryPictureField(dynamic_cast<PictureTrackInfo&>(*asset->m_tracks[0]));
    setEverySoundField(dynamic_cast<SoundTrackInfo&>(*asset->m_tracks[1]));
    setEveryLabelField(*asset->m_multiChannelAudioInfo->audioChannelMap().begin()->second);

    const auto compound = std::make_shared<CompoundTrackInfo>();
    compound->m_pictureInfo = samplePictureTrack(4);
    // The picture inside the compound track describes uncompressed video, so the compressed data
    // makes way for a pixel format.
    compound->m_pictureInfo->m_compressedData.reset();
    compound->m_pictureInfo->m_pixelFormat = createPixelFormat(COMPONENTORDER_BGRA_4444, COMPONENTTYPE_HALF_FLOAT);
    compound->m_pictureInfo->m_rgbaData = RGBAData{64, 940, 0, 1023};
    compound->m_soundInfo = sampleSoundTrack(5, 1);
    compound->m_soundInfo->m_mpegAudioData = MPEGAudioData{192};
    asset->m_tracks.push_back(compound);

    asset->m_startTimecode = {30, 107'892, true};
    asset->m_mediaContainer = L"Volume";
    asset->m_mediaContainerGUID = numberedUUID(8);
    // Covers the characters that XML has to escape, a letter outside ASCII, a character that takes
    // two units where wchar_t has 16 bits, and an empty value.
    asset->m_taggedValues = {{L"Scene <1> & \"2\"", L"Übergang \U0001F3AC"}, {L"Empty", L""}};
    return asset;
}

TEST(AssetInfoXML, EveryFieldIsValidByTheSchemaAndSurvivesLoading)
{
    const AssetInfo_ptr asset = assetWithEveryField();
    const std::string xml = qualifiedXML(*asset);
    EXPECT_EQ(schemaViolations(xml, Utilities::SchemaHelper::assetInfoSchemaDescriptors()), "");

    // Loads the qualified text, so the readers have to cope with namespaces here, while the edited
    // documents of the later tests have none.
    const AssetInfo_ptr copy = loaded<AssetInfo>(xml);
    EXPECT_EQ(asset->dumpDifferences(*copy), L"");
    EXPECT_TRUE(*asset->m_multiChannelAudioInfo == *copy->m_multiChannelAudioInfo);
    EXPECT_EQ(qualifiedXML(*copy), xml) << "this also covers the fields that equality ignores";

    // A mistake made alike by writer and reader would pass the round trip, so some of the text is
    // spelled out. The fragments also fix the order of elements, such as center cut 2 before 1.
    // They are taken from the loaded copy and thus depend on both directions.
    for (const char* fragment :
         {"<ActiveWidth>1440</ActiveWidth><ActiveHeight>530</ActiveHeight><ActiveXOffset>240</ActiveXOffset>"
          "<ActiveYOffset>5</ActiveYOffset><VideoLineMap><Line>21</Line><Line>584</Line></VideoLineMap>",
          "<CDCIData><BlackRefLevel>16</BlackRefLevel><WhiteRefLevel>235</WhiteRefLevel><ColorRange>225</ColorRange>"
          "<ColorSiting>6</ColorSiting></CDCIData>",
          "00.02</AlternativeCenterCut><AlternativeCenterCut>", "<ReferenceImageEditRate><Numerator>30000<",
          "<ReferenceAudioAlignmentLevel>-18<", "00.01</ChannelUUID><ChannelUUID>", "<ChannelStatusMode>255<",
          "<FixedChannelStatusData>8500ab<", "<PhysicalTrackNumber>2<", "<FrameCounter>900000<"})
        EXPECT_THAT(plainXML(*copy), HasSubstr(fragment));
}

template <typename E, typename AddTrack>
void forEachValue(AddTrack addTrack)
{
    // Goes through the table of names and not the enumeration, so a new value is covered as soon
    // as it has an entry there, and a value without one isn't visited.
    for (const auto& entry : Kiv::Basic::EnumToStringMap<E>::s_instance)
        addTrack(entry.value);
}

TEST(AssetInfoXML, TheSchemaAdmitsEveryFormatName)
{
    const AssetInfo_ptr asset = sampleAsset();
    // Returning a reference is fine although the pointer is a by-value parameter: the asset's
    // vector holds a share, and its growth moves the pointers, not the tracks.
    const auto add = [&](auto track) -> auto&
    {
        asset->m_tracks.push_back(track);
        return *track;
    };
    // Component order and type are varied one at a time against a fixed partner, which covers each
    // name without building every combination.
    const auto addUncompressed = [&](ComponentOrder order, ComponentType type) {
        PictureTrackInfo& track = add(samplePictureTrack(0));
        track.m_compressedData.reset();
        track.m_pixelFormat = createPixelFormat(order, type);
    };
    forEachValue<PictureTrackInfo::PictureEssenceEncoding>(
        [&](auto value) { add(samplePictureTrack(0)).m_pictureEssenceEncoding = value; });
    forEachValue<ColorModel>([&](auto value) { add(samplePictureTrack(0)).m_compressedData->m_colorModel = value; });
    forEachValue<ComponentOrder>([&](auto value) { addUncompressed(value, COMPONENTTYPE_8BIT); });
    forEachValue<ComponentType>([&](auto value) { addUncompressed(COMPONENTORDER_UYVY_4220, value); });
    forEachValue<SoundTrackInfo::SoundEssenceEncoding>(
        [&](auto value) { add(sampleSoundTrack(0, 1)).m_soundEssenceEncoding = value; });
    forEachValue<SoundTrackInfo::SoundEssenceWrapping>(
        [&](auto value) { add(sampleSoundTrack(0, 1)).m_soundEssenceWrapping = value; });
    forEachValue<DataTrackInfo::DataEssenceEncodingFamily>(
        [&](auto value) { add(sampleDataTrack(0)).m_dataEssenceEncodingFamily = value; });

    // All the tracks added above are judged in one document, and loading it then shows that each
    // name leads back to its value.
    const std::string xml = qualifiedXML(*asset);
    EXPECT_EQ(schemaViolations(xml, Utilities::SchemaHelper::assetInfoSchemaDescriptors()), "");
    EXPECT_EQ(asset->dumpDifferences(*loaded<AssetInfo>(xml)), L"");
}

TEST(AssetInfoXML, UnknownRatesAreZeroOverZeroAndEmptyValuesAreLeftOut)
{
    // A default track shows what stands for unknown: the track ID is written as 4294967295, the
    // largest 32-bit number, and the bit rate as 18446744073709551615, the largest 64-bit one.
    PictureTrackInfo track;
    track.m_preFillerLength = -5;
    const std::string xml = plainXML(track);
    EXPECT_THAT(xml, HasSubstr("<EditRate><Numerator>0</Numerator><Denominator>1</Denominator></EditRate>"
                               "<TrackID>4294967295</TrackID>"
                               "<SampleRate><Numerator>0</Numerator><Denominator>0</Denominator></SampleRate>"));
    EXPECT_THAT(xml, HasSubstr("0000</PackageUID><PictureExtensionBundle/><PictureEssenceEncoding>Unknown"
                               "</PictureEssenceEncoding><VideoBitRate>18446744073709551615</VideoBitRate>"));
    EXPECT_THAT(xml, HasSubstr("<Denominator>0</Denominator></DisplayAspectRatio></Root>"));
    EXPECT_THAT(xml, Not(HasSubstr("PhysicalSourceTrackIDs")));

    // A record that is present but has no values is written as an empty element. That keeps it
    // distinct from an absent record, so loading gives back an equal track.
    SoundTrackInfo sound;
    sound.m_mpegAudioData.emplace();
    sound.m_aes3Data.emplace();
    EXPECT_THAT(plainXML(sound), HasSubstr("</QuantizationBits><MPEGAudioData/><AES3Data/></Root>"));
    EXPECT_EQ(sound.dumpDifferences(*loaded<SoundTrackInfo>(plainXML(sound))), L"");

    // Without the physical source ID the whole PhysicalSourceInfo element is left out, not just
    // the ID.
    const AssetInfo_ptr asset = sampleAsset();
    asset->m_sourceInfo.m_physicalSourceID.reset();
    EXPECT_THAT(plainXML(*asset), Not(HasSubstr("PhysicalSourceInfo")));
}

TEST(AssetInfoXML, ReadersAreLenientWhereDocumentsVary)
{
    // Each edit has its expectation below: a single line number counts for both fields,
    // backslashes become slashes, an empty PixelFormat means none, and 1 is read as true. The
    // signal standard ends up in eight bits, so 300 becomes 300 - 256 = 44.
    std::string xml = plainXML(*samplePictureTrack(1));
    xml = replaced(xml, "VideoLineMap", "<VideoLineMap><Line>26</Line></VideoLineMap>");
    xml = replaced(xml, "MediaFile", R"(<MediaFile>\media\a.mxf</MediaFile>)");
    xml = replaced(xml, "FrameLayout",
                   "<PixelFormat/><AlphaPremultiplied>1</AlphaPremultiplied><SignalStandard>300</SignalStandard>"
                   "<FrameLayout>0</FrameLayout>");
    const PictureTrackInfo_ptr track = loaded<PictureTrackInfo>(xml);
    EXPECT_THAT(track->m_videoLineMap, testing::ElementsAre(26, 26));
    EXPECT_EQ(track->m_mediaFile, L"/media/a.mxf");
    EXPECT_FALSE(track->m_pixelFormat);
    EXPECT_EQ(track->m_alphaPremultiplied, true);
    EXPECT_EQ(track->m_signalStandard, 44);

    EXPECT_EQ(loaded<SourceInfo>("<Root/>")->m_physicalSourceDescriptor, SourceInfo::ImportDescriptor);
}

TEST(AssetInfoXML, ReadersRejectIncompleteAndContradictoryDocuments)
{
    const std::string xml = plainXML(*assetWithEveryField());
    const auto loadWith = [&](const std::string& name, const std::string& replacement) {
        loaded<AssetInfo>(replaced(xml, name, replacement));
    };
    // Each round removes one element from the same full document, so nothing else can cause the
    // error. Only the first element of a name goes, which decides whose reader is tested.
    for (const char* required :
         {"ContainerKind", "TrackID", "PackageUID", "CompressedData", "SampledTopness", "VideoLineMap", "Height",
          "BlockAlign", "StartTimecode", "Timecode", "TrackType", "DataEssenceEncoding", "MCALinkID", "Value"}) {
        SCOPED_TRACE(required);
        EXPECT_THROW_MESSAGE(loadWith(required, ""), ParseError, L"Null node is not expected.");
    }
    // Tracks and labels are told apart by the names of their elements, so an unknown name is an
    // error and isn't skipped.
    EXPECT_THROW_MESSAGE(loadWith("DataTrack", "<TimecodeTrack/>"), ParseError,
                         L"Unsupported track node type: TimecodeTrack");
    EXPECT_THROW_MESSAGE(loadWith("AudioChannel", "<Speaker/>"), ParseError,
                         L"Unsupported MCA Labelling set node type: Speaker");
    EXPECT_THROW_MESSAGE(loadWith("CDCIData", "<CDCIData/><RGBAData/>"), InvalidElement,
                         L"We cannot have CDCIData and RGBAData defined for same picture track.");
    EXPECT_THROW(loadWith("SoundEssenceEncoding", "<SoundEssenceEncoding>uncompressed</SoundEssenceEncoding>"),
                 InvalidValue);
}

TEST(AssetInfoXML, WritersRejectWhatNoDocumentCanSay)
{
    EXPECT_THROW_MESSAGE(plainXML(AssetInfo()), NotEnoughData, L"Undefined start time code while serializing");
    EXPECT_THROW_MESSAGE(plainXML(PhysicalSourceTimecodeTrackInfo()), InvalidValue, L"has undefined Timecode value.");

    // The sample asset can be written as it is, so the null track is the only cause of the
    // exception.
    const AssetInfo_ptr asset = sampleAsset();
    asset->m_tracks.push_back(nullptr);
    EXPECT_THROW_MESSAGE(plainXML(*asset), NotEnoughData, L"Unexpected TrackInfo type.");
}

TEST(AssetInfoXML, UniformLocatorsAreWrittenAsURLsAndLoadedAsPaths)
{
    const DataTrackInfo_ptr track = sampleDataTrack(1);
    track->m_mediaFile = L"/media/my clip.mxf";
    // The object needs a name: it lives to the end of the test and so spans both writing and
    // loading, while a temporary would be gone before plainXML() runs.
    const ScopedFeature uniform(Utilities::Features::UNIFORM_MEDIA_LOCATORS);
    const std::string xml = plainXML(*track);
    EXPECT_THAT(xml, testing::ContainsRegex("<MediaFile>file://.*/media/my%20clip.mxf<"));
    EXPECT_EQ(loaded<DataTrackInfo>(xml)->m_mediaFile, track->m_mediaFile);
}

} // namespace
} // namespace Vantrel
