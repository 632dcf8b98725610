#include "Kiv/XML/XMLUtils.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelperExtension.h"
#include "platform/XML/TextContent.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <string>
#include <string_view>
#include <utility>

namespace Kiv::XML::XMLUtils {
namespace {

using MXF::SDK::Templates::Rational;
using MXF::SDK::Utils::TimeCode;
using Utilities::StringHelper;
using xercesc::DOMElement;
using xercesc::DOMNode;
namespace Types = MXF::SDK::Types;

template <class T>
constexpr bool isByte = std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>;

/// What an 8-bit integer passes through, so that it is not taken for a character.
template <class Byte>
using Widened = std::conditional_t<std::is_signed_v<Byte>, int, unsigned>;

template <class T>
concept IsRational = requires(T value)
{
    value.denominator();
};

/// An element that was built without namespace support has no local name, and matches nothing.
bool hasLocalName(const DOMNode& node, std::u16string_view name)
{
    return node.getLocalName() && name == node.getLocalName();
}

TimeCode readTimeCode(const DOMElement& element)
{
    const auto base = readNodeValue<std::uint8_t>(element, L"RoundedTimecodeBase");
    const auto frameCounter = readNodeValue<std::int64_t>(element, L"FrameCounter");
    bool dropFrame = readNodeValue<bool>(element, L"DropFrame");
    if (dropFrame && base != 30 && base != 60) {
        VANTREL_LOG_WARN(L"The DropFrame value 'true' is not applicable for the Rounded Timecode Base '"
                         << unsigned{base} << L"' in " << nodePathString(element) << L". Setting DropFrame to false.");
        dropFrame = false;
    }
    return TimeCode(base, frameCounter, dropFrame);
}

void appendTimeCode(ISerializer& serializer, const wchar_t* name, const TimeCode& value)
{
    serializer.startNode(name);
    appendNode(serializer, L"RoundedTimecodeBase", value.frameRate());
    appendNode(serializer, L"FrameCounter", value.toFrameCounter());
    appendNode(serializer, L"DropFrame", value.dropFrame());
    serializer.endNode();
}

template <class T>
std::wstring textOf(const T& value)
{
    if constexpr (isByte<T>)
        return StringHelper::toString(Widened<T>{value});
    else
        return StringHelper::toString(value);
}

} // namespace

const DOMElement* documentElement(const xercesc::DOMDocument& document)
{
    return document.getDocumentElement();
}

const DOMElement* findFirstElement(const DOMElement& parent, const wchar_t* localName)
{
    const XMLString_ptr name = requireXMLString(localName);
    const DOMElement* child = parent.getFirstElementChild();
    while (child && !hasLocalName(*child, name.get()))
        child = child->getNextElementSibling();
    return child;
}

DOMElement* findFirstElement(DOMElement& parent, const wchar_t* localName)
{
    return const_cast<DOMElement*>(findFirstElement(std::as_const(parent), localName));
}

const DOMElement& requiredElement(const DOMElement& parent, const wchar_t* localName)
{
    const DOMElement* node = findFirstElement(parent, localName);
    KIV_ENFORCE(node != nullptr, ParseError, L"Null node is not expected.");
    return *node;
}

std::vector<const DOMElement*> childElements(const DOMElement& parent)
{
    std::vector<const DOMElement*> children;
    for (const DOMElement* child = parent.getFirstElementChild(); child; child = child->getNextElementSibling())
        children.push_back(child);
    return children;
}

std::vector<const DOMElement*> childElements(const DOMElement& parent, const wchar_t* localName)
{
    const XMLString_ptr name = requireXMLString(localName);
    std::vector<const DOMElement*> children = childElements(parent);
    std::erase_if(children, [&](const DOMElement* child) { return !hasLocalName(*child, name.get()); });
    return children;
}

std::wstring localName(const DOMElement& element)
{
    return fromXMLString(element.getLocalName());
}

std::wstring nodePathString(const DOMNode& node)
{
    std::wstring path = fromXMLString(node.getNodeName());
    const DOMNode* document = node.getOwnerDocument();
    for (const DOMNode* parent = node.getParentNode(); parent && parent != document; parent = parent->getParentNode())
        path.insert(0, fromXMLString(parent->getNodeName()) + L"::");
    return path;
}

std::optional<std::wstring> readAttribute(const DOMElement& element, const wchar_t* name)
{
    const xercesc::DOMAttr* attribute = element.getAttributeNode(requireXMLString(name).get());
    return attribute ? std::optional(fromXMLString(attribute->getValue())) : std::nullopt;
}

std::wstring readAbstractNodeType(const DOMNode& node)
{
    const xercesc::DOMNamedNodeMap* attributes = node.getAttributes();
    if (!attributes)
        KIV_THROW(InvalidElement,
                  L"No attribute found in the abstract '" << fromXMLString(node.getNodeName()) << L"' node.");

    XMLSize_t index = 0;
    while (index < attributes->getLength() && !hasLocalName(*attributes->item(index), u"type"))
        ++index;
    const DOMNode* attribute = attributes->item(index);
    const std::wstring type = attribute ? fromXMLString(attribute->getNodeValue()) : L"";
    if (type.empty())
        KIV_THROW(InvalidElement,
                  L"No 'type' attribute found in the abstract '" << fromXMLString(node.getNodeName()) << L"' node.");

    const std::size_t colon = type.find(L':');
    return colon == std::wstring::npos ? type : type.substr(colon + 1);
}

std::wstring readAbstractNodeType(const DOMElement& element)
{
    return readAbstractNodeType(static_cast<const DOMNode&>(element));
}

/// A value without the blanks and line breaks around it. Schemas collapse them in every simple type but strings, so
/// a valid document may have them there: "<IsActive>\n  true\n</IsActive>" means true.
std::u16string withoutSurroundingSpace(const XMLCh* text)
{
    constexpr std::u16string_view space = u" \t\r\n";
    const std::u16string_view value = text ? text : u"";
    const std::size_t first = value.find_first_not_of(space);
    return first == value.npos ? std::u16string()
                               : std::u16string(value.substr(first, value.find_last_not_of(space) + 1 - first));
}

template <class T>
T deserialize(const XMLCh* text)
{
    if constexpr (std::is_same_v<T, std::wstring>) {
        return fromXMLString(text);
    } else if constexpr (std::is_same_v<T, bool>) {
        const std::u16string word = withoutSurroundingSpace(text);
        return word == u"true" || word == u"1";
    } else if constexpr (isByte<T>) {
        return static_cast<T>(StringHelper::fromString<Widened<T>>(withoutSurroundingSpace(text)));
    } else {
        return StringHelper::fromString<T>(withoutSurroundingSpace(text));
    }
}

template <class T>
T impl::readNodeValueImpl<T>::read(const DOMElement& element)
{
    if constexpr (std::is_same_v<T, TimeCode>) {
        return readTimeCode(element);
    } else if constexpr (IsRational<T>) {
        using Term = decltype(T().numerator());
        const auto numerator = readNodeValue<Term>(element, L"Numerator");
        return T(numerator, readNodeValue<Term>(element, L"Denominator"));
    } else {
        return deserialize<T>(ConfinedXML::textContent(element).c_str());
    }
}

void appendNode(ISerializer& serializer, const wchar_t* name, const wchar_t* value)
{
    serializer.appendNode(name, value);
}

template <class T>
void appendNode(ISerializer& serializer, const wchar_t* name, const Rational<T>& value, bool zeroRule)
{
    serializer.startNode(name);
    appendNode(serializer, L"Numerator", value.numerator());
    appendNode(serializer, L"Denominator", zeroRule && value.numerator() == 0 ? T{0} : value.denominator());
    serializer.endNode();
}

template void appendNode(ISerializer&, const wchar_t*, const Rational<int>&, bool);
template void appendNode(ISerializer&, const wchar_t*, const Rational<long long>&, bool);

template <class T>
void impl::appendNodeImpl<T>::append(ISerializer& serializer, const wchar_t* name, const T& value)
{
    if constexpr (std::is_same_v<T, TimeCode>)
        appendTimeCode(serializer, name, value);
    else if constexpr (IsRational<T>)
        appendNode(serializer, name, value, /*zeroRule*/ false);
    else
        serializer.appendNode(name, textOf(value).c_str());
}

#define KIV_XML_VALUE(T)                                                                                               \
    template struct impl::readNodeValueImpl<T>;                                                                        \
    template struct impl::appendNodeImpl<T>

#define KIV_XML_TEXT_VALUE(T)                                                                                          \
    template T deserialize(const XMLCh*);                                                                              \
    KIV_XML_VALUE(T)

KIV_XML_TEXT_VALUE(std::wstring);
KIV_XML_TEXT_VALUE(bool);
KIV_XML_TEXT_VALUE(signed char);
KIV_XML_TEXT_VALUE(unsigned char);
KIV_XML_TEXT_VALUE(short);
KIV_XML_TEXT_VALUE(unsigned short);
KIV_XML_TEXT_VALUE(int);
KIV_XML_TEXT_VALUE(unsigned);
KIV_XML_TEXT_VALUE(long);
KIV_XML_TEXT_VALUE(unsigned long);
KIV_XML_TEXT_VALUE(long long);
KIV_XML_TEXT_VALUE(unsigned long long);
KIV_XML_TEXT_VALUE(Types::UUID);
KIV_XML_TEXT_VALUE(Types::UniversalLabel);
KIV_XML_TEXT_VALUE(Types::UMID32);
KIV_XML_TEXT_VALUE(Types::DataStream);
KIV_XML_VALUE(Rational<int>);
KIV_XML_VALUE(Rational<long long>);
KIV_XML_VALUE(TimeCode);

} // namespace Kiv::XML::XMLUtils
