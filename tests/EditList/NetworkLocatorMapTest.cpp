/*
 * Checks the map from packages to media files in both directions: serializeToXML writes it, and
 * NetworkLocatorMapParser reads it from a buffer or from the media file of a job's input. The
 * helpers put documents together as text, which also allows ones that the writer would not
 * produce. A parser gathers entries over successive loads, so the tests take one instance through
 * several documents and look at what it holds afterwards.
 */
#include "EditList/NetworkLocatorMapParser.h"
#include "Kiv/Utilities/StringHelperExtension.h"
#include "Utilities/SchemaHelper.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TempDirectory.h"
#include "tests/Support/XmlCheckers.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::EditList;
using namespace Vantrel::Exceptions;
using Kiv::Utilities::StringHelper;
using Utilities::SchemaHelper;

namespace {

std::string upperCase(std::string text)
{
    // The parameter is an unsigned char because toupper is undefined for negative values other
    // than EOF, which a plain char may hold.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The path goes into the XML unescaped, so it must not contain characters such as an ampersand or
// an opening angle bracket. Only the identifier follows `upper`, as the case of a path matters.
std::string entry(const MXF::SDK::Types::UMID32& package, const std::string& mediaFile, bool upper = false)
{
    const std::string text = StringHelper::wstringToString(StringHelper::toString(package));
    return "<Entry><PackageUID>" + (upper ? upperCase(text) : text) + "</PackageUID><MediaFile>" + mediaFile +
           "</MediaFile></Entry>";
}

std::string mapDocument(const std::string& entries)
{
    // The default namespace on the root covers the entries as well, which therefore need no
    // prefix.
    return R"(<LocatorMap xmlns="urn:ZUVO:Vantrel:SimpleSequenceLocatorMap">)" + entries + "</LocatorMap>";
}

JobDefinition jobWithInput(AssetKind kind, const std::vector<std::string>& mediaFiles)
{
    JobDefinition job;
    FileBasedAsset& input = job.setupFileBasedInput();
    input.assetKind(kind);
    for (const std::string& path : mediaFiles)
        input.pushBackMediaFilePath(StringHelper::stringToWstring(path).c_str());
    return job;
}

} // namespace

TEST(NetworkLocatorMap, ReadsBackWhatItWritesAndKeepsTheFirstEntryOfAPackage)
{
    const NetworkLocatorMap map = {{numberedUMID(1), L"/media/a.mxf"}, {numberedUMID(2), L"/media/b.mxf"}};
    const Kiv::DataIO::BufferHolder written = serializeToXML(map);
    const std::string xml(reinterpret_cast<const char*>(written.ptr()), written.size());
    EXPECT_EQ(schemaViolations(xml, SchemaHelper::simpleSequenceLocatorMapSchemaDescriptors()), "");
    const std::string package = textAt(xml, "Entry/PackageUID");
    EXPECT_EQ(package.size(), 68u);
    EXPECT_EQ(package, StringHelper::wstringToString(StringHelper::toString(numberedUMID(1))));
    // The writer uses lower-case digits, although the reader takes both cases, as the next
    // document shows.
    EXPECT_EQ(package.find_first_of("ABCDEF"), std::string::npos);

    NetworkLocatorMapParser parser;
    EXPECT_EQ(parser.loadNetworkLocatorMapFromBuffer(xml.c_str()), map);

    // Upper-case digits name the same package; a second entry for a package is dropped, also across documents.
    const std::string more = mapDocument(entry(numberedUMID(3), "/c.mxf", true) + entry(numberedUMID(3), "/d.mxf") +
                                         entry(numberedUMID(1), "/e.mxf"));
    parser.loadNetworkLocatorMapFromBuffer(more.c_str());
    // Two packages came from the first document and one from the second, whose other two entries
    // name packages already known.
    EXPECT_EQ(parser.networkLocatorMap().size(), 3u);
    EXPECT_EQ(parser.networkLocatorMap().at(numberedUMID(3)), L"/c.mxf");
    EXPECT_EQ(parser.networkLocatorMap().at(numberedUMID(1)), L"/media/a.mxf");

    // A null pointer and an empty text count as nothing to load: neither throws, and neither
    // clears what was gathered before.
    parser.loadNetworkLocatorMapFromBuffer(nullptr);
    parser.loadNetworkLocatorMapFromBuffer("");
    EXPECT_EQ(parser.networkLocatorMap().size(), 3u);
}

TEST(NetworkLocatorMap, RefusesDocumentsItCannotUseAndSaysWhereAndWhy)
{
    NetworkLocatorMapParser parser;
    EXPECT_THROW_MESSAGE(parser.loadNetworkLocatorMapFromBuffer(mapDocument("").c_str()), InvalidFormat,
                         L"Unable to load the given XML instance of a SimpleSequenceLocatorMap.xsd document.");
    // An empty map is refused in both directions, but when writing it is the validation of the
    // finished XML that fails, hence another exception type.
    EXPECT_THROW_MESSAGE(serializeToXML({}), ParseError, L"Errors occurred while validating XML.");
    EXPECT_TRUE(parser.networkLocatorMap().empty());

    // The parser's first error follows the general text, with its line and column, from a buffer and from a file.
    const std::string shortPackage =
        mapDocument("\n<Entry><PackageUID>0102</PackageUID><MediaFile>/x.mxf</MediaFile></Entry>");
    try {
        parser.loadNetworkLocatorMapFromBuffer(shortPackage.c_str());
        ADD_FAILURE() << "The document was taken.";
    } catch (const InvalidFormat& refusal) {
        EXPECT_THAT(StringHelper::wstringToString(refusal.message()),
                    testing::MatchesRegex("Unable to load the given XML instance of a SimpleSequenceLocatorMap.xsd "
                                          "document. .*'0102'.* \\(line:2, col:[0-9]+\\)\\."));
    }
    // A map of a job is a file of the host's, which the refusal names.
    const TempDirectory folder;
    writeFile(folder.file("broken.xml"), mapDocument(entry(numberedUMID(7), "/media/seven.mxf")).substr(0, 60) + "\n");
    EXPECT_THROW_MESSAGE(
        parser.parse(jobWithInput(AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET, {folder.file("broken.xml")})),
        InvalidFormat, L" (line:2, col:1).");
    for (const char* name : {"broken.xml", "missing.xml"}) {
        EXPECT_THROW_MESSAGE(
            parser.parse(jobWithInput(AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET, {folder.file(name)})), InvalidFormat,
            L"'" + StringHelper::stringToWstring(folder.file(name)) +
                L"': Unable to load the given XML instance of a SimpleSequenceLocatorMap.xsd document.");
    }
    EXPECT_THROW_MESSAGE(
        parser.parse(jobWithInput(AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET, {folder.file("missing.xml")})),
        InvalidFormat, L"document. The file does not exist");
    // The same parser went through each refusal above, so this shows that none left a partial
    // entry behind.
    EXPECT_TRUE(parser.networkLocatorMap().empty());
}

TEST(NetworkLocatorMap, ReadsTheOneMediaFileOfASimpleSequenceInput)
{
    const TempDirectory folder;
    const std::string mapFile = folder.file("map.xml");
    writeFile(mapFile, mapDocument(entry(numberedUMID(7), "/media/seven.mxf")));

    NetworkLocatorMapParser parser;
    // Three jobs with no map to read: another asset kind, whose media file would parse if it were
    // opened, a sequence without media files, and a job without a file input. Each returns without
    // an error.
    parser.parse(jobWithInput(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, {mapFile}));
    parser.parse(jobWithInput(AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET, {}));
    parser.parse(JobDefinition());
    EXPECT_TRUE(parser.networkLocatorMap().empty());

    parser.parse(jobWithInput(AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET, {mapFile}));
    EXPECT_EQ(parser.networkLocatorMap(), (NetworkLocatorMap{{numberedUMID(7), L"/media/seven.mxf"}}));

    // The count alone decides, as both entries name the same readable file.
    EXPECT_THROW_MESSAGE(parser.parse(jobWithInput(AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET, {mapFile, mapFile})),
                         OperationNotAllowed, L"more than one entries exist in media file paths.");
}
