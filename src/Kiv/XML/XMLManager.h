#pragma once

#include "Kiv/DataIO/BufferHolder.h"
#include "Kiv/XML/XMLForward.h"
#include "Kiv/XML/XMLSchemaDescriptor.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Kiv {
class ISerializable;
}

namespace Kiv::XML {

/// Turns bytes into XML documents and back, on any thread. What a parser or a transform reports goes to the log.
///
/// Nothing is read from outside the given bytes and schemas: no external entity, no DTD, no schema that a document
/// names. Each set of schemas and each stylesheet is compiled once while the `XMLRuntime` runs.
class XMLManager {
public:
    XMLManager() = delete;

    /// A document without a root element.
    static DOMDocument_ptr createDocument();

    /// Null if the source is malformed or invalid; an empty list of schemas validates nothing. The document is
    /// the text as written: no schema default is filled in and no white space trimmed. A `failure`, if given, is
    /// set to the reason for a null result, which starts with the first error that the parser reports and ends with
    /// its line and column.
    static DOMDocument_ptr load(const xercesc::InputSource& source, const XMLSchemaDescriptors& schemas, bool validate,
                                std::wstring* failure = nullptr);
    static DOMDocument_ptr loadFromMemory(const unsigned char* data, std::size_t size,
                                          const XMLSchemaDescriptors& schemas, std::wstring* failure = nullptr);
    static DOMDocument_ptr loadFromFile(const wchar_t* path, const XMLSchemaDescriptors& schemas,
                                        std::wstring* failure = nullptr);
    /// The start of a refused document for its message: its first hundred characters, with runs of white space and
    /// control characters as one space, then its length where it goes on. A host's document may run to megabytes, and
    /// the `failure` of a load gives the place that matters; a zero byte would end the message, and an escape would be
    /// a terminal's command.
    static std::wstring openingOf(std::string_view document);

    /// Reports violations to the handler; without one, throws `ParseError`.
    static void validate(const xercesc::InputSource& source, const XMLSchemaDescriptors& schemas,
                         xercesc::ErrorHandler* handler);
    /// Throws `ParseError` if the document is invalid.
    static void validate(const xercesc::DOMDocument& document, const XMLSchemaDescriptors& schemas);

    /// Throws `IOError` if the file cannot be written.
    static bool saveToFile(const xercesc::DOMDocument& document, const wchar_t* path, bool prettyPrint);
    static bool saveToStream(const xercesc::DOMDocument& document, std::ostream& stream, bool prettyPrint);
    /// Empty if the document cannot be serialised.
    static DataIO::BufferHolder saveToBuffer(const xercesc::DOMDocument& document, bool prettyPrint);

    /// Throws `IOError` if the document or the stylesheet is malformed, or the transform reports an error.
    static DOMDocument_ptr xsltTransform(const unsigned char* xml, std::size_t xmlSize, const unsigned char* xslt,
                                         std::size_t xsltSize);

    /// Writes an object as a pretty-printed document, without validating it.
    static bool serialize(const ISerializable& object, const wchar_t* rootName, std::ostream& stream);
    static bool serialize(const ISerializable& object, const XMLSchemaDescriptors& schemas, const wchar_t* rootName,
                          std::ostream& stream);
};

} // namespace Kiv::XML
