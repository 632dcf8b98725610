#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMNode;
class ErrorHandler; // NOLINT(bugprone-forward-declaration-namespace): Xerces has its own.
class InputSource;
class SAXParseException;
XERCES_CPP_NAMESPACE_END

// What calls the XML parser library by name lives in a module of its own, which the library opens when it first
// starts the parser: loading the parser and the libraries behind it costs every process some eleven milliseconds,
// and a rewrap reads no XML. Everything else of the library works on the parser's objects through their virtual
// functions alone, which need nothing at load. Both sides share this header and the parser library; the module takes
// nothing of the library, and no exception of its own leaves it but those that the parser throws, and that the
// library passes on unnamed.

namespace ConfinedXML {

/// How a parse ended, in the parser's words where it stopped early.
struct ParseStop {
    enum class Kind {
        finished,  ///< Errors of the document, if any, went to the error handler.
        malformed, ///< A strict parser met an error of the document; `line` and `column` say where.
        failed,    ///< The parser failed, as on a read that the system fails.
        treeFailed ///< Building the tree failed, as for an XML declaration whose version is neither 1.0 nor 1.1.
    };

    Kind kind = Kind::finished;
    std::u16string message;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

/// Builds DOM documents; one thread at a time. It opens no file or URL that a document names, and refuses a
/// document that passes the limits of the confined parsers.
class DocumentParser {
public:
    virtual ~DocumentParser() = default;

    virtual ParseStop parse(const xercesc::InputSource& source) = 0;
    /// The document of the last parse, which the parser keeps and releases; null before one.
    virtual xercesc::DOMDocument* document() = 0;
    /// The same, which the caller then owns and releases.
    virtual xercesc::DOMDocument* adoptDocument() = 0;
};

/// One schema of a set, held in memory.
struct Schema {
    const XMLCh* location;        ///< The name by which other schemas and documents refer to it; null for none.
    const XMLCh* targetNamespace; ///< Empty for a schema that only others take in.
    const unsigned char* data;
    std::size_t size;
};

/// A set of schemas compiled into the parser's own form.
class CompiledSchemas {
public:
    virtual ~CompiledSchemas() = default;
};

/// Where a parser's report lies in the document.
struct Position {
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

/// How serialising a document went.
enum class Written {
    yes,
    no,           ///< The serializer gave up without saying why.
    noSerializer, ///< The parser library has no serializer.
    failed,       ///< It threw an exception of its own, whose message is given.
    failedUnexpectedly
};

/// Deletes a source that the module made, in the one function of the library whose call of the virtual destructor
/// the undefined-behaviour sanitizer leaves unchecked: its check of the dynamic type needs the parser library's type
/// information, which the library does not load.
struct DeleteSource {
    void operator()(xercesc::InputSource* source) const;
};
using Source = std::unique_ptr<xercesc::InputSource, DeleteSource>;

/// The parser library's operations that the rest of the library calls by name. All of them but `start` need a
/// running parser library; any thread may call them.
class Parsers {
public:
    /// Start and stop the parser library, once each; `ParserHold` counts the holds.
    virtual void start() const = 0;
    virtual void stop() const = 0;

    /// A document without a root element.
    virtual xercesc::DOMDocument* createDocument() const = 0;
    /// Reads the bytes where they lie; they must outlive the source.
    virtual Source memorySource(const unsigned char* data, std::size_t size, const XMLCh* systemId) const = 0;
    /// A document in a regular file, read through the one descriptor that this opens without waiting. Null, with
    /// `errno` set, if the file cannot be opened for reading or is not a regular file (EINVAL). Each stream reads the
    /// file from its start, so that one source serves a validating parse and the parse that builds the tree.
    virtual Source fileSource(const std::string& path, const XMLCh* systemId) const = 0;

    /// Reports every error and warning to the handler, which must outlive the parser, and does not validate.
    virtual std::unique_ptr<DocumentParser> documentParser(xercesc::ErrorHandler& handler) const = 0;
    /// Ends a parse at its first error, which `parse` returns as malformed; drops warnings, validates nothing and
    /// expands entity references in place.
    virtual std::unique_ptr<DocumentParser> strictDocumentParser() const = 0;

    /// Null if a schema has errors, which go to the handler. Schemas without a target namespace and those that an
    /// earlier one has taken in are compiled only where others take them in.
    virtual std::unique_ptr<CompiledSchemas> compile(std::span<const Schema> schemas,
                                                     xercesc::ErrorHandler& handler) const = 0;
    /// Validates a document against the schemas of `compiled`, which are `schemas`, and reports to the handler.
    /// Takes no other schema than those. One thread at a time for each compiled set, which the parser completes as
    /// it uses it. Throws what the parser throws.
    virtual void validate(CompiledSchemas& compiled, std::span<const Schema> schemas,
                          const xercesc::InputSource& source, xercesc::ErrorHandler& handler) const = 0;

    virtual Position position(const xercesc::SAXParseException& report) const = 0;

    /// Serialises a document, appending its bytes; `failure` gets the message of an exception that it threw.
    virtual Written write(const xercesc::DOMDocument& document, bool prettyPrint, std::string& bytes,
                          std::u16string& failure) const = 0;
    /// Appends a deep copy of a node of any document to an element of `document`; false if the parser refuses it.
    virtual bool appendCopy(xercesc::DOMDocument& document, xercesc::DOMElement& parent,
                            const xercesc::DOMNode& node) const = 0;

protected:
    ~Parsers() = default;
};

/// The one function that the module exports; it cannot fail.
using OpenParsers = const Parsers* (*)();
inline constexpr char openParsersName[] = "vantrelXMLParsers";
/// The library's version, for which the module was built (`Machine::openLibraryModule`).
inline constexpr char parsersVersionName[] = "vantrelXMLModuleVersion";

/// Opens the module on the first call, from beside the object that holds this code, and keeps it open for good.
/// Throws `std::runtime_error` with the loader's reason when the module cannot be opened; a later call tries again.
const Parsers& parsers();

} // namespace ConfinedXML
