/*
 * Loads, validates, transforms and writes XML documents through the parser module. Loads from
 * memory or a file wrap their input as a source and end in one `load`, which validates against the
 * schemas first and builds the document in a separate parse. Saves to a buffer, stream or file
 * share one serialisation, whose empty result means failure. Documents handed out carry a copy of
 * the `XMLRuntime` in their deleter, so functions that take a document can use the parser module
 * without holding a runtime of their own.
 */
#include "Kiv/XML/XMLManager.h"

#include "Kiv/Assert.h"
#include "Kiv/DataIO/FileHandler.h"
#include "Kiv/ISerializable.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Kiv/Utilities/System.h"
#include "Kiv/XML/ParserErrorHandler.h"
#include "Kiv/XML/SchemaValidator.h"
#include "Kiv/XML/XMLRuntime.h"
#include "Kiv/XML/XMLString.h"
#include "Kiv/XML/XSLTProcessor.h"
#include "Kiv/XML/XercesXMLSerializer.h"
#include "platform/Machine/SystemError.h"
#include "platform/XML/Parsers.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/sax/InputSource.hpp>

#include <cerrno>
#include <cwctype>
#include <memory>
#include <ostream>
#include <stdexcept>

namespace Kiv::XML {
namespace {

using ConfinedXML::parsers;

// The deleter holds its own copy of the runtime, so the libraries are still running when `release`
// is called. The document must not be null, since a `shared_ptr` runs a custom deleter even for a
// null pointer.
DOMDocument_ptr own(xercesc::DOMDocument* document, const XMLRuntime& runtime)
{
    return {document, [runtime](xercesc::DOMDocument* owned) { owned->release(); }};
}

std::string_view asText(const unsigned char* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

/// Empty if the document cannot be serialised.
std::string serialized(const xercesc::DOMDocument& document, bool prettyPrint)
{
    std::string bytes;
    std::u16string failure;
    // Only a missing serialiser throws. The other failures end in the empty string, and a plain
    // `no` does so without a log entry.
    switch (parsers().write(document, prettyPrint, bytes, failure)) {
    case ConfinedXML::Written::yes: return bytes;
    case ConfinedXML::Written::no: break;
    case ConfinedXML::Written::noSerializer:
        KIV_THROW(InvalidFormat, L"Could not retrieve xerces LoadSave DOM implementation.");
    case ConfinedXML::Written::failed:
        VANTREL_LOG_ERROR(L"XMLException happened while serializing xml: " << XMLUtils::fromXMLString(failure.c_str()));
        break;
    case ConfinedXML::Written::failedUnexpectedly:
        VANTREL_LOG_ERROR(L"Unexpected exception happened while serializing xml");
        break;
    }
    return {};
}

/// Logs the parser's message and returns it as the reason for the failure.
std::wstring logParseFailure(const XMLCh* message)
{
    std::wstring reason = L"The XML document cannot be parsed: " + XMLUtils::fromXMLString(message);
    VANTREL_LOG_ERROR(reason);
    return reason;
}

/// Null, with the reason for it where the caller wants one.
DOMDocument_ptr fail(std::wstring* failure, std::wstring reason)
{
    if (failure)
        *failure = std::move(reason);
    return nullptr;
}

// `store` must run first, as it fills the document that is then written. The caller's temporary
// serializer lives until this call returns, so its document is still there for the save.
bool storeAndSave(const ISerializable& object, XercesXMLSerializer&& serializer, std::ostream& stream)
{
    object.store(serializer);
    return XMLManager::saveToStream(*serializer.document(), stream, /*prettyPrint*/ true);
}

} // namespace

DOMDocument_ptr XMLManager::createDocument()
{
    // Comes before the first use of the parser module and is copied into the document, so the XML
    // libraries run without a gap between the two.
    const XMLRuntime runtime;
    return own(parsers().createDocument(), runtime);
}

DOMDocument_ptr XMLManager::load(const xercesc::InputSource& source, const XMLSchemaDescriptors& schemas, bool validate,
                                 std::wstring* failure)
{
    const XMLRuntime runtime;
    ParserErrorHandler handler;
    // With schemas, the source is read once here and again by the parser below, so it must be able
    // to supply its bytes twice. A violation returns before the second parse, which therefore
    // starts with an error count of zero.
    if (validate && !schemas.empty()) {
        runtime.validator().validate(source, schemas, handler);
        if (handler.errorsCount() > 0)
            return fail(failure, handler.firstError());
    }

    const std::unique_ptr<ConfinedXML::DocumentParser> parser = parsers().documentParser(handler);
    const ConfinedXML::ParseStop stop = parser->parse(source);
    // A parse can fail in two ways: it stops early with a message of its own, or it finishes after
    // reporting errors to the handler. Both must be checked before the document is taken.
    if (stop.kind != ConfinedXML::ParseStop::Kind::finished)
        return fail(failure, logParseFailure(stop.message.c_str()));
    if (handler.errorsCount() > 0)
        return fail(failure, handler.firstError());
    // The parser is destroyed on return, so the document has to be taken out of it here.
    return own(parser->adoptDocument(), runtime);
}

DOMDocument_ptr XMLManager::loadFromMemory(const unsigned char* data, std::size_t size,
                                           const XMLSchemaDescriptors& schemas, std::wstring* failure)
{
    const XMLRuntime runtime;
    const ConfinedXML::Source source = parsers().memorySource(data, size, u"XMLManager::loadFromMemory::buffer");
    return load(*source, schemas, /*validate*/ true, failure);
}

std::wstring XMLManager::openingOf(std::string_view document)
{
    constexpr std::size_t shown = 100;
    const std::wstring text = Utilities::StringHelper::fromUTF8Lossy(document);
    std::wstring opening;
    std::size_t next = 0;
    // A blank is added only after a visible character, so leading white space vanishes and a run
    // shrinks to one space: a line break, "<a>", a tab, a line break and "<b/>" give "<a> <b/>".
    for (; next < text.size() && opening.size() < shown; ++next) {
        if (!std::iswspace(text[next]) && !std::iswcntrl(text[next]))
            opening += text[next];
        else if (!opening.empty() && opening.back() != L' ')
            opening += L' ';
    }
    // `next` counts characters read, not characters kept, so any rest adds the ending, even one of
    // white space. For 250 letters "a" the result is 100 of them and "... (250 bytes)". The number
    // is the size of the original bytes, not of the decoded text.
    if (next < text.size())
        opening += L"... (" + std::to_wstring(document.size()) + L" bytes)";
    return opening;
}

DOMDocument_ptr XMLManager::loadFromFile(const wchar_t* path, const XMLSchemaDescriptors& schemas,
                                         std::wstring* failure)
{
    const XMLRuntime runtime;
    const ConfinedXML::Source source = path ? parsers().fileSource(Utilities::StringHelper::wcstringToUTF8(path),
                                                                   XMLUtils::requireXMLString(path).get())
                                            : nullptr;
    // Reads `errno` as the failed opening left it, so nothing that may change it belongs between
    // these two statements. Running out of descriptors is told apart because the file itself may
    // be fine.
    if (!source && path && Machine::isOutOfDescriptors(errno))
        return fail(failure, L"The file cannot be opened: " + Utilities::System::lastErrorMessage() + L".");
    if (!source) {
        VANTREL_LOG_WARN(L"XMLManager::loadFromFile failed because file doesn't exist or path is too long: "
                         << (path ? path : L""));
        return fail(failure, L"The file does not exist, is no regular file or its path is too long.");
    }
    return load(*source, schemas, /*validate*/ true, failure);
}

void XMLManager::validate(const xercesc::InputSource& source, const XMLSchemaDescriptors& schemas,
                          xercesc::ErrorHandler* handler)
{
    const XMLRuntime runtime;
    ParserErrorHandler localErrorHandler;
    // With a caller's handler the local one sees no report, its count stays zero and nothing is
    // thrown below.
    runtime.validator().validate(source, schemas, handler ? *handler : localErrorHandler);
    if (localErrorHandler.errorsCount() != 0)
        KIV_THROW(ParseError, L"Errors occurred while validating XML. Check log for details. The first: "
                                  << localErrorHandler.firstError());
}

void XMLManager::validate(const xercesc::DOMDocument& document, const XMLSchemaDescriptors& schemas)
{
    // The validator reads a source, not a DOM tree, so the document is written out first. Pretty
    // printing could add white space that the document does not have to what is validated.
    const std::string text = serialized(document, /*prettyPrint*/ false);
    if (text.empty())
        KIV_THROW(Assertion, L"Failed to store DOMDocument to memory.");
    // The source is a temporary that lives until the call ends, and `text` outlives it. The null
    // handler makes a violation throw.
    validate(*parsers().memorySource(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                     u"validate_bufferFormatTarget"),
             schemas, nullptr);
}

bool XMLManager::saveToFile(const xercesc::DOMDocument& document, const wchar_t* path, bool prettyPrint)
{
    // Xerces' own file target hides a failure to write the last bytes, as on a full disk.
    const DataIO::BufferHolder bytes = saveToBuffer(document, prettyPrint);
    // Two kinds of failure: false means that the document could not be serialised, and an
    // exception that its bytes could not be written.
    if (bytes.empty())
        return false;
    const bool written = DataIO::FileHandler::writeAll(path, bytes.ptr(), bytes.size());
    KIV_ENFORCE(written, IOError, L"Failed to write the XML file '" << path << L"'.");
    return true;
}

bool XMLManager::saveToStream(const xercesc::DOMDocument& document, std::ostream& stream, bool prettyPrint)
{
    const DataIO::BufferHolder bytes = saveToBuffer(document, prettyPrint);
    // An empty buffer never reaches the stream. Otherwise the stream's state after the write
    // decides, so a stream that had already failed gives false.
    return !bytes.empty() &&
           stream.write(reinterpret_cast<const char*>(bytes.ptr()), static_cast<std::streamsize>(bytes.size()));
}

DataIO::BufferHolder XMLManager::saveToBuffer(const xercesc::DOMDocument& document, bool prettyPrint)
{
    const std::string text = serialized(document, prettyPrint);
    return text.empty() ? DataIO::BufferHolder() : DataIO::BufferHolder::copyOf(text.data(), text.size());
}

DOMDocument_ptr XMLManager::xsltTransform(const unsigned char* xml, std::size_t xmlSize, const unsigned char* xslt,
                                          std::size_t xsltSize)
{
    const XMLRuntime runtime;
    DOMDocument_ptr result = createDocument();
    // The transform fills the empty document in place. If it throws, `result` releases the
    // document on the way out.
    runtime.xsltProcessor().transform(asText(xml, xmlSize), asText(xslt, xsltSize), *result);
    return result;
}

bool XMLManager::serialize(const ISerializable& object, const wchar_t* rootName, std::ostream& stream)
{
    return storeAndSave(object, XercesXMLSerializer(rootName), stream);
}

bool XMLManager::serialize(const ISerializable& object, const XMLSchemaDescriptors& schemas, const wchar_t* rootName,
                           std::ostream& stream)
{
    // The schemas reach only the serializer's constructor; storing and saving run as in the
    // overload above.
    return storeAndSave(object, XercesXMLSerializer(rootName, schemas), stream);
}

} // namespace Kiv::XML
