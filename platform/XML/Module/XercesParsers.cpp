/*
 * Implements the `Parsers` interface on Xerces and exports one shared instance of it through a C
 * function. Trees are built by the DOM parser, while schemas are compiled and documents validated
 * by the SAX parser, with a grammar pool carrying the result of `compile` into each `validate`.
 * Schema references are answered from the caller's list in memory. The library must have been
 * started before anything is parsed, created or written.
 */
#include "platform/XML/Module/ConfinedParsers.h"
#include "platform/XML/Module/RegularFileSource.h"
#include "platform/XML/Parsers.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/validators/common/Grammar.hpp>

#include <string_view>

namespace ConfinedXML {
namespace {

using xercesc::XMLUni;

// Copies the text, because a message belongs to its exception and is gone once the catch block
// ends. Null becomes an empty string.
std::u16string textOf(const XMLCh* text)
{
    return text ? text : u"";
}

/// Makes errors of the document exceptions, which the parser then passes on; warnings are of no interest.
class ThrowingErrorHandler final : public xercesc::HandlerBase {
public:
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException& exception) override { throw exception; }
    void fatalError(const xercesc::SAXParseException& exception) override { throw exception; }
};

class ConfinedDocumentParser final : public DocumentParser {
public:
    /// Without a handler, the parser is strict.
    explicit ConfinedDocumentParser(xercesc::ErrorHandler* handler)
    {
        if (handler) {
            m_parser.setErrorHandler(handler);
        } else {
            // Strict parsing checks well-formedness only, puts the text of entities straight into
            // the tree instead of wrapping it in reference nodes, and stops at the first error by
            // throwing.
            m_parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
            m_parser.setCreateEntityReferenceNodes(false);
            m_parser.setErrorHandler(&m_throwing);
        }
    }

    ParseStop parse(const xercesc::InputSource& source) override
    {
        // An empty result means only that no exception left the parser. If the caller's handler
        // returns from `fatalError` instead of throwing, the parse still ends there but this
        // method reports no stop, so the caller has to ask its own handler.
        try {
            m_parser.parse(source);
        } catch (const xercesc::SAXParseException& exception) {
            return {ParseStop::Kind::malformed, textOf(exception.getMessage()), exception.getLineNumber(),
                    exception.getColumnNumber()};
        } catch (const xercesc::XMLException& exception) {
            return {ParseStop::Kind::failed, textOf(exception.getMessage())};
        } catch (const xercesc::DOMException& exception) {
            return {ParseStop::Kind::treeFailed, textOf(exception.getMessage())};
        }
        return {};
    }

    xercesc::DOMDocument* document() override { return m_parser.getDocument(); }
    // Unlike `document`, this passes ownership on: the caller must release the tree, which then no
    // longer depends on the parser.
    xercesc::DOMDocument* adoptDocument() override { return m_parser.adoptDocument(); }

private:
    // Declared before the parser that points to it, so that it is destroyed after it.
    ThrowingErrorHandler m_throwing;
    ConfinedDOMParser m_parser;
};

/// Answers the location names of a list of schemas from memory, and nothing else.
class SchemaEntityResolver final : public xercesc::EntityResolver {
public:
    explicit SchemaEntityResolver(std::span<const Schema> schemas) : m_schemas(schemas) {}

    // The match is exact, and the first of two equal locations wins. The parser deletes the source
    // it gets, but the schema's bytes are not copied and must stay valid while it reads. Null
    // leaves the reference unread, since the parser's default resolution is off.
    xercesc::InputSource* resolveEntity(const XMLCh* /*publicId*/, const XMLCh* systemId) override
    {
        const std::u16string_view location(systemId ? systemId : u"");
        for (const Schema& schema : m_schemas) {
            if (schema.location && location == schema.location)
                return new xercesc::MemBufInputSource(schema.data, schema.size, systemId);
        }
        return nullptr;
    }

private:
    std::span<const Schema> m_schemas;
};

/// Passes reports on, and remembers whether one was an error.
class ErrorWitness final : public xercesc::ErrorHandler {
public:
    explicit ErrorWitness(xercesc::ErrorHandler& handler) : m_handler(handler) {}

    void warning(const xercesc::SAXParseException& report) override { m_handler.warning(report); }
    void error(const xercesc::SAXParseException& report) override
    {
        // Set before the report is passed on, because the handler may throw and never return here.
        m_sawError = true;
        m_handler.error(report);
    }
    void fatalError(const xercesc::SAXParseException& report) override
    {
        m_sawError = true;
        m_handler.fatalError(report);
    }
    // A reset does not clear the flag, so an error in one schema counts for the whole list.
    void resetErrors() override {}

    bool sawError() const { return m_sawError; }

private:
    xercesc::ErrorHandler& m_handler;
    bool m_sawError = false;
};

// Turns on the validation that the parser's constructor turned off. The parser keeps plain
// pointers to the resolver and the handler, so callers declare both before it.
void setUpValidation(ConfinedSAXParser& parser, SchemaEntityResolver& resolver, xercesc::ErrorHandler& handler)
{
    parser.setEntityResolver(&resolver);
    parser.setErrorHandler(&handler);
    parser.setFeature(XMLUni::fgSAX2CoreValidation, true);
    // With dynamic validation, a document that names no grammar would pass unchecked.
    parser.setFeature(XMLUni::fgXercesDynamic, false);
    parser.setFeature(XMLUni::fgXercesSchema, true);
    // A validity error thus goes to `fatalError` and ends the parse, instead of being one of many
    // reports.
    parser.setFeature(XMLUni::fgXercesValidationErrorAsFatal, true);
    parser.setFeature(XMLUni::fgXercesUseCachedGrammarInParse, true);
    // A document that brings a DTD of its own would otherwise be held against that, and not against the schemas.
    parser.setFeature(XMLUni::fgXercesSkipDTDValidation, true);
}

class SchemaPool final : public CompiledSchemas {
public:
    xercesc::XMLGrammarPoolImpl pool;
};

// Xerces DOM objects are given back through `release`, not `delete`.
template <class Target>
struct Release {
    void operator()(Target* object) const { object->release(); }
};

class XercesParsers final : public Parsers {
public:
    // Each call must be paired with one of `stop`; `ParserHold` sees to that under its lock.
    void start() const override { xercesc::XMLPlatformUtils::Initialize(); }
    void stop() const override { xercesc::XMLPlatformUtils::Terminate(); }

    xercesc::DOMDocument* createDocument() const override
    {
        return xercesc::DOMImplementation::getImplementation()->createDocument();
    }

    Source memorySource(const unsigned char* data, std::size_t size, const XMLCh* systemId) const override
    {
        auto source = std::make_unique<xercesc::MemBufInputSource>(data, size, systemId);
        // Streams read the caller's bytes in place, so the data must outlive the source.
        source->setCopyBufToStream(false);
        return Source(source.release());
    }

    Source fileSource(const std::string& path, const XMLCh* systemId) const override
    {
        // A failed open passes its null on, with the reason in `errno`.
        return Source(RegularFileSource::open(path, systemId).release());
    }

    std::unique_ptr<DocumentParser> documentParser(xercesc::ErrorHandler& handler) const override
    {
        return std::make_unique<ConfinedDocumentParser>(&handler);
    }

    std::unique_ptr<DocumentParser> strictDocumentParser() const override
    {
        return std::make_unique<ConfinedDocumentParser>(nullptr);
    }

    std::unique_ptr<CompiledSchemas> compile(std::span<const Schema> schemas,
                                             xercesc::ErrorHandler& handler) const override
    {
        // The pool lies on the heap and is declared before the parser, so its address stays the
        // same and it outlives the parser on every return.
        auto compiled = std::make_unique<SchemaPool>();
        SchemaEntityResolver resolver(schemas);
        ErrorWitness witness(handler);
        ConfinedSAXParser parser(&compiled->pool);
        setUpValidation(parser, resolver, witness);

        // If A imports B by its listed location, loading A fetches B through the resolver, and B
        // is skipped when its turn comes. A schema without a target namespace is never loaded by
        // itself, only when another one names its location.
        for (const Schema& schema : schemas) {
            // A schema may have come in already, imported or included by an earlier one.
            if (schema.targetNamespace[0] == 0 || parser.getGrammar(schema.targetNamespace))
                continue;
            const xercesc::MemBufInputSource text(schema.data, schema.size, schema.location ? schema.location : u"");
            parser.loadGrammar(text, xercesc::Grammar::SchemaGrammarType, /*toCache*/ true);
            // `loadGrammar` can return normally after an error if the handler does not throw. One
            // error discards the whole set, including schemas that loaded well.
            if (witness.sawError())
                return nullptr;
        }
        return compiled;
    }

    void validate(CompiledSchemas& compiled, std::span<const Schema> schemas, const xercesc::InputSource& source,
                  xercesc::ErrorHandler& handler) const override
    {
        // The cast relies on the set having come from `compile` above.
        xercesc::XMLGrammarPool& pool = static_cast<SchemaPool&>(compiled).pool;
        // Unlocking drops the namespace names that documents have brought in, which would otherwise pile up.
        pool.unlockPool();
        // A locked pool takes in no grammars from documents. As unlocking and locking change the
        // shared pool, validations with one set must not overlap.
        pool.lockPool();

        SchemaEntityResolver resolver(schemas);
        ConfinedSAXParser parser(&pool);
        setUpValidation(parser, resolver, handler);
        // Nothing is returned: the verdict is what the handler was told.
        parser.parse(source);
    }

    Position position(const xercesc::SAXParseException& report) const override
    {
        return {report.getLineNumber(), report.getColumnNumber()};
    }

    Written write(const xercesc::DOMDocument& document, bool prettyPrint, std::string& bytes,
                  std::u16string& failure) const override
    {
        xercesc::DOMImplementation* loadSave = xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS");
        if (!loadSave)
            return Written::noSerializer;
        const std::unique_ptr<xercesc::DOMLSSerializer, Release<xercesc::DOMLSSerializer>> serializer(
            loadSave->createLSSerializer());
        serializer->getDomConfig()->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, prettyPrint);
        const std::unique_ptr<xercesc::DOMLSOutput, Release<xercesc::DOMLSOutput>> output(loadSave->createLSOutput());
        xercesc::MemBufFormatTarget text;
        output->setByteStream(&text);
        try {
            if (!serializer->write(&document, output.get()))
                return Written::no;
            // Text is collected apart and appended only after a complete write, so a failure
            // leaves `bytes` as it was.
            bytes.append(reinterpret_cast<const char*>(text.getRawBuffer()), text.getLen());
            return Written::yes;
        } catch (const xercesc::XMLException& exception) {
            failure = textOf(exception.getMessage());
        } catch (const xercesc::DOMException& exception) {
            failure = textOf(exception.getMessage());
        } catch (...) {
            return Written::failedUnexpectedly;
        }
        // Reached from the two handlers that filled in `failure`; the other outcomes leave it
        // untouched.
        return Written::failed;
    }

    bool appendCopy(xercesc::DOMDocument& document, xercesc::DOMElement& parent,
                    const xercesc::DOMNode& node) const override
    {
        try {
            // A node belongs to its document and cannot be inserted into another, so a deep copy
            // is made for this one first. `parent` must belong to `document`, or the append throws
            // and the result is false.
            parent.appendChild(document.importNode(&node, /*deep*/ true));
            return true;
        } catch (const xercesc::DOMException&) {
            return false;
        }
    }
};

} // namespace
} // namespace ConfinedXML

extern "C" __attribute__((visibility("default"))) const char vantrelXMLModuleVersion[] = VANTREL_MODULE_VERSION;

extern "C" __attribute__((visibility("default"))) const ConfinedXML::Parsers* vantrelXMLParsers() noexcept
{
    // Built on the first call, even if threads race to it, and shared by all callers, who must not
    // delete it.
    static const ConfinedXML::XercesParsers parsers;
    return &parsers;
}
