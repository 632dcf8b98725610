/*
 * Runs the three embedded stylesheets that convert between AssetInfo, EssenceInfo and
 * MediaAssetDescription, and compares the results as compact outlines. An input outline is turned
 * into XML by documentOf, checked by assetInfo, transformed and validated by transformed, and then
 * flattened again by outlineOf for matching. The outline pieces at namespace scope are shared by
 * inputs and expectations, so a change to one moves both sides. They are also built in order of
 * definition, and a piece must come after those it is made from.
 */
#include "Kiv/Utilities/StringHelper.h"
#include "Kiv/XML/XMLRuntime.h"
#include "Kiv/XML/XMLUtils.h"
#include "Kiv/XML/XercesXMLSerializer.h"
#include "Utilities/GlobalUtils.h"
#include "Utilities/SchemaHelper.h"
#include "tests/Kiv/XML/XMLText.h"
#include "tests/Support/XmlCheckers.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

#include <array>
#include <tuple>

// Documents are written here as outlines: "Name=text;" is an element with a text, "Name{...}" one with children,
// and "Name{25/1}" a rational.

namespace {

using namespace Kiv::XML;
using namespace TestSupport;
using Kiv::Utilities::StringHelper;
using std::string;
using testing::HasSubstr;
using Vantrel::Exceptions::ParseError;
using Vantrel::Utilities::SchemaHelper;

// Reads the outline in one pass without lookahead: text collects in word until one of the four
// marks says what it was. There is no escape, so a text can't contain =, ;, { or }. The outline's
// order becomes the document's order.
string documentOf(const wchar_t* root, const XMLSchemaDescriptors& schemas, const string& outline)
{
    XercesXMLSerializer serializer(root, schemas);
    std::wstring word, name;
    for (const wchar_t c : StringHelper::stringToWstring(outline)) {
        // Spaces are collected like other characters, so "MediaFile= ;" yields a text of one
        // space.
        if (c != L'=' && c != L';' && c != L'{' && c != L'}') {
            word += c;
            continue;
        }
        if (c == L'=')
            name = word;
        if (c == L';')
            serializer.appendNode(name.c_str(), word.c_str());
        if (c == L'{')
            serializer.startNode(word.c_str());
        // Text still pending at a closing brace can only be a rational, because a semicolon would
        // have cleared it. "EditRate{25/1}" thus gets Numerator 25 and Denominator 1, while
        // "Tracks{...;}" arrives here with an empty word.
        if (c == L'}' && !word.empty()) {
            serializer.appendNode(L"Numerator", word.substr(0, word.find(L'/')).c_str());
            serializer.appendNode(L"Denominator", word.substr(word.find(L'/') + 1).c_str());
        }
        if (c == L'}')
            serializer.endNode();
        // Runs after each mark; without it the next name would begin with the previous text.
        word.clear();
    }
    return XMLText::textOf(serializer.document(), /*prettyPrint*/ true);
}

// Recurses over child elements and writes local names, so prefixes, attributes and comments don't
// show in the outline. Tests that care about those must look at the XML itself.
std::wstring outlineOf(const xercesc::DOMElement& parent)
{
    // Returns the bare "25/1"; the caller one level up adds the name and the braces.
    if (const auto numerator = XMLUtils::readOptionalNodeValue<std::wstring>(parent, L"Numerator"))
        return *numerator + L"/" + XMLUtils::readNodeValue<std::wstring>(parent, L"Denominator");
    std::wstring outline;
    for (const xercesc::DOMElement* child : XMLUtils::childElements(parent)) {
        // Empty content means that the child has no child elements, so its text is written
        // instead. An element without any content therefore reads back as "Name=;", even if it was
        // written as "Name{}".
        const std::wstring content = outlineOf(*child);
        outline += XMLUtils::localName(*child);
        outline +=
            content.empty() ? L"=" + XMLUtils::readElementValue<std::wstring>(*child) + L";" : L"{" + content + L"}";
    }
    return outline;
}

string outlineOf(const string& xml)
{
    // The parsed document is a temporary that lives to the end of this statement, which is long
    // enough for the element reference. Splitting the statement would require a variable that owns
    // the document.
    return StringHelper::wstringToString(outlineOf(*XMLUtils::documentElement(*XMLText::parse(xml))));
}

/// Throws `ParseError` if the result is invalid.
string transformed(const string& xml, const char* sheet, const XMLSchemaDescriptors& resultSchemas)
{
    const unsigned char* xslt;
    std::size_t size;
    Vantrel::Utilities::GlobalUtils::loadXPlatResource(sheet, xslt, size);
    const DOMDocument_ptr result = XMLManager::xsltTransform(XMLText::bytesOf(xml), xml.size(), xslt, size);
    // Validating here makes each conversion in these tests a schema check as well, even where the
    // test looks at just a fragment of the outline.
    XMLManager::validate(*result, resultSchemas);
    return XMLText::textOf(result, /*prettyPrint*/ true);
}

string assetInfo(const string& outline)
{
    const string xml = documentOf(L"AssetInfo", SchemaHelper::assetInfoSchemaDescriptors(), outline);
    // Parses the input against its own schemas first, so a mistake in a test's outline is reported
    // with that outline and not mistaken for a fault of the stylesheet.
    EXPECT_NE(XMLText::parse(xml, SchemaHelper::assetInfoSchemaDescriptors()), nullptr) << outline;
    return xml;
}

string essenceInfoOf(const string& asset)
{
    return transformed(assetInfo(asset), "IDR_ASSETINFO_TO_ESSENCEINFO_XSLT",
                       SchemaHelper::essenceInfoSchemaDescriptors());
}

string descriptionOf(const string& asset)
{
    return transformed(assetInfo(asset), "IDR_ASSETINFO_TO_MEDIAASSETDESCRIPTION_XSLT",
                       SchemaHelper::mediaAssetDescriptionSchemaDescriptors());
}

// Takes XML, not an outline, so that a test can pass on the result of descriptionOf or a document
// it has edited by hand. Unlike the two helpers above, it doesn't check its input.
string assetInfoOf(const string& descriptionXML)
{
    return transformed(descriptionXML, "IDR_MEDIAASSETDESCRIPTION_TO_ASSETINFO_XSLT",
                       SchemaHelper::assetInfoSchemaDescriptors());
}

const string nullUMID = "00000000000000000000000000-000000-0000000000000000-000000000000-0000";

string umid(char last)
{
    // The null value has 68 characters; keeping 67 and adding one gives distinct values, such as
    // one ending in 0001 for '1'.
    return nullUMID.substr(0, 67) + last;
}

string id(char last)
{
    return string("00.00.00.00.00.00.00.00.00.00.00.00.00.00.00.0") + last;
}

// Carries its own braces so that it can follow different element names. 900000 frames at 25 per
// second are ten hours.
const string timecode = "{RoundedTimecodeBase=25;FrameCounter=900000;DropFrame=false;}";

// Uses one rate as both edit and sample rate. The pre-charges are a piece of outline, so a caller
// can add a FramePreCharge after the EssencePreCharge and still have it in the right place.
string essenceFields(const string& rate = "25/1", const string& preCharges = "EssencePreCharge{0/1}")
{
    return "EditRate{" + rate + "}TrackID=7;SampleRate{" + rate + "}MediaFile= ;" + preCharges +
           "BoundedEditUnitSize=0;PackageUID=" + nullUMID + ";";
}

string compressed(const string& model, int horizontal, int vertical)
{
    return "CompressedData{ColorModel=" + model +
           ";ComponentDepth=10;HorizontalSubsampling=" + std::to_string(horizontal) +
           ";VerticalSubsampling=" + std::to_string(vertical) + ";}";
}

string pixels(const string& order, const string& type)
{
    return "PixelFormat{ComponentOrder=" + order + ";ComponentType=" + type + ";}";
}

// The encoding cases fill this by position, so the order of the fields is part of its use:
// encoding, the two bit rates, edit rate, then width and height. New fields belong at the end.
struct Picture {
    string encoding = "Uncompressed";
    string bitRate = "0";
    string maxBitRate = "0";
    string rate = "25/1";
    string width = "1920";
    string height = "1080";
    // Holds whole elements, either CompressedData or PixelFormat, and may have RGBAData after
    // them.
    string layout = compressed("YUV", 2, 1);
    string rec = "Rec 709";

    // Lets a Picture be passed straight to assetWith. Joining one with + needs an explicit
    // string(), since the string operators are templates and don't consider this conversion.
    operator string() const
    {
        return "PictureTrack{" + essenceFields(rate) + "PictureExtensionBundle{ColorRec=" + rec +
               ";}PictureEssenceEncoding=" + encoding + ";VideoBitRate=" + bitRate + ";MaxBitRate=" + maxBitRate + ";" +
               layout + "FrameLayout=0;StoredWidth=" + width + ";StoredHeight=" + height +
               ";SampledWidth=0;SampledHeight=0;SampledXOffset=0;SampledYOffset=0;DisplayWidth=0;DisplayHeight=0;"
               "DisplayXOffset=0;DisplayYOffset=0;VideoLineMap{Line=0;Line=0;}DisplayAspectRatio{16/9}}";
    }
};

string dataTrack(const string& fields = essenceFields())
{
    return "DataTrack{" + fields + "DataEssenceEncodingFamily=ANC;DataEssenceEncoding=Abstract;}";
}

const string sourceTimecodeTrack =
    "TimecodeTrack{EditRate{25/1}TrackID=1;PhysicalTrackNumber=0;TrackType=Timecode;Timecode" + timecode + "}";

// The smallest asset the tests use: the given tracks plus the surrounding elements. The duration
// is in seconds, so 10/1 becomes 250 edit units at 25/1.
string assetWith(const string& tracks, const string& duration = "10/1")
{
    return "ContainerKind=IMF;Duration{" + duration + "}Tracks{" + tracks + "}StartTimecode" + timecode +
           "PhysicalSourceInfo{PackageUID=" + nullUMID + ";DescriptorType=ImportDescriptor;" + sourceTimecodeTrack +
           "}";
}

// An asset with every optional element, in pieces that the expected results share.

const string fillers = "PreFillerLength{1/25}PostFillerLength{2/25}";
const string alpha = "AlphaSampleDepth=8;AlphaTransparency=1;AlphaPremultiplied=true;";
const string colourLabels =
    "TransferCharacteristic=" + id('a') + ";CodingEquations=" + id('b') + ";ColorPrimaries=" + id('c') + ";";
// Holds values that are easily damaged on the way: the MaxBitRate is the largest unsigned 64-bit
// number, which a double can't hold exactly, and DisplayYOffset is negative. The description tests
// expect this piece back unchanged, including its order.
const string pictureFormat =
    "SignalStandard=4;VideoBitRate=145000000;MaxBitRate=18446744073709551615;" + compressed("YUV", 2, 1) +
    "CDCIData{BlackRefLevel=64;WhiteRefLevel=940;ColorRange=897;ColorSiting=4;}FrameLayout=1;SampledTopness=0;"
    "StoredWidth=1930;StoredHeight=544;SampledWidth=1924;SampledHeight=542;SampledXOffset=1;SampledYOffset=2;"
    "DisplayWidth=1920;DisplayHeight=540;DisplayXOffset=3;DisplayYOffset=-4;ActiveWidth=5;ActiveHeight=6;"
    "ActiveXOffset=7;ActiveYOffset=8;VideoLineMap{Line=21;Line=584;}" +
    alpha + "DisplayAspectRatio{16/9}ActiveFormatDescriptor=68;AlternativeCenterCuts{AlternativeCenterCut=" + id('d') +
    ";}" + colourLabels + "FieldDominance=1;";
// The numbers agree with each other: 3 channels of 24 bits make a BlockAlign of 9 bytes, and 48000
// of those make 432000 bytes per second. The order of the ChannelUUID entries matches ChannelID 1,
// 2 and 3 in the labels below.
const string soundFormat =
    "SoundEssenceEncoding=Uncompressed;SoundEssenceWrapping=AES-3 ST 382;AudioSamplingRate{48000/1}ChannelCount=3;"
    "QuantizationBits=24;AudioRefLevel=-20;ReferenceImageEditRate{25/1}ReferenceAudioAlignmentLevel=-18;"
    "AudioChannelData{ChannelUUID=" +
    id('4') + ";ChannelUUID=" + id('5') + ";ChannelUUID=" + id('6') +
    ";}WaveData{BlockAlign=9;AvgBytesPerSecond=432000;}AES3Data{ChannelStatusModeVector{ChannelStatusMode=1;"
    "ChannelStatusMode=2;}FixedChannelStatusDataVector{FixedChannelStatusData=80ff;}}";
const string tape = "PhysicalSourceInfo{PackageUID=" + umid('1') + ";PackageName=Reel;DescriptorType=TapeDescriptor;" +
                    sourceTimecodeTrack +
                    "Tracks{PhysicalSourceTrack{EditRate{25/1}TrackID=2;PhysicalTrackNumber=1;TrackType=Picture;}}}";
// Starts at the brace because the list appears under TaggedValues in one format and UserComments
// in another. The spaces around 4 and the empty value must both survive.
const string comments = "{TaggedValue{Name=Scene;Value= 4 ;}TaggedValue{Name=Take;Value=;}}";

// The texts are pasted in before a semicolon, so they may carry further elements but must leave
// off their last semicolon. The links, in contrast, must bring their own.
string label(const string& kind, const string& texts, char linkID, const string& links)
{
    return kind + "{TagSymbol=" + texts + ";DictionaryID=" + id('f') + ";MCALinkID=" + id(linkID) + ";" + links + "}";
}

// A flat list in mixed order, tied together by link IDs: chL (4) points to sgA (2), which points
// to gg (1); chR (5) points to sgB (3), which has no parent; chM (6) points nowhere. This covers a
// full chain, a group on its own and a channel on its own.
const string labels = "MultiChannelAudioInfo{" + label("AudioChannel", "chM", '6', "ChannelID=3;") +
                      label("GroupOfSoundfieldGroups", "gg;TagName=Main;AudioElementKind=FCMP", '1', "") +
                      label("SoundfieldGroup", "sgA", '2', "GroupOfSoundfieldGroupsLinkID=" + id('1') + ";") +
                      label("SoundfieldGroup", "sgB", '3', "") +
                      label("AudioChannel", "chL", '4', "ChannelID=1;SoundfieldGroupLinkID=" + id('2') + ";") +
                      label("AudioChannel", "chR", '5', "ChannelID=2;SoundfieldGroupLinkID=" + id('3') + ";") + "}";

// The picture sits inside a CompoundTrack whose track ID, media file and pre-charge differ from
// its own, so the expected results show which of the two a value was taken from.
const string fullAsset =
    "ContainerKind=MXF OP 1a;Duration{10/1}Tracks{CompoundTrack{" + essenceFields("25/1", "EssencePreCharge{2/25}") +
    "PictureTrack{EditRate{25/1}TrackID=2;SampleRate{25/1}MediaFile=a b.mxf;EssencePreCharge{3/25}FramePreCharge{1/25}"
    "BoundedEditUnitSize=600;MediaContainer=C;MediaContainerGUID=" +
    id('9') + ";PhysicalSourceTrackIDs{TrackID=2;TrackID=3;}PackageUID=" + umid('2') + ";" + fillers +
    "PictureExtensionBundle{ColorRec=Rec 709;}PictureEssenceEncoding=VC-3 1244;VCID=1244;" + pictureFormat +
    "ZuvoValidBox{PositionX{0/1}PositionY{0/1}Width{16/1}Height{9/1}}}}SoundTrack{" + essenceFields("48000/1") +
    soundFormat + "}" + dataTrack() + "}StartTimecode" + timecode + tape + labels +
    "MediaContainer=Card;MediaContainerGUID=" + id('8') + ";TaggedValues" + comments + "MaterialUID=" + umid('3') +
    ";MaterialName=Clip;";

// A fixture is created anew for each test, so the runtime exists before the test's first XML call
// and outlives its last. The helpers return strings, which leaves no document alive when it goes.
class Transforms : public testing::Test {
    XMLRuntime m_runtime;
};

TEST_F(Transforms, AFullAssetBecomesEssenceInfo)
{
    const string xml = essenceInfoOf(fullAsset);
    EXPECT_EQ(schemaViolations(assetInfo(fullAsset), SchemaHelper::assetInfoSchemaDescriptors()), "");
    EXPECT_EQ(schemaViolations(xml, SchemaHelper::essenceInfoSchemaDescriptors()), "");
    // Namespace declarations aren't attributes in XPath, so this reads the schema location: the
    // namespace followed by its file.
    EXPECT_EQ(xpathValue(xml, "/*/@*"), "urn:ZUVO:Vantrel:EssenceInfo EssenceInfo.xsd");
    // Finds leftovers that the outline hides, such as a namespace declaration copied from the
    // input.
    EXPECT_THAT(xml, testing::Not(HasSubstr("AssetInfo")));
    // Several values are computed: Duration is 10 s at 25/1, ImageHeight 1080 is twice the display
    // height of 540 because the fields are separate, and BitRate 3456000 is 48000 x 3 x 24. The
    // labels are now nested instead of linked, and their channels name the sound track by its
    // TrackID 7. Note that the result spells PhysicalTracknumber with a small n.
    EXPECT_EQ(
        outlineOf(xml),
        "ContainerInfo{ContainerKind=MXF OP 1a;Duration=250;EditRate{25/1}StartOfMedia" + timecode +
            "MaterialName=Clip;MediaContainerName=Card;MediaContainerGUID=" + id('8') +
            ";}"
            "PAMInfo{PhysicalSourceMobOffset=900000;TapeDescriptorInfo{DescriptorType=TapeDescriptor;TapeName=Reel;}"
            "PhysicalSourceMobID=" +
            umid('1') + ";MasterMobID=" + umid('3') +
            ";}"
            "Tracks{PictureTrack{EditRate{25/1}TrackID=2;MediaFile=a b.mxf;SampleRate{25/1}"
            "PhysicalSourceMobTrackIds{TrackID=2;TrackID=3;}BoundedEditUnitSize=600;" +
            fillers +
            "PictureEssenceEncodingFamily=VC-3;PictureEssenceEncoding=VC-3 1244;PictureEssenceEncodingName=QvxHD TR;"
            "VideoBitRate=145000000;MaxBitRate=18446744073709551615;Colorspace=YUV 709;FrameLayout=Separate Fields;"
            "ImageWidth=1920;ImageHeight=1080;ImageAspectRatio{16/9}ActiveFormatDescriptor=68;ColorSubsampling=4:2:2;"
            "BitDepth=10;" +
            alpha + "MinRefLevel=64;MaxRefLevel=940;ColorRange=897;ColorSiting=4;" + colourLabels +
            "}"
            "SoundTrack{EditRate{48000/1}TrackID=7;MediaFile= ;SampleRate{48000/1}BoundedEditUnitSize=0;"
            "SoundEssenceEncodingFamily=Uncompressed;SoundEssenceEncoding=Uncompressed;SoundEssenceWrapping=AES-3 ST 382;"
            "SoundEssenceEncodingName=PCM;AudioSamplingRate{48000/1}ChannelCount=3;QuantizationBits=24;BitRate=3456000;"
            "AudioRefLevel=-20;}"
            "DataTrack{EditRate{25/1}TrackID=7;MediaFile= ;SampleRate{25/1}BoundedEditUnitSize=0;"
            "DataEssenceEncodingFamily=ANC;}}"
            "PhysicalSourceTimecodeTrack{EditRate{25/1}TrackID=1;PhysicalTracknumber=0;TrackType=Timecode;Timecode" +
            timecode +
            "}PhysicalSourceMobTracks{PhysicalSourceMobTrack{EditRate{25/1}TrackID=2;PhysicalTracknumber=1;"
            "TrackType=Picture;}}UserComments" +
            comments +
            "MultiChannelAudioInfo{GroupOfSoundfieldGroups{TagSymbol=gg;TagName=Main;AudioElementKind=FCMP;"
            "SoundfieldGroup{TagSymbol=sgA;AudioChannel{TagSymbol=chL;TrackID=7;ChannelID=1;}}}"
            "StandaloneSoundfieldGroup{TagSymbol=sgB;AudioChannel{TagSymbol=chR;TrackID=7;ChannelID=2;}}"
            "StandaloneAudioChannel{TagSymbol=chM;TrackID=7;ChannelID=3;}}");
}

TEST_F(Transforms, TimesBecomeEditUnits)
{
    // Keeps the essence pre-charge at zero, so that a StartOfFile can come only from the frame
    // pre-charge.
    const auto preCharged = [](const string& rate, const string& time) {
        return dataTrack(essenceFields(rate, "EssencePreCharge{0/1}FramePreCharge{" + time + "}"));
    };
    // In turn: a day at 48000/1 gives 4147200000, beyond a signed 32-bit number, and takes the
    // first track's rate; 10 s at 30000/1001 is 299.7 and is cut to 299; 7007/30000 s is exactly 7
    // units and must not slip to 6; -1 stays -1 instead of being scaled to -25; and of several
    // pre-charges the greatest counts, 2/25 s being 2 units.
    const std::pair<string, string> cases[] = {
        {assetWith(dataTrack(essenceFields("48000/1")) + dataTrack(), "86400/1"),
         "Duration=4147200000;EditRate{48000/1}"},
        {assetWith(dataTrack(essenceFields("30000/1001"))), "Duration=299;"},
        {assetWith(dataTrack(essenceFields("30000/1001")), "7007/30000"), "Duration=7;"},
        {assetWith(dataTrack(), "-1/1"), "Duration=-1;"},
        {assetWith(dataTrack() + preCharged("50/1", "1/50") + preCharged("25/1", "2/25")), "StartOfFile=2;}Tracks{"},
    };
    for (const auto& [asset, expected] : cases)
        EXPECT_THAT(outlineOf(essenceInfoOf(asset)), HasSubstr(expected));
}

TEST_F(Transforms, PictureEncodingsGainAFamilyAndAName)
{
    const string intra = "AVC-Intra 4:2:2 Unconstrained", avc = "MPEG-4 Part 10";
    // Each case gives the picture, its family and its name, with "" for no name. The AVC-Intra
    // names follow the bits per frame and the picture size: at 1920x1080, 112000000 is 4.48
    // million bits per frame at 25/1 (100), 2.24 million at 50/1 (50) and about 4.67 million at
    // 24000/1001 (200). At 1280x720, 2.24 million already means 100. In the last two cases, a
    // VideoBitRate of 45000000 turns 25 into 50 under the same MaxBitRate.
    const std::tuple<Picture, string, string> cases[] = {
        {{"ACES Monoscopic Uncompressed"}, "Unknown", ""},
        {{"Abstract"}, "Abstract", "Abstract"},
        {{"QvxUncompressed Fixed-Point Format"}, "QvxUncompressed", "QvxUncompressed"},
        {{"D10-type Stream 40"}, "MPEG-2", "IMX 40"},
        {{"MPEG-2 Main Profile H14 I Frame"}, "MPEG-2", ""},
        {{"MPEG-2 Main Profile H14 Long-GOP"}, "MPEG-2", ""},
        {{"XDCAM-EX 35"}, "MPEG-2", "XDCAM-EX 35"},
        {{"DV-based 100"}, "DV-DIF", "DVCPRO HD"},
        {{"M-JPEG Format A"}, "JFIF", "M-JPEG Format A"},
        {{"J2K HD"}, "J2K", ""},
        {{"H.264 2 Mbps"}, avc, "H.264 1.5/2Mbps"},
        {{"AVC-Intra CAVLC 4:4:4 Unconstrained"}, avc, ""},
        {{intra}, avc, "AVC Intra Unconstrained"},
        {{intra, "112000000"}, avc, "AVC Intra 100"},
        {{intra, "112000000", "0", "50/1"}, avc, "AVC Intra 50"},
        {{intra, "112000000", "0", "24000/1001"}, avc, "AVC Intra 200"},
        {{intra, "56000000", "0", "25/1", "1280", "720"}, avc, "AVC Intra 100"},
        {{intra, "112000000", "0", "25/1", "720", "576"}, avc, "AVC Intra Unconstrained"},
        {{intra, "0", "0", "25/1", "3840", "2160"}, avc, "AVC Intra 200"},
        {{intra, "500000000", "0", "50/1", "3840", "2160"}, avc, "AVC Intra 300"},
        {{"AVC-LongG High-10", "0", "36000000"}, avc, "AVC Long GOP"},
        {{"AVC-LongG High", "0", "35999744"}, avc, "AVC Long GOP 25"},
        {{"AVC-LongG High", "45000000", "35999744"}, avc, "AVC Long GOP 50"},
    };
    for (const auto& [picture, family, name] : cases) {
        // Without a name, Colorspace must follow the encoding at once, which proves that the name
        // element is absent and not merely empty.
        const string next = name.empty() ? "Colorspace=" : "PictureEssenceEncodingName=" + name + ";";
        EXPECT_THAT(outlineOf(essenceInfoOf(assetWith(picture))),
                    HasSubstr("Family=" + family + ";PictureEssenceEncoding=" + picture.encoding + ";" + next));
    }
}

TEST_F(Transforms, EverySampleLayoutHasAColourSpaceSubsamplingAndDepth)
{
    // The columns are layout, colour record, colour space, subsampling and depth. For a split such
    // as 4:12 or 12:4 the depth is the larger part, 12 in both orders. Subsampling of 4 and 1
    // reads as 4:1:1, while 1 and 2 has no name and gives Unknown. The depth column ends in a
    // semicolon so that 1 can't match 16, and may go on to the reference levels.
    const std::array<string, 5> cases[] = {
        {pixels("YUYV 4220", "8 bit"), "Rec 601", "YUV 601", "4:2:2", "8;"},
        {pixels("UYAVYA 4224", "unsigned short 4:12"), "Rec 2020", "YUV 2020", "4:2:2", "12;"},
        {pixels("YVU 4200 planar", "short 2:14"), "Rec NotSet", "Unknown YUV", "4:2:0", "14;"},
        {pixels("XYZ 4440 planar", "unsigned short 12:4"), "Rec 709", "Unknown", "4:4:4", "12;"},
        {pixels("ABGR 4444", "half float") + "RGBAData{ComponentMinRef=1;ComponentMaxRef=2;AlphaMaxRef=3;}", "Rec 709",
         "sRGB", "4:4:4", "16;MinRefLevel=1;MaxRefLevel=2;AlphaMaxRef=3;}"},
        {pixels("Unknown", "Unknown"), "Rec 709", "Unknown", "Unknown", "0;"},
        {compressed("RGB", 4, 1), "Rec 601", "Unknown RGB", "4:1:1", "10;"},
        {compressed("XYZ", 1, 2), "Rec 709", "Unknown", "Unknown", "10;"},
    };
    for (const auto& [layout, rec, colourSpace, subsampling, depth] : cases) {
        EXPECT_THAT(outlineOf(essenceInfoOf(assetWith(Picture{.layout = layout, .rec = rec}))),
                    testing::AllOf(HasSubstr("Colorspace=" + colourSpace + ";"),
                                   HasSubstr("ColorSubsampling=" + subsampling + ";BitDepth=" + depth)));
    }
}

TEST_F(Transforms, SoundGainsANameAndABitRate)
{
    // The bit rate comes from the MPEG record if it holds one (192), and for PCM from the format:
    // 48000 x 2 x 16 = 1536000. The last two cases expect no bit rate, and the last one no name
    // either.
    const std::array<string, 5> cases[] = {
        {"MPEG-1 Layer III", "MPEG ST 381-2", "MPEGAudioData{MPEGAudioBitRate=192;}", "Name=MP3;", "BitRate=192;"},
        {"MPEG-4 AAC LC", "MPEG ST 381-2", "MPEGAudioData{}", "Name=AAC;", ""},
        {"Uncompressed Float Big Endian", "AES-3 ST 331", "", "Name=PCM Float;", "BitRate=1536000;"},
        {"Unknown", "Unknown", "", "Wrapping=Unknown;", ""},
    };
    const string format = "AudioSamplingRate{48000/1}ChannelCount=2;QuantizationBits=16;";
    for (const auto& [encoding, wrapping, records, name, bitRate] : cases) {
        const string track = "SoundTrack{" + essenceFields() + "SoundEssenceEncoding=" + encoding +
                             ";SoundEssenceWrapping=" + wrapping + ";" + format + records + "}";
        // The closing brace right after the bit rate makes an empty expectation mean that there is
        // no BitRate element.
        EXPECT_THAT(outlineOf(essenceInfoOf(assetWith(track))), HasSubstr(name + format + bitRate + "}"));
    }
}

TEST_F(Transforms, AFullAssetBecomesADescriptionAndComesBack)
{
    const string xml = descriptionOf(fullAsset);
    EXPECT_EQ(schemaViolations(xml, SchemaHelper::mediaAssetDescriptionSchemaDescriptors()), "");
    // The compound track is gone and its picture stands among the other tracks. PreCharge is 2/25
    // although the picture inside the compound has an essence pre-charge of 3/25.
    EXPECT_EQ(outlineOf(xml),
              "PreCharge{2/25}Duration{10/1}Tracks{PictureTrack{EditRate{25/1}SampleRate{25/1}MediaFile=a b.mxf;"
              "FramePreCharge{1/25}PhysicalSourceTrackIDs{TrackID=2;TrackID=3;}FileMobID=" +
                  umid('2') + ";BoundedEditUnitSize=600;" + fillers + "PictureEssenceEncoding=VC-3 1244;" +
                  pictureFormat + "}SoundTrack{EditRate{48000/1}SampleRate{48000/1}" + soundFormat +
                  "}DataTrack{EditRate{25/1}SampleRate{25/1}DataEssenceEncodingFamily=ANC;}}StartTimecode" + timecode +
                  "TaggedValues" + comments + "MaterialName=Clip;" + tape + labels);

    // What the way back fills in for tracks whose description lacks these elements. MediaFile is
    // now empty, not the single space of the original.
    const string defaults =
        "MediaFile=;EssencePreCharge{0/1}FramePreCharge{0/1}BoundedEditUnitSize=0;PackageUID=" + nullUMID + ";";
    // The round trip isn't lossless: track IDs are numbered anew from 0, the container kind and
    // data encoding become Unknown, and the picture's essence pre-charge returns as 0/1. The
    // picture and sound formats, the tape and the labels come back whole.
    EXPECT_EQ(outlineOf(assetInfoOf(xml)),
              "ContainerKind=Unknown;Duration{10/1}Tracks{PictureTrack{EditRate{25/1}TrackID=0;SampleRate{25/1}"
              "MediaFile=a b.mxf;EssencePreCharge{0/1}FramePreCharge{1/25}BoundedEditUnitSize=600;"
              "PhysicalSourceTrackIDs{TrackID=2;TrackID=3;}PackageUID=" +
                  umid('2') + ";" + fillers + "PictureEssenceEncoding=VC-3 1244;" + pictureFormat +
                  "}SoundTrack{EditRate{48000/1}TrackID=1;SampleRate{48000/1}" + defaults + soundFormat +
                  "}DataTrack{EditRate{25/1}TrackID=2;SampleRate{25/1}" + defaults +
                  "DataEssenceEncodingFamily=ANC;DataEssenceEncoding=Unknown;}}StartTimecode" + timecode + tape +
                  labels + "TaggedValues" + comments + "MaterialName=Clip;");
}

TEST_F(Transforms, ADescriptionTakesTheGreatestPreChargeAndNoZeroRates)
{
    const string tracks = string(Picture()) + dataTrack(essenceFields("25/1", "EssencePreCharge{2/25}"));
    // The greatest pre-charge is on the second track, so taking the first one would fail.
    // CompressedData directly after the encoding shows that bit rates of 0 are left out.
    EXPECT_THAT(outlineOf(descriptionOf(assetWith(tracks))),
                testing::AllOf(testing::StartsWith("PreCharge{2/25}"), HasSubstr("=Uncompressed;CompressedData{")));
}

TEST_F(Transforms, AHostsDescriptionGetsDefaultsWhateverItsOrderAndPrefixes)
{
    // The elements are deliberately out of order, and the sizes incomplete: there is no sampled
    // height and no display size. TrackID 9 must not reach the result, which numbers the track 0.
    const string picture = "PictureTrack{DisplayAspectRatio{4/3}StoredHeight=576;StoredWidth=720;SampledWidth=704;"
                           "TrackID=9;FrameLayout=0;VideoLineMap{Line=1;Line=2;}PictureEssenceEncoding=Uncompressed;"
                           "PixelFormat{ComponentType=8 bit;ComponentOrder=UYVY 4220;}SampleRate{25/1}EditRate{25/1}}";
    string xml = documentOf(L"MediaAssetDescription", SchemaHelper::mediaAssetDescriptionSchemaDescriptors(),
                            "StartTimecode" + timecode + "Tracks{" + picture + "}Duration{-1/1}");
    // Edits the text because an outline can't express prefixes, comments or a foreign element. The
    // last "</" opens the root's end tag, so the addition becomes the root's last content.
    xml.insert(
        xml.rfind("</"),
        "<qvmad:Remark/><MultiChannelAudioInfo xmlns='urn:ZUVO:Vantrel:MediaAssetDescription'>"
        "<AudioChannel xmlns='urn:ZUVO:Vantrel:CommonTypes'><!-- left --><TagSymbol>chL</TagSymbol><DictionaryID>" +
            id('1') + "</DictionaryID><MCALinkID>" + id('2') + "</MCALinkID></AudioChannel></MultiChannelAudioInfo>");

    const string asset = assetInfoOf(xml);
    EXPECT_EQ(schemaViolations(asset, SchemaHelper::assetInfoSchemaDescriptors()), "");
    // Missing sizes are taken from the next larger area: SampledHeight from StoredHeight (576),
    // then the display size from the sampled one (704x576). The pixel format's two children are
    // back in schema order.
    EXPECT_THAT(outlineOf(asset),
                HasSubstr("VideoBitRate=0;MaxBitRate=0;" + pixels("UYVY 4220", "8 bit") +
                          "FrameLayout=0;SampledTopness=1;StoredWidth=720;StoredHeight=576;SampledWidth=704;"
                          "SampledHeight=576;SampledXOffset=0;SampledYOffset=0;DisplayWidth=704;DisplayHeight=576;"
                          "DisplayXOffset=0;DisplayYOffset=0;VideoLineMap{"));
    EXPECT_THAT(outlineOf(asset), testing::AllOf(HasSubstr("TrackID=0;"), HasSubstr("AudioChannel{TagSymbol=chL;")));
}

TEST_F(Transforms, WhatADocumentCannotTellFailsValidation)
{
    // Has a compound track with sound but no picture inside. It passes as an asset, and the
    // failure is expected from the conversion.
    const string soundOnly = assetWith(dataTrack() + "CompoundTrack{" + essenceFields() + "SoundTrack{" +
                                       essenceFields() + soundFormat + "}}");
    EXPECT_THROW(essenceInfoOf(soundOnly), ParseError);
    EXPECT_THROW(descriptionOf(soundOnly), ParseError);
    // The exception is expected from the description alone; this layout is not tried with the
    // other conversion.
    EXPECT_THROW(descriptionOf(assetWith(Picture{.layout = pixels("AYUV 4444", "8 bit")})), ParseError);
    // Adds the channel labels to an asset that has no sound track for them to belong to.
    EXPECT_THROW(essenceInfoOf(assetWith(dataTrack()) + labels), ParseError);
    EXPECT_THROW(assetInfoOf("<Other>text</Other>"), ParseError);
}

} // namespace
