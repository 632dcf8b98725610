/*
 * Builds presets and overrides documents as XML strings and drives them through the schema check,
 * the parser, the serializer and the code that changes tracks and assets. Small string helpers
 * nest into one another, and a document wrapper adds the root and its namespaces before the text
 * goes to one of two loaders. What comes back is compared with what was written, applied to sample
 * tracks, or expected to be refused with a given exception and message. Each test makes its own
 * tracks, assets and jobs, so the order of calls matters only within a test, where later steps
 * often reuse overrides or a parser changed by earlier ones.
 */
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "PresetsAndOverrides/DocumentParser.h"
#include "PresetsAndOverrides/Utilities.h"
#include "Utilities/SchemaHelper.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/XmlCheckers.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>

#include <gmock/gmock.h>

#include <algorithm>

namespace Vantrel::PresetsAndOverrides {
namespace {

using namespace Exceptions;
using namespace TestSupport;
using MXF::SDK::Utils::TimeCode;

using Presets = LibraryTest;
using Overrides = LibraryTest;

// One digit short of sixteen bytes: the tests append a last digit, so that label + "1" and label +
// "2" are different values that can be told apart after reading.
const std::string label = "06.0e.2b.34.04.01.01.01.04.01.01.01.01.02.00.0";

// The content goes in unescaped, which lets calls nest; text with reserved characters must already
// be escaped, as the material name with its &amp; is.
std::string element(const std::string& name, const std::string& content)
{
    return "<" + name + ">" + content + "</" + name + ">";
}

std::string document(const std::string& root, const std::string& content)
{
    // The default namespace covers the format's own elements, while the shared types need the qvct
    // prefix. No line break is added after the root tag, so line numbers in refusals count only
    // the breaks in the content.
    return "<" + root + " xmlns='urn:ZUVO:Vantrel:PresetsAndOverrides' xmlns:qvct='urn:ZUVO:Vantrel:CommonTypes'>" +
           content + "</" + root + ">";
}

// The frame counter counts from midnight at the given base: 90,000 frames at 25 are 3,600 seconds,
// a start at one hour.
std::string startOfMedia(int base, int frames)
{
    return element("StartOfMedia", element("qvct:RoundedTimecodeBase", std::to_string(base)) +
                                       element("qvct:FrameCounter", std::to_string(frames)) +
                                       element("qvct:DropFrame", "false"));
}

// Holds exactly one modifier without a scope, unless the content brings one, so it applies to a
// picture track at whatever index.
std::string pictureParameters(const std::string& content)
{
    return element("TrackParameters", element("PictureTrackInfoModifier", content));
}

// Asks the schema alone, without the parser, and gives an empty string for a valid document. Tests
// use it to show that a refusal comes from the parser's own rules and not from the schema.
std::string violationsOf(const std::string& xml)
{
    return schemaViolations(xml, Vantrel::Utilities::SchemaHelper::presetsAndOverridesSchemaDescriptors());
}

TargetPresets_ptr presetsOf(const std::string& content)
{
    return DocumentParser::loadPresetsFromBuffer(document("TargetPresets", content).c_str());
}

SourceOverrides_ptr overridesOf(const std::string& content)
{
    return DocumentParser::loadOverridesFromBuffer(document("SourceOverrides", content).c_str());
}

std::string textOf(const SourceOverrides& overrides)
{
    // The string is built from pointer and size, so it needs no terminating zero, and it copies
    // the bytes before the holder goes out of scope.
    const Kiv::DataIO::BufferHolder bytes = serializeToXML(overrides);
    return {reinterpret_cast<const char*>(bytes.ptr()), bytes.size()};
}

/// The elements and values below the root, without layout and without the presets' own prefix.
std::string contentOf(std::string xml)
{
    // Cuts through the end of the root's opening tag. Searching for the root's name first skips
    // the '>' of an XML declaration, which would otherwise end the cut too early.
    xml.erase(0, xml.find('>', xml.find("SourceOverrides")) + 1);
    xml.erase(xml.rfind("</"));
    // Spaces inside values go as well, so "Dolby E" becomes "DolbyE". Both sides of a comparison
    // must therefore pass through here, and a difference in spaces alone does not show.
    std::erase_if(xml, [](char c) { return c == ' ' || c == '\n'; });
    // Only the serializer's prefix for the format's own namespace is dropped, since the test
    // documents use the default namespace for it. The qvct prefix stays and has to match.
    for (std::size_t at; (at = xml.find("qvpo:")) != xml.npos;)
        xml.erase(at, 5);
    return xml;
}

/// Every element of the format, each with a value of its own.
const std::string everyOverride =
    element("ContainerParameters",
            startOfMedia(25, 90'000) + "<Duration>100</Duration><MaterialName>Grüße &amp; Küsse</MaterialName>") +
    "<TrackParameters>"
    "<SoundTrackInfoModifier>"
    "  <ModificationScope><TrackIndex>3</TrackIndex><TrackIndex>1</TrackIndex></ModificationScope>"
    "  <SoundEssenceEncoding>Dolby E</SoundEssenceEncoding><SoundEssenceWrapping>AES-3 ST 382</SoundEssenceWrapping>"
    "  <QuantizationBits>16</QuantizationBits><AudioRefLevel>-18</AudioRefLevel>"
    "</SoundTrackInfoModifier>"
    "<DataTrackInfoModifier><BoundedEditUnitSize>512</BoundedEditUnitSize></DataTrackInfoModifier>"
    "<PictureTrackInfoModifier>"
    "  <PictureEssenceEncoding>XDCAM-EX 35</PictureEssenceEncoding>"
    "  <ImageAspectRatio><qvct:Numerator>4</qvct:Numerator><qvct:Denominator>3</qvct:Denominator></ImageAspectRatio>"
    "  <ActiveFormatDescriptor>200</ActiveFormatDescriptor>" +
    element("TransferCharacteristic", label + "1") + element("CodingEquations", label + "2") +
    element("ColorPrimaries", label + "3") +
    "  <MinRefLevel>16</MinRefLevel><MaxRefLevel>235</MaxRefLevel><ColorRange>225</ColorRange>"
    "  <AlphaMinRef>1</AlphaMinRef><AlphaMaxRef>254</AlphaMaxRef><ColorSiting>4</ColorSiting>"
    "</PictureTrackInfoModifier>"
    "</TrackParameters>";

// The index is the modifier's position in the document, whatever its kind. A wrong index or type
// throws instead of giving a null. The modifier is reached through a pointer, so it can be changed
// even though the overrides are const, and tests do so to prepare special cases.
template <typename Modifier>
Modifier& modifierAt(const SourceOverrides& overrides, std::size_t index)
{
    return dynamic_cast<Modifier&>(*overrides.m_trackParameters.m_trackInfoModifiers.at(index));
}

TEST_F(Overrides, AreWrittenAsTheyWereRead)
{
    const SourceOverrides_ptr overrides = overridesOf(everyOverride);
    // Checks two decodings at once: the UTF-8 letters and the escaped ampersand must both arrive
    // as single wide characters.
    EXPECT_EQ(overrides->m_containerParameters.m_materialName, L"Grüße & Küsse");

    const std::string written = textOf(*overrides);
    EXPECT_EQ(violationsOf(written), "");
    // Order counts here too: the track indices 3 and 1 must come back in that order, and the
    // modifiers as sound, data, picture.
    EXPECT_EQ(contentOf(written), contentOf(document("SourceOverrides", everyOverride)));
    // Overrides with nothing set give a bare root; unset values must not be written as empty
    // elements.
    EXPECT_EQ(xpathValue(textOf(SourceOverrides()), "count(/*/*)"), "0");

    // Left out, an empty scope would come back as "every track".
    modifierAt<SoundTrackInfoModifier>(*overrides, 0).m_modificationScope->clear();
    EXPECT_THROW(serializeToXML(*overrides), ParseError);
    // A null entry matches none of the modifier types and must be refused rather than passed over.
    overrides->m_trackParameters.m_trackInfoModifiers = {nullptr};
    EXPECT_THROW_MESSAGE(serializeToXML(*overrides), InvalidElement, L"Unexpected TrackInfoModifier type.");
}

TEST_F(Overrides, ChangeTheMatchingTracksAndLogIt)
{
    const SourceOverrides_ptr overrides = overridesOf(everyOverride);
    auto& pictureModifier = modifierAt<PictureTrackInfoModifier>(*overrides, 2);
    // The picture's levels end up in CDCI data, which takes no alpha levels: left set, they would
    // make the picture's call throw.
    pictureModifier.m_alphaMinRef = pictureModifier.m_alphaMaxRef = std::nullopt;
    // The index passed here is what a modifier's scope is compared with, not the track's own
    // number: the sound track made with number 2 is changed at index 1.
    const auto apply = [&](const EssenceTrackInfo_ptr& track, std::size_t index, bool log = true) {
        return Utilities::applyTrackParameters(track, index, overrides->m_trackParameters, log);
    };

    const PictureTrackInfo_ptr picture = samplePictureTrack(1);
    picture->m_vcid = 7;
    picture->m_sourceBox = picture->m_essenceBox = picture->m_validBox = BoundsBox{};
    const SoundTrackInfo_ptr sound = sampleSoundTrack(2, 2);
    const DataTrackInfo_ptr data = sampleDataTrack(3);

    // Has to exist before the first call, as the expected list is complete and includes the first
    // change.
    const LogCapture log;
    // The sound modifier's scope holds 3 and 1, so index 2 is left alone and the result is false.
    // Index 3 matches, but with logging off it adds no line to the list below.
    EXPECT_FALSE(apply(sound, 2));
    EXPECT_TRUE(apply(sampleSoundTrack(2, 2), 3, /*log=*/false));
    // The result tells that a modifier matched, not that a value changed: the second call for the
    // data track still gives true, yet only one line for BoundedEditUnitSize is logged. The calls
    // run from left to right, which fixes the order of the lines.
    EXPECT_TRUE(apply(picture, 0) && apply(sound, 1) && apply(data, 2) && apply(data, 2));

    const std::wstring wideLabel(label.begin(), label.end());
    // The wave data follows from the new bit depth: a block of 6 bytes is two samples of 24 bits,
    // so 16 bits give 4. At 48,000 blocks a second, the 288,000 bytes become 192,000.
    EXPECT_THAT(log.lines(LogCapture::Level::Info),
                ::testing::ElementsAreArray<std::wstring>({
                    L"PictureEssenceCoding was changed from 42 to 43 in track with index 0",
                    L"ActiveFormatDescriptor was changed from <nullptr> to 200 in track with index 0",
                    L"TransferCharacteristic was changed from <nullptr> to " + wideLabel + L"1 in track with index 0",
                    L"CodingEquations was changed from <nullptr> to " + wideLabel + L"2 in track with index 0",
                    L"ColorPrimaries was changed from <nullptr> to " + wideLabel + L"3 in track with index 0",
                    L"AspectRatio was changed from 16/9 to 4/3 in track with index 0",
                    L"New AspectRatio is also applied to the existing boxes, which will be replaced.",
                    L"ColorSiting was changed from <nullptr> to 4 in track with index 0",
                    L"BlackRefLevel was changed from <nullptr> to 16 in track with index 0",
                    L"WhiteRefLevel was changed from <nullptr> to 235 in track with index 0",
                    L"ColorRange was changed from <nullptr> to 225 in track with index 0",
                    L"SoundEssenceEncoding was changed from 1 to 12 in track with index 1",
                    L"SoundEssenceWrapping was changed from 2 to 1 in track with index 1",
                    L"QuantizationBits was changed from 24 to 16 in track with index 1",
                    L"WaveData::BlockAlign was changed from 6 to 4 in track with index 1",
                    L"WaveData::AverageBytesPerSecond was changed from 288000 to 192000 in track with index 1",
                    L"AudioRefLevel was changed from <nullptr> to -18 in track with index 1",
                    L"BoundedEditUnitSize was changed from 0 to 512 in track with index 2",
                }));
    // This value was 7 and is reset without a log line of its own.
    EXPECT_EQ(picture->m_vcid, 0u);
    // The boxes were set beforehand so that their removal shows: they belonged to the old aspect
    // ratio of 16/9.
    EXPECT_FALSE(picture->m_sourceBox || picture->m_essenceBox || picture->m_validBox);
    EXPECT_EQ(picture->m_codingEquations, pictureModifier.m_codingEquations);
    // The values stand in the order siting, black level, white level, range; the modifier supplied
    // all four.
    EXPECT_EQ(picture->m_cdciData, (CDCIData{4, 16, 235, 225}));
    EXPECT_EQ(sound->m_waveData, (WaveData{4, 192'000}));
}

// DV carries its sound in its pictures' frames, so that its track is a compound of both: the overrides of either
// kind must reach the part of that kind, as those of a separate track would.
TEST_F(Overrides, ReachThePicturesAndSoundOfACompoundTrack)
{
    const SourceOverrides_ptr overrides = overridesOf(element(
        "TrackParameters", element("SoundTrackInfoModifier", element("AudioRefLevel", "-18")) +
                               element("PictureTrackInfoModifier",
                                       element("TransferCharacteristic", label + "1") + element("ColorSiting", "0"))));
    const auto compound = std::make_shared<CompoundTrackInfo>();
    compound->m_pictureInfo = samplePictureTrack(1);
    // Levels already present let a lone ColorSiting be applied: below, only the first value goes
    // from 4 to 0 and the other three must survive.
    compound->m_pictureInfo->m_cdciData = CDCIData{4, 16, 235, 225};
    compound->m_soundInfo = sampleSoundTrack(2, 2);

    // One call with one index serves both parts, and neither modifier has a scope that could shut
    // the track out.
    EXPECT_TRUE(Utilities::applyTrackParameters(compound, 0, overrides->m_trackParameters, false));
    EXPECT_EQ(compound->m_pictureInfo->m_transferCharacteristic,
              modifierAt<PictureTrackInfoModifier>(*overrides, 1).m_transferCharacteristic);
    EXPECT_EQ(compound->m_pictureInfo->m_cdciData, (CDCIData{0, 16, 235, 225}));
    EXPECT_EQ(compound->m_soundInfo->m_audioRefLevel, std::int8_t{-18});

    // A compound of pictures alone takes the pictures' overrides and none of the sound's.
    compound->m_soundInfo = nullptr;
    // The sound modifier is still in the overrides but now has no part to act on; it must be
    // passed over without touching the null pointer, and the picture's match still gives true.
    EXPECT_TRUE(Utilities::applyTrackParameters(compound, 0, overrides->m_trackParameters, false));
}

// Runs the levels through the loader as well as the change, so an exception may come from either.
// The colour model is set before applying because it decides whether levels become CDCI or RGBA
// data, or neither.
PictureTrackInfo_ptr withLevels(ColorModel colorModel, const std::string& levels)
{
    const PictureTrackInfo_ptr track = samplePictureTrack(1);
    track->m_compressedData->m_colorModel = colorModel;
    Utilities::applyTrackParameters(track, 0, overridesOf(pictureParameters(levels))->m_trackParameters, false);
    return track;
}

TEST_F(Overrides, GiveLevelsOnlyInWholeSetsThatSuitTheColorModel)
{
    const std::string min = element("MinRefLevel", "4");
    const std::string max = element("MaxRefLevel", "1019");
    const std::string range = element("ColorRange", "897");
    const std::string alphaMin = element("AlphaMinRef", "1");
    const std::string alphaMax = element("AlphaMaxRef", "1022");

    // RGBA data takes two pairs, each complete: 4 to 1019 for the colours and 1 to 1022 for alpha.
    EXPECT_EQ(withLevels(COLORMODEL_RGB, min + max + alphaMin + alphaMax)->m_rgbaData, (RGBAData{4, 1019, 1, 1022}));
    EXPECT_FALSE(withLevels(COLORMODEL_YUV, "")->m_cdciData);
    // A model that is neither YUV nor RGB gets no RGBA data from the levels, and this is not an
    // error.
    EXPECT_FALSE(withLevels(COLORMODEL_XYZ, min + max)->m_rgbaData);
    // Two kinds of refusal follow: InvalidValue for a level that the colour model has no place
    // for, and NotEnoughData for a set that is begun but incomplete. The expected texts are only
    // parts of the messages.
    EXPECT_THROW_MESSAGE(withLevels(COLORMODEL_YUV, alphaMax), InvalidValue, L"alpha ref levels to CDCI");
    EXPECT_THROW_MESSAGE(withLevels(COLORMODEL_YUV, min + max), NotEnoughData, L"we need all 3 or none");
    EXPECT_THROW_MESSAGE(withLevels(COLORMODEL_RGB, range), InvalidValue, L"colorRange override to RGBA");
    EXPECT_THROW_MESSAGE(withLevels(COLORMODEL_RGB, max), NotEnoughData, L"Both RGBA source min or max");
    EXPECT_THROW_MESSAGE(withLevels(COLORMODEL_RGB, alphaMin), NotEnoughData, L"Both RGBA source alpha min or max");
}

TEST_F(Overrides, SpeakOfTheWholeSourceWhenThereIsACut)
{
    const SourceOverrides_ptr overrides =
        overridesOf(element("ContainerParameters",
                            startOfMedia(25, 90'000) + "<Duration>100</Duration><MaterialName>New</MaterialName>") +
                    "<TrackParameters><SoundTrackInfoModifier><SoundEssenceWrapping>AES-3 ST 382</SoundEssenceWrapping>"
                    "</SoundTrackInfoModifier></TrackParameters>");

    const AssetInfo_ptr whole = sampleAsset();
    // A null cut means that the whole source is used: 100 edit units at 25 a second give 4
    // seconds. The asset keeps the name Clip although the overrides carry another.
    AssetInfoHandler::applySourceOverrides(*whole, *overrides, nullptr);
    EXPECT_EQ(whole->m_startTimecode, TimeCode(25, 90'000, false));
    EXPECT_EQ(whole->m_duration, 4);
    EXPECT_EQ(whole->m_materialName, L"Clip");
    EXPECT_TRUE(AssetInfoHandler::soundTrack(*whole, 0)->m_aes3Data);

    const AssetInfo_ptr part = sampleAsset();
    // The overrides describe the source before the cut, so the start moves on by 3 seconds, 90,000
    // + 3 * 25 = 90,075. Of the 4 seconds only 1 remains after second 3, whatever the cut's second
    // value of 5 asks for.
    const InputMediaCut cut({3, 1}, {5, 1});
    AssetInfoHandler::applySourceOverrides(*part, *overrides, &cut);
    EXPECT_EQ(part->m_startTimecode, TimeCode(25, 90'075, false));
    EXPECT_EQ(part->m_duration, 1);

    // The asset's timecode now counts at 25, and a base of 30 cannot replace it. The check after
    // this one makes sure that the refusal left the start as it was.
    EXPECT_THROW_MESSAGE(overridesOf(element("ContainerParameters", startOfMedia(30, 0)))->applyTo(*whole),
                         OperationNotAllowed, L"RoundedTimecodeBase in source overrides");
    EXPECT_EQ(whole->m_startTimecode, TimeCode(25, 90'000, false));
}

TEST_F(Overrides, RefuseDurationsThatWouldMakeTheSourceEndless)
{
    // The schema's type is signed, but a negative length would read as that of a growing source.
    const std::string negative = element("ContainerParameters", element("Duration", "-5"));
    EXPECT_EQ(violationsOf(document("SourceOverrides", negative)), "");
    EXPECT_THROW_MESSAGE(overridesOf(negative), InvalidValue, L"A Duration of -5 edit units is not allowed.");

    const AssetInfo_ptr asset = std::make_shared<AssetInfo>();
    asset->m_tracks = {samplePictureTrack(1)};
    // The duration in edit units is turned into seconds by the track's rate of 30000/1001: 100 *
    // 1001 / 30000 reduces to 1001/300.
    asset->m_tracks.front()->m_editRate = Core::RATE_2997;
    SourceOverrides overrides;
    overrides.m_containerParameters.m_duration = 100;
    overrides.applyTo(*asset);
    EXPECT_EQ(asset->m_duration, Rational64(1001, 300));

    // So many edit units have more seconds, in thousand-and-first parts, than 64 bits can count.
    overrides.m_containerParameters.m_duration = 9'223'372'036'854'775'807u / 1000;
    // The count is 9,223,372,036,854,775; times 1001 it is about 9.2326e18, just above the signed
    // 64-bit limit of about 9.2234e18. A wrapped product would be negative and could pass for a
    // growing source.
    EXPECT_THROW_MESSAGE(overrides.applyTo(*asset), InvalidValue,
                         L"edit units at 30000/1001 edit units a second cannot be represented.");
    // The refused call must leave the duration from the earlier one in place.
    EXPECT_EQ(asset->m_duration, Rational64(1001, 300));
}

TEST_F(Presets, CarryConstraintsAndTheDevice)
{
    std::string constraints;
    // Relies on the enumerators running without gaps from 0 to the one named here; one added after
    // it would not be tried. The printed name of each has to be the schema's TemplateName as well,
    // or the document is invalid.
    for (int value = 0; value <= static_cast<int>(ContainerTemplate::SONY_XDCAM); ++value) {
        const std::wstring name = Kiv::Basic::enumToWString(static_cast<ContainerTemplate>(value));
        // One template is held back so that the lookup further down has something it must not
        // find.
        if (name != L"AS-11")
            constraints += element("ContainerConstraintTemplate", element("TemplateName", {name.begin(), name.end()}));
    }
    // Lacks its last digit. The two endings, A and b, make two identifiers in upper and lower
    // case; the first, with the value 10, is the one that the lookup has to give.
    const std::string umid = "00000000000000000000000000-000000-0000000000000000-000000000000-000";
    constraints += element("TargetAudioChannelStructure",
                           element("NumberOfAudioTracks", "8") + element("ChannelsPerAudioTrack", "2")) +
                   element("SingleItemMXFCustomizer", element("TopLevelFilePackageUID", umid + "A") +
                                                          element("TopLevelFilePackageUID", umid + "b"));
    const std::string content = element("ContainerParameters", element("Duration", "0")) +
                                element("ContainerConstraints", constraints) +
                                element("TargetDeviceParameters", element("DeviceType", "Nexio"));
    EXPECT_EQ(violationsOf(document("TargetPresets", content)), "");

    const TargetPresets_ptr presets = presetsOf(content);
    const ContainerConstraints& read = presets->m_containerConstraints;
    // A duration of zero is a value that was given, not a missing one.
    EXPECT_EQ(presets->m_containerParameters.m_duration, 0u);
    // The loop's templates count here along with the other constraints, so a new enumerator within
    // its bounds changes this number.
    EXPECT_EQ(read.size(), 13u);
    EXPECT_TRUE(Utilities::hasContainerConstraintTemplate(read, ContainerTemplate::SMPTE_RDD9));
    EXPECT_FALSE(Utilities::hasContainerConstraintTemplate(read, ContainerTemplate::AS11));
    EXPECT_EQ(Utilities::findAudioPresets(*presets)->m_numberOfAudioTracks, 8u);
    EXPECT_EQ(Utilities::findAudioPresets(*presets)->m_channelsPerAudioTrack, 2u);
    EXPECT_EQ(Utilities::findConstraint<SingleItemMXFCustomizer>(read)->m_topLevelFilePackageUID, numberedUMID(10));
    EXPECT_TRUE(presets->m_targetDeviceParameters);

    const TargetPresets_ptr none = presetsOf("");
    // Without constraints the lookup gives null, which callers have to check before reading the
    // channel numbers.
    EXPECT_FALSE(Utilities::findAudioPresets(*none) || none->m_targetDeviceParameters);
}

TEST_F(Presets, WrongDocumentsAreRefused)
{
    // Takes the numbers as text, so that values at the limit of 32 bits reach the parser just as a
    // document would give them.
    const auto structure = [](const char* tracks, const char* channels) {
        return element("ContainerConstraints",
                       element("TargetAudioChannelStructure",
                               element("NumberOfAudioTracks", tracks) + element("ChannelsPerAudioTrack", channels)));
    };
    // Tracks without channels are refused, but a structure of no tracks and no channels, tried
    // last, is allowed.
    EXPECT_THROW_MESSAGE(presetsOf(structure("2", "0")), InvalidValue,
                         L"A TargetAudioChannelStructure of 2 sound tracks has a ChannelsPerAudioTrack of 0");
    EXPECT_THROW_MESSAGE(presetsOf(structure("2", "100000")), InvalidValue,
                         L"a ChannelsPerAudioTrack of 100000 asks for 200000 channels");
    // The product needs 64 unsigned bits: in 32 bits, 4294967295 squared would wrap round to 1 and
    // look like a modest request.
    EXPECT_THROW_MESSAGE(presetsOf(structure("4294967295", "4294967295")), InvalidValue,
                         L"asks for 18446744065119617025 channels");
    EXPECT_NO_THROW(presetsOf(structure("0", "0")));

    const std::string transfer = element("TransferCharacteristic", label + "0");
    const std::string equations = element("CodingEquations", label + "0");
    const std::string primaries = element("ColorPrimaries", label + "0");
    // The schema has one picture modifier for both documents; only the parser tells them apart.
    EXPECT_EQ(violationsOf(document("TargetPresets", pictureParameters(transfer + primaries))), "");
    EXPECT_THROW_MESSAGE(presetsOf(pictureParameters(transfer + primaries)), InvalidElement,
                         L"TransferCharacteristic modifier is not supported in the TargetPresets.");
    // CodingEquations comes first in this document, yet ColorPrimaries is the one reported: the
    // order of the parser's checks decides, not that of the elements.
    EXPECT_THROW_MESSAGE(presetsOf(pictureParameters(equations + primaries)), InvalidElement,
                         L"ColorPrimaries modifier");
    EXPECT_THROW_MESSAGE(presetsOf(pictureParameters(equations)), InvalidElement, L"CodingEquations modifier");

    // The schema refuses these before the parser's own rules run, hence one message for all: an
    // unclosed element, elements out of order, an empty scope, a siting that does not fit a byte,
    // and a device without its type. The second would otherwise be an InvalidElement for its
    // unsupported modifiers.
    for (const std::string& content :
         {std::string("<Unclosed>"), pictureParameters(primaries + transfer), pictureParameters("<ModificationScope/>"),
          pictureParameters(element("ColorSiting", "256")), element("TargetDeviceParameters", "")})
        EXPECT_THROW_MESSAGE(presetsOf(content), InvalidFormat, L"Unable to load the given XML instance");
    // Constraints belong to presets alone, so the same element that is valid there is refused in
    // overrides.
    EXPECT_THROW(overridesOf(element("ContainerConstraints", "")), InvalidFormat);
    // The right name is not enough: without the namespace the root is not the format's.
    EXPECT_THROW(DocumentParser::loadPresetsFromBuffer("<TargetPresets/>"), InvalidFormat);
}

TEST_F(Presets, ARefusedDocumentTellsTheHostWhereAndWhy)
{
    const std::string siting = "\n" + pictureParameters(element("ColorSiting", "256"));
    EXPECT_THAT(violationsOf(document("TargetPresets", siting)), testing::ContainsRegex(":2: .*ColorSiting.*256"));
    try {
        presetsOf(siting);
        // Reached only if nothing was thrown; without it the test would pass when the document is
        // accepted.
        ADD_FAILURE() << "The document was taken.";
    } catch (const InvalidFormat& refusal) {
        // The pattern has to match the whole message. The line is fixed, but the column may be any
        // number.
        EXPECT_THAT(Kiv::Utilities::StringHelper::wstringToString(refusal.message()),
                    testing::MatchesRegex("Unable to load the given XML instance of a PresetsAndOverrides.xsd "
                                          "document. .*'256'.* \\(line:2, col:[0-9]+\\)\\."));
    }
    // A document that is not even well formed says where its text breaks off.
    EXPECT_THROW_MESSAGE(DocumentParser::loadOverridesFromBuffer("<SourceOverrides\n"), InvalidFormat,
                         L" (line:2, col:1).");

    // A document has no file of its own, and a host gives one to each side: the refusal names the side by its file.
    const struct {
        // Also chooses the media path, so a message that named the wrong side would carry the
        // wrong file too.
        bool ofTheTarget;
        bool metaFile; ///< A clip's AAF or a composition, named before the media files.
        std::string document;
        // The beginning of the expected message: the side and its file, then the reason from the
        // loader.
        std::wstring refusal;
    } cases[] = {
        {true, false, "<TargetPresets", L"The presets of the target '/media/out.mxf': Unable to load the given XML"},
        {true, true, document("SourceOverrides", ""),
         L"The presets of the target '/media/Clip01.aaf': Expecting <TargetPresets> as the root element"},
        {false, false, document("SourceOverrides", element("ContainerParameters", element("Duration", "-1"))),
         L"The overrides of the input '/media/in.mxf': A Duration of -1 edit units is not allowed."},
        {false, true, document("TargetPresets", ""),
         L"The overrides of the input '/media/Clip01.aaf': Expecting <SourceOverrides> as the root element"},
    };
    // Each case has its own job and parser, so a document stored by one case cannot affect the
    // next.
    for (const auto& [ofTheTarget, metaFile, text, refusal] : cases) {
        SCOPED_TRACE(Kiv::Utilities::StringHelper::wstringToString(refusal));
        JobDefinition job;
        FileBasedAsset& asset = ofTheTarget ? job.setupFileBasedTarget() : job.setupFileBasedInput();
        asset.pushBackMediaFilePath(ofTheTarget ? L"/media/out.mxf" : L"/media/in.mxf");
        // The media path is set in either case; when both are present, the meta file must be the
        // one named.
        if (metaFile)
            asset.metaFilePath(L"/media/Clip01.aaf");
        asset.presetsAndOverrides(text.c_str());
        DocumentParser parser;
        // The cases fail with different exception types, from malformed text to a wrong root or a
        // bad value, so only the common base is asked for. Adding the file's name must work for
        // each of them.
        EXPECT_THROW_MESSAGE(parser.parse(job), BaseException, refusal);
    }
    JobDefinition edit;
    FileBasedAsset& edited = edit.setupFileBasedTarget();
    edited.pushBackMediaFilePath(L"/media/edited.mxf");
    // Metadata overrides do not go through parse(): they are passed as text next to the asset, and
    // the refusal speaks of the edited file instead of the target.
    EXPECT_THROW_MESSAGE(DocumentParser::metadataOverridesOf(edited, "<SourceOverrides"), InvalidFormat,
                         L"The metadata overrides of the edited file '/media/edited.mxf': Unable to load the given");
}

TEST_F(Presets, AreTakenFromTheAssetsOfAJob)
{
    DocumentParser parser;
    JobDefinition job;
    FileBasedAsset& input = job.setupFileBasedInput();
    FileBasedAsset& target = job.setupFileBasedTarget();
    // Assets without documents are no error and leave both results null.
    parser.parse(job);
    EXPECT_FALSE(parser.sourceOverrides() || parser.targetPresets());

    input.presetsAndOverrides(document("SourceOverrides", "").c_str());
    target.presetsAndOverrides(document("SourceOverrides", "").c_str());
    // Both sides hold overrides, which is right for the input and wrong for the target. The input
    // is read first, so its result is already stored when the target's refusal is thrown, as the
    // next check shows.
    EXPECT_THROW_MESSAGE(parser.parse(job), ParseError,
                         L"Expecting <TargetPresets> as the root element for the target presets xml instance but "
                         L"<SourceOverrides> was provided instead.");
    EXPECT_TRUE(parser.sourceOverrides());

    input.clearPresetsAndOverrides();
    target.presetsAndOverrides(document("TargetPresets", "").c_str());
    // The same parser is used again: the cleared input must take away the overrides kept from the
    // failed call, while the target's presets are now accepted.
    parser.parse(job);
    // A job for which no asset was set up does not drop the presets that the call before it
    // stored.
    parser.parse(JobDefinition());
    EXPECT_FALSE(parser.sourceOverrides());
    EXPECT_TRUE(parser.targetPresets());
}

} // namespace
} // namespace Vantrel::PresetsAndOverrides
