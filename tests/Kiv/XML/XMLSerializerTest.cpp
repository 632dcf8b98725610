/*
 * Drives XercesXMLSerializer through whole documents and compares the text that comes out, then
 * tests the typed helpers in XMLUtils and XMLManager::serialize. Many tests share two schemas, one
 * importing the other: given them, the serializer finds an element's namespace and its allowed
 * children from the bare name; given none, it writes names as they are. Refused calls are mixed
 * with good ones on one serializer, so the tests also show that a refusal leaves it usable.
 */
#include "Kiv/XML/XercesXMLSerializer.h"

#include "Kiv/ISerializable.h"
#include "Kiv/XML/XMLRuntime.h"
#include "Kiv/XML/XMLUtils.h"
#include "platform/MXF/Types/UUID.h"
#include "tests/Kiv/XML/XMLText.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/XmlCheckers.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>
#include <xercesc/dom/DOM.hpp>

#include <sstream>

namespace {

using namespace Kiv::XML;
using namespace TestSupport;
using namespace TestSupport::XMLText;
using namespace Vantrel::Exceptions;
using MXF::SDK::Templates::Rational;
using MXF::SDK::Utils::TimeCode;
using testing::ElementsAre;

// Root repeats a choice, so its children may come in any order, but Hex and B64 form one branch
// and have to come as a pair. Circle extends Shape from the other schema, which gives it a Name in
// urn:base and a Radius in urn:main. The text calls urn:base o while its descriptor calls it b, so
// b: in the output shows that prefixes come from the descriptors.
const XMLSchemaDescriptor mainSchema = schemaOf(R"(
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="urn:main" xmlns:o="urn:base" targetNamespace="urn:main"
           elementFormDefault="qualified">
  <xs:import namespace="urn:base" schemaLocation="TestBase.xsd"/>
  <xs:element name="Root"><xs:complexType><xs:choice maxOccurs="unbounded">
    <xs:element name="Shape" type="o:Shape"/>
    <xs:element ref="o:Note"/>
    <xs:sequence><xs:element name="Hex" type="xs:hexBinary"/><xs:element name="B64" type="xs:base64Binary"/></xs:sequence>
    <xs:element name="Open"><xs:complexType><xs:sequence><xs:any/></xs:sequence></xs:complexType></xs:element>
  </xs:choice></xs:complexType></xs:element>
  <xs:complexType name="Circle"><xs:complexContent><xs:extension base="o:Shape">
    <xs:sequence><xs:element name="Radius" type="xs:int"/></xs:sequence><xs:attribute name="id"/>
  </xs:extension></xs:complexContent></xs:complexType>
  <xs:complexType name="Unrelated"/>
</xs:schema>)",
                                                L"urn:main", L"TestMain.xsd", L"m");

// Uses xsd: where the main schema uses xs:, so the prefix of the schema language has to be
// resolved and not assumed. The 1 in abstract is the other XML Schema spelling of true.
const XMLSchemaDescriptor baseSchema = schemaOf(R"(
<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:base" elementFormDefault="qualified">
  <xsd:element name="Note" type="xsd:string"/>
  <xsd:complexType name="Shape" abstract="1"><xsd:sequence><xsd:element name="Name" type="xsd:string"/></xsd:sequence>
  </xsd:complexType>
</xsd:schema>)",
                                                L"urn:base", L"TestBase.xsd", L"b");

const XMLSchemaDescriptors schemas{mainSchema, baseSchema};
// In hex the leading zero is kept: 0aff. In base64 the 16 bits split into 000010, 101111 and 1111
// filled up with 00, which are C, v and 8, and one = completes the group of four.
constexpr unsigned char bytes[] = {0x0a, 0xff};

// The runtime is a member, so it is set up before a test body and outlives the serializers and
// documents that are locals of that body.
class XMLSerializerTest : public testing::Test {
    XMLRuntime m_runtime;
};

TEST_F(XMLSerializerTest, PutsEachElementInTheNamespaceThatDeclaresIt)
{
    XercesXMLSerializer serializer(L"Root", schemas);
    serializer.startNode(L"Shape");
    // The type goes first because Radius is declared by Circle; on a bare Shape it is refused, as
    // the next test shows.
    serializer.setNodeType(L"Circle");
    serializer.appendAttribute(L"id", L"");
    serializer.appendNode(L"Name", L"dot");
    serializer.appendNode(L"Radius", L"2");
    serializer.endNode();
    serializer.appendNode(L"Note", L"referenced");
    serializer.appendBinaryNode(L"Hex", bytes, 2);
    serializer.appendBinaryNode(L"B64", Kiv::DataIO::BufferHolder::copyOf(bytes, 2));
    // A string element takes no bytes, but a null pointer with length 0 gives an empty element and
    // no error.
    serializer.appendBinaryNode(L"Note", nullptr, 0);
    // Open holds a wildcard, so its child is looked up among the global elements of the schemas.
    // Open and Note are not ended: the document can be taken while elements are still open.
    serializer.startNode(L"Open");
    serializer.startNode(L"Note");
    serializer.setTextValue(L"wildcard");

    const std::string xml = textOf(serializer.document());
    EXPECT_EQ(schemaViolations(xml, schemas), "");
    // Only the schema that declares the root is listed; a root of Note, further down, lists the
    // base schema instead.
    EXPECT_EQ(xpathValue(xml, "/*/@*[name()='xsi:schemaLocation']"), "urn:main TestMain.xsd");
    EXPECT_EQ(xml.substr(xml.find("<m:Shape")),
              R"(<m:Shape id="" xsi:type="m:Circle"><b:Name>dot</b:Name><m:Radius>2</m:Radius></m:Shape>)"
              "<b:Note>referenced</b:Note><m:Hex>0aff</m:Hex><m:B64>Cv8=</m:B64><b:Note/>"
              "<m:Open><b:Note>wildcard</b:Note></m:Open></m:Root>");
    EXPECT_EQ(xpathValue(textOf(XercesXMLSerializer(L"Note", schemas).document()), "/*/@*"), "urn:base TestBase.xsd");
}

// Walks down one document and tries wrong calls at several levels. A refused call must not move
// the current node, or the calls after it would land in the wrong element.
TEST_F(XMLSerializerTest, RefusesWhatTheSchemasDoNotAllow)
{
    EXPECT_THROW_MESSAGE(XercesXMLSerializer(L"X", schemas), ParseError,
                         L"Failed to resolve root element 'X' from the provided schemas.");

    XercesXMLSerializer serializer(L"Root", schemas);
    EXPECT_THROW_MESSAGE(serializer.startNode(L"X"), ParseError, L"Failed to resolve element 'X' from the provided");
    EXPECT_THROW_MESSAGE(serializer.appendBinaryNode(L"Note", bytes, 2), ParseError,
                         L"type 'string' is not supported.");
    EXPECT_THROW_MESSAGE(serializer.setNodeType(L"Circle"), InvalidElement, L"to a non-abstract node.");
    EXPECT_FALSE(serializer.document()->getDocumentElement()->hasChildNodes());

    serializer.startNode(L"Shape");
    EXPECT_THROW(serializer.appendNode(L"Radius", L"1"), ParseError);
    // Unrelated exists in the main schema but does not extend Shape, so it does not count as a
    // type for this node.
    EXPECT_THROW_MESSAGE(serializer.setNodeType(L"Unrelated"), NotFound, L"for the type name 'Unrelated' in");
    serializer.startNode(L"Name");
    EXPECT_THROW_MESSAGE(serializer.setNodeType(L"Circle"), InvalidElement, L"of a non-complex type.");
    serializer.endNode();
    // Shape has a Name child by now, if an empty one, and text beside children is refused.
    EXPECT_THROW_MESSAGE(serializer.setTextValue(L"x"), InvalidElement, L"to the node that has children.");
    serializer.endNode();

    serializer.startNode(L"Open");
    // Under the wildcard only global elements count, hence "root element" in the message; Radius
    // is local to Circle.
    EXPECT_THROW_MESSAGE(serializer.startNode(L"Radius"), ParseError, L"Failed to resolve root element 'Radius'");
    serializer.endNode();
    // This ends Root, after which there is no element left to write into.
    serializer.endNode();
    EXPECT_THROW(serializer.appendNode(L"Note", L"late"), InvalidState);
}

TEST_F(XMLSerializerTest, RefusesTextThatNoDocumentCanHoldAndNamesWhereItWas)
{
    // Without the check the document was made, and writing it failed later with "Failed to store DOMDocument to
    // memory.": a file whose name held a control character could not be described.
    XercesXMLSerializer serializer(L"root");
    EXPECT_THROW_MESSAGE(serializer.appendNode(L"MediaFile", L"/media/a\x01.mxf"), InvalidValue,
                         L"The text of 'MediaFile' holds the character U+0001, which an XML document cannot hold: "
                         L"'/media/a?.mxf'.");
    EXPECT_THROW_MESSAGE(serializer.appendAttribute(L"id", L"\xFFFE"), InvalidValue,
                         L"'id' holds the character U+FFFE");
    serializer.startNode(L"note");
    EXPECT_THROW_MESSAGE(serializer.setTextValue(L"\x1b[0m"), InvalidValue, L"'note' holds the character U+001B");
    // Covers the edges of what is allowed: tab, line feed and carriage return are the only
    // characters below U+0020 that XML 1.0 permits, U+FFFD is the last one before the refused
    // U+FFFE, and U+1F600 takes two units where wchar_t has 16 bits.
    serializer.setTextValue(L"tab\tline\ncarriage\r\xE9\U0001F600\xFFFD");
    serializer.endNode();
    // The carriage return is written as a reference because a parser turns a literal one into a
    // line feed. Neither MediaFile nor id appears, so the refused calls left nothing behind.
    EXPECT_EQ(bodyOf(serializer.document()),
              "<root><note>tab\tline\ncarriage&#xD;\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD</note></root>");
}

TEST_F(XMLSerializerTest, GivesEachNamespaceOnePrefix)
{
    XMLSchemaDescriptor clash = baseSchema;
    clash.location = L"TestClash.xsd";
    clash.prefix = L"m";
    EXPECT_THROW_MESSAGE(XercesXMLSerializer(L"Root", {mainSchema, clash}), InvalidElement, L"using same 'm' prefix.");

    // With the base schema in front, urn:base already has the prefix b, so the m of the third
    // descriptor is not used and nothing clashes.
    XercesXMLSerializer serializer(L"Root", {mainSchema, baseSchema, clash});
    EXPECT_THROW_MESSAGE(serializer.appendNodeImpl(L"urn:x", L"A", L""), InvalidElement,
                         L"Failed to locate namespace 'urn:x' definition.");
    EXPECT_THROW(serializer.addKnownNamespace(L"urn:x", L"xsi"), InvalidElement);
    serializer.addKnownNamespace(L"urn:x", L"x");
    // The first prefix given to a namespace stays: the element below comes out as x:A, not y:A.
    serializer.addKnownNamespace(L"urn:x", L"y");
    serializer.appendNodeImpl(L"urn:x", L"A", L"1");
    // A null namespace gives a name without prefix, a null text an empty element. The schemas
    // declare neither A nor B, so appendNodeImpl does not depend on them as appendNode does.
    serializer.appendNodeImpl(nullptr, L"B", nullptr);
    // The parsed document is a temporary that ends with this statement, so the element and its
    // children have to be copied into the serializer's document.
    serializer.appendNode(*parse("<c><d/></c>")->getDocumentElement());
    EXPECT_THAT(textOf(serializer.document()), testing::EndsWith("><x:A>1</x:A><B/><c><d/></c></m:Root>"));
    EXPECT_THROW_MESSAGE(serializer.appendNode(*parse("<c/>")), InvalidElement,
                         L"Failed to import DOM node '#document'.");
}

TEST_F(XMLSerializerTest, RefusesSchemasOutsideItsSubset)
{
    const auto open = [](const std::string& declarations) {
        const std::string text =
            "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>" + declarations + "</xs:schema>";
        XercesXMLSerializer(L"a", {schemaOf(text, L"", L"TestSubset.xsd", L"s")});
    };
    EXPECT_THROW_MESSAGE(open("<"), ParseError, L"Failed to load XSD 'TestSubset.xsd'. Check log for details.");
    EXPECT_THROW_MESSAGE(open("<xs:element ref='p:a'/>"), ParseError, L"Failed to resolve XSDElementRef prefix: p.");
    EXPECT_THROW_MESSAGE(open("<xs:element name='a' type='p:T'/>"), ParseError, L"XSD typename prefix: p.");
    EXPECT_THROW_MESSAGE(open("<xs:element name='a'/>"), InvalidElement, L"Failed to detect XSD element node type.");
    EXPECT_THROW_MESSAGE(open("<xs:complexType><xs:complexContent><xs:extension base='T'><xs:group ref='g'/>"
                              "</xs:extension></xs:complexContent></xs:complexType>"),
                         NotImplemented, L"XSD group element is not supported.");
}

TEST_F(XMLSerializerTest, AListenerMayWriteIntoTheElementJustStarted)
{
    struct Listener : Kiv::ISerializerListener {
        void nodeAdded(Kiv::ISerializer& serializer, const wchar_t* name) override
        {
            // emplace_back returns the new entry, so the name is recorded before any nested call.
            // Writing extra calls nodeAdded again from inside this call; the test on the name ends
            // the recursion there.
            if (names.emplace_back(name) == L"bundle")
                serializer.appendNode(L"extra", L"1");
        }
        std::vector<std::wstring> names;
    };
    const auto listener = std::make_shared<Listener>();
    XercesXMLSerializer serializer(L"root");
    serializer.setListener(listener);
    serializer.startNode(L"bundle");
    serializer.endNode();
    serializer.setListener(nullptr);
    serializer.appendNode(L"unheard", L"");

    EXPECT_EQ(bodyOf(serializer.document()), "<root><bundle><extra>1</extra></bundle><unheard/></root>");
    EXPECT_THAT(listener->names, ElementsAre(L"bundle", L"extra"));
}

TEST_F(XMLSerializerTest, WritesAnObjectInOneCall)
{
    struct Note : Kiv::ISerializable {
        void store(Kiv::ISerializer& serializer) const override { serializer.appendNode(L"Note", L"x"); }
    };
    std::ostringstream plain, qualified, broken;
    ASSERT_TRUE(XMLManager::serialize(Note(), L"Root", plain));
    ASSERT_TRUE(XMLManager::serialize(Note(), schemas, L"Root", qualified));
    EXPECT_EQ(xpathValue(plain.str(), "/Root/Note"), "x");
    EXPECT_EQ(schemaViolations(qualified.str(), schemas), "");
    // On a stream that is already bad, serialize reports false and does not throw.
    broken.setstate(std::ios::badbit);
    EXPECT_FALSE(XMLManager::serialize(Note(), L"Root", broken));
}

TEST(XMLUtils, EachKindOfValueIsWrittenAndReadBack)
{
    const MXF::SDK::Types::UUID id(L"00112233-4455-6677-8899-aabbccddeeff");
    const TimeCode timeCode(30, -5, true);
    XercesXMLSerializer serializer(L"r");
    XMLUtils::appendNode(serializer, L"level", std::int8_t{-20});
    // With true as the last argument a ratio that was not set is written as 0/0, see unset;
    // without it, as 0/1, see zero. Read back, the 0/0 becomes 0/1.
    XMLUtils::appendNode(serializer, L"rate", Rational<int>(30000, 1001), true);
    XMLUtils::appendNode(serializer, L"unset", Rational<int>(), true);
    XMLUtils::appendNode(serializer, L"zero", Rational<long long>());
    XMLUtils::appendNode(serializer, L"tc", timeCode);
    XMLUtils::appendOptionalNode(serializer, L"id", &id);
    XMLUtils::appendOptionalNode(serializer, L"absent", std::optional<int>());

    const std::string xml = bodyOf(serializer.document());
    EXPECT_EQ(xml, "<r><level>-20</level><rate><Numerator>30000</Numerator><Denominator>1001</Denominator></rate>"
                   "<unset><Numerator>0</Numerator><Denominator>0</Denominator></unset>"
                   "<zero><Numerator>0</Numerator><Denominator>1</Denominator></zero>"
                   "<tc><RoundedTimecodeBase>30</RoundedTimecodeBase><FrameCounter>-5</FrameCounter>"
                   "<DropFrame>true</DropFrame></tc><id>00.11.22.33.44.55.66.77.88.99.aa.bb.cc.dd.ee.ff</id></r>");

    const DOMDocument_ptr document = parse(xml);
    const xercesc::DOMElement& root = *XMLUtils::documentElement(*document);
    EXPECT_EQ(XMLUtils::readNodeValue<std::int8_t>(root, L"level"), -20);
    EXPECT_EQ(XMLUtils::readNodeValue<Rational<int>>(root, L"rate"), Rational<int>(30000, 1001));
    EXPECT_EQ(XMLUtils::readNodeValue<Rational<int>>(root, L"unset"), Rational<int>(0, 1));
    EXPECT_EQ(XMLUtils::readNodeValue<TimeCode>(root, L"tc"), timeCode);
    EXPECT_EQ(XMLUtils::readOptionalNodeValue<MXF::SDK::Types::UUID>(root, L"id"), id);
    // Numerator exists below rate, but only direct children of the given node are looked at, so it
    // counts as absent.
    EXPECT_EQ(XMLUtils::readOptionalNodeValue<int>(root, L"Numerator"), std::nullopt);
    EXPECT_THROW_MESSAGE(XMLUtils::readNodeValue<Rational<int>>(root, L"tc"), ParseError,
                         L"node != nullptr: Null node is not expected.");
}

TEST(XMLUtils, DropFrameIsClearedWhereTheBaseHasNone)
{
    const auto read = [](const std::string& base) {
        // DropFrame stands before the base it depends on and tc has a prefix: neither may matter
        // to the reader.
        const DOMDocument_ptr document =
            parse("<r xmlns:p='urn:p'><p:tc><DropFrame>1</DropFrame><RoundedTimecodeBase>" + base +
                  "</RoundedTimecodeBase><FrameCounter>7</FrameCounter></p:tc></r>");
        return XMLUtils::readNodeValue<TimeCode>(*document->getDocumentElement(), L"tc");
    };
    const LogCapture log;
    EXPECT_EQ(read("60"), TimeCode(60, 7, true));
    // 286 is 256 + 30 and comes back as 30, a base that has drop frame, so the flag stays.
    EXPECT_EQ(read("286"), TimeCode(30, 7, true));
    EXPECT_EQ(read("25"), TimeCode(25, 7, false));
    EXPECT_THAT(log.lines(), ElementsAre(L"The DropFrame value 'true' is not applicable for the Rounded Timecode Base "
                                         L"'25' in r::p:tc. Setting DropFrame to false."));
}

TEST(XMLUtils, TheTypeOfAnAbstractElementLosesItsPrefix)
{
    const auto typeOf = [](const char* xml) {
        return XMLUtils::readAbstractNodeType(*parse(xml)->getDocumentElement());
    };
    // The attribute is found by its local name, whatever its prefix and position, and m: is cut
    // off though no xmlns:m is declared.
    EXPECT_EQ(typeOf("<a id='1' xmlns:i='urn:i' i:type='m:Circle'/>"), L"Circle");
    EXPECT_EQ(typeOf("<a type='Circle'/>"), L"Circle");
    EXPECT_THROW_MESSAGE(typeOf("<a id='1'/>"), InvalidElement, L"No 'type' attribute found in the abstract 'a' node.");
    EXPECT_THROW_MESSAGE(XMLUtils::readAbstractNodeType(*parse("<a/>")), InvalidElement, L"No attribute found in the");
}

} // namespace
