#pragma once

#include "platform/IMF/Types/Types.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace IMF::SDK::XML {

/// One element of a parsed document; valid while its document lives. Elements are found by local name, whatever
/// their namespace, for the editions of each standard name the same elements differently only in the namespace.
/// Every failure throws `IMFSDKException` naming the element and the file.
class Element {
public:
    Element(const xercesc::DOMElement* element, const std::wstring* path) : m_element(element), m_path(path) {}

    std::wstring localName() const;
    std::wstring namespaceURI() const;

    /// The first child of that name, if there is one.
    std::optional<Element> child(const std::wstring& localName) const;
    /// The same, required.
    Element required(const std::wstring& localName) const;
    /// The child elements of that name, or all of them for an empty name, in document order.
    std::vector<Element> children(const std::wstring& localName = {}) const;

    /// The text, without leading and trailing white space.
    std::wstring text() const;
    /// An attribute without namespace, or the local name of a namespaced one; empty when absent.
    std::wstring attribute(const std::wstring& localName) const;

    std::int64_t integer() const;
    std::int64_t nonNegativeInteger() const;
    bool boolean() const;
    /// Two integers, the second above zero.
    Types::Rational rational() const;
    Types::UUID uuid() const;
    Types::UserText userText() const;

    [[noreturn]] void fail(const std::wstring& problem) const;

private:
    const xercesc::DOMElement* m_element;
    const std::wstring* m_path;
};

/// A document read from a file. The parser opens no other file or URL that the document names, and refuses a
/// document that nests too deep or expands entities past `ConfinedXML::DocumentLimits`.
class Document {
public:
    /// `rootName` is the local name that the root element must have.
    Document(const std::wstring& path, const std::wstring& rootName);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    Element root() const;
    const std::wstring& path() const { return m_path; }

private:
    struct Parser;

    std::wstring m_path;
    std::unique_ptr<Parser> m_parser;
};

} // namespace IMF::SDK::XML
