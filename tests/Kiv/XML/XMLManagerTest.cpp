/*
 * Checks the XML layer from parsing and validation through saving to XSLT transforms, with much of
 * the weight on documents that must be refused. Small builders above the tests put together
 * documents, DTDs and stylesheets as strings, which are then given to a plain parse, a validating
 * parse and a transform, since each of these has to keep the same limits. A parse tells of failure
 * by a null document and a line in the log, while a transform and validate throw. The fixture
 * keeps the XML runtime up for the length of a test and captures the log, which many checks read
 * to tell the right refusal from some other one.
 */
#include "Kiv/XML/XMLManager.h"

#include "Kiv/Utilities/StringHelper.h"
#include "Kiv/XML/XMLRuntime.h"
#include "Kiv/XML/XMLUtils.h"
#include "Kiv/XML/XercesXMLSerializer.h"
#include "Utilities/SchemaHelper.h"
#include "tests/Kiv/XML/XMLText.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/PipeSwap.h"
#include "tests/Support/TempDirectory.h"
#include "tests/Support/XmlCheckers.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <thread>

#include <sys/stat.h>

namespace {

using namespace Kiv::XML;
using namespace TestSupport;
using namespace TestSupport::XMLText;
using namespace Vantrel::Exceptions;
using Kiv::Utilities::StringHelper;
using Level = LogCapture::Level;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

const XMLSchemaDescriptors& volumeSchemas()
{
    return Vantrel::Utilities::SchemaHelper::volumeInfoSchemaDescriptors();
}

/// Elements 'a' that may hold an empty 'b' and another 'a', as deep as a document likes.
const XMLSchemaDescriptors& recursiveSchemas()
{
    // Static, so the schemas are built once and the reference returned stays valid. The sequence
    // puts 'b' before the nested 'a', an order that the valid test documents have to keep.
    static const std::string recursive =
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:r' xmlns:r='urn:r' "
        "elementFormDefault='qualified'><xs:element name='a'><xs:complexType><xs:sequence><xs:element name='b' "
        "minOccurs='0'/><xs:element ref='r:a' minOccurs='0'/></xs:sequence></xs:complexType></xs:element></xs:schema>";
    static const XMLSchemaDescriptors schemas{schemaOf(recursive, L"urn:r", L"R.xsd", L"r")};
    return schemas;
}

std::string volume(const std::string& name, const std::string& clips = "<Clips/>")
{
    return "<VolumeInfo xmlns='urn:ZUVO:Vantrel:VolumeInfo'><VolumeName>" + name + "</VolumeName>\n" + clips +
           "</VolumeInfo>";
}

// Reads through the document without a check, so callers must not pass a null one from a failed
// parse.
std::wstring nameOf(const DOMDocument_ptr& volume)
{
    return XMLUtils::readNodeValue<std::wstring>(*XMLUtils::documentElement(*volume), L"VolumeName");
}

std::string stylesheet(const std::string& body)
{
    return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:template match='/'>" +
           body + "</xsl:template></xsl:stylesheet>";
}

// In XSLT 1.0 value-of takes the first node of the set, which is the first child of the root: for
// volume("x") the result is <out>x</out>. An empty child, or none, gives <out/>.
const std::string echoText = stylesheet("<out><xsl:value-of select='/*/*'/></out>");
constexpr const wchar_t* transformFailed = L"XSLT transform failed. Check log for details.";

// Members are built in the order of their declaration and destroyed in reverse, so the runtime
// starts first and ends last.
class XMLManagerTest : public testing::Test {
protected:
    XMLRuntime m_runtime;
    LogCapture m_log;
    TempDirectory m_folder;
};

TEST_F(XMLManagerTest, LoadsOnlyValidDocumentsAndLogsWhereOthersFail)
{
    // The spaces around the name are content and must come back as they were; a valid document
    // also leaves the log empty.
    EXPECT_EQ(nameOf(parse(volume(" Card 1 "), volumeSchemas())), L" Card 1 ");
    EXPECT_TRUE(m_log.lines().empty());

    const std::string invalid = volume("x", "<Other/>");
    EXPECT_EQ(parse(invalid, volumeSchemas()), nullptr);
    EXPECT_THAT(m_log.lines(Level::Error), ElementsAre(AllOf(StartsWith(L"Error happened while parsing xml: "),
                                                             HasSubstr(L"Other"), HasSubstr(L" (line:2, col:9)."))));
    // The caller is told why, as a host that never sees the log needs to be.
    EXPECT_THROW_MESSAGE(XMLManager::validate(*parse(invalid), volumeSchemas()), ParseError,
                         L"Errors occurred while validating XML. Check log for details. The first: ");
    EXPECT_THROW_MESSAGE(XMLManager::validate(*parse(invalid), volumeSchemas()), ParseError, L"(line:2, col:9)");
    EXPECT_THROW_MESSAGE(transform("<a>", echoText), IOError,
                         L"XSLT transform failed. Check log for details. The input cannot be read: ");

    // Empty input, an unclosed element, an undeclared prefix and bytes that are no XML. None is
    // well formed, so they must fail with schemas and without.
    for (const char* malformed : {"", "<a>", "<a:b/>", "\xff\xfe\x01"}) {
        // Cleared for each input, or the error of the one before would satisfy the check.
        m_log.clear();
        EXPECT_EQ(parse(malformed), nullptr);
        EXPECT_EQ(parse(malformed, volumeSchemas()), nullptr);
        EXPECT_TRUE(m_log.contains(Level::Error, L"FatalError happened while parsing xml: "));
    }
}

TEST_F(XMLManagerTest, AFaultySchemaFailsEveryValidation)
{
    // Only 'b' names a type that does not exist, while the document uses the sound element 'a'.
    // The fault must still count against the whole schema.
    const auto faulty = schemaOf(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:f">
        <xs:element name="a" type="xs:string"/><xs:element name="b" type="xs:none"/></xs:schema>)",
                                 L"urn:f", L"F.xsd", L"f");
    EXPECT_EQ(parse("<a xmlns='urn:f'/>", {faulty}), nullptr);
    // The same again: schemas that failed once must not pass as usable when they are asked for a
    // second time.
    EXPECT_EQ(parse("<a xmlns='urn:f'/>", {faulty}), nullptr);
}

TEST_F(XMLManagerTest, SchemasOfOneNamespaceIncludeEachOtherFromMemory)
{
    const std::string head = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:i'>";
    const std::string outer = head + "<xs:include schemaLocation='Inner.xsd'/></xs:schema>";
    const std::string inner = head + "<xs:element name='a' type='xs:int'/></xs:schema>";
    // The include names Inner.xsd, which exists only as a descriptor in this list, so it has to be
    // matched by that name. The two parses below also show that the type arrived: 1 is an integer
    // and x is not.
    const XMLSchemaDescriptors schemas{schemaOf(outer, L"urn:i", L"Outer.xsd", L"i"),
                                       schemaOf(inner, L"urn:i", L"Inner.xsd", L"i")};
    EXPECT_NE(parse("<a xmlns='urn:i'>1</a>", schemas), nullptr);
    EXPECT_EQ(parse("<a xmlns='urn:i'>x</a>", schemas), nullptr);
}

TEST_F(XMLManagerTest, ADocumentCannotBringItsOwnRules)
{
    writeFile(m_folder.file("own.xsd"), "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
                                        "targetNamespace='urn:own'><xs:element name='a'/></xs:schema>");
    // The document points to a schema on the disk that would accept it. It must still fail,
    // because the caller's schemas do not know its namespace.
    const std::string ownSchema = "<a xmlns='urn:own' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                  "xsi:schemaLocation='urn:own " +
                                  m_folder.file("own.xsd") + "'/>";
    EXPECT_EQ(parse(ownSchema, volumeSchemas()), nullptr);
    EXPECT_EQ(parse("<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", volumeSchemas()), nullptr);
    // The rules that the two documents tried to bring must not linger in what later parses use.
    EXPECT_NE(parse(volume("still valid"), volumeSchemas()), nullptr);
}

TEST_F(XMLManagerTest, NothingOutsideTheDocumentIsRead)
{
    const std::string secret = m_folder.file("secret.xml");
    writeFile(secret, "<s>secret</s>");
    writeFile(m_folder.file("secret.dtd"), "<!ENTITY e 'secret'>");
    // Each entity refers to the one before it twice, so e1 stands for 2 characters and e2 for 4.
    // The thirtieth is declared as plain 'e', the name that the document refers to, and would
    // stand for 2 to the power of 30 characters.
    std::string bomb = "<!ENTITY e0 'x'>";
    for (int i = 1; i <= 30; ++i) {
        const std::string half = "&e" + std::to_string(i - 1) + ";";
        bomb += "<!ENTITY e" + (i < 30 ? std::to_string(i) : "") + " '" + half + half + "'>";
    }

    // An external entity, the doubling entities and an external parameter entity; each has to fail
    // in all three ways of reading.
    for (const std::string& doctype : {"[<!ENTITY e SYSTEM 'file://" + secret + "'>]", "[" + bomb + "]",
                                       "[<!ENTITY % p SYSTEM '" + m_folder.file("secret.dtd") + "'>%p;]"}) {
        const std::string xml = "<!DOCTYPE VolumeInfo " + doctype + ">" + volume("&e;");
        EXPECT_EQ(parse(xml), nullptr) << doctype;
        EXPECT_EQ(parse(xml, volumeSchemas()), nullptr) << doctype;
        EXPECT_THROW_MESSAGE(transform(xml, echoText), IOError, transformFailed);
    }

    // An external DTD named by the DOCTYPE is skipped, not refused. The entity that it would
    // declare then stands for nothing, so the name is empty and the secret does not appear.
    const std::string outsideDTD = "<!DOCTYPE VolumeInfo SYSTEM '" + m_folder.file("secret.dtd") + "'>" + volume("&e;");
    EXPECT_EQ(nameOf(parse(outsideDTD)), L"");
    EXPECT_EQ(bodyOf(transform(outsideDTD, echoText)), "<out/>");

    // A stylesheet is held to the same rule, both for the document() function and for an entity in
    // its own DTD.
    EXPECT_THROW(transform("<a/>", stylesheet("<o><xsl:value-of select=\"document('" + secret + "')\"/></o>")),
                 IOError);
    EXPECT_THROW(transform("<a/>", "<!DOCTYPE x [<!ENTITY e SYSTEM '" + secret + "'>]>" + stylesheet("&e;")), IOError);
}

std::string repeated(const std::string& text, std::size_t times)
{
    std::string result;
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// Depth counts the elements themselves: nested(2) gives <a><a></a></a>.
std::string nested(std::size_t depth)
{
    return repeated("<a>", depth) + repeated("</a>", depth);
}

// Each attribute starts with a space, so the result can follow an element's name directly.
std::string attributes(std::size_t count)
{
    std::string result;
    for (std::size_t i = 0; i < count; ++i)
        result += " a" + std::to_string(i) + "=''";
    return result;
}

// 'first' shifts the numbering, so that two lists can declare different attributes of one element:
// declared(57, 200) goes from a200 to a256.
std::string declared(std::size_t count, std::size_t first = 0)
{
    std::string result;
    for (std::size_t i = first; i < first + count; ++i)
        result += " a" + std::to_string(i) + " CDATA ''";
    return result;
}

// The entity is only declared here; the body has to refer to it.
std::string withEntity(std::size_t textLength, const std::string& body)
{
    return "<!DOCTYPE VolumeInfo [<!ENTITY e '" + std::string(textLength, 'x') + "'>]>" + body;
}

/// Each level refers to the one below ten times, through character references that the declaration expands.
std::string nestedParameterEntities()
{
    // 990 characters and the seven of the comment marks make 997, which keeps the entity under the
    // limit of 1024 on its own length. The refusal has to come from the references instead.
    std::string dtd = "<!DOCTYPE a [<!ENTITY % p0 '<!--" + std::string(990, 'c') + "-->'>";
    for (int level = 1; level <= 4; ++level)
        dtd += "<!ENTITY % p" + std::to_string(level) + " '" +
               repeated("&#37;p" + std::to_string(level - 1) + ";", 10) + "'>";
    return dtd + "%p4;]><a/>";
}

TEST_F(XMLManagerTest, DocumentsThatWouldExhaustTheMachineAreRefusedAtOnce)
{
    // A validating parse of a root that the schemas lack stops there, before it meets the depth.
    struct Case {
        // 'refusal' is a part of the logged message, which shows that the expected limit was met
        // and not some other error.
        std::string name, xml, refusal;
        // One refusal each from the plain parse, the validating parse and the transform. Cases
        // with 2 are those where the validating parse stops at the unknown root before it reaches
        // the limit.
        int refusals = 3;
    };
    const std::string tooLong = "the entity 'e' has a replacement text of ";
    // Several cases stand just one past a limit: 1025 characters, 257 levels, 257 attributes and
    // 4097 defaults. The declared attributes are split into 200 and 57, so the count has to run
    // across both lists of the element. The long default adds 2,000 times 3,000, or 6,000,000
    // characters, against a limit of 4,194,304.
    const Case cases[] = {
        // 100 KB of text 20,000 times: 4 GB of characters, were the entity expanded.
        {"long entity", withEntity(100'000, volume(repeated("&e;", 20'000))), tooLong + "100000 characters"},
        {"entity one past the limit", withEntity(1025, volume("&e;")), tooLong + "1025 characters"},
        {"parameter entity", "<!DOCTYPE a [<!ENTITY % p '" + std::string(2000, ' ') + "'>%p;]><a/>",
         "the parameter entity 'p' has a replacement text of 2000 characters"},
        // The parser counts no reference to a parameter entity, which a DTD makes in its own text: four levels of ten
        // give 10,000 comments of a kilobyte, eight levels 100 million.
        {"parameter entities that refer to one another", nestedParameterEntities(),
         "the DTD declares the parameter entity 'p0'"},
        {"a parameter entity referred to often",
         "<!DOCTYPE a [<!ENTITY % p '<!---->'>" + repeated("%p;", 5000) + "]><a/>",
         "the DTD declares the parameter entity 'p'"},
        {"expansions in an attribute", withEntity(1024, "<a v='" + repeated("&e;", 5000) + "'/>"),
         "more than '4096' entity expansions"},
        {"deep nesting", nested(200'000), "the element 'a' lies deeper than the limit of 256 nested elements", 2},
        {"one level too deep", nested(257), "lies deeper than the limit", 2},
        {"empty element one level too deep", repeated("<a>", 256) + "<a/>" + repeated("</a>", 256),
         "lies deeper than the limit", 2},
        // A DTD's default adds its text to every element that lacks the attribute: 2,000 characters 3,000 times.
        {"defaulted attributes",
         "<!DOCTYPE a [<!ATTLIST b v CDATA '" + std::string(2000, 'x') + "'>]><a>" + repeated("<b/>", 3000) + "</a>",
         "defaulted attributes add more than the limit of 4194304 characters", 2},
        {"many short defaults", "<!DOCTYPE a [<!ATTLIST b v CDATA ''>]><a>" + repeated("<b/>", 4097) + "</a>",
         "more than the limit of 4096 attributes have been added by default", 2},
        {"many attributes", "<a " + attributes(257) + "/>", "the element 'a' has 257 attributes", 2},
        {"many declared attributes",
         "<!DOCTYPE a [<!ATTLIST a" + declared(200) + "><!ATTLIST a" + declared(57, 200) + ">]><a/>",
         "the DTD declares more attributes of the element 'a' than the limit of 256"},
    };
    for (const Case& c : cases) {
        m_log.clear();
        EXPECT_EQ(parse(c.xml), nullptr) << c.name;
        EXPECT_EQ(parse(c.xml, volumeSchemas()), nullptr) << c.name;
        EXPECT_THROW_MESSAGE(transform(c.xml, echoText), IOError, transformFailed);
        const std::wstring refusal = StringHelper::stringToWstring(c.refusal);
        const auto errors = m_log.lines(Level::Error);
        // The count has to be exact: fewer means that one of the ways in missed the limit, more
        // that one refusal was logged twice.
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [&](const std::wstring& line) { return line.find(refusal) != std::wstring::npos; }),
                  c.refusals)
            << c.name;
    }
}

TEST_F(XMLManagerTest, RefusalsAtALimitGiveTheirPlaceInTheDocument)
{
    // The tree builder, the validating stream parser and the transform's parser each refuse the element on line 3.
    const std::string tooDeep = "<a xmlns='urn:r'>\n" + repeated("<a>", 100) + "\n  " + repeated("<a>", 155) + "<b/>" +
                                repeated("</a>", 255) + "\n</a>";
    EXPECT_EQ(parse(tooDeep), nullptr);
    EXPECT_EQ(parse(tooDeep, recursiveSchemas()), nullptr);
    EXPECT_THROW(transform(tooDeep, echoText), IOError);
    const std::wstring refusal = L"the element 'b' lies deeper than the limit of 256 nested elements";
    std::vector<std::wstring> refusals;
    for (const std::wstring& line : m_log.lines(Level::Error)) {
        if (line.find(refusal) != std::wstring::npos)
            refusals.push_back(line);
    }
    // Each also holds for an empty list, so the count on the next line is needed with it.
    EXPECT_THAT(refusals, testing::Each(HasSubstr(L"(line:3, col:472).")));
    EXPECT_EQ(refusals.size(), 3u) << testing::PrintToString(m_log.lines(Level::Error));
}

TEST_F(XMLManagerTest, DocumentsWithinTheLimitsAreReadWhole)
{
    // The empty element is the 256th level, the last one allowed.
    const std::string deepest = repeated("<a>", 255) + "<a/>" + repeated("</a>", 255);
    EXPECT_NE(parse(deepest), nullptr);
    EXPECT_EQ(bodyOf(transform(nested(256), echoText)), "<out/>");

    const std::string entity(1024, 'x');
    EXPECT_NE(parse("<a" + attributes(256) + "/>"), nullptr);
    // The name is four times 1024 characters and one more for the ampersand. An entity of the full
    // allowed length is thus expanded completely and more than once.
    const DOMDocument_ptr expanded = parse(withEntity(1024, volume(repeated("&e;", 4) + "&amp;")), volumeSchemas());
    ASSERT_NE(expanded, nullptr);
    EXPECT_EQ(nameOf(expanded), StringHelper::stringToWstring(repeated(entity, 4) + "&"));
    // The default value has the full length allowed to an entity and must arrive uncut as an
    // attribute that the element never wrote.
    const DOMDocument_ptr defaulted = parse("<!DOCTYPE a [<!ATTLIST a v CDATA '" + entity + "'>]><a><VolumeName/></a>");
    ASSERT_NE(defaulted, nullptr);
    EXPECT_EQ(XMLUtils::readAttribute(*XMLUtils::documentElement(*defaulted), L"v"),
              StringHelper::stringToWstring(entity));
    // Predefined entities and character references are no expansions.
    EXPECT_NE(parse(volume(repeated("&amp;&#x41;", 100'000)), volumeSchemas()), nullptr);

    // Empty elements end where they start, for the validating parser as for the others.
    const XMLSchemaDescriptors& schemas = recursiveSchemas();
    const auto emptiesWithin = [](std::size_t depth) {
        // Each 'b' lies beside the 'a' that follows it, so the two share a level. If an empty
        // element were counted on its start and not taken off at its end, the count would pass 256
        // long before the real depth does.
        return "<a xmlns='urn:r'>" + repeated("<b/><a>", depth - 1) + repeated("</a>", depth);
    };
    EXPECT_NE(parse(emptiesWithin(256), schemas), nullptr);
    EXPECT_EQ(parse(emptiesWithin(257), schemas), nullptr);
    EXPECT_TRUE(m_log.contains(Level::Error, L"lies deeper than the limit of 256 nested elements"));

    // The text of an element is all the character data that it holds, however deep, in document order.
    const std::string mixed =
        "C<!--no--><?no no?><b>a<c><d>r</d></c></b><![CDATA[d]]>" + repeated("<e>", 250) + " 1" + repeated("</e>", 250);
    EXPECT_EQ(nameOf(parse(volume(mixed))), L"Card 1");
}

TEST_F(XMLManagerTest, AnyCharacterSurvivesAFileOfAnyName)
{
    // Letters of several lengths in UTF-8 and the characters that have to be escaped in markup.
    const std::wstring name = L"caf\u00e9 \u65e5 \U0001F3AC <&>";
    XercesXMLSerializer serializer(L"VolumeInfo", volumeSchemas());
    serializer.appendNode(L"VolumeName", name.c_str());
    serializer.appendNode(L"Clips", L"");
    // The name has a space, letters outside ASCII and a literal %20. Were it taken for a URL, the
    // %20 would be decoded and another file would be meant.
    const std::string path = m_folder.file("\u00e9 %20 \U0001F3AC.xml");
    const std::wstring widePath = StringHelper::stringToWstring(path);

    ASSERT_TRUE(XMLManager::saveToFile(*serializer.document(), widePath.c_str(), true));
    // Reads the saved text by a separate checker, so an error made alike in saving and loading
    // would still be found.
    EXPECT_EQ(xpathValue(readFile(path), "/*/*[1]"), StringHelper::wstringToString(name));
    EXPECT_THAT(readFile(path), HasSubstr("\n  <qvvi:Clips/>"));
    const DOMDocument_ptr loaded = XMLManager::loadFromFile(widePath.c_str(), volumeSchemas());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(nameOf(loaded), name);
}

TEST_F(XMLManagerTest, FailuresToReadOrWriteAreReported)
{
    EXPECT_EQ(XMLManager::loadFromFile(L"/no/such.xml", {}), nullptr);
    EXPECT_EQ(XMLManager::loadFromFile(nullptr, {}), nullptr);
    const std::wstring warning = L"XMLManager::loadFromFile failed because file doesn't exist or path is too long: ";
    // The list must match exactly, so it is read before the failures below add to the log. A null
    // path is reported like a missing file, with nothing after the colon.
    EXPECT_THAT(m_log.lines(Level::Warn), ElementsAre(warning + L"/no/such.xml", warning));
    EXPECT_EQ(XMLManager::loadFromFile(L"/", {}), nullptr);
    // The path has 5001 characters, more than Linux accepts, and must fail like any unreadable
    // file.
    EXPECT_EQ(XMLManager::loadFromFile((L"/" + std::wstring(5000, L'x')).c_str(), {}), nullptr);
    // A pipe would keep the parser waiting for a writer.
    ASSERT_EQ(::mkfifo(m_folder.file("pipe.xml").c_str(), 0600), 0);
    EXPECT_EQ(XMLManager::loadFromFile(StringHelper::stringToWstring(m_folder.file("pipe.xml")).c_str(), {}), nullptr);

    EXPECT_THROW(XMLManager::saveToFile(*parse("<a/>"), L"/no/such.xml", true), IOError);
    // Here the file opens and only the writing fails, unlike the line above, where the folder does
    // not exist.
    EXPECT_THROW(XMLManager::saveToFile(*parse("<a/>"), L"/dev/full", true), IOError);

    XercesXMLSerializer serializer(L"a");
    // Half a surrogate pair and a control character, neither of which XML 1.0 can hold, even
    // escaped.
    EXPECT_THROW(serializer.appendNode(L"b", L"\xD800"), InvalidValue);
    EXPECT_THROW(serializer.appendNode(L"b", L"\x01"), InvalidValue);
    // A document made without the serializer may still hold what no document can.
    serializer.document()->getDocumentElement()->setTextContent(u"\x01");
    // A document that cannot be written gives an empty buffer here. validate has to store the
    // document first, so it fails at that step, before any schema is looked at.
    EXPECT_TRUE(XMLManager::saveToBuffer(*serializer.document(), false).empty());
    EXPECT_THROW_MESSAGE(XMLManager::validate(*serializer.document(), {}), Assertion,
                         L"Failed to store DOMDocument to memory.");
}

TEST_F(XMLManagerTest, AFileSwappedForAPipeAfterItsCheckIsRefusedWithoutWaiting)
{
    const std::string document = m_folder.file("doc.xml");
    writeFile(document, volume("swapped"));
    const std::wstring path = StringHelper::stringToWstring(document);
    // Counts both outcomes, because the test proves nothing unless the reader has met the file and
    // the pipe at least once each.
    int read = 0, refused = 0;
    {
        // The swapping goes on only while this object lives. The inner block ends it, so that the
        // last load of the test finds the plain file again.
        const PipeSwap swap(document);
        // Makes at least 2000 attempts, then goes on only until both outcomes were seen, with an
        // upper bound so that it ends in any case.
        for (int attempt = 0; attempt < 2000 || ((read == 0 || refused == 0) && attempt < PipeSwap::enoughAttempts);
             ++attempt) {
            std::wstring failure;
            if (XMLManager::loadFromFile(path.c_str(), volumeSchemas(), &failure)) {
                ++read;
                continue;
            }
            // A reader that opened the pipe meets an empty document.
            ASSERT_EQ(failure, L"The file does not exist, is no regular file or its path is too long.");
            ++refused;
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(nameOf(XMLManager::loadFromFile(path.c_str(), volumeSchemas())), L"swapped");
}

TEST_F(XMLManagerTest, OnlyErrorsFailATransform)
{
    // A message that does not terminate is only logged, and the result still comes out.
    EXPECT_EQ(bodyOf(transform("<a/>", stylesheet("<xsl:message>hello</xsl:message><out/>"))), "<out/>");
    EXPECT_TRUE(m_log.contains(L"XSLT problem occurred from XSLTProcessor: hello at line: 1, col: "));

    // The for-each makes 'b' the current node when the message stops the transform, which is what
    // lets the log name the place as a::b.
    const std::string stops =
        stylesheet("<xsl:for-each select='a/b'><xsl:message terminate='yes'>stop</xsl:message></xsl:for-each>");
    // A stylesheet that stops itself, a broken expression, two stylesheets that are no XML and two
    // inputs that are none. The caller sees one message for them all, and the cause is in the log.
    const std::pair<std::string, std::string> failures[] = {
        {"<a><b/></a>", stops}, {"<a/>", stylesheet("<xsl:value-of select='1 +'/>")},
        {"<a/>", "<xsl"},       {"<a/>", ""},
        {"<a>", echoText},      {"", echoText},
    };
    for (const auto& [xml, xslt] : failures) {
        m_log.clear();
        EXPECT_THROW_MESSAGE(transform(xml, xslt), IOError, transformFailed);
        EXPECT_FALSE(m_log.lines(Level::Error).empty()) << xml << xslt;
    }
    // Run once more because the loop clears the log before each pair, and the lines of the first
    // are gone.
    EXPECT_THROW(transform("<a><b/></a>", stops), IOError);
    EXPECT_TRUE(m_log.contains(L" at node: a::b."));
}

TEST_F(XMLManagerTest, ThreadsShareCompiledSchemasAndStylesheets)
{
    // The threads are joined when the vector is destroyed at the end of the test, before the
    // runtime of the fixture goes.
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 6; ++thread) {
        // The name is captured by value, since the loop variable changes while the threads run. It
        // is also part of each result, so an answer meant for another thread would show.
        threads.emplace_back([name = std::to_string(thread)] {
            for (int round = 0; round < 20; ++round) {
                EXPECT_NE(parse(volume(name), volumeSchemas()), nullptr);
                // A document that must fail runs among valid ones: its failure may not leak into
                // parses that use the same schemas.
                EXPECT_EQ(parse("<a xmlns='urn:" + name + "'/>", volumeSchemas()), nullptr);
                EXPECT_EQ(bodyOf(transform(volume(name), echoText)), "<out>" + name + "</out>");
            }
        });
    }
}

// Uses no fixture, whose runtime would stay up throughout and keep the inner one from being the
// last to end.
TEST(XMLRuntime, RestartsAndWaitsForTheLastDocument)
{
    for (int start = 0; start < 3; ++start) {
        // Declared outside the inner block, so that the document outlives the runtime object that
        // it was made under.
        DOMDocument_ptr survivor;
        {
            const XMLRuntime runtime;
            // A refused parse and a transform come first in each round, so that everything
            // compiled in the round before has to be made anew after a restart.
            EXPECT_EQ(parse("<a/>", volumeSchemas()), nullptr);
            EXPECT_EQ(bodyOf(transform(volume("x"), echoText)), "<out>x</out>");
            survivor = parse(volume("x"), volumeSchemas());
        }
        // The runtime object is gone, yet the document can still be validated. It is destroyed at
        // the end of the round, before the next start.
        EXPECT_NO_THROW(XMLManager::validate(*survivor, volumeSchemas()));
    }
}

} // namespace
