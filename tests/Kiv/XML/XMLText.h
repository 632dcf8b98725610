/*
 * Thin adapters that let tests pass string literals to XMLManager and get a std::string back;
 * parse and textOf are the two directions, and bodyOf builds on textOf.
 */
#pragma once

#include "Kiv/XML/XMLManager.h"

#include <string>
#include <string_view>

/// The XML layer, called with narrow strings in place of byte ranges.
namespace TestSupport::XMLText {

inline const unsigned char* bytesOf(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// The descriptor is given a pointer into the text, not a string of its own, so the caller keeps
// the text alive while the descriptor is in use.
inline Kiv::XML::XMLSchemaDescriptor schemaOf(std::string_view text, const wchar_t* targetNamespace,
                                              const wchar_t* location, const wchar_t* prefix)
{
    return {bytesOf(text), text.size(), targetNamespace, location, prefix};
}

inline Kiv::XML::DOMDocument_ptr parse(std::string_view xml, const Kiv::XML::XMLSchemaDescriptors& schemas = {})
{
    return Kiv::XML::XMLManager::loadFromMemory(bytesOf(xml), xml.size(), schemas);
}

inline Kiv::XML::DOMDocument_ptr transform(std::string_view xml, std::string_view xslt)
{
    return Kiv::XML::XMLManager::xsltTransform(bytesOf(xml), xml.size(), bytesOf(xslt), xslt.size());
}

inline std::string textOf(const Kiv::XML::DOMDocument_ptr& document, bool prettyPrint = false)
{
    const auto bytes = Kiv::XML::XMLManager::saveToBuffer(*document, prettyPrint);
    return {bytes.ptr(), bytes.ptr() + bytes.size()};
}

/// Without the XML declaration.
inline std::string bodyOf(const Kiv::XML::DOMDocument_ptr& document)
{
    const std::string text = textOf(document);
    // Relies on the declaration being there: the body starts right after the first "?>".
    return text.substr(text.find("?>") + 2);
}

} // namespace TestSupport::XMLText
