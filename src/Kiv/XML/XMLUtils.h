#pragma once

#include "Kiv/ISerializer.h"
#include "Kiv/XML/XMLForward.h"
#include "Kiv/XML/XMLString.h"
#include "platform/MXF/Types/Rational.h"
#include "platform/MXF/Types/TimeCode.h"

#include <optional>
#include <string>
#include <vector>

/// The one XML form of each kind of value, for both directions. Readers need no header of the DOM library.
///
/// A value is a `std::wstring`, `bool`, integer, `UUID`, `UniversalLabel`, `UMID32`, `DataStream`, `Rational` or
/// `TimeCode`. An 8-bit integer is written as a number, and read as 32 bits of which it keeps the low 8. A boolean
/// is true for "true" and "1".
namespace Kiv::XML::XMLUtils {

namespace impl {

template <class T>
struct readNodeValueImpl {
    static T read(const xercesc::DOMElement& element);
};

template <class T>
struct appendNodeImpl {
    static void append(ISerializer& serializer, const wchar_t* name, const T& value);
};

} // namespace impl

// Finding elements

/// Null for a document without a root.
const xercesc::DOMElement* documentElement(const xercesc::DOMDocument& document);

/// The first direct child of that local name in any namespace, or null.
const xercesc::DOMElement* findFirstElement(const xercesc::DOMElement& parent, const wchar_t* localName);
xercesc::DOMElement* findFirstElement(xercesc::DOMElement& parent, const wchar_t* localName);

/// As `findFirstElement`, but a missing child throws `ParseError`.
const xercesc::DOMElement& requiredElement(const xercesc::DOMElement& parent, const wchar_t* localName);

/// The direct children that are elements, in document order: all of them, or those of one local name.
std::vector<const xercesc::DOMElement*> childElements(const xercesc::DOMElement& parent);
std::vector<const xercesc::DOMElement*> childElements(const xercesc::DOMElement& parent, const wchar_t* localName);

std::wstring localName(const xercesc::DOMElement& element);

/// The names from the root down to the node, joined by "::".
std::wstring nodePathString(const xercesc::DOMNode& node);

// Reading

/// The value of the element itself.
template <class T>
T readElementValue(const xercesc::DOMElement& element)
{
    return impl::readNodeValueImpl<T>::read(element);
}

/// The value of a child; a missing one throws `ParseError`.
template <class T>
T readNodeValue(const xercesc::DOMElement& parent, const wchar_t* localName)
{
    return readElementValue<T>(requiredElement(parent, localName));
}

template <class T>
std::optional<T> readOptionalNodeValue(const xercesc::DOMElement& parent, const wchar_t* localName)
{
    const xercesc::DOMElement* child = findFirstElement(parent, localName);
    return child ? std::optional<T>(readElementValue<T>(*child)) : std::nullopt;
}

/// The value of an attribute without namespace.
std::optional<std::wstring> readAttribute(const xercesc::DOMElement& element, const wchar_t* name);

/// The local name of the type that the node's `xsi:type` names; throws `InvalidElement` if there is none.
std::wstring readAbstractNodeType(const xercesc::DOMNode& node);
std::wstring readAbstractNodeType(const xercesc::DOMElement& element);

/// The value of a text of the DOM library, for the kinds of value that are a single text.
template <class T>
T deserialize(const XMLCh* text);

// Writing

void appendNode(ISerializer& serializer, const wchar_t* name, const wchar_t* value);

template <class T>
void appendNode(ISerializer& serializer, const wchar_t* name, const T& value)
{
    impl::appendNodeImpl<T>::append(serializer, name, value);
}

/// With `zeroRule`, a value of zero is written as 0/0.
template <class T>
void appendNode(ISerializer& serializer, const wchar_t* name, const MXF::SDK::Templates::Rational<T>& value,
                bool zeroRule);

/// Writes nothing for an absent value.
template <class T>
void appendOptionalNode(ISerializer& serializer, const wchar_t* name, const T* value)
{
    if (value)
        appendNode(serializer, name, *value);
}

template <class T>
void appendOptionalNode(ISerializer& serializer, const wchar_t* name, const std::optional<T>& value)
{
    if (value)
        appendNode(serializer, name, *value);
}

} // namespace Kiv::XML::XMLUtils
