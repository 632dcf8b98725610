/*
 * Parses an XML file into a DOM tree and offers typed reading of its elements. Document does the
 * parsing in its constructor and owns the tree; an Element is a light handle that points to a node
 * of that tree and to the document's path, so it must not be used after its Document is gone.
 * Callers start at the root, move down by local name, and convert an element's trimmed text with
 * the typed readers. Problems found in an element's content go through one function, which adds
 * the names of the element and the file.
 */
#include "platform/IMF/XML/Reader.h"

#include "platform/IMF/Exceptions.h"
#include "platform/MXF/Types/Platform.h"
#include "platform/XML/ParserHold.h"
#include "platform/XML/Parsers.h"
#include "platform/XML/TextContent.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/sax/InputSource.hpp>

#include <charconv>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace IMF::SDK::XML {
namespace {

using namespace xercesc;

// Joins UTF-16 surrogate pairs into one character: 0xD83D 0xDE00 becomes 0x10000 + 0xF400 + 0x200
// = 0x1F600. Looking one unit ahead stays within the text, because the terminator follows the last
// unit at the latest. A surrogate without its partner is copied as it stands, and null gives an
// empty string.
std::wstring wide(const XMLCh* text)
{
    std::wstring result;
    for (; text && *text; ++text) {
        const char32_t unit = *text;
        if (unit >= 0xD800 && unit <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
            result += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (text[1] - 0xDC00));
            ++text;
        } else {
            result += static_cast<wchar_t>(unit);
        }
    }
    return result;
}

// The reverse of the conversion above, for wide characters that hold whole code points. 0x1F600
// less 0x10000 is 0xF600; its upper bits, 0x3D, give 0xD83D and its lower ten bits, 0x200, give
// 0xDE00.
std::u16string utf16(const std::wstring& text)
{
    std::u16string result;
    for (const wchar_t character : text) {
        const auto code = static_cast<std::uint32_t>(character); // NOLINT(bugprone-signed-char-misuse): UTF-32
        if (code >= 0x10000) {
            result += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            result += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            result += static_cast<char16_t>(code);
        }
    }
    return result;
}

std::wstring trimmed(const std::wstring& text)
{
    // Text of nothing but white space gives an empty string; blanks between words stay.
    const auto first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

} // namespace

// Members are initialised in the order of their declaration, so the library is held before the
// parser is requested from it. Swapping them would break both the start and the release.
struct Document::Parser {
    ConfinedXML::ParserHold library; // outlives the parser and its document
    std::unique_ptr<ConfinedXML::DocumentParser> parser = ConfinedXML::parsers().strictDocumentParser();
};

Document::Document(const std::wstring& path, const std::wstring& rootName) : m_path(path)
{
    // A failure to start the library is turned into the layer's own exception type, which callers
    // of this layer handle.
    try {
        m_parser = std::make_unique<Parser>();
    } catch (const std::runtime_error& failure) {
        throw Exceptions::IMFSDKException(L"The XML parser cannot start: " +
                                          MXF::SDK::Platform::stringToWstring(failure.what()));
    }
    const ConfinedXML::Source source = ConfinedXML::parsers().fileSource(
        MXF::SDK::Platform::wstringToString(path), reinterpret_cast<const XMLCh*>(utf16(path).c_str()));
    if (!source)
        throw Exceptions::IMFSDKException(L"The file '" + path + L"' does not exist or is not a regular file.");

    const ConfinedXML::ParseStop stop = m_parser->parser->parse(*source);
    // Every outcome but a finished parse throws. Only malformed input is reported with a line and
    // a column.
    switch (stop.kind) {
    case ConfinedXML::ParseStop::Kind::finished: break;
    case ConfinedXML::ParseStop::Kind::malformed:
        throw Exceptions::IMFSDKException(L"The file '" + path + L"' is not well-formed XML (line " +
                                          std::to_wstring(stop.line) + L", column " + std::to_wstring(stop.column) +
                                          L"): " + wide(stop.message.c_str()));
    case ConfinedXML::ParseStop::Kind::failed:
    case ConfinedXML::ParseStop::Kind::treeFailed:
        throw Exceptions::IMFSDKException(L"The file '" + path + L"' cannot be parsed: " + wide(stop.message.c_str()));
    }

    // Establishes what root() relies on: it follows both pointers without checking them, so this
    // test must come before its first call.
    const DOMDocument* document = m_parser->parser->document();
    if (!document || !document->getDocumentElement())
        throw Exceptions::IMFSDKException(L"The file '" + path + L"' holds no XML document.");
    // Only the local name is compared here; the namespace of the root is left for the caller to
    // examine.
    const Element top = root();
    if (top.localName() != rootName)
        top.fail(L"is not a " + rootName);
}

// Defined here because destroying the parser needs its complete type, which only this source file
// has.
Document::~Document() = default;

Element Document::root() const
{
    return Element(m_parser->parser->document()->getDocumentElement(), &m_path);
}

std::wstring Element::localName() const
{
    // The DOM gives no local name to a node made without namespace support; the tag name then
    // stands in.
    const XMLCh* name = m_element->getLocalName();
    return wide(name ? name : m_element->getTagName());
}

std::wstring Element::namespaceURI() const
{
    return wide(m_element->getNamespaceURI());
}

// Collects direct children only, in document order. An empty name selects all of them, and no
// match gives an empty vector.
std::vector<Element> Element::children(const std::wstring& localName) const
{
    std::vector<Element> result;
    for (const DOMElement* child = m_element->getFirstElementChild(); child; child = child->getNextElementSibling()) {
        const Element element(child, m_path);
        if (localName.empty() || element.localName() == localName)
            result.push_back(element);
    }
    return result;
}

// The first match wins when the name occurs more than once.
std::optional<Element> Element::child(const std::wstring& localName) const
{
    for (const DOMElement* child = m_element->getFirstElementChild(); child; child = child->getNextElementSibling()) {
        const Element element(child, m_path);
        if (element.localName() == localName)
            return element;
    }
    return std::nullopt;
}

Element Element::required(const std::wstring& localName) const
{
    if (const std::optional<Element> found = child(localName))
        return *found;
    // The call never returns, which is why no return statement follows it.
    fail(L"lacks the element " + localName);
}

std::wstring Element::text() const
{
    return trimmed(wide(ConfinedXML::textContent(*m_element).c_str()));
}

std::wstring Element::attribute(const std::wstring& localName) const
{
    const std::u16string name = utf16(localName);
    const auto* attributes = m_element->getAttributes();
    // The prefix of an attribute is ignored, so "xsi:type" is found as "type". The result is empty
    // both for an absent attribute and for an empty one; callers cannot tell them apart.
    for (XMLSize_t index = 0; attributes && index < attributes->getLength(); ++index) {
        const DOMNode* node = attributes->item(index);
        const XMLCh* local = node->getLocalName() ? node->getLocalName() : node->getNodeName();
        if (std::u16string_view(reinterpret_cast<const char16_t*>(local)) == name)
            return wide(node->getNodeValue());
    }
    return {};
}

std::int64_t Element::integer() const
{
    const std::string digits = MXF::SDK::Platform::wstringToString(text());
    std::int64_t value = 0;
    // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over: "+12"
    // gives 12.
    const char* begin = digits.data() + (digits.starts_with('+') ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, digits.data() + digits.size(), value);
    // The whole text must be consumed, so "12a" is refused although its digits were read. A number
    // beyond 64 bits arrives here as an error, not as a wrapped value.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        fail(L"does not hold an integer that fits in 64 bits");
    return value;
}

std::int64_t Element::nonNegativeInteger() const
{
    const std::int64_t value = integer();
    if (value < 0)
        fail(L"holds a negative number");
    return value;
}

bool Element::boolean() const
{
    const std::wstring value = text();
    if (value == L"true" || value == L"1")
        return true;
    if (value == L"false" || value == L"0")
        return false;
    fail(L"does not hold a boolean");
}

// "24000 1001" gives 24000/1001: the first conversion stops at the blank, the loop skips the
// blanks, and the second must end at the end of the text.
Types::Rational Element::rational() const
{
    const std::string value = MXF::SDK::Platform::wstringToString(text());
    std::int64_t numerator = 0, denominator = 0;
    const char* const last = value.data() + value.size();
    const auto [middle, first] = std::from_chars(value.data(), last, numerator);
    const char* start = middle;
    while (start != last && *start == ' ')
        ++start;
    const auto [end, second] = std::from_chars(start, last, denominator);
    // An unmoved start means that no blank separates the numbers; without that test, "24-1" would
    // count as 24 and -1. A lone "24" fails in the second conversion, which finds no digits.
    if (first != std::errc() || second != std::errc() || start == middle || end != last)
        fail(L"does not hold a rational number, two integers apart");
    // Zero is refused so that later divisions by the denominator are defined, and a negative one
    // so that the sign is carried by the numerator alone.
    if (denominator <= 0)
        fail(L"holds a rational number whose denominator is not above zero");
    return {numerator, denominator};
}

Types::UUID Element::uuid() const
{
    // The exception of the conversion quotes only the text, so it is replaced by one that also
    // tells which element of which file holds it.
    try {
        return Types::UUID::fromString(text());
    } catch (const Exceptions::IMFSDKException&) {
        fail(L"does not hold a UUID");
    }
}

Types::UserText Element::userText() const
{
    // A missing language is read as English, the same default that UserText has.
    const std::wstring language = attribute(L"language");
    return Types::UserText(text(), language.empty() ? L"en" : language);
}

void Element::fail(const std::wstring& problem) const
{
    // The problem is worded as the rest of a sentence, starting with its verb and without a full
    // stop: "The element Id of 'a.xml' does not hold a UUID."
    throw Exceptions::IMFSDKException(L"The element " + localName() + L" of '" + *m_path + L"' " + problem + L".");
}

} // namespace IMF::SDK::XML
