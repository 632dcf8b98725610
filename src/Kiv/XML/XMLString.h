#pragma once

#include "Kiv/XML/XMLForward.h"

#include <cstddef>
#include <memory>
#include <string>

/// Conversions between wide text and the UTF-16 of the XML libraries. A null pointer counts as the empty text.
namespace Kiv::XML::XMLUtils {

/// Zero-terminated.
using XMLString_ptr = std::shared_ptr<XMLCh[]>;

/// Null if the text holds a value that is no character. A length of 0 means up to the terminator.
XMLString_ptr toXMLString(const wchar_t* text, std::size_t length = 0);
XMLString_ptr toXMLString(const std::wstring& text);

/// As `toXMLString`, but throws `InvalidValue` in place of giving null.
XMLString_ptr requireXMLString(const wchar_t* text);

/// Empty if the text holds a lone surrogate.
std::wstring fromXMLString(const XMLCh* text);

/// For the string class of the XSLT library.
template <class String>
auto fromXMLString(const String& text) -> decltype(text.c_str(), std::wstring())
{
    return fromXMLString(text.c_str());
}

} // namespace Kiv::XML::XMLUtils
